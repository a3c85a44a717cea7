#pragma once
// The item offer: up to eight items a source object offers to the own character. A listing
// notice fills the entries with the source's id; the player takes them one at a time, into a
// chosen inventory slot, or all at once, through the inventory (IOfferInventory). When the last
// entry has left, the effect-command task is told with the source id (sub-id 31).
#include "Client/GameState/FeatureState.h"

#include <cstdint>

// One offered item; item id 0 is an empty entry.
struct S_OFFER_ENTRY {
    int32_t nItemId = 0;
    int32_t nCount = 0;    // -1 for a single item that does not stack
    int32_t nLook = 0;     // the item's look variant
    int32_t nMark = 0;     // 1 once listed
};

// A listing as the notices carry it: position n offers itemIds[n] (0: nothing there).
struct S_OFFER_LISTING {
    uint32_t nSourceId = 0;
    int32_t anItemIds[8] = {};
    int32_t anCounts[8] = {};
    int32_t anValues[8] = {};
};

class CCategory20State : public CFeatureState {
public:
    static constexpr int32_t kEntries = 8;
    static constexpr int32_t kLastSlot = 70;
    // The effect command that ends an offer whose last entry was taken.
    static constexpr int32_t kOfferEndCommand = 31;
    // What the end test answers when every entry is empty (and the end was sent).
    static constexpr int32_t kAllTaken = -1;

    explicit CCategory20State(CFeatureStates& owner) : CFeatureState(owner) {}

    void Clear() override { ClearEntries(); }

    // Empties the entries; source id, the word and filled become 0.
    void ClearEntries();
    // A listing: ignored while entries from an earlier one are held. Positions 7 down to 0 with a
    // non-zero item id are filled; an item the inventory cannot describe ends the listing and
    // leaves the state unfilled.
    void SetEntries(const S_OFFER_LISTING& listing);
    // The listing of an offer taken at once: listed as above (also over held entries), every
    // entry taken, then cleared.
    void SetEntriesAndTakeAll(const S_OFFER_LISTING& listing);
    // Takes entry e into the bag, then the end test; kAllTaken when the offer is empty, the
    // highest entry still held otherwise.
    int32_t TakeEntry(int32_t e);
    // Takes entry e into inventory slot s, then the end test; nothing at all (and no end test)
    // for an entry above 7 or a slot outside 0..70, which answers 0.
    int32_t TakeEntryToSlot(int32_t e, int32_t s);
    // Takes entries 0..7 in order, then the end test.
    int32_t TakeAll();

    uint32_t GetSourceId() const { return m_nSourceId; }
    bool IsFilled() const { return m_nFilled != 0; }
    bool HasEntries() const;
    const S_OFFER_ENTRY& GetEntry(int32_t e) const { return m_aEntries[e & 7]; }

private:
    bool ListEntries(const S_OFFER_LISTING& listing);
    void TakeIntoBag(int32_t e);
    void TakeIntoSlot(int32_t e, int32_t s);
    int32_t EndTest() const;

    S_OFFER_ENTRY m_aEntries[kEntries];
    uint32_t m_nSourceId = 0;
    int32_t m_nWord = 0;
    int32_t m_nFilled = 0;
};
