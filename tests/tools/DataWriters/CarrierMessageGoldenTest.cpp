// Golden images of the seated objects' records (category 33 and notices 153/5 to 153/17), written
// by hand field by field, produced byte for byte by the writers and the request encoder and read
// back by the program's decoders, with the records' optional fields and their capacity limits.
#include "GoldenRecords.h"

#include "Client/Net/Messages/Category153.h"
#include "Client/Net/Messages/Category33.h"
#include "tools/DataWriters/Messages/CarrierMessageWriters.h"
#include "tools/DataWriters/Messages/PackedRunWriter.h"
#include "tools/DataWriters/Models/ActorDetailWriters.h"

namespace CALYXO_TEST_FILE {

using golden::Bytes;
using golden::Decoded;
using golden::DecodedOnHeap;
using golden::Encoded;
using golden::SameBytes;

namespace {

const Bytes kSetOffRequest = {
    0x21, 0x11,               // request 33/17
    0x00, 0x05,               // serial 5
    0x00, 0x00, 0x00, 0x01,   // +4 value1 1
    0xFF, 0xFF, 0xFF, 0xFE,   // +8 value2 -2
    0x00, 0x00, 0x01, 0x00,   // +12 value3 256
};

const Bytes kSetOffReply = {
    0x21, 0x11,               // reply 33/17
    0x00, 0x05,               // serial 5
    0x00, 0x01,               // status 1
    0x00, 0x09, 0x27, 0xC0,   // +6 x 600000
    0xFF, 0xFF, 0xFC, 0x18,   // +10 y -1000
    0x00, 0x00, 0x00, 0x00,   // +14 z 0
    0x00, 0x00, 0x1F, 0x40,   // +18 t 8000 ms
    0x00, 0x00, 0x00, 0x07,   // +22 phase value 7
};

const Bytes kPhase4Reply = {
    0x21, 0x08,               // reply 33/8
    0x00, 0x02,               // serial 2
    0x00, 0x01,               // status 1
    0x00, 0x00, 0x00, 0x0B,   // +6 value1 11
    0x00, 0x00, 0x00, 0x0C,   // +10 phase value 12
};

const Bytes kEntryNotice = {
    0x99, 0x09,               // notice 153/9
    0xA2, 0x00, 0x00, 0x52,   // +2 object id
    0x00, 0x00, 0x00, 0x03,   // +6 value1 3
    0x00, 0x00, 0x00, 0x04,   // +10 value2 4
    0x01,                     // +14 slot 1
    0x00,                     // +15 seat 0
    0x00, 0x2A,               // +16 value3 42
    0x00, 0x00, 0x00, 0x0A,   // +18 time1 10
    0x00, 0x00, 0x00, 0x14,   // +22 time2 20
    0x05,                     // +26 value4 5
};

const Bytes kLeaveNotice = {
    0x99, 0x0C,               // notice 153/12
    0xA2, 0x00, 0x00, 0x52,   // +2 object id
    0x01, 0x00, 0x00, 0x10,   // +6 actor id
    0x00, 0x00, 0x00, 0x01,   // +10 value1
    0x00, 0x00, 0x00, 0x02,   // +14 value2
    0x00, 0x00, 0x00, 0x03,   // +18 value3
    0x04,                     // +22 value4
};

const Bytes kSetOffNotice = {
    0x99, 0x11,               // notice 153/17
    0xA2, 0x00, 0x00, 0x52,   // +2 object id
    0x00, 0x00, 0x03, 0xE8,   // +6 x 1000
    0x00, 0x00, 0x07, 0xD0,   // +10 y 2000
    0xFF, 0xFF, 0xF4, 0x48,   // +14 z -3000
    0x00, 0x00, 0x1F, 0x40,   // +18 t 8000
    0x00, 0x00, 0x00, 0x09,   // +22 phase value 9
};

constexpr int32_t kObject = static_cast<int32_t>(0xA2000052u);

TEST(CarrierMessageGolden, RequestsMatchTheWriterAndTheEncoder)
{
    EXPECT_TRUE(SameBytes(kSetOffRequest, tools::WriteCarrierSetOffRequest(5, 1, -2, 256)));
    S_REQ_33_17 r;
    ConstructRecord(r, 5);
    r.value1 = 1;
    r.value2 = -2;
    r.value3 = 256;
    EXPECT_TRUE(SameBytes(kSetOffRequest, Encoded(r)));
    // The other requests: the head alone or one value, as the writers lay them out.
    S_REQ_33_12 leave;
    ConstructRecord(leave, 3);
    EXPECT_TRUE(SameBytes(tools::WriteCarrierEmptyRequest(12, 3), Encoded(leave)));
    S_REQ_33_11 occupant;
    ConstructRecord(occupant, 4);
    occupant.value = -7;
    EXPECT_TRUE(SameBytes(tools::WriteCarrierValueRequest(11, 4, -7), Encoded(occupant)));
}

TEST(CarrierMessageGolden, RepliesMatchTheWritersAndReadBack)
{
    EXPECT_TRUE(SameBytes(kSetOffReply, tools::WriteCarrierSetOffReply(5, 1, 600000, -1000, 0, 8000, 7)));
    const S_RES_33_17 r = Decoded<S_RES_33_17>(kSetOffReply);
    EXPECT_EQ(r.x, 600000);
    EXPECT_EQ(r.y, -1000);
    EXPECT_EQ(r.t, 8000);
    EXPECT_EQ(r.phaseValue, 7);
    EXPECT_TRUE(SameBytes(kPhase4Reply, tools::WriteCarrierPhase4Reply(2, 1, 11, 12)));
    const S_RES_33_8 p = Decoded<S_RES_33_8>(kPhase4Reply);
    EXPECT_EQ(p.value1, 11);
    EXPECT_EQ(p.phaseValue, 12);
    // A failed reply is its head alone and keeps every field 0.
    const S_RES_33_7 failed = Decoded<S_RES_33_7>(tools::WriteCarrierPhase2Reply(9, 0, 5));
    EXPECT_EQ(failed.status, 0);
    EXPECT_EQ(failed.phaseValue, 0);
}

TEST(CarrierMessageGolden, NoticesMatchTheWritersAndReadBack)
{
    tools::CarrierEntry entry;
    entry.objectId = kObject;
    entry.value1 = 3;
    entry.value2 = 4;
    entry.slot = 1;
    entry.value3 = 42;
    entry.time1 = 10;
    entry.time2 = 20;
    entry.value4 = 5;
    EXPECT_TRUE(SameBytes(kEntryNotice, tools::WriteCarrierEntryNotice(entry)));
    const S_NTF_153_9 e = Decoded<S_NTF_153_9>(kEntryNotice);
    EXPECT_EQ(e.objectId, kObject);
    EXPECT_EQ(e.slot, 1);
    EXPECT_EQ(e.value3, 42);
    EXPECT_EQ(e.time2, 20);
    EXPECT_EQ(e.value4, 5);

    EXPECT_TRUE(SameBytes(kLeaveNotice, tools::WriteCarrierLeaveNotice(kObject, 0x01000010, 1, 2, 3, 4)));
    const S_NTF_153_12 l = Decoded<S_NTF_153_12>(kLeaveNotice);
    EXPECT_EQ(l.actorId, 0x01000010);
    EXPECT_EQ(l.value4, 4);

    EXPECT_TRUE(SameBytes(kSetOffNotice, tools::WriteCarrierSetOffNotice(kObject, 1000, 2000, -3000, 8000, 9)));
    const S_NTF_153_17 s = Decoded<S_NTF_153_17>(kSetOffNotice);
    EXPECT_EQ(s.z, -3000);
    EXPECT_EQ(s.phaseValue, 9);
}

// The short forms of the notices: fields the wire leaves out stay 0.
TEST(CarrierMessageGolden, ShortNoticesKeepTheMissingFieldsZero)
{
    tools::CarrierEntry entry;
    entry.objectId = kObject;
    entry.seat = 2;
    entry.withTail = false;
    const Bytes shortEntry = tools::WriteCarrierEntryNotice(entry);
    ASSERT_EQ(shortEntry.size(), 18u);
    const S_NTF_153_9 e = Decoded<S_NTF_153_9>(shortEntry);
    EXPECT_EQ(e.seat, 2);
    EXPECT_EQ(e.time1, 0);
    EXPECT_EQ(e.time2, 0);
    EXPECT_EQ(e.value4, 0);

    const Bytes side = {0x99, 0x12, 0x01, 0x00, 0x00, 0x10, 0x02, 0x01};   // 153/18 of 8 bytes
    const S_NTF_153_18 s = Decoded<S_NTF_153_18>(side);
    EXPECT_EQ(s.relation, 1);
    EXPECT_EQ(s.sideNumber, 0);

    const Bytes none = tools::WriteActorListNotice(3, {});
    EXPECT_TRUE(SameBytes(Bytes({0x99, 0x03, 0x00}), none));
    const auto shown = DecodedOnHeap<S_NTF_153_3>(none);
    EXPECT_EQ(shown->actorIds.count, 0);
}

TEST(CarrierMessageGolden, ObjectDetailsReadTheSecondPairOnlyInModeOne)
{
    struct Case {
        uint8_t mode;
        size_t size;   // header 6, flags 4, mode 1, q10 and q11 2, then r3 and r4 4 in mode 1
        int16_t r3;
    };
    for (const Case& c : {Case{1, 17, -2}, Case{2, 13, 0}}) {
        tools::ObjectDetails d;
        d.flags = 0x40;
        d.mode = c.mode;
        d.r3 = -2;
        d.r4 = 4;
        const Bytes bytes = tools::WriteObjectDetailsReply(d);
        EXPECT_EQ(bytes.size(), c.size) << int(c.mode);
        const S_RES_33_19 r = Decoded<S_RES_33_19>(bytes);
        EXPECT_EQ(r.mode, c.mode);
        EXPECT_EQ(r.r3, c.r3) << int(c.mode);
    }
}

// Lists beyond their capacity are a decoding failure of the codec (-2), never a write past the
// record: an id list of 4001 and the detail reply's 31 condition ids or 11 occupants.
TEST(CarrierMessageGolden, ListsAboveTheirCapacityFailTheDecode)
{
    std::vector<int32_t> ids(4001, 7);
    const Bytes tooMany = tools::WriteActorListNotice(4, ids);
    DecodedOnHeap<S_NTF_153_4>(tooMany, MSG_E_SPACE);
    ids.resize(4000);
    const auto full = DecodedOnHeap<S_NTF_153_4>(tools::WriteActorListNotice(4, ids));
    EXPECT_EQ(full->actorIds.count, 4000);

    tools::ObjectDetails conditions;
    conditions.flags = 0x1000;
    conditions.conditionIds.assign(31, 1);
    conditions.conditionValues.assign(1, 1);
    conditions.conditionBytes.assign(1, 1);
    Decoded<S_RES_33_19>(tools::WriteObjectDetailsReply(conditions), MSG_E_SPACE);

    tools::ObjectDetails seats;
    seats.flags = 0x2000;
    seats.seatMask = 0xFF;
    seats.occupants.assign(11, 5);
    Decoded<S_RES_33_19>(tools::WriteObjectDetailsReply(seats), MSG_E_SPACE);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
