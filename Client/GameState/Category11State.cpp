/*
 * Runs the own player's trades: an exchange with another character, and an offered list with its
 * purchase and sale entries. Both use m_nActive as the open flag. Units put into an own offer or a
 * sale leave the inventory count at once and their slot is locked; ReturnToSlot undoes this on a
 * cancel, while CompleteExchange and SettleSaleList make it final. In a slot, a count of -1 marks
 * a single item that is not counted. BuyPurchaseList and SettleSaleList have to run before
 * CloseList, which drops their entries.
 */
#include "Client/GameState/Category11State.h"

#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/ActorIds.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/GameState/Items/Inventory.h"

#include <algorithm>

namespace {

bool IsInventorySlot(int32_t s)
{
    return s >= 0 && s < CInventory::kSlots;
}

bool IsEntry(int32_t e)
{
    return e >= 0 && e < CCategory11State::kOfferEntries;
}

} // namespace

CInventory& CCategory11State::Inventory() const
{
    return m_Owner.GetInventory();
}

CLocalPlayer* CCategory11State::OwnPlayer() const
{
    CActor* own = m_Owner.GetPlayer();
    return own ? AsLocalPlayer(own) : nullptr;
}

void CCategory11State::Clear()
{
    // Nothing goes back to the inventory here: reserved units and locks stay as they are.
    // CancelExchange and ReleaseSaleList are the ways to give them back.
    for (S_ITEM_SLOT& slot : m_aPartner)
        slot.Empty();
    for (S_ITEM_SLOT& slot : m_aList)
        slot.Empty();
    for (int32_t e = 0; e < kOfferEntries; ++e)
        m_aOwnOffer[e] = m_aPurchase[e] = m_aSale[e] = S_TRADE_ENTRY();
    m_nListOwnerId = 0;
    m_nActive = m_nOwnRequestPending = m_nInvitationPending = 0;
    m_nOwnMoney = m_nPartnerMoney = 0;
    m_nRequestTargetId = m_nInviterId = m_nPartnerId = 0;
    m_nLastPartnerSlot = 0;
    m_nOwnLocked = m_nOwnConfirmed = m_nPartnerLocked = m_nPartnerConfirmed = 0;
    m_nLastAnswer = m_nLastPartner = 0;
    m_nPurchaseTotal = m_nSaleTotal = 0;
    m_nPurchaseEntries = 0;
}

void CCategory11State::ReturnToSlot(int32_t s, int32_t n)
{
    S_ITEM_SLOT* slot = IsInventorySlot(s) ? Inventory().EditSlot(s) : nullptr;
    if (!slot)
        return;
    slot->nLock = 0;
    // A single item (-1) was never reduced, so only its lock goes. A stack of 20 with 5 offered
    // stands at 15 and returns to 20.
    if (slot->nCount != -1)
        slot->nCount += n;
}

// ---- Exchange ----

void CCategory11State::SetOwnRequest(uint32_t targetId)
{
    m_nRequestTargetId = targetId;
    m_nOwnRequestPending = 1;
}

void CCategory11State::AnswerInvitation(uint8_t accept)
{
    m_nInvitationPending = 0;
    if (accept != 0) {
        m_nActive = 1;
        m_nPartnerId = m_nInviterId;
        // Takes the target of the own request that this acceptance drops, or 0 if there was none;
        // the new partner is in m_nPartnerId.
        m_nLastPartner = static_cast<int32_t>(m_nRequestTargetId);
        m_nRequestTargetId = 0;
        m_nOwnRequestPending = 0;
        return;
    }
    m_nLastPartner = static_cast<int32_t>(m_nInviterId);
    m_nActive = 0;
    m_nPartnerId = 0;
    m_nInviterId = 0;
}

int32_t CCategory11State::SetOwnOfferEntry(int32_t e, int32_t s, int32_t n)
{
    if (!IsEntry(e) || !IsInventorySlot(s))
        return -1;
    S_TRADE_ENTRY& entry = m_aOwnOffer[e];
    const int32_t previous = entry.nIndex;
    // The old entry goes back first, so a slot can replace itself: 10 units with 4 offered stand
    // at 6, become 10 again, and offering 7 then leaves 3.
    if (previous != -1)
        ReturnToSlot(previous, entry.nCount);
    S_ITEM_SLOT* slot = Inventory().EditSlot(s);
    slot->nLock = 1;
    if (slot->nCount != -1)
        slot->nCount -= n;
    // The count comes first in S_TRADE_ENTRY, then the slot index.
    entry = {n, s};
    return previous;
}

int32_t CCategory11State::RemoveOwnOfferEntry(int32_t e)
{
    if (!IsEntry(e))
        return -1;
    S_TRADE_ENTRY& entry = m_aOwnOffer[e];
    const int32_t slot = entry.nIndex;
    if (slot != -1)
        ReturnToSlot(slot, entry.nCount);
    entry = S_TRADE_ENTRY();
    return slot;
}

void CCategory11State::Unlock()
{
    m_nOwnLocked = 0;
    // The partner confirmed the offer as it was locked; a leftover confirmation would let the next
    // ConfirmOwn complete the exchange at once.
    m_nPartnerConfirmed = 0;
}

// Cancelled or completed, an exchange also ends the own request: its pending flag would
// otherwise stay set after a cancel.
void CCategory11State::EndExchange()
{
    m_nOwnMoney = m_nPartnerMoney = 0;
    m_nRequestTargetId = 0;
    m_nPartnerId = 0;
    m_nActive = 0;
    m_nOwnRequestPending = 0;
    m_nOwnLocked = m_nOwnConfirmed = m_nPartnerLocked = m_nPartnerConfirmed = 0;
}

void CCategory11State::CancelExchange()
{
    for (S_TRADE_ENTRY& entry : m_aOwnOffer) {
        if (entry.nIndex != -1)
            ReturnToSlot(entry.nIndex, entry.nCount);
        entry = S_TRADE_ENTRY();
    }
    for (S_ITEM_SLOT& slot : m_aPartner)
        slot.Empty();
    // EndExchange zeroes both ids, so one is saved first: the partner, or the character the own
    // request went to when no partner is set.
    m_nLastPartner = static_cast<int32_t>(m_nPartnerId != 0 ? m_nPartnerId : m_nRequestTargetId);
    EndExchange();
}

void CCategory11State::ConfirmOwn()
{
    m_nOwnConfirmed = 1;
    // Whichever confirmation comes second completes the exchange; SetPartnerConfirmed holds the
    // other half.
    if (m_nPartnerConfirmed != 0)
        CompleteExchange();
}

void CCategory11State::CompleteExchange()
{
    CLocalPlayer* own = OwnPlayer();
    // Without an own player nothing is moved and the exchange stays open.
    if (!own)
        return;
    CInventory& inventory = Inventory();
    IItemMessages& messages = GetItemMessages();
    const int64_t change = static_cast<int64_t>(m_nPartnerMoney) - static_cast<int64_t>(m_nOwnMoney);
    // The sum is made in 64 bits and money stops at 0. With 1000 held, 300 given and 50 received,
    // change is -250 and 750 remain.
    own->m_nMoney = static_cast<int32_t>(std::max<int64_t>(0, own->m_nMoney + change));
    if (change < 0)
        messages.ShowAmountMessage(TEXT_MONEY_GIVEN, own->m_Name.text, static_cast<int32_t>(-change));
    else if (change > 0)
        messages.ShowAmountMessage(TEXT_MONEY_GAINED, own->m_Name.text, static_cast<int32_t>(change));
    for (S_TRADE_ENTRY& entry : m_aOwnOffer) {
        if (entry.nIndex == -1)
            continue;
        // Shown first because the message is given the slot, which may be emptied just below.
        inventory.ShowItemMessage(TEXT_GIVEN, static_cast<uint32_t>(entry.nIndex), entry.nCount);
        if (S_ITEM_SLOT* slot = IsInventorySlot(entry.nIndex) ? inventory.EditSlot(entry.nIndex) : nullptr) {
            // The offered units have already left the count. A remainder of 15 is kept and
            // unlocked; 0, or the -1 of a single item, means the whole slot was given away.
            if (slot->nCount > 0)
                slot->nLock = 0;
            else
                slot->Empty();
        }
        entry = S_TRADE_ENTRY();
    }
    m_nLastPartner = 0;
    for (int32_t e = 0; e < kOfferEntries; ++e) {
        S_ITEM_SLOT& partner = m_aPartner[e];
        if (partner.nCount != 0) {
            // The own items were settled first, so a bag slot they freed can take one of the
            // partner's items.
            const int32_t bag = inventory.FindFreeBagSlot();
            if (inventory.CopyItemInto(static_cast<uint32_t>(bag), CInventory::SOURCE_PARTNER_OFFER,
                                       static_cast<uint32_t>(e), partner.nCount) != 0) {
                inventory.ShowItemMessage(CInventory::TEXT_GOT, static_cast<uint32_t>(bag), partner.nCount);
                // After a completed exchange m_nLastPartner is a flag and no id: 1 if at least one
                // item was received, otherwise 0.
                m_nLastPartner = 1;
            }
        }
        partner.Empty();
    }
    // EndExchange does not touch the inviter id, so it is cleared separately.
    m_nInviterId = 0;
    EndExchange();
}

int32_t CCategory11State::SetInvitation(uint32_t inviterId)
{
    m_nInviterId = inviterId;
    m_nInvitationPending = 1;
    return 1;
}

int32_t CCategory11State::SetAnswer(uint32_t characterId, int32_t code)
{
    if (characterId != m_nRequestTargetId)
        return 0;
    m_nLastAnswer = code;
    // Code 2 accepts and any other code refuses. On acceptance a waiting invitation falls away,
    // and its sender's id is kept in m_nLastPartner.
    if (code == 2) {
        m_nLastPartner = static_cast<int32_t>(m_nInviterId);
        m_nInviterId = 0;
        m_nInvitationPending = 0;
        m_nOwnRequestPending = 0;
        m_nPartnerId = m_nRequestTargetId;
        m_nActive = 1;
        return 1;
    }
    m_nLastPartner = static_cast<int32_t>(m_nRequestTargetId);
    m_nRequestTargetId = 0;
    m_nPartnerId = 0;
    m_nActive = 0;
    m_nOwnRequestPending = 0;
    return 1;
}

int32_t CCategory11State::SetPartnerMoney(uint32_t characterId, uint32_t amount)
{
    if (characterId != m_nPartnerId)
        return 0;
    m_nPartnerMoney = amount;
    return 1;
}

int32_t CCategory11State::SetPartnerItem(const S_PARTNER_ITEM& item, int32_t longForm)
{
    if (item.nPartnerId != m_nPartnerId)
        return 0;
    // Stored before the range check, so m_nLastPartnerSlot can hold a number that is no entry.
    m_nLastPartnerSlot = item.nSlot;
    if (!IsEntry(item.nSlot))
        return 0;
    S_ITEM_SLOT& slot = m_aPartner[item.nSlot];
    // Emptied before the new item is made: if MakeItem gives nothing, the position is empty and
    // does not keep showing the old item.
    slot.Empty();
    std::unique_ptr<S_ITEM_INFO> info = MakeItem(item.nItemId);
    if (!info)
        return 0;
    if (longForm)
        info->ApplyLongDetails(item.details);
    else
        info->ApplyShortDetails(item.details);
    // Ownership of the item moves into the slot; info is null from here on.
    slot.pItem = std::move(info);
    slot.nCount = item.nCount;
    slot.nMark = 1;
    return 1;
}

int32_t CCategory11State::RemovePartnerItem(uint32_t characterId, int32_t slot)
{
    if (characterId != m_nPartnerId)
        return 0;
    m_nLastPartnerSlot = slot;
    if (IsEntry(slot))
        m_aPartner[slot].Empty();
    return 1;
}

int32_t CCategory11State::SetPartnerLocked(uint32_t characterId)
{
    if (characterId != m_nPartnerId)
        return 0;
    m_nPartnerLocked = 1;
    return 1;
}

int32_t CCategory11State::SetPartnerUnlocked(uint32_t characterId)
{
    if (characterId != m_nPartnerId)
        return 0;
    m_nPartnerLocked = 0;
    // The mirror of Unlock: the own confirmation was for the offer that the partner now reopens.
    m_nOwnConfirmed = 0;
    return 1;
}

int32_t CCategory11State::OtherSideCancelled(uint32_t characterId)
{
    // An open trade can be cancelled only by its partner. The invitation flag is cleared here
    // because CancelExchange leaves it alone.
    if (m_nActive != 0) {
        if (characterId != m_nPartnerId)
            return 0;
        m_nInvitationPending = 0;
        CancelExchange();
        return 1;
    }
    // Without an open trade the notice withdraws a waiting request: the one this character sent
    // the player, the player's own to this character, or both (the two ids are separate fields,
    // and one character may be both). The notice does not say which request it ends, so each
    // field that names the character is cleared, not only one of them. Either withdrawal clears
    // the waiting-invitation flag.
    if (characterId == m_nInviterId) {
        m_nLastPartner = static_cast<int32_t>(m_nInviterId);
        m_nInviterId = 0;
        m_nInvitationPending = 0;
    }
    if (characterId == m_nRequestTargetId) {
        m_nLastPartner = static_cast<int32_t>(m_nRequestTargetId);
        m_nRequestTargetId = 0;
        m_nInvitationPending = 0;
    }
    return 1;
}

int32_t CCategory11State::SetPartnerConfirmed(uint32_t characterId)
{
    if (characterId != m_nPartnerId)
        return 0;
    m_nPartnerConfirmed = 1;
    if (m_nOwnConfirmed != 0)
        CompleteExchange();
    return 1;
}

// ---- Offered list and purchase list ----

int32_t CCategory11State::SetOfferedList(const S_OFFERED_LIST& list)
{
    // A trade already open wins: the new list is dropped, and the answer is 1 all the same.
    if (m_nActive != 0)
        return 1;
    m_nListOwnerId = list.nOwnerId;
    for (int32_t p = kListPositions - 1; p >= 0; --p) {
        // Zero ids are skipped without emptying the position, so items of an earlier list have to
        // be gone by now, through CloseList or Clear.
        if (list.anItemIds[p] == 0)
            continue;
        S_ITEM_SLOT& slot = m_aList[p];
        slot.Empty();
        std::unique_ptr<S_ITEM_INFO> item = MakeItem(list.anItemIds[p]);
        if (!item)
            return 1;
        const int32_t count = list.anCounts[p];
        // One unstackable item is stored as -1, which AddPurchase takes as a single; two of them
        // keep the count 2.
        slot.nCount = (!item->IsStackable() && count == 1) ? -1 : count;
        item->anValues[37] = list.anLooks[p];
        // Prices arrive per position and are kept per unit, rounded down: 1000 for 3 units gives
        // 333. A count of 0 is caught before the division.
        item->anValues[kListPriceValue] =
            count == 0 ? 0 : static_cast<int32_t>(static_cast<uint32_t>(list.anTotalPrices[p]) / static_cast<uint32_t>(count));
        slot.pItem = std::move(item);
        slot.nMark = 1;
    }
    m_nActive = 1;
    return 1;
}

uint32_t CCategory11State::UnitPrice(int32_t position) const
{
    const S_ITEM_SLOT* slot = GetListSlot(position);
    return slot && slot->pItem ? static_cast<uint32_t>(slot->pItem->anValues[kListPriceValue]) : 0;
}

void CCategory11State::AddPurchase(int32_t position, int32_t count)
{
    const S_ITEM_SLOT* listed = GetListSlot(position);
    if (count == 0 || !listed)
        return;
    int32_t remaining = count;
    const bool single = listed->nCount == -1;
    // A counted item first tops up entries with the same item id. If one entry has room for 2 and
    // 5 are wanted, 2 join it and the loop further down puts 3 into a free entry.
    if (listed->nCount >= 1) {
        for (S_TRADE_ENTRY& entry : m_aPurchase) {
            if (remaining == 0)
                break;
            const S_ITEM_SLOT* held = GetListSlot(entry.nIndex);
            if (entry.nCount == 0 || !held || held->ItemId() != listed->ItemId() || entry.nCount >= kStackLimit)
                continue;
            const int32_t added = std::min(kStackLimit - entry.nCount, remaining);
            entry.nCount += added;
            remaining -= added;
        }
    }
    for (S_TRADE_ENTRY& entry : m_aPurchase) {
        if (remaining <= 0)
            break;
        if (entry.nCount != 0)
            continue;
        if (single) {
            // A single item takes one entry whatever count was asked for, and the total below adds
            // its price once.
            entry = {-1, position};
            remaining = 0;
        } else {
            const int32_t taken = std::min(remaining, kStackLimit);
            entry = {taken, position};
            remaining -= taken;
        }
        ++m_nPurchaseEntries;
    }
    m_nPurchaseTotal += single ? UnitPrice(position) : static_cast<uint32_t>(count) * UnitPrice(position);
}

void CCategory11State::FreePurchase(int32_t e)
{
    m_aPurchase[e] = S_TRADE_ENTRY();
    // Callers check that the entry is in use; freeing an empty one would leave the counter too
    // low.
    --m_nPurchaseEntries;
}

void CCategory11State::RemovePurchase(int32_t e, int32_t oneUnit)
{
    if (!IsEntry(e) || m_aPurchase[e].nCount == 0)
        return;
    S_TRADE_ENTRY& entry = m_aPurchase[e];
    // Read before FreePurchase, which wipes the index by which the price is found.
    const uint32_t price = UnitPrice(entry.nIndex);
    if (oneUnit != 0) {
        m_nPurchaseTotal -= price;
        // A single item has -1 and fails this test, so taking one unit frees its entry.
        if (entry.nCount >= 2)
            --entry.nCount;
        else
            FreePurchase(e);
        return;
    }
    // Five units at 20 take 100 off the total; a single item takes off its price once.
    m_nPurchaseTotal -= entry.nCount == -1 ? price : static_cast<uint32_t>(entry.nCount) * price;
    FreePurchase(e);
}

void CCategory11State::BuyPurchaseList()
{
    CInventory& inventory = Inventory();
    for (int32_t e = 0; e < kOfferEntries; ++e) {
        S_TRADE_ENTRY& entry = m_aPurchase[e];
        if (entry.nCount == 0)
            continue;
        // Searched anew for each entry, since the copy made before may have filled the slot found
        // last.
        const int32_t bag = inventory.FindFreeBagSlot();
        if (inventory.CopyItemInto(static_cast<uint32_t>(bag), CInventory::SOURCE_OFFERED_LIST,
                                   static_cast<uint32_t>(entry.nIndex), entry.nCount) != 0)
            inventory.ShowItemMessage(CInventory::TEXT_BOUGHT, static_cast<uint32_t>(bag), entry.nCount);
        entry = S_TRADE_ENTRY();
    }
    if (CLocalPlayer* own = OwnPlayer()) {
        // Worked out in 64 bits and held at 0 or above: 500 less a total of 120 leaves 380.
        own->m_nMoney = static_cast<int32_t>(std::max<int64_t>(0, own->m_nMoney - static_cast<int64_t>(m_nPurchaseTotal)));
        GetItemMessages().ShowAmountMessage(TEXT_PAID, own->m_Name.text, static_cast<int32_t>(m_nPurchaseTotal));
    }
    m_nPurchaseTotal = 0;
    m_nPurchaseEntries = 0;
}

void CCategory11State::ClearPurchaseList()
{
    for (S_TRADE_ENTRY& entry : m_aPurchase)
        entry = S_TRADE_ENTRY();
    m_nPurchaseTotal = 0;
    m_nPurchaseEntries = 0;
    // The sale entries go as well, with their units returned to the inventory.
    ReleaseSaleList();
}

// ---- Sale list ----

int32_t CCategory11State::AddSaleEntry(int32_t price, int32_t s, int32_t n)
{
    S_ITEM_SLOT* slot = IsInventorySlot(s) ? Inventory().EditSlot(s) : nullptr;
    if (!slot || !slot->pItem)
        return kOfferEntries;
    for (int32_t e = 0; e < kOfferEntries; ++e) {
        S_TRADE_ENTRY& entry = m_aSale[e];
        if (entry.nIndex != -1)
            continue;
        // The price is kept on the item itself, since the entry holds only a count and an index;
        // RemoveSaleEntry reads it back from there.
        slot->pItem->anValues[kListPriceValue] = price;
        slot->nLock = 2;
        // With n = 0 the whole slot is sold. The entry is set before the slot count drops: from 20
        // units, n = 0 records 20 and leaves 0, while n = 5 leaves 15.
        entry = {n == 0 ? slot->nCount : n, s};
        if (slot->nCount != -1)
            slot->nCount -= entry.nCount;
        // The price covers the whole entry, so n does not multiply it.
        m_nSaleTotal += static_cast<uint32_t>(price);
        return e;
    }
    // One past the last entry means that nothing was added; here no entry was free, above the slot
    // had no item.
    return kOfferEntries;
}

int32_t CCategory11State::RemoveSaleEntry(int32_t e)
{
    if (!IsEntry(e) || m_aSale[e].nIndex == -1)
        return -1;
    S_TRADE_ENTRY& entry = m_aSale[e];
    const int32_t s = entry.nIndex;
    // The price is on the item, so the total stays as it is when the slot no longer holds one.
    if (const S_ITEM_INFO* item = Inventory().GetSlotItem(s))
        m_nSaleTotal -= static_cast<uint32_t>(item->anValues[kListPriceValue]);
    ReturnToSlot(s, entry.nCount);
    entry = S_TRADE_ENTRY();
    return s;
}

void CCategory11State::ReleaseSaleList()
{
    for (S_TRADE_ENTRY& entry : m_aSale) {
        if (entry.nIndex != -1)
            ReturnToSlot(entry.nIndex, entry.nCount);
        entry = S_TRADE_ENTRY();
    }
    m_nSaleTotal = 0;
}

void CCategory11State::SettleSaleList()
{
    CInventory& inventory = Inventory();
    for (S_TRADE_ENTRY& entry : m_aSale) {
        if (entry.nIndex == -1)
            continue;
        if (S_ITEM_SLOT* slot = IsInventorySlot(entry.nIndex) ? inventory.EditSlot(entry.nIndex) : nullptr) {
            slot->nLock = 0;
            inventory.ShowItemMessage(TEXT_SOLD, static_cast<uint32_t>(entry.nIndex), entry.nCount);
            // AddSaleEntry already took the units off. Below 1 covers both a stack sold out (0)
            // and a single item (-1); a remainder stays, unlocked.
            if (slot->nCount < 1)
                slot->Empty();
        }
        entry = S_TRADE_ENTRY();
    }
    if (CLocalPlayer* own = OwnPlayer()) {
        own->m_nMoney = static_cast<int32_t>(own->m_nMoney + static_cast<int64_t>(m_nSaleTotal));
        GetItemMessages().ShowAmountMessage(TEXT_MONEY_GAINED, own->m_Name.text, static_cast<int32_t>(m_nSaleTotal));
    }
    m_nSaleTotal = 0;
}

void CCategory11State::CloseList()
{
    for (S_ITEM_SLOT& slot : m_aList)
        slot.Empty();
    for (S_TRADE_ENTRY& entry : m_aPurchase)
        entry = S_TRADE_ENTRY();
    // Entries not settled go back to the inventory. After SettleSaleList none are left, so sold
    // units are not returned.
    ReleaseSaleList();
    m_nPurchaseTotal = 0;
    m_nSaleTotal = 0;
    m_nPurchaseEntries = 0;
    m_nListOwnerId = 0;
    m_nActive = 0;
}
