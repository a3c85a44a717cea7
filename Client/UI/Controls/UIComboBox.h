#pragma once
// The drop-down choice: a button showing the chosen entry and, below it (or above it near the
// bottom of the screen), a text list that opens on a click and closes on a choice, Escape or
// when it loses the focus.
#include "Client/UI/UIControl.h"
#include "Client/Base/TaskMessage.h"

#include <cstdint>

class CUITextButton;
class CUITextList;

class CUIComboBox : public CUIControl {
public:
    static constexpr int32_t kButtonClick = 0x20006;
    static constexpr int32_t kButtonFocus = 0x2000E;
    static constexpr int32_t kListEnter = 0x2000B;
    static constexpr int32_t kListCancel = 0x2000C;
    static constexpr int32_t kListFocusLost = 0x2000D;
    static constexpr int kNotifyChoice = 1;

    explicit CUIComboBox(int32_t mode = 0);

    bool Create(int32_t n = 0);
    int AddItem(const wchar_t* text, int32_t entryId);
    void Clear();
    bool SelectIndex(int32_t index, int32_t notifyList);
    void Select(int32_t index);
    int32_t GetSelectedIndex() const;
    int32_t GetSelectedEntryId() const;
    void SetVisibleRows(int32_t n);
    void ReleaseListFocus();
    bool IsOpen() const;
    virtual void GetValue(S_TASK_MESSAGE& msg) { msg.anParam[0] = GetSelectedIndex(); }

    CUITextButton* GetDisplayButton() const { return m_pButton; }
    CUITextList* GetList() const { return m_pList; }
    const wchar_t* GetCaption() const;

    // ---- Virtual slots ----
    void SetSize(const CUIPoint& size) override;
    CUIElement* GetFocusTarget() override;
    int OnKeyInput(S_UI_INPUT_EVENT& ev) override;
    int OnMouse(S_UI_INPUT_EVENT& ev, const CUIPoint& local, int nFlag) override;
    int HandleMessage(const S_TASK_MESSAGE& msg) override;
    void OnDestroy() override;
    int GetNotifyCount() const override { return UI_NOTIFY_COUNT_COMBO_BOX; }

private:
    void Open();
    void Cancel(bool bReleaseFocus);
    void FitListRows();

    CUITextButton* m_pButton = nullptr;
    CUIElement* m_pEdit = nullptr;
    CUITextButton* m_pDropButton = nullptr;
    CUITextList* m_pList = nullptr;
    int32_t m_nMode;
    int32_t m_nIndexAtOpening = -1;
    int32_t m_nVisibleRows = 10;
    int32_t m_nHistoryLimit = -1;
    int32_t m_nReopenGuard = 0;
};
