// Golden images of the item storage's records of categories 11 and 138, written by hand field by
// field, produced byte for byte by the writers and the request encoder and read back by the
// program's decoders, with the optional tails and the list's count limit.
#include "GoldenRecords.h"

#include "Client/Net/Messages/Category11.h"
#include "Client/Net/Messages/Category138.h"
#include "tools/DataWriters/Messages/StorageMessageWriters.h"

#include <string>

namespace CALYXO_TEST_FILE {

using golden::Bytes;
using golden::Decoded;
using golden::DecodedOnHeap;
using golden::Encoded;
using golden::SameBytes;

namespace {

// Makes a request with its serial set; the caller fills in the remaining fields. Nothing but the
// serial is passed, so the category and id bytes of the expected image, such as 0B 17 for 11/23,
// have to follow from the type R.
template <class R>
R NewRequest(uint16_t serial)
{
    R record;
    ConstructRecord(record, serial);
    return record;
}

// Head is taken by value, so the caller's image stays as it was and can be compared again after a
// longer one is built from it.
Bytes Join(Bytes head, const Bytes& tail)
{
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// The writer's input for the entry that HerbsEntry spells out in bytes; the two must change
// together. The values all differ, so two swapped fields show up as a byte mismatch.
tools::S_STORED_ITEM_FIELDS Herbs(bool withPair)
{
    tools::S_STORED_ITEM_FIELDS e;
    e.keyLow = 0x00000011;
    e.keyHigh = 0x00000002;
    e.count = 250;
    e.slot = 3;
    e.itemId = 0x0001E241;
    // From here the writer's names meet the decoder's numbered ones: condition is value1,
    // maxCondition value2, lookId value3, lookValue value4, lookVariant value5, filled value6 and
    // capacity value7.
    e.condition = 5;
    e.maxCondition = 6;
    e.lookId = 7;
    e.lookValue = 8;
    e.lookVariant = 9;
    // The pair's two values below are set even when this is false; the writer then has to leave
    // them out of the entry.
    e.withPair = withPair;
    e.filled = 10;
    e.capacity = 11;
    return e;
}

// The herbs' entry as the Part lays it out, with or without the last pair.
Bytes HerbsEntry(bool withPair)
{
    // Numbers go high byte first: 250 is 00 FA. The part without the pair is 32 bytes long.
    Bytes entry = {
        0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x11,   // +0 item key, high word first
        0x00, 0xFA,                                       // +8 count 250
        0x03,                                             // +10 storage slot 3
        0x00, 0x01, 0xE2, 0x41,                           // +11 item id
        0x00, 0x00, 0x00, 0x05,                           // +15 value1
        0x00, 0x00, 0x00, 0x06,                           // +19 value2
        0x00, 0x00, 0x00, 0x07,                           // +23 value3
        0x00, 0x00, 0x00, 0x08,                           // +27 value4
        0x09,                                             // +31 value5 (byte)
    };
    // The pair brings the entry to 40 bytes. No byte before it tells whether it follows, so a
    // reader can only go by the bytes that are left.
    if (withPair)
        entry = Join(entry, {0x00, 0x00, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x0B});   // +32 value6, +36 value7
    return entry;
}

} // namespace

// Each image is checked against two producers, the program's encoder and the test tools' writer,
// so a layout error in either one fails. The layout is category, id, 16-bit serial, then two
// 32-bit values: 12 bytes.
TEST(StorageGolden, PairRequestsBothWays)
{
    const Bytes money = {0x0B, 0x17, 0x00, 0x05, 0x00, 0x00, 0x00, 0x2A, 0x00, 0x00, 0x03, 0xE8};   // 11/23: 42, 1000
    S_REQ_11_23 r23 = NewRequest<S_REQ_11_23>(5);
    r23.value1 = 42;
    r23.value2 = 1000;
    EXPECT_TRUE(SameBytes(money, Encoded(r23)));
    EXPECT_TRUE(SameBytes(money, tools::WriteStoragePairRequest(23, 5, 42, 1000)));

    const Bytes details = {0x0B, 0x1F, 0x00, 0x06, 0x00, 0x00, 0x00, 0x2A, 0x00, 0x00, 0x00, 0x04};   // 11/31: slot 4
    S_REQ_11_31 r31 = NewRequest<S_REQ_11_31>(6);
    r31.value1 = 42;
    r31.value2 = 4;
    EXPECT_TRUE(SameBytes(details, Encoded(r31)));
    EXPECT_TRUE(SameBytes(details, tools::WriteStoragePairRequest(31, 6, 42, 4)));
}

// Put and take carry the same five values in a different order: put has index and page before the
// storage slot, take has the slot first. The page is 16 bits wide, so in the put request the
// fields after it sit at +14 and +18, off any 4-byte boundary.
TEST(StorageGolden, ItemRequestsBothWays)
{
    const Bytes put = {
        0x0B, 0x1A, 0x00, 0x07,   // 11/26, serial 7
        0x00, 0x00, 0x00, 0x2A,   // +4 value1
        0x00, 0x00, 0x00, 0x02,   // +8 index 2
        0x00, 0x01,               // +12 page 1
        0x00, 0x00, 0x00, 0x09,   // +14 storage slot 9
        0x00, 0x00, 0x00, 0x03,   // +18 count 3
    };
    S_REQ_11_26 r26 = NewRequest<S_REQ_11_26>(7);
    r26.value1 = 42;
    r26.index = 2;
    r26.page = 1;
    r26.storageSlot = 9;
    r26.count = 3;
    EXPECT_TRUE(SameBytes(put, Encoded(r26)));
    EXPECT_TRUE(SameBytes(put, tools::WriteStoragePutRequest(7, 42, 2, 1, 9, 3)));

    const Bytes take = {
        0x0B, 0x1C, 0x00, 0x08,   // 11/28, serial 8
        0x00, 0x00, 0x00, 0x2A,   // +4 value1
        0x00, 0x00, 0x00, 0x09,   // +8 storage slot 9
        0x00, 0x00, 0x00, 0x02,   // +12 index 2
        0x00, 0x01,               // +16 page 1
        0x00, 0x00, 0x00, 0x03,   // +18 count 3
    };
    S_REQ_11_28 r28 = NewRequest<S_REQ_11_28>(8);
    r28.value1 = 42;
    r28.storageSlot = 9;
    r28.index = 2;
    r28.page = 1;
    r28.count = 3;
    EXPECT_TRUE(SameBytes(take, Encoded(r28)));
    EXPECT_TRUE(SameBytes(take, tools::WriteStorageTakeRequest(8, 42, 9, 2, 1, 3)));

    // A move stays inside the storage, so it has two slots and a count but no page: 4 + 4 * 4 = 20
    // bytes.
    const Bytes move = {0x0B, 0x1E, 0x00, 0x09, 0x00, 0x00, 0x00, 0x2A, 0x00, 0x00, 0x00, 0x01,
                        0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x05};   // 11/30: 1 -> 2, 5
    S_REQ_11_30 r30 = NewRequest<S_REQ_11_30>(9);
    r30.value1 = 42;
    r30.fromSlot = 1;
    r30.toSlot = 2;
    r30.count = 5;
    EXPECT_TRUE(SameBytes(move, Encoded(r30)));
    EXPECT_TRUE(SameBytes(move, tools::WriteStorageMoveRequest(9, 42, 1, 2, 5)));

    const Bytes close = {0x0B, 0x21, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x2A};   // 11/33
    S_REQ_11_33 r33 = NewRequest<S_REQ_11_33>(10);
    r33.value1 = 42;
    EXPECT_TRUE(SameBytes(close, Encoded(r33)));
    EXPECT_TRUE(SameBytes(close, tools::WriteStorageCloseRequest(10, 42)));
}

// The order request carries at most 50 bytes: two go out with their count; 51 leave it empty.
TEST(StorageGolden, OrderRequestKeepsAtMostFiftyBytes)
{
    // One length byte at +4, then that many order bytes: 4 + 1 + 2 = 7 bytes.
    const Bytes two = {0x0B, 0x22, 0x00, 0x0B, 0x02, 0x01, 0x00};
    S_REQ_11_34 r = NewRequest<S_REQ_11_34>(11);
    r.order.length = 2;
    r.order.data[0] = 1;
    r.order.data[1] = 0;
    EXPECT_TRUE(SameBytes(two, Encoded(r)));
    EXPECT_TRUE(SameBytes(two, tools::WriteStorageOrderRequest(11, {1, 0})));

    // An empty order still writes its length byte, so the request is 5 bytes long, not 4.
    const Bytes empty = {0x0B, 0x22, 0x00, 0x0C, 0x00};
    EXPECT_TRUE(SameBytes(empty, tools::WriteStorageOrderRequest(12, {})));
}

// The reply may stop after its text or go on with two more 32-bit values. Both forms have to
// decode, and the missing values read as 0.
TEST(StorageGolden, DetailsReplyEndingAfterItsTextKeepsValuesSixAndSeven)
{
    const Bytes shortReply = {
        0x0B, 0x1F, 0x00, 0x0D, 0x00, 0x01,   // 11/31, serial 13, status 1
        0x00, 0x00, 0x00, 0x01,               // +6 value1
        0x00, 0x00, 0x00, 0x02,               // +10 value2
        0x00, 0x00, 0x00, 0x03,               // +14 value3
        0x00, 0x00, 0x00, 0x04,               // +18 value4
        0x00, 0x00, 0x00, 0x05,               // +22 value5
        0x02, 'o', 'k',                       // +26 text
    };
    EXPECT_TRUE(SameBytes(shortReply, tools::WriteStorageDetailsReply(13, 1, {1, 2, 3, 4, 5}, "ok", false)));
    const S_RES_11_31 r = Decoded<S_RES_11_31>(shortReply);
    EXPECT_EQ(1, r.status);
    EXPECT_EQ(5, r.values[4]);
    EXPECT_STREQ("ok", r.text.text);
    EXPECT_EQ(0, r.values[5]);
    EXPECT_EQ(0, r.values[6]);

    // The tail follows the text, so its offset moves with the text's length: 26 + 1 + 2 = 29 for
    // "ok".
    const Bytes withTail = Join(shortReply, {0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00, 0x07});
    EXPECT_TRUE(SameBytes(withTail, tools::WriteStorageDetailsReply(13, 1, {1, 2, 3, 4, 5, 6, 7}, "ok", true)));
    const S_RES_11_31 full = Decoded<S_RES_11_31>(withTail);
    EXPECT_EQ(6, full.values[5]);
    EXPECT_EQ(7, full.values[6]);

    // 0x0BE4 is 3044. The reply is only its six-byte head, and the status must still be readable
    // from it.
    const Bytes refused = {0x0B, 0x1F, 0x00, 0x0E, 0x0B, 0xE4};   // status 3044, nothing after it
    EXPECT_TRUE(SameBytes(refused, tools::WriteStorageStatusReply(31, 14, 3044)));
    EXPECT_EQ(3044, Decoded<S_RES_11_31>(refused).status);
}

// Only the last entry can lack its pair: in an earlier one the next entry's first 8 bytes would be
// read as value6 and value7. The list is 18 + 40 + 32 = 90 bytes.
TEST(StorageGolden, ListWhoseLastEntryLacksItsPairDecodesBothEntries)
{
    tools::S_STORED_ITEM_FIELDS second = Herbs(false);
    second.slot = 4;
    const Bytes head = {
        0x8A, 0x16,               // 138/22
        0x00, 0x00, 0x00, 0x07,   // +2 value1 (the keeper)
        0x00, 0x00, 0x30, 0xD4,   // +6 money 12500
        0x00, 0x00, 0x00, 0x00,   // +10 value2
        0x00, 0x00, 0x00, 0x02,   // +14 count 2
    };
    Bytes secondEntry = HerbsEntry(false);
    // Byte 10 of an entry is its storage slot; this matches the slot 4 set in the writer's input
    // above.
    secondEntry[10] = 0x04;
    const Bytes list = Join(Join(head, HerbsEntry(true)), secondEntry);
    // The count is passed apart from the entries, which lets the next test write a count that
    // disagrees with them.
    EXPECT_TRUE(SameBytes(list, tools::WriteStorageListNotice(7, 12500, 0, 2, {Herbs(true), second})));
    auto n = DecodedOnHeap<S_NTF_138_22>(list);
    EXPECT_EQ(7, n->value1);
    EXPECT_EQ(12500, n->money);
    ASSERT_EQ(2, n->count);
    EXPECT_EQ(0x11u, n->entries[0].itemKey.low);
    EXPECT_EQ(0x2u, n->entries[0].itemKey.high);
    EXPECT_EQ(250, n->entries[0].count);
    EXPECT_EQ(3, n->entries[0].storageSlot);
    EXPECT_EQ(0x0001E241, n->entries[0].itemId);
    EXPECT_EQ(9, n->entries[0].value5);
    EXPECT_EQ(11, n->entries[0].value7);
    EXPECT_EQ(4, n->entries[1].storageSlot);
    EXPECT_EQ(8, n->entries[1].value4);
    EXPECT_EQ(0, n->entries[1].value6);
    EXPECT_EQ(0, n->entries[1].value7);
}

// A count below 0 or above the 50 entries the record holds ends the decode before any entry.
TEST(StorageGolden, ListCountOutsideTheStorageFailsTheDecode)
{
    // The nearest values outside 0 to 50. The one entry in the image is well formed, so the count
    // alone causes the failure.
    for (int32_t count : {-1, 51}) {
        SCOPED_TRACE(count);
        const Bytes list = tools::WriteStorageListNotice(7, 0, 0, count, {Herbs(true)});
        auto n = DecodedOnHeap<S_NTF_138_22>(list, MSG_E_SPACE);
        // The rejected count is not left in the record, so a loop over the entries would run zero
        // times.
        EXPECT_EQ(0, n->count);
    }
}

// Fixed fields up to +14, nine 32-bit values up to +50, then a text whose length byte is 0: 51
// bytes. A 16-bit value10 may follow.
TEST(StorageGolden, ItemNoticeBothWays)
{
    Bytes item = {
        0x8A, 0x24,               // 138/36
        0x00, 0x00, 0x00, 0x07,   // +2 slot 7
        0x00, 0x00, 0x00, 0x14,   // +6 count 20
        0x00, 0x01, 0xE2, 0x42,   // +10 item id
    };
    // Value i starts at 14 + 4 * (i - 1), so value 9 is at +46 and the text at +50.
    for (int i = 1; i <= 9; ++i)
        item = Join(item, {0x00, 0x00, 0x00, static_cast<uint8_t>(i)});   // +14 values 1..9
    item = Join(item, {0x00});                                            // +50 empty text
    EXPECT_TRUE(SameBytes(item, tools::WriteStorageItemNotice(7, 20, 0x0001E242, {1, 2, 3, 4, 5, 6, 7, 8, 9}, "",
                                                              false, 0)));
    const S_NTF_138_36 n = Decoded<S_NTF_138_36>(item);
    EXPECT_EQ(7, n.storageSlot);
    EXPECT_EQ(20, n.count);
    EXPECT_EQ(0x0001E242, n.itemId);
    EXPECT_EQ(9, n.values[8]);
    EXPECT_EQ(0, n.value10);
    const Bytes withValue10 = Join(item, {0x00, 0x03});
    EXPECT_EQ(3, Decoded<S_NTF_138_36>(withValue10).value10);
}

// The notice's length decides whether value1 is present: 2 + 4 bytes end after the slot, and two
// more bytes carry value1. In the short form it reads as 0.
TEST(StorageGolden, SlotEmptiedNoticeOfSixAndOfEightBytes)
{
    const Bytes six = {0x8A, 0x26, 0x00, 0x00, 0x00, 0x02};
    EXPECT_TRUE(SameBytes(six, tools::WriteStorageSlotEmptiedNotice(2, false, 0)));
    const S_NTF_138_38 n6 = Decoded<S_NTF_138_38>(six);
    EXPECT_EQ(2, n6.storageSlot);
    EXPECT_EQ(0, n6.value1);

    const Bytes eight = {0x8A, 0x26, 0x00, 0x00, 0x00, 0x02, 0x00, 0x05};
    EXPECT_TRUE(SameBytes(eight, tools::WriteStorageSlotEmptiedNotice(2, true, 5)));
    const S_NTF_138_38 n8 = Decoded<S_NTF_138_38>(eight);
    EXPECT_EQ(2, n8.storageSlot);
    EXPECT_EQ(5, n8.value1);

    // The closed notice is its category and id alone, with no serial and no fields.
    const Bytes closed = {0x8A, 0x21};
    EXPECT_TRUE(SameBytes(closed, tools::WriteStorageClosedNotice()));
}

}  // namespace CALYXO_TEST_FILE
