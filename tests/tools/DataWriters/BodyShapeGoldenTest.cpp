// Golden images of the body-shape tables ("BDF", "BDAT") and the effect point table: written by
// hand field by field, produced byte for byte by the writers and read back by the readers.
#include "GoldenImage.h"

#include "Client/Data/Formats/BodyShapeFile.h"
#include "Client/Data/Formats/EffectPointTable.h"
#include "Client/Data/Files/MemoryBlockInputStream.h"
#include "tools/DataWriters/Models/BodyShapeWriters.h"

namespace CALYXO_TEST_FILE {

using golden::Bytes;
using golden::SameBytes;

namespace {

// Checks three binary tables in both directions: the builders must reproduce images laid out by
// hand, and the readers must return the same values from those images. Cat joins the short byte
// lists in the order given, which lets each image be written one field per row with its offset.
// The numbers are stored low byte first. Both body-shape tables open with sixteen bytes of magic,
// version, count and total size, while the effect point table starts directly with its record
// count.
Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST(BodyShapeGolden, BdfMatchesTheHandMadeImageAndReadsBack)
{
    // The total size counts the header too: 16 bytes plus two entries of 16 give 48. A further
    // entry means raising both the count at +8 and the size at +12.
    const Bytes bdf = Cat({
        {'B', 'D', 'F', 0x00},         // +0 magic
        {'0', '0', '0', '0'},          // +4 version
        {0x02, 0x00, 0x00, 0x00},      // +8 two entries
        {0x30, 0x00, 0x00, 0x00},      // +12 total size 48
        {0x00, 0x00, 0x80, 0x3F},      // +16 entry 0 x 1.0
        {0x00, 0x00, 0x00, 0x40},      // +20 y 2.0
        {0x00, 0x00, 0x40, 0x40},      // +24 z 3.0
        {0x00, 0x00, 0x00, 0x00},      // +28 w 0.0
        {0x00, 0x00, 0x00, 0x3F},      // +32 entry 1 x 0.5
        {0x00, 0x00, 0xC0, 0x3F},      // +36 y 1.5
        {0x00, 0x00, 0x20, 0x40},      // +40 z 2.5
        {0x00, 0x00, 0x80, 0x3F},      // +44 w 1.0
    });
    // Every value here is an exact binary fraction, so comparing the float bytes is reliable; 1.5,
    // for example, is 0x3FC00000.
    EXPECT_TRUE(SameBytes(bdf, tools::BuildBdf({{1.0f, 2.0f, 3.0f, 0.0f}, {0.5f, 1.5f, 2.5f, 1.0f}})));
    CMemoryBlockInputStream stream(bdf.data(), static_cast<uint32_t>(bdf.size()));
    auto table = ReadBdfTable(stream);
    ASSERT_NE(nullptr, table);
    ASSERT_EQ(2, table->GetCount());
    float e[4];
    // Entry 1 is read rather than entry 0, which also proves that the reader steps by the full 16
    // bytes, w included.
    ASSERT_TRUE(table->GetEntry(1, e));
    EXPECT_FLOAT_EQ(0.5f, e[0]);
    EXPECT_FLOAT_EQ(1.5f, e[1]);
    EXPECT_FLOAT_EQ(2.5f, e[2]);
    EXPECT_FLOAT_EQ(1.0f, e[3]);
}

TEST(BodyShapeGolden, BdatMatchesTheHandMadeImageAndExpands)
{
    // Unlike a BDF entry, a record here begins with an integer bone number followed by three
    // floats, again 16 bytes, so one record makes 32 in total.
    const Bytes bdat = Cat({
        {'B', 'D', 'A', 'T'},          // +0 magic
        {'0', '0', '0', '0'},          // +4 version
        {0x01, 0x00, 0x00, 0x00},      // +8 one record
        {0x20, 0x00, 0x00, 0x00},      // +12 total size 32
        {0x05, 0x00, 0x00, 0x00},      // +16 record 0: bone 5
        {0x00, 0x00, 0x00, 0x40},      // +20 x 2.0
        {0x00, 0x00, 0x40, 0x40},      // +24 y 3.0
        {0x00, 0x00, 0x80, 0x40},      // +28 z 4.0
    });
    EXPECT_TRUE(SameBytes(bdat, tools::BuildBdat({{5, 2.0f, 3.0f, 4.0f}})));
    CMemoryBlockInputStream stream(bdat.data(), static_cast<uint32_t>(bdat.size()));
    auto table = ConvertBdatTable(stream, 0);
    ASSERT_NE(nullptr, table);
    // One record expands to a table of 60 entries, in which the record's bone number is the
    // position: bone 5 is found at entry 5.
    ASSERT_EQ(60, table->GetCount());
    float e[4];
    ASSERT_TRUE(table->GetEntry(5, e));
    EXPECT_FLOAT_EQ(2.0f, e[0]);
    EXPECT_FLOAT_EQ(3.0f, e[1]);
    EXPECT_FLOAT_EQ(4.0f, e[2]);
    // The record has no fourth float; the conversion fills w with 0.
    EXPECT_FLOAT_EQ(0.0f, e[3]);
}

TEST(BodyShapeGolden, EffectPointTableMatchesTheHandMadeImageAndReadsBack)
{
    // Four bytes of count and one record of eight 32-bit integers, 36 bytes in all.
    const Bytes image = Cat({
        {0x01, 0x00, 0x00, 0x00},      // +0 one record
        {0x02, 0x00, 0x00, 0x00},      // +4 group 2
        {0x03, 0x00, 0x00, 0x00},      // +8 index 3
        {0x10, 0x27, 0x00, 0x00},      // +12 effect definition 10000
        {0x0C, 0x00, 0x00, 0x00},      // +16 bone 12
        {0xF6, 0xFF, 0xFF, 0xFF},      // +20 x -10
        {0x14, 0x00, 0x00, 0x00},      // +24 y 20
        {0x1E, 0x00, 0x00, 0x00},      // +28 z 30
        {0x00, 0x00, 0x00, 0x00},      // +32 skip flag 0
    });
    // The skip flag is not set here, so the zero at +32 relies on the descriptor's default.
    tools::S_EFFECT_POINT_DESC record;
    record.group = 2;
    record.index = 3;
    record.effectId = 10000;
    record.bone = 12;
    record.x = -10;
    record.y = 20;
    record.z = 30;
    EXPECT_TRUE(SameBytes(image, tools::BuildEffectPointTable({record})));
    CMemoryBlockInputStream stream(image.data(), static_cast<uint32_t>(image.size()));
    CEffectPointTable table;
    ASSERT_TRUE(table.Load(stream));
    // Group and index together form the lookup key, and the result is a list, so its size is
    // asserted before points[0] is used.
    const auto& points = table.Find(2, 3);
    ASSERT_EQ(1u, points.size());
    EXPECT_EQ(10000, points[0].nEffectId);
    EXPECT_EQ(12, points[0].nBone);
    // The offsets are whole numbers in the file and floats once loaded: F6 FF FF FF is the integer
    // -10 and becomes -10.0.
    EXPECT_FLOAT_EQ(-10.0f, points[0].afOffset[0]);
    EXPECT_FLOAT_EQ(20.0f, points[0].afOffset[1]);
    EXPECT_FLOAT_EQ(30.0f, points[0].afOffset[2]);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
