// The inventory's checks: before the inventory window sends an item request it asks whether the
// action is allowed. Each answers 1 or the id of the message that refuses it; nothing changes.
#include "Client/GameState/Items/Inventory.h"

#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/ActorIds.h"
#include "Client/Data/DataTableRegistry.h"
#include "Client/GameState/Items/ItemTables.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/GameState/Items/ItemStorage.h"

namespace {

// The two bits are read together as one value: 0x100 alone means down, while 0x300 is a separate
// posture that passes the down test and has to be refused on its own where it matters.
constexpr uint32_t kPostureBits = 0x300;
constexpr uint32_t kPostureDown = 0x100;
constexpr uint32_t kPostureBoth = 0x300;
constexpr uint32_t kActing = 0x8000;
constexpr uint32_t kBusyStates = 0x5B0000;
constexpr int32_t kLookChangeKind = 59;


// The parameter is unsigned, so a negative slot converted by a caller becomes a huge number and
// fails the upper bound.
bool IsBagSlot(uint32_t slot)
{
    return slot >= 11 && slot <= 70;
}

// The features that keep items busy: an exchange or offered list of category 11, offered entries
// of category 20, the open storage, a condition of 25001..25999 on the own actor and the running
// category-37 timer. The checks test them in orders of their own.
struct S_ITEM_BUSY {
    bool bExchange = false;
    bool bOffer = false;
    bool bStorage = false;
    bool bCondition = false;
    bool bTimer = false;

    bool Any() const { return bExchange || bOffer || bStorage || bCondition || bTimer; }
};

// Takes one snapshot so that callers can either ask for Any() or test the flags in their own
// order. A null player only leaves bCondition false; the other four flags come from the owner and
// are still filled.
S_ITEM_BUSY BusyFeatures(const CGameStateTask& owner, const CLocalPlayer* player)
{
    S_ITEM_BUSY busy;
    busy.bExchange = owner.GetCategory11State().IsActive();
    busy.bOffer = owner.GetFeatureStates().m_Category20.HasEntries();
    busy.bStorage = owner.GetItemStorage().IsOpen();
    busy.bCondition = player && player->HasConditionIn25000s();
    busy.bTimer = owner.GetFeatureStates().m_Category37.m_nRunning != 0;
    return busy;
}

// A stackable item moved with n = -1, or a single one with a count: the request is malformed.
bool CountMismatch(const S_ITEM_INFO& item, int32_t n)
{
    return item.IsStackable() ? n == -1 : n >= 0;
}

} // namespace

bool IsStateFreeForItems(uint32_t state)
{
    // Posture is compared as a value, not as a bit: 0x100 fails, but 0x300 passes because it
    // differs from 0x100. A state of 0x10000 fails the second test, since that bit is part of
    // 0x5B0000.
    return (state & kPostureBits) != kPostureDown && (state & kBusyStates) == 0;
}

// A result of 1 also proves that the own player exists, which lets CheckUse and CheckItemCombine
// dereference OwnPlayer() afterwards without a test of their own.
int32_t CInventory::CheckOwnState() const
{
    const CLocalPlayer* player = OwnPlayer();
    if (!player)
        return 2000;
    // Tested ahead of IsStateFreeForItems, which would fail for this posture too and give 2004;
    // after this line only a bit of kBusyStates can lead to 2004.
    if ((player->m_nStateWord & kPostureBits) == kPostureDown)
        return 2016;
    if (!IsStateFreeForItems(player->m_nStateWord))
        return 2004;
    return 1;
}

// Unlike CheckOwnState, this asks the player's action block code instead of the kBusyStates bits,
// and asks it first, so a down player with a block code gets the block's message rather than 2016.
int32_t CInventory::CheckEquipState() const
{
    const CLocalPlayer* player = OwnPlayer();
    if (!player)
        return 2000;
    const int32_t block = CheckBlockCode(*player);
    if (block != 1)
        return block;
    if ((player->m_nStateWord & kPostureBits) == kPostureDown)
        return 2016;
    return 1;
}

int32_t CInventory::CheckBlockCode(const CLocalPlayer& player) const
{
    switch (player.GetActionBlockCode()) {
    case 1: return 2002;
    case 2: return 2004;
    case 3: return 2003;
    case 4:
    case 5: return 2606;
    case 6: return 2006;
    case 7: return 2020;
    default: return 1;
    }
}

// Tests the item's demands on the own player in a fixed order: the value named by its kind, then
// level, then sex. The first failure decides the message.
int32_t CInventory::CheckWearer(const S_ITEM_INFO& item) const
{
    const CLocalPlayer* player = OwnPlayer();
    if (!player)
        return 2000;
    const CTableRowRef codeRow = FindItemTableRow(g_DataTableRegistry.GetTable8F1055BF(), item.GetKindCode());
    if (!codeRow.IsValid())
        return 2000;
    // Column 0 of the kind's row names which of the player's code bytes the requirement is
    // measured against; 0 means the kind has no such requirement. A value equal to the requirement
    // is enough, as it is for the level below.
    const int32_t code = codeRow.GetInt(0);
    if (code != 0 && player->GetCodeByte(code) < item.GetRequiredCodeValue())
        return 2007;
    if (item.GetRequiredLevel() > player->m_nLevelByte)
        return 2008;
    // A restriction of 3 suits either sex; other values must equal the player's effective sex.
    if (item.GetSexRestriction() != 3 && item.GetSexRestriction() != player->GetEffectiveSex())
        return 2009;
    return 1;
}

// The caller passes the message id it wants for the busy case, so one test can serve actions with
// different texts.
int32_t CInventory::CheckBusyFeatures(int32_t busy) const
{
    return BusyFeatures(m_Owner, OwnPlayer()).Any() ? busy : 1;
}

// The bag item must be a single item that fits the equipment slot, the wearer and the other
// equipment. The outputs a and b are written only when CheckKindConflicts answers 2040, 2041 or
// 2042; otherwise they keep the caller's values.
int32_t CInventory::CheckEquip(uint32_t s, uint32_t e, int32_t& a, int32_t& b) const
{
    if (!IsBagSlot(s) || e > 10)
        return 2033;
    const int32_t state = CheckEquipState();
    if (state != 1)
        return state;
    const S_ITEM_SLOT& bag = m_aSlots[s];
    const S_ITEM_SLOT& equipment = m_aSlots[e];
    if (bag.nLock != 0 || equipment.nLock != 0)
        return 2046;
    // A single item is stored with count -1, so both an empty slot (0) and a stack (above 0) are
    // refused here.
    if (bag.nCount >= 0 || !bag.pItem)
        return 2045;
    const S_ITEM_INFO& item = *bag.pItem;
    // Equipping onto an occupied slot exchanges the two items, so both must have the same equip
    // class.
    if (equipment.pItem && equipment.nCount != 0 && equipment.pItem->GetEquipClass() != item.GetEquipClass())
        return 2033;
    const int32_t wearer = CheckWearer(item);
    if (wearer != 1)
        return wearer;
    if ((e == 1 && item.GetEquipClass() != 2) || (e == 0 && item.GetEquipClass() != 1))
        return 2048;
    return CheckKindConflicts(s, a, b);
}

// Compares the item in the slot with what is worn. Kinds 1..6 are tested against slots 7 down to 2
// and slot 1, kind 7 against slot 0 only, and kinds 8..10 against slot 0. An empty slot or another
// kind has no conflicts. In a reported pair, a is the slot on the kind 1..6 or slot 0 side and b
// is the other one.
int32_t CInventory::CheckKindConflicts(uint32_t slot, int32_t& a, int32_t& b) const
{
    const S_ITEM_INFO* item = GetSlotItem(static_cast<int32_t>(slot));
    const int32_t k = item ? item->GetKindCode() : 0;
    if (k < 1 || k > 10)
        return 1;
    if (k <= 6) {
        // Runs downwards and stops at the first conflict, so with conflicts in slots 7 and 3 the
        // reported b is 7.
        for (int32_t n = 7; n >= 2; --n) {
            const S_ITEM_INFO* other = m_aSlots[n].nCount != 0 ? m_aSlots[n].pItem.get() : nullptr;
            if (!other)
                continue;
            if (!AreKindsCompatible(k, other->GetKindCode())) {
                a = static_cast<int32_t>(slot);
                b = n;
                return 2040;
            }
            // A compatibility code of 0 fits every kind; any other value names the single kind the
            // item goes with.
            if (other->GetCompatibilityCode() != 0 && other->GetCompatibilityCode() != k) {
                a = static_cast<int32_t>(slot);
                b = n;
                return 2042;
            }
        }
        // While slot 1 holds a single item, the new item must be of kind 1 with condition left.
        // This mirrors the kind 7 branch below, which demands such an item in slot 0.
        if (m_aSlots[1].nCount == -1 && !(k == 1 && item->GetCondition() > 0))
            return 2053;
        return 1;
    }
    const S_ITEM_SLOT& first = m_aSlots[0];
    if (k == 7) {
        const bool held = first.nCount == -1 && first.pItem && first.pItem->GetKindCode() == 1 &&
                          first.pItem->GetCondition() > 0;
        return held ? 1 : 2053;
    }
    if (first.nCount != 0 && first.pItem) {
        if (!AreKindsCompatible(first.pItem->GetKindCode(), k)) {
            a = 0;
            b = static_cast<int32_t>(slot);
            return 2041;
        }
        if (item->GetCompatibilityCode() != 0 && item->GetCompatibilityCode() != first.pItem->GetKindCode()) {
            a = 0;
            b = static_cast<int32_t>(slot);
            return 2042;
        }
    }
    return 1;
}

// The argument order matters: a is the kind from the 1..6 side and b the one tested against it.
// (2, 8) is refused, but (8, 2) would pass.
bool CInventory::AreKindsCompatible(int32_t a, int32_t b)
{
    if ((a == 2 || a == 4) && b == 8)
        return false;
    if ((a == 5 || a == 6) && (b == 8 || b == 9))
        return false;
    return true;
}

int32_t CInventory::CheckUnequip(uint32_t e, uint32_t s, int32_t& a, int32_t& b) const
{
    if (e > 10 || !IsBagSlot(s))
        return 2033;
    const int32_t state = CheckEquipState();
    if (state != 1)
        return state;
    const S_ITEM_SLOT& equipment = m_aSlots[e];
    const S_ITEM_SLOT& bag = m_aSlots[s];
    if (equipment.nLock != 0 || bag.nLock != 0)
        return 2046;
    if (equipment.nCount >= 0 || !equipment.pItem)
        return 2045;
    // An occupied bag slot makes this an exchange: its item goes onto the body, so it must match
    // the class and pass the same wearer test as in CheckEquip.
    if (bag.nCount != 0 && bag.pItem) {
        if (bag.pItem->GetEquipClass() != equipment.pItem->GetEquipClass())
            return 2033;
        const int32_t wearer = CheckWearer(*bag.pItem);
        if (wearer != 1)
            return wearer;
    }
    // Slots 9 and 10 hold the bags that open pages 1 and 2, so such a bag may leave only when its
    // page is empty. With a capacity of 8, slot 9 requires 31..38 to be empty.
    if (e == 9 || e == 10) {
        const int32_t first = e == 9 ? 31 : 51;
        const int32_t capacity = GetPageCapacity(e == 9 ? 1 : 2);
        for (int32_t slot = first; slot < first + capacity; ++slot)
            if (m_aSlots[slot].nCount != 0)
                return 2050;
        // The bag cannot go into the page it opens itself; the whole range of twenty is refused,
        // whatever the capacity.
        if (s >= static_cast<uint32_t>(first) && s < static_cast<uint32_t>(first + 20))
            return 2049;
    }
    // Slot 0 may not be left empty while slot 1 is occupied. If the bag slot holds a replacement,
    // CheckKindConflicts below decides instead.
    if (m_aSlots[1].nCount != 0 && e == 0 && bag.nCount == 0)
        return 2053;
    if (bag.nCount != 0 && bag.pItem)
        return CheckKindConflicts(s, a, b);
    return 1;
}

int32_t CInventory::CheckCount(uint32_t slot, int32_t n) const
{
    if (slot > 70)
        return 2033;
    const S_ITEM_SLOT& s = m_aSlots[slot];
    if (s.nLock != 0)
        return 2046;
    if (s.nCount == 0 || !s.pItem)
        return 2047;
    if (CountMismatch(*s.pItem, n))
        return 2000;
    // A single item's count of -1 is excluded; for a stack, n may not exceed what the slot holds.
    if (s.nCount > 0 && s.nCount < n)
        return 2000;
    return CheckOwnState();
}

int32_t CInventory::CheckMove(uint32_t source, uint32_t destination, int32_t n) const
{
    if (source > 70 || destination > 70)
        return 2033;
    const S_ITEM_SLOT& from = m_aSlots[source];
    const S_ITEM_SLOT& to = m_aSlots[destination];
    // Also catches a count given for a single item: -1 is less than any n from 0 up.
    if (from.nCount < n)
        return 2044;
    if (from.nCount == 0 || !from.pItem)
        return 2047;
    if (from.nLock != 0 || to.nLock != 0)
        return 2046;
    if (CountMismatch(*from.pItem, n))
        return 2000;
    if (to.pItem && to.nCount != 0) {
        const bool same = to.ItemId() == from.ItemId();
        // A full stack of the same item accepts no partial move: with 99 in the destination, 5 out
        // of 30 is refused, while the whole 30 passes this test.
        if (same && to.nCount == kStackLimit && n != from.nCount)
            return 2000;
        // A part of a stack cannot go onto a different item; only the whole stack can. Moving 10
        // of 30 is refused, 30 of 30 is not.
        if (!same && from.nCount > 0 && n != from.nCount)
            return 2000;
    }
    return CheckOwnState();
}

int32_t CInventory::CheckUse(uint32_t slot) const
{
    if (slot > 70)
        return 2033;
    const S_ITEM_SLOT& s = m_aSlots[slot];
    if (s.nLock != 0)
        return 2046;
    if (s.nCount == 0 || !s.pItem)
        return 2047;
    const CTableRowRef kind = FindItemTableRow(g_DataTableRegistry.GetItemKindTable(), s.pItem->GetKindId());
    const int32_t group = kind.IsValid() ? kind.GetInt(2) : 0;
    // An item whose kind row is missing or names no cooldown group cannot be used. The range test
    // also guards the array index below, where group 1 is element 0.
    if (group < 1 || group > kCooldowns)
        return 2000;
    if (m_afCooldowns[group - 1] > 0.0f)
        return 2014;
    if (m_nPendingUse != 0)
        return 2020;
    const int32_t own = CheckOwnState();
    if (own != 1)
        return own;
    const CLocalPlayer* player = OwnPlayer();
    if (player->m_nModeActive != 0)
        return 2029;
    const uint32_t state = player->m_nStateWord;
    if (s.pItem->GetCombinationCode() != 0) {
        // CheckOwnState lets 0x300 through, so this posture needs its own refusal here and in the
        // look change branch.
        if ((state & kPostureBits) == kPostureBoth)
            return 5803;
        if ((state & kActing) != 0)
            return 2020;
        const int32_t busy = CheckBusyFeatures(5802);
        if (busy != 1)
            return busy;
    }
    // Each busy feature has its own message here, so the flags are tested one by one and the order
    // decides which message appears when several are set.
    if (s.pItem->GetKindId() == kLookChangeKind) {
        if ((state & kPostureBits) == kPostureBoth)
            return 6412;
        const S_ITEM_BUSY busy = BusyFeatures(m_Owner, player);
        if (busy.bExchange)
            return 6414;
        if (busy.bOffer)
            return 6417;
        if (busy.bStorage)
            return 6413;
        if (busy.bCondition)
            return 6416;
        if (busy.bTimer)
            return 6415;
    }
    return 1;
}

// Checks putting the source item, which needs a combination code, into the destination item. Slots
// and items are tested before the player's state, so an unsuitable item is reported even while the
// player is busy.
int32_t CInventory::CheckItemCombine(uint32_t source, uint32_t destination) const
{
    if (source > 70 || destination > 70)
        return 5800;
    const S_ITEM_SLOT& from = m_aSlots[source];
    const S_ITEM_SLOT& to = m_aSlots[destination];
    if (from.nLock != 0 || to.nLock != 0)
        return 5804;
    if (from.nCount == 0 || to.nCount == 0 || !from.pItem || !to.pItem)
        return 5810;
    if (from.pItem->GetCombinationCode() == 0)
        return 5809;
    const int32_t equipClass = to.pItem->GetEquipClass();
    if (equipClass == 0)
        return 5806;
    const CTableRowRef row = FindItemTableRow(g_DataTableRegistry.GetTable232FEA4D(), from.pItem->GetCombinationCode());
    // Maps equip class to table column: classes 1 and 2 read columns 0 and 1, class 9 reads column
    // 2, and class 3 reads column 3. Entry 0 is never used, because the condition below requires a
    // class of at least 1.
    static const int kClassColumns[11] = {-1, 0, 1, 3, 4, 5, 6, 7, 8, 2, 9};
    // A 0 in the class's column forbids the combination; without a row for the code this test is
    // skipped.
    if (row.IsValid() && equipClass >= 1 && equipClass <= 10 && row.GetInt(kClassColumns[equipClass]) == 0)
        return 5812;
    // Slots below 11 are equipment, so the destination item has to be in the bag.
    if (destination < 11)
        return 5811;
    // Filled places must stay below capacity; an item with capacity 0 is therefore refused as
    // well.
    if (to.pItem->GetFilledCount() >= to.pItem->GetCapacity())
        return 5808;
    const int32_t own = CheckOwnState();
    if (own != 1)
        return own;
    const uint32_t state = OwnPlayer()->m_nStateWord;
    if ((state & kPostureBits) == kPostureBoth)
        return 5803;
    if ((state & kActing) != 0)
        return 2020;
    return CheckBusyFeatures(5802);
}

// Tests the player's situation first, then the destination item, and the source's kind last. The
// busy features come in a different order than in CheckUse, with the offer after the posture and
// state tests, so the two can answer differently when several apply.
int32_t CInventory::CheckLookChange(uint32_t source, uint32_t destination) const
{
    // An index above 70 becomes a null item and is refused below, which keeps the later array
    // accesses in range.
    const S_ITEM_INFO* from = source <= 70 ? m_aSlots[source].pItem.get() : nullptr;
    const S_ITEM_INFO* to = destination <= 70 ? m_aSlots[destination].pItem.get() : nullptr;
    if (!from || !to)
        return 2000;
    const CLocalPlayer* player = OwnPlayer();
    if (!player)
        return 2000;
    const uint32_t state = player->m_nStateWord;
    if ((state & kPostureBits) == kPostureBoth)
        return 6412;
    const S_ITEM_BUSY busy = BusyFeatures(m_Owner, player);
    if (busy.bExchange)
        return 6414;
    if (busy.bStorage)
        return 6413;
    if (busy.bTimer)
        return 6415;
    if (busy.bCondition)
        return 6416;
    if ((state & kPostureBits) == kPostureDown)
        return 2016;
    if (!IsStateFreeForItems(state))
        return 2004;
    if (busy.bOffer)
        return 6417;
    if (!IsBagSlot(destination))
        return 6403;
    if (m_aSlots[source].nCount == 0 || m_aSlots[destination].nCount == 0)
        return 6402;
    const CTableRowRef row = FindItemTableRow(g_DataTableRegistry.GetItemTable(), to->nItemId);
    // Without a table row the kind, column 42 and variant tests are all skipped, and only the
    // source's kind decides.
    if (row.IsValid()) {
        const int32_t kind = row.GetInt(1);
        if (!((kind >= 13 && kind <= 24) || kind == 28 || kind == 32))
            return 6405;
        if (row.GetInt(42) == -1)
            return 6406;
        // A change to the look variant the item already has is refused.
        if (from->GetLookVariant() == to->GetLookVariant())
            return 6407;
    }
    return from->GetKindId() == kLookChangeKind ? 1 : 6404;
}
