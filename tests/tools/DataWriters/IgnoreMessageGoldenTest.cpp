// Golden images of the ignore-list records of category 14, written by hand field by field,
// produced byte for byte by the writers and the request encoder and read back by the program's
// decoders, with the limits of names and of the list.
#include "GoldenRecords.h"

#include "Client/Net/Messages/Category14.h"
#include "tools/DataWriters/Messages/IgnoreMessageWriters.h"

#include <string>

namespace CALYXO_TEST_FILE {

using golden::Bytes;
using golden::DecodedOnHeap;
using golden::Encoded;
using golden::SameBytes;

namespace {

const Bytes kAddByIdRequest = {
    0x0E, 0x02,               // request 14/2
    0x00, 0x07,               // serial 7
    0x01, 0x00, 0x00, 0x31,   // +4 character id 0x01000031
    0x00,                     // +8 value 0
};

const Bytes kAddByNameRequest = {
    0x0E, 0x03,               // request 14/3
    0x00, 0x08,               // serial 8
    0x04, 'M', 'a', 'r', 'u', // +4 name "Maru"
    0x01,                     // +9 value 1
};

const Bytes kEmptyNameRequest = {
    0x0E, 0x03,               // request 14/3
    0x00, 0x09,               // serial 9
    0x00,                     // +4 the empty name
    0x00,                     // +5 value 0
};

const Bytes kListRequest = {
    0x0E, 0x01,               // request 14/1
    0x00, 0x01,               // serial 1
};

const Bytes kRemoveRequest = {
    0x0E, 0x04,               // request 14/4
    0x00, 0x0A,               // serial 10
    0x00, 0x00, 0x00, 0x2A,   // +4 character id 42
};

const Bytes kListReply = {
    0x0E, 0x01,               // reply 14/1
    0x00, 0x02,               // serial 2
    0x00, 0x01,               // status 1
    0x00, 0x00, 0x00, 0x02,   // +6 two characters
    0x00, 0x00, 0x00, 0x2A,   // +10 id 42
    0x03, 'I', 'v', 'o',      // +14 name "Ivo"
    0x01,                     // +18 value 1
    0x00, 0x00, 0x00, 0x2B,   // +19 id 43
    0x00,                     // +23 an empty name
    0x00,                     // +24 value 0
};

const Bytes kEmptyListReply = {
    0x0E, 0x01,               // reply 14/1
    0x00, 0x03,               // serial 3
    0x00, 0x01,               // status 1
    0x00, 0x00, 0x00, 0x00,   // +6 no characters
};

const Bytes kNegativeCountReply = {
    0x0E, 0x01,               // reply 14/1
    0x00, 0x03,               // serial 3
    0x00, 0x01,               // status 1
    0xFF, 0xFF, 0xFF, 0xFF,   // +6 count -1
    0x00, 0x00, 0x00, 0x2A,   // +10 id 42
    0x03, 'I', 'v', 'o',      // +14 name "Ivo"
    0x01,                     // +18 value 1
};

const Bytes kFlagReply = {
    0x0E, 0x05,               // reply 14/5
    0x00, 0x04,               // serial 4
    0x00, 0x01,               // status 1
    0x00, 0x00, 0x00, 0x2A,   // +6 id 42
    0x02, 'I', 'v',           // +10 name "Iv"
    0x00,                     // +13 value 0
};

const Bytes kRemoveReply = {
    0x0E, 0x04,               // reply 14/4
    0x00, 0x05,               // serial 5
    0x00, 0x01,               // status 1
    0x00, 0x00, 0x00, 0x2A,   // +6 id 42
};

const Bytes kRefusedReply = {
    0x0E, 0x02,               // reply 14/2
    0x00, 0x06,               // serial 6
    0x07, 0x08,               // status 1800: nothing follows
};

} // namespace

TEST(IgnoreMessageGolden, RequestsAreLaidOutAsWritten)
{
    EXPECT_TRUE(SameBytes(kAddByIdRequest, tools::WriteIgnoreIdValueRequest(2, 7, 0x01000031, 0)));
    S_REQ_14_2 byId;
    ConstructRecord(byId, 7);
    byId.characterId = 0x01000031;
    EXPECT_TRUE(SameBytes(kAddByIdRequest, Encoded(byId)));

    EXPECT_TRUE(SameBytes(kAddByNameRequest, tools::WriteIgnoreNameRequest(8, "Maru", 1)));
    S_REQ_14_3 byName;
    ConstructRecord(byName, 8);
    SetRequestText(byName.name, "Maru");
    byName.value = 1;
    EXPECT_TRUE(SameBytes(kAddByNameRequest, Encoded(byName)));

    EXPECT_TRUE(SameBytes(kListRequest, tools::WriteIgnoreListRequest(1)));
    S_REQ_14_1 list;
    ConstructRecord(list, 1);
    EXPECT_TRUE(SameBytes(kListRequest, Encoded(list)));

    EXPECT_TRUE(SameBytes(kRemoveRequest, tools::WriteIgnoreRemoveRequest(10, 42)));
    S_REQ_14_4 remove;
    ConstructRecord(remove, 10);
    remove.characterId = 42;
    EXPECT_TRUE(SameBytes(kRemoveRequest, Encoded(remove)));
}

TEST(IgnoreMessageGolden, AnEmptyOrTooLongNameGoesOutAsTheByteZeroFollowedByTheValue)
{
    EXPECT_TRUE(SameBytes(kEmptyNameRequest, tools::WriteIgnoreNameRequest(9, "", 0)));
    for (const char* name : {static_cast<const char*>(nullptr), "", "0123456789012345678901234567890123"}) {
        S_REQ_14_3 record;
        ConstructRecord(record, 9);
        SetRequestText(record.name, name);
        EXPECT_TRUE(SameBytes(kEmptyNameRequest, Encoded(record)));
    }
}

TEST(IgnoreMessageGolden, ListReplyReadsEmptyNameThenTheValueByte)
{
    EXPECT_TRUE(SameBytes(kListReply, tools::WriteIgnoreListReply(2, 1, {{42, "Ivo", 1}, {43, "", 0}})));
    const auto reply = DecodedOnHeap<S_RES_14_1>(kListReply);
    ASSERT_EQ(2, reply->count);
    EXPECT_EQ(42, reply->entries[0].characterId);
    EXPECT_STREQ("Ivo", reply->entries[0].name.text);
    EXPECT_EQ(1, reply->entries[0].value);
    EXPECT_EQ(43, reply->entries[1].characterId);
    EXPECT_EQ(0, reply->entries[1].name.length);
    EXPECT_EQ(0, reply->entries[1].value);
}

TEST(IgnoreMessageGolden, ListReplyWithCountZeroIsEmpty)
{
    EXPECT_TRUE(SameBytes(kEmptyListReply, tools::WriteIgnoreListReply(3, 1, {})));
    EXPECT_EQ(0, DecodedOnHeap<S_RES_14_1>(kEmptyListReply)->count);
}

TEST(IgnoreMessageGolden, ListReplyWithANegativeCountIsRefused)
{
    const auto reply = DecodedOnHeap<S_RES_14_1>(kNegativeCountReply, MSG_E_SPACE);
    EXPECT_EQ(0, reply->count);
    EXPECT_EQ(0, reply->entries[0].characterId);
}

TEST(IgnoreMessageGolden, CharacterRepliesAreLaidOutAsWritten)
{
    EXPECT_TRUE(SameBytes(kFlagReply, tools::WriteIgnoreCharacterReply(5, 4, 1, {42, "Iv", 0})));
    const auto flag = DecodedOnHeap<S_RES_14_5>(kFlagReply);
    EXPECT_EQ(42, flag->entry.characterId);
    EXPECT_STREQ("Iv", flag->entry.name.text);

    EXPECT_TRUE(SameBytes(kRemoveReply, tools::WriteIgnoreRemoveReply(5, 1, 42)));
    EXPECT_EQ(42, DecodedOnHeap<S_RES_14_4>(kRemoveReply)->characterId);

    EXPECT_TRUE(SameBytes(kRefusedReply, tools::WriteIgnoreCharacterReply(2, 6, 1800, {42, "Iv", 0})));
    const auto refused = DecodedOnHeap<S_RES_14_2>(kRefusedReply);
    EXPECT_EQ(1800, refused->status);
    EXPECT_EQ(0, refused->entry.characterId);
}

TEST(IgnoreMessageGolden, AListBeyondFiftyKeepsTheFirstFiftyWithoutWritingPastThem)
{
    std::vector<tools::IgnoredCharacter> sixty;
    for (int i = 0; i < 60; ++i)
        sixty.push_back({100 + i, "C" + std::to_string(i), static_cast<uint8_t>(i & 1)});
    const auto reply = DecodedOnHeap<S_RES_14_1>(tools::WriteIgnoreListReply(1, 1, sixty));
    ASSERT_EQ(50, reply->count);
    EXPECT_EQ(149, reply->entries[49].characterId);
    EXPECT_STREQ("C49", reply->entries[49].name.text);

    // A count that claims more than the record holds: the decode fails where the bytes end and
    // nothing beyond the fifty is touched.
    const auto claimed = DecodedOnHeap<S_RES_14_1>(tools::WriteIgnoreListReply(1, 1, {{7, "A", 0}}, 1000), MSG_E_SPACE);
    EXPECT_EQ(7, claimed->entries[0].characterId);
}

}  // namespace CALYXO_TEST_FILE
