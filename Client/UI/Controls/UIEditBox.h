#pragma once
// The one-line text field: a label whose text is an edit buffer with caret and selection,
// edited by keys, the mouse, the clipboard and the input method, and the number field built on
// it that accepts digits only within a range.
#include "Client/UI/Controls/UIAlphaPulse.h"
#include "Client/UI/Controls/UIEditBuffer.h"
#include "Client/UI/Controls/UILabel.h"

#include <cstdint>
#include <vector>

enum EUIEditMode : uint8_t {
    UI_EDIT_IME = 0x01,
    UI_EDIT_PASTE = 0x02,
    UI_EDIT_DIGITS = 0x04,
    UI_EDIT_CHANGE_NOTICES = 0x08,
    UI_EDIT_UP_DOWN = 0x10,
};

class CUIEditBox : public CUILabel {
public:
    static constexpr int kFrameSkin = 83;
    // Clipboard bytes a paste reads at most.
    static constexpr size_t kPasteBytes = 1024;
    static constexpr int32_t kImeResult = 0x20006;
    static constexpr int32_t kImeSecond = 0x20007;

    CUIEditBox();
    ~CUIEditBox() override;

    void InitDefaults();
    bool Create(int32_t n);
    void SetMaxLength(int32_t n) override;
    void GetValue(S_TASK_MESSAGE& msg) override;
    void SetValue(const S_TASK_MESSAGE& msg) override { SetEditText(reinterpret_cast<const wchar_t*>(msg.anParam[0])); }
    virtual int32_t GetCharIndexAt(const CUIPoint& point);

    void SetEditText(const wchar_t* text);
    void Clear();
    // Empties the field as SetEditText does (the change notice fires) and zeroes every copy of
    // the text the box keeps: the edit store, the copy Escape restores and the change-notice copy.
    // For a secret that must not stay in memory once used.
    void Wipe();
    int32_t GetInt() const;
    void UpdateCaret();
    void SetMode(uint8_t mode) { m_uMode = mode; }
    uint8_t GetMode() const { return m_uMode; }
    const CUIEditBuffer& GetBuffer() const { return m_Buffer; }
    const wchar_t* GetEditText() const { return m_Buffer.GetText(); }
    float GetScroll() const { return m_fScroll; }
    const CUIPoint& GetTextInset() const { return m_TextInset; }
    // Copies the active selection; nothing without one or from a masked box.
    bool CopySelection(bool bCut);
    // Pastes the clipboard text at the caret when pasting is on; the number of characters read.
    int32_t Paste();
    // Inserts pasted UTF-16 bytes: an odd count drops its last byte.
    int32_t InsertPastedBytes(const uint8_t* bytes, size_t count);

    // ---- Virtual slots ----
    void OnDestroy() override;
    void Draw() override;
    void UpdateState() override;
    int HandleMessage(const S_TASK_MESSAGE& msg) override;
    int GetNotifyCount() const override { return UI_NOTIFY_COUNT_EDIT_BOX; }
    int OnKeyInput(S_UI_INPUT_EVENT& ev) override;
    int OnMouse(S_UI_INPUT_EVENT& ev, const CUIPoint& local, int nFlag) override;

protected:
    float TextWidth(const wchar_t* text, int32_t count) const;
    bool IsImeAttached() const;
    void MoveImeWindow(float x);
    void StartSelection();
    bool InsertCharacter(uint16_t message);
    void NoteBeforeEdit();
    void NoteAfterEdit();

    CUIEditBuffer m_Buffer;
    CUIEditBuffer m_Saved;
    std::vector<wchar_t> m_Previous;
    uint8_t m_uMode = 3;
    float m_fScroll = 0.0f;
    CUIPoint m_TextInset;
    CUIAlphaPulse m_CaretPulse;
};

class CUINumberEditBox : public CUIEditBox {
public:
    CUINumberEditBox() = default;

    bool CreateNumber(int32_t digits);
    void SetNumberMode(int32_t digits);
    void SetInt(int32_t v);
    void SetMaxInt(int32_t v);
    void SetRange(int32_t minimum, int32_t maximum);
    int32_t GetMinimum() const { return m_nMinimum; }
    int32_t GetMaximum() const { return m_nMaximum; }

    void GetValue(S_TASK_MESSAGE& msg) override { msg.anParam[0] = GetInt(); }
    void SetValue(const S_TASK_MESSAGE& msg) override { SetInt(static_cast<int32_t>(msg.anParam[0])); }
    int HandleMessage(const S_TASK_MESSAGE& msg) override;
    int OnKeyInput(S_UI_INPUT_EVENT& ev) override;

private:
    int32_t m_nMinimum = 0;
    int32_t m_nMaximum = 0;
};
