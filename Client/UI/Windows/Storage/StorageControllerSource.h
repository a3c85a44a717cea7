#pragma once
// What the storage controller reads and asks of the game: the fifty storage slots with their
// detail state, the stored and carried money, the storage's open flag, keeper value and changed
// slot, the storage checks and sort, and the tooltip records of its items. The program installs
// the one over its game state at game set-up; the fallback answers "nothing there" (a closed,
// empty storage, every check refused with 2000). Tests install their own.
#include "Client/UI/Windows/Inventory/InventoryControllerSource.h"

#include <cstdint>
#include <memory>

class ITooltipItemRecord;

class IStorageControllerSource {
public:
    virtual ~IStorageControllerSource() = default;

    // False for a slot outside 0..49; an empty slot answers true with count 0 and no item. The
    // information state is the slot's detail state (0 none, 2 asked, 1 received); the item's
    // equipment class is its equipment-slot number (1..9 for equipment, else 0).
    virtual bool GetSlot(int32_t slot, S_INVENTORY_SLOT_VIEW& out) = 0;
    virtual bool IsOpen() = 0;
    virtual int32_t GetKeeperId() = 0;
    virtual int32_t GetChangedSlot() = 0;
    virtual uint32_t GetStoredMoney() = 0;
    virtual uint32_t GetCarriedMoney() = 0;
    // The storage checks: 1 or the refusing message id.
    virtual int32_t CheckDeposit(int32_t bagSlot, int32_t storageSlot, int32_t count) = 0;
    virtual int32_t CheckDepositAuto(int32_t bagSlot) = 0;
    virtual int32_t CheckWithdraw(int32_t storageSlot, int32_t bagSlot, int32_t count) = 0;
    virtual int32_t CheckWithdrawAuto(int32_t storageSlot) = 0;
    virtual int32_t CheckMove(int32_t from, int32_t to, int32_t count) = 0;
    virtual int32_t CheckMoneyDeposit(uint32_t amount) = 0;
    virtual int32_t CheckMoneyWithdraw(uint32_t amount) = 0;
    // Fills the 50-byte swap list that sorts the storage; false when nothing moves.
    virtual bool SortSlots(uint8_t* order) = 0;
    virtual std::unique_ptr<ITooltipItemRecord> MakeTooltipRecord(int32_t slot) = 0;
    // The TooltipCompare user option.
    virtual int GetTooltipCompare() = 0;
};

// Never null: the fallback when nothing is installed.
IStorageControllerSource& GetStorageControllerSource();
// Installs the source (null puts the fallback back); returns the previous one.
IStorageControllerSource* SetStorageControllerSource(IStorageControllerSource* source);
