/*
 * Arranges a row of parts and styles it by progress, then piles such rows into a column. The owner
 * hands over the parts first, because styling and layout do nothing until all of them are set. The
 * state and progress setters pick which of two controls fills the shared state place and choose
 * the style, but they do not lay out, so a Layout call has to follow for the change of control to
 * show. The stack lays out its shown rows itself and takes its own size from theirs.
 */
#include "Client/UI/Controls/UIEntryPanel.h"

#include "Client/Data/TextTables.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UINumberLabel.h"
#include "Client/UI/Controls/UITextView.h"

#include <algorithm>

CUIEntryPanel::CUIEntryPanel() = default;

void CUIEntryPanel::SetParts(CUIControl* leading0, CUIControl* leading1, CUILabel* title, CUITextView* description,
                             CUILabel* state, CUINumberLabel* progress, CUINumberLabel* number)
{
    m_pPart0 = leading0;
    m_pPart1 = leading1;
    m_pTitle = title;
    m_pDescription = description;
    m_pState = state;
    m_pProgress = progress;
    m_pNumber = number;
}

bool CUIEntryPanel::HasAllParts() const
{
    return m_pPart0 && m_pPart1 && m_pTitle && m_pDescription && m_pState && m_pProgress && m_pNumber;
}

void CUIEntryPanel::SetIds(int count, const int32_t* kinds)
{
    for (int32_t& place : m_anOrder)
        place = 0;
    if (count >= kPlaces || count < 0 || (count > 0 && kinds == nullptr))
        return;
    // Places past the given kinds are marked empty and Layout skips them: kinds {2, 5} become 2,
    // 5, -1, -1, -1, -1.
    for (int i = 0; i < kPlaces; ++i)
        m_anOrder[i] = i < count ? kinds[i] : PART_EMPTY;
}

void CUIEntryPanel::SetTitle(const wchar_t* text)
{
    if (m_pTitle != nullptr)
        m_pTitle->SetText(text);
}

void CUIEntryPanel::AppendText(const wchar_t* text)
{
    if (m_pDescription == nullptr || m_pDescription->GetClientWidth() < 14)
        return;
    // The text goes in before the lines are counted, since the height below is worked out from
    // that count.
    m_pDescription->SetText(text);
    const int lines = m_pDescription->GetVisibleLineCount();
    if (lines < 1)
        return;
    // The view ends on a whole line: line height x lines, less the spacing after the last.
    const int spacing = m_pDescription->GetLineHeight() - static_cast<int>(m_pDescription->GetFontSize());
    // With line height 18, font size 14 and 3 lines this is 18 * 3 - 4 = 50; margins of 5 above
    // and below then make the view 60 high.
    const int client = m_pDescription->GetLineHeight() * lines - spacing;
    const float margins = 2.0f * m_pDescription->GetMargins().GetPixelY();
    m_pDescription->SetSize(CUIPoint(m_pDescription->GetSize().GetPixelX(), float(client) + margins));
}

void CUIEntryPanel::SetNumber(uint32_t n)
{
    if (m_pNumber != nullptr)
        m_pNumber->SetUnsignedValue(n);
}

void CUIEntryPanel::SetState(bool done)
{
    if (m_pState == nullptr)
        return;
    // The panel mode matters only while the entry is not done; the done text is the same in every
    // mode.
    m_pState->SetText(GetText3(done ? kDoneText : (m_uPanelMode == 1 ? kOpenTextMode1 : kOpenText)));
    // Selector 1 makes PartOfKind return the state label for PART_STATE, and 0 the progress
    // number, so the last setter called decides which one the next Layout shows.
    m_nKind4Selector = 1;
    SetStyle(done ? 2 : 1);
}

void CUIEntryPanel::SetProgress(uint32_t value)
{
    if (m_pProgress == nullptr)
        return;
    m_pProgress->SetUnsignedValue(value);
    m_nKind4Selector = 0;
    // Reaching the goal counts as done: value 5 against goal 5 gives style 2. SetGoal makes the
    // same comparison from the other side, so the two may be called in either order.
    SetStyle(m_pProgress->GetSecondNumber() <= double(value) ? 2 : 1);
}

void CUIEntryPanel::SetGoal(uint32_t goal)
{
    if (m_pProgress == nullptr)
        return;
    m_pProgress->SetSecondUnsigned(goal);
    m_nKind4Selector = 0;
    SetStyle(m_pProgress->GetNumber() >= double(goal) ? 2 : 1);
}

// Styles 0 to 2 set the whole row apart from the title, while 3 to 6 recolour only a few parts and
// leave the others as the previous style had them. An unknown style changes nothing, and m_nStyle
// keeps its value.
void CUIEntryPanel::SetStyle(int style)
{
    if (!HasAllParts())
        return;
    auto alpha = [](CUIControl* part, uint8_t a) {
        // Reads the colour back first so that only the alpha changes and the part keeps its own
        // red, green and blue.
        CColor32 c = part->GetControlColour();
        c.a = a;
        part->SetControlColour(c);
    };
    auto colour = [](uint32_t argb) { return CColor32::FromArgb(argb); };
    switch (style) {
    case 0:
    case 1:
    case 2: {
        const uint8_t a = style == 0 ? 128 : 255;
        const uint32_t base = style == 0 ? 0xFFC0C0C0u : 0xFFFFFFFFu;
        // The done colour goes to the state label and the progress number only; in style 2 the
        // description and the number stay white.
        const uint32_t done = style == 2 ? kDoneColour : base;
        alpha(m_pPart0, a);
        alpha(m_pPart1, a);
        m_pDescription->SetTextColour(colour(base));
        m_pState->SetControlColour(done);
        m_pProgress->SetControlColour(done);
        m_pNumber->SetControlColour(base);
        break;
    }
    case 3:
        m_pDescription->SetTextColour(colour(0xFFFFFFFFu));
        m_pTitle->SetControlColour(0xFFFFDB83u);
        break;
    case 4:
        m_pDescription->SetTextColour(colour(0xFF568CFFu));
        m_pState->SetControlColour(0xFF568CFFu);
        break;
    case 5:
        m_pDescription->SetTextColour(colour(0xFFFF6C6Cu));
        m_pState->SetControlColour(0xFFFF6C6Cu);
        break;
    case 6:
        m_pDescription->SetTextColour(colour(0xFFFFFFFFu));
        m_pState->SetControlColour(0xFFFFFFFFu);
        // This style also removes the state text, which stays empty until SetState writes it
        // again.
        m_pState->SetText(L"");
        break;
    default:
        return;
    }
    m_nStyle = style;
}

CUIControl* CUIEntryPanel::PartOfKind(int32_t kind, bool* leading) const
{
    switch (kind) {
    case PART_LEADING_0: *leading = true; return m_pPart0;
    case PART_LEADING_1: *leading = true; return m_pPart1;
    case PART_TITLE: return m_pTitle;
    case PART_DESCRIPTION: return m_pDescription;
    case PART_STATE: return m_nKind4Selector == 1 ? static_cast<CUIControl*>(m_pState) : m_pProgress;
    case PART_NUMBER: return m_pNumber;
    default: return nullptr;
    }
}

void CUIEntryPanel::Layout()
{
    if (!HasAllParts())
        return;
    // Everything is hidden first and only placed parts are shown again, so a part dropped from the
    // order, or the unselected one of state and progress, does not linger.
    CUIControl* all[] = {m_pPart0, m_pPart1, m_pTitle, m_pDescription, m_pState, m_pProgress, m_pNumber};
    for (CUIControl* part : all)
        part->Hide();
    float x = 0.0f, tallest = 0.0f;
    bool leading = false;
    CUIControl* taken[kPlaces] = {};
    int takenCount = 0;
    for (int i = 0; i < kPlaces; ++i) {
        CUIControl* part = PartOfKind(m_anOrder[i], &leading);
        if (part == nullptr)
            continue;
        // The gap goes before a part, and only once something has taken up width, so the row has
        // none at either end. A title 100 wide followed by a number 30 wide sits at 0 and 108, and
        // the row is 138 wide.
        if (x != 0.0f)
            x += leading ? 4.0f : 8.0f;
        part->Show();
        part->SetPosition(CUIPoint(x, 0));
        x += part->GetSize().GetPixelX();
        tallest = std::max(tallest, part->GetSize().GetPixelY());
        taken[takenCount++] = part;
    }
    // Centring needs a second pass because the tallest part is known only after the first: with a
    // tallest of 30, a part 14 high moves down by 8.
    for (int i = 0; i < takenCount; ++i) {
        CUIControl* part = taken[i];
        if (m_uVerticalAlignment == 0)
            part->SetPosition(part->GetPosition());
        else if (m_uVerticalAlignment == 1)
            part->SetPosition(CUIPoint(part->GetPosition().GetPixelX(),
                                       part->GetPosition().GetPixelY() + (tallest - part->GetSize().GetPixelY()) / 2.0f));
    }
    SetSize(CUIPoint(x, tallest));
}

CUIEntryStack::CUIEntryStack() = default;

// The array is kept by pointer, so it must outlive its use here. A null array counts as zero
// panels, and a shown count above the new size is cut down to it.
void CUIEntryStack::SetPanels(CUIEntryPanel** panels, uint32_t count)
{
    m_ppPanels = panels;
    m_nCount = panels != nullptr ? count : 0;
    m_nShown = std::min(m_nShown, m_nCount);
}

void CUIEntryStack::ShowFirst(uint32_t n)
{
    // A count above the number of panels is ignored, not cut, and the earlier rows stay shown.
    if (n > m_nCount)
        return;
    m_nShown = n;
    for (uint32_t i = 0; i < m_nCount; ++i)
        if (m_ppPanels[i] != nullptr)
            m_ppPanels[i]->SetVisible(i < n);
}

void CUIEntryStack::AddTitleFlags(uint16_t flags)
{
    for (uint32_t i = 0; i < m_nCount && m_ppPanels[i] != nullptr; ++i)
        if (CUILabel* title = m_ppPanels[i]->GetTitle())
            title->SetControlStateBits(flags, true);
}

CUIEntryPanel* CUIEntryStack::GetEntry(uint32_t index) const
{
    return index < m_nCount ? m_ppPanels[index] : nullptr;
}

void CUIEntryStack::Layout()
{
    float y = m_Margin.GetPixelY(), widest = 0.0f, content = 0.0f;
    for (uint32_t i = 0; i < m_nShown && i < m_nCount; ++i) {
        CUIEntryPanel* panel = m_ppPanels[i];
        if (panel == nullptr)
            continue;
        // The panel is laid out first because that sets the size read below for the width and the
        // next row's position.
        panel->Layout();
        widest = std::max(widest, panel->GetSize().GetPixelX());
        panel->SetPosition(CUIPoint(m_Margin.GetPixelX(), y));
        y += panel->GetSize().GetPixelY();
        // Content is taken before the gap is added, so the last row leaves none. With margin 10
        // and rows of 20 and 30, y runs 10, 34, 68, content ends at 54 and the stack is 74 high.
        content = y - m_Margin.GetPixelY();
        y += kRowGap;
    }
    SetSize(CUIPoint(widest + 2.0f * m_Margin.GetPixelX(), content + 2.0f * m_Margin.GetPixelY()));
}
