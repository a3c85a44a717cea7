#include "GoldenImage.h"

#include "Client/Data/Formats/OgfEntry.h"
#include "Client/Data/ResourceCache.h"
#include "Client/Data/Resources/TypedResources.h"
#include "tools/DataWriters/World/FieldDataWriters.h"
#include "tools/DataWriters/Models/ObjectGeometryWriter.h"

#include <gtest/gtest.h>

#include <cstring>

namespace CALYXO_TEST_FILE {

using golden::Bytes;
using golden::SameBytes;

namespace {

void Le32(Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Entry 7: a box from (0, -2, 0) to (4, 6.5, 0); shapes T[1] = 11 and T[4] = 14; group 1 holds one element (type 501, state values
// 101..107, identity), group 4 one element (type 504, values 401..407, moved by (1, 2, 3)).
Bytes HandImage()
{
    Bytes b(460 + 2 * 96, 0);
    Le32(b, 4, 7);                        // +4   id
    Le32(b, 12, 0xC0000000u);             // +12  box min y: -2.0
    Le32(b, 20, 0x40800000u);             // +20  box max x: 4.0
    Le32(b, 24, 0x40D00000u);             // +24  box max y: 6.5
    Le32(b, 368 + 4 * 1, 11);             // +372 T[1]
    Le32(b, 368 + 4 * 4, 14);             // +384 T[4]
    Le32(b, 404 + 4 * 0, 1);              // +404 group 1: one element
    Le32(b, 404 + 4 * 3, 1);              // +416 group 4: one element
    Le32(b, 432 + 4 * 0, 0);              // +432 group 1 starts at element 0
    Le32(b, 432 + 4 * 1, 1);              // +436 groups 2 and 3 (empty) start at 1
    Le32(b, 432 + 4 * 2, 1);              // +440
    Le32(b, 432 + 4 * 3, 1);              // +444 group 4 starts at element 1
    for (int g = 4; g < 7; ++g)
        Le32(b, 432 + 4 * g, 2);          // +448..+456 groups 5 to 7 (empty) start at 2
    const uint32_t one = 0x3F800000u;     // 1.0f
    // Element 0 at +460.
    Le32(b, 460, 501);                    // type entry id
    for (int s = 0; s < 7; ++s)
        Le32(b, 464 + 4 * s, 101 + s);    // state slots 1..7
    for (int d = 0; d < 4; ++d)
        Le32(b, 492 + 4 * (5 * d), one);  // matrix diagonal
    // Element 1 at +556.
    Le32(b, 556, 504);
    for (int s = 0; s < 7; ++s)
        Le32(b, 560 + 4 * s, 401 + s);
    for (int d = 0; d < 4; ++d)
        Le32(b, 588 + 4 * (5 * d), one);
    Le32(b, 588 + 48, 0x3F800000u);       // translation row: 1.0
    Le32(b, 588 + 52, 0x40000000u);       // 2.0
    Le32(b, 588 + 56, 0x40400000u);       // 3.0
    return b;
}

tools::ObjectGeometryEntry Described()
{
    tools::ObjectGeometryEntry e;
    e.id = 7;
    e.boxMin[1] = -2.0f;
    e.boxMax[0] = 4.0f;
    e.boxMax[1] = 6.5f;
    e.shapes[1] = 11;
    e.shapes[4] = 14;
    tools::ObjectGeometryElement a;
    a.typeId = 501;
    tools::ObjectGeometryElement b;
    b.typeId = 504;
    for (int s = 0; s < 7; ++s) {
        a.stateValues[s] = 101 + s;
        b.stateValues[s] = 401 + s;
    }
    b.matrix[12] = 1.0f;
    b.matrix[13] = 2.0f;
    b.matrix[14] = 3.0f;
    e.groups[0].push_back(a);
    e.groups[3].push_back(b);
    return e;
}

} // namespace

TEST(ObjectGeometryGolden, TheWriterLaysOutTheEntryAsTheHandImageAndTheReaderReadsItBack)
{
    const Bytes image = HandImage();
    EXPECT_TRUE(SameBytes(image, tools::WriteObjectGeometryEntry(Described())));

    // Inside a whole OGF10001 block as the cache holds it, found by its id and bounded by the
    // block's end.
    Bytes block = tools::BuildOgf({{7, tools::ObjectGeometryEntryTail(Described())}});
    S_RESOURCE_BLOB blob = {1, static_cast<uint32_t>(block.size()), block.data(), nullptr, nullptr};
    ASSERT_TRUE(OnLoadOgf(blob));
    const COgfEntry entry = COgfEntry::Find(block.data(), 7);
    ASSERT_TRUE(entry.IsValid());
    float boxMin[3] = {}, boxMax[3] = {};
    ASSERT_TRUE(entry.GetBoxCorners(boxMin, boxMax));
    EXPECT_FLOAT_EQ(-2.0f, boxMin[1]);
    EXPECT_FLOAT_EQ(6.5f, boxMax[1]);
    int32_t shapes[8] = {};
    ASSERT_TRUE(entry.GetShapeTable(shapes));
    EXPECT_EQ(11, shapes[1]);
    EXPECT_EQ(14, shapes[4]);
    EXPECT_EQ(1, entry.GetElementCount(1));
    EXPECT_EQ(0, entry.GetElementCount(2));
    EXPECT_EQ(1, entry.GetElementCount(4));
    S_OGF_ELEMENT element;
    ASSERT_EQ(1, entry.CopyElement(0, 4, &element));
    EXPECT_EQ(504, element.nTypeId);
    EXPECT_FLOAT_EQ(2.0f, element.afMatrix[13]);
    EXPECT_EQ(405, entry.GetElementValue(0, 4, 5));
    EXPECT_EQ(107, entry.GetElementValue(0, 1, 7));
    EXPECT_FALSE(COgfEntry::Find(block.data(), 8).IsValid());
}

}  // namespace CALYXO_TEST_FILE
