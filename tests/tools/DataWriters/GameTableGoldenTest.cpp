// Golden images of the game tables: a tagged table, a sound-set table, an MRT table and an
// environment file header, each written out by hand field by field, produced byte for byte by
// the writer and read back by the program's readers.
#include "GoldenImage.h"

#include "Client/Data/Formats/EnvironmentFile.h"
#include "Client/Data/Formats/MrtTable.h"
#include "Client/Data/Formats/SoundSetTable.h"
#include "Client/Data/Formats/TaggedTable.h"
#include "tools/DataWriters/Tables/GameTableWriters.h"

#include <array>
#include <cstring>

namespace CALYXO_TEST_FILE {

using golden::Bytes;
using golden::SameBytes;

namespace {

TEST(TaggedTableGolden, WriterAndParserAgreeWithTheHandMadeTable)
{
    // PCP10001: three key columns, the second without values; two records of 8-byte elements.
    const Bytes image = {
        'P', 'C', 'P', '1', '0', '0', '0', '1', // +0 tag
        0x78, 0x56, 0x34, 0x12,                 // +8 unread word
        3, 0, 0, 0,                             // +12 key columns
        2, 0, 0, 0,                             // +16 records
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, // +20 column 0: present
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // +40 column 1: no values
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, // +60 column 2: present
        5, 0, 0, 0,                             // +80 record 0: key 0 = 5
        0xFE, 0xFF, 0xFF, 0xFF,                 // +84 key 2 = -2
        1, 0, 0, 0,                             // +88 one element
        1, 2, 3, 4, 5, 6, 7, 8,                 // +92 element 0
        6, 0, 0, 0,                             // +100 record 1: key 0 = 6
        0, 0, 0, 0,                             // +104 key 2 = 0
        0, 0, 0, 0,                             // +108 no elements
    };
    tools::S_TAGGED_TABLE_DESC desc{"PCP10001", 0x12345678, {1, 0, 1}, {}};
    desc.records.push_back({{5, -2}, 1, {1, 2, 3, 4, 5, 6, 7, 8}});
    desc.records.push_back({{6, 0}, 0, {}});
    EXPECT_TRUE(SameBytes(image, tools::BuildTaggedTable(desc)));

    CTaggedTable table;
    ASSERT_EQ(kTaggedOk, table.Parse<TaggedTag::Pcp>(image.data(), image.size()));
    ASSERT_EQ(3, table.GetColumnCount());
    EXPECT_EQ(0u, table.GetColumns()[1].nPresent);
    EXPECT_EQ(1u, table.GetColumns()[2].nPresent);
    const int32_t first[3] = {5, 0, -2};
    const CTaggedTableLeaf* leaf = table.FindByKeys(std::array<S_TAGGED_KEY, 3>{{{1, 5}, {0, 0}, {1, -2}}}.data());
    ASSERT_NE(nullptr, leaf);
    EXPECT_EQ(8u, leaf->GetElementSize());
    EXPECT_EQ((Bytes{1, 2, 3, 4, 5, 6, 7, 8}), leaf->GetBytes());
    EXPECT_EQ(nullptr, table.Find6Keys(first));
    const int32_t second[3] = {6, 0, 0};
    ASSERT_NE(nullptr, table.FindValues(second, 3));
    EXPECT_EQ(0u, table.FindValues(second, 3)->GetElementCount());
}

TEST(SoundSetGolden, WriterAndLoaderAgreeWithTheHandMadeTable)
{
    Bytes image = {
        'S', 'E', 'T', ' ', '0', '1', '0', '3', // +0 magic, +4 version
        9, 0, 0, 0,                             // +8 kept word
        1, 0, 0, 0,                             // +12 sound records
        1, 0, 0, 0,                             // +16 group records
        0x11, 0, 0, 0,                          // +20 sound key 0x11
    };
    for (int i = 0; i < 28; ++i)
        image.push_back(static_cast<uint8_t>(0xA0 + i)); // +24 record data
    const uint8_t group[16] = {
        3, 0, 0, 0,  // +52 group key 3
        7, 0, 0, 0,  // +56 value 0
        8, 0, 0, 0,  // +60 value 1
        9, 0, 0, 0,  // +64 value 2
    };
    image.insert(image.end(), group, group + 16);
    tools::S_SOUND_RECORD_DESC sound;
    sound.nKey = 0x11;
    for (int i = 0; i < 28; ++i)
        sound.data[i] = static_cast<uint8_t>(0xA0 + i);
    EXPECT_TRUE(SameBytes(image, tools::BuildSoundSet(9, {sound}, {{3, {{7, 8, 9}}}})));

    CSoundSetTable table;
    ASSERT_EQ(1, table.Load(image.data(), image.size()));
    EXPECT_EQ(9u, table.GetKeptWord());
    SoundRecordData record;
    ASSERT_EQ(1, table.GetMaps().FindRecord(0x11, record));
    EXPECT_EQ(0xA0, record[0]);
    EXPECT_EQ(0xA0 + 27, record[27]);
    SoundGroupValues values;
    ASSERT_EQ(1, table.GetMaps().GetGroups().Find(3, values));
    EXPECT_EQ((SoundGroupValues{7, 8, 9}), values);
}

TEST(MrtGolden, WriterAndLoaderAgreeWithTheHandMadeTable)
{
    const Bytes image = {
        'M', 'R', 'T', ' ', // +0 magic
        2, 0, 0, 0,         // +4 entries
        2, 0, 1, 0,         // +8 key 1 x 65536 + 2
        0x2A, 0, 0, 0,      // +12 value 42
        5, 0, 3, 0,         // +16 key 3 x 65536 + 5
        0, 1, 0, 0,         // +20 value 256
    };
    EXPECT_TRUE(SameBytes(image, tools::BuildMrt({{0x00010002u, 42}, {0x00030005u, 256}})));
    ASSERT_EQ(1, LoadMrtTableImage(image.data(), image.size()));
    EXPECT_EQ(42u, FindMrtValue(1, 2));
    EXPECT_EQ(256u, FindMrtValue(3, 5));
    ClearMrtTable();
}

TEST(SzfGolden, WriterAndHeaderCheckAgreeWithTheHandMadeHeader)
{
    const Bytes image = {
        'S', 'Z', 'F', ' ', // +0 magic
        '0', '1', '1', '1', // +4 version
        0xEF, 0xBE, 0, 0,   // +8 third word
        0x55,               // +12 body
    };
    EXPECT_TRUE(SameBytes(image, tools::BuildSzf(0xBEEF, {0x55})));
    S_SZF_HEADER copy{};
    const uint8_t* body = CheckSzfHeader(copy, image.data(), image.size());
    ASSERT_EQ(image.data() + 12, body);
    EXPECT_EQ(0x55, *body);
    EXPECT_EQ(0xBEEFu, copy.nWord);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
