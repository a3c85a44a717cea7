// Golden images of the location list's records (category 31), written by hand field by field,
// produced byte for byte by the writers and the request encoder and read back by the program's
// decoders, with the bounds of the code arrays and the batch's entries.
#include "GoldenRecords.h"

#include "Client/Net/Messages/Category31.h"
#include "tools/DataWriters/Messages/LocationListMessageWriters.h"

#include <cstring>

namespace CALYXO_TEST_FILE {

using golden::Bytes;
using golden::Decoded;
using golden::DecodedOnHeap;
using golden::Encoded;
using golden::SameBytes;

namespace {

const Bytes kFetchRequest = {
    0x1F, 0x02,               // request 31/2
    0x00, 0x06,               // serial 6
    0x00, 0x00, 0x00, 0x0B,   // +4 value1 11
    0xFF, 0xFE,               // +8 value2 -2
    0x00, 0x03,               // +10 value3 3
    0x01, 0x02, 0x03, 0x04, 0x05,   // +12 b1..b5
};

const Bytes kBatchRequest = {
    0x1F, 0x03,               // request 31/3
    0x00, 0x07,               // serial 7
    0x02,                     // +4 kind
    0x02,                     // +5 two codes
    0x00, 0x10, 0x00, 0x01,   // map 1, place 1
    0x00, 0x20, 0x00, 0x02,   // map 2, place 2
};

const Bytes kDetailRequest = {
    0x1F, 0x04,               // request 31/4
    0x00, 0x08,               // serial 8
    0x02,                     // +4 kind
    0x01, 0x02, 0x03, 0x04,   // +5 entry id
};

const Bytes kFetchReply = {
    0x1F, 0x02,               // reply 31/2
    0x00, 0x06,               // serial 6
    0x00, 0x01,               // status 1
    0x01,                     // +6 one code
    0x00, 0x10, 0x00, 0x05,   //    map 1, place 5
    0x04,                     // +11 kind
};

const Bytes kRecordsReply = {
    0x1F, 0x03,               // reply 31/3
    0x00, 0x09,               // serial 9
    0x00, 0x01,               // status 1
    0x00, 0x00, 0x00, 0x09,   // +6 value
    0x00, 0x00, 0x00, 0x01,   // +10 one entry
    0x00, 0x00, 0x00, 0x01,   // +14 e1
    0x00, 0x00, 0x00, 0x02,   // +18 e2
    0x00, 0x00, 0x00, 0x03,   // +22 e3
    0xFF, 0xFF,               // +26 e4 -1
    0x01, 0x02, 0x03, 0x04, 0x05, 0x06,   // +28 c1..c6
    0x02, 'A', 'b',           // +34 name1
    0x01, 'C',                // +37 name2
};

const Bytes kDetailReply = {
    0x1F, 0x04,               // reply 31/4
    0x00, 0x08,               // serial 8
    0x00, 0x01,               // status 1
    0x01, 'N',                // +6 name
    0x04, 'L', 'o', 'n', 'g', // +8 text
};

TEST(LocationListMessageGolden, RequestsMatchTheWritersAndTheEncoder)
{
    tools::LocationFilter filter;
    filter.value1 = 11;
    filter.value2 = -2;
    filter.value3 = 3;
    for (uint8_t i = 0; i < 5; ++i)
        filter.b[i] = static_cast<uint8_t>(i + 1);
    EXPECT_TRUE(SameBytes(kFetchRequest, tools::WriteLocationFetchRequest(6, filter)));
    S_REQ_31_2 fetch;
    ConstructRecord(fetch, 6);
    fetch.value1 = 11;
    fetch.value2 = -2;
    fetch.value3 = 3;
    fetch.b1 = 1; fetch.b2 = 2; fetch.b3 = 3; fetch.b4 = 4; fetch.b5 = 5;
    EXPECT_TRUE(SameBytes(kFetchRequest, Encoded(fetch)));

    EXPECT_TRUE(SameBytes(kBatchRequest, tools::WriteLocationBatchRequest(7, 2, {0x00100001, 0x00200002})));
    S_REQ_31_3 batch;
    ConstructRecord(batch, 7);
    batch.kind = 2;
    batch.ids.count = 2;
    batch.ids.values[0] = 0x00100001;
    batch.ids.values[1] = 0x00200002;
    EXPECT_TRUE(SameBytes(kBatchRequest, Encoded(batch)));

    EXPECT_TRUE(SameBytes(kDetailRequest, tools::WriteLocationDetailRequest(8, 2, 0x01020304)));
    S_REQ_31_4 detail;
    ConstructRecord(detail, 8);
    detail.kind = 2;
    detail.entryId = 0x01020304;
    EXPECT_TRUE(SameBytes(kDetailRequest, Encoded(detail)));

    S_REQ_31_1 codes;
    ConstructRecord(codes, 5);
    EXPECT_TRUE(SameBytes(Bytes({0x1F, 0x01, 0x00, 0x05}), Encoded(codes)));
    EXPECT_TRUE(SameBytes(Bytes({0x1F, 0x01, 0x00, 0x05}), tools::WriteLocationCodesRequest(5)));
}

TEST(LocationListMessageGolden, RepliesMatchTheWritersAndReadBack)
{
    EXPECT_TRUE(SameBytes(kFetchReply, tools::WriteLocationFetchReply(6, 1, {0x00100005}, 4)));
    const auto fetch = DecodedOnHeap<S_RES_31_2>(kFetchReply);
    EXPECT_EQ(1, fetch->values.count);
    EXPECT_EQ(0x00100005, fetch->values.values[0]);
    EXPECT_EQ(4, fetch->kind);

    tools::LocationEntry entry;
    entry.e1 = 1;
    entry.e2 = 2;
    entry.e3 = 3;
    entry.e4 = -1;
    for (uint8_t i = 0; i < 6; ++i)
        entry.c[i] = static_cast<uint8_t>(i + 1);
    entry.name1 = "Ab";
    entry.name2 = "C";
    EXPECT_TRUE(SameBytes(kRecordsReply, tools::WriteLocationRecordsReply(9, 1, 9, {entry})));
    const auto records = DecodedOnHeap<S_RES_31_3>(kRecordsReply);
    EXPECT_EQ(9, records->value);
    ASSERT_EQ(1, records->count);
    const S_CAT31_ENTRY& e = records->entries[0];
    EXPECT_EQ(1, e.e1);
    EXPECT_EQ(2, e.e2);
    EXPECT_EQ(3, e.e3);
    EXPECT_EQ(-1, e.e4);
    EXPECT_EQ(1, e.c1);
    EXPECT_EQ(6, e.c6);
    EXPECT_STREQ("Ab", e.name1.text);
    EXPECT_STREQ("C", e.name2.text);

    EXPECT_TRUE(SameBytes(kDetailReply, tools::WriteLocationDetailReply(8, 1, "N", "Long")));
    const auto detail = DecodedOnHeap<S_RES_31_4>(kDetailReply);
    EXPECT_STREQ("N", detail->name.text);
    EXPECT_STREQ("Long", detail->text.text);

    const Bytes codes = {0x1F, 0x01, 0x00, 0x05, 0x00, 0x01, 0x01, 0x00, 0x10, 0x00, 0x07};
    EXPECT_TRUE(SameBytes(codes, tools::WriteLocationCodesReply(5, 1, {0x00100007})));
    const auto list = DecodedOnHeap<S_RES_31_1>(codes);
    ASSERT_EQ(1, list->ids.count);
    EXPECT_EQ(0x00100007, list->ids.values[0]);
}

// Past the kept sizes a field fails to decode and nothing is written past the record: 101 codes
// in 31/1, 201 in 31/2, 11 entries in 31/3. The batch request sends an empty array for 11 codes.
TEST(LocationListMessageGolden, ListsAboveTheirCapacityFailToDecode)
{
    EXPECT_EQ(0, DecodedOnHeap<S_RES_31_1>(tools::WriteLocationCodesReply(1, 1, std::vector<int32_t>(101, 7)),
                                           MSG_E_SPACE)->ids.count);
    EXPECT_EQ(100, DecodedOnHeap<S_RES_31_1>(tools::WriteLocationCodesReply(1, 1, std::vector<int32_t>(100, 7)))
                       ->ids.count);
    EXPECT_EQ(0, DecodedOnHeap<S_RES_31_2>(tools::WriteLocationFetchReply(1, 1, std::vector<int32_t>(201, 7), 1),
                                           MSG_E_SPACE)->values.count);
    const auto full = DecodedOnHeap<S_RES_31_2>(tools::WriteLocationFetchReply(1, 1, std::vector<int32_t>(200, 7), 3));
    EXPECT_EQ(200, full->values.count);
    EXPECT_EQ(3, full->kind);
    EXPECT_EQ(0, DecodedOnHeap<S_RES_31_3>(tools::WriteLocationRecordsReply(1, 1, 0, std::vector<tools::LocationEntry>(11)),
                                           MSG_E_SPACE)->count);
    EXPECT_EQ(10, DecodedOnHeap<S_RES_31_3>(tools::WriteLocationRecordsReply(1, 1, 0, std::vector<tools::LocationEntry>(10)))
                      ->count);
}

// A failed reply carries its head alone and decodes with every field 0.
TEST(LocationListMessageGolden, FailedRepliesAreTheHeadAlone)
{
    const Bytes failed = tools::WriteLocationRecordsReply(9, 3, 5, {tools::LocationEntry{}});
    EXPECT_TRUE(SameBytes(Bytes({0x1F, 0x03, 0x00, 0x09, 0x00, 0x03}), failed));
    const auto records = DecodedOnHeap<S_RES_31_3>(failed);
    EXPECT_EQ(3, records->status);
    EXPECT_EQ(0, records->count);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
