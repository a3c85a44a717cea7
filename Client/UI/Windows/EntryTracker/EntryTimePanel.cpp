/*
 * Shows an entry's time and, below it, a row for each condition of the two kinds it handles. The
 * constructor builds all rows hidden; TakeEntry remembers the entry id and fills both areas. Later
 * refreshes use that id to fetch the current record again, so time and conditions can be updated
 * separately without a new TakeEntry.
 */
#include "Client/UI/Windows/EntryTracker/EntryTimePanel.h"

#include "Client/Data/TextTables.h"
#include "Client/UI/Controls/UIEntryPanel.h"
#include "Client/UI/Controls/UIImage.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UINumberLabel.h"
#include "Client/UI/Controls/UITextView.h"
#include "Client/UI/Draw/TextFormatter.h"
#include "Client/UI/Windows/EntryTracker/EntryTrackerSource.h"

#include <new>

namespace {

constexpr uint8_t kItemCountCondition = 20;
constexpr uint8_t kMetCondition = 30;
constexpr int kTimeUnits = 64;
constexpr float kRowGap = 2.0f;

// The row of an item count: its marker and the count against the count asked for; the row of a
// met flag: its marker alone.
constexpr int32_t kCountRowParts[] = {CUIEntryPanel::PART_LEADING_0, CUIEntryPanel::PART_STATE};
constexpr int32_t kMetRowParts[] = {CUIEntryPanel::PART_LEADING_0};

// Creates a part, hands it to the owner as a child and sizes it; null when the allocation fails,
// in which case nothing was added.
template <class T>
T* AddPart(CUIElement& owner, float w, float h)
{
    auto* part = new (std::nothrow) T();
    if (part == nullptr)
        return nullptr;
    owner.AddChild(part);
    part->SetSize(CUIPoint(w, h));
    return part;
}

} // namespace

CEntryTimePanel::CEntryTimePanel()
{
    SetTypeCode(kTypeCode);
    SetSize(CUIPoint(kWidth, kLineHeight));
    m_pTime = AddPart<CUILabel>(*this, kWidth, kLineHeight);
    if (m_pTime != nullptr)
        m_pTime->Show();
    for (int i = 0; i < kRows; ++i)
        BuildRow(i);
}

void CEntryTimePanel::BuildRow(int i)
{
    auto* row = AddPart<CUIEntryPanel>(*this, kWidth, kLineHeight);
    if (row == nullptr)
        return;
    row->Hide();
    auto* marker = AddPart<CUIImage>(*row, kMarkerSize, kMarkerSize);
    auto* spare = AddPart<CUIControl>(*row, 0.0f, 0.0f);
    auto* title = AddPart<CUILabel>(*row, 0.0f, kLineHeight);
    auto* description = AddPart<CUITextView>(*row, 0.0f, kLineHeight);
    auto* state = AddPart<CUILabel>(*row, 0.0f, kLineHeight);
    auto* progress = AddPart<CUINumberLabel>(*row, 80.0f, kLineHeight);
    auto* number = AddPart<CUINumberLabel>(*row, 0.0f, kLineHeight);
    // The row takes its parts by position, so the order of these arguments matters. The spare
    // control fills a position for which this panel has no content.
    row->SetParts(marker, spare, title, description, state, progress, number);
    row->SetVerticalAlignment(1);
    m_apRows[i] = row;
    m_apMarkers[i] = marker;
}

void CEntryTimePanel::SetMarkerImage(const S_UI_IMAGE& image)
{
    for (CUIImage* marker : m_apMarkers)
        if (marker != nullptr)
            marker->SetImage(image, kMarkerSize, kMarkerSize);
}

void CEntryTimePanel::Empty()
{
    // With the id at 0, RefreshConditions and the public ShowTime do nothing until the next
    // TakeEntry.
    m_nEntryId = 0;
    if (m_pTime != nullptr)
        m_pTime->SetText(L"");
    for (CUIEntryPanel* row : m_apRows)
        if (row != nullptr)
            row->Hide();
    SetSize(CUIPoint(GetSize().GetPixelX(), kLineHeight));
}

void CEntryTimePanel::TakeEntry(const S_TRACKED_ENTRY& entry)
{
    m_nEntryId = entry.nId;
    ShowTime(entry);
    FillConditions(entry);
}

void CEntryTimePanel::RefreshConditions()
{
    S_TRACKED_ENTRY entry;
    // The record is fetched anew, as the one given to TakeEntry is not kept; an entry that is gone
    // leaves the rows as they were.
    if (m_nEntryId != 0 && GetEntryTrackerSource().GetEntry(m_nEntryId, entry))
        FillConditions(entry);
}

void CEntryTimePanel::ShowTime()
{
    S_TRACKED_ENTRY entry;
    if (m_nEntryId != 0 && GetEntryTrackerSource().GetEntry(m_nEntryId, entry))
        ShowTime(entry);
}

void CEntryTimePanel::ShowTime(const S_TRACKED_ENTRY& entry)
{
    if (m_pTime == nullptr)
        return;
    // Whole seconds; a time below zero reads as none left.
    const int32_t total = entry.fTime > 0.0f ? static_cast<int32_t>(entry.fTime) : 0;
    const wchar_t* format = GetText3(kTimeText);
    wchar_t text[kTimeUnits] = {};
    // A time of 125.9 is cut to 125 seconds and gives 2 and 5.
    FormatText(text, format != nullptr ? format : L"", total / 60, total % 60);
    m_pTime->SetText(text);
}

void CEntryTimePanel::FillConditions(const S_TRACKED_ENTRY& entry)
{
    const IEntryTrackerSource& source = GetEntryTrackerSource();
    // The rows start below the time line, which is 16 high.
    float y = kLineHeight;
    for (int i = 0; i < kRows; ++i) {
        CUIEntryPanel* row = m_apRows[i];
        if (row == nullptr)
            continue;
        const uint8_t code = entry.auConditionCodes[i];
        if (code == kItemCountCondition) {
            row->SetIds(2, kCountRowParts);
            row->SetGoal(entry.auRequiredCounts[i]);
            const int32_t count = source.CountItem(entry.anItemIds[i]);
            // A negative count would become a huge unsigned number, so it is shown as 0.
            row->SetProgress(count > 0 ? static_cast<uint32_t>(count) : 0u);
        } else if (code == kMetCondition) {
            row->SetIds(1, kMetRowParts);
            row->SetStyle(entry.IsConditionMet(i) ? 1 : 0);
        } else {
            row->Hide();
            // Skipping the step of y closes the gap: when condition 0 has another code, condition
            // 1 takes the first place below the time.
            continue;
        }
        // Layout comes before the height is read for the next position. A row 16 high at y 16 puts
        // the next one at 34.
        row->Layout();
        row->SetPosition(CUIPoint(0.0f, y));
        row->Show();
        y += row->GetSize().GetPixelY() + kRowGap;
    }
    // The height includes the gap after the last row; without shown rows it is the time line
    // alone. The detail panel stacks the next part by this height.
    SetSize(CUIPoint(GetSize().GetPixelX(), y));
}
