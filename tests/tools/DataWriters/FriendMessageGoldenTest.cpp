// Golden images of the friend-list records of categories 13 and 140, written by hand field by
// field, produced byte for byte by the writers and the request encoder and read back by the
// program's decoders, with the limits of names, id arrays and pages.
#include "GoldenRecords.h"

#include "Client/Net/Messages/Category140.h"
#include "tools/DataWriters/Messages/FriendMessageWriters.h"

#include <string>

namespace CALYXO_TEST_FILE {

using golden::Bytes;
using golden::DecodedOnHeap;
using golden::Encoded;
using golden::SameBytes;

namespace {

// Numbers wider than a byte go most significant byte first: serial 5 is 00 05 and the friend id
// ends in 0x21. Tests compare both the writer and the encoder with this array, so a mistake shared
// by the two still shows.
const Bytes kMoveRequest = {
    0x0D, 0x07,               // request 13/7
    0x00, 0x05,               // serial 5
    0x03,                     // group 3
    0x01, 0x00, 0x00, 0x21,   // friend id 0x01000021
};

// A request carries its id count in one byte, while the replies below spend four bytes on theirs.
const Bytes kIdsRequest = {
    0x0D, 0x0C,               // request 13/12
    0x00, 0x09,               // serial 9
    0x02,                     // two ids
    0x00, 0x00, 0x00, 0x0B,   // 11
    0x00, 0x00, 0x00, 0x0C,   // 12
};

// Type, serial, status and count take ten bytes, so the first entry starts at +10. On the wire
// value3 comes before value2; 30 and 2 differ so that a swap of the two is caught.
const Bytes kDetailsReply = {
    0x0D, 0x0C,               // reply 13/12
    0x00, 0x03,               // serial 3
    0x00, 0x01,               // status 1
    0x00, 0x00, 0x00, 0x02,   // two entries
    0x00, 0x00, 0x00, 0x0B,   // +10 id 11
    0x01,                     // +14 online
    0x02,                     // +15 group 2
    0x00, 0x50, 0x01, 0x23,   // +16 value1 (location 5 x 2^20 + 291)
    0x1E,                     // +20 value3 30
    0x02,                     // +21 value2 2
    0x03, 'A', 'd', 'a',      // +22 name "Ada"
    0x00, 0x00, 0x00, 0x0C,   // +26 id 12
    0x00,                     // +30 offline: nothing more but the group and the name
    0x04,                     // +31 group 4
    0x02, 'B', 'o',           // +32 name "Bo"
};

// The offline entry stands first on purpose: it ends at +15, where id 12 begins. A reader that
// expected values after its zero online byte would take that id for value1, and everything after
// it would be misread.
const Bytes kStatusReply = {
    0x0D, 0x0D,               // reply 13/13
    0x00, 0x04,               // serial 4
    0x00, 0x01,               // status 1
    0x00, 0x00, 0x00, 0x02,   // two entries
    0x00, 0x00, 0x00, 0x0B,   // +10 id 11
    0x00,                     // +14 offline: five bytes in all
    0x00, 0x00, 0x00, 0x0C,   // +15 id 12
    0x01,                     // +19 online
    0x00, 0x00, 0x00, 0x07,   // +20 value1 7
    0x09,                     // +24 value3 9
    0x01,                     // +25 value2 1
};

// Names have a length byte and no terminator. An empty name still takes its one zero byte, so the
// count of two matches two length bytes.
const Bytes kGroupNamesReply = {
    0x0D, 0x0E,               // reply 13/14
    0x00, 0x00,               // serial 0
    0x00, 0x01,               // status 1
    0x00, 0x00, 0x00, 0x02,   // two names
    0x05, 'G', 'u', 'i', 'l', 'd',
    0x00,                     // an empty name
};

// Notices have neither serial nor status, so the fields start at +2 right after the type, not at
// +6 as in the replies.
const Bytes kOnlineNotice = {
    0x8C, 0x0A,               // notice 140/10
    0x01, 0x00, 0x00, 0x21,   // +2 friend id
    0x00, 0x00, 0x00, 0x63,   // +6 value1 99
    0x05,                     // +10 value3 5
};

const Bytes kAskedByNameNotice = {
    0x8C, 0x02,               // notice 140/2
    0x01, 0x00, 0x00, 0x41,   // +2 inviter id
    0x04, 'W', 'e', 'n', 'a', // +6 name "Wena"
};

// Here value2 comes before value3, the reverse of the order in the reply entries above; code for
// one layout can't be reused for the other.
const Bytes kAcceptedNotice = {
    0x8C, 0x05,               // notice 140/5
    0x00, 0x00, 0x00, 0x10,   // +2 value1 16
    0x02,                     // +6 value2
    0x03,                     // +7 value3
    0x01,                     // +8 online
};

} // namespace

TEST(FriendMessageGolden, MoveRequestIsLaidOutAsWritten)
{
    EXPECT_TRUE(SameBytes(kMoveRequest, tools::WriteFriendMoveRequest(5, 3, 0x01000021)));
    S_REQ_13_7 record;
    ConstructRecord(record, 5);
    record.group = 3;
    record.friendId = 0x01000021;
    EXPECT_TRUE(SameBytes(kMoveRequest, Encoded(record)));
}

TEST(FriendMessageGolden, IdArrayRequestCarriesItsCountFirst)
{
    // The leading 12 is the message number and 9 the serial; the 12 in the braces is a friend id.
    EXPECT_TRUE(SameBytes(kIdsRequest, tools::WriteFriendIdsRequest(12, 9, {11, 12})));
    S_REQ_13_12 record;
    ConstructRecord(record, 9);
    // The count is set by hand beside the values, and the encoder turns it into the single byte at
    // +4.
    record.ids.count = 2;
    record.ids.values[0] = 11;
    record.ids.values[1] = 12;
    EXPECT_TRUE(SameBytes(kIdsRequest, Encoded(record)));
}

TEST(FriendMessageGolden, DetailsReplyHoldsValuesOnlyForOnlineEntries)
{
    tools::FriendDetail ada;
    ada.id = 11;
    ada.online = 1;
    ada.group = 2;
    // 5 x 1048576 + 291 is 5243171, or 0x00500123, which gives the bytes 00 50 01 23 at +16.
    ada.values.value1 = 5 * (1 << 20) + 291;
    ada.values.value2 = 2;
    ada.values.value3 = 30;
    ada.name = "Ada";
    // Online is left at its default, which must be zero to match the byte at +30. With it zero the
    // writer leaves the three values out.
    tools::FriendDetail bo;
    bo.id = 12;
    bo.group = 4;
    bo.name = "Bo";
    EXPECT_TRUE(SameBytes(kDetailsReply, tools::WriteFriendDetailsReply(3, 1, {ada, bo})));

    const auto reply = DecodedOnHeap<S_RES_13_12>(kDetailsReply);
    // ASSERT ends the test on a wrong count, before any entry is looked at.
    ASSERT_EQ(2, reply->count);
    EXPECT_EQ(11, reply->entries[0].friendId);
    EXPECT_EQ(2, reply->entries[0].group);
    EXPECT_EQ(5 * (1 << 20) + 291, reply->entries[0].values.value1);
    EXPECT_EQ(30, reply->entries[0].values.value3);
    EXPECT_EQ(2, reply->entries[0].values.value2);
    EXPECT_STREQ("Ada", reply->entries[0].name.text);
    // These entries read correctly only if the decoder goes from the online byte at +30 straight
    // to the group at +31.
    EXPECT_EQ(0, reply->entries[1].online);
    EXPECT_EQ(4, reply->entries[1].group);
    EXPECT_STREQ("Bo", reply->entries[1].name.text);
}

TEST(FriendMessageGolden, StatusReplyEntryOfAnOfflineFriendIsFiveBytes)
{
    tools::FriendStatus off;
    off.id = 11;
    tools::FriendStatus on;
    on.id = 12;
    on.online = 1;
    on.values.value1 = 7;
    on.values.value2 = 1;
    on.values.value3 = 9;
    EXPECT_TRUE(SameBytes(kStatusReply, tools::WriteFriendStatusPageReply(4, 1, {off, on})));
    const auto reply = DecodedOnHeap<S_RES_13_13>(kStatusReply);
    ASSERT_EQ(2, reply->count);
    EXPECT_EQ(0, reply->entries[0].online);
    // Id 12 comes back only when exactly five bytes were consumed for the entry before it.
    EXPECT_EQ(12, reply->entries[1].friendId);
    EXPECT_EQ(7, reply->entries[1].values.value1);
    EXPECT_EQ(9, reply->entries[1].values.value3);
    EXPECT_EQ(1, reply->entries[1].values.value2);
}

TEST(FriendMessageGolden, GroupNamesReplyKeepsAnEmptyName)
{
    EXPECT_TRUE(SameBytes(kGroupNamesReply, tools::WriteFriendGroupNamesReply(0, 1, {"Guild", ""})));
    const auto reply = DecodedOnHeap<S_RES_13_14>(kGroupNamesReply);
    ASSERT_EQ(2, reply->count);
    EXPECT_STREQ("Guild", reply->entries[0].name.text);
    EXPECT_EQ(0, reply->entries[1].name.length);
}

TEST(FriendMessageGolden, NoticesAreLaidOutAsWritten)
{
    EXPECT_TRUE(SameBytes(kOnlineNotice, tools::WriteFriendOnlineNotice(0x01000021, 99, 5)));
    const auto online = DecodedOnHeap<S_NTF_140_10>(kOnlineNotice);
    EXPECT_EQ(0x01000021, online->friendId);
    EXPECT_EQ(99, online->value1);
    EXPECT_EQ(5, online->value3);

    EXPECT_TRUE(SameBytes(kAskedByNameNotice, tools::WriteFriendAskedByNameNotice(0x01000041, "Wena")));
    const auto asked = DecodedOnHeap<S_NTF_140_2>(kAskedByNameNotice);
    EXPECT_EQ(0x01000041, asked->inviterId);
    EXPECT_STREQ("Wena", asked->name.text);

    // Three different values, 16, 2 and 3, make any exchange between the fields visible in the
    // bytes and in the decoded record.
    tools::FriendValues values;
    values.value1 = 16;
    values.value2 = 2;
    values.value3 = 3;
    EXPECT_TRUE(SameBytes(kAcceptedNotice, tools::WriteFriendAskAcceptedNotice(values, 1)));
    const auto accepted = DecodedOnHeap<S_NTF_140_5>(kAcceptedNotice);
    EXPECT_EQ(16, accepted->value1);
    EXPECT_EQ(2, accepted->value2);
    EXPECT_EQ(3, accepted->value3);
    EXPECT_EQ(1, accepted->online);
}

// The limits of the senders' fields and of the decoders' capacities.
TEST(FriendMessageGolden, NameOfThirtyFourBytesGoesOutEmpty)
{
    S_REQ_13_2 record;
    ConstructRecord(record, 6);
    // At 34 bytes the text is dropped whole, not cut to 33: only the zero length byte follows
    // serial 6, five bytes in all.
    SetRequestText(record.name, std::string(34, 'n').c_str());
    EXPECT_TRUE(SameBytes(Bytes({0x0D, 0x02, 0x00, 0x06, 0x00}), Encoded(record)));
    // The same record is filled again, so this also shows that a refused name doesn't stop a later
    // one of 33 bytes from going out.
    SetRequestText(record.name, std::string(33, 'n').c_str());
    EXPECT_TRUE(SameBytes(tools::WriteFriendNameRequest(6, std::string(33, 'n')), Encoded(record)));
}

TEST(FriendMessageGolden, DecodersRefuseCountsBeyondTheirCapacity)
{
    // Each image holds more entries than its record accepts. The decoder must answer MSG_E_SPACE
    // and not keep the part that fits.
    const struct {
        const char* what;
        Bytes image;
    } cases[] = {
        {"101 ids", tools::WriteFriendIdListReply(1, 1, std::vector<int32_t>(101, 7))},
        {"11 detail entries", tools::WriteFriendDetailsReply(1, 1, std::vector<tools::FriendDetail>(11))},
        {"21 status entries", tools::WriteFriendStatusPageReply(1, 1, std::vector<tools::FriendStatus>(21))},
        {"6 group names", tools::WriteFriendGroupNamesReply(1, 1, std::vector<std::string>(6, "g"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Byte 0 is the category, 13 in each case, and byte 1 the message number that picks the
        // record type. A case added with another number would land in the last branch and be
        // decoded as 13/14.
        if (c.image[1] == 11)
            DecodedOnHeap<S_RES_13_11>(c.image, MSG_E_SPACE);
        else if (c.image[1] == 12)
            EXPECT_EQ(0, DecodedOnHeap<S_RES_13_12>(c.image, MSG_E_SPACE)->count);
        else if (c.image[1] == 13)
            EXPECT_EQ(0, DecodedOnHeap<S_RES_13_13>(c.image, MSG_E_SPACE)->count);
        else
            EXPECT_EQ(0, DecodedOnHeap<S_RES_13_14>(c.image, MSG_E_SPACE)->count);
    }
    // One id fewer than the refused 101 must decode with MSG_OK, which pins the limit at exactly
    // 100.
    const auto hundred = DecodedOnHeap<S_RES_13_11>(tools::WriteFriendIdListReply(1, 1, std::vector<int32_t>(100, 7)));
    EXPECT_EQ(100, hundred->ids.count);
}

}  // namespace CALYXO_TEST_FILE
