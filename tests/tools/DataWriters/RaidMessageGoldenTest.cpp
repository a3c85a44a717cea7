// Golden images of the raid records of categories 5 and 132, written by hand field by field,
// produced byte for byte by the writers and the request encoder and read back by the program's
// decoders, with the list and formation limits.
#include "GoldenRecords.h"

#include "Client/Net/Messages/Category132.h"
#include "Client/Net/Messages/Category5.h"
#include "tools/DataWriters/Messages/RaidMessageWriters.h"

#include <memory>
#include <string>

namespace CALYXO_TEST_FILE {

using golden::Bytes;
using golden::Decoded;
using golden::DecodedOnHeap;
using golden::Encoded;
using golden::SameBytes;

namespace {

// Gives a test a constructed record with its serial and leaves the body fields to be set. The
// serial is encoded high byte first: 2 becomes 00 02.
template <class R>
R NewRequest(uint16_t serial)
{
    R record;
    ConstructRecord(record, serial);
    return record;
}

TEST(RaidGolden, MoveRequestIsFourteenBytesAfterItsHead)
{
    const Bytes move = {
        0x05, 0x15, 0x00, 0x02,   // 5/21, serial 2
        0x01, 0x00, 0x00, 0x07,   // member id
        0x06,                     // position 6: group 1, slot 1
        0x00, 0x00, 0x00, 0x00,   // nobody at the target
        0x0B,                     // target position 11: group 2, slot 1
    };
    EXPECT_EQ(14u, move.size());
    S_REQ_5_21 record = NewRequest<S_REQ_5_21>(2);
    record.memberId = 0x01000007;
    // A position packs group and slot as group * 5 + slot: 6 is 1 * 5 + 1 and 11 is 2 * 5 + 1. The
    // record and the writer both take the packed number.
    record.position = 6;
    // 0 stands for an empty target place. Its four bytes are still sent, so the target position
    // stays the last of the 4 + 4 + 1 + 4 + 1 = 14 bytes.
    record.otherId = 0;
    record.targetPosition = 11;
    EXPECT_TRUE(SameBytes(move, Encoded(record)));
    EXPECT_TRUE(SameBytes(move, tools::WriteRaidMoveRequest(2, 0x01000007, 6, 0, 11)));
}

TEST(RaidGolden, DissolveSendsTheOwnPositionAsOneByte)
{
    const Bytes dissolve = {0x05, 0x10, 0x00, 0x03, 0x07};   // 5/16, serial 3, position 7
    S_REQ_5_16 record = NewRequest<S_REQ_5_16>(3);
    record.position = 7;
    EXPECT_TRUE(SameBytes(dissolve, Encoded(record)));
    EXPECT_TRUE(SameBytes(dissolve, tools::WriteRaidPositionRequest(16, 3, 7)));
}

TEST(RaidGolden, IdAndByteRequestsBothWays)
{
    const Bytes kick = {0x05, 0x13, 0x00, 0x04, 0x00, 0x00, 0x00, 0x2A, 0x0C};   // 5/19, id 42 at 12
    S_REQ_5_19 r19 = NewRequest<S_REQ_5_19>(4);
    r19.memberId = 42;
    r19.position = 12;
    EXPECT_TRUE(SameBytes(kick, Encoded(r19)));
    EXPECT_TRUE(SameBytes(kick, tools::WriteRaidIdByteRequest(19, 4, 42, 12)));

    const Bytes answer = {0x05, 0x0C, 0x00, 0x05, 0x01, 0x00, 0x00, 0x09, 0xFE};   // 5/12, 254
    S_REQ_5_12 r12 = NewRequest<S_REQ_5_12>(5);
    r12.actorId = 0x01000009;
    r12.answer = S_REQ_5_12::kAnswerByClient;
    EXPECT_TRUE(SameBytes(answer, Encoded(r12)));

    const Bytes formation = {0x05, 0x16, 0x00, 0x06, 0x00, 0x00, 0x00, 0x01};   // 5/22, key 1
    S_REQ_5_22 r22 = NewRequest<S_REQ_5_22>(6);
    r22.value1 = 1;
    EXPECT_TRUE(SameBytes(formation, Encoded(r22)));
    EXPECT_TRUE(SameBytes(formation, tools::WriteRaidValueRequest(22, 6, 1)));

    const Bytes create = {0x05, 0x01, 0x00, 0x07};
    S_REQ_5_1 r1 = NewRequest<S_REQ_5_1>(7);
    EXPECT_TRUE(SameBytes(create, Encoded(r1)));
    EXPECT_TRUE(SameBytes(create, tools::WriteRaidHeadRequest(1, 7)));
}

TEST(RaidGolden, RepliesBothWays)
{
    const Bytes reserved = {0x05, 0x03, 0x00, 0x08, 0x00, 0x01, 0x07, 0x03};   // 5/3: 7, three places
    EXPECT_TRUE(SameBytes(reserved, tools::WriteRaidReserveReply(8, 1, 7, 3)));
    const S_RES_5_3 r3 = Decoded<S_RES_5_3>(reserved);
    EXPECT_EQ(7, r3.firstPosition);
    EXPECT_EQ(3, r3.count);

    // Status 2 ends after the status: the position bytes are not read.
    const Bytes refused = {0x05, 0x03, 0x00, 0x09, 0x00, 0x02};
    // Position 7 and count 3 are passed in but must not be written: with status 2 the image stops
    // after six bytes. The decoded position is then 0, which is also a real position, so a reader
    // has to look at the status first.
    EXPECT_TRUE(SameBytes(refused, tools::WriteRaidReserveReply(9, 2, 7, 3)));
    const S_RES_5_3 r3b = Decoded<S_RES_5_3>(refused);
    EXPECT_EQ(2, r3b.status);
    EXPECT_EQ(0, r3b.firstPosition);

    // This is the 5/3 layout with the invited id put between the status and the two position
    // bytes, which moves the first position from byte 6 to byte 10, counted from 0.
    const Bytes byName = {0x05, 0x04, 0x00, 0x0A, 0x00, 0x01, 0x01, 0x00, 0x00, 0x05, 0x02, 0x01};
    EXPECT_TRUE(SameBytes(byName, tools::WriteRaidReserveByNameReply(10, 1, 0x01000005, 2, 1)));
    const S_RES_5_4 r4 = Decoded<S_RES_5_4>(byName);
    EXPECT_EQ(0x01000005, r4.invitedId);
    EXPECT_EQ(2, r4.firstPosition);
    EXPECT_EQ(1, r4.count);

    const Bytes character = {0x05, 0x07, 0x00, 0x0B, 0x00, 0x01, 0x00, 0x00, 0x00, 0x04, 0x02, 'O', 'x'};
    EXPECT_TRUE(SameBytes(character, tools::WriteRaidCharacterReply(7, 11, 1, 4, "Ox")));
    const S_RES_5_7 r7 = Decoded<S_RES_5_7>(character);
    EXPECT_EQ(4, r7.characterId);
    EXPECT_STREQ("Ox", r7.name.text);
}

// The notice holds the leader's position, a four-byte member count, the entries, a one-byte key
// count and four-byte keys. Names vary in length, so the keys can be found only after the entries
// before them have been read.
TEST(RaidGolden, RaidStateWithItsFormationKeys)
{
    // The + offsets count from the start of the entry. Location comes before level here, the
    // reverse of the entry in the join notice 132/15, so the two layouts are not interchangeable.
    const Bytes state = {
        0x84, 0x18,                   // notice 132/24
        0x00,                         // raid leader at position 0
        0x00, 0x00, 0x00, 0x01,       // count 1
        0x05,                         // +0 position 5: group 1, slot 0
        0x01, 0x00, 0x00, 0x03,       // +1 member id
        0x00, 0x30, 0x00, 0x01,       // +5 location code
        0x00, 0x00, 0x00, 0x0A,       // +9 level 10
        0x02, 'B', 'o',               // +13 name
        0x05,                         // five formation keys
        0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x01,       // group 1: formation 1
        0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00,
    };
    tools::S_RAID_MEMBER_FIELDS bo;
    bo.position = 5;
    bo.id = 0x01000003;
    bo.location = 0x00300001;
    bo.level = 10;
    bo.name = "Bo";
    // The member count is passed separately, while the key count 5 comes from the length of the
    // last list. That list is indexed by group: Bo's position 5 is group 1, whose key is 1.
    EXPECT_TRUE(SameBytes(state, tools::WriteRaidStateNotice(0, 1, {bo}, {0, 1, 0, 0, 0})));
    auto n24 = DecodedOnHeap<S_NTF_132_24>(state);
    ASSERT_EQ(1, n24->count);
    EXPECT_EQ(5, n24->entries[0].position);
    EXPECT_EQ(0x01000003, n24->entries[0].memberId);
    EXPECT_EQ(0x00300001, n24->entries[0].location);
    EXPECT_EQ(10, n24->entries[0].value1);
    EXPECT_STREQ("Bo", n24->entries[0].name.text);
    ASSERT_EQ(5, n24->formations.count);
    EXPECT_EQ(1, n24->formations.values[1]);

    // With no member the formation keys still follow the count.
    const Bytes empty = {0x84, 0x18, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02};
    // Leader position 3, member count 0, then one key with the value 2: a notice may carry fewer
    // than five keys.
    EXPECT_TRUE(SameBytes(empty, tools::WriteRaidStateNotice(3, 0, {}, {2})));
    auto e = DecodedOnHeap<S_NTF_132_24>(empty);
    EXPECT_EQ(0, e->count);
    ASSERT_EQ(1, e->formations.count);
    EXPECT_EQ(2, e->formations.values[0]);
}

// More than 25 entries or more than five formation keys cannot be held: the decode fails and
// keeps nothing past its arrays.
TEST(RaidGolden, ListAndFormationLimits)
{
    const std::vector<tools::S_PARTY_MEMBER_FIELDS> many(26);
    auto n15 = DecodedOnHeap<S_NTF_132_15>(tools::WriteRaidJoinNotice(0, 26, many), MSG_E_SPACE);
    EXPECT_EQ(0, n15->count);
    auto n29 = DecodedOnHeap<S_NTF_132_29>(tools::WriteRaidStatusNotice(26, {}, many), MSG_E_SPACE);
    EXPECT_EQ(0, n29->count);
    // The image announces 26 members but holds none. The expected space error shows that the count
    // is refused before an entry is read; otherwise the decode would run out of bytes first.
    auto n24 = DecodedOnHeap<S_NTF_132_24>(tools::WriteRaidStateNotice(0, 26, {}, {}), MSG_E_SPACE);
    EXPECT_EQ(0, n24->count);
    const Bytes six = tools::WriteRaidStateNotice(0, 0, {}, {1, 2, 3, 4, 5, 6});
    auto keys = std::make_unique<S_NTF_132_24>();
    ConstructRecord(*keys);
    // With no members in the way, the decode gets as far as the six keys. The test asks for a
    // failing result and a key count that stays within the array, without requiring 0 as in the
    // member lists above.
    EXPECT_LT(DecodeRecord(*keys, six.data(), static_cast<int>(six.size())), 0);
    EXPECT_LE(keys->formations.count, kRaidFormationCapacity);
    // 25 members, the most that fit, must still decode.
    auto full = DecodedOnHeap<S_NTF_132_15>(tools::WriteRaidJoinNotice(0, 25, {many.begin(), many.end() - 1}));
    EXPECT_EQ(25, full->count);
}

TEST(RaidGolden, MemberNoticesBothWays)
{
    // After the first position and the count, the entry has the party layout: level, location,
    // gauges, class, name. It has no position of its own; the notice gives just the first one.
    const Bytes join = {
        0x84, 0x0F,                   // notice 132/15
        0x0A,                         // first position 10
        0x00, 0x00, 0x00, 0x01,       // count 1
        0x00, 0x00, 0x00, 0x08,       // member id
        0x00, 0x00, 0x00, 0x05,       // level
        0x00, 0x50, 0x00, 0x01,       // location
        0x00, 0x00, 0x00, 0x10,       // gauge 1
        0x00, 0x00, 0x00, 0x04,       // gauge 2
        0x00, 0x00, 0x00, 0x20,       // gauge 1 maximum
        0x00, 0x00, 0x00, 0x08,       // gauge 2 maximum
        0x00, 0x00, 0x00, 0x02,       // class
        0x01, 'Q',                    // name
    };
    // This member feeds both the join and the status notice, so a number changed here has to be
    // changed in both images.
    tools::S_PARTY_MEMBER_FIELDS q;
    q.id = 8;
    q.level = 5;
    q.location = 0x00500001;
    q.gauge1 = 16;
    q.gauge2 = 4;
    q.gauge1Max = 32;
    q.gauge2Max = 8;
    q.classCode = 2;
    q.name = "Q";
    EXPECT_TRUE(SameBytes(join, tools::WriteRaidJoinNotice(10, 1, {q})));
    auto n15 = DecodedOnHeap<S_NTF_132_15>(join);
    EXPECT_EQ(10, n15->firstPosition);
    ASSERT_EQ(1, n15->count);
    EXPECT_EQ(8, n15->entries[0].memberId);
    EXPECT_EQ(0x00500001, n15->entries[0].value2);

    // Both ids come first and both positions last, unlike request 5/21, where each id is followed
    // by its position. Here member 2 goes from position 1 to position 6, with nobody (0) at the
    // target.
    const Bytes moved = {0x84, 0x15, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x01, 0x06};   // 132/21
    EXPECT_TRUE(SameBytes(moved, tools::WriteRaidMoveNotice(2, 0, 1, 6)));
    const S_NTF_132_21 n21 = Decoded<S_NTF_132_21>(moved);
    EXPECT_EQ(2, n21.memberId);
    EXPECT_EQ(0, n21.otherId);
    EXPECT_EQ(1, n21.position);
    EXPECT_EQ(6, n21.targetPosition);

    // Each entry starts with its own position, followed by 28 bytes of member values without
    // location or name: 29 bytes an entry.
    const Bytes status = {
        0x84, 0x1D,                   // notice 132/29
        0x00, 0x00, 0x00, 0x01,       // count 1
        0x0A,                         // position 10
        0x00, 0x00, 0x00, 0x08,       // member id
        0x00, 0x00, 0x00, 0x05,       // level
        0x00, 0x00, 0x00, 0x10,       // gauge 1
        0x00, 0x00, 0x00, 0x04,       // gauge 2
        0x00, 0x00, 0x00, 0x20,       // gauge 1 maximum
        0x00, 0x00, 0x00, 0x08,       // gauge 2 maximum
        0x00, 0x00, 0x00, 0x02,       // class
    };
    EXPECT_TRUE(SameBytes(status, tools::WriteRaidStatusNotice(1, {10}, {q})));
    auto n29 = DecodedOnHeap<S_NTF_132_29>(status);
    ASSERT_EQ(1, n29->count);
    EXPECT_EQ(10, n29->entries[0].position);
    // value5 is the maximum of gauge 1, 0x20 in the image. value2, the location, has no bytes in
    // this notice.
    EXPECT_EQ(32, n29->entries[0].status.value5);

    const Bytes formation = {0x84, 0x2B, 0x00, 0x00, 0x00, 0x01, 0x00};   // 132/43: key 1, group 0
    EXPECT_TRUE(SameBytes(formation, tools::WriteRaidIdByteNotice(43, 1, 0)));
    // The four-byte formation key is decoded into actorId and the group into value, so the field
    // names do not tell what this notice carries.
    const S_NTF_132_43 n43 = Decoded<S_NTF_132_43>(formation);
    EXPECT_EQ(1, n43.actorId);
    EXPECT_EQ(0, n43.value);

    const Bytes cleared = {0x84, 0x2C, 0x00};
    EXPECT_TRUE(SameBytes(cleared, tools::WriteRaidGroupNotice(0)));
    EXPECT_EQ(0, Decoded<S_NTF_132_44>(cleared).group);

    const Bytes ended = {0x84, 0x05, 0x00, 0x00, 0x00, 0x04, 0x09, 0x07};   // 132/5
    EXPECT_TRUE(SameBytes(ended, tools::WriteRaidInviteEndedNotice(4, 9, 7)));
    const S_NTF_132_5 n5 = Decoded<S_NTF_132_5>(ended);
    EXPECT_EQ(9, n5.code);
    EXPECT_EQ(7, n5.position);

    // The name sits between the numbers: its length byte and one character put the first value at
    // byte 8 and the second at byte 12, counted from 0. Reading value2 as 2 therefore depends on
    // stepping over the name exactly.
    const Bytes offer = {0x84, 0x07, 0x00, 0x00, 0x00, 0x03, 0x01, 'R', 0x00, 0x00, 0x00, 0x01,
                         0x00, 0x00, 0x00, 0x02};
    EXPECT_TRUE(SameBytes(offer, tools::WriteRaidOfferNotice(3, "R", 1, 2)));
    const S_NTF_132_7 n7 = Decoded<S_NTF_132_7>(offer);
    EXPECT_EQ(2, n7.value2);

    const Bytes dissolved = {0x84, 0x19};
    EXPECT_TRUE(SameBytes(dissolved, tools::WriteRaidHeadNotice(25)));
}

} // namespace

}  // namespace CALYXO_TEST_FILE
