#pragma once
// The client copy of the own account's item storage: fifty item slots (stacks of up to 999) and
// the stored money. The storage replies and notices change it through the operations below; the
// storage window asks the checks before it sends a request (1 or the refusing message id). Items
// travel between it and the inventory, reported with the inventory's messages 160 and 161.
#include "Client/GameState/Items/ItemSlot.h"

#include <cstdint>

class CGameStateTask;
class CInventory;
class CLocalPlayer;
struct S_ITEM_LIST;
struct S_ITEM_NOTICE;

class CItemStorage {
public:
    static constexpr int32_t kSlots = 50;
    static constexpr int32_t kStackLimit = 999;
    static constexpr uint32_t kMoneyLimit = 999999999u;

    explicit CItemStorage(CGameStateTask& owner) : m_Owner(owner) {}
    CItemStorage(const CItemStorage&) = delete;
    CItemStorage& operator=(const CItemStorage&) = delete;

    // Empties the slots; the open flag, the list value and the money become 0.
    void Clear();
    bool IsOpen() const { return m_nOpen != 0; }
    void SetOpen(int32_t open) { m_nOpen = open; }
    uint32_t GetMoney() const { return m_nMoney; }
    void SetMoney(uint32_t money) { m_nMoney = money > kMoneyLimit ? kMoneyLimit : money; }
    const S_ITEM_SLOT* GetSlot(int32_t slot) const { return slot >= 0 && slot < kSlots ? &m_aSlots[slot] : nullptr; }
    S_ITEM_SLOT* EditSlot(int32_t slot) { return slot >= 0 && slot < kSlots ? &m_aSlots[slot] : nullptr; }
    int32_t CheckSlot(uint32_t slot) const;
    int32_t CountOccupied() const;
    void SwapSlots(uint32_t a, uint32_t b);

    // Notices: the list the storage opens with (list value, money and the listed slots; 0 when an
    // entry's slot is 50 or more or its item cannot be made, the entries before it staying), an
    // item arriving in a slot (the notice's place is the storage slot; 0 above 49).
    int32_t ApplyList(int32_t listValue, uint32_t money, const S_ITEM_LIST& list);
    int32_t ApplyItemNotice(const S_ITEM_NOTICE& notice, int32_t longForm);

    // Replies of the storage requests, with the values kept with the request.
    void ApplyDeposit(int32_t amount);
    void ApplyWithdraw(int32_t amount);
    int32_t ApplyPut(uint32_t inventorySlot, uint32_t storageSlot, int32_t n);
    int32_t ApplyPutAll(uint32_t inventorySlot);
    int32_t ApplyTake(uint32_t storageSlot, uint32_t inventorySlot, int32_t n);
    int32_t ApplyTakeAll(uint32_t storageSlot);
    int32_t SplitOrMerge(uint32_t a, uint32_t b, int32_t n);
    int32_t ApplyItemDetails(const S_ITEM_DETAILS& details, uint32_t slot, int32_t longForm);
    int32_t ApplySwapList(const uint8_t* list, int32_t start, int32_t end);
    int32_t RemoveSlot(uint32_t slot);

    // Checks for the window.
    int32_t CheckDeposit(uint32_t amount) const;
    int32_t CheckWithdraw(uint32_t amount) const;
    int32_t CheckPut(uint32_t inventorySlot, uint32_t storageSlot, int32_t n) const;
    int32_t CheckPutAll(uint32_t inventorySlot) const;
    int32_t CheckTake(uint32_t storageSlot, uint32_t inventorySlot, int32_t n) const;
    int32_t CheckTakeAll(uint32_t storageSlot) const;
    int32_t CheckMoveInside(uint32_t a, uint32_t b, int32_t n) const;

    int32_t m_nListValue = 0;
    int32_t m_nLastChangedSlot = 0;

private:
    CInventory& Inventory() const;
    CLocalPlayer* OwnPlayer() const;
    // The own-actor and state tests every check starts with: 3000, 3048, 2004 or 1.
    int32_t CheckOwnState() const;
    // Moves n of storage slot s into the empty inventory slot i as a new item.
    bool CopyIntoInventory(uint32_t s, uint32_t i, int32_t n);

    CGameStateTask& m_Owner;
    S_ITEM_SLOT m_aSlots[kSlots];
    int32_t m_nOpen = 0;
    uint32_t m_nMoney = 0;
};
