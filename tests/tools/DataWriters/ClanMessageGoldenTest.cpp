// Golden images of the clan records of categories 9 and 136, written by hand field by field,
// produced byte for byte by the writers and the request encoder and read back by the program's
// decoders, with the name and list limits.
#include "GoldenRecords.h"

#include "Client/Net/Messages/Category136.h"
#include "Client/Net/Messages/Category9.h"
#include "tools/DataWriters/Messages/ClanMessageWriters.h"

#include <string>

namespace CALYXO_TEST_FILE {

using golden::Bytes;
using golden::Decoded;
using golden::DecodedOnHeap;
using golden::Encoded;
using golden::SameBytes;

namespace {

// Builds a request by value with the serial already in its head, so a test sets just the fields it
// sends. Serial 5 comes out as the bytes 0x00, 0x05 at +2, right behind the category and number.
template <class R>
R NewRequest(uint16_t serial)
{
    R record;
    ConstructRecord(record, serial);
    return record;
}

// One member shared by the page reply, the status page, the joined notice and the capacity lists.
// Its numbers are repeated by hand in kOdaEntry and in the images of 9/21 and 136/13 (value 17 is
// 0x11 there), so a change here must be made in those images too.
tools::S_CLAN_MEMBER_FIELDS Oda()
{
    tools::S_CLAN_MEMBER_FIELDS m;
    m.id = 0x01000002;
    m.value = 17;
    m.byteValue = 4;
    m.rank = 2;
    m.status = 2;
    m.name = "Oda";
    return m;
}

// Oda's entry of reply 9/20 as the Part lays it out.
const Bytes kOdaEntry = {
    0x01, 0x00, 0x00, 0x02,   // +0 member id
    0x00, 0x00, 0x00, 0x11,   // +4 value 17
    0x04,                     // +8 byte value
    0x02,                     // +9 rank 2
    0x02,                     // +10 status 2 (online)
    0x03, 'O', 'd', 'a',      // +11 name
};

// The head is taken by value and extended as a copy, so an image passed in stays as it was. The
// member ids test relies on this when it adds a text to its image without a text.
Bytes Join(Bytes head, const Bytes& tail)
{
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// Two independent producers must give the same hand-made image: the writer from plain arguments,
// and the encoder from a filled record. If one comparison fails alone, that producer has drifted
// from the layout.
TEST(ClanGolden, FoundRequestBothWays)
{
    const Bytes found = {
        0x09, 0x01, 0x00, 0x05,   // 9/1, serial 5
        0x00, 0x00, 0x00, 0x2A,   // +4 offer value 42
        0x03,                     // +8 mark byte
        0x04, 'K', 'e', 'e', 'p', // +9 clan name
    };
    EXPECT_TRUE(SameBytes(found, tools::WriteClanFoundRequest(5, 42, 3, "Keep")));
    S_REQ_9_1 record = NewRequest<S_REQ_9_1>(5);
    record.value1 = 42;
    record.value2 = 3;
    SetRequestText(record.clanName, "Keep");
    EXPECT_TRUE(SameBytes(found, Encoded(record)));
}

// 41 bytes go out with their count; 42 leave the name empty: the single byte 0.
TEST(ClanGolden, FoundRequestKeepsClanNamesOfAtMost41Bytes)
{
    for (size_t length : {size_t{41}, size_t{42}}) {
        SCOPED_TRACE(length);
        const std::string name(length, 'c');
        // The nine bytes before the name are the same for both lengths: serial 2, offer value 7 as
        // four bytes, mark byte 1.
        Bytes expected = {0x09, 0x01, 0x00, 0x02, 0x00, 0x00, 0x00, 0x07, 0x01};
        if (length <= 41) {
            // 0x29 is 41, the count in its one-byte form. The whole request is then 9 + 1 + 41 =
            // 51 bytes, against 10 bytes for the name of 42.
            expected.push_back(0x29);
            expected.insert(expected.end(), name.begin(), name.end());
        } else {
            expected.push_back(0x00);
        }
        S_REQ_9_1 record = NewRequest<S_REQ_9_1>(2);
        record.value1 = 7;
        record.value2 = 1;
        // The record is given the overlong name as it is, because the limit under test belongs to
        // the request side.
        SetRequestText(record.clanName, name.c_str());
        EXPECT_TRUE(SameBytes(expected, Encoded(record)));
        // The writer gets an empty name for length 42, so this line compares layouts and does not
        // test a limit in the writer.
        EXPECT_TRUE(SameBytes(expected, tools::WriteClanFoundRequest(2, 7, 1, length <= 41 ? name : "")));
    }
}

TEST(ClanGolden, SmallRequestsBothWays)
{
    const Bytes promote = {0x09, 0x08, 0x00, 0x06, 0x00, 0x00, 0x00, 0x2A};   // 9/8, serial 6, id 42
    S_REQ_9_8 r8 = NewRequest<S_REQ_9_8>(6);
    r8.targetId = 42;
    EXPECT_TRUE(SameBytes(promote, Encoded(r8)));
    // The writers shared by several messages take the message number first and the serial second:
    // 8 goes to the second byte, 6 to the serial.
    EXPECT_TRUE(SameBytes(promote, tools::WriteClanValueRequest(8, 6, 42)));

    const Bytes decline = {0x09, 0x06, 0x00, 0x07, 0xFE};   // 9/6, serial 7, answer 254
    S_REQ_9_6 r6 = NewRequest<S_REQ_9_6>(7);
    // The named constant has to encode as the single byte 0xFE, the same 254 that is passed to the
    // writer below as a plain number.
    r6.answer = S_REQ_9_6::kAnswerByClient;
    EXPECT_TRUE(SameBytes(decline, Encoded(r6)));
    EXPECT_TRUE(SameBytes(decline, tools::WriteClanAnswerRequest(7, 254)));

    const Bytes ids = {0x09, 0x13, 0x00, 0x08};   // 9/19, serial 8: the head alone
    S_REQ_9_19 r19 = NewRequest<S_REQ_9_19>(8);
    EXPECT_TRUE(SameBytes(ids, Encoded(r19)));
    EXPECT_TRUE(SameBytes(ids, tools::WriteClanEmptyRequest(19, 8)));

    const Bytes byName = {0x09, 0x0E, 0x00, 0x09, 0x03, 'I', 'd', 'a'};   // 9/14, serial 9, name
    S_REQ_9_14 r14 = NewRequest<S_REQ_9_14>(9);
    SetRequestText(r14.name, "Ida");
    EXPECT_TRUE(SameBytes(byName, Encoded(r14)));
    EXPECT_TRUE(SameBytes(byName, tools::WriteClanNameRequest(9, "Ida")));
}

TEST(ClanGolden, PageRequestsCarryTheirIdCount)
{
    const Bytes details = {
        0x09, 0x14, 0x00, 0x0A,   // 9/20, serial 10
        0x02,                     // +4 two ids
        0x00, 0x00, 0x00, 0x05,   // +5
        0x00, 0x00, 0x00, 0x06,   // +9
    };
    S_REQ_9_20 r20 = NewRequest<S_REQ_9_20>(10);
    // The record's count and its values are set separately. The count goes out as one byte ahead
    // of the ids, so two ids make 4 + 1 + 2 * 4 = 13 bytes.
    r20.ids.count = 2;
    r20.ids.values[0] = 5;
    r20.ids.values[1] = 6;
    EXPECT_TRUE(SameBytes(details, Encoded(r20)));
    EXPECT_TRUE(SameBytes(details, tools::WriteClanIdsRequest(20, 10, {5, 6})));

    // Twenty ids fill the status request's 168-byte buffer.
    std::vector<int32_t> twenty(20, 9);
    S_REQ_9_21 r21 = NewRequest<S_REQ_9_21>(11);
    r21.ids.count = 20;
    std::fill(r21.ids.values, r21.ids.values + 20, 9);
    // There is no hand-made image for this size. The writer's bytes are the expected side, so the
    // line shows that the two producers agree on twenty ids, while the layout itself is pinned by
    // the two-id image above.
    EXPECT_TRUE(SameBytes(tools::WriteClanIdsRequest(21, 11, twenty), Encoded(r21)));
}

TEST(ClanGolden, RepliesBothWays)
{
    // Replies have a head of six bytes, the status following the serial, so the clan id starts at
    // +6 and not at +4 as a request's first field does.
    const Bytes found = {0x09, 0x01, 0x00, 0x0B, 0x00, 0x01, 0x00, 0x00, 0x00, 0x07};   // 9/1 status 1, clan 7
    EXPECT_TRUE(SameBytes(found, tools::WriteClanFoundReply(11, 1, 7)));
    EXPECT_EQ(7, Decoded<S_RES_9_1>(found).clanId);

    const Bytes joined = {0x09, 0x07, 0x00, 0x0C, 0x00, 0x01, 0x00, 0x00, 0x00, 0x07, 0x02};   // clan 7, mark 2
    EXPECT_TRUE(SameBytes(joined, tools::WriteClanJoinReply(12, 1, 7, 2)));
    const S_RES_9_7 r7 = Decoded<S_RES_9_7>(joined);
    EXPECT_EQ(7, r7.clanId);
    EXPECT_EQ(2, r7.value2);

    const Bytes named = {0x09, 0x12, 0x00, 0x0D, 0x00, 0x01, 0x04, 'K', 'e', 'e', 'p'};   // 9/18
    EXPECT_TRUE(SameBytes(named, tools::WriteClanNameReply(13, 1, "Keep")));
    EXPECT_STREQ("Keep", Decoded<S_RES_9_18>(named).clanName.text);

    // A failed reply carries serial and status only.
    const Bytes failed = {0x09, 0x12, 0x00, 0x0E, 0x00, 0x05};
    // The name is handed over on purpose: with status 5 the writer must leave it out and stop
    // after six bytes.
    EXPECT_TRUE(SameBytes(failed, tools::WriteClanNameReply(14, 5, "Keep")));
    EXPECT_EQ(5, Decoded<S_RES_9_18>(failed).status);

    const Bytes left = {0x09, 0x0B, 0x00, 0x0F, 0x00, 0x01};   // 9/11 status 1
    EXPECT_TRUE(SameBytes(left, tools::WriteClanStatusReply(11, 15, 1)));
    EXPECT_EQ(15, Decoded<S_RES_9_11>(left).serial);
}

TEST(ClanGolden, MemberIdsReplyWithAndWithoutItsText)
{
    // The id count is a single byte at +10, behind two 16-bit values, so the first id starts at
    // the odd offset +11.
    const Bytes ids = {
        0x09, 0x13, 0x00, 0x10, 0x00, 0x01,   // 9/19, serial 16, status 1
        0x00, 0x03,                           // +6 value A
        0x00, 0x08,                           // +8 value B
        0x02,                                 // +10 two ids
        0x00, 0x00, 0x00, 0x05,               // +11
        0x00, 0x00, 0x00, 0x06,               // +15
    };
    EXPECT_TRUE(SameBytes(ids, tools::WriteClanMemberIdsReply(16, 1, 3, 8, {5, 6})));
    // Ending right after the ids: decodes with an empty text.
    auto r = DecodedOnHeap<S_RES_9_19>(ids);
    EXPECT_EQ(3, r->value1);
    EXPECT_EQ(8, r->value2);
    ASSERT_EQ(2, r->ids.count);
    EXPECT_EQ(6, r->ids.values[1]);
    EXPECT_EQ(0, r->text.length);

    const Bytes withText = Join(ids, {0x02, 'h', 'i'});
    // The two extra arguments switch the text on and supply it. The call above omits them and its
    // image ends with the last id.
    EXPECT_TRUE(SameBytes(withText, tools::WriteClanMemberIdsReply(16, 1, 3, 8, {5, 6}, true, "hi")));
    EXPECT_STREQ("hi", DecodedOnHeap<S_RES_9_19>(withText)->text.text);
}

TEST(ClanGolden, MemberPagesBothWays)
{
    // The entry count of a page is four bytes wide, unlike the one-byte count of the id lists. The
    // first entry therefore starts at +10.
    const Bytes page = Join({0x09, 0x14, 0x00, 0x11, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01}, kOdaEntry);
    EXPECT_TRUE(SameBytes(page, tools::WriteClanMemberPageReply(17, 1, 1, {Oda()})));
    auto r20 = DecodedOnHeap<S_RES_9_20>(page);
    ASSERT_EQ(1, r20->count);
    EXPECT_EQ(0x01000002, r20->entries[0].memberId);
    EXPECT_EQ(17, r20->entries[0].value1);
    EXPECT_EQ(4, r20->entries[0].value2);
    EXPECT_EQ(2, r20->entries[0].rank);
    EXPECT_EQ(2, r20->entries[0].status);
    EXPECT_STREQ("Oda", r20->entries[0].name.text);

    // A status entry is the member without rank and name, which leaves a fixed 10 bytes: 4 + 4 + 1
    // + 1.
    const Bytes status = {
        0x09, 0x15, 0x00, 0x12, 0x00, 0x01,   // 9/21, serial 18, status 1
        0x00, 0x00, 0x00, 0x01,               // +6 count 1
        0x01, 0x00, 0x00, 0x02,               // member id
        0x00, 0x00, 0x00, 0x11,               // value
        0x04,                                 // byte value
        0x02,                                 // status
    };
    EXPECT_TRUE(SameBytes(status, tools::WriteClanStatusPageReply(18, 1, 1, {Oda()})));
    auto r21 = DecodedOnHeap<S_RES_9_21>(status);
    ASSERT_EQ(1, r21->count);
    EXPECT_EQ(2, r21->entries[0].status);

    // Status 1 and changed flag 0 still carry the two values.
    const Bytes check = {0x09, 0x16, 0x00, 0x13, 0x00, 0x01, 0x00, 0x00, 0x04, 0x00, 0x09};
    // After the head come the flag as one byte and the values 4 and 9 as two bytes each, 11 bytes
    // in all. The flag of 0 must not be taken as the end of the reply, as a failed status is.
    EXPECT_TRUE(SameBytes(check, tools::WriteClanStatusCheckReply(19, 1, 0, 4, 9)));
    const S_RES_9_22 r22 = Decoded<S_RES_9_22>(check);
    EXPECT_EQ(0, r22.changed);
    EXPECT_EQ(4, r22.value1);
    EXPECT_EQ(9, r22.value2);
}

// Lists beyond the records' room are refused before anything is written past them: 51 member
// ids, 11 detail entries, 21 status entries; 10 detail entries are held.
TEST(ClanGolden, ListsBeyondTheirRoomFailTheDecode)
{
    // The decode is expected to end with MSG_E_SPACE at 51 ids, one past the 50 that the last
    // check of this test accepts.
    const std::vector<int32_t> ids51(51, 3);
    DecodedOnHeap<S_RES_9_19>(tools::WriteClanMemberIdsReply(1, 1, 0, 0, ids51), MSG_E_SPACE);
    const std::vector<tools::S_CLAN_MEMBER_FIELDS> eleven(11, Oda());
    // The count passed to the writer equals the length of the list, so the failure comes from the
    // room and not from a truncated message. The record is still looked at after the failed
    // decode: its count must be 0, not 11.
    EXPECT_EQ(0, DecodedOnHeap<S_RES_9_20>(tools::WriteClanMemberPageReply(1, 1, 11, eleven), MSG_E_SPACE)->count);
    const std::vector<tools::S_CLAN_MEMBER_FIELDS> ten(10, Oda());
    EXPECT_EQ(10, DecodedOnHeap<S_RES_9_20>(tools::WriteClanMemberPageReply(1, 1, 10, ten))->count);
    const std::vector<tools::S_CLAN_MEMBER_FIELDS> twentyOne(21, Oda());
    EXPECT_EQ(0, DecodedOnHeap<S_RES_9_21>(tools::WriteClanStatusPageReply(1, 1, 21, twentyOne), MSG_E_SPACE)->count);
    const std::vector<int32_t> ids50(50, 3);
    EXPECT_EQ(50, DecodedOnHeap<S_RES_9_19>(tools::WriteClanMemberIdsReply(1, 1, 0, 0, ids50))->ids.count);
}

TEST(ClanGolden, NoticesBothWays)
{
    // Notices carry neither serial nor status, so their fields start at +2. The code here is two
    // bytes wide.
    const Bytes state = {0x88, 0x03, 0x00, 0x01};   // 136/3, code 1
    EXPECT_TRUE(SameBytes(state, tools::WriteClanStateNotice(1)));
    EXPECT_EQ(1, Decoded<S_NTF_136_3>(state).code);

    const Bytes left = {0x88, 0x0A, 0x01, 0x00, 0x00, 0x02};   // 136/10, id
    EXPECT_TRUE(SameBytes(left, tools::WriteClanValueNotice(10, 0x01000002)));
    EXPECT_EQ(0x01000002, Decoded<S_NTF_136_10>(left).value);

    // Each text carries its own count, so the second one has no fixed offset: "Ida" takes 1 + 3
    // bytes from +2, which puts the count of "Keep" at +6.
    const Bytes invite = {0x88, 0x05, 0x03, 'I', 'd', 'a', 0x04, 'K', 'e', 'e', 'p'};   // 136/5
    EXPECT_TRUE(SameBytes(invite, tools::WriteClanInviteNotice("Ida", "Keep")));
    const S_NTF_136_5 n5 = Decoded<S_NTF_136_5>(invite);
    EXPECT_STREQ("Ida", n5.inviterName.text);
    EXPECT_STREQ("Keep", n5.clanName.text);

    // The code is one byte here, unlike the two bytes in 136/3, and its place depends on the
    // length of the name before it.
    const Bytes code = {0x88, 0x06, 0x03, 'I', 'd', 'a', 0x07};   // 136/6, name, code 7
    EXPECT_TRUE(SameBytes(code, tools::WriteClanNameCodeNotice("Ida", 7)));
    EXPECT_EQ(7, Decoded<S_NTF_136_6>(code).code);

    const Bytes rank = {0x88, 0x08, 0x00, 0x00, 0x00, 0x05, 0x02};   // 136/8, id 5, rank 2
    EXPECT_TRUE(SameBytes(rank, tools::WriteClanRankNotice(8, 5, 2)));
    const S_NTF_136_8 n8 = Decoded<S_NTF_136_8>(rank);
    EXPECT_EQ(5, n8.memberId);
    EXPECT_EQ(2, n8.rank);

    const Bytes offer = {0x88, 0x0C, 0x00, 0x00, 0x00, 0x2A, 0x00, 0x00, 0x27, 0x10};   // 136/12, 42, 10000
    EXPECT_TRUE(SameBytes(offer, tools::WriteClanOfferNotice(42, 10000)));
    EXPECT_EQ(10000, Decoded<S_NTF_136_12>(offer).cost);

    // The status follows the name here, at +15 for "Oda", whereas the 9/20 entry has it before the
    // name. The rank is not part of this notice, although the writer receives the whole member.
    const Bytes joined = {
        0x88, 0x0D,               // notice 136/13
        0x01, 0x00, 0x00, 0x02,   // +2 member id
        0x00, 0x00, 0x00, 0x11,   // +6 value
        0x04,                     // +10 byte value
        0x03, 'O', 'd', 'a',      // +11 name
        0x02,                     // status
    };
    EXPECT_TRUE(SameBytes(joined, tools::WriteClanJoinedNotice(Oda())));
    const S_NTF_136_13 n13 = Decoded<S_NTF_136_13>(joined);
    EXPECT_EQ(0x01000002, n13.memberId);
    EXPECT_STREQ("Oda", n13.name.text);
    EXPECT_EQ(2, n13.memberStatus);

    const Bytes named = {0x88, 0x24, 0x03, 'O', 'd', 'a'};   // 136/36
    EXPECT_TRUE(SameBytes(named, tools::WriteClanNameNotice("Oda")));
    EXPECT_STREQ("Oda", Decoded<S_NTF_136_36>(named).name.text);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
