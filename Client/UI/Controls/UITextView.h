#pragma once
// A multi-line text control that wraps its wide text to its width itself: line breaks, tabs,
// inline colour and indent markup, the line-breaking rules of the text tables, automatic height,
// scrolling by scroll bar, wheel and keys, mouse selection with copying to the clipboard, and
// appending lines with a cap on the lines kept (logs, chat, message boxes).
#include "Client/UI/UIControl.h"
#include "Client/UI/Draw/UITextLayout.h"

#include <cstdint>
#include <string>
#include <vector>

class CUIScrollBar;

enum EUITextViewFlag : int32_t {
    UI_TEXT_VIEW_START_AT_TOP = 0x8,
    UI_TEXT_VIEW_ALIGN_BOTTOM = 0x10,
};

enum EUITextViewBackground : int32_t {
    UI_TEXT_BACKGROUND_OUTLINE = 1,
    UI_TEXT_BACKGROUND_SKIN = 2,
};

class CUITextView : public CUIControl {
public:
    static constexpr int kPaletteBase = 15;
    static constexpr int kPaletteCapacity = 100;
    static constexpr int32_t kScrollNotify = 0x20001;

    CUITextView();
    ~CUITextView() override;

    // ---- Virtual slots ----
    void OnDestroy() override;
    void Draw() override;
    int HandleMessage(const S_TASK_MESSAGE& msg) override;
    void SetSize(const CUIPoint& size) override;
    int GetNotifyCount() const override { return UI_NOTIFY_COUNT_TEXT_VIEW; }
    int OnKeyInput(S_UI_INPUT_EVENT& ev) override;
    int OnMouse(S_UI_INPUT_EVENT& ev, const CUIPoint& local, int nFlag) override;

    // ---- Text ----
    bool CreateScrollBar(int count, int mode);
    void SetText(const wchar_t* text);
    void AppendText(const wchar_t* text);
    void AddLine(const wchar_t* text);
    void AddColouredLine(const wchar_t* text, CColor32 colour);
    void AddIndentedLine(const wchar_t* text, int pixels);
    void AddColouredIndentedLine(const wchar_t* text, int pixels, CColor32 colour);
    const std::wstring& GetText() const { return m_Text; }
    void DropLeadingLines(int n);

    // ---- Palette (shared by every view, for the program's run) ----
    // The index of an equal colour, appended when missing; code gets two digits. False when the
    // palette is full.
    static bool FindOrAddColour(CColor32 colour, wchar_t (&code)[3]);
    static int GetPaletteSize();
    static CColor32 GetPaletteColour(int index);
    // The colour a segment draws with: the palette entry, or the text colour for an index past
    // the palette.
    CColor32 GetSegmentColour(const S_UI_TEXT_SEGMENT& segment) const;

    // ---- Geometry and look ----
    void SetFontSize(float size);
    void SetFontStyle(int style);
    float GetFontSize() const { return m_fFontSize; }
    void SetMargins(const CUIPoint& margins);
    const CUIPoint& GetMargins() const { return m_Margins; }
    void SetLineSpacing(int pixels);
    int GetLineHeight() const { return m_nLineSpacing + static_cast<int>(m_fFontSize); }
    void SetClientWidth(int width);
    void SetClientHeightLines(int lines);
    int GetClientWidth() const;
    int GetClientHeight() const;
    void SetScrollBarOffset(const CUIPoint& offset) { m_ScrollBarOffset = offset; }
    const CUIPoint& GetScrollBarOffset() const { return m_ScrollBarOffset; }
    void SetBackgroundOffset(float x, float y, int32_t unit) { m_BackgroundOffset = CUIPoint(x, y, unit); }
    void SetTextColour(CColor32 colour) { m_TextColour = colour; }
    CColor32 GetTextColour() const { return m_TextColour; }
    void SetBackgroundColour(CColor32 colour) { m_BackgroundColour = colour; }
    void SetBackgroundMode(int mode) { m_nBackgroundMode = mode; }
    void SetBackgroundDrawing(bool on) { m_nDrawBackground = on ? 1 : 0; }
    void SetAlignment(int alignment) { m_nAlignment = alignment; }
    void SetViewFlags(int flags) { m_nViewFlags = flags; }
    // Automatic height: the view's height follows its line count within [minimum, maximum]
    // (-1: no bound).
    void SetAutoHeight(bool on, int maxLines, int minLines);
    void SetHanging(bool on, float allowance);
    bool IsHanging() const { return m_nHanging != 0; }
    void SetLineCap(int lines) { m_nLineCap = lines; }
    void SetFollowEnd(bool on) { m_nFollowEnd = on ? 1 : 0; }
    void SetReturnLine(int line) { m_nReturnLine = line; }
    void SetSelectable(bool on) { m_nSelectable = on ? 1 : 0; }

    // ---- Lines and scrolling ----
    int GetLineCount();
    int GetVisibleLineCount() const;
    // First visible visual line; -1 while the view shows its end.
    int GetFirstVisibleLine() const { return m_nFirstLine; }
    // The first line drawn (the end resolved).
    int GetTopLine();
    void ScrollToLine(int line);
    CUIScrollBar* GetScrollBar() const { return m_pScrollBar; }
    const std::vector<S_UI_TEXT_SEGMENT>& GetSegments();
    // Segment index of each visual line's first segment.
    const std::vector<int32_t>& GetLineStarts();

    // ---- Selection ----
    // Character positions (indices into the text) of the selection, anchor and end in order.
    bool HasSelection() const { return m_nSelAnchor >= 0 && m_nSelEnd >= 0 && m_nSelAnchor != m_nSelEnd; }
    void SetSelection(int anchor, int end);
    void ClearSelection();
    std::wstring GetSelectedText() const;
    bool CopySelection() const;
    // The character index under a local point (the nearest position on the nearest line).
    int HitTestCharacter(const CUIPoint& local);

    // For tests and tools: the glyph widths the wrap uses (null: the UI font) and the
    // line-breaking sets (null: from text table 1).
    void SetMeasure(IUIGlyphMeasure* measure);
    void SetLineBreakSets(const S_UI_LINE_BREAK_SETS* sets);

private:
    class CFontMeasure;

    void DropSegments() { m_nWrapped = 0; }
    void EnsureWrapped();
    void Rewrap(bool appending, int oldLineCount, bool endWasShown);
    void ApplyAutoHeight();
    void UpdateScrollBar();
    void LayoutScrollBar();
    int ScrollBarRoom() const;
    int MeasureGlyph(wchar_t ch);
    int BlankWidth();
    void DismissWindow();
    int LineWidth(int line);
    int SegmentX(int line, int segmentIndex);
    void AddTextInternal(const std::wstring& text);

    CUIScrollBar* m_pScrollBar = nullptr;
    std::wstring m_Text;
    std::vector<S_UI_TEXT_SEGMENT> m_Segments;
    std::vector<int32_t> m_LineStarts;
    int32_t m_nWrapped = 0;
    CUIPoint m_Margins;
    CUIPoint m_ScrollBarOffset;
    int32_t m_nLineSpacing = 2;
    int32_t m_nFirstLine = 0;
    int32_t m_nReturnLine = 0;
    int32_t m_nFollowEnd = 1;
    int32_t m_nLineCap = -1;
    int32_t m_nFontStyle = 0;
    float m_fFontSize = 14.0f;
    CColor32 m_TextColour;
    CColor32 m_BackgroundColour;
    int32_t m_nBackgroundMode = UI_TEXT_BACKGROUND_OUTLINE;
    int32_t m_nAlignment = 0;
    int32_t m_nViewFlags = UI_TEXT_VIEW_START_AT_TOP;
    int32_t m_nAutoHeight = 0;
    int32_t m_nMaxLines = -1;
    int32_t m_nMinLines = -1;
    int32_t m_nHanging = 1;
    float m_fHangingAllowance = 14.0f;
    CUIPoint m_BackgroundOffset;
    int32_t m_nDrawBackground = 1;
    int32_t m_nSelectable = 0;
    CColor32 m_SelectionColour;
    int32_t m_nSelAnchor = -1;
    int32_t m_nSelEnd = -1;
    int32_t m_nSelecting = 0;
    CUIPoint m_FocusFramePos;
    CUIPoint m_FocusFrameSize;

    IUIGlyphMeasure* m_pMeasure = nullptr;
    const S_UI_LINE_BREAK_SETS* m_pSets = nullptr;
};
