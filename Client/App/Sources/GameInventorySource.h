#pragma once
// What the inventory controller reads of the game state: the own inventory and its checks, the
// item storage's open flag, the own player's money; item skills, their totals and cancels go to
// the hub's skill-slot controller.
#include "Client/UI/Windows/Inventory/InventoryControllerSource.h"

class CGameInventorySource : public IInventoryControllerSource {
public:
    bool GetSlot(int32_t slot, S_INVENTORY_SLOT_VIEW& out) override;
    int32_t GetNoticeSlot() override;
    bool GetNoticeFlag() override;
    bool GetSlotStateFlag(int32_t equipmentSlot) override;
    bool IsStorageOpen() override;
    bool IsCooldownRunning() override;
    bool GetSlotCooldown(int32_t slot, float& total, float& remaining) override;
    uint32_t GetMoney() override;
    uint32_t GetFeeAmount() override;
    int32_t GetListedItemSlot(int32_t entry) override;
    void SetEnchantValue(int32_t slot, int32_t value) override;
    std::unique_ptr<ITooltipItemRecord> MakeTooltipRecord(int32_t slot) override;
    int32_t CheckEquip(int32_t bagSlot, int32_t equipmentSlot, int32_t& slotX, int32_t& slotY) override;
    int32_t CheckUnequip(int32_t equipmentSlot, int32_t bagSlot, int32_t& slotX, int32_t& slotY) override;
    int32_t CheckMove(int32_t from, int32_t to, int32_t count) override;
    int32_t CheckUse(int32_t slot) override;
    int32_t CheckDiscard(int32_t slot, int32_t count) override;
    int32_t CheckCombine(int32_t slotA, int32_t slotB) override;
    int32_t CheckEnchant(int32_t source, int32_t target) override;
    bool SortSlots(uint8_t* list, int32_t start, int32_t end) override;
    void BeginItemSkillTargeting(int32_t slot, int32_t skillId, int32_t skillLevel) override;
    void UseItemSkill(int32_t slot, int32_t skillId, int32_t skillLevel) override;
    void RefreshSkillSlotTotals() override;
    void RefreshSkillSlotLists() override;
    void CancelSkillSlotAction() override;
    void DepositToStorage(int32_t bagSlot) override;
    void TakeOutOfStorage(int32_t storageSlot, int32_t bagSlot, int32_t count) override;
    void ResetStorageSelection() override;
    void RefreshEquipmentList() override;
};

// Installs the source for the inventory controller (and removes it again).
void InstallGameInventorySource();
void RemoveGameInventorySource();
