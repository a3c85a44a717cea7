// Golden images of the exchange's, the lists', the skill slots' and the trade grid's records of
// categories 11 and 138, written by hand field by field, produced byte for byte by the writers and
// the request encoder and read back by the program's decoders, with the count limits of the
// lists and the title's length limit.
#include "GoldenRecords.h"

#include "Client/Net/Messages/Category11.h"
#include "Client/Net/Messages/Category138.h"
#include "tools/DataWriters/Messages/TradeMessageWriters.h"

#include <string>

namespace CALYXO_TEST_FILE {

using golden::Bytes;
using golden::Decoded;
using golden::DecodedOnHeap;
using golden::Encoded;
using golden::SameBytes;

namespace {

// Builds request records, encodes them and compares the bytes with a hand-written image and with
// the matching writer. Replies and notices run the other way: a writer produces the image and the
// decoder reads it into a record. Requests start with category, id and serial, replies add a
// status, and notices have category and id alone. Numbers go out high byte first and without
// padding. The list tests rely on writers that take the count apart from the entries, which lets
// them state a count that the data does not back.
template <class R>
R NewRequest(uint16_t serial)
{
    R record;
    ConstructRecord(record, serial);
    return record;
}

} // namespace

TEST(TradeGolden, RequestWithoutFieldsIsItsHeadAlone)
{
    // The head is category 0x0B (11), id 0x31 (49) and a two-byte serial, four bytes in all. Field
    // offsets in the other requests therefore start at +4.
    const Bytes golden = {0x0B, 0x31, 0x00, 0x09};   // 11/49, serial 9
    S_REQ_11_49 r = NewRequest<S_REQ_11_49>(9);
    EXPECT_TRUE(SameBytes(golden, Encoded(r)));
    EXPECT_TRUE(SameBytes(golden, tools::WriteGridEmptyRequest(9)));
}

TEST(TradeGolden, AnswerRequestIsNineBytes)
{
    const Bytes golden = {0x0B, 0x02, 0x00, 0x03, 0x00, 0x00, 0x00, 0x07, 0x01};   // 11/2: requester 7, answer 1
    S_REQ_11_2 r = NewRequest<S_REQ_11_2>(3);
    r.value1 = 7;
    r.value2 = 1;
    EXPECT_TRUE(SameBytes(golden, Encoded(r)));
    // The first argument is the message id and the second the serial, so 2 and 3 must not be
    // swapped.
    EXPECT_TRUE(SameBytes(golden, tools::WriteTradeByteRequest(2, 3, 7, 1)));
}

TEST(TradeGolden, OfferAndSaleRequestsBothWays)
{
    // Page takes two bytes between four-byte fields, which puts count at +14 and the offer slot at
    // +18, 22 bytes in total. A plain copy of an aligned structure would not give these offsets.
    const Bytes offer = {
        0x0B, 0x04, 0x00, 0x05,   // 11/4, serial 5
        0x01, 0x00, 0x00, 0x20,   // +4 partner
        0x00, 0x00, 0x00, 0x04,   // +8 index 4
        0x00, 0x00,               // +12 page 0
        0x00, 0x00, 0x00, 0x05,   // +14 count 5
        0x00, 0x00, 0x00, 0x02,   // +18 offer slot 2
    };
    S_REQ_11_4 r4 = NewRequest<S_REQ_11_4>(5);
    r4.partnerId = 0x01000020;
    r4.index = 4;
    r4.page = 0;
    r4.count = 5;
    r4.offerSlot = 2;
    EXPECT_TRUE(SameBytes(offer, Encoded(r4)));
    EXPECT_TRUE(SameBytes(offer, tools::WriteTradeOfferRequest(5, 0x01000020, 4, 0, 5, 2)));

    // Count is only two bytes wide here, unlike the four bytes it has in 11/4, so the request ends
    // at 16 bytes.
    const Bytes sale = {
        0x0B, 0x12, 0x00, 0x06,   // 11/18, serial 6
        0x00, 0x00, 0x00, 0x00,   // +4 value1
        0x00, 0x00, 0x00, 0x03,   // +8 index 3
        0x00, 0x01,               // +12 page 1
        0x00, 0x03,               // +14 count 3
    };
    // value1 is left unset on purpose of the image: its four zero bytes at +4 come from
    // ConstructRecord, while the writer below gets the 0 as an argument.
    S_REQ_11_18 r18 = NewRequest<S_REQ_11_18>(6);
    r18.index = 3;
    r18.page = 1;
    r18.count = 3;
    EXPECT_TRUE(SameBytes(sale, Encoded(r18)));
    EXPECT_TRUE(SameBytes(sale, tools::WriteTradeSaleRequest(6, 0, 3, 1, 3)));
}

TEST(TradeGolden, GridKeyRequestsWriteTheHighWordFirst)
{
    const Bytes price = {
        0x0B, 0x2D, 0x00, 0x07,                           // 11/45, serial 7
        0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x11,   // +4 key: high 2, low 0x11
        0x00, 0x00, 0x01, 0xF4,                           // +12 price 500
    };
    S_REQ_11_45 r45 = NewRequest<S_REQ_11_45>(7);
    // The initialiser gives the low word first, but the wire has the high word first. {0x11, 2}
    // goes out as 00 00 00 02 00 00 00 11, the same bytes as the 64-bit number 0x200000011 written
    // high byte first.
    r45.itemKey = {0x11, 2};
    r45.value1 = 500;
    EXPECT_TRUE(SameBytes(price, Encoded(r45)));
    EXPECT_TRUE(SameBytes(price, tools::WriteGridPriceRequest(7, 0x11, 2, 500)));

    // In this request value1 comes before the key, so the key sits at +8 and not at +4 as in
    // 11/45.
    const Bytes details = {
        0x0B, 0x2F, 0x00, 0x08,                           // 11/47, serial 8
        0x00, 0x00, 0x00, 0x01,                           // +4 value1
        0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x11,   // +8 key
    };
    S_REQ_11_47 r47 = NewRequest<S_REQ_11_47>(8);
    r47.value1 = 1;
    r47.itemKey = {0x11, 2};
    EXPECT_TRUE(SameBytes(details, Encoded(r47)));
    EXPECT_TRUE(SameBytes(details, tools::WriteGridDetailsRequest(8, 1, 0x11, 2)));
}

TEST(TradeGolden, TitleRequestGoesOutEmptyWhenEmptyOrTooLong)
{
    const Bytes empty = {0x0B, 0x33, 0x00, 0x04, 0x00};   // 11/51, serial 4, empty title
    const struct {
        const char* what;
        std::string title;
    } cases[] = {{"empty", ""}, {"42 bytes", std::string(42, 'a')}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        S_REQ_11_51 r = NewRequest<S_REQ_11_51>(4);
        // A title that is too long is dropped whole and not cut: 42 letters give the same five
        // bytes as an empty title, a head and a zero length.
        SetRequestText(r.title, c.title.c_str());
        EXPECT_TRUE(SameBytes(empty, Encoded(r)));
    }
    EXPECT_TRUE(SameBytes(empty, tools::WriteGridTitleRequest(4, "")));

    // The length byte 4 follows the serial and the letters follow it without a terminating zero,
    // nine bytes in all.
    const Bytes shop = {0x0B, 0x33, 0x00, 0x04, 0x04, 'S', 'h', 'o', 'p'};
    S_REQ_11_51 r = NewRequest<S_REQ_11_51>(4);
    SetRequestText(r.title, "Shop");
    EXPECT_TRUE(SameBytes(shop, Encoded(r)));
    EXPECT_TRUE(SameBytes(shop, tools::WriteGridTitleRequest(4, "Shop")));
}

TEST(TradeGolden, EmptyGridReplyIsElevenBytes)
{
    const Bytes golden = {
        0x0B, 0x2E, 0x00, 0x0A, 0x00, 0x01,   // 11/46, serial 10, status 1
        0x00,                                 // +6 empty title
        0x00, 0x00, 0x00, 0x00,               // +7 count 0
    };
    // The count and the entry list are separate arguments, so the count field is present even when
    // no entry follows.
    EXPECT_TRUE(SameBytes(golden, tools::WriteGridReply(10, 1, "", 0, {})));
    const auto r = DecodedOnHeap<S_RES_11_46>(golden);
    EXPECT_EQ(1, r->status);
    EXPECT_EQ(0, r->title.length);
    EXPECT_EQ(0, r->count);
}

TEST(TradeGolden, GridReplyEntriesDecode)
{
    tools::S_TRADE_GRID_FIELDS e;
    e.keyLow = 0x11;
    e.keyHigh = 2;
    e.itemId = 106;
    e.count = 5;
    e.price = 40;
    // An entry takes 16 bytes: 8 for the key, 2 for the item id, 2 for the count and 4 for the
    // price. With the title "Hi" the first one starts at +13 and the image is 29 bytes long; a
    // longer title moves it back.
    const Bytes golden = {
        0x0B, 0x2E, 0x00, 0x0A, 0x00, 0x01,                // 11/46, serial 10, status 1
        0x02, 'H', 'i',                                     // +6 title
        0x00, 0x00, 0x00, 0x01,                             // +9 count 1
        0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x11,     // +13 key
        0x00, 0x6A, 0x00, 0x05, 0x00, 0x00, 0x00, 0x28,     // +21 item id, count, price
    };
    EXPECT_TRUE(SameBytes(golden, tools::WriteGridReply(10, 1, "Hi", 1, {e})));
    const auto r = DecodedOnHeap<S_RES_11_46>(golden);
    EXPECT_STREQ("Hi", r->title.text);
    // The entry is looked at only once the count is known to be 1.
    ASSERT_EQ(1, r->count);
    EXPECT_EQ(0x11u, r->entries[0].itemKey.low);
    EXPECT_EQ(2u, r->entries[0].itemKey.high);
    EXPECT_EQ(106, r->entries[0].itemId);
    EXPECT_EQ(40, r->entries[0].price);
}

// Counts beyond what the records hold end the decode; nothing is written past the entries.
TEST(TradeGolden, ListCountsOutsideTheirCapacityFail)
{
    // The count is signed, so a test against the upper limit alone would let -1 through. Both
    // bounds are covered, and for the pair list below as well.
    const struct {
        const char* what;
        int32_t count;
    } gridCases[] = {{"61", 61}, {"-1", -1}};
    for (const auto& c : gridCases) {
        SCOPED_TRACE(c.what);
        const auto r = DecodedOnHeap<S_RES_11_46>(tools::WriteGridReply(3, 1, "", c.count, {}), MSG_E_SPACE);
        // A rejected count is not left in the record, so code that loops up to count after a
        // failed decode visits no entries.
        EXPECT_EQ(0, r->count);
    }
    const struct {
        const char* what;
        int32_t count;
    } pairCases[] = {{"51", 51}, {"-1", -1}};
    for (const auto& c : pairCases) {
        SCOPED_TRACE(c.what);
        const auto r = DecodedOnHeap<S_RES_11_42>(tools::WriteTradeCountPairsReply(3, 1, 9, c.count, {}), MSG_E_SPACE);
        EXPECT_EQ(0, r->count);
    }
    // The same writer with a matching count decodes without error, which ties the failures above
    // to the count and not to the rest of the layout.
    const auto fine = DecodedOnHeap<S_RES_11_42>(tools::WriteTradeCountPairsReply(3, 1, 9, 1, {{4, 5}}));
    EXPECT_EQ(1, fine->count);
    EXPECT_EQ(5, fine->entries[0].value2);
}

TEST(TradeGolden, SaleReplyCarriesItsPrice)
{
    // Serial 2 and status 1 come first, so the price 0x64 (100) starts at +6.
    const Bytes golden = {0x0B, 0x12, 0x00, 0x02, 0x00, 0x01, 0x00, 0x00, 0x00, 0x64};
    EXPECT_TRUE(SameBytes(golden, tools::WriteTradeSaleReply(2, 1, 100)));
    EXPECT_EQ(100, Decoded<S_RES_11_18>(golden).value1);
}

TEST(TradeGolden, CloseNoticeIsTwoBytes)
{
    const Bytes golden = {0x8A, 0x15};
    EXPECT_TRUE(SameBytes(golden, tools::WriteTradeEmptyNotice(21)));
    // The record has no fields of its own to compare, so the id 0x15 (21) from the two header
    // bytes is checked.
    EXPECT_EQ(21, Decoded<S_NTF_138_21>(golden).id);
}

TEST(TradeGolden, AnswerAndPartnerItemNoticesBothWays)
{
    const Bytes answer = {0x8A, 0x02, 0x01, 0x00, 0x00, 0x20, 0x02};
    EXPECT_TRUE(SameBytes(answer, tools::WriteTradeAnswerNotice(0x01000020, 2)));
    const S_NTF_138_2 a = Decoded<S_NTF_138_2>(answer);
    EXPECT_EQ(0x01000020, a.characterId);
    EXPECT_EQ(2, a.result);

    // Not constant, because the nine values and the text are appended below.
    Bytes item = {
        0x8A, 0x04,
        0x01, 0x00, 0x00, 0x20,   // +2 partner
        0x00, 0x00, 0x00, 0x03,   // +6 offer slot 3
        0x00, 0x00, 0x00, 0x04,   // +10 count 4
        0x00, 0x00, 0x00, 0x6A,   // +14 item id 106
    };
    // Nine values of four bytes take 36 bytes from +18, so the text length lands at +54 and the
    // image is 55 bytes long.
    for (int i = 0; i < 9; ++i)
        item.insert(item.end(), {0x00, 0x00, 0x00, static_cast<uint8_t>(i + 1)});   // +18 values 1..9
    item.push_back(0x00);                                                            // +54 empty text
    EXPECT_TRUE(SameBytes(item, tools::WritePartnerItemNotice(0x01000020, 3, 4, 106, {1, 2, 3, 4, 5, 6, 7, 8, 9}, "")));
    const S_NTF_138_4 n = Decoded<S_NTF_138_4>(item);
    EXPECT_EQ(3, n.offerSlot);
    EXPECT_EQ(106, n.itemId);
    // The last of the nine is the one checked, as it comes out right only if the eight before it
    // were read at their full width.
    EXPECT_EQ(9, n.values[8]);
}

TEST(TradeGolden, OfferedListNoticeBothWaysAndWithFortyOneIds)
{
    // The four arrays have a count byte each and belong together by position: entry 1 is item 101,
    // count 1, total price 500 and look 3. The looks are read into the field called values.
    const Bytes golden = {
        0x8A, 0x0B,
        0x01, 0x00, 0x00, 0x20,                                   // +2 owner
        0x02, 0x00, 0x00, 0x00, 0x6A, 0x00, 0x00, 0x00, 0x65,     // item ids {106, 101}
        0x02, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x01,     // counts {10, 1}
        0x02, 0x00, 0x00, 0x00, 0x64, 0x00, 0x00, 0x01, 0xF4,     // total prices {100, 500}
        0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03,     // looks {0, 3}
    };
    EXPECT_TRUE(SameBytes(golden, tools::WriteOfferedListNotice(0x01000020, {106, 101}, {10, 1}, {100, 500}, {0, 3})));
    const auto r = DecodedOnHeap<S_NTF_138_11>(golden);
    EXPECT_EQ(2, r->itemIds.count);
    EXPECT_EQ(500, r->totalPrices.values[1]);
    EXPECT_EQ(3, r->values.values[1]);

    const auto tooMany = DecodedOnHeap<S_NTF_138_11>(
        tools::WriteOfferedListNotice(0x01000020, std::vector<int32_t>(41, 106), {}, {}, {}), MSG_E_SPACE);
    EXPECT_EQ(0x01000020, tooMany->ownerId);   // read before the array that failed
    EXPECT_EQ(0, tooMany->counts.count);
}

TEST(TradeGolden, GridTitleNoticeBothWays)
{
    // A notice has no serial, so the two bytes at +2 are already value1, where a request would
    // have its serial.
    const Bytes golden = {0x8A, 0x33, 0x00, 0x05, 0x03, 'S', 'a', 'l'};
    EXPECT_TRUE(SameBytes(golden, tools::WriteGridTitleNotice(5, "Sal")));
    const S_NTF_138_51 n = Decoded<S_NTF_138_51>(golden);
    EXPECT_EQ(5, n.value1);
    EXPECT_STREQ("Sal", n.title.text);
}

}  // namespace CALYXO_TEST_FILE
