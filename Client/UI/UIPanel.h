#pragma once
// The popup panels shown beside the element under the mouse: drawn in layer 9 over the windows,
// hidden at first, their overlay skin as background; a panel hides itself as soon as the element
// it serves is gone and keeps itself on the screen next to it. Also the text popup (tooltips).
#include "Client/UI/UIControl.h"

#include <string>
#include <vector>

class IUIGlyphMeasure;

class CUIPanel : public CUIControl {
public:
    static constexpr int kOverlaySkin = 160;
    static constexpr uint8_t kDrawLayer = 9;

    CUIPanel();

    void Draw() override;
    void UpdateState() override;
    void Layout() override;

    // Moves the panel to the tooltip element's screen top-right corner.
    void PlaceAtTooltipElement();
};

// The popup of kinds 1, 2, 11 and 13: a text laid out in pieces, wrapped at a maximum width,
// ESC "h" / ESC "e" turning green highlighting on and off.
class CUITextPopup : public CUIPanel {
public:
    struct S_PIECE {
        int32_t nFirst;
        int32_t nCount;
        float fWidth;
        float fIndent;
        uint32_t uFlags;
    };
    static constexpr uint32_t PIECE_HIGHLIGHT = 0x1;
    static constexpr uint32_t PIECE_LINE_START = 0x2;
    static constexpr float kTextSize = 14.0f;

    CUITextPopup();
    ~CUITextPopup() override;

    void Draw() override;
    void OnDestroy() override;

    void SetText(const wchar_t* text);
    const std::wstring& GetText() const { return m_Text; }
    // Lays the text out again; the widest line, or -1 when the popup's width is negative.
    float LayoutText();
    const std::vector<S_PIECE>& GetPieces() const { return m_Pieces; }
    int CountLineStarts() const;
    float GetMaxWidth() const { return m_fMaxWidth; }
    void SetMaxWidth(float w) { m_fMaxWidth = w; }
    float GetTextWidth() const { return m_fTextWidth; }
    // Glyph widths come from the UI font unless a measure is given (tests).
    void SetMeasure(IUIGlyphMeasure* measure) { m_pMeasure = measure; }

private:
    int GlyphWidth(wchar_t ch);

    std::wstring m_Text;
    std::vector<S_PIECE> m_Pieces;
    float m_fMaxWidth;
    float m_fTextWidth = 0.0f;
    float m_fTextSize = kTextSize;
    int32_t m_nFontStyle = 0;
    IUIGlyphMeasure* m_pMeasure = nullptr;
};
