// The own inventory: item information from the tables, slot addressing, merging, counting,
// swapping, removals, the item offer's take into the bag, the checks and the sort.
#include "ItemTablesFixture.h"

#include "Client/GameState/Category11State.h"
#include "Client/GameState/Category20State.h"
#include "Client/GameState/FeatureStates.h"
#include "Client/GameState/Items/ItemStorage.h"
#include "Client/GameState/Items/Inventory.h"
#include "Client/GameState/Items/ItemSlotSort.h"
#include "Client/GameState/OfferInventory.h"

#include <cwchar>
#include <string>

namespace CALYXO_TEST_FILE {

namespace {

using namespace items;

class InventoryState : public CItemFixture {};

TEST_F(InventoryState, ItemInformationComesFromTheTables)
{
    S_ITEM_INFO info;
    info.Assign(kPotion);
    EXPECT_EQ(6, info.GetKindId());
    EXPECT_TRUE(info.IsStackable());
    EXPECT_EQ(60, info.GetKindSortKey());
    EXPECT_EQ(std::wstring(L"Potion"), std::wstring(info.szName));
    EXPECT_EQ(std::wstring(), std::wstring(info.szTextA));   // the cell reads "NULL"
    info.Assign(0);
    EXPECT_EQ(0, info.nItemId);
    EXPECT_EQ(0, info.GetKindId());
    // An item whose kind row is missing keeps only its id.
    info.Assign(999);
    EXPECT_EQ(999, info.nItemId);
    EXPECT_EQ(0, info.GetKindId());
}

// The name member is filled only by its owner: a refill with Load keeps it, a fresh Assign
// empties it.
TEST_F(InventoryState, LoadKeepsTheNameMemberThatAssignEmpties)
{
    S_ITEM_INFO info;
    info.Assign(kPotion);
    std::wcscpy(info.szShortText, L"Marked");
    info.anShortWords[0] = 7;
    info.anShortWords[1] = 9;
    info.Load(kPotion);
    EXPECT_EQ(std::wstring(L"Marked"), std::wstring(info.szShortText));
    EXPECT_EQ(7, info.anShortWords[0]);
    EXPECT_EQ(9, info.anShortWords[1]);
    EXPECT_EQ(std::wstring(L"Potion"), std::wstring(info.szName));
    info.Assign(kPotion);
    EXPECT_EQ(std::wstring(), std::wstring(info.szShortText));
    EXPECT_EQ(0, info.anShortWords[0]);
    EXPECT_EQ(0, info.anShortWords[1]);
}

TEST_F(InventoryState, PagesAndPlacesMapToSlots)
{
    struct Case { int32_t page, place, slot; };
    for (const Case& c : {Case{0, 0, 11}, Case{2, 19, 70}, Case{3, 0, CInventory::kNoSlot}, Case{4, 15, 15},
                          Case{1, 5, 36}})
        EXPECT_EQ(c.slot, CInventory::SlotOfPlace(c.page, c.place)) << c.page << "/" << c.place;
}

TEST_F(InventoryState, MergingThirtyIntoEightyMovesNineteen)
{
    struct Case { int32_t source, destination, n, limit, sourceAfter, destinationAfter; };
    for (const Case& c : {Case{30, 80, 30, 99, 11, 99}, Case{10, 20, 10, 99, 0, 30}, Case{40, 980, 40, 999, 21, 999},
                          Case{50, 60, 50, 99, 11, 99}}) {
        int32_t source = c.source, destination = c.destination;
        MergeItemStack(source, destination, c.n, c.limit);
        EXPECT_EQ(c.sourceAfter, source);
        EXPECT_EQ(c.destinationAfter, destination);
    }
    Put(11, kPotion, 30);
    Put(12, kPotion, 80);
    EXPECT_EQ(1, Inventory().SplitOrMerge(11, 12, 30));
    EXPECT_EQ(11, Inventory().GetSlot(11).nCount);
    EXPECT_EQ(99, Inventory().GetSlot(12).nCount);
}

TEST_F(InventoryState, CountItemIgnoresEquipmentAndClosedPages)
{
    Put(0, kPotion, 5);
    Put(11, kPotion, 7);
    Put(31, kPotion, 9);
    EXPECT_EQ(7, Inventory().CountItem(kPotion));
    Put(9, kBag, -1);
    EXPECT_EQ(16, Inventory().CountItem(kPotion));
    EXPECT_EQ(1, Inventory().CountOccupied(1));
    EXPECT_EQ(0, Inventory().CountOccupied(2));
}

TEST_F(InventoryState, ExchangingASlotMarkedTwoLeavesNoMark)
{
    Put(11, kPotion, 3, 2);
    Put(12, kHerb, 4, 2);
    Inventory().SwapSlots(11, 12);
    EXPECT_EQ(kHerb, Inventory().GetSlot(11).ItemId());
    EXPECT_EQ(0, Inventory().GetSlot(11).nMark);
    EXPECT_EQ(0, Inventory().GetSlot(12).nMark);
}

TEST_F(InventoryState, RemovingOneSingleItemEmptiesTheSlotAndTwoIsRefused)
{
    struct Case { int32_t count, result, countAfter; };
    for (const Case& c : {Case{2, 0, -1}, Case{1, 1, 0}}) {
        Put(11, kSword, -1);
        S_ITEM_REMOVAL removal;
        removal.nPage = 0;
        removal.nPlace = 0;
        removal.nCount = c.count;
        EXPECT_EQ(c.result, Inventory().ApplyRemoveNotice(removal));
        EXPECT_EQ(c.countAfter, Inventory().GetSlot(11).nCount);
    }
}

TEST_F(InventoryState, UsingAPotionStartsItsCooldownGroup)
{
    Put(11, kPotion, 5);
    S_ITEM_REMOVAL removal;
    removal.nCount = 1;
    removal.nReason = 1;
    EXPECT_EQ(1, Inventory().ApplyRemoveNotice(removal));
    EXPECT_EQ(4, Inventory().GetSlot(11).nCount);
    float left = 0.0f;
    EXPECT_EQ(1, Inventory().GetCooldownLeft(11, left));
    EXPECT_FLOAT_EQ(30.0f, left);
    EXPECT_EQ(2014, Inventory().CheckUse(11));
    Inventory().TickCooldowns(31.0f);
    EXPECT_EQ(1, Inventory().CheckUse(11));
}

TEST_F(InventoryState, AnOfferEntryOfFiftyFillsTheStackOfSixtyThenAFreeSlot)
{
    Put(11, kPotion, 60);
    Put(12, kHerb, 3);
    IOfferInventory* previous = InstallOfferInventory(&Inventory());
    CCategory20State& offer = task->GetFeatureStates().m_Category20;
    S_OFFER_LISTING listing;
    listing.nSourceId = 9;
    listing.anItemIds[0] = kPotion;
    listing.anCounts[0] = 50;
    offer.SetEntries(listing);
    EXPECT_EQ(CCategory20State::kAllTaken, offer.TakeEntry(0));
    EXPECT_EQ(99, Inventory().GetSlot(11).nCount);
    EXPECT_EQ(kPotion, Inventory().GetSlot(13).ItemId());
    EXPECT_EQ(11, Inventory().GetSlot(13).nCount);
    InstallOfferInventory(previous);
}

TEST_F(InventoryState, EquipAndUnequipChecksRefuseWithTheirCodes)
{
    int32_t a = 0, b = 0;
    Put(11, kSword, -1);   // equip class 1
    Put(12, kShield, -1);  // equip class 2
    EXPECT_EQ(2048, Inventory().CheckEquip(11, 1, a, b));
    EXPECT_EQ(1, Inventory().CheckEquip(11, 3, a, b));
    EXPECT_EQ(1, Inventory().CheckEquip(12, 1, a, b));
    EXPECT_EQ(2033, Inventory().CheckEquip(5, 1, a, b));
    Inventory().EditSlot(11)->nLock = 1;
    EXPECT_EQ(2046, Inventory().CheckEquip(11, 0, a, b));
    Inventory().EditSlot(11)->nLock = 0;
    // With an item in slot 1, the slot-0 item cannot go to an empty bag slot.
    Put(0, kSword, -1);
    Put(1, kShield, -1);
    EXPECT_EQ(2053, Inventory().CheckUnequip(0, 20, a, b));
    // The bag in slot 9 with an item in its page, then with an empty page moved into it.
    Put(9, kBag, -1);
    Put(31, kHerb, 2);
    EXPECT_EQ(2050, Inventory().CheckUnequip(9, 20, a, b));
    Inventory().EditSlot(31)->Empty();
    EXPECT_EQ(2049, Inventory().CheckUnequip(9, 40, a, b));
    // A herb's kind has no cooldown group: it cannot be used.
    Put(13, kHerb, 2);
    EXPECT_EQ(2000, Inventory().CheckUse(13));
    EXPECT_EQ(1, Inventory().CheckMove(13, 14, 1));
    EXPECT_EQ(2044, Inventory().CheckMove(13, 14, 5));
    EXPECT_EQ(2000, Inventory().CheckCount(13, -1));
}

// The features that keep items busy: an exchange or offered list, offered entries of category 20,
// the open storage, a condition of 25001..25999 on the own actor and the running category-37
// timer. Each refuses a combination with 5802 and a look change with its own code; where two are
// busy, each check names the one it tests first.
TEST_F(InventoryState, BusyFeaturesRefuseCombinationsAndLookChangesInTheirOrder)
{
    enum : int { EXCHANGE = 1, OFFER = 2, STORAGE = 4, CONDITION = 8, TIMER = 16 };
    Put(11, kPotion, 5);
    Inventory().EditSlot(11)->pItem->anBytes[2] = 4;      // a combination code
    Put(12, kMaterial, 3);
    Put(13, kSword, -1);
    Inventory().EditSlot(13)->pItem->anValues[39] = 3;   // room for a combination
    IOfferInventory* previous = InstallOfferInventory(&Inventory());
    CCategory11State& exchange = task->GetCategory11State();
    CFeatureStates& features = task->GetFeatureStates();
    auto setBusy = [&](int busy) {
        exchange.Clear();
        if (busy & EXCHANGE) {
            exchange.SetInvitation(0x01000077u);
            exchange.AnswerInvitation(1);
        }
        features.m_Category20.ClearEntries();
        if (busy & OFFER) {
            S_OFFER_LISTING listing;
            listing.nSourceId = 9;
            listing.anItemIds[0] = kHerb;
            listing.anCounts[0] = 1;
            features.m_Category20.SetEntries(listing);
        }
        task->GetItemStorage().SetOpen(busy & STORAGE ? 1 : 0);
        own->m_Conditions.Clear();
        if (busy & CONDITION)
            own->m_Conditions.Add(0, 25001, 1, 10);
        features.m_Category37.m_nRunning = busy & TIMER ? 1 : 0;
    };
    const struct {
        const char* what;
        int busy;
        int32_t combine;      // use and combination of the item with a combination code
        int32_t materialUse;  // use of the kind-59 material
        int32_t lookChange;
    } cases[] = {
        {"nothing busy", 0, 1, 1, 6405},
        {"exchange", EXCHANGE, 5802, 6414, 6414},
        {"offered entries", OFFER, 5802, 6417, 6417},
        {"storage", STORAGE, 5802, 6413, 6413},
        {"condition", CONDITION, 5802, 6416, 6416},
        {"category-37 timer", TIMER, 5802, 6415, 6415},
        {"exchange and storage", EXCHANGE | STORAGE, 5802, 6414, 6414},
        {"offered entries and storage", OFFER | STORAGE, 5802, 6417, 6413},
        {"timer and condition", TIMER | CONDITION, 5802, 6416, 6415},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setBusy(c.busy);
        ASSERT_EQ(c.busy & EXCHANGE ? true : false, exchange.IsActive());
        EXPECT_EQ(c.combine, Inventory().CheckUse(11));
        EXPECT_EQ(c.combine, Inventory().CheckItemCombine(11, 13));
        EXPECT_EQ(c.materialUse, Inventory().CheckUse(12));
        EXPECT_EQ(c.lookChange, Inventory().CheckLookChange(12, 13));
    }
    setBusy(0);
    InstallOfferInventory(previous);
}

// Without a combination table row the column test is skipped, but an equipment slot still cannot
// take the combination.
TEST_F(InventoryState, ACombinationIntoAnEquipmentSlotIsRefusedWithoutATableRow)
{
    Put(11, kPotion, 5);
    Inventory().EditSlot(11)->pItem->anBytes[2] = 4;
    Put(2, kSword, -1);
    Inventory().EditSlot(2)->pItem->anValues[39] = 3;
    EXPECT_EQ(5811, Inventory().CheckItemCombine(11, 2));
}

TEST_F(InventoryState, QuickSlotsTakeEntriesZeroToThree)
{
    struct Case { uint32_t slot, entry; int32_t result; };
    for (const Case& c : {Case{12, 0, 1}, Case{12, 4, 0}, Case{71, 1, 0}, Case{70, 3, 1}})
        EXPECT_EQ(c.result, Inventory().SetRegisteredSlot(c.slot, c.entry));
    EXPECT_EQ(1, Inventory().SwapRegisteredSlots(0, 3));
    EXPECT_EQ(70, Inventory().GetRegisteredSlot(0));
}

TEST_F(InventoryState, InspectedEquipmentGoesIntoItsOwnSlots)
{
    CInventory::S_INSPECTED_ENTRY entries[2];
    entries[0].nSlot = 0;
    entries[0].nItemId = kSword;
    entries[0].nCount = -1;
    entries[1].nSlot = 10;
    entries[1].nItemId = kBag;
    entries[1].nCount = -1;
    Inventory().LoadInspectedEquipment(0x01000007u, 1, 0, entries, 2);
    int32_t flag0 = 0, flag1 = 0;
    const S_ITEM_SLOT* inspected = Inventory().GetInspectedEquipment(flag0, flag1);
    EXPECT_EQ(kSword, inspected[0].ItemId());
    EXPECT_EQ(kBag, inspected[10].ItemId());
    EXPECT_EQ(0, flag1);
    // The own slots stay as they were.
    EXPECT_EQ(0, Inventory().GetSlot(10).nCount);
}

TEST_F(InventoryState, TheSortOrdersByKindThenIdThenCount)
{
    // Relative to start: positions 2, 0, 1 hold the first, second and third in order.
    S_ITEM_SLOT slots[3];
    slots[0].pItem = MakeItem(kPotion);
    slots[0].nCount = 99;
    slots[1].pItem = MakeItem(kPotion);
    slots[1].nCount = 30;
    slots[2].pItem = MakeItem(kSword);
    slots[2].nCount = -1;
    uint8_t list[3] = {};
    EXPECT_TRUE(SortItemSlots(list, 0, 3, slots));
    EXPECT_EQ((std::vector<uint8_t>{2, 2, 2}), std::vector<uint8_t>(list, list + 3));
    // Applying the list sorts them; sorting again moves nothing and lists each own position.
    for (int32_t i = 0; i < 3; ++i)
        SwapItemSlots(slots[i], slots[list[i]]);
    EXPECT_EQ(kSword, slots[0].ItemId());
    EXPECT_EQ(99, slots[1].nCount);
    EXPECT_EQ(30, slots[2].nCount);
    EXPECT_FALSE(SortItemSlots(list, 0, 3, slots));
    EXPECT_EQ((std::vector<uint8_t>{0, 1, 2}), std::vector<uint8_t>(list, list + 3));
    EXPECT_FALSE(SortItemSlots(list, 0, 1, slots));
}

} // namespace

}  // namespace CALYXO_TEST_FILE
