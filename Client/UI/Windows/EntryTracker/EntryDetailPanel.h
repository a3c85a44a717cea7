#pragma once
// The entry tracker's detail panel: a scroll panel that shows the selected entry's title and up to
// five detail parts stacked from the top, each below the one before; the content height is the
// sum of their heights. Only an entry whose details have arrived is shown; any other leaves the
// panel empty.
#include "Client/UI/Controls/UIScrollPanel.h"
#include "Client/UI/UIControl.h"

#include <cstdint>

struct S_TRACKED_ENTRY;
class CUILabel;

// A part of the detail panel: emptied with the panel, then given the entry it shows and sized to
// what it shows.
class CEntryDetailPart : public CUIControl {
public:
    virtual void Empty() = 0;
    virtual void TakeEntry(const S_TRACKED_ENTRY& entry) = 0;
};

class CEntryDetailPanel : public CUIScrollPanel {
public:
    static constexpr int kParts = 5;
    static constexpr float kTitleHeight = 18.0f;

    CEntryDetailPanel(int32_t classCode, int32_t id);

    // The scroll parts and the title label.
    void Build();
    // Part `index` (0..4) joins the content below the title; false outside the range or without
    // a built panel.
    bool SetPart(int index, CEntryDetailPart* part);
    // The title and every part emptied and hidden; no content height.
    void Empty();
    // Emptied, then, when the entry's details have arrived, the title and the parts take it in
    // turn and are stacked from the top.
    void Fill(const S_TRACKED_ENTRY& entry);

    CUILabel* GetTitle() const { return m_pTitle; }
    CEntryDetailPart* GetPart(int index) const { return index >= 0 && index < kParts ? m_apParts[index] : nullptr; }

private:
    CUILabel* m_pTitle = nullptr;
    CEntryDetailPart* m_apParts[kParts] = {};
};
