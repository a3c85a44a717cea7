// Golden images of the party records of categories 4 and 131, written by hand field by field,
// produced byte for byte by the writers and the request encoder and read back by the program's
// decoders, with the name and list limits.
#include "GoldenRecords.h"

#include "Client/Net/Messages/Category131.h"
#include "Client/Net/Messages/Category4.h"
#include "tools/DataWriters/Messages/PartyMessageWriters.h"

#include <string>

namespace CALYXO_TEST_FILE {

using golden::Bytes;
using golden::Decoded;
using golden::DecodedOnHeap;
using golden::Encoded;
using golden::SameBytes;

namespace {

// ConstructRecord runs before a test touches the record, so the serial is in place and the test
// sets just the body fields. The serial goes out as the third and fourth bytes, high byte first: 5
// becomes 00 05.
template <class R>
R NewRequest(uint16_t serial)
{
    R record;
    ConstructRecord(record, serial);
    return record;
}

// kPiaEntry holds this member as bytes and ExpectPia as decoded values, so a change here has to be
// made in all three. The numbers differ from each other, so two swapped fields show up as a
// mismatch.
tools::S_PARTY_MEMBER_FIELDS Pia()
{
    tools::S_PARTY_MEMBER_FIELDS m;
    m.id = 0x01000002;
    m.level = 12;
    m.location = 0x00300001;
    m.gauge1 = 80;
    m.gauge2 = 30;
    m.gauge1Max = 100;
    m.gauge2Max = 40;
    m.classCode = 3;
    m.name = "Pia";
    return m;
}

// Pia's entry as the Part lays it out.
const Bytes kPiaEntry = {
    0x01, 0x00, 0x00, 0x02,       // +0 member id
    0x00, 0x00, 0x00, 0x0C,       // +4 level 12
    0x00, 0x30, 0x00, 0x01,       // +8 location code
    0x00, 0x00, 0x00, 0x50,       // +12 gauge 1: 80
    0x00, 0x00, 0x00, 0x1E,       // +16 gauge 2: 30
    0x00, 0x00, 0x00, 0x64,       // +20 gauge 1 maximum: 100
    0x00, 0x00, 0x00, 0x28,       // +24 gauge 2 maximum: 40
    0x00, 0x00, 0x00, 0x03,       // +28 class 3
    0x03, 'P', 'i', 'a',          // +32 name
};

// Puts a message's own leading bytes before a member entry. The head is taken by value and the
// tail is only read, so kPiaEntry serves both the list and the join notice unchanged.
Bytes Join(Bytes head, const Bytes& tail)
{
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// value1 to value7 follow the order of the entry's bytes: level, location, gauge 1, gauge 2, their
// two maxima, class. This check fits entries that carry a location and a name; the status notice
// has neither, so its fields are compared one by one.
void ExpectPia(const S_PARTY_MEMBER_ENTRY& e)
{
    EXPECT_EQ(0x01000002, e.memberId);
    EXPECT_EQ(12, e.value1);
    EXPECT_EQ(0x00300001, e.value2);
    EXPECT_EQ(80, e.value3);
    EXPECT_EQ(30, e.value4);
    EXPECT_EQ(100, e.value5);
    EXPECT_EQ(40, e.value6);
    EXPECT_EQ(3, e.value7);
    EXPECT_EQ(std::string("Pia"), std::string(e.name.text, static_cast<size_t>(e.name.length)));
}

TEST(PartyGolden, IdRequestsBothWays)
{
    const Bytes invite = {0x04, 0x01, 0x00, 0x05, 0x01, 0x00, 0x00, 0x07};   // 4/1, serial 5, id
    EXPECT_TRUE(SameBytes(invite, tools::WritePartyIdRequest(1, 5, 0x01000007)));
    S_REQ_4_1 r1 = NewRequest<S_REQ_4_1>(5);
    r1.targetId = 0x01000007;
    EXPECT_TRUE(SameBytes(invite, Encoded(r1)));
    const Bytes kick = {0x04, 0x0A, 0x00, 0x06, 0x00, 0x00, 0x00, 0x2A};     // 4/10, serial 6, id 42
    S_REQ_4_10 r10 = NewRequest<S_REQ_4_10>(6);
    r10.targetId = 42;
    EXPECT_TRUE(SameBytes(kick, Encoded(r10)));
    EXPECT_TRUE(SameBytes(kick, tools::WritePartyIdRequest(10, 6, 42)));
}

// The request has no body: category, message number and two-byte serial are the whole image, so a
// field added to the record would show as extra bytes.
TEST(PartyGolden, LeaveRequestIsExactlyFourBytes)
{
    const Bytes leave = {0x04, 0x08, 0x00, 0x03};   // 4/8, serial 3
    S_REQ_4_8 record = NewRequest<S_REQ_4_8>(3);
    EXPECT_TRUE(SameBytes(leave, Encoded(record)));
    EXPECT_TRUE(SameBytes(leave, tools::WritePartyLeaveRequest(3)));
}

TEST(PartyGolden, DeclineWithTheClientsAnswerWritesFE)
{
    const Bytes decline = {
        0x04, 0x03, 0x00, 0x09,   // 4/3, serial 9
        0x01, 0x00, 0x00, 0x04,   // inviter
        0xFE,                     // answer 254: declined by the client
    };
    S_REQ_4_3 record = NewRequest<S_REQ_4_3>(9);
    record.inviterId = 0x01000004;
    record.answer = S_REQ_4_3::kAnswerByClient;
    EXPECT_TRUE(SameBytes(decline, Encoded(record)));
    EXPECT_TRUE(SameBytes(decline, tools::WritePartyDeclineRequest(9, 0x01000004, 254)));
}

// 33 bytes go out with their count; 34 leave the name empty: the single byte 0.
TEST(PartyGolden, InviteByNameKeepsNamesOfAtMost33Bytes)
{
    for (size_t length : {size_t{33}, size_t{34}}) {
        SCOPED_TRACE(length);
        const std::string name(length, 'n');
        Bytes expected = {0x04, 0x02, 0x00, 0x04};
        if (length <= 33) {
            expected.push_back(0x21);
            expected.insert(expected.end(), name.begin(), name.end());
        } else {
            expected.push_back(0x00);
        }
        S_REQ_4_2 record = NewRequest<S_REQ_4_2>(4);
        // A name over the limit is dropped whole, not cut to 33 bytes: with 34 characters the
        // encoded body is just the length byte 0.
        SetRequestText(record.name, name.c_str());
        EXPECT_TRUE(SameBytes(expected, Encoded(record)));
        // The writer is handed the empty name in the 34-byte case, so the limit itself is
        // exercised through SetRequestText.
        EXPECT_TRUE(SameBytes(expected, tools::WritePartyNameRequest(4, length <= 33 ? name : "")));
    }
}

// A reply starts like a request, with category, message number and serial, followed by a two-byte
// status. For 4/2 the status decides whether an id follows.
TEST(PartyGolden, RepliesBothWays)
{
    const Bytes invited = {0x04, 0x02, 0x00, 0x0B, 0x00, 0x01, 0x01, 0x00, 0x00, 0x08};   // 4/2 status 1, id
    EXPECT_TRUE(SameBytes(invited, tools::WritePartyInviteByNameReply(11, 1, 0x01000008)));
    const S_RES_4_2 r = Decoded<S_RES_4_2>(invited);
    EXPECT_EQ(11, r.serial);
    EXPECT_EQ(1, r.status);
    EXPECT_EQ(0x01000008, r.invitedId);

    // Status 0 carries no id: serial and status only.
    const Bytes refused = {0x04, 0x02, 0x00, 0x0C, 0x00, 0x00};
    // Id 99 must not reach the bytes: with status 0 the writer ends after the six bytes of head
    // and status.
    EXPECT_TRUE(SameBytes(refused, tools::WritePartyInviteByNameReply(12, 0, 99)));
    const S_RES_4_2 r0 = Decoded<S_RES_4_2>(refused);
    EXPECT_EQ(12, r0.serial);
    EXPECT_EQ(0, r0.status);
    EXPECT_EQ(0, r0.invitedId);

    const Bytes left = {0x04, 0x08, 0x00, 0x0D, 0x00, 0x01};   // 4/8 status 1
    EXPECT_TRUE(SameBytes(left, tools::WritePartyStatusReply(8, 13, 1)));
    const S_RES_4_8 r8 = Decoded<S_RES_4_8>(left);
    EXPECT_EQ(13, r8.serial);
    EXPECT_EQ(1, r8.status);
}

// Notices carry no serial, so the body starts at the third byte.
TEST(PartyGolden, InvitationNoticesBothWays)
{
    const Bytes byId = {0x83, 0x01, 0x01, 0x00, 0x00, 0x05};   // 131/1, inviter
    EXPECT_TRUE(SameBytes(byId, tools::WritePartyIdNotice(1, 0x01000005)));
    EXPECT_EQ(0x01000005, Decoded<S_NTF_131_1>(byId).actorId);

    const Bytes byName = {0x83, 0x02, 0x00, 0x00, 0x00, 0x06, 0x03, 'I', 'd', 'a'};   // 131/2, id, name
    EXPECT_TRUE(SameBytes(byName, tools::WritePartyNamedInviteNotice(6, "Ida")));
    const S_NTF_131_2 n2 = Decoded<S_NTF_131_2>(byName);
    EXPECT_EQ(6, n2.actorId);
    EXPECT_EQ(3, n2.name.length);
    // The message has no terminator after its last character, so this comparison also needs the
    // text in the record to end in a zero.
    EXPECT_STREQ("Ida", n2.name.text);

    const Bytes refused = {0x83, 0x03, 0x00, 0x00, 0x00, 0x07, 0x02};   // 131/3, id 7, code 2
    EXPECT_TRUE(SameBytes(refused, tools::WritePartyIdCodeNotice(3, 7, 2)));
    const S_NTF_131_3 n3 = Decoded<S_NTF_131_3>(refused);
    EXPECT_EQ(7, n3.actorId);
    EXPECT_EQ(2, n3.code);
}

TEST(PartyGolden, PartyListBothWays)
{
    // Six bytes of head and count, then one 36-byte entry (32 bytes of numbers, a length byte and
    // three characters): 42 in all.
    const Bytes list = Join({0x83, 0x05, 0x00, 0x00, 0x00, 0x01}, kPiaEntry);   // 131/5, count 1
    EXPECT_TRUE(SameBytes(list, tools::WritePartyListNotice(1, {Pia()})));
    auto n5 = DecodedOnHeap<S_NTF_131_5>(list);
    EXPECT_EQ(1, n5->count);
    ExpectPia(n5->entries[0]);

    const Bytes empty = {0x83, 0x05, 0x00, 0x00, 0x00, 0x00};
    EXPECT_TRUE(SameBytes(empty, tools::WritePartyListNotice(0, {})));
    EXPECT_EQ(0, DecodedOnHeap<S_NTF_131_5>(empty)->count);
}

// A count above five cannot be held: the decode fails before any entry and keeps none.
TEST(PartyGolden, ListsOfMoreThanFiveFailTheDecode)
{
    const std::vector<tools::S_PARTY_MEMBER_FIELDS> six(6, Pia());
    // The writer puts out all six entries as asked, and the decode must end with the space error.
    // The record's count stays 0 although the bytes say 6, so code that loops over count visits no
    // entry.
    auto n5 = DecodedOnHeap<S_NTF_131_5>(tools::WritePartyListNotice(6, six), MSG_E_SPACE);
    EXPECT_EQ(0, n5->count);
    auto n12 = DecodedOnHeap<S_NTF_131_12>(tools::WritePartyStatusNotice(6, six), MSG_E_SPACE);
    EXPECT_EQ(0, n12->count);
    // Leaving off the last element gives five entries, the largest list that must still decode.
    auto five = DecodedOnHeap<S_NTF_131_12>(tools::WritePartyStatusNotice(5, {six.begin(), six.end() - 1}));
    EXPECT_EQ(5, five->count);
}

TEST(PartyGolden, JoinLocationAndStatusNoticesBothWays)
{
    // The four bytes that hold the count in 131/5 hold the slot here, and exactly one entry
    // follows.
    const Bytes join = Join({0x83, 0x07, 0x00, 0x00, 0x00, 0x03}, kPiaEntry);   // 131/7 at slot 3
    EXPECT_TRUE(SameBytes(join, tools::WritePartyJoinNotice(3, Pia())));
    auto n7 = DecodedOnHeap<S_NTF_131_7>(join);
    EXPECT_EQ(3, n7->slot);
    ExpectPia(n7->member);

    const Bytes moved = {0x83, 0x0B, 0x00, 0x00, 0x00, 0x09, 0x00, 0x50, 0x00, 0x02};   // 131/11
    EXPECT_TRUE(SameBytes(moved, tools::WritePartyLocationNotice(9, 0x00500002)));
    const S_NTF_131_11 n11 = Decoded<S_NTF_131_11>(moved);
    EXPECT_EQ(9, n11.actorId);
    EXPECT_EQ(0x00500002, n11.location);

    // A status entry is 28 bytes: seven four-byte numbers, without the location that follows the
    // level in the full entry and without the name.
    const Bytes status = {
        0x83, 0x0C,                   // notice 131/12
        0x00, 0x00, 0x00, 0x01,       // count 1
        0x01, 0x00, 0x00, 0x02,       // member id
        0x00, 0x00, 0x00, 0x0C,       // level 12
        0x00, 0x00, 0x00, 0x50,       // gauge 1
        0x00, 0x00, 0x00, 0x1E,       // gauge 2
        0x00, 0x00, 0x00, 0x64,       // gauge 1 maximum
        0x00, 0x00, 0x00, 0x28,       // gauge 2 maximum
        0x00, 0x00, 0x00, 0x03,       // class
    };
    EXPECT_TRUE(SameBytes(status, tools::WritePartyStatusNotice(1, {Pia()})));
    auto n12 = DecodedOnHeap<S_NTF_131_12>(status);
    ASSERT_EQ(1, n12->count);
    EXPECT_EQ(0x01000002, n12->entries[0].memberId);
    // value2 is passed over because it is the location, which this notice does not carry; the
    // other values keep the numbering of the full entry.
    EXPECT_EQ(12, n12->entries[0].value1);
    EXPECT_EQ(80, n12->entries[0].value3);
    EXPECT_EQ(30, n12->entries[0].value4);
    EXPECT_EQ(100, n12->entries[0].value5);
    EXPECT_EQ(40, n12->entries[0].value6);
    EXPECT_EQ(3, n12->entries[0].value7);

    const Bytes dissolved = {0x83, 0x06};
    EXPECT_TRUE(SameBytes(dissolved, tools::WritePartyDissolvedNotice()));
}

// A received name longer than 33 bytes is the codec's capacity error; the id before it stays.
TEST(PartyGolden, ANameOfThirtyFourBytesFailsItsNotice)
{
    const Bytes bytes = tools::WritePartyNamedInviteNotice(5, std::string(34, 'x'));
    S_NTF_131_2 n2;
    ConstructRecord(n2);
    // Fields are filled in wire order, so id 5 is already stored when the name's length of 34 is
    // refused. The record is then half filled, and the negative result is what tells a caller not
    // to use it.
    EXPECT_LT(DecodeRecord(n2, bytes.data(), static_cast<int>(bytes.size())), 0);
    EXPECT_EQ(5, n2.actorId);
    EXPECT_EQ(0, n2.name.length);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
