/*
 * Serves the storage controller from the item storage in the game state, and from the own player
 * for the carried money. Slots are translated into the windows' view, while the checks go straight
 * to the storage and hand back its result code unchanged. The checks only ask; no item or money is
 * moved by this code itself. Sorting likewise yields an order for the caller and leaves the slots
 * as they are.
 */
#include "Client/App/Sources/GameStorageSource.h"

#include "Client/Actor/ActorClasses.h"
#include "Client/Data/UserOptions.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/GameState/Items/ItemSlotSort.h"
#include "Client/GameState/Items/ItemStorage.h"
#include "Client/UI/Windows/Tooltip/TooltipPopup.h"
#include "Client/UI/Windows/Tooltip/TooltipSources.h"

#include <algorithm>

namespace {

CGameStorageSource s_Source;

CItemStorage& Storage()
{
    return g_GameStateTask.GetItemStorage();
}

} // namespace

bool CGameStorageSource::GetSlot(int32_t slot, S_INVENTORY_SLOT_VIEW& out)
{
    // Callers must tell three results apart: false with a blank view for a slot that doesn't
    // exist, true without bHasItem for an empty slot, and true with bHasItem and the item's data.
    // Clearing first keeps an old item from showing in a reused view.
    out = S_INVENTORY_SLOT_VIEW();
    const S_ITEM_SLOT* s = Storage().GetSlot(slot);
    if (!s)
        return false;
    out.nCount = s->nCount;
    out.nInfoState = s->nMark;
    // Either sign of emptiness is enough. The count and mark are already copied by now, so the
    // view of an empty slot still carries them.
    if (s->nCount == 0 || !s->pItem)
        return true;
    const S_ITEM_INFO& item = *s->pItem;
    out.bHasItem = true;
    S_INVENTORY_ITEM& v = out.item;
    v.nItemId = item.nItemId;
    v.nIconId = item.anValues[1];   // item-table column 0
    v.nKindCode = item.GetKindId();  // item-table column 1: the windows test 56, 57 and 59
    v.anMarks[0] = item.GetCondition();
    v.anMarks[1] = item.GetMaxCondition();
    // The equipment-slot number: 1..9 for what can be worn, 0 for anything else (bags too).
    const int32_t equipClass = item.GetEquipClass();
    v.nEquipClass = equipClass >= 1 && equipClass <= 9 ? equipClass : 0;
    // Copies a fixed number of units without looking for the end of the name. A name that fills
    // all kNameUnits has no zero among them, so the one written after the copy is what ends it.
    std::copy(std::begin(item.szName), std::begin(item.szName) + S_INVENTORY_ITEM::kNameUnits, v.szName);
    v.szName[S_INVENTORY_ITEM::kNameUnits] = L'\0';
    return true;
}

bool CGameStorageSource::IsOpen()
{
    return Storage().IsOpen();
}

int32_t CGameStorageSource::GetKeeperId()
{
    return Storage().m_nListValue;
}

int32_t CGameStorageSource::GetChangedSlot()
{
    return Storage().m_nLastChangedSlot;
}

uint32_t CGameStorageSource::GetStoredMoney()
{
    return Storage().GetMoney();
}

uint32_t CGameStorageSource::GetCarriedMoney()
{
    CActor* own = g_GameStateTask.GetPlayer();
    CLocalPlayer* player = own ? AsLocalPlayer(own) : nullptr;
    // The money is signed, so it is raised to at least 0 before the cast; -1 would otherwise show
    // as 4294967295. Without an own player the answer is 0.
    return player ? static_cast<uint32_t>(std::max(0, player->m_nMoney)) : 0;
}

int32_t CGameStorageSource::CheckDeposit(int32_t bagSlot, int32_t storageSlot, int32_t count)
{
    // Source comes before destination, so the bag slot is first here and the storage slot first in
    // CheckWithdraw; swapping them would still compile.
    return Storage().CheckPut(static_cast<uint32_t>(bagSlot), static_cast<uint32_t>(storageSlot), count);
}

int32_t CGameStorageSource::CheckDepositAuto(int32_t bagSlot)
{
    return Storage().CheckPutAll(static_cast<uint32_t>(bagSlot));
}

int32_t CGameStorageSource::CheckWithdraw(int32_t storageSlot, int32_t bagSlot, int32_t count)
{
    return Storage().CheckTake(static_cast<uint32_t>(storageSlot), static_cast<uint32_t>(bagSlot), count);
}

int32_t CGameStorageSource::CheckWithdrawAuto(int32_t storageSlot)
{
    return Storage().CheckTakeAll(static_cast<uint32_t>(storageSlot));
}

int32_t CGameStorageSource::CheckMove(int32_t from, int32_t to, int32_t count)
{
    return Storage().CheckMoveInside(static_cast<uint32_t>(from), static_cast<uint32_t>(to), count);
}

int32_t CGameStorageSource::CheckMoneyDeposit(uint32_t amount)
{
    // The storage's CheckDeposit and CheckWithdraw are about money, while the methods of the same
    // names in this class are about items and call CheckPut and CheckTake.
    return Storage().CheckDeposit(amount);
}

int32_t CGameStorageSource::CheckMoneyWithdraw(uint32_t amount)
{
    return Storage().CheckWithdraw(amount);
}

bool CGameStorageSource::SortSlots(uint8_t* order)
{
    // The sort gets only the address of slot 0, so it relies on the storage's slots lying one
    // after another in memory. Without a slot 0 the result is false and order is not written.
    const S_ITEM_SLOT* first = Storage().GetSlot(0);
    return first && SortItemSlots(order, 0, CItemStorage::kSlots, first);
}

std::unique_ptr<ITooltipItemRecord> CGameStorageSource::MakeTooltipRecord(int32_t slot)
{
    const S_ITEM_SLOT* s = Storage().GetSlot(slot);
    // The same test as in GetSlot, so a slot shown without an item gets no tooltip record either.
    // A record that is made belongs to the caller.
    if (!s || s->nCount == 0 || !s->pItem)
        return nullptr;
    return GetTooltipSources().CreateRecord(static_cast<uint32_t>(s->pItem->nItemId));
}

int CGameStorageSource::GetTooltipCompare()
{
    return g_UserOptions.OptionBytes[CTooltipPopup::kTooltipCompareOption];
}

void InstallGameStorageSource()
{
    SetStorageControllerSource(&s_Source);
}

void RemoveGameStorageSource()
{
    SetStorageControllerSource(nullptr);
}
