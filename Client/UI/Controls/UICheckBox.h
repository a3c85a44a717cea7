#pragma once
// Check boxes (a toggle button with a caption beside, above, below or inside the box), radio
// buttons, the radio group that keeps one of its members checked and moves the selection with
// the arrow keys, and the tab control that selects its tabs through a radio group.
#include "Client/UI/Controls/UITextButton.h"

#include <vector>

class CUIRadioGroup;

enum EUICaptionMode : int32_t {
    UI_CAPTION_LEFT = 0,
    UI_CAPTION_RIGHT = 1,
    UI_CAPTION_INSIDE = 2,
    UI_CAPTION_ABOVE = 3,
    UI_CAPTION_BELOW = 4,
};

// Control-state bit: the anchor points cover box and caption.
constexpr uint16_t UI_CHECK_BOX_EXTENT = 0x8;

class CUICheckBox : public CUITextButton {
public:
    static constexpr uint32_t kCaptionColour = 0xFFFFF8D0u;

    CUICheckBox();

    void InitDefaults() override;
    void CreateCaption() override;
    void SetSize(const CUIPoint& size) override;
    void Draw() override;
    int GetAnchorPoint(int nKind, CUIPoint* pOut, CUIElement** ppBlocking = nullptr) override;
    int OnMouse(S_UI_INPUT_EVENT& ev, const CUIPoint& local, int nFlag) override;

    void SetCheckValue(int v) { SetChecked(v != 0); }
    void GetValue(S_TASK_MESSAGE& msg) const { msg.anParam[0] = IsChecked() ? 1 : 0; }
    CUIPoint GetAnchor() const;
    float GetCaptionWidth() const;
    CUIPoint GetExtent() const;
    void LayoutCaption();

    void SetCaptionMode(int32_t mode) { m_nCaptionMode = mode; m_nCaptionPlaced = 0; }
    int32_t GetCaptionMode() const { return m_nCaptionMode; }
    void SetCaptionGap(float gap) { m_fCaptionGap = gap; m_nCaptionPlaced = 0; }
    float GetCaptionGap() const { return m_fCaptionGap; }
    bool IsCaptionPlaced() const { return m_nCaptionPlaced != 0; }

protected:
    int32_t m_nCaptionMode = UI_CAPTION_RIGHT;
    float m_fCaptionGap = 0.0f;
    int32_t m_nCaptionPlaced = 0;
};

class CUIRadioButton : public CUICheckBox {
public:
    static constexpr int kFrameSkin = 71;

    CUIRadioButton();
    ~CUIRadioButton() override;

    void OnDestroy() override;
    int HandleMessage(const S_TASK_MESSAGE& msg) override;
    int GetNotifyCount() const override { return UI_NOTIFY_COUNT_RADIO_BUTTON; }
    int32_t GetLinkedObject() const override;
    int OnMouse(S_UI_INPUT_EVENT& ev, const CUIPoint& local, int nFlag) override;
    void Click() override;

    CUIRadioGroup* GetGroup() const { return m_pGroup; }
    void SetGroup(CUIRadioGroup* pGroup) { m_pGroup = pGroup; }

private:
    void LeaveGroup();

    CUIRadioGroup* m_pGroup = nullptr;
};

class CUIRadioGroup : public CUIControl {
public:
    static constexpr int kNotifySelection = 1;
    static constexpr int kNotifyFocus = 2;

    CUIRadioGroup();
    ~CUIRadioGroup() override;

    void Draw() override;
    int OnMouse(S_UI_INPUT_EVENT& ev, const CUIPoint& local, int nFlag) override;
    int HandleMessage(const S_TASK_MESSAGE& msg) override;
    int OnKeyInput(S_UI_INPUT_EVENT& ev) override;
    void OnDestroy() override;
    int GetNotifyCount() const override { return UI_NOTIFY_COUNT_RADIO_GROUP; }

    CUIRadioButton* CreateButton(const wchar_t* caption);
    void AddButton(CUIRadioButton* pButton, int index);
    CUIRadioButton* GetMember(int i) const;
    CUIRadioButton* GetSelected() const;
    int GetSelectedIndex() const { return m_nSelectedIndex; }
    int GetMemberCount() const { return static_cast<int>(m_Members.size()); }
    void Select(int index);
    void SelectMember(CUIRadioButton* pButton);
    // A member destroyed on its own leaves the group: the selection it held is cleared quietly.
    void RemoveMember(CUIRadioButton* pButton);

private:
    void NotifySelection(int index);

    std::vector<CUIRadioButton*> m_Members;
    CUIRadioButton* m_pSelected = nullptr;
    int32_t m_nSelectedIndex = -1;
};

// Tabs selected through a radio group; each tab record starts with its radio button.
class CUITabControl : public CUIControl {
public:
    struct S_TAB {
        CUIRadioButton* pButton;
        CUIElement* pPage;
    };

    CUITabControl();
    ~CUITabControl() override;

    void OnDestroy() override;
    // Adds a tab with a caption; its page (may be null) is shown while the tab is selected.
    CUIRadioButton* AddTab(const wchar_t* caption, CUIElement* pPage);
    // -1 without tabs; otherwise the tab n (limited to the tabs there are) is selected.
    int32_t SelectTab(int n);
    CUIRadioGroup* GetGroup() const { return m_pGroup; }
    int GetTabCount() const { return static_cast<int>(m_Tabs.size()); }

private:
    CUIRadioGroup* m_pGroup = nullptr;
    std::vector<S_TAB*> m_Tabs;
};
