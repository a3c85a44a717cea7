#include "tools/DataBuilder/Runs/SampleItems.h"

#include "tools/DataWriters/Messages/InventoryMessageWriters.h"
#include "tools/DataWriters/Messages/ReplayStreamWriter.h"
#include "tools/DataWriters/Messages/TargetMessageWriters.h"
#include "tools/DataWriters/Messages/WorldMessageWriters.h"
#include "tools/DataWriters/Tables/ItemTableWriters.h"

namespace tools {

namespace {

// Item kinds: the kind id is the item id's kind column.
constexpr int32_t kSwordKind = 1;
constexpr int32_t kShieldKind = 2;
constexpr int32_t kCapKind = 3;
constexpr int32_t kArmourKind = 4;
constexpr int32_t kBagKind = 5;
constexpr int32_t kPotionKind = 6;
constexpr int32_t kHerbKind = 56;
constexpr int32_t kRingKind = 7;
constexpr int32_t kCondition = 100;

S_ITEM_ROW_DESC Item(int32_t id, int32_t icon, int32_t kind, int32_t look, int32_t stackable = 0)
{
    S_ITEM_ROW_DESC item;
    item.itemId = id;
    item.icon = icon;
    item.kindId = kind;
    item.stackable = stackable;
    item.lookId = look;
    item.condition = stackable ? 0 : kCondition;
    // Everything but the bag may be sold on a trade grid.
    item.tradeFlag = id == kSampleBag ? 0 : 1;
    return item;
}

// An item list entry: instance key, count, slot, item id, condition and its maximum, look id.
InventoryEntry ListEntry(uint8_t slot, int32_t itemId, int32_t look, int16_t count = 1)
{
    InventoryEntry e;
    e.value0Low = 0x1000u + static_cast<uint32_t>(itemId) * 16u + slot;
    e.value1 = count;
    e.slot = slot;
    e.itemId = itemId;
    e.value3 = kCondition;
    e.value4 = kCondition;
    e.value5 = look;
    return e;
}

S_BAG_ITEM_DESC BagItem(uint8_t page, uint8_t index, int32_t itemId, int16_t count)
{
    S_BAG_ITEM_DESC item;
    item.keyLow = 0x2000u + static_cast<uint32_t>(itemId) * 16u + index;
    item.page = page;
    item.index = index;
    item.count = count;
    item.itemId = itemId;
    item.values[6] = kCondition;   // the condition
    item.values[7] = kCondition;   // its maximum
    return item;
}

S_ITEM_ROW_DESC SwordRow()
{
    S_ITEM_ROW_DESC sword = Item(kSampleSword, 1, kSwordKind, 1);
    sword.value6 = 120;
    sword.stats[1] = 25;    // speed 2.5
    sword.stats[2] = 12;    // attack 12 - 18
    sword.stats[3] = 6;
    sword.stats[6] = 3;     // strength
    sword.stats[11] = 15;   // block 1.5
    sword.effectKey = kSampleSwordEffect;
    sword.effectArgs[0] = 5;
    return sword;
}

S_ITEM_ROW_DESC PotionRow()
{
    S_ITEM_ROW_DESC potion = Item(kSamplePotion, 6, kPotionKind, 0, 1);
    potion.stats[2] = 110;  // attack +10 %
    potion.stats[12] = 95;  // hit rate -5 %
    potion.effectKey = kSamplePotionEffect;
    potion.effectArgs[0] = 25;
    return potion;
}

// The long item notice of an item the list already gave, with the instance values its item row
// holds: value 7 (column 6), the condition and its maximum (column 36), the effect arguments
// and key (values 15..19: columns 38..41 and 37), the stat columns 18..21, 23..29, 22, 30 and 31
// (values 22..35) and the enchant value (value 29 of the record).
std::vector<uint8_t> LongDetailsNotice(const S_ITEM_ROW_DESC& row, uint8_t page, uint8_t index, uint8_t listSlot,
                                       int16_t count, int32_t enchant)
{
    S_BAG_ITEM_DESC item;
    item.keyLow = 0x1000u + static_cast<uint32_t>(row.itemId) * 16u + listSlot;
    item.page = page;
    item.index = index;
    item.count = count;
    item.itemId = row.itemId;
    item.values[0] = row.value6;
    item.values[6] = row.condition;
    item.values[7] = row.condition;
    std::vector<int32_t> more(19, 0);
    for (int k = 0; k < 4; ++k)
        more[k] = row.effectArgs[k];
    more[4] = row.effectKey;
    for (int c = 1; c <= 4; ++c)
        more[5 + (c - 1)] = row.stats[c];        // values 22..25
    for (int c = 6; c <= 12; ++c)
        more[9 + (c - 6)] = row.stats[c];        // values 26..32
    more[16] = row.stats[5];                     // value 33
    more[17] = row.stats[13];                    // value 34
    more[18] = row.stats[14];                    // value 35
    return WriteLongItemNotice(item, more, enchant, 0);
}

} // namespace

void AddSampleItemRows(DataTableSpec& items)
{
    S_ITEM_ROW_DESC bag = Item(kSampleBag, 5, kBagKind, 0);
    bag.bagCapacity = 8;
    // The stat columns the tooltips show (stats[c] is column 17 + c): worn items hold plain
    // values, the potion and the herb percentages (100 = no change); the sword and the potion
    // link an effect row.
    const S_ITEM_ROW_DESC sword = SwordRow();
    S_ITEM_ROW_DESC shield = Item(kSampleShield, 2, kShieldKind, 2);
    shield.value6 = 80;
    shield.stats[4] = 8;    // defence
    shield.stats[8] = 4;    // agility
    shield.stats[9] = -2;   // spirit
    shield.stats[13] = -5;  // a negative life bonus shows no row
    S_ITEM_ROW_DESC cap = Item(kSampleCap, 3, kCapKind, 5);
    cap.stats[5] = 2;       // armour
    cap.stats[12] = 5;      // hit rate 0.5
    S_ITEM_ROW_DESC armour = Item(kSampleArmour, 4, kArmourKind, 6);
    armour.stats[4] = 20;
    armour.stats[7] = -5;   // critical -0.5
    armour.stats[14] = 10;  // mana
    const S_ITEM_ROW_DESC potion = PotionRow();
    S_ITEM_ROW_DESC herb = Item(kSampleHerb, 7, kHerbKind, 0, 1);
    herb.stats[6] = 105;    // strength +5 %
    herb.combination = 1;   // combines with equipment of class set 1
    S_ITEM_ROW_DESC ring = Item(kSampleRing, 8, kRingKind, 0);
    ring.stats[0] = 2;      // luck
    ring.stats[10] = 3;     // reach
    ring.stats[13] = 15;    // life
    const S_ITEM_ROW_DESC rows[] = {sword, shield, cap, armour, bag, potion, herb, ring};
    for (const S_ITEM_ROW_DESC& row : rows)
        items.rows.push_back(ItemRow(row));
}

bool AddSampleItemTables(std::vector<std::pair<uint32_t, std::vector<uint8_t>>>& tables, std::string& error)
{
    // Kinds: equip class, kind code, cooldown group and its length, sort key.
    DataTableSpec kinds;
    const S_ITEM_KIND_ROW_DESC kindRows[] = {
        {kSwordKind, 1, 1, 0, 0, 10},  {kShieldKind, 2, 2, 0, 0, 20}, {kCapKind, 3, 9, 0, 0, 30},
        {kArmourKind, 5, 10, 0, 0, 40}, {kBagKind, 9, 0, 0, 0, 50},   {kPotionKind, 0, 0, 1, 30, 60},
        {kRingKind, 6, 0, 0, 0, 45},    {kHerbKind, 0, 0, 0, 0, 70},
    };
    for (const S_ITEM_KIND_ROW_DESC& kind : kindRows)
        kinds.rows.push_back(ItemKindRow(kind));
    DataTableSpec texts;
    texts.rows = {ItemTextRow(kSampleSword, u"Sword", u"A plain blade.", u"Sharp"),
                  ItemTextRow(kSampleShield, u"Shield", u"A round shield.", u"Sturdy"),
                  ItemTextRow(kSampleCap, u"Cap", u"A leather cap.", u"Light"),
                  ItemTextRow(kSampleArmour, u"Armour", u"Ring mail.", u"Heavy"),
                  ItemTextRow(kSampleBag, u"Bag", u"Eight more places.", u"Roomy"),
                  ItemTextRow(kSamplePotion, u"Potion", u"NULL", u"Restoring"),
                  ItemTextRow(kSampleHerb, u"Herb", u"A healing herb.", u"Fresh"),
                  ItemTextRow(kSampleRing, u"Ring", u"A copper ring.", u"Plain")};
    DataTableSpec kindNames;
    kindNames.rows = {KindNameRow(kSwordKind, u"Blade"),   KindNameRow(kShieldKind, u"Shield"),
                      KindNameRow(kCapKind, u"Headgear"), KindNameRow(kArmourKind, u"Armour"),
                      KindNameRow(kBagKind, u"Bag"),      KindNameRow(kPotionKind, u"Potion"),
                      KindNameRow(kRingKind, u"Ring"),    KindNameRow(kHerbKind, u"Herb")};
    // Equipment codes: no kind code asks for an own code value.
    DataTableSpec codes;
    for (int32_t code = 1; code <= 10; ++code)
        codes.rows.push_back({{code}, {DataCell::MakeInt(0)}});
    // The effect rows items link by column 37: name, then a description formatted with the
    // item's columns 38..41.
    DataTableSpec effects;
    effects.rows = {{{kSampleSwordEffect}, {DataCell::MakeText(u"Keen edge"), DataCell::MakeText(u"Cuts %d deeper.")}},
                    {{kSamplePotionEffect},
                     {DataCell::MakeText(u"Restoration"), DataCell::MakeText(u"Restores %d life over time.")}}};
    // Class sets by combination code (item column 33): columns 0..9 name the equipment classes
    // a combination fits and the classes an item's tooltip lists. Set 1 (the herb's) fits
    // classes 1, 2 and 4 (columns 0, 1 and 3).
    DataTableSpec classSets;
    classSets.rows = {{{1}, {DataCell::MakeInt(1), DataCell::MakeInt(1), DataCell::MakeInt(0), DataCell::MakeInt(1),
                             DataCell::MakeInt(0), DataCell::MakeInt(0), DataCell::MakeInt(0), DataCell::MakeInt(0),
                             DataCell::MakeInt(0), DataCell::MakeInt(0)}}};
    // The names of the enchant values (item column 42) the enchant results and boxes show.
    DataTableSpec enchantNames;
    enchantNames.rows = {{{1}, {DataCell::MakeText(u"Honed")}},
                         {{2}, {DataCell::MakeText(u"Tempered")}},
                         {{3}, {DataCell::MakeText(u"Masterwork")}}};
    const std::pair<uint32_t, const DataTableSpec*> specs[] = {
        {0xAF162A77u, &kinds},     {0x8D04AE52u, &texts}, {0xBA828F1Au, &kindNames},
        {0x8F1055BFu, &codes},     {0x4C99D785u, &effects}, {0x232FEA4Du, &classSets},
        {0xEC37AF07u, &enchantNames}};
    for (const auto& spec : specs) {
        std::vector<uint8_t> image;
        if (!WriteDataTable(*spec.second, image, error))
            return false;
        tables.emplace_back(spec.first, image);
    }
    return true;
}

void AddSampleItemRecords(CReplayStreamWriter& w, int run)
{
    // The equipment: sword, shield, armour, and the bag in slot 9 (opening eight places of page 2).
    w.Received(0, WriteInventoryListReply(43, 0, 1, 1,
                                     {ListEntry(0, kSampleSword, 1), ListEntry(1, kSampleShield, 2),
                                      ListEntry(4, kSampleArmour, 6), ListEntry(9, kSampleBag, 0)}));
    // Bag page 1: potions 30 and 99, herbs 12; page 2: the ring.
    w.Received(0, WriteInventoryListReply(44, 0, 1, 1,
                                     {ListEntry(0, kSamplePotion, 0, 30), ListEntry(1, kSamplePotion, 0, 99),
                                      ListEntry(2, kSampleHerb, 0, 12)}));
    w.Received(0, WriteInventoryListReply(45, 0, 1, 1, {ListEntry(0, kSampleRing, 0)}));
    // In one run the server follows the lists with the long details of the sword (worn, slot 0,
    // with the first enchant value) and of the first potion stack, so that their tooltips are
    // full wherever they are shown.
    if (run == kSampleItemDetailsRun) {
        w.Received(0, LongDetailsNotice(SwordRow(), 4, 0, 0, 1, kSampleSwordEnchant));
        w.Received(0, LongDetailsNotice(PotionRow(), 0, 0, 0, 30, 0));
    }
    // A herb arrives from a source of kind 1, a potion is used (reason 1 starts its cooldown),
    // three items arrive together and a sword's condition drops.
    S_BAG_ITEM_DESC herbs = BagItem(0, 2, kSampleHerb, 15);
    w.Received(0, WriteLongItemNotice(herbs, {}, 0, 1));
    w.Received(0, WriteItemRemovalNotice(0, 0, 1, 1));
    w.Received(0, WriteItemGroupNotice(3, {BagItem(0, 3, kSampleHerb, 2), BagItem(0, 4, kSampleRing, 1),
                                           BagItem(1, 1, kSampleHerb, 3)},
                                       2));
    w.Received(0, WriteItemConditionNotice(4, 0, 90, 100));
}

void AddSampleCapChange(CReplayStreamWriter& w, uint32_t talkerId, int line)
{
    if (line == kSampleCapOffLine)
        w.Received(0, WriteEquipmentChangeNotice(static_cast<int32_t>(talkerId), kSampleCap, 0, 1, kSampleCapSlot));
    if (line == kSampleCapOnLine)
        w.Received(0, WriteEquipmentChangeNotice(static_cast<int32_t>(talkerId), kSampleCap, 0, 0, kSampleCapSlot));
}

void AddSampleItemOffer(CReplayStreamWriter& w, uint32_t sourceId)
{
    // 80 potions: 70 fill the stack of 29 left after the use, the stack of 99 takes none, and the
    // other 10 go into the first free place.
    w.Received(0, WriteOfferListNotice(23, static_cast<int32_t>(sourceId), {kSamplePotion}, {80}, {0}));
}

} // namespace tools
