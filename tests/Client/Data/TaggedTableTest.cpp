// Tagged game tables: parsing the file frame into a key tree, lookups by fixed-arity tuples,
// refusal of short or malformed files, clearing, and the table set read through the data files.
#include "Client/Data/GameTableSet.h"
#include "Client/Data/ResourceCache.h"
#include "Client/Data/Formats/TaggedTable.h"

#include "tests/Client/Data/ResourceTestSupport.h"
#include "tools/DataWriters/Tables/GameTableWriters.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

namespace CALYXO_TEST_FILE {

namespace {

using tools::Bytes;
using tools::S_TAGGED_RECORD_DESC;
using tools::S_TAGGED_TABLE_DESC;

// Gives count x size consecutive byte values from first, so a leaf's bytes can be compared with a
// freshly built run.
Bytes Elements(size_t count, size_t size, uint8_t first)
{
    Bytes b(count * size);
    for (size_t i = 0; i < b.size(); ++i)
        b[i] = static_cast<uint8_t>(first + i);
    return b;
}

// The count is also used to size the element bytes, so it must not be negative here. Tests of
// negative counts patch the finished file instead.
S_TAGGED_RECORD_DESC Record(std::vector<int32_t> keys, int32_t count, size_t elementSize, uint8_t first = 1)
{
    return {std::move(keys), count, Elements(static_cast<size_t>(count), elementSize, first)};
}

// A NPC20001 table (two key columns, 4-byte elements).
Bytes Npc2(std::vector<S_TAGGED_RECORD_DESC> records)
{
    // The {1, 1} gives the number of values listed for each key column, so this table has two
    // columns with one value each.
    return tools::BuildTaggedTable({"NPC20001", 0, {1, 1}, std::move(records)});
}

TEST(TaggedTableTest, RecordsBecomeLeavesFoundByTheirKeyTuple)
{
    CTaggedTable t;
    const Bytes file = Npc2({Record({1, 2}, 2, 4, 10), Record({1, 3}, 0, 4), Record({-5, 7}, 1, 4, 50)});
    ASSERT_EQ(kTaggedOk, t.Parse<TaggedTag::Npc2>(file.data(), file.size()));
    EXPECT_EQ(2, t.GetColumnCount());
    EXPECT_EQ(3, t.CountLeaves());
    const int32_t q[2] = {1, 2};
    const CTaggedTableLeaf* leaf = t.Find2Keys(q);
    ASSERT_NE(nullptr, leaf);
    ASSERT_EQ(2u, leaf->GetElementCount());
    EXPECT_EQ(Elements(2, 4, 10), leaf->GetBytes());
    // A record with no elements still gives a leaf; a sibling sits under the same branch.
    const int32_t empty[2] = {1, 3};
    ASSERT_NE(nullptr, t.Find2Keys(empty));
    EXPECT_EQ(0u, t.Find2Keys(empty)->GetElementCount());
    const int32_t negative[2] = {-5, 7};
    ASSERT_NE(nullptr, t.Find2Keys(negative));
    // An absent last key gives null although the first level matched.
    const int32_t absent[2] = {1, 4};
    EXPECT_EQ(nullptr, t.Find2Keys(absent));
    // A lookup of another arity does not read past the query.
    EXPECT_EQ(nullptr, t.Find3Keys(q));
}

TEST(TaggedTableTest, ADuplicateTupleGivesOneAndKeepsTheEarlierRecords)
{
    CTaggedTable t;
    const Bytes file = Npc2({Record({1, 1}, 1, 4, 1), Record({2, 2}, 1, 4, 2), Record({1, 1}, 1, 4, 3),
                             Record({3, 3}, 1, 4, 4)});
    // Parsing stops at the third record, which repeats {1, 1}. The two leaves before it stay, and
    // {3, 3} is never reached.
    EXPECT_EQ(kTaggedDuplicate, t.Parse<TaggedTag::Npc2>(file.data(), file.size()));
    EXPECT_EQ(2, t.CountLeaves());
    const int32_t first[2] = {1, 1};
    ASSERT_NE(nullptr, t.Find2Keys(first));
    // The first record for {1, 1} starts with byte 1 and the repeated one with 3, so this shows
    // that the earlier leaf was not overwritten.
    EXPECT_EQ(1, t.Find2Keys(first)->GetElement(0)[0]);
    // Load turns the result into a success flag: 0 means failure here, while Parse reports which
    // kind of failure it was.
    EXPECT_EQ(0, t.Load<TaggedTag::Npc2>(file.data(), file.size()));
}

TEST(TaggedTableTest, ByteRunsWithOddLengthsArePackedWithoutPadding)
{
    S_TAGGED_TABLE_DESC d{"MTRT0001", 0, {1, 1, 1, 1, 1, 1}, {}};
    d.records.push_back(Record({1, 2, 3, 4, 5, 6}, 3, 1, 0x70));
    d.records.push_back(Record({1, 2, 3, 4, 5, 7}, 1, 1, 0x80));
    const Bytes file = tools::BuildTaggedTable(d);
    // The header takes 20 bytes and each of the six one-value columns 20 more. A record is six
    // keys, a count and its bytes, so the first takes 31 and the second starts at the odd offset
    // 171; the reader cannot count on aligned words.
    ASSERT_EQ(20u + 120u + (24 + 4 + 3) + (24 + 4 + 1), file.size());
    CTaggedTable t;
    ASSERT_EQ(kTaggedOk, t.Parse<TaggedTag::Mtrt>(file.data(), file.size()));
    const int32_t a[6] = {1, 2, 3, 4, 5, 6}, b[6] = {1, 2, 3, 4, 5, 7};
    ASSERT_NE(nullptr, t.FindMtrt(a));
    EXPECT_EQ((Bytes{0x70, 0x71, 0x72}), t.FindMtrt(a)->GetBytes());
    ASSERT_NE(nullptr, t.FindMtrt(b));
    EXPECT_EQ(Bytes{0x80}, t.FindMtrt(b)->GetBytes());
}

TEST(TaggedTableTest, TheMotionTableInterleavesTheTwoTriplesOfItsQuery)
{
    const Bytes file = tools::BuildTaggedTable({"MTT10001", 0, {1, 1, 1, 1, 1, 1}, {Record({1, 4, 2, 5, 3, 6}, 1, 64)}});
    CTaggedTable t;
    ASSERT_EQ(kTaggedOk, t.Parse<TaggedTag::Mtt>(file.data(), file.size()));
    // FindMtt takes the first triple and then the second, and looks up q0, q3, q1, q4, q2, q5. The
    // query 1 to 6 therefore reaches the record stored as 1, 4, 2, 5, 3, 6, while Find6Keys uses
    // the order it is given.
    const int32_t query[6] = {1, 2, 3, 4, 5, 6};
    EXPECT_NE(nullptr, t.FindMtt(query));
    EXPECT_EQ(nullptr, t.Find6Keys(query));
    const int32_t inOrder[6] = {1, 4, 2, 5, 3, 6};
    EXPECT_NE(nullptr, t.Find6Keys(inOrder));
}

TEST(TaggedTableTest, AColumnWithoutValuesContributesKeyZero)
{
    // The middle column lists no values, so the record carries only two keys, 7 and 9. The tree
    // still has three levels, and the lookup must pass 0 for the middle one.
    const Bytes file = tools::BuildTaggedTable({"NPCT0001", 0, {1, 0, 1}, {Record({7, 9}, 1, 28)}});
    CTaggedTable t;
    ASSERT_EQ(kTaggedOk, t.Parse<TaggedTag::Npct>(file.data(), file.size()));
    const int32_t q[3] = {7, 0, 9};
    EXPECT_NE(nullptr, t.Find3Keys(q));
}

TEST(TaggedTableTest, MalformedFilesAreRefusedWithTheirCodes)
{
    const Bytes good = Npc2({Record({1, 2}, 2, 4), Record({3, 4}, 1, 4)});
    CTaggedTable t;
    // Every cut inside the file, header and records alike, is refused; a cut inside the tag
    // cannot be told from a wrong tag and is refused as short too.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        const int r = t.Parse<TaggedTag::Npc2>(good.data(), cut);
        EXPECT_EQ(kTaggedTruncated, r) << "cut at " << cut;
    }
    // The same table object takes the whole file after all the refused cuts, so a failed parse
    // leaves nothing behind that blocks the next one.
    EXPECT_EQ(kTaggedOk, t.Parse<TaggedTag::Npc2>(good.data(), good.size()));
    EXPECT_EQ(kTaggedWrongTag, t.Parse<TaggedTag::Npct>(good.data(), good.size()));

    // Each case overwrites one word of the good file. The column count is at 12 and the record
    // count at 16. The first element count is at 68: 20 header bytes, two columns of 20 and two
    // keys of 4. An element count of 0x40000000 x 4 would wrap to 0 in 32 bits.
    struct SCase {
        const char* what;
        size_t at;
        uint32_t value;
        int expected;
    } cases[] = {
        {"no key columns", 12, 0, kTaggedNoColumns},
        {"nine key columns", 12, 9, kTaggedNoColumns},
        {"negative key columns", 12, 0x80000000u, kTaggedNoColumns},
        {"more records than bytes", 16, 3, kTaggedTruncated},
        {"an element count past the end", 68, 0x40000000u, kTaggedTruncated},
        {"a negative element count", 68, 0xFFFFFFFFu, kTaggedTruncated},
    };
    for (const SCase& c : cases) {
        Bytes bad = good;
        std::memcpy(bad.data() + c.at, &c.value, 4);
        EXPECT_EQ(c.expected, t.Parse<TaggedTag::Npc2>(bad.data(), bad.size())) << c.what;
    }
}

TEST(TaggedTableTest, ExtremeAndNegativeKeysClearAtOnceAndFreeEveryNode)
{
    // The live node count covers every table in the process, so the test compares with this
    // starting value and does not expect zero.
    const size_t before = CTaggedTableNode::CountLiveNodes();
    {
        CTaggedTable t;
        // The first keys span the whole int range. Clearing must go by the nodes that exist, since
        // stepping through every key between INT_MIN and INT_MAX would take about 2^32 steps.
        const Bytes file = Npc2({Record({INT_MAX, INT_MAX}, 1, 4), Record({-1, INT_MIN}, 1, 4),
                                 Record({0, -7}, 2, 4), Record({INT_MIN, 5}, 1, 4)});
        ASSERT_EQ(kTaggedOk, t.Parse<TaggedTag::Npc2>(file.data(), file.size()));
        EXPECT_EQ(4, t.CountLeaves());
        // The four records have four different first keys, so each needs its own branch: 1 + 4 + 4
        // = 9 nodes.
        EXPECT_EQ(before + 1 + 4 + 4, CTaggedTableNode::CountLiveNodes()); // root, branches, leaves
        t.Clear();
        EXPECT_EQ(before, CTaggedTableNode::CountLiveNodes());
        EXPECT_EQ(0, t.GetColumnCount());
        const int32_t q[2] = {INT_MAX, INT_MAX};
        EXPECT_EQ(nullptr, t.Find2Keys(q));
        // The table is filled again after Clear so that its destructor has nodes to free, which
        // the count after the scope checks.
        ASSERT_EQ(kTaggedOk, t.Parse<TaggedTag::Npc2>(file.data(), file.size()));
    }
    EXPECT_EQ(before, CTaggedTableNode::CountLiveNodes());
}

TEST(TaggedTableTest, TheIdIndexKeepsTheFirstEntryOfAPackedKey)
{
    const S_BUILTIN_ID* list = GetBuiltInIdList();
    EXPECT_EQ(0, list[0].nId);
    EXPECT_EQ(257, list[1].nId);
    EXPECT_EQ(6, list[1].nKind);
    EXPECT_EQ(2, list[1].nValue);
    EXPECT_EQ(44, list[338].nId);
    EXPECT_EQ(1, list[338].nFlag);
    EXPECT_EQ(0x00060101u, PackIdKey(257, 6, 0));
    // The id takes the low 16 bits, the kind the next four and the flag bit 20: 44 is 0x2C, 6 <<
    // 16 is 0x60000 and 1 << 20 is 0x100000, together 0x0016002C.
    EXPECT_EQ(0x0016002Cu, PackIdKey(44, 6, 1));
    EXPECT_EQ(0x0000FFFFu, PackIdKey(0xFFFF, 16, 0)); // the kind counts with its low four bits
    CGameTableSet set;
    set.BuildIdIndex();
    EXPECT_EQ(1, set.FindIdIndex(PackIdKey(257, 6, 0)));
    EXPECT_EQ(338, set.FindIdIndex(PackIdKey(44, 6, 1)));
    // Position 0 is a real answer, for the first entry of the list, so a caller must test for -1
    // to detect a missing key.
    EXPECT_EQ(0, set.FindIdIndex(0));
    EXPECT_EQ(-1, set.FindIdIndex(PackIdKey(44, 6, 0)));
    // Entries that pack to the same key (kind 22 is kind 6 in four bits; any nonzero flag
    // counts as 1) keep the first position.
    const S_BUILTIN_ID dupes[4] = {{9, 6, 1, 0}, {9, 22, 5, 1}, {9, 6, 0, 2}, {9, 6, 1, 3}};
    CGameTableSet other;
    other.BuildIdIndex(dupes, 4);
    // Entries 0, 1 and 3 all pack to 0x00160009 and give position 0. Entry 2 has flag 0, packs to
    // 0x00060009 and keeps its own position.
    EXPECT_EQ(0, other.FindIdIndex(PackIdKey(9, 6, 1)));
    EXPECT_EQ(2, other.FindIdIndex(PackIdKey(9, 6, 0)));
    // Every position the index gives is the first entry with its key.
    for (int32_t i = 0; i < kBuiltInIdCount; ++i) {
        const int32_t found = set.FindIdIndex(PackIdKey(list[i].nId, list[i].nKind, list[i].nFlag));
        ASSERT_LE(found, i);
        ASSERT_EQ(PackIdKey(list[i].nId, list[i].nKind, list[i].nFlag),
                  PackIdKey(list[found].nId, list[found].nKind, list[found].nFlag));
    }
}

TEST(TaggedTableTest, TheSetReadsItsEightTablesInOrderAndStopsAtTheFirstMissing)
{
    restest::CMemoryFiles files;
    // Each pair is a table's tag and its file id relative to kTaggedTableFileBase, in the order in
    // which LoadTables reads them.
    const std::pair<const char*, uint32_t> tables[] = {{"SKT10001", 0x19}, {"CMT10001", 0x12}, {"MTRT0001", 0x1B},
                                                       {"PCP10001", 0x17}, {"PCT10001", 0x18}, {"MST10001", 0x14},
                                                       {"NPC20001", 0x15}, {"NPCT0001", 0x11}};
    for (const auto& t : tables)
        files.files[kTaggedTableFileBase + t.second] = tools::BuildTaggedTable({t.first, 0, {1}, {}});
    // This removes the fourth table. The third must stay loaded after the failure, and the fifth
    // must not even be opened.
    files.files.erase(kTaggedTableFileBase + 0x17);
    CGameTableSet set;
    EXPECT_EQ(0, set.LoadTables(files));
    EXPECT_TRUE(set.m_Mtrt.IsLoaded());
    EXPECT_FALSE(set.m_Pcp.IsLoaded());
    EXPECT_EQ(0, files.opens[kTaggedTableFileBase + 0x18]);
    files.files[kTaggedTableFileBase + 0x17] = tools::BuildTaggedTable({"PCP10001", 0, {1}, {}});
    // Loading again over the partly filled set succeeds. The tables have a column but no records,
    // so being loaded does not depend on holding any leaves.
    EXPECT_EQ(1, set.LoadTables(files));
    EXPECT_TRUE(set.m_Npct.IsLoaded());
    set.UnloadTables();
    EXPECT_FALSE(set.m_Skt.IsLoaded());
    // A short read or a file with a wrong tag fails the reader.
    CTaggedTable t;
    // The file now delivers one byte less than its size. The call after it fails for another
    // reason: file 0x12 holds the CMT10001 table, not the SKT10001 one.
    files.shortBy[kTaggedTableFileBase + 0x19] = 1;
    EXPECT_EQ(0, ReadTaggedTableFile<TaggedTag::Skt>(t, files));
    EXPECT_EQ(0, ReadTaggedTableFile<TaggedTag::Skt>(t, files, 0x12));
}

TEST(TaggedTableTest, TheEntryBlockGivesEntriesInsideItsSizeAndAWrongTagCountsAsMissing)
{
    restest::CMemoryFiles files;
    Bytes block(40, 0);
    std::memcpy(block.data(), "EIT10001", 8);
    // After the 8-byte tag come the block size 36, the entry count 4 and the four offsets 32, 0,
    // 36 and 34. The offsets end at byte 32, where entry 0 begins, so its room is 36 - 32 = 4
    // bytes.
    const uint32_t words[] = {36, 4, 32, 0, 36, 34};
    std::memcpy(block.data() + 8, words, sizeof(words));
    block[34] = 0xAB;
    files.files[kEitFileId] = block;
    // The cache keeps a pointer to this local object, so it has to be reset to null before the
    // test ends.
    SetBlobCacheFiles(&files);
    const S_RESOURCE_BLOB* eit = GetTable01050016();
    ASSERT_NE(nullptr, eit);
    EXPECT_EQ(4, GetEitEntryCount(eit));
    uint32_t room = 0;
    ASSERT_NE(nullptr, GetEitEntry(eit, 0, &room));
    EXPECT_EQ(4u, room);
    EXPECT_EQ(nullptr, GetEitEntry(eit, 1));  // offset 0: no entry
    EXPECT_EQ(nullptr, GetEitEntry(eit, 2));  // at the block size
    ASSERT_NE(nullptr, GetEitEntry(eit, 3));
    EXPECT_EQ(0xAB, *GetEitEntry(eit, 3));
    // Index 4 equals the entry count and is the first one outside the table.
    EXPECT_EQ(nullptr, GetEitEntry(eit, 4));
    // The valid block is cached by now. Without this call the changed files below would not be
    // read and the old block would be returned.
    ClearBlobCaches();
    for (const char* bad : {"EIT10002", "EIT1000"}) {
        Bytes b = block;
        // The shorter string has seven characters and its terminator, so copying eight bytes stays
        // inside the literal and puts a zero where the last digit belongs.
        std::memcpy(b.data(), bad, 8);
        files.files[kEitFileId] = b;
        EXPECT_EQ(nullptr, GetTable01050016()) << bad;
    }
    Bytes b = block;
    // Byte 12 is the low byte of the entry count. Seven offsets would end at 16 + 7 x 4 = 44, past
    // the block size of 36, so the whole block is refused.
    b[12] = 7; // more offsets than the block holds
    files.files[kEitFileId] = b;
    EXPECT_EQ(nullptr, GetTable01050016());
    ClearBlobCaches();
    SetBlobCacheFiles(nullptr);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
