/*
 * Keeps the two sides of a trade in fixed slot arrays and applies server replies, notices and
 * window changes to them. An item is found by its instance words, and a slot with empty words
 * counts as free, so emptying a slot must reset words and item together. List replies and slot
 * notices both store items through SetSlot, and Compact closes the gaps that refused or removed
 * items leave. The display order is a separate array of slot numbers that only BuildOrder fills,
 * so it describes the slots as they were at its last run.
 */
#include "Client/GameState/TradeGrid.h"

#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/ActorIds.h"
#include "Client/Actor/PlayerController/TargetRecord.h"
#include "Client/Base/EventBus.h"
#include "Client/Base/EventIds.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/GameState/Items/ItemSlot.h"
#include "Shared/UString/UStringConvert.h"

#include <algorithm>
#include <cwchar>
#include <vector>

namespace {

bool IsSide(int32_t side)
{
    return side == 0 || side == 1;
}

// A character of kind 1 or 2 (a player character), or null.
CPlayerCharacter* PlayerCharacterOf(CActor* actor)
{
    // The kind must be tested before the static_cast below, which checks nothing itself.
    if (!actor || (actor->GetKind() != 1 && actor->GetKind() != 2))
        return nullptr;
    return static_cast<CPlayerCharacter*>(actor);
}

void SetUtf8Title(CPlayerCharacter& character, const char* utf8)
{
    // Ten characters and a terminator. A null text leaves the buffer zeroed and so sets an empty
    // title.
    wchar_t title[11] = {};
    if (utf8)
        ustring::Utf8ToUtf16(title, 11, utf8, -1);
    title[10] = 0;
    character.SetTitle(title);
}

} // namespace

void CTradeGrid::EmptySlot(S_TRADE_SLOT& slot)
{
    slot.pItem.reset();
    slot.nCount = 0;
    slot.nChanged = 0;
    slot.words = S_TRADE_WORDS();
    slot.nWord = 0;
}

void CTradeGrid::Clear()
{
    for (auto& side : m_aSlots)
        for (S_TRADE_SLOT& slot : side)
            EmptySlot(slot);
    for (auto& side : m_anOrder)
        std::fill(std::begin(side), std::end(side), 0);
    m_szTitle[0] = 0;
    m_CurrentPair = S_TRADE_WORDS();
    m_nWindowWord = 0;
    for (S_TRADE_WORDS& pair : m_aPairs)
        pair = S_TRADE_WORDS();
    m_nOtherPartyId = 0;
}

const S_TRADE_SLOT& CTradeGrid::GetSlot(int32_t side, int32_t n) const
{
    // A reference has to be returned, so a bad position answers with slot 0 of side 0; callers
    // cannot tell the two apart.
    if (!IsSide(side) || n < 0 || n >= kSlots)
        return m_aSlots[0][0];
    return m_aSlots[side][n];
}

uint32_t CTradeGrid::GetSlotFirstWord(int32_t side, int32_t n) const
{
    if (!IsSide(side) || n < 0 || n >= kSlots)
        return 0;
    // The grid keeps a slot's instance words beside its item, not in the item's information.
    const S_TRADE_SLOT& slot = m_aSlots[side][n];
    return slot.pItem ? slot.words.nLow : 0;
}

int32_t CTradeGrid::GetOrder(int32_t side, int32_t n) const
{
    // Within range, an unused order entry reads 0, which is also a valid slot number. The count
    // BuildOrder returns tells them apart.
    return IsSide(side) && n >= 0 && n < kSlots ? m_anOrder[side][n] : -1;
}

int32_t CTradeGrid::GetSlotPrice(const S_TRADE_SLOT& slot)
{
    return slot.pItem ? slot.pItem->anValues[kGridPriceValue] : 0;
}

// Finds the first slot with these words, searching side 0 before side 1, and reports its side.
// Empty words never match, since every free slot carries them. On failure the result is null and
// side is 0.
S_TRADE_SLOT* CTradeGrid::FindSlot(const S_TRADE_WORDS& words, int32_t& side)
{
    for (side = 0; side < kSides; ++side)
        for (S_TRADE_SLOT& slot : m_aSlots[side])
            if (slot.words == words && !words.IsEmpty())
                return &slot;
    side = 0;
    return nullptr;
}

int32_t CTradeGrid::FindSide(const S_TRADE_WORDS& words) const
{
    // Side 0 is also the answer when no slot has the words, so a caller who needs to know must use
    // FindItem or FindSlot.
    int32_t side = 0;
    const_cast<CTradeGrid*>(this)->FindSlot(words, side);
    return side;
}

const S_ITEM_INFO* CTradeGrid::FindItem(const S_TRADE_WORDS& words) const
{
    int32_t side = 0;
    const S_TRADE_SLOT* slot = const_cast<CTradeGrid*>(this)->FindSlot(words, side);
    return slot ? slot->pItem.get() : nullptr;
}

int32_t CTradeGrid::GetStackTotal(int32_t side, int32_t n) const
{
    if (!IsSide(side) || n < 0 || n >= kSlots)
        return 0;
    const S_TRADE_SLOT& slot = m_aSlots[side][n];
    // An item that does not stack answers with its own count, and an empty slot with 0. For a
    // stackable item the counts of its id on this side are added: slots of 20 and 5 give 25 for
    // either slot.
    if (!slot.pItem || !slot.pItem->IsStackable())
        return slot.nCount;
    int32_t total = 0;
    for (const S_TRADE_SLOT& other : m_aSlots[side])
        if (other.pItem && other.pItem->nItemId == slot.pItem->nItemId)
            total += other.nCount;
    return total;
}

// The 1-based place of a slot among the priced items in display order. Entries without an item or
// with price 0 take no place: with order 4, 2, 7 and slot 2 unpriced, slot 7 has rank 2. An
// unpriced or unlisted slot gives -1.
int32_t CTradeGrid::GetDisplayRank(int32_t side, int32_t slotNumber) const
{
    if (!IsSide(side))
        return -1;
    int32_t rank = 0;
    for (int32_t i = 0; i < kSlots; ++i) {
        const int32_t n = m_anOrder[side][i];
        if (n < 0 || n >= kSlots)
            continue;
        const S_TRADE_SLOT& slot = m_aSlots[side][n];
        if (!slot.pItem || GetSlotPrice(slot) == 0)
            continue;
        ++rank;
        if (n == slotNumber)
            return rank;
    }
    return -1;
}

void CTradeGrid::SetTitle(const wchar_t* text)
{
    if (!text)
        return;
    wcsncpy(m_szTitle, text, kTitleUnits);
    // wcsncpy writes no terminator when the text has ten or more characters.
    m_szTitle[kTitleUnits] = 0;
}

// Stores the words in the first free pair and returns its number. A duplicate or a full table
// gives -1; so do empty words, because they equal any free pair.
int32_t CTradeGrid::AddPair(const S_TRADE_WORDS& words)
{
    for (const S_TRADE_WORDS& pair : m_aPairs)
        if (pair == words)
            return -1;
    for (int32_t n = 0; n < kPairs; ++n) {
        if (m_aPairs[n].IsEmpty()) {
            m_aPairs[n] = words;
            return n;
        }
    }
    return -1;
}

void CTradeGrid::RemovePair(const S_TRADE_WORDS& words)
{
    for (S_TRADE_WORDS& pair : m_aPairs)
        if (pair == words)
            pair = S_TRADE_WORDS();
}

void CTradeGrid::ClearSide(int32_t side)
{
    if (!IsSide(side))
        return;
    for (S_TRADE_SLOT& slot : m_aSlots[side])
        EmptySlot(slot);
    // Side 1 belongs to the other party, so its id goes with the items. Whoever refills the side
    // must set the id after this call.
    if (side == 1)
        m_nOtherPartyId = 0;
}

void CTradeGrid::SetCountByWords(const S_TRADE_WORDS& words, int32_t count)
{
    for (auto& side : m_aSlots)
        for (S_TRADE_SLOT& slot : side)
            if (slot.words == words)
                slot.nCount = count;
}

void CTradeGrid::SetSlotState(const S_TRADE_WORDS& words, int32_t state)
{
    for (auto& side : m_aSlots)
        for (S_TRADE_SLOT& slot : side)
            if (slot.words == words && !words.IsEmpty())
                slot.nWord = state;
}

int32_t CTradeGrid::SetSlot(int32_t side, int32_t n, const S_TRADE_GRID_ITEM& item)
{
    if (!IsSide(side) || n < 0 || n >= kSlots)
        return 0;
    S_TRADE_SLOT& slot = Slot(side, n);
    // The slot is emptied before the entry is checked, so a refused entry leaves a free slot and
    // not the previous item.
    EmptySlot(slot);
    if (item.words.IsEmpty() || item.nItemId == 0 || item.nCount == 0)
        return 0;
    // Only items that can be made from their id and have trade flag 1 enter the grid.
    std::unique_ptr<S_ITEM_INFO> info = MakeItem(item.nItemId);
    if (!info || info->GetTradeFlag() != 1)
        return 0;
    // The price lives in one of the item's own values, so it can be set only once the item exists
    // and it goes away with it.
    info->anValues[kGridPriceValue] = item.nPrice;
    slot.pItem = std::move(info);
    slot.nCount = item.nCount;
    slot.words = item.words;
    return 1;
}

// Changes, removes or adds the item a slot notice names. A slot with the same words is updated or
// emptied; without one, the entry goes to the first free slot that SetSlot accepts it in.
void CTradeGrid::UpdateSlot(int32_t side, const S_TRADE_GRID_ITEM& item)
{
    if (!IsSide(side))
        return;
    for (S_TRADE_SLOT& slot : m_aSlots[side]) {
        if (!(slot.words == item.words) || item.words.IsEmpty())
            continue;
        // Count 0 removes the item on either side. Price 0 removes it only on side 1; the own side
        // keeps unpriced items.
        const bool keep = item.nCount != 0 && (side == 0 || item.nPrice != 0);
        if (keep && slot.pItem) {
            slot.pItem->anValues[kGridPriceValue] = item.nPrice;
            slot.nCount = slot.pItem->IsStackable() ? item.nCount : -1;
        } else {
            EmptySlot(slot);
            Compact(side);
        }
        // Compact may have moved another item into this slot, so the loop must not go on with it.
        return;
    }
    // An unpriced item of the other party is not added either, matching the removal rule above.
    if (side == 1 && item.nPrice == 0)
        return;
    for (int32_t n = 0; n < kSlots; ++n) {
        if (!Slot(side, n).words.IsEmpty())
            continue;
        if (SetSlot(side, n, item) != 0)
            return;
    }
}

// Moves the used slots to the front and keeps their relative order: items in slots 0, 2 and 3 end
// in 0, 1 and 2. The order array is not adjusted.
void CTradeGrid::Compact(int32_t side)
{
    if (!IsSide(side))
        return;
    S_TRADE_SLOT* slots = m_aSlots[side];
    for (int32_t n = 0; n < kSlots; ++n) {
        if (!slots[n].words.IsEmpty())
            continue;
        for (int32_t m = n + 1; m < kSlots; ++m) {
            if (slots[m].words.IsEmpty())
                continue;
            slots[n] = std::move(slots[m]);
            // The move empties only the item pointer; words and counts are plain copies. Without
            // this the same instance would be found in two slots.
            EmptySlot(slots[m]);
            break;
        }
    }
}

// Gives every stackable item of the same id on this side the price of the given slot, which must
// already hold the new price.
void CTradeGrid::SpreadPrice(int32_t side, const S_TRADE_SLOT& priced)
{
    if (!IsSide(side) || !priced.pItem || !priced.pItem->IsStackable())
        return;
    const int32_t price = GetSlotPrice(priced);
    for (S_TRADE_SLOT& slot : m_aSlots[side])
        if (slot.pItem && slot.pItem->nItemId == priced.pItem->nItemId && slot.pItem->IsStackable())
            slot.pItem->anValues[kGridPriceValue] = price;
}

bool CompareTradeSlots(const S_TRADE_SLOT& a, const S_TRADE_SLOT& b)
{
    // Two slots without items compare as equal, which keeps this a valid ordering for the sort.
    if (!a.pItem || !b.pItem)
        return a.pItem && !b.pItem;
    const uint32_t keyA = static_cast<uint32_t>(a.pItem->GetKindSortKey());
    const uint32_t keyB = static_cast<uint32_t>(b.pItem->GetKindSortKey());
    if (keyA != keyB)
        return keyA < keyB;
    if (a.pItem->nItemId != b.pItem->nItemId)
        return a.pItem->nItemId < b.pItem->nItemId;
    // The high word decides first: high 1, low 0 sorts after high 0, low 0xFFFFFFFF.
    const uint64_t wa = (static_cast<uint64_t>(a.words.nHigh) << 32) | a.words.nLow;
    const uint64_t wb = (static_cast<uint64_t>(b.words.nHigh) << 32) | b.words.nLow;
    return wa < wb;
}

// Writes the slot numbers of one side in display order to the buffer and to m_anOrder, and returns
// how many there are. The buffer must have exactly kSlots entries, or nothing changes and the
// result is 0.
int32_t CTradeGrid::BuildOrder(int32_t side, int32_t* buffer, int32_t n)
{
    if (!buffer || n != kSlots || !IsSide(side))
        return 0;
    std::vector<int32_t> numbers;
    std::vector<int32_t> stackIds;
    for (int32_t i = 0; i < kSlots; ++i) {
        const S_TRADE_SLOT& slot = m_aSlots[side][i];
        if (!slot.pItem || slot.pItem->nItemId == 0 || slot.nCount == 0)
            continue;
        if (slot.pItem->IsStackable()) {
            // A stackable id is listed once, by its lowest slot number; GetStackTotal gives the
            // amount for all its slots. With one such id in slots 0 and 3 and another item in slot
            // 1, two numbers result.
            if (std::find(stackIds.begin(), stackIds.end(), slot.pItem->nItemId) != stackIds.end())
                continue;
            stackIds.push_back(slot.pItem->nItemId);
        }
        numbers.push_back(i);
    }
    std::stable_sort(numbers.begin(), numbers.end(), [&](int32_t a, int32_t b) {
        return CompareTradeSlots(m_aSlots[side][a], m_aSlots[side][b]);
    });
    // Both sides are zeroed, so after a build only the side just built has an order.
    for (auto& order : m_anOrder)
        std::fill(std::begin(order), std::end(order), 0);
    std::fill(buffer, buffer + n, 0);
    for (size_t i = 0; i < numbers.size(); ++i) {
        buffer[i] = numbers[i];
        m_anOrder[side][i] = numbers[i];
    }
    return static_cast<int32_t>(numbers.size());
}

void CTradeGrid::ApplySideReply(uint32_t characterId, const char* utf8Title, const S_TRADE_GRID_ITEM* items,
                                int32_t count)
{
    if (characterId == 0)
        return;
    const CActor* own = m_Owner.GetPlayer();
    // Any id other than the own player's, or a missing own player, means side 1.
    const int32_t side = own && static_cast<uint32_t>(own->GetId()) == characterId ? 0 : 1;
    ClearSide(side);
    if (side == 1)
        m_nOtherPartyId = characterId;
    // The side is already cleared here and the other party's id set, so an unknown character
    // leaves an empty side with that id.
    CPlayerCharacter* character = PlayerCharacterOf(m_Owner.FindActor(characterId));
    if (!character)
        return;
    if (side == 1)
        SetUtf8Title(*character, utf8Title);
    // The count comes with the reply, so it is held to 0..kSlots before it indexes the slots.
    const int32_t n = std::max(0, std::min(count, kSlots));
    for (int32_t i = 0; i < n && items; ++i)
        SetSlot(side, i, items[i]);
    // Entries SetSlot refused left gaps between the others.
    Compact(side);
}

void CTradeGrid::ApplyDetailsReply(const S_TRADE_WORDS& words, const S_ITEM_DETAILS& details)
{
    for (auto& side : m_aSlots)
        for (S_TRADE_SLOT& slot : side)
            if (slot.words == words && !words.IsEmpty() && slot.pItem) {
                slot.pItem->ApplyLongDetails(details);
                slot.nChanged = 1;
                return;
            }
}

void CTradeGrid::ApplyPriceReply(const S_TRADE_WORDS& words, int32_t price)
{
    int32_t side = 0;
    S_TRADE_SLOT* slot = FindSlot(words, side);
    // Without a matching item the current pair stays as it is; it is cleared only once the price
    // is stored.
    if (!slot || !slot->pItem)
        return;
    slot->pItem->anValues[kGridPriceValue] = price;
    SpreadPrice(side, *slot);
    m_CurrentPair = S_TRADE_WORDS();
}

void CTradeGrid::ApplyTitleReply()
{
    // The title shown on the character is the one SetTitle stored in the grid earlier.
    if (CPlayerCharacter* own = PlayerCharacterOf(m_Owner.GetPlayer()))
        own->SetTitle(m_szTitle);
}

int32_t CTradeGrid::ApplySlotNotice(uint32_t senderIndex, const S_TRADE_GRID_ITEM& item)
{
    const CActor* sender = senderIndex > 4000 ? nullptr : m_Owner.FindActorByIndex(senderIndex);
    const uint32_t senderId = sender ? static_cast<uint32_t>(sender->GetId()) : 0;
    const CActor* own = m_Owner.GetPlayer();
    // An unknown sender has id 0 and must not count as the own player.
    const bool fromOwn = own && senderId != 0 && static_cast<uint32_t>(own->GetId()) == senderId;
    if (!fromOwn) {
        CPlayerCharacter* other = PlayerCharacterOf(m_Owner.FindActor(m_nOtherPartyId));
        const S_TARGET* target = m_Owner.GetTargetRecord(0);
        // Another sender is accepted only if it is the party whose side is loaded, is also the
        // target in record 0 with type 1, and has bit 0x10 set in its state word. Otherwise the
        // refusal event fires and the grid stays unchanged.
        const bool accepted = other && senderId == m_nOtherPartyId && target &&
                              static_cast<uint32_t>(target->nId) == m_nOtherPartyId && target->nType == 1 &&
                              (other->m_nStateWord & 0x10u) != 0;
        if (!accepted) {
            g_EventBus.Fire(kEventTradeSlotRefused, 0);
            return 0;
        }
    }
    UpdateSlot(fromOwn ? 0 : 1, item);
    return 1;
}

int32_t CTradeGrid::ApplyTitleNotice(uint32_t senderIndex, const char* utf8Title)
{
    CActor* sender = senderIndex > 4000 ? nullptr : m_Owner.FindActorByIndex(senderIndex);
    CPlayerCharacter* character = PlayerCharacterOf(sender);
    // A sender that is not found or is no player character changes nothing. The title goes to the
    // character itself, not to the grid's own title.
    if (!character)
        return 0;
    SetUtf8Title(*character, utf8Title);
    return 1;
}
