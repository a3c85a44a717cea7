#pragma once
// What the inventory controller reads and asks of its neighbours: the own items with their
// information state, the inventory's checks and sort, the cooldowns, the money, and the
// operations of the skill-slot and storage controllers that carry out item uses and storage
// moves. The program installs the one over its game state at game set-up; the fallback answers
// "nothing there" (empty slots, every check refused with 2000). Tests install their own.
#include <cstdint>
#include <memory>

class ITooltipItemRecord;

// The fields of an item the controller reads.
struct S_INVENTORY_ITEM {
    static constexpr int kNameUnits = 32;
    int32_t nItemId = 0;
    int32_t nIconId = 0;
    int32_t nKindCode = 0;      // 56 combining material, 59 enchanting material, 57 no quick slot
    int32_t nSkillId = 0;
    int32_t nSkillLevel = 0;
    int32_t nQuickWord = 0;     // 0: cannot go into a quick item slot
    int32_t nFlagByte = 0;      // not 0: cannot go into a quick item slot; selects request 0x380B
    int32_t nCombineFlag = 0;
    int32_t nBagCapacity = 0;
    int32_t nEnchantValue = 0;
    int32_t anMarks[2] = {};
    int32_t nEquipClass = 0;    // 1..9 slot class - 1, 10 a bag, 0 not wearable
    int32_t nBlockRowKey = 0;   // key of its row of the blocked-equipment text table
    wchar_t szName[kNameUnits + 1] = {};
};

// One inventory slot: count 0 empty, -1 one item that does not stack; information state 0 none
// requested, 2 requested, 1 loaded.
struct S_INVENTORY_SLOT_VIEW {
    int32_t nCount = 0;
    int32_t nInfoState = 0;
    bool bHasItem = false;
    S_INVENTORY_ITEM item;
};

class IInventoryControllerSource {
public:
    virtual ~IInventoryControllerSource() = default;

    // ---- the own inventory (slots 0..70) ----
    // False for a slot outside 0..70; an empty slot answers true with count 0 and no item.
    virtual bool GetSlot(int32_t slot, S_INVENTORY_SLOT_VIEW& out) = 0;
    // The inventory's changed-slot notice: its slot and its flag.
    virtual int32_t GetNoticeSlot() = 0;
    virtual bool GetNoticeFlag() = 0;
    // The state flags of equipment slots 0 and 1.
    virtual bool GetSlotStateFlag(int32_t equipmentSlot) = 0;
    // Whether a storage window is open.
    virtual bool IsStorageOpen() = 0;
    virtual bool IsCooldownRunning() = 0;
    // The total and remaining cooldown of the slot's item group; false when it has none.
    virtual bool GetSlotCooldown(int32_t slot, float& total, float& remaining) = 0;
    virtual uint32_t GetMoney() = 0;
    // The amount the category-11 state keeps beside the money (the exchange's own money offer).
    virtual uint32_t GetFeeAmount() = 0;
    // The slot of entry d (0..9) of the category-11 item list (the exchange's own offer); -1 for
    // none.
    virtual int32_t GetListedItemSlot(int32_t entry) = 0;
    // The enchant value an enchant reply gives the item of a slot.
    virtual void SetEnchantValue(int32_t slot, int32_t value) = 0;
    // A tooltip record of the slot's item; null for an empty slot.
    virtual std::unique_ptr<ITooltipItemRecord> MakeTooltipRecord(int32_t slot) = 0;

    // ---- the checks: 1 or the refusing result code ----
    virtual int32_t CheckEquip(int32_t bagSlot, int32_t equipmentSlot, int32_t& slotX, int32_t& slotY) = 0;
    virtual int32_t CheckUnequip(int32_t equipmentSlot, int32_t bagSlot, int32_t& slotX, int32_t& slotY) = 0;
    virtual int32_t CheckMove(int32_t from, int32_t to, int32_t count) = 0;
    virtual int32_t CheckUse(int32_t slot) = 0;
    virtual int32_t CheckDiscard(int32_t slot, int32_t count) = 0;
    virtual int32_t CheckCombine(int32_t slotA, int32_t slotB) = 0;
    virtual int32_t CheckEnchant(int32_t source, int32_t target) = 0;
    // Fills the swap list of slots [start, end); true when anything moves.
    virtual bool SortSlots(uint8_t* list, int32_t start, int32_t end) = 0;

    // ---- the neighbouring controllers ----
    virtual void BeginItemSkillTargeting(int32_t slot, int32_t skillId, int32_t skillLevel) = 0;
    virtual void UseItemSkill(int32_t slot, int32_t skillId, int32_t skillLevel) = 0;
    virtual void RefreshSkillSlotTotals() = 0;
    // The skill-slot controller's bag-changed step (CSkillSlotController::OnBagChanged).
    virtual void RefreshSkillSlotLists() = 0;
    virtual void CancelSkillSlotAction() = 0;
    virtual void DepositToStorage(int32_t bagSlot) = 0;
    virtual void TakeOutOfStorage(int32_t storageSlot, int32_t bagSlot, int32_t count) = 0;
    virtual void ResetStorageSelection() = 0;
    virtual void RefreshEquipmentList() = 0;
};

// Never null: the fallback when nothing is installed.
IInventoryControllerSource& GetInventoryControllerSource();
// Installs the source (null puts the fallback back); returns the previous one.
IInventoryControllerSource* SetInventoryControllerSource(IInventoryControllerSource* source);
