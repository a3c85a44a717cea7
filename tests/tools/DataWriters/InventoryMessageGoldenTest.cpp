// Golden images of the item records (categories 28 and 149): written by hand field by field,
// produced byte for byte by the writers or the program's codec, and read back by the codec.
#include "GoldenRecords.h"

#include "Client/Net/Messages/Category149.h"
#include "Client/Net/Messages/Category28.h"
#include "tools/DataWriters/Messages/InventoryMessageWriters.h"

#include <cstring>

namespace CALYXO_TEST_FILE {

using golden::Bytes;
using golden::SameBytes;

using golden::Decoded;
using golden::Encoded;

namespace {

// Pins the wire form of the item records by comparing hand-written byte images with encoded
// requests and with written replies and notices. A request is built in two steps, ConstructRecord
// with the serial and then the fields, before Encoded turns it into bytes. Replies and notices
// come from the tools writers, and the same layout is then run through the decoder. Multi-byte
// numbers are big-endian. BagItemImage and BagItemDesc describe one item twice, as bytes and as
// writer input, and must be changed together.
TEST(InventoryGolden, MoveRequestPutsEachSlotAsIndexThenPage)
{
    const Bytes image = {
        0x1C, 0x04,             // request 28/4
        0x00, 0x05,             // serial 5
        0x00, 0x00, 0x00, 0x03, // index 1 = 3
        0x00, 0x00,             // page 1 = 0
        0x00, 0x00, 0x00, 0x07, // index 2 = 7
        0x00, 0x01,             // page 2 = 1
        0x00, 0x00, 0x00, 0x02, // count 2
    };
    S_REQ_28_4 record;
    ConstructRecord(record, 5);
    record.index1 = 3;
    record.page1 = 0;
    record.index2 = 7;
    record.page2 = 1;
    record.count = 2;
    EXPECT_TRUE(SameBytes(image, Encoded(record)));
    // 20 equals the image length: 2 + 2 for head and serial, 4 + 2 for the first slot, 4 + 2 for
    // the second and 4 for the count, with no padding between fields.
    EXPECT_EQ(20, GetRecordSize(record));
}

TEST(InventoryGolden, OrderRequestCarriesTheListAfterItsCount)
{
    Bytes image = {0x1C, 0x11, 0x00, 0x02, // request 28/17, serial 2
                   0x01,                   // page 1
                   0x14};                  // 20 bytes of list
    // The bytes run from 19 down to 0, so no byte equals its own position and a reversed or
    // shifted copy no longer matches.
    for (uint8_t b = 0; b < 20; ++b)
        image.push_back(static_cast<uint8_t>(19 - b));
    S_REQ_28_17 record;
    ConstructRecord(record, 2);
    record.page = 1;
    // The length goes out as one byte, followed by that many list bytes, so the image is 4 + 1 + 1
    // + 20 = 26 bytes long.
    record.list.length = 20;
    for (uint8_t b = 0; b < 20; ++b)
        record.list.data[b] = static_cast<uint8_t>(19 - b);
    EXPECT_TRUE(SameBytes(image, Encoded(record)));
}

TEST(InventoryGolden, ValueRequestWritesTheHighWordFirst)
{
    const Bytes image = {
        0x1C, 0x13, 0x00, 0x03, // request 28/19, serial 3
        0x00, 0x00, 0x00, 0x02, // high word 2
        0x00, 0x00, 0x00, 0x01, // low word 1
    };
    S_REQ_28_19 record;
    ConstructRecord(record, 3);
    // Unequal halves make the order visible: sending the low half first would give 1 then 2, while
    // the image holds 2 then 1.
    record.value1.low = 1;
    record.value1.high = 2;
    EXPECT_TRUE(SameBytes(image, Encoded(record)));
}

TEST(InventoryGolden, DetailsReplyWithoutItsTailKeepsTheLastTwoValues)
{
    const Bytes image = {
        0x1C, 0x0C, 0x00, 0x09, 0x00, 0x01, // reply 28/12, serial 9, status 1
        0x00, 0x00, 0x00, 0x0A,             // value1 10
        0x00, 0x00, 0x00, 0x0B,             // value2 11
        0x00, 0x00, 0x00, 0x0C,             // value3 12
        0x00, 0x00, 0x00, 0x0D,             // value4 13
        0x00, 0x00, 0x00, 0x0E,             // value5 14
        0x02, 'O', 'k',                     // text "Ok"
    };
    // The last argument, false, leaves the tail out, so the record ends after the text, at 6 + 20
    // + 3 = 29 bytes.
    EXPECT_TRUE(SameBytes(image, tools::WriteItemDetailsReply(9, 1, {10, 11, 12, 13, 14}, "Ok", false)));
    S_RES_28_12 reply;
    ConstructRecord(reply);
    // The markers go in after ConstructRecord, so they are in place when decoding starts. The
    // image stops after five values and the text, which the decoder must accept, and a decoder
    // that cleared the absent fields would lose 77 and 78.
    reply.values[5] = 77;
    reply.values[6] = 78;
    EXPECT_EQ(MSG_OK, DecodeRecord(reply, image.data(), static_cast<int>(image.size())));
    EXPECT_EQ(14, reply.values[4]);
    EXPECT_STREQ("Ok", reply.text.text);
    EXPECT_EQ(77, reply.values[5]);
    EXPECT_EQ(78, reply.values[6]);
}

TEST(InventoryGolden, EquipmentChangeNoticeListsItsFiveWords)
{
    const Bytes image = {
        0x95, 0x01,             // notice 149/1
        0x01, 0x00, 0x00, 0x11, // actor
        0x00, 0x00, 0x00, 0x67, // item 103
        0x00, 0x00, 0x00, 0x02, // variant 2
        0x00, 0x00, 0x00, 0x01, // removed
        0x00, 0x00, 0x00, 0x02, // equipment slot 2
    };
    EXPECT_TRUE(SameBytes(image, tools::WriteEquipmentChangeNotice(0x01000011, 103, 2, 1, 2)));
    const S_NTF_149_1 back = Decoded<S_NTF_149_1>(image, MSG_OK);
    EXPECT_EQ(103, back.itemId);
    EXPECT_EQ(1, back.removeFlag);
    EXPECT_EQ(2, back.equipmentSlot);
}

// Builds 53 bytes: 8 for the key, 2 for index and page, 2 for the count, 4 for the item, 9 x 4 for
// the values and 1 for the text length. The count parameter fills the low byte of a 16-bit field,
// so the helper covers 0 to 255.
Bytes BagItemImage(uint8_t index, uint8_t count)
{
    Bytes image = {
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, // item key 5
        index, 0x00,                                     // index, page 0
        0x00, count,                                     // count
        0x00, 0x00, 0x00, 0x6A,                          // item 106
    };
    for (int v = 0; v < 9; ++v)
        image.insert(image.end(), {0x00, 0x00, 0x00, static_cast<uint8_t>(v)});
    image.push_back(0x00);   // empty text
    return image;
}

// Gives the writer the item that BagItemImage spells out. The high half of the key, the page and
// the text are not set here, so their defaults must come out as zero bytes for the images to
// match.
tools::S_BAG_ITEM_DESC BagItemDesc(uint8_t index, int16_t count)
{
    tools::S_BAG_ITEM_DESC item;
    item.keyLow = 5;
    item.index = index;
    item.count = count;
    item.itemId = 106;
    for (int v = 0; v < 9; ++v)
        item.values[v] = v;
    return item;
}

TEST(InventoryGolden, ItemGroupNoticeHoldsUpToEightItemsAfterAPlainCount)
{
    Bytes image = {0x95, 0x0E, 0x00, 0x00, 0x00, 0x02};   // notice 149/14, count 2
    for (uint8_t i = 0; i < 2; ++i) {
        const Bytes item = BagItemImage(i, 3);
        image.insert(image.end(), item.begin(), item.end());
    }
    // The kind follows the last item sent, not eight fixed places: with two items it starts at 6 +
    // 2 x 53 = 112.
    image.insert(image.end(), {0x00, 0x02});   // source kind 2
    EXPECT_TRUE(SameBytes(image, tools::WriteItemGroupNotice(2, {BagItemDesc(0, 3), BagItemDesc(1, 3)}, 2)));
    const S_NTF_149_14 back = Decoded<S_NTF_149_14>(image, MSG_OK);
    EXPECT_EQ(2, back.count);
    EXPECT_EQ(1, back.items[1].index);
    // The last value of the second item comes out right when the decoder has stepped over exactly
    // 53 bytes for the first, its empty text included.
    EXPECT_EQ(8, back.items[1].values[8]);
    EXPECT_EQ(2, back.value1);
}

TEST(InventoryGolden, ItemGroupNoticeOfNineItemsFailsTheDecode)
{
    std::vector<tools::S_BAG_ITEM_DESC> items;
    for (uint8_t i = 0; i < 9; ++i)
        items.push_back(BagItemDesc(i, 1));
    // All nine items are in the image, so the decode fails on the record's capacity and not for
    // want of bytes.
    const Bytes nine = tools::WriteItemGroupNotice(9, items, 2);
    S_NTF_149_14 record;
    ConstructRecord(record);
    EXPECT_EQ(MSG_E_SPACE, DecodeRecord(record, nine.data(), static_cast<int>(nine.size())));
    EXPECT_EQ(0, record.count);
    // The count is passed apart from the list, which lets the writer send -1 with no items. The
    // record is not constructed again, so this decode starts from the state the first failure
    // left.
    const Bytes negative = tools::WriteItemGroupNotice(-1, {}, 2);
    EXPECT_EQ(MSG_E_SPACE, DecodeRecord(record, negative.data(), static_cast<int>(negative.size())));
}

} // namespace

}  // namespace CALYXO_TEST_FILE
