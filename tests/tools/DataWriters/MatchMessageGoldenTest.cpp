// Golden images of the match records (categories 30, 152, 38, 157 and notice 153/18), written by
// hand field by field, produced byte for byte by the writers and the request encoder and read
// back by the program's decoders, with the records' optional and kind-selected fields.
#include "GoldenRecords.h"

#include "Client/Net/Messages/Category152.h"
#include "Client/Net/Messages/Category153.h"
#include "Client/Net/Messages/Category30.h"
#include "Client/Net/Messages/Category38.h"
#include "tools/DataWriters/Messages/MatchMessageWriters.h"

#include <string>

namespace CALYXO_TEST_FILE {

using golden::Bytes;
using golden::DecodedOnHeap;
using golden::Encoded;
using golden::SameBytes;

namespace {

// Multi-byte fields in these images are big-endian, so 0x01, 0x2C is 1 * 256 + 44 = 300. The +n
// offsets count from the first id byte. A request puts its body after id and serial, at +4.
const Bytes kAreaRequest = {
    0x1E, 0x01,               // request 30/1
    0x00, 0x07,               // serial 7
    0x01, 0x2C,               // +4 area key 300
};

// A reply carries id, serial and status, so its body starts at +6. The eight d values are not
// contiguous: d1 to d4 come before the six t bytes and d5 to d8 after them. The name is one length
// byte plus its characters with no terminator, so "Ada" fills +29 to +32 and e1 falls on +33.
const Bytes kEntryDetailsReply = {
    0x1E, 0x19,               // reply 30/25
    0x00, 0x03,               // serial 3
    0x00, 0x01,               // status 1
    0x02,                     // +6 entry state 2
    0x00, 0x01, 0x00, 0x02, 0x00, 0x03, 0xFF, 0xFC,   // +7 d1..d4: 1, 2, 3, -4
    0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F,               // +15 t1..t6
    0x00, 0x05, 0x00, 0x06, 0x00, 0x07, 0x00, 0x08,   // +21 d5..d8
    0x03, 'A', 'd', 'a',      // +29 name "Ada"
    0x15, 0x16, 0x17,         // +33 e1, e2, e3
};

// A notice has no serial or status, so its body starts at +2. The kind byte at +22 decides which
// later fields exist, so the offsets after +25 hold for kind 2 only. The empty tag2 still takes
// its length byte, which puts time2 at +38 and not +37.
const Bytes kMatchRecordKind2 = {
    0x98, 0x0D,               // notice 152/13
    0x00, 0x00, 0x07, 0x08,   // +2 countdown 1800 tenths
    0x00, 0x00, 0x00, 0x01,   // +6 pair1
    0x00, 0x00, 0x00, 0x02,   // +10 pair2
    0x00, 0x03, 0x00, 0x04,   // +14 a1 3, b1 4
    0x00, 0x05, 0x00, 0x06,   // +18 a2 5, b2 6
    0x02,                     // +22 kind 2
    0x01,                     // +23 own value 1
    0x02,                     // +24 am 2
    0x03,                     // +25 bm 3 (no ak1 or bk1 for kind 2)
    0x00, 0x00, 0x00, 0x0B,   // +26 ak2 11
    0x00, 0x00, 0x00, 0x0C,   // +30 bk2 12
    0x02, 'R', 'M',           // +34 tag1
    0x00,                     // +37 tag2 empty
    0x00, 0x00, 0x0B, 0xB8,   // +38 time2 3000 tenths
    0x00, 0x09,               // +42 tail 9 (kind 2 has no kind fields before it)
};

// The count is a 32-bit word and each entry takes 7 bytes, a four-byte id and three single bytes,
// so the second entry starts at 6 + 7 = 13.
const Bytes kEntriesNotice = {
    0x98, 0x18,               // notice 152/24
    0x00, 0x00, 0x00, 0x02,   // +2 two entries
    0x00, 0x00, 0x00, 0x65,   // +6 id 101
    0x01, 0x02, 0x03,         // +10 b1, b2, b3
    0x00, 0x00, 0x00, 0x66,   // +13 id 102
    0x04, 0x05, 0x06,         // +17
};

// Entries here have no fixed stride because the name sits inside them: this one takes 4 + 2 + (1 +
// 2) + 1 = 10 bytes, and a longer name would move the value byte.
const Bytes kPageReply = {
    0x26, 0x02,               // reply 38/2
    0x00, 0x04,               // serial 4
    0x00, 0x01,               // status 1
    0x00, 0x00, 0x00, 0x01,   // +6 one entry
    0x00, 0x00, 0x01, 0x00,   // +10 id 256
    0x00, 0x2A,               // +14 key 42
    0x02, 'N', 'o',           // +16 name "No"
    0x07,                     // +19 value 7
};

// The value is an optional tail; the same notice without it is just the two id bytes.
const Bytes kRegistrationNotice3 = {
    0x9D, 0x03,               // notice 157/3
    0x01, 0x00,               // +2 value 256
};

const Bytes kActorSideNotice = {
    0x99, 0x12,               // notice 153/18
    0x01, 0x00, 0x00, 0x21,   // +2 actor id
    0x03,                     // +6 side value
    0x01,                     // +7 relation code
    0x02,                     // +8 side number
};

} // namespace

// The tool's writer and the program's request encoder are both held to one hand-made image, so a
// layout change in either one fails here even if the other still agrees with itself.
TEST(MatchMessageGolden, AreaRequestCarriesItsKey)
{
    EXPECT_TRUE(SameBytes(kAreaRequest, tools::WriteAreaRequest(7, 300)));
    S_REQ_30_1 record;
    ConstructRecord(record, 7);
    record.areaKey = 300;
    EXPECT_TRUE(SameBytes(kAreaRequest, Encoded(record)));
}

TEST(MatchMessageGolden, EntryDetailsReplyIsReadInWireOrder)
{
    // The values run on in sequence so that two swapped fields show up as a byte mismatch, and -4
    // checks that the sign survives as 0xFF, 0xFC.
    tools::MatchEntryDetails details;
    details.entryState = 2;
    const int16_t d[8] = {1, 2, 3, -4, 5, 6, 7, 8};
    for (int i = 0; i < 8; ++i)
        details.d[i] = d[i];
    for (int i = 0; i < 6; ++i)
        details.t[i] = static_cast<uint8_t>(10 + i);
    details.name = "Ada";
    details.e[0] = 21;
    details.e[1] = 22;
    details.e[2] = 23;
    EXPECT_TRUE(SameBytes(kEntryDetailsReply, tools::WriteEntryDetailsReply(3, 1, details)));
    // Decoding starts from the hand-made image and not from the writer's output, so an error
    // shared by writer and reader cannot cancel out. Reading d8 as 8 also proves that the reader
    // resumes the d values after the t bytes.
    const auto reply = DecodedOnHeap<S_RES_30_25>(kEntryDetailsReply);
    EXPECT_EQ(2, reply->entryState);
    EXPECT_EQ(-4, reply->d4);
    EXPECT_EQ(15, reply->t6);
    EXPECT_EQ(8, reply->d8);
    EXPECT_STREQ("Ada", reply->name.text);
    EXPECT_EQ(23, reply->e3);
}

TEST(MatchMessageGolden, MatchRecordOfKindTwoReadsItsSideValuesBeforeTheTags)
{
    tools::MatchRecord r;
    r.countdown = 1800;
    r.pair1 = 1;
    r.pair2 = 2;
    r.a1 = 3;
    r.b1 = 4;
    r.a2 = 5;
    r.b2 = 6;
    r.kind = 2;
    r.ownValue = 1;
    r.am = 2;
    r.bm = 3;
    r.ak2 = 11;
    r.bk2 = 12;
    r.tag1 = {'R', 'M'};
    r.time2 = 3000;
    r.tail = 9;
    EXPECT_TRUE(SameBytes(kMatchRecordKind2, tools::WriteMatchRecordNotice(r)));
    const auto n = DecodedOnHeap<S_NTF_152_13>(kMatchRecordKind2);
    EXPECT_EQ(1800u, n->countdown);
    EXPECT_EQ(2, n->kind);
    EXPECT_EQ(3, n->bm);
    // Kind 2 has no ak1 or bk1 on the wire. A decoder that read them anyway would consume the
    // bytes of ak2 and shift each later field, so these zeros and the 11 and 12 below belong
    // together.
    EXPECT_EQ(0, n->ak1);
    EXPECT_EQ(0, n->bk1);
    EXPECT_EQ(11, n->ak2);
    EXPECT_EQ(12, n->bk2);
    EXPECT_EQ(2, n->tag1.length);
    EXPECT_EQ(0, n->tag2.length);
    EXPECT_EQ(3000u, n->time2);
    EXPECT_EQ(9, n->tail);
    // For kind 2 the tail follows time2 directly; a kind field read in between would have taken
    // the tail's bytes.
    EXPECT_EQ(0, n->k3a);
}

TEST(MatchMessageGolden, EntriesNoticeAndRegistrationRecordsAreLaidOutAsWritten)
{
    EXPECT_TRUE(SameBytes(kEntriesNotice, tools::WriteMatchEntriesNotice({{101, 1, 2, 3}, {102, 4, 5, 6}})));
    const auto entries = DecodedOnHeap<S_NTF_152_24>(kEntriesNotice);
    // The count is asserted, not just expected, because the next lines index the entries by it.
    ASSERT_EQ(2, entries->count);
    EXPECT_EQ(102, entries->entries[1].entryId);
    EXPECT_EQ(6, entries->entries[1].b3);

    EXPECT_TRUE(SameBytes(kPageReply, tools::WriteRegistrationPageReply(4, 1, {{256, 42, "No", 7}})));
    const auto page = DecodedOnHeap<S_RES_38_2>(kPageReply);
    ASSERT_EQ(1, page->count);
    EXPECT_EQ(256, page->entries[0].id);
    EXPECT_EQ(42, page->entries[0].key);
    EXPECT_STREQ("No", page->entries[0].name.text);
    EXPECT_EQ(7, page->entries[0].value);

    // The flag true sends the value; 256 becomes 0x01, 0x00, which also shows a swapped byte
    // order, since that would read 1.
    EXPECT_TRUE(SameBytes(kRegistrationNotice3, tools::WriteRegistrationNotice3(true, 256)));
    EXPECT_EQ(256, DecodedOnHeap<S_NTF_157_3>(kRegistrationNotice3)->value);

    EXPECT_TRUE(SameBytes(kActorSideNotice, tools::WriteActorSideNotice(0x01000021, 3, 1, 2)));
    const auto side = DecodedOnHeap<S_NTF_153_18>(kActorSideNotice);
    EXPECT_EQ(0x01000021, side->actorId);
    EXPECT_EQ(3, side->sideValue);
    EXPECT_EQ(1, side->relation);
    EXPECT_EQ(2, side->sideNumber);
}

// The optional tails and kind-selected fields: the fields the wire leaves out read 0.
TEST(MatchMessageGolden, ShortAndKindSelectedRecordsKeepTheirMissingFieldsZero)
{
    // The -1 leaves the third field out: two id bytes plus four bytes for 30 and 40 make the 6
    // bytes checked below.
    const Bytes seconds = tools::WriteMatchSecondsNotice(30, 40, -1);
    EXPECT_EQ(6u, seconds.size());
    const auto s = DecodedOnHeap<S_NTF_152_20>(seconds);
    EXPECT_EQ(40, s->value2);
    EXPECT_EQ(0, s->kind);

    tools::MatchRecord r;
    r.kind = 1;
    r.ak1 = 4;
    r.bk1 = 5;
    // With the tail switched off, the name set on the next line must not reach the wire. time2 is
    // still sent, and tail, name and f1 all read 0 or empty.
    r.withTail = false;
    r.name = "unsent";
    r.time2 = 77;
    const auto ended = DecodedOnHeap<S_NTF_152_13>(tools::WriteMatchRecordNotice(r));
    EXPECT_EQ(77u, ended->time2);
    EXPECT_EQ(4, ended->ak1);
    EXPECT_EQ(5, ended->bk1);
    EXPECT_EQ(0, ended->tail);
    EXPECT_EQ(0, ended->name.length);
    EXPECT_EQ(0, ended->f1);

    // Kind 20 fills x, z and name1. Reading y as 0 and z as 3 shows that z does not slide into y's
    // place.
    tools::MatchEvent e20;
    e20.kind = 20;
    e20.value = 1;
    e20.x = 2;
    e20.z = 3;
    e20.name1 = "A";
    const auto k20 = DecodedOnHeap<S_NTF_152_21>(tools::WriteMatchEventNotice(e20));
    EXPECT_EQ(2, k20->x);
    EXPECT_EQ(0, k20->y);
    EXPECT_EQ(3, k20->z);
    EXPECT_EQ(0, k20->extra);
    EXPECT_STREQ("A", k20->name1.text);

    // Kind 5 selects k5 and name2 instead; the coordinates stay 0.
    tools::MatchEvent e5;
    e5.kind = 5;
    e5.value = 6;
    e5.k5 = 7;
    e5.name2 = "B";
    const auto k5 = DecodedOnHeap<S_NTF_152_21>(tools::WriteMatchEventNotice(e5));
    EXPECT_EQ(6, k5->value);
    EXPECT_EQ(7, k5->k5);
    EXPECT_EQ(0, k5->x);
    EXPECT_EQ(0, k5->z);
    EXPECT_STREQ("B", k5->name2.text);

    tools::MatchEntryLine line;
    line.subKind = 4;
    line.rowKey = 9;
    // The sub-kind 4 line ends with its row key, 5 bytes in all, so the decoded entry id has no
    // source and stays 0.
    const Bytes lineBytes = tools::WriteMatchEntryLineNotice(line);
    EXPECT_TRUE(SameBytes(Bytes({0x98, 0x2D, 0x00, 0x04, 0x09}), lineBytes));
    const auto l = DecodedOnHeap<S_NTF_152_45>(lineBytes);
    EXPECT_EQ(9, l->rowKey);
    EXPECT_EQ(0, l->entryId);

    tools::RegistrationBlock block;
    block.value = 5;
    block.values = {1, 2, 3};
    block.h[0] = 11;
    block.c[5] = 6;
    // h[6] is the seventh h value, and it is sent only when this flag is set. The 99 stored below
    // must therefore come back as 0.
    block.withH7 = false;
    block.h[6] = 99;
    const auto b = DecodedOnHeap<S_NTF_152_40>(tools::WriteRegistrationBlockNotice(block));
    EXPECT_EQ(3, b->values.count);
    EXPECT_EQ(3, b->values.values[2]);
    // The list holds three values, so the slot just past its count must be untouched.
    EXPECT_EQ(0, b->values.values[3]);
    EXPECT_EQ(11, b->h[0]);
    EXPECT_EQ(6, b->c[5]);
    EXPECT_EQ(0, b->h[6]);

    const Bytes notice3 = tools::WriteRegistrationNotice3(false, 0);
    EXPECT_EQ(2u, notice3.size());
    EXPECT_EQ(0, DecodedOnHeap<S_NTF_157_3>(notice3)->value);

    // The -1 omits the side number, as the third argument of the seconds notice does above.
    const auto side = DecodedOnHeap<S_NTF_153_18>(tools::WriteActorSideNotice(7, 1, 2, -1));
    EXPECT_EQ(0, side->sideNumber);
}

TEST(MatchMessageGolden, PageRequestOfElevenIdsGoesOutEmpty)
{
    // The first encoding uses the id list just as ConstructRecord leaves it. It must give five
    // bytes: the id 38/2, serial 6 and a single zero count byte.
    S_REQ_38_2 record;
    ConstructRecord(record, 6);
    // The sender's rule: an id count outside 0..10 sends an empty array.
    EXPECT_TRUE(SameBytes(Bytes({0x26, 0x02, 0x00, 0x06, 0x00}), Encoded(record)));
    // A count of 2 lies inside 0..10, so the same record now sends its ids and must match the
    // tool's writer.
    record.ids.count = 2;
    record.ids.values[0] = 5;
    record.ids.values[1] = 6;
    EXPECT_TRUE(SameBytes(tools::WriteRegistrationPageRequest(6, {5, 6}), Encoded(record)));
}

// A list notice above its 20 entries keeps the first 20 and still comes whole; a negative count
// fails the decode.
TEST(MatchMessageGolden, ListNoticesKeepTheirFirstTwentyEntries)
{
    // The ids run from 1000 to 1024. Slot 19 must hold 1000 + 19 = 1019; had the last twenty been
    // kept, it would hold 1024.
    std::vector<tools::MatchEntryItem> items;
    for (int i = 0; i < 25; ++i)
        items.push_back({1000 + i, 1, 2, 3});
    const auto entries = DecodedOnHeap<S_NTF_152_24>(tools::WriteMatchEntriesNotice(items));
    ASSERT_EQ(20, entries->count);
    EXPECT_EQ(1019, entries->entries[19].entryId);

    // The same limit on another list: ids 50 to 72, so slot 19 holds 50 + 19 = 69.
    std::vector<tools::RegistrationMember> members(23);
    for (int i = 0; i < 23; ++i)
        members[i].id = 50 + i;
    const auto listed = DecodedOnHeap<S_NTF_152_38>(tools::WriteRegistrationMembersNotice(members));
    ASSERT_EQ(20, listed->count);
    EXPECT_EQ(69, listed->entries[19].id);

    // The count word 0xFFFFFFFF is -1 as a signed number. The decode must report MSG_E_SPACE and
    // leave the record's count at 0, so a caller looping over it visits no entry.
    const Bytes negative = {0x98, 0x18, 0xFF, 0xFF, 0xFF, 0xFF};
    const auto refused = DecodedOnHeap<S_NTF_152_24>(negative, MSG_E_SPACE);
    EXPECT_EQ(0, refused->count);
}

}  // namespace CALYXO_TEST_FILE
