/*
 * Builds the storage part of the sample data: notices for the replay stream, the own player's
 * starting codes, and the texts and tables that go with them. AddSampleStorageLine is called as
 * the run's lines go by and adds what is due at that line, so the notices follow the order of the
 * line constants: list, item, emptied slot, code change, close. The other functions return fresh
 * lists or add to containers the caller owns, and nothing is kept between calls.
 */
#include "tools/DataBuilder/Runs/SampleStorage.h"

#include "tools/DataBuilder/Runs/SampleItems.h"
#include "tools/DataWriters/Messages/PackedRunWriter.h"
#include "tools/DataWriters/Messages/ReplayStreamWriter.h"
#include "tools/DataWriters/Messages/StorageMessageWriters.h"
#include "tools/DataWriters/Tables/DataTableWriter.h"

namespace tools {

namespace {

S_STORED_ITEM_FIELDS Stored(uint8_t slot, int32_t itemId, int16_t count, uint32_t key)
{
    S_STORED_ITEM_FIELDS e;
    e.keyLow = key;
    // The high half is the same for each item, so the low half must differ to keep the keys apart;
    // the list below passes 1 to 4.
    e.keyHigh = 0x00000031;
    e.slot = slot;
    e.itemId = itemId;
    e.count = count;
    e.condition = 40;
    e.maxCondition = 50;
    return e;
}

const SampleTexts kStorageTexts3 = {
    {473, u"%s reached level %d."},
    {486, u"The storage refused: "},
    {521, u"%d / %d"},
    {1102, u"Weapon"},
    {1103, u"Shield"},
    {1104, u"Head"},
    {1105, u"Body"},
    {1106, u"Hands"},
    {1107, u"Legs"},
    {1108, u"Feet"},
    {1109, u"Neck"},
    {1110, u"Finger"},
    {1111, u"Bag"},
    {1112, u"Back"},
};

struct S_RESULT_TEXT {
    int32_t code;
    int32_t text;
    const char16_t* words;
};
// The storage's result codes and their table-4 texts; 2018 and 3082 are shown alone, the others
// after text 486.
const S_RESULT_TEXT kStorageResults[] = {
    {2018, 960, u"There is no room in the bag."},
    {3082, 961, u"There is no room in the storage."},
    {3072, 962, u"not enough money."},
    {3073, 963, u"the storage cannot hold that much money."},
};

DataRow Row(std::vector<int32_t> keys, std::vector<DataCell> cells)
{
    return DataRow{std::move(keys), std::move(cells)};
}

} // namespace

void AddSampleStorageLine(CReplayStreamWriter& w, int run, int line)
{
    if (run != kSampleStorageRun)
        return;
    // These tests are independent, not an else chain: two notices given the same line would both
    // go out, in the order written here.
    if (line == kSampleStorageListLine) {
        const std::vector<S_STORED_ITEM_FIELDS> items = {
            Stored(kSampleStorageSlots[0], kSampleHerb, kSampleStoredHerbs, 1),
            Stored(kSampleStorageSlots[1], kSampleRing, 1, 2),
            Stored(kSampleStorageSlots[2], kSampleShield, 1, 3),
            Stored(kSampleStorageSlots[3], kSamplePotion, 5, 4),
        };
        w.Received(0, WriteStorageListNotice(kSampleStorageKeeper, kSampleStoredMoney, 0,
                                             static_cast<int32_t>(items.size()), items));
    }
    // Slot 7 is not among the listed slots 0, 1, 2 and 5, so these 20 potions form a second stack
    // beside the 5 in slot 5.
    if (line == kSampleStorageItemLine)
        w.Received(0, WriteStorageItemNotice(kSampleStoragePotionSlot, kSampleStoragePotions, kSamplePotion,
                                             {0, 0, 0, 0, 0, 0, 0, 40, 50}, "", true, 1));
    // Slot 2 holds the shield from the list, so this line must come after the list's.
    if (line == kSampleStorageEmptiedLine)
        w.Received(0, WriteStorageSlotEmptiedNotice(kSampleStorageEmptiedSlot, true, 0));
    // Code and value are one byte each. Code 1 starts at 3 in SampleCodeBytes, so 4 is a rise by
    // one.
    if (line == kSampleCodeChangeLine)
        w.Received(0, CPackedRunWriter().Item(39).U8(kSampleChangedCode).U8(kSampleChangedCodeValue).Bytes());
    if (line == kSampleStorageClosedLine)
        w.Received(0, WriteStorageClosedNotice());
}

// Entry i belongs to the same code as entry i of SampleCodeBytes, so the two must change together.
// Each progress stays below its threshold in the table built below: 140 of 450 at value 3, 60 of
// 200 at value 2, 15 of 20 at value 1.
std::vector<int32_t> SampleCodeValues()
{
    std::vector<int32_t> values(18, 0);
    values[0] = 140;   // code 1
    values[1] = 60;    // code 2
    values[6] = 15;    // code 51
    return values;
}

std::vector<uint8_t> SampleCodeBytes()
{
    std::vector<uint8_t> bytes(18, 0);
    bytes[0] = 3;
    bytes[1] = 2;
    bytes[6] = 1;
    return bytes;
}

void AddStorageTexts(SampleTexts& table3, SampleTexts& table4, std::vector<TextIndexRecord>& index)
{
    table3.insert(kStorageTexts3.begin(), kStorageTexts3.end());
    for (const S_RESULT_TEXT& r : kStorageResults) {
        // A text number already in table 4 keeps its words, and its code then gets no index
        // record.
        if (!table4.emplace(r.text, r.words).second)
            continue;
        TextIndexRecord record;
        record.messageId = r.code;
        record.textNumber = r.text;
        record.kind = 2;
        index.push_back(record);
    }
}

bool AddSampleStorageTables(std::vector<std::pair<uint32_t, std::vector<uint8_t>>>& tables, std::string& error)
{
    // Thresholds by code value: column 0 the first group's, 1 the codes 101-105's, 2 the codes
    // 51-57's progress needed to reach the next value.
    DataTableSpec thresholds;
    // Value 3 gives 450, 90 and 60.
    for (int32_t value = 0; value <= 10; ++value)
        thresholds.rows.push_back(Row({value}, {DataCell::MakeInt(50 * value * value), DataCell::MakeInt(30 * value),
                                                DataCell::MakeInt(20 * value)}));
    std::vector<uint8_t> t;
    if (!WriteDataTable(thresholds, t, error))
        return false;
    // Stored as a copy, because t is used again for the names.
    tables.emplace_back(0xB0DD5D20u, t);
    // The first-group code names (column 0), also the rows the blocked-equipment texts name.
    DataTableSpec names;
    const char16_t* const kNames[6] = {u"Blade path", u"Guard path", u"Bow path", u"Staff path", u"Fist path",
                                       u"Song path"};
    for (int32_t code = 1; code <= 6; ++code)
        names.rows.push_back(Row({code}, {DataCell::MakeText(kNames[code - 1])}));
    // On failure here the threshold table has already been appended, so false does not mean that
    // tables is unchanged.
    if (!WriteDataTable(names, t, error))
        return false;
    tables.emplace_back(0x5D266BF6u, t);
    return true;
}

} // namespace tools
