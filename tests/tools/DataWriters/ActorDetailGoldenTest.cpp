// Golden images of the actor and object detail requests and replies: written by hand, matched by
// the writers byte for byte, and read back by the program's record codec.
#include "GoldenRecords.h"

#include "Client/Net/Messages/Category2.h"
#include "Client/Net/Messages/Category33.h"
#include "Client/Net/Messages/Category6.h"
#include "tools/DataWriters/Models/ActorDetailWriters.h"

#include <gtest/gtest.h>

#include <string>

namespace CALYXO_TEST_FILE {

using golden::Decoded;
using golden::Encoded;

namespace {

using golden::Bytes;

const Bytes kRequest2_75 = {
    0x02, 0x4B,             // 0  category 2, id 75
    0x00, 0x05,             // 2  serial 5
    0x00, 0x00, 0x00, 0x2A, // 4  actor id 42
    0x00, 0x00, 0x01, 0x05, // 8  mask 0x105
};

const Bytes kRequest33_19 = {
    0x21, 0x13,             // 0  category 33, id 19
    0x00, 0x06,             // 2  serial 6
    0xA5, 0x00, 0x00, 0x01, // 4  object id 0xA5000001
    0x00, 0x00, 0x00, 0xFF, // 8  mask 0xFF
};

TEST(ActorDetailGolden, RequestsMatchTheHandMadeImagesAndTheEncoder)
{
    EXPECT_TRUE(golden::SameBytes(kRequest2_75, tools::WriteActorDetailRequest(2, 75, 5, 42, 0x105)));
    EXPECT_TRUE(golden::SameBytes(kRequest33_19,
                                  tools::WriteActorDetailRequest(33, 19, 6, static_cast<int32_t>(0xA5000001), 0xFF)));
    S_REQ_2_75 a;
    ConstructRecord(a, 5);
    a.actorId = 42;
    a.mask = 0x105;
    EXPECT_TRUE(golden::SameBytes(kRequest2_75, Encoded(a)));
    S_REQ_33_19 b;
    ConstructRecord(b, 6);
    b.objectId = static_cast<int32_t>(0xA5000001);
    b.mask = 0xFF;
    EXPECT_TRUE(golden::SameBytes(kRequest33_19, Encoded(b)));
}

TEST(ActorDetailGolden, ActorQueriesMatchTheHandMadeImagesAndTheEncoder)
{
    const Bytes kQuery6_128 = {
        0x06, 0x80,             // 0  category 6, id 128
        0x01, 0x02,             // 2  serial 0x102
        0x80, 0x00, 0x00, 0x2A, // 4  actor id 0x8000002A
    };
    const int32_t actorId = static_cast<int32_t>(0x8000002A);
    EXPECT_TRUE(golden::SameBytes(kQuery6_128, tools::WriteActorQueryRequest(128, 0x102, actorId)));
    S_REQ_6_128 query;
    ConstructRecord(query, 0x102);
    query.actorId = actorId;
    EXPECT_TRUE(golden::SameBytes(kQuery6_128, Encoded(query)));
    for (uint8_t id : {26, 48}) {
        Bytes image = kQuery6_128;
        image[1] = id;
        EXPECT_TRUE(golden::SameBytes(image, tools::WriteActorQueryRequest(id, 0x102, actorId)));
    }
    S_REQ_6_26 relative;
    ConstructRecord(relative, 1);
    relative.actorId = 5;
    EXPECT_EQ(Encoded(relative)[1], 26);
    S_REQ_6_48 absolute;
    ConstructRecord(absolute, 1);
    absolute.actorId = 5;
    EXPECT_EQ(Encoded(absolute)[1], 48);
}

const Bytes kReply2_75 = {
    0x02, 0x4B,             // 0  category 2, id 75
    0x00, 0x09,             // 2  serial 9
    0x00, 0x01,             // 4  status 1
    0x00, 0x30, 0x18, 0x25, // 6  mask: bits 0, 2, 5, 11, 12, 20, 21
    0x00, 0x64,             // 10 look value 1: 100
    0x00, 0x5A,             // 12 look value 2: 90
    0xFF, 0xFF,             // 14 look value 3: -1
    0x03,                   // 16 appearance kind 3
    1, 2, 3, 4, 5, 6, 7, 8, 9, // 17 nine appearance bytes of kind 3
    0x02, 'A', 'l',         // 26 name first part "Al"
    0x00,                   // 29 name second part, empty
    0x12, 0x34, 0x56, 0x78, // 30 bit 5: value3
    0x00, 0x00, 0x00, 0x07, // 34 bit 11: clan id 7
    0x02, 'O', 'x',         // 38 clan name "Ox"
    0x02,                   // 41 clan value 2
    0x03,                   // 42 bit 12: relation code 3
    0x00, 0x00, 0x03, 0xE8, // 43 bit 20: x 1000
    0xFF, 0xFF, 0xF8, 0x30, // 47 y -2000
    0x00, 0x00, 0x0B, 0xB8, // 51 z 3000
    0x00, 0x01,             // 55 dx 1
    0x00, 0x00,             // 57 dy 0
    0xFF, 0xFF,             // 59 dz -1
    0x01,                   // 61 movement kind 1
    0x00, 0x05,             // 62 value20 5
    0x2D,                   // 64 direction 45
    0x00, 0x00, 0x00, 0x00, // 65 path value 0: no second point
    0x01, 0x2C,             // 69 kind 1: move value 300
    0x07,                   // 71 move byte 7
    0x00,                   // 72 bit 21: no action
    0x01,                   // 73 a link follows
    0x00, 0x00, 0x00, 0x09, // 74 link value 9
    0x00, 0x00, 0x00, 0x0C, // 78 linked actor index 12
};

TEST(ActorDetailGolden, CharacterDetailReplyMatchesAndReadsBack)
{
    tools::ActorDetails d;
    d.serial = 9;
    d.mask = 0x301825;
    d.look[0] = 100;
    d.look[1] = 90;
    d.look[2] = -1;
    d.appearanceKind = 3;
    for (int i = 0; i < 9; ++i)
        d.formBytes[i] = static_cast<uint8_t>(i + 1);
    d.nameFirst = "Al";
    d.words[1] = 0x12345678;
    d.clanId = 7;
    d.clanName = "Ox";
    d.clanValue = 2;
    d.bytes12to14[0] = 3;
    d.position[0] = 1000;
    d.position[1] = -2000;
    d.position[2] = 3000;
    d.delta[0] = 1;
    d.delta[2] = -1;
    d.moveKind = 1;
    d.value20 = 5;
    d.direction = 45;
    d.moveValue = 300;
    d.moveByte = 7;
    d.linkFlag = 1;
    d.linkValue = 9;
    d.linkedIndex = 12;
    EXPECT_TRUE(golden::SameBytes(kReply2_75, tools::WriteActorDetailsReply(d)));

    const S_RES_2_75 r = Decoded<S_RES_2_75>(kReply2_75);
    EXPECT_EQ(r.serial, 9);
    EXPECT_EQ(r.mask, 0x301825u);
    EXPECT_EQ(r.lookValue2, 90);
    EXPECT_EQ(r.form3Bytes[8], 9);
    EXPECT_EQ(std::string(r.nameFirst.text), "Al");
    EXPECT_EQ(r.nameSecond.length, 0);
    EXPECT_EQ(r.value3, 0x12345678);
    EXPECT_EQ(std::string(r.clanName.text), "Ox");
    EXPECT_EQ(r.clanValue, 2);
    EXPECT_EQ(r.relation, 3);
    EXPECT_EQ(r.y, -2000);
    EXPECT_EQ(r.dz, -1);
    EXPECT_EQ(r.moveValue, 300);
    EXPECT_EQ(r.moveByte, 7);
    EXPECT_EQ(r.linkedIndex, 12);
    EXPECT_EQ(GetRecordSize(const_cast<S_RES_2_75&>(r)), static_cast<int>(kReply2_75.size()));
}

const Bytes kReply33_19 = {
    0x21, 0x13,             // 0  category 33, id 19
    0x00, 0x0A,             // 2  serial 10
    0x00, 0x01,             // 4  status 1
    0x00, 0x00, 0x3C, 0x45, // 6  flags: bits 0, 2, 6, 10, 11, 12, 13
    0x00, 0x00, 0x13, 0x88, // 10 x 5000
    0x00, 0x00, 0x00, 0x00, // 14 y 0
    0xFF, 0xFF, 0xEC, 0x78, // 18 z -5000
    0x04, 'G', 'a', 't', 'e', // 22 name "Gate"
    0x01,                   // 27 bit 6: mode 1
    0x01,                   // 28 bit 10: marked
    0x01, 0x00, 0x2A,       // 29 bit 12: condition ids {42}
    0x01, 0x00, 0x03,       // 32 condition values {3}
    0x01, 0x05,             // 35 condition bytes {5}
    0x02,                   // 37 bit 11: relation code 2 (after the conditions)
    0x03,                   // 38 bit 13: seat mask
    0x02,                   // 39 two occupants
    0x00, 0x00, 0x00, 0x64, // 40 occupant 100
    0x00, 0x00, 0x00, 0x65, // 44 occupant 101
    0x07,                   // 48 q10
    0x08,                   // 49 q11
    0xFF, 0xFE,             // 50 mode 1: r3 -2
    0x00, 0x04,             // 52 r4 4
};

TEST(ActorDetailGolden, ObjectDetailReplyMatchesAndReadsBack)
{
    tools::ObjectDetails d;
    d.serial = 10;
    d.flags = 0x3C45;
    d.position[0] = 5000;
    d.position[2] = -5000;
    d.name = "Gate";
    d.mode = 1;
    d.marked = 1;
    d.conditionIds = {42};
    d.conditionValues = {3};
    d.conditionBytes = {5};
    d.relation = 2;
    d.seatMask = 3;
    d.occupants = {100, 101};
    d.q10 = 7;
    d.q11 = 8;
    d.r3 = -2;
    d.r4 = 4;
    EXPECT_TRUE(golden::SameBytes(kReply33_19, tools::WriteObjectDetailsReply(d)));

    const S_RES_33_19 r = Decoded<S_RES_33_19>(kReply33_19);
    EXPECT_EQ(r.flags, 0x3C45u);
    EXPECT_EQ(r.z, -5000);
    EXPECT_EQ(std::string(r.name.text), "Gate");
    EXPECT_EQ(r.marked, 1);
    EXPECT_EQ(r.conditionIds.count, 1);
    EXPECT_EQ(r.conditionIds.values[0], 42);
    EXPECT_EQ(r.conditionBytes.data[0], 5);
    EXPECT_EQ(r.relation, 2);
    EXPECT_EQ(r.occupants.count, 2);
    EXPECT_EQ(r.occupants.values[1], 101);
    EXPECT_EQ(r.q11, 8);
    EXPECT_EQ(r.r3, -2);
    EXPECT_EQ(r.r4, 4);
}

TEST(ActorDetailGolden, EveryGroupOfBothRepliesRoundTrips)
{
    // Every mask bit with the inner branches that add fields: kinds 2 and 4 of the appearance
    // and the movement, a clan, a flags text and a second path point.
    for (uint8_t appearance : {1, 2, 4}) {
        tools::ActorDetails d;
        d.mask = 0x3FFFFF;
        d.appearanceKind = appearance;
        d.formShort3 = 77;
        d.clanId = 1;
        d.clanName = "Clan";
        d.flagsWord = 0x10;
        d.flagsText = "Title";
        d.equipment = {1, 2, 3, 4, 5, 6, 7, 8};
        d.conditionIds = {1, 2};
        d.conditionValues = {3, 4};
        d.conditionBytes = {5, 6};
        d.moveKind = appearance == 2 ? 2 : (appearance == 4 ? 4 : 3);
        d.pathValue = 1;
        d.pathBytes[1] = 66;
        d.actionFlag = 1;
        d.actionByte = 9;
        d.linkFlag = 1;
        d.linkedIndex = 55;
        const Bytes bytes = tools::WriteActorDetailsReply(d);
        const S_RES_2_75 r = Decoded<S_RES_2_75>(bytes);
        EXPECT_EQ(GetRecordSize(const_cast<S_RES_2_75&>(r)), static_cast<int>(bytes.size())) << int(appearance);
        EXPECT_EQ(std::string(r.flagsText.text), "Title");
        EXPECT_EQ(r.equipment.values[7], 8);
        EXPECT_EQ(r.pathByte2, 66);
        EXPECT_EQ(r.linkedIndex, 55);
    }
    tools::ObjectDetails o;
    o.flags = 0x3FFFF;
    o.mode = 2;   // no r3, r4
    o.w[4] = 99;
    o.occupants = {1};
    const Bytes bytes = tools::WriteObjectDetailsReply(o);
    const S_RES_33_19 r = Decoded<S_RES_33_19>(bytes);
    EXPECT_EQ(r.w5, 99);
    EXPECT_EQ(GetRecordSize(const_cast<S_RES_33_19&>(r)), static_cast<int>(bytes.size()));
}

TEST(ActorDetailGolden, ReplyWithMaskZeroIsTenBytesAndFailuresStopAtTheStatus)
{
    tools::ActorDetails d;
    EXPECT_EQ(tools::WriteActorDetailsReply(d).size(), 10u);
    d.status = 0;
    const Bytes failed = tools::WriteActorDetailsReply(d);
    EXPECT_EQ(failed.size(), 6u);
    EXPECT_EQ(Decoded<S_RES_2_75>(failed).status, 0);
    // A reply cut inside a group is a decoding failure, never a read past its end.
    const Bytes cut(kReply2_75.begin(), kReply2_75.begin() + 40);
    S_RES_2_75 r;
    ConstructRecord(r);
    EXPECT_LT(DecodeRecord(r, cut.data(), static_cast<int>(cut.size())), 0);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
