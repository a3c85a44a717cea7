#pragma once
// The time part of the entry tracker's detail panel (type code 56): the entry's time as minutes
// and seconds (text 806) over one row per condition the part can show. A row of an item-count
// condition shows how many of the item the bags hold against the count asked for; a row of a
// met/unmet condition shows its marker, full when the condition is met and faded when not.
#include "Client/UI/Draw/UIImageTable.h"
#include "Client/UI/Windows/EntryTracker/EntryDetailPanel.h"

#include <cstdint>

class CUIEntryPanel;
class CUIImage;
class CUILabel;
class CUINumberLabel;

class CEntryTimePanel : public CEntryDetailPart {
public:
    static constexpr int32_t kTypeCode = 56;
    static constexpr int kRows = 8;
    static constexpr int kTimeText = 806;
    static constexpr float kWidth = 200.0f;
    static constexpr float kLineHeight = 16.0f;
    static constexpr float kMarkerSize = 12.0f;

    CEntryTimePanel();

    void Empty() override;
    void TakeEntry(const S_TRACKED_ENTRY& entry) override;
    // The condition rows of the entry the part shows, refreshed from the entry's current record
    // and the bags.
    void RefreshConditions();
    // The time label shows the time of the entry the part shows.
    void ShowTime();
    // The image every row's marker shows.
    void SetMarkerImage(const S_UI_IMAGE& image);

    int32_t GetEntryId() const { return m_nEntryId; }
    CUILabel* GetTimeLabel() const { return m_pTime; }
    CUIEntryPanel* GetRow(int i) const { return i >= 0 && i < kRows ? m_apRows[i] : nullptr; }
    CUIImage* GetMarker(int i) const { return i >= 0 && i < kRows ? m_apMarkers[i] : nullptr; }

private:
    void BuildRow(int i);
    void ShowTime(const S_TRACKED_ENTRY& entry);
    void FillConditions(const S_TRACKED_ENTRY& entry);

    int32_t m_nEntryId = 0;
    CUILabel* m_pTime = nullptr;
    CUIEntryPanel* m_apRows[kRows] = {};
    CUIImage* m_apMarkers[kRows] = {};
};
