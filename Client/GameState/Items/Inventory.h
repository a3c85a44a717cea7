#pragma once
// The own character's items: eleven equipment slots and three bag pages of twenty (slots 11..30
// always open, 31..50 and 51..70 opened by the bags in equipment slots 9 and 10), the equipment
// of the last inspected character, five cooldown timers and four registered slots. The server
// fills and changes it through the item lists of category 2, the replies of category 28 and the
// notices of category 149; the record handlers call the operations below with plain values. The
// checks (Inventory_Checks.cpp) answer 1 or the id of the message that refuses an action.
//
// It serves the item offer (IOfferInventory): taken entries merge into the bag's stacks and go
// into its first free slot.
#include "Client/GameState/Items/ItemSlot.h"
#include "Client/GameState/OfferInventory.h"

#include <cstdint>

class CActor;
struct CTableRowRef;
class CCharacter;
class CGameStateTask;
class CLocalPlayer;

// One entry of an item list (replies 2/43..2/46).
struct S_ITEM_LIST_ENTRY {
    uint32_t nInstanceLow = 0;
    uint32_t nInstanceHigh = 0;
    int32_t nCount = 0;
    int32_t nSlot = 0;   // the list's slot byte
    int32_t nItemId = 0;
    int32_t anValues[7] = {};   // condition, maximum, look id, a value, variant, filled, capacity
};

struct S_ITEM_LIST {
    int32_t anShowFlags[2] = {1, 1};   // list kind 0 only
    int32_t nCount = 0;
    const S_ITEM_LIST_ENTRY* pEntries = nullptr;
};

// An item entering a bag slot (notices 149/6, 149/7 and the entries of 149/14).
struct S_ITEM_NOTICE {
    uint32_t nInstanceLow = 0;
    uint32_t nInstanceHigh = 0;
    int32_t nPlace = 0;
    int32_t nPage = 0;
    int32_t nCount = 0;
    int32_t nItemId = 0;
    S_ITEM_DETAILS details;
    int32_t nSourceKind = 0;
};

struct S_ITEM_GROUP_NOTICE {
    static constexpr int kMaxEntries = 8;
    int32_t nCount = 0;
    S_ITEM_NOTICE aEntries[kMaxEntries];
    int32_t nSourceKind = 0;
};

// A character's equipment change (notice 149/1).
struct S_EQUIPMENT_CHANGE {
    uint32_t nCharacterId = 0;
    int32_t nItemId = 0;
    int32_t nVariant = 0;
    int32_t nRemove = 0;
    int32_t nSlot = 0;
};

// Items leaving a slot (notice 149/8).
struct S_ITEM_REMOVAL {
    int32_t nPlace = 0;
    int32_t nPage = 0;
    int32_t nCount = 0;
    int32_t nReason = 0;
};

// Shows the inventory's item messages: text id of text table 3 with its arguments. The handlers
// install the one that writes system messages; the default shows nothing.
class IItemMessages {
public:
    // Texts other than 1061: (own name, item name, count); 1061: (own name, count, item name,
    // other name).
    virtual void ShowItemMessage(int32_t textId, const wchar_t* ownName, const wchar_t* itemName, int32_t count,
                                 const wchar_t* otherName);
    // Money texts (171 stored, 168 received): (own name, amount).
    virtual void ShowAmountMessage(int32_t textId, const wchar_t* ownName, int32_t amount);

protected:
    ~IItemMessages() = default;
};
IItemMessages* SetItemMessages(IItemMessages* messages);
IItemMessages& GetItemMessages();

// False while the own state word keeps items from being used: down (bits 0x300 equal to 0x100)
// or any bit of 0x5B0000.
bool IsStateFreeForItems(uint32_t state);

class CInventory : public IOfferInventory {
public:
    static constexpr int32_t kSlots = 71;
    static constexpr int32_t kEquipmentSlots = 11;
    static constexpr int32_t kFirstBagSlot = 11;
    static constexpr int32_t kNoSlot = 71;
    static constexpr int32_t kCooldowns = 5;
    static constexpr int32_t kRegisteredSlots = 4;
    static constexpr int32_t kStackLimit = 99;
    // Item message texts of text table 3.
    enum : int32_t {
        TEXT_RECEIVED = 157,
        TEXT_BOUGHT = 158,
        TEXT_GOT = 159,
        TEXT_TAKEN_OUT = 160,
        TEXT_PUT_IN = 161,
        TEXT_REMOVED = 162,
        TEXT_USED = 163,
        TEXT_LOST = 165,
        TEXT_GIVEN_TO = 1061,
    };
    // Sources of CopyItemInto.
    enum : int32_t { SOURCE_INVENTORY = 0, SOURCE_PARTNER_OFFER = 1, SOURCE_OFFERED_LIST = 2, SOURCE_OFFER = 3, SOURCE_STORAGE = 4 };

    explicit CInventory(CGameStateTask& owner);
    ~CInventory();
    CInventory(const CInventory&) = delete;
    CInventory& operator=(const CInventory&) = delete;

    // Every word to its start value; the slots are emptied.
    void Reset();
    // Deletes every item, the inspected ones too.
    void Clear();
    void ClearInspectedEquipment();

    // Accessors and small operations.
    const S_ITEM_SLOT& GetSlot(int32_t slot) const;
    S_ITEM_SLOT* EditSlot(int32_t slot) { return slot >= 0 && slot < kSlots ? &m_aSlots[slot] : nullptr; }
    S_ITEM_INFO* GetSlotItem(int32_t slot) const;
    int32_t CheckSlot(uint32_t slot) const;
    int32_t CountItem(int32_t itemId) const;
    int32_t CountOccupied(int32_t page) const;
    // The usable places of bag page 1 or 2 (the bag capacity in slot 9 or 10), 20 for page 0.
    int32_t GetPageCapacity(int32_t page) const;
    int32_t FindFreeBagSlot() override;
    void TickCooldowns(float elapsed);
    bool GetRunningCooldown(int32_t& index) const;
    int32_t GetCooldownLeft(uint32_t slot, float& time) const;
    int32_t GetCooldownLength(uint32_t slot, float& time) const;
    float GetCooldown(int32_t group) const { return group >= 1 && group <= kCooldowns ? m_afCooldowns[group - 1] : 0.0f; }
    void SetCooldowns(const int32_t* values, int32_t count);
    void SetRegisteredSlots(const int32_t* slots, int32_t count);
    int32_t SetRegisteredSlot(uint32_t slot, uint32_t entry);
    int32_t ClearRegisteredSlot(uint32_t entry);
    int32_t SwapRegisteredSlots(uint32_t a, uint32_t b);
    int32_t GetRegisteredSlot(int32_t entry) const { return entry >= 0 && entry < kRegisteredSlots ? m_anRegistered[entry] : 0; }
    // The pending item use: the skill of the item last used on a target (request 14342), kept
    // until that skill's action ends or the use is refused; no item is used meanwhile (2020).
    int32_t TakePendingUse(int32_t value);
    void SetPendingUse(int32_t value) { m_nPendingUse = value; }
    int32_t GetPendingUse() const { return m_nPendingUse; }
    const S_ITEM_SLOT* GetInspectedEquipment(int32_t& flag0, int32_t& flag1) const;
    uint32_t GetInspectedId() const { return m_nInspectedId; }
    void SwapSlots(uint32_t a, uint32_t b);
    int32_t CopyItemInto(uint32_t slot, int32_t source, uint32_t sourceSlot, int32_t count);
    // Page p (0..2, or 3 and above refused) and place s to a slot; a page of 4 or more names the
    // slot itself. kNoSlot when the result is outside 0..70.
    static int32_t SlotOfPlace(int32_t page, int32_t place);

    // Server-driven updates; 1 on success, 0 when refused.
    int32_t ApplyItemList(const S_ITEM_LIST& list, int32_t listKind);
    int32_t ApplyMoveReply(uint32_t slot, uint32_t equipmentSlot, int32_t value);
    int32_t ApplyUseReply(uint32_t slot, int32_t n);
    int32_t SplitOrMerge(uint32_t source, uint32_t destination, int32_t n);
    int32_t ApplyItemDetails(const S_ITEM_DETAILS& details, uint32_t slot, int32_t longForm);
    int32_t ApplySwapList(const uint8_t* list, int32_t start, int32_t end);
    int32_t ApplyEquipmentChange(const S_EQUIPMENT_CHANGE& change);
    void PlayEquipEffects(int32_t mode, uint32_t actorId, int32_t itemId, int32_t value);
    int32_t ApplyItemNotice(const S_ITEM_NOTICE& notice, int32_t longForm);
    int32_t ApplyRemoveNotice(const S_ITEM_REMOVAL& removal);
    int32_t ApplyItemGroup(const S_ITEM_GROUP_NOTICE& group);
    int32_t SetItemCondition(int32_t page, int32_t place, int32_t condition, int32_t maxCondition);
    // The inspected character's equipment: entries of (slot, item id, count, long details).
    struct S_INSPECTED_ENTRY {
        int32_t nSlot = 0;
        int32_t nItemId = 0;
        int32_t nCount = 0;
        S_ITEM_DETAILS details;
    };
    void LoadInspectedEquipment(uint32_t characterId, int32_t flag0, int32_t flag1, const S_INSPECTED_ENTRY* entries,
                               int32_t count);
    void RefreshApproachDistance();
    // An item message about the item of a slot; nothing for a slot above 70, an empty slot, count
    // 0 or above 99 (-1 shows as 1).
    void ShowItemMessage(int32_t textId, uint32_t slot, int32_t count, uint32_t characterId = 0) const;
    // The same about an item held elsewhere (the storage's, or one that has just left).
    void ShowItemMessage(int32_t textId, const S_ITEM_INFO& item, int32_t count, uint32_t characterId = 0) const;
    // The open bag slots in fill order: 11..30, then the usable parts of pages 2 and 3; their
    // number (at most 60).
    int32_t GetOpenBagSlots(int32_t (&slots)[60]) const;

    // Checks (Inventory_Checks.cpp): 1 or the refusing message id.
    int32_t CheckEquip(uint32_t bagSlot, uint32_t equipmentSlot, int32_t& a, int32_t& b) const;
    int32_t CheckUnequip(uint32_t equipmentSlot, uint32_t bagSlot, int32_t& a, int32_t& b) const;
    int32_t CheckKindConflicts(uint32_t slot, int32_t& a, int32_t& b) const;
    static bool AreKindsCompatible(int32_t a, int32_t b);
    int32_t CheckCount(uint32_t slot, int32_t n) const;
    int32_t CheckMove(uint32_t source, uint32_t destination, int32_t n) const;
    int32_t CheckUse(uint32_t slot) const;
    int32_t CheckItemCombine(uint32_t source, uint32_t destination) const;
    int32_t CheckLookChange(uint32_t source, uint32_t destination) const;

    // IOfferInventory: the item offer's take into the bag.
    bool DescribeItem(int32_t itemId, bool& stacks) override;
    int32_t MergeIntoBagStacks(const S_OFFER_ENTRY& entry) override;
    int32_t GetSlotItemId(int32_t slot) override;
    int32_t MergeIntoSlot(int32_t slot, const S_OFFER_ENTRY& entry) override;
    void PutInto(int32_t slot, const S_OFFER_ENTRY& entry) override;

    int32_t m_nLastChangedSlot = 0;
    int32_t m_nChangedSlotWord = 0;
    int32_t m_nConditionRestored = 0;
    int32_t m_anOwnShown[2] = {1, 1};
    // The equipment mode word the move requests keep with them.
    int32_t m_nEquipmentMode = 0;

private:
    // The cooldown group (1..5) of a slot's item with its kind row; 0 for none.
    int32_t CooldownGroupOf(uint32_t slot, CTableRowRef& kind) const;
    CActor* OwnActor() const;
    CLocalPlayer* OwnPlayer() const;
    // The bag slots in fill order: 11..30, then the open parts of pages 2 and 3.
    template <class F>
    void ForEachOpenBagSlot(F each) const;
    void SetApproachFromKind(int32_t kindCode);
    void ApplyNoticeEntry(const S_ITEM_NOTICE& notice, int32_t slot, int32_t longForm, int32_t text);
    // The free-of-state test shared by the checks: 2000, 2016, 2004 or 1.
    int32_t CheckOwnState() const;
    int32_t CheckBlockCode(const CLocalPlayer& player) const;
    // The own player, its block code and its posture, as equipping and unequipping test them.
    int32_t CheckEquipState() const;
    int32_t CheckWearer(const S_ITEM_INFO& item) const;
    int32_t CheckBusyFeatures(int32_t busy) const;

    CGameStateTask& m_Owner;
    S_ITEM_SLOT m_aSlots[kSlots];
    S_ITEM_SLOT m_aInspected[kEquipmentSlots];
    uint32_t m_nInspectedId = 0;
    int32_t m_anInspectedShown[2] = {1, 1};
    float m_afCooldowns[kCooldowns] = {};
    int32_t m_anRegistered[kRegisteredSlots] = {};
    int32_t m_nPendingUse = 0;
};
