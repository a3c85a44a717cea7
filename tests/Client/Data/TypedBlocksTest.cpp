/*
 * Checks the fix-ups that turn a raw typed block into one its readers can follow, with no cache or
 * file access involved. One table holds, for each of eight block formats, a tag, the check, the
 * fix-up and a small valid image, and two tests run every entry through the same cases. A fix-up
 * works in place, so those tests hand it copies and keep the images as built. The last test
 * follows an object list through to its records.
 */
#include "Client/Data/Formats/TypedBlocks.h"

#include "tools/DataWriters/World/FieldDataWriters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

using tools::Bytes;
using FixUpFn = bool (*)(std::uint8_t* block, std::uint32_t bytes);

struct SKind {
    const char* tag;
    FixUpFn fixUp;
    int (*check)(const std::uint8_t* block);
    Bytes image;
};

// One small block of every kind, each with a table or tree to fix up where the kind has one.
std::vector<SKind> Kinds()
{
    tools::S_MOT_NODE_DESC root;
    root.children[0] = 1;
    tools::S_TDF_MESH_DESC mesh;
    mesh.verticesA.push_back({});
    mesh.subMeshes.push_back({1, {0, 0, 0}});
    tools::S_OPF_ENTRY_DESC entry;
    entry.parts.push_back({0, 0});
    tools::S_TCF_DESC tcf;
    // One cell has 2 x 2 corners, hence four heights and one flag.
    tcf.nRows = tcf.nColumns = 1;
    tcf.heights = {0, 0, 0, 0};
    tcf.flags = {0};
    return {
        {"MOT10001", FixUpMotBlock, CheckMot, tools::BuildMot({1, 2, 3, 4}, {root, {}})},
        {"TDF10001", FixUpTdfBlock, CheckTdf, tools::BuildTdf({mesh})},
        {"ODF20001", FixUpOdfBlock, CheckOdf, tools::BuildOdf({{}, {}})},
        {"MPF20001", FixUpMpfBlock, CheckMpf, tools::BuildMpf({{1, {2}}})},
        {"OLF10001", FixUpOlfBlock, CheckOlf, tools::BuildOlf(tools::OlfObjectTable({{1, 2}}))},
        {"OPF10001", FixUpOpfBlock, CheckOpf, tools::BuildOpf({entry})},
        {"OGF10001", FixUpOgfBlock, CheckOgf, tools::BuildOgf({{7, {}}})},
        {"TCF10001", FixUpTcfBlock, CheckTcf, tools::BuildTcf(tcf)},
    };
}

// Takes the bytes by value, so the fix-up rewrites a copy; count is separate from the vector's
// length so that a test can report a shorter read.
bool FixUp(const SKind& kind, Bytes bytes, std::uint32_t count)
{
    return kind.fixUp(bytes.data(), count);
}

TEST(TypedBlocks, EveryKindFixesUpItsOwnBlockFromBareBytesAndRefusesTheOtherKinds)
{
    const std::vector<SKind> kinds = Kinds();
    for (const SKind& kind : kinds) {
        const auto size = static_cast<std::uint32_t>(kind.image.size());
        EXPECT_EQ(kind.check(kind.image.data()), 1) << kind.tag;
        EXPECT_TRUE(FixUp(kind, kind.image, size)) << kind.tag;
        for (const SKind& other : kinds) {
            // Entries are told apart by address, so both loops must run over the same vector. With
            // eight kinds that gives 56 mismatched pairs.
            if (&other == &kind)
                continue;
            EXPECT_EQ(kind.check(other.image.data()), 0) << kind.tag << " checking " << other.tag;
            EXPECT_FALSE(FixUp(kind, other.image, static_cast<std::uint32_t>(other.image.size())))
                << kind.tag << " given " << other.tag;
        }
    }
}

TEST(TypedBlocks, NoBlockAndAReadShorterThanTheDeclaredSizeAreRefusedAndTrailingBytesAreNot)
{
    for (const SKind& kind : Kinds()) {
        const auto size = static_cast<std::uint32_t>(kind.image.size());
        // The declared size has to equal the image's length; otherwise size - 1 could still cover
        // the whole block and prove nothing.
        ASSERT_EQ(GetBlockSize(kind.image.data()), size) << kind.tag;
        // Called directly, because the helper always passes a real buffer.
        EXPECT_FALSE(kind.fixUp(nullptr, size)) << kind.tag << ": no block";
        EXPECT_FALSE(FixUp(kind, kind.image, size - 1)) << kind.tag << ": one byte short";
        EXPECT_FALSE(FixUp(kind, kind.image, kTypedHeaderSize)) << kind.tag << ": the header alone";
        Bytes longer = kind.image;
        longer.resize(longer.size() + 16, 0xEE);
        EXPECT_TRUE(FixUp(kind, longer, static_cast<std::uint32_t>(longer.size()))) << kind.tag << ": bytes past the block";
    }
}

TEST(TypedBlocks, TheObjectListFixUpSetsEveryRecordToStateOneAndFindsItsRecords)
{
    std::vector<tools::S_ODF_RECORD_DESC> records(3);
    for (std::size_t i = 0; i < records.size(); ++i) {
        records[i].nObjectId = 10 + static_cast<std::uint32_t>(i);
        records[i].nState = 4;
    }
    Bytes odf = tools::BuildOdf(records);
    ASSERT_TRUE(FixUpOdfBlock(odf.data(), static_cast<std::uint32_t>(odf.size())));
    std::uint8_t* table = GetOdfRecordTable(odf.data());
    ASSERT_NE(table, nullptr);
    for (std::int32_t i = 0; i < 3; ++i) {
        const std::uint8_t* record = GetOdfRecord(table, i);
        ASSERT_NE(record, nullptr) << i;
        // The id is the record's first word and the state lies at byte 8; the three records were
        // given ids 10 to 12 and state 4.
        EXPECT_EQ(ReadBlockWord(record), 10u + static_cast<std::uint32_t>(i));
        EXPECT_EQ(ReadBlockWord(record + 8), 1u) << "record " << i;
    }
    EXPECT_EQ(GetOdfRecord(table, 3), nullptr);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
