#pragma once
// The count part of the entry tracker's detail panel (type code 55): one number label per item the
// entry asks to be carried (its item-count conditions), each showing how many of that item the
// bags hold. The counts follow the bags when the bag-changed binding refreshes the part.
#include "Client/UI/Windows/EntryTracker/EntryDetailPanel.h"

#include <cstdint>

class CUINumberLabel;

class CEntryCountPanel : public CEntryDetailPart {
public:
    static constexpr int32_t kTypeCode = 55;
    static constexpr int kRows = 8;
    static constexpr float kRowHeight = 16.0f;
    static constexpr float kWidth = 200.0f;

    CEntryCountPanel();

    void Empty() override;
    void TakeEntry(const S_TRACKED_ENTRY& entry) override;
    // Each item id's label shows the bags' count of that item.
    void RefreshCounts();

    int GetItemCount() const { return m_nItems; }
    int32_t GetItemId(int row) const { return row >= 0 && row < m_nItems ? m_anItemIds[row] : 0; }
    CUINumberLabel* GetCountLabel(int row) const { return row >= 0 && row < kRows ? m_apCounts[row] : nullptr; }

private:
    int m_nItems = 0;
    int32_t m_anItemIds[kRows] = {};
    CUINumberLabel* m_apCounts[kRows] = {};
};
