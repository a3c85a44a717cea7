/*
 * Shows the input method's candidates as a text list with a page indicator. Refresh takes the
 * parsed candidates from CUIIme, lets m_Pages decide whether the rows must be rebuilt and where
 * the page starts, then sizes the list and marks the selection. OnOpen and ResetCandidates clear
 * the rows and the page state that Refresh compares with.
 */
#include "Client/UI/Input/UIImeCandidateList.h"

#include "Client/Data/TextTables.h"
#include "Client/UI/Input/UIIme.h"
#include "Client/UI/Controls/UINumberLabel.h"

#include <algorithm>
#include <new>

CUIImeCandidateList::CUIImeCandidateList(CUIIme& ime) : m_Ime(ime)
{
    SetControlStateBits(UI_LIST_NO_BAR | UI_LIST_BACKGROUND, true);
    SetMargins(7, 12, 10, 22);
}

bool CUIImeCandidateList::Create()
{
    if (!CUITextList::Create())
        return false;
    m_OverlaySkin = g_UIImageTable.GetFrameSkin(kFrameSkin);
    SetSelectionFrame(g_UIImageTable.GetFrameSkin(kSelectionSkin));
    SetScrollBarEnabled(false);
    SetTextStyle(1);
    SetTextColour(CColor32(8, 8, 8, 255));
    SetRowInsetLeft(25);
    SetRowInsetRight(11);
    SetRowHeight(14);
    SetRowGap(4);
    SetTextColumnX(27);
    // The null check keeps a repeated Create from adding a second indicator.
    if (m_pPageIndicator == nullptr) {
        m_pPageIndicator = new (std::nothrow) CUINumberLabel();
        if (m_pPageIndicator == nullptr)
            return false;
        m_pPageIndicator->SetControlStateBits(UI_LABEL_RIGHT, true);
        m_pPageIndicator->SetPairMode(true);
        m_pPageIndicator->SetSize(CUIPoint(54, 12));
        m_pPageIndicator->SetTextSize(12.0f);
        AddChild(m_pPageIndicator);
        m_pPageIndicator->Show();
    }
    return true;
}

void CUIImeCandidateList::OnDestroy()
{
    // Forgotten here so that a later Create builds a new one.
    m_pPageIndicator = nullptr;
    CUITextList::OnDestroy();
}

void CUIImeCandidateList::PlacePageIndicator()
{
    if (m_pPageIndicator == nullptr)
        return;
    const CUIPoint own = GetSize(), ind = m_pPageIndicator->GetSize();
    m_pPageIndicator->SetPosition(CUIPoint(own.GetPixelX() - ind.GetPixelX() - 10.0f, own.GetPixelY() - ind.GetPixelY() - 6.0f));
}

// Fills no rows itself: the count goes back to 0, so the next Refresh sees a new count and
// rebuilds.
void CUIImeCandidateList::OnOpen()
{
    S_UI_IME_CANDIDATES candidates;
    if (m_Ime.GetCandidates(candidates) && !candidates.aTexts.empty()) {
        Reset();
        // The page size of the list shown before stays: the new list's page start is found
        // with it until the rows are rebuilt.
        m_Pages.Restart();
    } else {
        Hide();
    }
}

void CUIImeCandidateList::ResetCandidates()
{
    if (GetItemCount() > 0)
        Reset();
    m_Pages.Reset();
}

void CUIImeCandidateList::SetRows(int32_t selection, int32_t rows, int32_t widthChars, int32_t count)
{
    // Five rows of height 14 and gap 4 take 90 pixels plus the margins.
    const float height = float(rows) * (m_fRowHeight + m_fRowGap) + m_fMarginTop + m_fMarginBottom;
    SetSize(CUIPoint(float(widthChars) * 14.0f + 38.0f, height));
    SelectAndScroll(selection, false, true);
    // With y at minus the height, the lower edge stays at y 0 however many rows there are.
    SetPosition(CUIPoint(GetPosition().GetPixelX(), -height));
    if (m_pPageIndicator != nullptr)
        m_pPageIndicator->SetSecondValue(count);
    // Comes after SetSize, because the indicator is placed from the list's lower right corner.
    PlacePageIndicator();
}

void CUIImeCandidateList::Refresh()
{
    S_UI_IME_CANDIDATES candidates;
    // Only the candidates that lie wholly inside the list the input method gave are shown.
    if (!m_Ime.GetCandidates(candidates) || candidates.aTexts.empty()) {
        Hide();
        return;
    }
    const int32_t count = static_cast<int32_t>(candidates.aTexts.size());
    // Damaged candidates are left out, so the reported selection can lie past the last text kept.
    const int32_t selection = std::min(static_cast<int32_t>(candidates.uSelection), count - 1);
    const int32_t pageSize = static_cast<int32_t>(std::min<uint32_t>(candidates.uPageSize, 0x7FFFFFFF));
    // A new count clears the rows; the list then stands at the page start it had.
    if (count != m_Pages.GetCount())
        Reset();
    ScrollToRow(m_Pages.GetPageStart());
    // SyncPage still works with the page size of the last rebuild; the new one is stored only
    // after the rows are done.
    if (m_Pages.SyncPage(m_Ime, count, selection)) {
        Show();
        size_t longest = 0;
        const wchar_t* cutMark = GetText3(kCutMarkText);
        for (int32_t i = 0; i < count; ++i) {
            const std::wstring& text = candidates.aTexts[static_cast<size_t>(i)];
            longest = std::max(longest, text.size());
            const std::wstring row = CUIImeCandidatePages::FormatRow(text, cutMark);
            // Rows survive when the count is unchanged and are rewritten in place; after a Reset
            // they are added.
            if (i < GetItemCount())
                SetRowText(i, row.c_str());
            else
                AddRow(i, row.c_str());
        }
        // A page size of 0 shows all candidates at once.
        const int32_t rows = pageSize > 0 ? std::min(count, pageSize) : count;
        SetRows(selection, rows, CUIImeCandidatePages::WidthChars(static_cast<int32_t>(std::min<size_t>(longest, 64))), count);
        m_Pages.SetPageSize(pageSize);
    }
    // Puts the selection's page at the top: with 9 per page, selection 13 scrolls to row 9.
    if (m_Pages.GetPageSize() > 0)
        ScrollToRow(m_Pages.GetPageSize() * (selection / m_Pages.GetPageSize()));
    SetSelection(selection, 1, true);
    // The indicator counts from 1.
    if (m_pPageIndicator != nullptr)
        m_pPageIndicator->SetValue(selection + 1);
}
