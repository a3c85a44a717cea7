// Golden images of the model data set's raw resources (BODT, BODF, WAPT) and the EIT10001
// item-visual image: written by hand field by field, produced byte for byte by the writers and
// read back by the program's readers.
#include "GoldenImage.h"

#include "Client/Data/GameTableSet.h"
#include "Client/Data/ModelDataResources.h"
#include "Client/Data/ResourceCache.h"
#include "tools/DataWriters/Models/ModelDataWriters.h"

#include "../../Client/Data/ResourceTestSupport.h"

#include <cstring>

namespace CALYXO_TEST_FILE {

using golden::Bytes;
using golden::SameBytes;

namespace {

Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST(ModelDataGolden, BodtAndBodfMatchTheHandMadeImages)
{
    const Bytes bodt = Cat({
        {'B', 'O', 'D', 'T'},          // +0 magic
        {0x00, 0x01, 0x00, 0x00},      // +4 version 256
        {0x01, 0x00, 0x00, 0x00},      // +8 one entry
        Bytes(104, 0x5A),              // +12 entry 0: 104 unread bytes
        {0x02, 0x00, 0x01, 0x00},      // +116 first pair A: 0x00010002
        {0x03, 0x00, 0x00, 0x00},      // +120 first pair B: 3
        {0x00, 0x00, 0x80, 0x3F},      // +124 first value 1.0
        {0x04, 0x00, 0x00, 0x00},      // +128 second pair A: 4
        {0x05, 0x00, 0x00, 0x00},      // +132 second pair B: 5
        {0x00, 0x00, 0x00, 0x00},      // +136 second value 0.0: present
    });
    tools::S_BODT_ENTRY_DESC entry{0x5A, 0x00010002u, 3, 1.0f, 4, 5, 0.0f};
    EXPECT_TRUE(SameBytes(bodt, tools::BuildBodt({entry})));

    const Bytes bodf = Cat({
        {'B', 'O', 'D', 'F'},          // +0 magic
        {0x00, 0x01, 0x00, 0x00},      // +4 version 256
        {0x01, 0x00, 0x00, 0x00},      // +8 one record
        {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},   // +12 record 0
    });
    EXPECT_TRUE(SameBytes(bodf, tools::BuildBodf({{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}})));

    restest::CMemoryFiles files;
    files.files[0x0105002Bu] = bodt;
    for (uint32_t n : {2u, 3u, 4u, 5u})
        files.files[0x01060000u + n] = bodf;
    S_MODEL_DATA_BLOCK* block = LoadBodtResource(files, 43);
    ASSERT_NE(nullptr, block);
    ASSERT_EQ(1u, GetBodtEntryCount(block));
    EXPECT_EQ(0x5A, block->bytes[4]);
    EXPECT_EQ(0x00010002u, GetBodtNumber(block, 0, 0));
    EXPECT_EQ(3u, GetBodtNumber(block, 0, 1));
    EXPECT_EQ(4u, GetBodtNumber(block, 0, 2));
    EXPECT_EQ(5u, GetBodtNumber(block, 0, 3));
    EXPECT_TRUE(BodtEntryHasSecondPair(block, 0));
    ResolveBodtEntries(files, block);
    const S_BODF_BLOCK* first = GetBodtBlock(block, 0, 0);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(1, first->nCount);
    EXPECT_EQ((Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}), first->records);
    FreeBodtEntries(block);
    FreeBodtBuffer(block);
}

TEST(ModelDataGolden, WaptMatchesTheHandMadeImage)
{
    Bytes record = {0x00, 0x00, 0x00, 0x3F,   // +0 position 0.5
                    0x00, 0x00, 0x80, 0x3F};  // +4 vector A [0] = 1.0
    record.resize(84, 0);
    record[64] = 0x00; record[65] = 0x00; record[66] = 0x00; record[67] = 0xC0;   // +64 vector D [0] = -2.0
    const Bytes wapt = Cat({
        {'W', 'A', 'P', 'T'},          // +0 magic
        {0x00, 0x01, 0x00, 0x00},      // +4 version 256
        {0x44, 0x33, 0x22, 0x11},      // +8 unread word
        record,                        // +12 record 0
    });
    tools::S_WAPT_RECORD_DESC desc;
    desc.position = 0.5f;
    desc.a[0] = 1.0f;
    desc.d[0] = -2.0f;
    EXPECT_TRUE(SameBytes(wapt, tools::BuildWapt(0x11223344u, {desc})));

    restest::CMemoryFiles files;
    files.files[0x0105001Au] = wapt;
    S_MODEL_DATA_BLOCK* block = LoadWaptResource(files, 26);
    ASSERT_NE(nullptr, block);
    S_WAPT_RECORD r{};
    ASSERT_TRUE(GetWaptRecord(block, 0, r));
    EXPECT_FLOAT_EQ(0.5f, r.fPosition);
    EXPECT_FLOAT_EQ(1.0f, r.afA[0]);
    EXPECT_FLOAT_EQ(-2.0f, r.afD[0]);
    EXPECT_EQ(1u, GetWaptRecordCount(block));
    FreeBodtBuffer(block);
}

TEST(ModelDataGolden, EitImageMatchesTheHandMadeImage)
{
    const Bytes eit = {
        'E', 'I', 'T', '1', '0', '0', '0', '1', // +0 tag
        0x34, 0x00, 0x00, 0x00,                 // +8 image size 52
        0x02, 0x00, 0x00, 0x00,                 // +12 two offsets
        0x00, 0x00, 0x00, 0x00,                 // +16 entry 0: none
        0x18, 0x00, 0x00, 0x00,                 // +20 entry 1 at 24
        0x07, 0x00, 0x00, 0x00,                 // +24 entry 1: code 7
        0x02, 0x00, 0x00, 0x00,                 // +28 type 2
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // +32 words 2 to 5
        0x03, 0x00, 0x00, 0x00,                 // +48 word 6: weapon class 3
    };
    EXPECT_TRUE(SameBytes(eit, tools::BuildEitImage({{}, {7, 2, 0, 0, 0, 0, 3}})));
    Bytes copy = eit;
    S_RESOURCE_BLOB blob = {kEitFileId, static_cast<uint32_t>(copy.size()), copy.data(), nullptr, nullptr};
    ASSERT_TRUE(OnTable01050016Loaded(blob));
    EXPECT_EQ(2, GetEitEntryCount(&blob));
    EXPECT_EQ(nullptr, GetEitEntry(&blob, 0));
    uint32_t room = 0;
    const uint8_t* entry = GetEitEntry(&blob, 1, &room);
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ(28u, room);
    int32_t weaponClass = 0;
    std::memcpy(&weaponClass, entry + 24, 4);
    EXPECT_EQ(3, weaponClass);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
