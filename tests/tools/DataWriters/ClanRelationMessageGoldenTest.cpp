// Golden images of the clan relation records of categories 36 and 155, written by hand field by
// field, produced byte for byte by the writers and the request encoder and read back by the
// program's decoders, with the optional trailing fields and the limit of the summary page.
#include "GoldenRecords.h"

#include "Client/Net/Messages/Category155.h"
#include "Client/Net/Messages/Category36.h"
#include "Client/Net/Messages/RequestIds.h"
#include "tools/DataWriters/Messages/ClanRelationMessageWriters.h"

#include <string>

namespace CALYXO_TEST_FILE {

using golden::Bytes;
using golden::DecodedOnHeap;
using golden::Encoded;
using golden::SameBytes;

namespace {

const Bytes kEndRequest = {
    0x24, 0x0D,               // request 36/13
    0x00, 0x05,               // serial 5
};

const Bytes kPageRequest = {
    0x24, 0x0A,               // request 36/10
    0x00, 0x06,               // serial 6
    0x02,                     // +4 two ids
    0x00, 0x00, 0x00, 0x0B,   // +5 clan 11
    0x00, 0x00, 0x00, 0x0C,   // +9 clan 12
};

const Bytes kEmptyPageRequest = {
    0x24, 0x0A,               // request 36/10
    0x00, 0x07,               // serial 7
    0x00,                     // +4 no ids
};

const Bytes kByIdRequest = {
    0x24, 0x0B,               // request 36/11
    0x00, 0x08,               // serial 8
    0x00, 0x00, 0x00, 0x21,   // +4 clan 33
    0xFF, 0xFF, 0xFF, 0xFE,   // +8 value1 -2
    0x00, 0x05,               // +12 value2 5
    0x03,                     // +14 value3 3
};

const Bytes kByNameRequest = {
    0x24, 0x0C,               // request 36/12
    0x00, 0x09,               // serial 9
    0x03, 'O', 'a', 'k',      // +4 clan name "Oak"
    0x00, 0x00, 0x00, 0x07,   // +8 value1 7
    0x00, 0x02,               // +12 value2 2
    0x01,                     // +14 value3 1
};

const Bytes kOverviewReply = {
    0x24, 0x01,               // reply 36/1
    0x00, 0x01,               // serial 1
    0x00, 0x01,               // status 1
    0x00, 0x00, 0x00, 0x01,   // +6 value1
    0x00, 0x00, 0x00, 0x02,   // +10 value2
    0x00, 0x00, 0x00, 0x03,   // +14 value3
    0x00, 0x00, 0x00, 0x04,   // +18 value4
    0x82,                     // +22 state 2, text flag set
    0x02, 'H', 'i',           // +23 text "Hi"
};

const Bytes kRelationReply = {
    0x24, 0x07,               // reply 36/7
    0x00, 0x02,               // serial 2
    0x00, 0x01,               // status 1
    0x01,                     // +6 state 1
    0x03, 'O', 'a', 'k',      // +7 clan name "Oak"
    0x00, 0x00, 0x00, 0x21,   // +11 clan 33
    0x00, 0x00, 0x00, 0x09,   // +15 value1 9
    0x00, 0x04,               // +19 value2 4
    0x03,                     // +21 value3 3
    0x06,                     // +22 value4 6
};

const Bytes kSummariesReply = {
    0x24, 0x0A,               // reply 36/10
    0x00, 0x03,               // serial 3
    0x00, 0x01,               // status 1
    0x00, 0x00, 0x00, 0x01,   // +6 one summary
    0x00, 0x00, 0x00, 0x21,   // +10 clan 33
    0x03, 'O', 'a', 'k',      // +14 clan name "Oak"
    0x00, 0x00, 0x00, 0x0A,   // +18 value1 10
    0x00, 0x00, 0x00, 0x14,   // +22 value2 20
    0x01,                     // +26 value3
    0x02,                     // +27 value4
    0x00,                     // +28 an empty text
};

const Bytes kShortByIdReply = {
    0x24, 0x0B,               // reply 36/11
    0x00, 0x04,               // serial 4
    0x00, 0x01,               // status 1, nothing follows
};

const Bytes kEndNotice = {
    0x9B, 0x15,               // notice 155/21
    0x03, 'O', 'a', 'k',      // +2 clan name "Oak"
    0x15, 0x37,               // +6 value1 5431
};

const Bytes kShortEndNotice = {
    0x9B, 0x15,               // notice 155/21
    0x03, 'O', 'a', 'k',      // +2 clan name "Oak", nothing follows
};

const Bytes kNamesNotice = {
    0x9B, 0x0E,               // notice 155/14
    0x03, 'I', 'v', 'o',      // +2 name "Ivo"
    0x03, 'O', 'a', 'k',      // +6 clan name "Oak"
};

const Bytes kCountsNotice = {
    0x9B, 0x02,               // notice 155/2
    0x00, 0x00, 0x00, 0x01,   // +2 value1
    0x00, 0x00, 0x00, 0x02,   // +6 value2
    0x00, 0x00, 0x00, 0x03,   // +10 value3
    0x00, 0x00, 0x00, 0x04,   // +14 value4
};

} // namespace

TEST(ClanRelationMessageGolden, RequestsAreLaidOutAsWritten)
{
    EXPECT_TRUE(SameBytes(kEndRequest, tools::WriteRelationRequest(13, 5)));
    S_REQ_36_13 end;
    ConstructRecord(end, 5);
    EXPECT_TRUE(SameBytes(kEndRequest, Encoded(end)));

    EXPECT_TRUE(SameBytes(kPageRequest, tools::WriteRelationPageRequest(6, {11, 12})));
    S_REQ_36_10 page;
    ConstructRecord(page, 6);
    const int32_t ids[] = {11, 12};
    SetRequestIds(page.clanIds, ids, 2);
    EXPECT_TRUE(SameBytes(kPageRequest, Encoded(page)));

    EXPECT_TRUE(SameBytes(kByIdRequest, tools::WriteRelationByIdRequest(8, 33, -2, 5, 3)));
    S_REQ_36_11 byId;
    ConstructRecord(byId, 8);
    byId.clanId = 33;
    byId.value1 = int16_t{-2};
    byId.value2 = 5;
    byId.value3 = 3;
    EXPECT_TRUE(SameBytes(kByIdRequest, Encoded(byId)));

    EXPECT_TRUE(SameBytes(kByNameRequest, tools::WriteRelationByNameRequest(9, "Oak", 7, 2, 1)));
    S_REQ_36_12 byName;
    ConstructRecord(byName, 9);
    SetRequestText(byName.clanName, "Oak");
    byName.value1 = 7;
    byName.value2 = 2;
    byName.value3 = 1;
    EXPECT_TRUE(SameBytes(kByNameRequest, Encoded(byName)));
}

TEST(ClanRelationMessageGolden, APageOfElevenIdsGoesOutWithoutIds)
{
    EXPECT_TRUE(SameBytes(kEmptyPageRequest, tools::WriteRelationPageRequest(7, {})));
    const int32_t eleven[11] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    S_REQ_36_10 page;
    ConstructRecord(page, 7);
    SetRequestIds(page.clanIds, eleven, 11);
    EXPECT_TRUE(SameBytes(kEmptyPageRequest, Encoded(page)));
}

TEST(ClanRelationMessageGolden, RepliesDecodeAsWritten)
{
    const int32_t values[4] = {1, 2, 3, 4};
    EXPECT_TRUE(SameBytes(kOverviewReply, tools::WriteRelationOverviewReply(1, 1, values, 0x82, "Hi")));
    const auto overview = DecodedOnHeap<S_RES_36_1>(kOverviewReply);
    EXPECT_EQ(4, overview->value4);
    EXPECT_EQ(0x82, overview->state);
    EXPECT_STREQ("Hi", overview->name.text);

    tools::RelationInfo relation;
    relation.state = 1;
    relation.clanName = "Oak";
    relation.clanId = 33;
    relation.value1 = 9;
    relation.value2 = 4;
    relation.value3 = 3;
    relation.value4 = 6;
    EXPECT_TRUE(SameBytes(kRelationReply, tools::WriteRelationReply(2, 1, relation)));
    const auto r = DecodedOnHeap<S_RES_36_7>(kRelationReply);
    EXPECT_EQ(1, r->relationState);
    EXPECT_STREQ("Oak", r->clanName.text);
    EXPECT_EQ(33, r->clanId);
    EXPECT_EQ(4, r->value2);
    EXPECT_EQ(6, r->value4);

    EXPECT_TRUE(SameBytes(kSummariesReply, tools::WriteRelationSummariesReply(3, 1, {{33, "Oak", 10, 20, 1, 2, ""}})));
    const auto s = DecodedOnHeap<S_RES_36_10>(kSummariesReply);
    ASSERT_EQ(1, s->count);
    EXPECT_EQ(33, s->entries[0].clanId);
    EXPECT_EQ(20, s->entries[0].value2);
    EXPECT_EQ(0, s->entries[0].text.length);
}

TEST(ClanRelationMessageGolden, AByIdReplyOfSixBytesDecodesWithoutItsByte)
{
    EXPECT_TRUE(SameBytes(kShortByIdReply, tools::WriteRelationByIdReply(4, 1, false, 0)));
    const auto reply = DecodedOnHeap<S_RES_36_11>(kShortByIdReply);
    EXPECT_EQ(1, reply->status);
    EXPECT_EQ(0, reply->value1);
}

TEST(ClanRelationMessageGolden, TheEndNoticeReadsItsValueOnlyWhenItCame)
{
    EXPECT_TRUE(SameBytes(kEndNotice, tools::WriteRelationEndNotice("Oak", true, 5431)));
    EXPECT_EQ(5431, DecodedOnHeap<S_NTF_155_21>(kEndNotice)->value1);
    EXPECT_TRUE(SameBytes(kShortEndNotice, tools::WriteRelationEndNotice("Oak", false, 0)));
    const auto shortNotice = DecodedOnHeap<S_NTF_155_21>(kShortEndNotice);
    EXPECT_STREQ("Oak", shortNotice->clanName.text);
    EXPECT_EQ(0, shortNotice->value1);
}

TEST(ClanRelationMessageGolden, NoticesDecodeAsWritten)
{
    EXPECT_TRUE(SameBytes(kNamesNotice, tools::WriteRelationNamesNotice(14, "Ivo", "Oak")));
    const auto names = DecodedOnHeap<S_NTF_155_14>(kNamesNotice);
    EXPECT_STREQ("Ivo", names->name1.text);
    EXPECT_STREQ("Oak", names->clanName.text);
    const int32_t values[4] = {1, 2, 3, 4};
    EXPECT_TRUE(SameBytes(kCountsNotice, tools::WriteRelationCountsNotice(values)));
    EXPECT_EQ(3, DecodedOnHeap<S_NTF_155_2>(kCountsNotice)->value3);
}

// A page that claims eleven summaries is refused before any is read: nothing lands past the ten
// places the record holds.
TEST(ClanRelationMessageGolden, ASummaryPageOfMoreThanTenIsRefused)
{
    std::vector<tools::RelationSummary> eleven;
    for (int i = 0; i < 11; ++i)
        eleven.push_back({100 + i, "C" + std::to_string(i), i, i, 0, 0, "t"});
    const auto reply = DecodedOnHeap<S_RES_36_10>(tools::WriteRelationSummariesReply(1, 1, eleven), MSG_E_SPACE);
    EXPECT_EQ(0, reply->count);
    EXPECT_EQ(0, reply->entries[0].clanId);
}

}  // namespace CALYXO_TEST_FILE
