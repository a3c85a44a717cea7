// The inventory's server-driven updates: the item lists of category 2, the replies of category 28
// and the notices of category 149.
#include "Client/GameState/Items/Inventory.h"

#include "Client/Actor/ActorClasses.h"
#include "Client/Base/TaskAddresses.h"
#include "Client/Base/TaskMessage.h"
#include "Client/Data/DataTableRegistry.h"
#include "Client/GameState/Items/ItemTables.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/Replay/PacketRecorder.h"

#include <algorithm>

namespace {

// The own player's double: the player character with this fixed id that the world entry builds.
constexpr uint32_t kOwnDoubleId = 0x4000;
constexpr int32_t kAppearanceEntries = 8;
constexpr int32_t kItemLookColumn = 32;
constexpr int32_t kEquipCommand = 7;
constexpr int32_t kUnequipCommand = 8;
constexpr int32_t kEquipEffectCommand = 44;


// A null character or an entry outside 0 to 7 is ignored, so callers can pass a failed cast or an
// absent double without a check of their own.
void SetAppearanceEntry(CCharacter* character, int32_t entry, uint32_t look, uint32_t variant)
{
    if (character && entry >= 0 && entry < kAppearanceEntries)
        character->m_Base.aEquipment[entry] = {look, variant};
}

} // namespace

// A code outside 1 to 6 leaves the earlier distance standing, so ApplyItemList can pass the kind
// code of slot 0 or 1 unfiltered.
void CInventory::SetApproachFromKind(int32_t kindCode)
{
    CLocalPlayer* own = OwnPlayer();
    if (!own)
        return;
    switch (kindCode) {
    case 3: own->m_nApproachDistance = 800; break;
    case 4: own->m_nApproachDistance = 4000; break;
    case 1:
    case 2:
    case 5:
    case 6: own->m_nApproachDistance = 400; break;
    default: break;
    }
}

void CInventory::RefreshApproachDistance()
{
    // Slot 0 decides the distance only while its show flag is set and it holds a single item that
    // does not stack (count -1). In other cases the last distance stays in force.
    const S_ITEM_SLOT& first = m_aSlots[0];
    if (!OwnActor() || m_anOwnShown[0] == 0 || first.nCount != -1 || !first.pItem)
        return;
    const int32_t kindCode = first.pItem->GetKindCode();
    if (kindCode >= 1 && kindCode <= 6)
        SetApproachFromKind(kindCode);
}

// Lays one server list over its section of the slot table. Slots the list does not name keep their
// contents. The first bad entry stops the loop and makes the result 0, but entries placed before
// it stay and the class codes at the end are still refreshed.
int32_t CInventory::ApplyItemList(const S_ITEM_LIST& list, int32_t listKind)
{
    CActor* own = OwnActor();
    if (!own || listKind < 0 || listKind > 3)
        return 0;
    CCharacter* character = AsCharacter(own);
    static const int32_t kLimits[4] = {kSlots, 60, 40, 20};
    static const int32_t kBases[4] = {0, 11, 31, 51};
    // List kind 0 brings the show flags and clears the eight appearance entries first, so an
    // equipment slot missing from the list shows nothing afterwards.
    if (listKind == 0) {
        m_anOwnShown[0] = list.anShowFlags[0];
        m_anOwnShown[1] = list.anShowFlags[1];
        for (int32_t entry = 0; entry < kAppearanceEntries; ++entry)
            SetAppearanceEntry(character, entry, 0, 0);
    }
    int32_t result = 1;
    const int32_t count = list.pEntries ? std::max(0, list.nCount) : 0;
    for (int32_t i = 0; i < count; ++i) {
        const S_ITEM_LIST_ENTRY& e = list.pEntries[i];
        // Entry slots count from the section's base, and base plus limit never passes the table:
        // kind 2 allows 0 to 39, and 31 + 39 = 70 is the last slot.
        if (e.nSlot < 0 || e.nSlot >= kLimits[listKind]) {
            result = 0;
            break;
        }
        const int32_t slot = kBases[listKind] + e.nSlot;
        S_ITEM_SLOT& s = m_aSlots[slot];
        s.pItem.reset();
        std::unique_ptr<S_ITEM_INFO> item = MakeItem(e.nItemId);
        if (!item) {
            // The old item is already gone here, so its count, mark and lock must go too, or the
            // slot would claim an item it does not own.
            s.Empty();
            result = 0;
            break;
        }
        // MakeItem filled the record from the tables. The server's instance values go over them
        // now, because the look and condition checks below read the result.
        item->SetSlotValues(e.anValues);
        item->nInstanceLow = e.nInstanceLow;
        item->nInstanceHigh = e.nInstanceHigh;
        // The count depends on the item's stackable value, so it is worked out before the pointer
        // moves into the slot and leaves item null.
        s.nCount = StoredCount(*item, e.nCount);
        s.pItem = std::move(item);
        const S_ITEM_INFO& placed = *s.pItem;
        // The other list kinds start at slot 11, so this is reached only for kind 0. An item with
        // a condition below 1 stays in its slot but shows no look.
        if (slot < kAppearanceEntries) {
            if (placed.GetCondition() >= 1)
                SetAppearanceEntry(character, slot, static_cast<uint32_t>(placed.GetLookId()),
                                   static_cast<uint32_t>(placed.GetLookVariant()));
            else
                SetAppearanceEntry(character, slot, 0, 0);
        }
        // Slots 0 and 1 both set the distance, so when both qualify the entry that comes later in
        // the list wins.
        if (slot <= 1 && placed.GetCondition() > 0)
            SetApproachFromKind(placed.GetKindCode());
    }
    if (character) {
        const S_ITEM_SLOT& second = m_aSlots[1];
        // With the flag set but slot 1 empty, neither branch runs and the second class code stays
        // as it was.
        if (m_anOwnShown[1] != 0 && second.pItem) {
            character->SetSecondClassCode(second.pItem->GetKindCode());
        } else if (m_anOwnShown[1] == 0) {
            character->SetSecondClassCode(0);
            SetAppearanceEntry(character, 1, 0, 0);
        }
        const S_ITEM_SLOT& first = m_aSlots[0];
        // Slot 0 gives the class code only when it is shown, holds a single item and that item has
        // condition left. Otherwise both the code and the look are cleared, even if the loop above
        // set the look.
        if (m_anOwnShown[0] != 0 && first.nCount == -1 && first.pItem && first.pItem->GetCondition() > 0) {
            character->SetClassCode(first.pItem->GetKindCode());
        } else {
            character->SetClassCode(0);
            SetAppearanceEntry(character, 0, 0, 0);
        }
    }
    return result;
}

// The swap needs both the own player and the double. Both paths return -1, so the result does not
// tell whether the slots were exchanged.
int32_t CInventory::ApplyMoveReply(uint32_t slot, uint32_t equipmentSlot, int32_t value)
{
    if (!OwnActor() || !m_Owner.FindCharacter(kOwnDoubleId))
        return -1;
    SwapSlots(slot, equipmentSlot);
    // The refresh reads slot 0, so it has to come after the swap.
    if (equipmentSlot == 0) {
        if (m_aSlots[0].nCount != 0)
            RefreshApproachDistance();
    } else if (equipmentSlot >= 2 && equipmentSlot <= 7) {
        RefreshApproachDistance();
    }
    m_nChangedSlotWord = value != m_anOwnShown[1] ? 1 : 0;
    return -1;
}

int32_t CInventory::ApplyUseReply(uint32_t slot, int32_t n)
{
    // The reply's slot and count are checked: a slot past 70 would index past the table, and a
    // use of n <= 0 or more than the stack holds would corrupt the count.
    if (slot >= static_cast<uint32_t>(kSlots))
        return 0;
    S_ITEM_SLOT& s = m_aSlots[slot];
    if (s.nCount == -1) {
        // The message receives only the slot number, so it is sent while the slot still holds the
        // item.
        if (s.pItem)
            ShowItemMessage(TEXT_USED, slot, 1);
        s.Empty();
        return 1;
    }
    if (s.nCount <= 0 || n <= 0)
        return 1;
    // The use is capped at what the stack holds: with 3 left and n = 5, 3 are reported and taken,
    // and the slot is emptied.
    const int32_t used = std::min(n, s.nCount);
    ShowItemMessage(TEXT_USED, slot, used);
    s.nCount -= used;
    if (s.nCount == 0)
        s.Empty();
    return 1;
}

int32_t CInventory::SplitOrMerge(uint32_t source, uint32_t destination, int32_t n)
{
    // A slot split or merged onto itself would corrupt its count, since source and destination
    // are then the same record.
    if (source >= static_cast<uint32_t>(kSlots) || destination >= static_cast<uint32_t>(kSlots) ||
        source == destination)
        return 0;
    S_ITEM_SLOT& from = m_aSlots[source];
    S_ITEM_SLOT& to = m_aSlots[destination];
    // An item that does not stack can only move whole, so n is ignored and the two slots trade
    // contents, whatever the destination holds.
    if (from.nCount == -1) {
        SwapItemSlots(from, to);
        return 1;
    }
    if (to.nCount == 0) {
        // Taking the full count is a plain move: the swap carries the item record over and leaves
        // the source empty, with no copy needed.
        if (n == from.nCount) {
            SwapItemSlots(from, to);
            return 1;
        }
        // A split takes 1 to count - 1 items; any other n would leave a zero or negative count.
        if (n >= 1 && n < from.nCount) {
            // The source is reduced only after the copy succeeded, so a failed copy loses nothing.
            // Splitting 4 from a stack of 10 leaves 6 in the source.
            if (CopyItemInto(destination, SOURCE_INVENTORY, source, n) == 0)
                return 0;
            from.nCount -= n;
            return 1;
        }
    }
    if (!from.pItem || !to.pItem)
        return 0;
    // Only stacks that hold items merge, and at most the source's count moves, so neither count
    // can go negative.
    if (from.ItemId() == to.ItemId() && to.nCount != kStackLimit && to.nCount > 0 && from.nCount > 0) {
        // A negative n is raised to 0 and moves nothing. A destination already at the limit never
        // gets here: those two stacks trade places instead.
        MergeItemStack(from.nCount, to.nCount, std::max(0, std::min(n, from.nCount)), kStackLimit);
        if (from.nCount == 0)
            from.Empty();
    } else {
        SwapItemSlots(from, to);
    }
    return 1;
}

int32_t CInventory::ApplyItemDetails(const S_ITEM_DETAILS& details, uint32_t slot, int32_t longForm)
{
    return slot < static_cast<uint32_t>(kSlots) ? ApplySlotDetails(m_aSlots[slot], details, longForm) : 0;
}

// Replays a sort as exchanges, in the form SortItemSlots writes: entry i is an offset from start,
// to be swapped with position i in ascending order. With start 11 and list 2, 1, 2, slots 11 and
// 13 trade places and the other two steps swap a slot with itself. Another order would give
// another arrangement.
int32_t CInventory::ApplySwapList(const uint8_t* list, int32_t start, int32_t end)
{
    // A page sorts at most 20 slots, so the list never holds more.
    if (!list || start < 0 || start >= end || end > kSlots || end - start > 20)
        return 0;
    for (int32_t i = start; i < end; ++i)
        SwapSlots(static_cast<uint32_t>(i), static_cast<uint32_t>(start + list[i - start]));
    return 1;
}

// Sends the look change and the effect for one actor, with mode 0 for putting on and 1 for taking
// off. Both table rows are looked up before anything is sent, so an unknown item or kind sends
// neither message.
void CInventory::PlayEquipEffects(int32_t mode, uint32_t actorId, int32_t itemId, int32_t value)
{
    if (mode != 0 && mode != 1)
        return;
    const CTableRowRef item = FindItemTableRow(g_DataTableRegistry.GetItemTable(), itemId);
    if (!item.IsValid())
        return;
    const CTableRowRef kind = FindItemTableRow(g_DataTableRegistry.GetItemKindTable(), item.GetInt(1));
    if (!kind.IsValid())
        return;
    S_TASK_MESSAGE look(kTaskActors, TASK_KIND_DATA, mode == 0 ? kEquipCommand : kUnequipCommand, actorId,
                        item.GetInt(kItemLookColumn), mode == 0 ? value : 0);
    SendTaskMessage(look);
    S_TASK_MESSAGE effect(kTaskEffectCommands, TASK_KIND_DATA, kEquipEffectCommand, kind.GetInt(0),
                          mode == 0 ? itemId : 0, actorId);
    SendTaskMessage(effect);
}

int32_t CInventory::ApplyEquipmentChange(const S_EQUIPMENT_CHANGE& change)
{
    // An unknown item or kind is not refused here: its look or kind code becomes 0 and the change
    // goes on.
    const CTableRowRef item = FindItemTableRow(g_DataTableRegistry.GetItemTable(), change.nItemId);
    const uint32_t look = item.IsValid() ? static_cast<uint32_t>(item.GetInt(kItemLookColumn)) : 0u;
    const CTableRowRef kind = FindItemTableRow(g_DataTableRegistry.GetItemKindTable(), item.IsValid() ? item.GetInt(1) : 0);
    const int32_t kindCode = kind.IsValid() ? kind.GetInt(1) : 0;
    // The slot is recorded before the character is looked up, so it changes for other characters
    // too and even when the result is 0.
    m_nLastChangedSlot = change.nSlot;
    CCharacter* character = m_Owner.FindCharacter(m_Owner.MapId(change.nCharacterId));
    if (!character)
        return 0;
    const bool own = character == OwnActor();
    // Only the own player has a double. For others twin stays null, which SetAppearanceEntry
    // ignores and the class code calls below check for.
    CCharacter* twin = own ? m_Owner.FindCharacter(kOwnDoubleId) : nullptr;
    if (change.nSlot < 0 || change.nSlot >= kAppearanceEntries)
        return 0;
    const uint32_t id = static_cast<uint32_t>(character->GetId());
    const uint32_t variant = static_cast<uint32_t>(change.nVariant);
    const bool removal = change.nRemove != 0;
    SetAppearanceEntry(character, change.nSlot, removal ? 0 : look, removal ? 0 : variant);
    SetAppearanceEntry(twin, change.nSlot, removal ? 0 : look, removal ? 0 : variant);
    const int32_t code = removal ? 0 : kindCode;
    // Only slots 0 and 1 carry a class code, and the show flags describe the own player alone.
    // RefreshApproachDistance and ApplyItemList read these flags later.
    if (change.nSlot == 0) {
        character->SetClassCode(code);
        if (twin)
            twin->SetClassCode(code);
        if (own)
            m_anOwnShown[0] = removal ? 0 : 1;
    } else if (change.nSlot == 1) {
        character->SetSecondClassCode(code);
        if (twin)
            twin->SetSecondClassCode(code);
        if (own)
            m_anOwnShown[1] = removal ? 0 : 1;
    }
    const int32_t mode = removal ? 1 : 0;
    PlayEquipEffects(mode, id, change.nItemId, change.nVariant);
    // The double is an actor with its own id, so the messages go out a second time for it.
    if (own)
        PlayEquipEffects(mode, kOwnDoubleId, change.nItemId, change.nVariant);
    return 1;
}

// The slot must be in range and already own an item, since pItem is used without a check. Both
// callers make the item first when it is missing or has another id.
void CInventory::ApplyNoticeEntry(const S_ITEM_NOTICE& notice, int32_t slot, int32_t longForm, int32_t text)
{
    S_ITEM_SLOT& s = m_aSlots[slot];
    S_ITEM_INFO& item = *s.pItem;
    if (longForm != 0) {
        // The comparison needs the old condition, so it runs before the details overwrite it. The
        // flag is 1 only for a step from 0 to at least 1, and the short form leaves the flag
        // alone.
        m_nConditionRestored = item.GetCondition() == 0 && notice.details.anValues[40] >= 1 ? 1 : 0;
        item.ApplyLongDetails(notice.details);
    } else {
        item.ApplyShortDetails(notice.details);
    }
    const int32_t before = s.nCount;
    // The notice carries the new total, not an addition. A stack of 5 with a notice of 8 becomes
    // 8, and the message reports 3.
    s.nCount = StoredCount(item, notice.nCount);
    s.nMark = 1;
    item.nInstanceLow = notice.nInstanceLow;
    item.nInstanceHigh = notice.nInstanceHigh;
    ShowItemMessage(text, static_cast<uint32_t>(slot), s.nCount - before);
    m_nLastChangedSlot = slot;
}

int32_t CInventory::ApplyItemNotice(const S_ITEM_NOTICE& notice, int32_t longForm)
{
    const int32_t slot = SlotOfPlace(notice.nPage, notice.nPlace);
    if (slot == kNoSlot)
        return 0;
    S_ITEM_SLOT& s = m_aSlots[slot];
    // A slot that holds another item takes the new one whole: details of one item are never
    // laid over another's information.
    if (s.nCount == 0 || !s.pItem || s.ItemId() != notice.nItemId) {
        // The new item is made before the slot is emptied, so a failure leaves the old contents in
        // place.
        std::unique_ptr<S_ITEM_INFO> item = MakeItem(notice.nItemId);
        if (!item)
            return 0;
        s.Empty();
        s.pItem = std::move(item);
    }
    const int32_t text = notice.nSourceKind >= 1 && notice.nSourceKind <= 4 ? TEXT_RECEIVED : TEXT_GOT;
    ApplyNoticeEntry(notice, slot, longForm, text);
    return 1;
}

// Entries take effect one by one in the short form. The first one with no slot or no item ends the
// group with 0, while those before it stay applied.
int32_t CInventory::ApplyItemGroup(const S_ITEM_GROUP_NOTICE& group)
{
    const int32_t count = std::max(0, std::min(group.nCount, S_ITEM_GROUP_NOTICE::kMaxEntries));
    const int32_t text = group.nSourceKind == 2 || group.nSourceKind == 3 ? TEXT_RECEIVED : TEXT_GOT;
    for (int32_t i = 0; i < count; ++i) {
        const S_ITEM_NOTICE& entry = group.aEntries[i];
        const int32_t slot = SlotOfPlace(entry.nPage, entry.nPlace);
        if (slot == kNoSlot)
            return 0;
        S_ITEM_SLOT& s = m_aSlots[slot];
        if (s.nCount == 0 || !s.pItem || s.ItemId() != entry.nItemId) {
            std::unique_ptr<S_ITEM_INFO> item = MakeItem(entry.nItemId);
            if (!item)
                return 0;
            s.Empty();
            s.pItem = std::move(item);
        }
        ApplyNoticeEntry(entry, slot, 0, text);
    }
    return 1;
}

int32_t CInventory::ApplyRemoveNotice(const S_ITEM_REMOVAL& removal)
{
    const int32_t slot = SlotOfPlace(removal.nPage, removal.nPlace);
    if (slot == kNoSlot)
        return 0;
    S_ITEM_SLOT& s = m_aSlots[slot];
    if (s.nCount == 0 || !s.pItem)
        return 0;
    // A used item (reason 1) starts its cooldown group before the count is checked, so a refused
    // removal still starts it. An item whose kind has no group (none, or one outside 1 to 5) is
    // removed all the same.
    if (removal.nReason == 1) {
        const CTableRowRef kind = FindItemTableRow(g_DataTableRegistry.GetItemKindTable(), s.pItem->GetKindId());
        const int32_t group = kind.IsValid() ? kind.GetInt(2) : 0;
        // Groups count from 1 and the array from 0, so group 1 sets the first cooldown, with its
        // time from column 3 of the kind row.
        if (group >= 1 && group <= kCooldowns)
            m_afCooldowns[group - 1] = static_cast<float>(kind.GetInt(3));
    }
    // A count below 1 would add items to a stack: it is refused.
    const int32_t n = removal.nCount;
    // A single item accepts only n = 1. A stack of 5 accepts 1 to 5, and 6 is refused with the
    // stack untouched.
    if (s.nCount == -1 ? n != 1 : (n < 1 || s.nCount < n))
        return 0;
    const int32_t text = removal.nReason == 4                             ? TEXT_GIVEN_TO
                         : (removal.nReason == 2 || removal.nReason == 5) ? TEXT_LOST
                                                                          : TEXT_REMOVED;
    const uint32_t target = removal.nReason == 4 ? static_cast<uint32_t>(m_Owner.m_CurrentTarget.nId) : 0u;
    // The message comes before the count changes, while the slot still holds the item it names.
    ShowItemMessage(text, static_cast<uint32_t>(slot), s.nCount == -1 ? 1 : n, target);
    if (s.nCount == -1)
        s.Empty();
    else if ((s.nCount -= n) == 0)
        s.Empty();
    m_nLastChangedSlot = slot;
    if (slot == 0)
        m_anOwnShown[0] = 1;
    return 1;
}

int32_t CInventory::SetItemCondition(int32_t page, int32_t place, int32_t condition, int32_t maxCondition)
{
    const int32_t slot = SlotOfPlace(page, place);
    if (slot == kNoSlot || m_aSlots[slot].nCount == 0 || !m_aSlots[slot].pItem)
        return 0;
    S_ITEM_INFO& item = *m_aSlots[slot].pItem;
    // This is read before the new condition is written, because afterwards the old 0 could no
    // longer be seen.
    m_nConditionRestored = item.GetCondition() == 0 && condition != 0 ? 1 : 0;
    item.anValues[40] = condition;
    item.anValues[41] = maxCondition;
    m_nChangedSlotWord = slot;
    return 1;
}

void CInventory::LoadInspectedEquipment(uint32_t characterId, int32_t flag0, int32_t flag1,
                                       const S_INSPECTED_ENTRY* entries, int32_t count)
{
    // While recorded packets play, the call does nothing and the equipment inspected earlier stays
    // loaded.
    if (IsPacketPlaying() || !entries)
        return;
    ClearInspectedEquipment();
    m_nInspectedId = characterId;
    m_anInspectedShown[0] = flag0;
    m_anInspectedShown[1] = flag1;
    // The entries run from last to first, so of two entries for the same slot the earlier one in
    // the array wins. A bad entry ends the loop, and those before it are not loaded.
    for (int32_t i = count - 1; i >= 0; --i) {
        const S_INSPECTED_ENTRY& e = entries[i];
        if (e.nSlot < 0 || e.nSlot >= kEquipmentSlots)
            break;
        std::unique_ptr<S_ITEM_INFO> item = MakeItem(e.nItemId);
        if (!item)
            break;
        item->ApplyLongDetails(e.details);
        // Each entry goes into the inspected array's own slot.
        S_ITEM_SLOT& s = m_aInspected[e.nSlot];
        s.Empty();
        s.pItem = std::move(item);
        s.nCount = e.nCount;
        s.nMark = 1;
    }
}
