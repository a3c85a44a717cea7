#pragma once
// The inventory controller's game side for its tests: 71 slots the test fills, checks that answer
// what the test sets, a sort that reverses the page, and the calls made to the neighbouring
// controllers.
#include "Client/UI/Windows/Inventory/InventoryControllerSource.h"
#include "../FakeTooltipRecord.h"

#include <cstdint>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

namespace inventorytest {

// What the item preview reads of a slot's item: its name, and as the column-36 maximum the value
// the test gives the slot (a modifier's non-zero maximum shows a difference).
class CPreviewRecord : public CFakeTooltipRecord {
public:
    CPreviewRecord(const S_INVENTORY_ITEM& item, int32_t pairMax)
        : CFakeTooltipRecord(static_cast<uint32_t>(item.nItemId), 0), m_Name(item.szName), m_nPairMax(pairMax)
    {
    }
    int32_t GetPairValue(int column, int part) const override { return column == 36 && part == 1 ? m_nPairMax : 0; }
    const wchar_t* GetText(EText which) const override { return which == TEXT_NAME ? m_Name.c_str() : L""; }

private:
    std::wstring m_Name;
    int32_t m_nPairMax;
};

// An inventory of 71 slots whose checks answer what the test sets.
class CFakeInventorySource : public IInventoryControllerSource {
public:
    CFakeInventorySource()
    {
        for (S_INVENTORY_SLOT_VIEW& s : slots)
            s = S_INVENTORY_SLOT_VIEW();
    }
    S_INVENTORY_ITEM& Put(int32_t slot, int32_t itemId, int32_t count, const wchar_t* name)
    {
        S_INVENTORY_SLOT_VIEW& s = slots[slot];
        s = S_INVENTORY_SLOT_VIEW();
        s.nCount = count;
        s.nInfoState = 1;
        s.bHasItem = true;
        s.item.nItemId = itemId;
        s.item.nIconId = itemId + 100;
        s.item.nQuickWord = 1;
        wcsncpy(s.item.szName, name, S_INVENTORY_ITEM::kNameUnits);
        return s.item;
    }
    void Bag(int32_t equipmentSlot, int32_t capacity)
    {
        Put(equipmentSlot, 900 + equipmentSlot, -1, L"Bag").nBagCapacity = capacity;
        slots[equipmentSlot].item.nEquipClass = 10;
    }

    bool GetSlot(int32_t slot, S_INVENTORY_SLOT_VIEW& out) override
    {
        if (slot < 0 || slot > 70)
            return false;
        out = slots[slot];
        return true;
    }
    int32_t GetNoticeSlot() override { return 0; }
    bool GetNoticeFlag() override { return false; }
    bool GetSlotStateFlag(int32_t e) override { return e < 0 || e > 1 || slotStateFlag[e]; }
    bool IsStorageOpen() override { return false; }
    bool IsCooldownRunning() override { return cooldownTotal > 0.0f; }
    bool GetSlotCooldown(int32_t, float& total, float& remaining) override
    {
        total = cooldownTotal;
        remaining = cooldownRemaining;
        return cooldownTotal > 0.0f;
    }
    uint32_t GetMoney() override { return money; }
    uint32_t GetFeeAmount() override { return fee; }
    int32_t GetListedItemSlot(int32_t) override { return -1; }
    void SetEnchantValue(int32_t, int32_t) override {}
    std::unique_ptr<ITooltipItemRecord> MakeTooltipRecord(int32_t slot) override
    {
        if (!previewRecords || slot < 0 || slot > 70 || !slots[slot].bHasItem)
            return nullptr;
        return std::make_unique<CPreviewRecord>(slots[slot].item, previewPairMax[slot]);
    }
    int32_t CheckEquip(int32_t, int32_t e, int32_t&, int32_t&) override { return equipResult[e]; }
    int32_t CheckUnequip(int32_t, int32_t, int32_t&, int32_t&) override { return 1; }
    int32_t CheckMove(int32_t, int32_t, int32_t) override { return 1; }
    int32_t CheckUse(int32_t) override { return 1; }
    int32_t CheckDiscard(int32_t, int32_t) override { return 1; }
    int32_t CheckCombine(int32_t, int32_t) override { return combineResult; }
    int32_t CheckEnchant(int32_t, int32_t) override { return 1; }
    bool SortSlots(uint8_t* list, int32_t start, int32_t end) override
    {
        sortList = list;
        for (int32_t i = 0; i < end - start; ++i)
            list[i] = static_cast<uint8_t>(end - start - 1 - i);
        return sortMoves;
    }
    void BeginItemSkillTargeting(int32_t, int32_t, int32_t) override { calls.push_back("target"); }
    void UseItemSkill(int32_t, int32_t, int32_t) override { calls.push_back("use"); }
    void RefreshSkillSlotTotals() override {}
    void RefreshSkillSlotLists() override { calls.push_back("skill lists"); }
    void CancelSkillSlotAction() override { calls.push_back("cancel"); }
    void DepositToStorage(int32_t) override { calls.push_back("deposit"); }
    void TakeOutOfStorage(int32_t, int32_t, int32_t) override { calls.push_back("take"); }
    void ResetStorageSelection() override {}
    void RefreshEquipmentList() override {}

    S_INVENTORY_SLOT_VIEW slots[71];
    uint32_t money = 0;
    uint32_t fee = 0;
    int32_t equipResult[11] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    int32_t combineResult = 1;
    // Records for the item preview only when a test asks for them.
    bool previewRecords = false;
    int32_t previewPairMax[71] = {};
    bool sortMoves = true;
    // The swap list the last sort filled: the controller's own buffer.
    const uint8_t* sortList = nullptr;
    // The state flags of equipment slots 0 and 1.
    bool slotStateFlag[2] = {true, true};
    // One cooldown group for every item, running while its total is above 0.
    float cooldownTotal = 0.0f;
    float cooldownRemaining = 0.0f;
    std::vector<std::string> calls;
};

} // namespace inventorytest
