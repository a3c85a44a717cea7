/*
 * Keeps the widgets of a map window in order: markers that can be sorted and selected, a list of
 * texts, and three sections stacked on each other. Markers are added first and the marker count
 * set; sorting then reorders the pointer list itself, so an index names a place in the current
 * order and not a fixed marker. The selected index and each marker's own selected flag are
 * separate state, which the selection methods bring together. The panels hold plain pointers and
 * delete none of them.
 */
#include "Client/UI/Windows/MatchMap/MatchMapPanels.h"

#include "Client/Base/TaskAddresses.h"

#include <algorithm>

void CMatchMarker::Select(int imageId, const CUIPoint& size, const CUIPoint& offset)
{
    MarkSelected();
    S_UI_FRAME_SKIN frame = GetDefaultFrameSkin();
    frame.SetPiece(4, imageId, 0);
    frame.nValid = 1;
    SetSelectionSkin(frame, size, offset);
    m_nSelectionImage = imageId;
    m_SelectionSize = size;
}

void CMatchMarker::Deselect()
{
    SetSelected(false);
    m_nMarkerSelected = 0;
    ResetSelectionSize();
    m_SelectionSize.Clear();
}

CMatchMarkerPanel::CMatchMarkerPanel() : CUIWindow(kTaskNone) {}

void CMatchMarkerPanel::AddMarker(CMatchMarker* marker)
{
    if (marker != nullptr)
        m_Markers.push_back(marker);
}

CMatchMarker* CMatchMarkerPanel::GetMarker(int index) const
{
    return index >= 0 && index < static_cast<int>(m_Markers.size()) ? m_Markers[static_cast<size_t>(index)] : nullptr;
}

// Gives a number of markers, not a last index: a count of 30 gives min(29, 20) + 1 = 21, and a
// count of 0 gives 0, so the loops of SortAndSelect do not run.
int CMatchMarkerPanel::SortedRange() const
{
    // The list may be longer than the 21 markers the window has.
    const int32_t last = std::min<int32_t>(m_nMarkerCount - 1, kMarkers - 1);
    return std::min<int>(last + 1, static_cast<int>(m_Markers.size()));
}

void CMatchMarkerPanel::SortAndSelect(int32_t entryId)
{
    const int n = SortedRange();
    // Orders by x first and by y within equal x as long as y stays below 1000: (2, 5) gives 2005
    // and sorts before (3, 0) with 3000.
    auto key = [](const CMatchMarker* m) { return m->GetPosition().x * 1000.0f + m->GetPosition().y; };
    for (int pass = 0; pass + 1 < n; ++pass)
        for (int i = 0; i + 1 < n - pass; ++i)
            if (key(m_Markers[static_cast<size_t>(i)]) > key(m_Markers[static_cast<size_t>(i + 1)]))
                std::swap(m_Markers[static_cast<size_t>(i)], m_Markers[static_cast<size_t>(i + 1)]);
    for (int i = 0; i < n; ++i) {
        CMatchMarker* m = m_Markers[static_cast<size_t>(i)];
        // If several markers remember the id, all are marked and the index keeps the last; if none
        // does, the index stays as it was.
        if (m->GetEntryId() == entryId) {
            m->MarkSelected();
            m_nSelectedIndex = i;
        }
    }
}

void CMatchMarkerPanel::ReselectSelected()
{
    if (CMatchMarker* m = GetMarker(m_nSelectedIndex))
        m->MarkSelected();
}

void CMatchMarkerPanel::ClearSelected()
{
    if (CMatchMarker* m = GetMarker(m_nSelectedIndex))
        m->Deselect();
}

void CMatchMarkerPanel::UpdateSelectedIndex()
{
    m_nSelectedIndex = -1;
    for (int i = 0; i < static_cast<int>(m_Markers.size()); ++i)
        if (m_Markers[static_cast<size_t>(i)]->IsMarkerSelected())
            m_nSelectedIndex = i;
}

CMatchTextListPanel::CMatchTextListPanel() : CUIWindow(kTaskNone) {}

void CMatchTextListPanel::Empty(bool shrink)
{
    m_Texts.clear();
    if (shrink)
        SetSize(CUIPoint(0.0f, 0.0f));
}

void CMatchTextListPanel::Append(const wchar_t* text)
{
    m_Texts.emplace_back(text != nullptr ? text : L"");
}

void CMatchTextListPanel::ShowEmptyList()
{
    SetVisible(false);
}

CMatchSectionPanel::CMatchSectionPanel() : CUIWindow(kTaskNone) {}

void CMatchSectionPanel::SetSection(int index, CUIElement* section)
{
    if (index >= 0 && index < kSections)
        m_apSections[index] = section;
}

void CMatchSectionPanel::Stack()
{
    // Empty slots take no room: heights 100, none and 40 put the sections at 0 and 100 and give a
    // scroll height of 140.
    float y = 0.0f;
    for (CUIElement* section : m_apSections) {
        if (section == nullptr)
            continue;
        section->SetPosition(CUIPoint(section->GetPosition().x, y));
        y += section->GetSize().y;
    }
    m_fScrollHeight = y;
}
