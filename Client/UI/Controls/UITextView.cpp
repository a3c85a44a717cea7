// The text view's text, palette, wrapping, geometry and scrolling.
#include "Client/UI/Controls/UITextView.h"

#include "Client/UI/Draw/UIFont.h"
#include "Client/UI/Draw/UIImageTable.h"
#include "Client/UI/Controls/UIScrollBar.h"

#include <algorithm>
#include <cstdio>

// Turns one wide string with inline markup into wrapped lines and keeps the scroll position,
// height and scroll bar in step with them. A text change goes through Rewrap, which fills
// m_Segments and m_LineStarts, applies the line cap and adjusts m_nFirstLine; ApplyAutoHeight and
// UpdateScrollBar then run in that order. A change of font, margins, hanging or width just marks
// the wrap stale, and the next caller of EnsureWrapped redoes it. A negative m_nFirstLine stands
// for the end of the text, which GetTopLine resolves to a line number. Colour markup holds indices
// into one palette shared by the views.
class CUITextView::CFontMeasure : public IUIGlyphMeasure {
public:
    // Size and style are copied here, so an instance does not follow later font changes; Rewrap
    // builds a fresh one for each wrap.
    CFontMeasure(float size, int style) : m_fSize(size), m_nStyle(style) {}
    int GetGlyphWidth(wchar_t ch) override { return g_UIFont.GetGlyphWidth(m_fSize, ch, m_nStyle); }

private:
    float m_fSize;
    int m_nStyle;
};

namespace {

std::vector<CColor32>& Palette()
{
    // A function-local static is built on first use, so the palette is there however early the
    // first view or palette query comes.
    static std::vector<CColor32> s_Palette;
    return s_Palette;
}

void BuildPalette()
{
    std::vector<CColor32>& palette = Palette();
    if (!palette.empty())
        return;
    static const uint8_t kBase[CUITextView::kPaletteBase][3] = {
        {255, 255, 255}, {255, 0, 0},   {0, 255, 0},   {0, 0, 255},   {128, 0, 0},
        {0, 128, 0},     {40, 60, 250}, {0, 255, 255}, {0, 128, 128}, {255, 0, 255},
        {128, 0, 128},   {255, 255, 0}, {128, 128, 0}, {0, 0, 0},     {128, 128, 128},
    };
    // Room for the full capacity is taken at once. FindOrAddColour stops at that size, so later
    // additions never move the entries.
    palette.reserve(CUITextView::kPaletteCapacity);
    for (const auto& c : kBase)
        palette.emplace_back(c[0], c[1], c[2], 255);
}

// The text between an opening markup (ESC, kind, parameter) and its closing ESC e.
std::wstring EncloseInMarkup(wchar_t kind, const std::wstring& parameter, const wchar_t* text)
{
    // With kind h, parameter "37" and text "Hi" the result is ESC h37Hi ESC e. The closing pair
    // ends the markup, so text appended later is not drawn into it.
    std::wstring line;
    line.push_back(UI_TEXT_ESC);
    line.push_back(kind);
    line += parameter;
    line += text;
    line.push_back(UI_TEXT_ESC);
    line.push_back(L'e');
    return line;
}

} // namespace

CUITextView::CUITextView()
{
    SetTypeCode(UI_CONTROL_TEXT_VIEW);
    AddStyle(UI_STYLE_TAB_STOP | UI_STYLE_MOUSE_TARGET | UI_STYLE_WHEEL);
    m_Margins = CUIPoint(8, 8);
    m_TextColour = CColor32(255, 255, 255, 255);
    m_BackgroundColour = CColor32();
    m_SelectionColour = CColor32::FromArgb(0xFF808080u);
    BuildPalette();
}

CUITextView::~CUITextView() = default;

void CUITextView::OnDestroy()
{
    m_pScrollBar = nullptr; // a child: it goes with the tree
    CUIControl::OnDestroy();
}

// ---------------------------------------------------------------- palette

bool CUITextView::FindOrAddColour(CColor32 colour, wchar_t (&code)[3])
{
    BuildPalette();
    std::vector<CColor32>& palette = Palette();
    size_t index = 0;
    while (index < palette.size() && !palette[index].Equals(colour))
        ++index;
    // Entries are never removed or reordered, because indices already written into a view's text
    // must keep naming the same colour. On a full palette code is left unwritten.
    if (index == palette.size()) {
        if (palette.size() >= size_t(kPaletteCapacity))
            return false;
        palette.push_back(colour);
    }
    // Two digits are enough because the capacity is 100: index 7 gives "07" and index 37 gives
    // "37".
    code[0] = wchar_t(L'0' + index / 10);
    code[1] = wchar_t(L'0' + index % 10);
    code[2] = 0;
    return true;
}

int CUITextView::GetPaletteSize()
{
    BuildPalette();
    return static_cast<int>(Palette().size());
}

CColor32 CUITextView::GetPaletteColour(int index)
{
    BuildPalette();
    const std::vector<CColor32>& palette = Palette();
    if (index < 0 || size_t(index) >= palette.size())
        return CColor32();
    return palette[size_t(index)];
}

CColor32 CUITextView::GetSegmentColour(const S_UI_TEXT_SEGMENT& segment) const
{
    // Segments without colour markup take the text colour at draw time, so SetTextColour needs no
    // new wrap.
    if (!(segment.uFlags & UI_SEGMENT_COLOUR))
        return m_TextColour;
    // Markup may name any index 0..99; one past the palette draws in the text colour.
    if (segment.nColour < 0 || segment.nColour >= GetPaletteSize())
        return m_TextColour;
    return GetPaletteColour(segment.nColour);
}

// ---------------------------------------------------------------- text

void CUITextView::SetText(const wchar_t* text)
{
    if (text == nullptr)
        return;
    m_Text = text;
    // Selection ends are indices into the old text and mean nothing in the new one.
    ClearSelection();
    // This is set before Rewrap, which limits a line number to the new line count but leaves -1
    // alone.
    m_nFirstLine = (m_nViewFlags & UI_TEXT_VIEW_START_AT_TOP) ? 0 : -1;
    Rewrap(false, 0, false);
    ApplyAutoHeight();
    UpdateScrollBar();
}

void CUITextView::AppendText(const wchar_t* text)
{
    if (text == nullptr)
        return;
    AddTextInternal(text);
}

void CUITextView::AddTextInternal(const std::wstring& text)
{
    // These values must be read before the text grows. With 50 lines and 10 visible, a first line
    // of 40 or more counts as showing the end, as does -1. If the text is shorter than the view,
    // the limit is negative and the end counts as shown.
    const int oldCount = GetLineCount();
    const int visible = GetVisibleLineCount();
    const bool endShown = m_nFirstLine < 0 || m_nFirstLine >= oldCount - visible;
    m_Text += text;
    Rewrap(true, oldCount, endShown);
    ApplyAutoHeight();
    UpdateScrollBar();
}

void CUITextView::AddLine(const wchar_t* text)
{
    if (text == nullptr)
        return;
    std::wstring line;
    // The break goes in front of the new line rather than after it, so the text never ends in an
    // extra empty line because of this call.
    if (!m_Text.empty())
        line.push_back(L'\n');
    line += text;
    AddTextInternal(line);
}

void CUITextView::AddColouredLine(const wchar_t* text, CColor32 colour)
{
    if (text == nullptr)
        return;
    wchar_t code[3];
    if (!FindOrAddColour(colour, code)) {
        AddLine(text); // the palette is full: the line goes without colour
        return;
    }
    AddLine(EncloseInMarkup(L'h', code, text).c_str());
}

void CUITextView::AddIndentedLine(const wchar_t* text, int pixels)
{
    if (text == nullptr)
        return;
    AddLine(EncloseInMarkup(L'c', uitext::PixelField(pixels), text).c_str());
}

void CUITextView::AddColouredIndentedLine(const wchar_t* text, int pixels, CColor32 colour)
{
    if (text == nullptr)
        return;
    wchar_t code[3];
    if (!FindOrAddColour(colour, code)) {
        AddIndentedLine(text, pixels);
        return;
    }
    // The colour pair sits inside the indent pair. The first ESC e therefore closes the colour and
    // the second, added by AddIndentedLine, closes the indent.
    AddIndentedLine(EncloseInMarkup(L'h', code, text).c_str(), pixels);
}

void CUITextView::DropLeadingLines(int n)
{
    // The line starts must match the current text before one of them is used as the cut. During
    // Rewrap this does nothing, since the wrap is already marked valid.
    EnsureWrapped();
    const int count = static_cast<int>(m_LineStarts.size());
    n = std::min(std::max(n, 0), count);
    if (n == 0)
        return;
    // When all lines go, the cut is the end of the text. The prefix below is still built, so
    // markup left open there carries on into text appended later.
    const size_t cut = n == count ? m_Text.size() : size_t(m_Segments[size_t(m_LineStarts[size_t(n)])].nStart);
    // The markup open at the first kept line is stated again at the new start.
    const std::wstring prefix = uitext::RestateMarkup(uitext::MarkupAt(m_Text, cut, BlankWidth()));
    m_Text = prefix + m_Text.substr(cut);
    // Kept segments are shifted instead of wrapped again. With a cut at 120 and a prefix of 4
    // characters delta is -116, so a segment that started at 130 now starts at 14.
    const int32_t delta = static_cast<int32_t>(prefix.size()) - static_cast<int32_t>(cut);
    const size_t firstKept = n == count ? m_Segments.size() : size_t(m_LineStarts[size_t(n)]);
    m_Segments.erase(m_Segments.begin(), m_Segments.begin() + static_cast<std::ptrdiff_t>(firstKept));
    for (S_UI_TEXT_SEGMENT& s : m_Segments)
        s.nStart += delta;
    m_LineStarts = uitext::LineStarts(m_Segments);
    if (m_nSelAnchor >= 0 || m_nSelEnd >= 0) {
        // A selection with either end in the dropped text is cleared as a whole; otherwise both
        // ends move with their characters.
        if (m_nSelAnchor < int32_t(cut) || m_nSelEnd < int32_t(cut)) {
            ClearSelection();
        } else {
            m_nSelAnchor += delta;
            m_nSelEnd += delta;
        }
    }
    // The same text stays at the top of the view where it was kept. A value of -1 needs no shift,
    // as it follows the end by itself.
    if (m_nFirstLine > 0)
        m_nFirstLine = std::max(0, m_nFirstLine - n);
    if (m_nReturnLine > 0)
        m_nReturnLine = std::max(0, m_nReturnLine - n);
}

// ---------------------------------------------------------------- wrapping

void CUITextView::SetMeasure(IUIGlyphMeasure* measure)
{
    // The view stores the bare pointer and does not delete it, so the object must outlive its use
    // here. The same holds for the sets below.
    m_pMeasure = measure;
    DropSegments();
}

void CUITextView::SetLineBreakSets(const S_UI_LINE_BREAK_SETS* sets)
{
    m_pSets = sets;
    DropSegments();
}

int CUITextView::MeasureGlyph(wchar_t ch)
{
    // This makes the same choice of measure as Rewrap. Drawing and hit testing use it, and their
    // widths must agree with those the lines were wrapped with.
    if (m_pMeasure != nullptr)
        return m_pMeasure->GetGlyphWidth(ch);
    return g_UIFont.GetGlyphWidth(m_fFontSize, ch, m_nFontStyle);
}

int CUITextView::BlankWidth()
{
    return MeasureGlyph(L' ');
}

void CUITextView::EnsureWrapped()
{
    if (!m_nWrapped)
        Rewrap(false, 0, false);
}

void CUITextView::Rewrap(bool appending, int oldLineCount, bool endWasShown)
{
    CFontMeasure fontMeasure(m_fFontSize, m_nFontStyle);
    IUIGlyphMeasure& measure = m_pMeasure != nullptr ? *m_pMeasure : static_cast<IUIGlyphMeasure&>(fontMeasure);
    // The sets are read once per wrap.
    const S_UI_LINE_BREAK_SETS tableSets = m_pSets != nullptr ? S_UI_LINE_BREAK_SETS() : S_UI_LINE_BREAK_SETS::FromTextTable();
    const S_UI_LINE_BREAK_SETS& sets = m_pSets != nullptr ? *m_pSets : tableSets;
    S_UI_WRAP_PARAMS params;
    params.nWidth = GetClientWidth();
    params.bHanging = m_nHanging != 0;
    params.nHangingAllowance = static_cast<int>(m_fHangingAllowance);
    params.nBlankWidth = measure.GetGlyphWidth(L' ');
    // Hanging stays off after this fallback, also for later texts, until SetHanging turns it on
    // again.
    if (!uitext::Wrap(m_Text, params, sets, measure, m_Segments)) {
        // A run of word characters wider than the line: hanging punctuation goes off for this
        // view and the run is split.
        m_nHanging = 0;
        params.bHanging = false;
        uitext::Wrap(m_Text, params, sets, measure, m_Segments);
    }
    m_LineStarts = uitext::LineStarts(m_Segments);
    // The flag must be set before the calls below: DropLeadingLines calls EnsureWrapped, which
    // would otherwise start Rewrap again from inside itself.
    m_nWrapped = 1;
    int count = static_cast<int>(m_LineStarts.size());
    if (m_nLineCap >= 0 && count > m_nLineCap) {
        const int dropped = count - m_nLineCap;
        DropLeadingLines(dropped);
        count = static_cast<int>(m_LineStarts.size());
        oldLineCount = std::max(0, oldLineCount - dropped);
    }
    const int visible = GetVisibleLineCount();
    if (appending) {
        // Following the end wins over the reader's position. Without it, a view that showed its
        // end moves down by the added lines, and one scrolled further up stays where it was.
        if (m_nFollowEnd)
            m_nFirstLine = -1;
        else if (endWasShown && m_nFirstLine >= 0)
            m_nFirstLine += std::max(0, count - oldLineCount);
    }
    if (m_nFirstLine >= 0)
        m_nFirstLine = std::max(0, std::min(m_nFirstLine, count - visible));
}

const std::vector<S_UI_TEXT_SEGMENT>& CUITextView::GetSegments()
{
    EnsureWrapped();
    return m_Segments;
}

const std::vector<int32_t>& CUITextView::GetLineStarts()
{
    EnsureWrapped();
    return m_LineStarts;
}

// ---------------------------------------------------------------- geometry

void CUITextView::SetFontSize(float size)
{
    m_fFontSize = size;
    DropSegments();
}

void CUITextView::SetFontStyle(int style)
{
    m_nFontStyle = style;
    DropSegments();
}

void CUITextView::SetMargins(const CUIPoint& margins)
{
    m_Margins = margins;
    DropSegments();
}

void CUITextView::SetLineSpacing(int pixels)
{
    // Spacing affects only the line height, not where lines break, so the wrap stays valid.
    m_nLineSpacing = pixels;
}

void CUITextView::SetAutoHeight(bool on, int maxLines, int minLines)
{
    m_nAutoHeight = on ? 1 : 0;
    m_nMaxLines = maxLines;
    m_nMinLines = minLines;
    ApplyAutoHeight();
}

void CUITextView::SetHanging(bool on, float allowance)
{
    m_nHanging = on ? 1 : 0;
    m_fHangingAllowance = allowance;
    DropSegments();
}

int CUITextView::ScrollBarRoom() const
{
    // A negative x offset moves the bar into the view and takes that much from the text width: -18
    // reserves 18 pixels. Zero or a positive offset reserves none.
    const float x = m_ScrollBarOffset.GetPixelX();
    return x < 0.0f ? static_cast<int>(-x) : 0;
}

int CUITextView::GetClientWidth() const
{
    // A view 200 wide with margins of 8 and 18 pixels of bar room leaves 200 - 16 - 18 = 166 for
    // text. The result can be zero or negative in a small view, which Draw checks for.
    return static_cast<int>(GetSize().GetPixelX() - 2.0f * m_Margins.GetPixelX()) - ScrollBarRoom();
}

int CUITextView::GetClientHeight() const
{
    return static_cast<int>(GetSize().GetPixelY() - 2.0f * m_Margins.GetPixelY());
}

void CUITextView::SetClientWidth(int width)
{
    const float w = float(width) + 2.0f * m_Margins.GetPixelX() + float(ScrollBarRoom());
    SetSize(CUIPoint(w, GetSize().GetPixelY()));
}

void CUITextView::SetClientHeightLines(int lines)
{
    const float h = 2.0f * m_Margins.GetPixelY() + float(lines) * float(GetLineHeight());
    SetSize(CUIPoint(GetSize().GetPixelX(), h));
}

void CUITextView::SetSize(const CUIPoint& size)
{
    // The comparison must come before the base call replaces the old size. Height does not affect
    // wrapping, so automatic height can resize the view without a new wrap.
    if (size.GetPixelX() != GetSize().GetPixelX())
        DropSegments();
    CUIControl::SetSize(size);
    LayoutScrollBar();
}

void CUITextView::ApplyAutoHeight()
{
    if (!m_nAutoHeight)
        return;
    int lines = GetLineCount();
    if (m_nMaxLines >= 0)
        lines = std::min(lines, m_nMaxLines);
    // The minimum is applied last and so wins if the bounds conflict. With bounds 3 to 8, 20 lines
    // give 8 and 1 line gives 3.
    if (m_nMinLines >= 0)
        lines = std::max(lines, m_nMinLines);
    SetClientHeightLines(lines);
    UpdateScrollBar();
}

// ---------------------------------------------------------------- lines and scrolling

int CUITextView::GetLineCount()
{
    EnsureWrapped();
    return static_cast<int>(m_LineStarts.size());
}

int CUITextView::GetVisibleLineCount() const
{
    const int lineHeight = GetLineHeight();
    if (lineHeight <= 0)
        return 0;
    // The last line needs no spacing below it, hence the added spacing. With font size 14 and
    // spacing 2, 78 pixels hold (78 + 2) / 16 = 5 lines and 77 hold 4.
    return std::max(0, (GetClientHeight() + m_nLineSpacing) / lineHeight);
}

int CUITextView::GetTopLine()
{
    const int count = GetLineCount();
    const int visible = GetVisibleLineCount();
    if (m_nFirstLine < 0)
        return std::max(0, count - visible);
    // The stored line is limited again here because the view's height may have changed since it
    // was set.
    return std::max(0, std::min(m_nFirstLine, count - visible));
}

void CUITextView::ScrollToLine(int line)
{
    const int count = GetLineCount();
    const int visible = GetVisibleLineCount();
    // This stores a real line number even at the bottom: with 50 lines and 10 visible, a request
    // for 99 stores 40, not -1.
    m_nFirstLine = std::max(0, std::min(line, count - visible));
    UpdateScrollBar();
}

bool CUITextView::CreateScrollBar(int count, int mode)
{
    if (m_pScrollBar == nullptr) {
        CUIScrollBar* bar = new CUIScrollBar();
        // On failure the bar is destroyed before it is attached or stored, and the view keeps its
        // size. A later call can try again.
        if (!bar->Create()) {
            bar->Destroy();
            return false;
        }
        AddChild(bar);
        m_pScrollBar = bar;
        const CUIImageTable& t = g_UIImageTable;
        bar->SetTrackSkins(t.GetFrameSkin(165), t.GetFrameSkin(164), 0);
        // The position in each array is the button state; states 0 and 3 share an image.
        const int up[4] = {166, 168, 167, 166};
        const int down[4] = {169, 171, 170, 169};
        for (int state = 0; state < 4; ++state) {
            bar->SetUpArrowSkin(t.GetFrameSkin(up[state]), state);
            bar->SetDownArrowSkin(t.GetFrameSkin(down[state]), state);
        }
        bar->Attach(this);
    }
    float width;
    // Mode 0 takes count as characters of half the font size: 20 at size 14 with margins of 8 give
    // 16 + 140 = 156. Mode 1 takes it as the whole width in pixels, and other modes ignore it.
    if (mode == 0)
        width = 2.0f * m_Margins.GetPixelX() + float(static_cast<int>(m_fFontSize)) * float(count) * 0.5f;
    else if (mode == 1)
        width = float(count);
    else
        width = 200.0f;
    SetSize(CUIPoint(width, 2.0f * m_Margins.GetPixelY() + float(GetLineHeight())));
    LayoutScrollBar();
    UpdateScrollBar();
    return true;
}

void CUITextView::LayoutScrollBar()
{
    if (m_pScrollBar == nullptr)
        return;
    m_pScrollBar->LayoutBeside(this, m_ScrollBarOffset.GetPixelX(), m_ScrollBarOffset.GetPixelY());
}

void CUITextView::UpdateScrollBar()
{
    if (m_pScrollBar == nullptr || m_pScrollBar->GetTrack() == nullptr)
        return;
    CUIScrollTrack* track = m_pScrollBar->GetTrack();
    // Range, page and position are all counted in lines, so one step of the track is one line.
    track->SetRange(float(GetLineCount()));
    track->SetPage(float(GetVisibleLineCount()));
    track->SetScrollPosition(float(GetTopLine()));
    track->SetStep(1.0f);
    m_pScrollBar->UpdateButtons(true);
}
