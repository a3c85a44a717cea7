#pragma once
// What the storage controller reads of the game state: the item storage's slots, money, open
// flag, keeper value and checks, the own player's money, and the storage's sort.
#include "Client/UI/Windows/Storage/StorageControllerSource.h"

class CGameStorageSource : public IStorageControllerSource {
public:
    bool GetSlot(int32_t slot, S_INVENTORY_SLOT_VIEW& out) override;
    bool IsOpen() override;
    int32_t GetKeeperId() override;
    int32_t GetChangedSlot() override;
    uint32_t GetStoredMoney() override;
    uint32_t GetCarriedMoney() override;
    int32_t CheckDeposit(int32_t bagSlot, int32_t storageSlot, int32_t count) override;
    int32_t CheckDepositAuto(int32_t bagSlot) override;
    int32_t CheckWithdraw(int32_t storageSlot, int32_t bagSlot, int32_t count) override;
    int32_t CheckWithdrawAuto(int32_t storageSlot) override;
    int32_t CheckMove(int32_t from, int32_t to, int32_t count) override;
    int32_t CheckMoneyDeposit(uint32_t amount) override;
    int32_t CheckMoneyWithdraw(uint32_t amount) override;
    bool SortSlots(uint8_t* order) override;
    std::unique_ptr<ITooltipItemRecord> MakeTooltipRecord(int32_t slot) override;
    int GetTooltipCompare() override;
};

// Installs the source for the storage controller (and removes it again).
void InstallGameStorageSource();
void RemoveGameStorageSource();
