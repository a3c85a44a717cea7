#pragma once
// The one-line text control: its own copy of a text (or a reference to text kept elsewhere),
// drawn with the UI font at a text size and style, aligned inside its rectangle, optionally as a
// row of stars (password), over an optional background colour. The text colour is the control
// colour.
#include "Client/UI/UIControl.h"
#include "Client/Base/TaskMessage.h"

#include <cstdint>
#include <string>

// Control-state bits of labels.
enum EUILabelState : uint16_t {
    UI_LABEL_NOT_OWNED = 0x1,  // the text is a reference, or there is none
    UI_LABEL_LOCKED = 0x2,     // SetText and SetTextRef do nothing
    UI_LABEL_CENTRE_X = 0x4,
    UI_LABEL_CENTRE_Y = 0x8,
    UI_LABEL_RIGHT = 0x10,     // tested only when UI_LABEL_CENTRE_X is clear
    UI_LABEL_PASSWORD = 0x20,  // one "*" per character
};

class CUILabel : public CUIControl {
public:
    static constexpr float kDefaultTextSize = 14.0f;

    CUILabel();
    ~CUILabel() override;

    // ---- Virtual slots ----
    void OnDestroy() override;
    void Draw() override;
    int GetNotifyCount() const override { return UI_NOTIFY_COUNT_LABEL; }
    // Stores the maximum length without resizing (edit boxes size themselves from it).
    virtual void SetMaxLength(int32_t n) { m_nMaxLength = n; }
    // Writes the text pointer (an empty string when there is none) into payload word 0.
    virtual void GetValue(S_TASK_MESSAGE& msg);
    // The value setter: payload word 0 of the message as a text pointer (SetText).
    virtual void SetValue(const S_TASK_MESSAGE& msg) { SetText(reinterpret_cast<const wchar_t*>(msg.anParam[0])); }

    // ---- Text ----
    // Copies the text; nothing when locked, for a null text, or when the owned text is equal.
    void SetText(const wchar_t* text);
    // Keeps the pointer without copying (the caller keeps the text alive); nothing when locked.
    void SetTextRef(const wchar_t* text);
    void ClearText();
    // The text, or an empty string.
    const wchar_t* GetText() const { return m_pszText != nullptr ? m_pszText : L""; }
    bool HasOwnText() const { return !(m_uControlState & UI_LABEL_NOT_OWNED); }

    // ---- Size and style ----
    // Width of the text at the text size and style by the text size; 0 wide without text.
    void FitToText();
    // n > 0 resizes to (n x text size, text size); n is the maximum length in any case.
    void SetMaxChars(int32_t n);
    int32_t GetMaxLength() const { return m_nMaxLength; }
    // Stores the size and re-applies the maximum length through the virtual setter.
    void SetTextSize(float size);
    float GetTextSize() const { return m_fTextSize; }
    void SetFontStyle(int32_t style) { m_nFontStyle = style; }
    int32_t GetFontStyle() const { return m_nFontStyle; }
    void SetBackgroundColour(CColor32 colour) { m_BackgroundColour = colour; }
    CColor32 GetBackgroundColour() const { return m_BackgroundColour; }
    void SetTextColour(CColor32 colour) { m_ControlColour = colour; }
    CColor32 GetTextColour() const { return m_ControlColour; }

    // ---- Drawing parts (also for classes built on the label) ----
    // Width of the text with the UI font at the label's size and style.
    float MeasureText(const wchar_t* text, int count = -1) const;
    // Where the text starts inside the label for a text of the given width.
    CUIPoint GetTextOffset(float textWidth) const;
    // The characters that are drawn: the text, or as many stars for a password label.
    std::wstring GetShownText() const;

protected:
    void FreeOwnedText();
    // Background fill; false when there is no text to draw.
    bool DrawBackground() const;

    wchar_t* m_pszText;
    float m_fTextSize;
    int32_t m_nFontStyle;
    CColor32 m_BackgroundColour;
    int32_t m_nMaxLength;
};
