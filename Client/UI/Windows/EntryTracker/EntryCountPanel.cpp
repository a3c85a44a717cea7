/*
 * Lists the items an entry asks to be carried, one number label per item. TakeEntry collects the
 * item ids, places the labels and sizes the panel; RefreshCounts then fills in the numbers and can
 * run again by itself when the bags change.
 */
#include "Client/UI/Windows/EntryTracker/EntryCountPanel.h"

#include "Client/UI/Controls/UINumberLabel.h"
#include "Client/UI/Windows/EntryTracker/EntryTrackerSource.h"

#include <new>

namespace {

// The condition code of an item the entry asks to be carried.
constexpr uint8_t kItemCountCondition = 20;

} // namespace

CEntryCountPanel::CEntryCountPanel()
{
    SetTypeCode(kTypeCode);
    SetSize(CUIPoint(kWidth, 0.0f));
    for (int row = 0; row < kRows; ++row) {
        auto* label = new (std::nothrow) CUINumberLabel();
        if (label == nullptr)
            continue;
        AddChild(label);
        label->SetSize(CUIPoint(kWidth, kRowHeight));
        label->Hide();
        m_apCounts[row] = label;
    }
}

void CEntryCountPanel::Empty()
{
    m_nItems = 0;
    for (CUINumberLabel* label : m_apCounts)
        if (label != nullptr)
            label->Hide();
    SetSize(CUIPoint(GetSize().GetPixelX(), 0.0f));
}

void CEntryCountPanel::TakeEntry(const S_TRACKED_ENTRY& entry)
{
    Empty();
    // Matching conditions are packed together, so row and condition index can differ: codes 20,
    // 30, 20 give rows 0 and 1 with the items of conditions 0 and 2.
    for (int i = 0; i < S_TRACKED_ENTRY::kConditions && m_nItems < kRows; ++i)
        if (entry.auConditionCodes[i] == kItemCountCondition)
            m_anItemIds[m_nItems++] = entry.anItemIds[i];
    float y = 0.0f;
    for (int row = 0; row < m_nItems; ++row) {
        if (CUINumberLabel* label = m_apCounts[row]) {
            label->SetPosition(CUIPoint(0.0f, y));
            label->Show();
        }
        // The row keeps its space even when its label could not be created; two items give a
        // height of 32.
        y += kRowHeight;
    }
    SetSize(CUIPoint(GetSize().GetPixelX(), y));
    RefreshCounts();
}

void CEntryCountPanel::RefreshCounts()
{
    const IEntryTrackerSource& source = GetEntryTrackerSource();
    for (int row = 0; row < m_nItems; ++row)
        if (CUINumberLabel* label = m_apCounts[row])
            label->SetValue(source.CountItem(m_anItemIds[row]));
}
