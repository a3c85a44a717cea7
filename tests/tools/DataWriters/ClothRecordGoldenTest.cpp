// Golden image of a 3 x 3 cloth record in an "ONUN" chunk: three pinned particles on the top
// row, one vertical chain per column, palette 0, 60 steps a second with multiplier 1.
#include "GoldenImage.h"

#include <algorithm>
#include <cstring>

#include "tools/DataWriters/ClothRecordWriter.h"
#include "tools/DataWriters/ModelFileWriter.h"

using golden::Bytes;
using golden::SameBytes;

namespace {

#define W(n) uint8_t((n) & 0xFF), uint8_t(((n) >> 8) & 0xFF), uint8_t(((n) >> 16) & 0xFF), uint8_t(((n) >> 24) & 0xFF)
#define NONE 0xFF, 0xFF, 0xFF, 0xFF
#define F_0 0x00, 0x00, 0x00, 0x00
#define F_1 0x00, 0x00, 0x80, 0x3F
#define F_HALF 0x00, 0x00, 0x00, 0x3F
#define F_QUARTER 0x00, 0x00, 0x80, 0x3E
#define F_1_5 0x00, 0x00, 0xC0, 0x3F
#define F_10 0x00, 0x00, 0x20, 0x41
#define F_20 0x00, 0x00, 0xA0, 0x41
#define F_M10 0x00, 0x00, 0x20, 0xC1
#define F_M20 0x00, 0x00, 0xA0, 0xC1
#define F_60 0x00, 0x00, 0x70, 0x42
#define FRAME F_0, F_0, F_1, F_0, F_1, F_0, F_0, F_0, W(1), 0, 0, 0, 0, W(0), W(0)

const Bytes kClothChunkBody = {
    W(1),                              // 0   one block
    W(1),                              // 4   block type 1: cloth
    W(608),                            // 8   block size from this word on
    W(1),                              // 12  one record
    W(0),                              // 16  +0  anchor node
    W(9),                              // 20  +4  particles
    W(3),                              // 24  +8  pinned particles (anchor frames)
    W(3),                              // 28  +12 vertical chains
    W(0),                              // 32  +16 horizontal chains
    W(0),                              // 36  +20 collision groups
    W(0), W(0),                        // 40  +24 two words not read
    W(0),                              // 48  +32 palette 0
    F_1,                               // 52  +36 gravity scale
    F_HALF,                            // 56  +40 drag across the sheet
    F_QUARTER,                         // 60  +44 drag
    F_0, F_0, F_0,                     // 64  +48 bend (across, down) and shear stiffness
    F_1_5,                             // 76  +60 stretch limit
    F_HALF,                            // 80  +64 friction
    F_60,                              // 84  +68 step rate
    0x01, 0x00, 0x00, 0x00,            // 88  +72 multiplier 1, a byte not read, no attachment springs
    F_0, F_0,                          // 92  +76 warm-up time and step
    F_0, F_0, F_0, F_1,                // 100 positions: row 0
    F_10, F_0, F_0, F_1,
    F_20, F_0, F_0, F_1,
    F_0, F_M10, F_0, F_1,              // 148 row 1
    F_10, F_M10, F_0, F_1,
    F_20, F_M10, F_0, F_1,
    F_0, F_M20, F_0, F_1,              // 196 row 2
    F_10, F_M20, F_0, F_1,
    F_20, F_M20, F_0, F_1,
    NONE, W(1), NONE, W(3), F_10, F_10, // 244 neighbours: left, right, up, down, rest right, rest down
    W(0), W(2), NONE, W(4), F_10, F_10,
    W(1), NONE, NONE, W(5), F_0, F_10,
    NONE, W(4), W(0), W(6), F_10, F_10,
    W(3), W(5), W(1), W(7), F_10, F_10,
    W(4), NONE, W(2), W(8), F_0, F_10,
    NONE, W(7), W(3), NONE, F_10, F_0,
    W(6), W(8), W(4), NONE, F_10, F_0,
    W(7), NONE, W(5), NONE, F_0, F_0,
    FRAME,                             // 460 anchor frames: normal, its w, weights, count, slots, unused
    FRAME,
    FRAME,
    W(0), W(1), W(2),                  // 604 chain starts
};

tools::S_M1G_MODEL GoldenModel()
{
    tools::S_CLOTH_GRID g;
    g.normalDrag = 0.5f;
    g.drag = 0.25f;
    g.stretchLimit = 1.5f;
    g.friction = 0.5f;
    tools::S_M1G_MODEL m;
    m.bCloth = true;
    m.cloth.push_back(tools::ClothGridRecord(g));
    return m;
}

TEST(ClothRecordGoldenTest, TheWriterLaysTheThreeByThreeRecordOutByteForByte)
{
    const Bytes file = tools::WriteM1gFile(GoldenModel());
    const uint8_t tag[4] = {'O', 'N', 'U', 'N'};
    const auto at = std::search(file.begin(), file.end(), tag, tag + 4);
    ASSERT_NE(at, file.end());
    uint32_t size = 0;
    std::memcpy(&size, &*(at + 8), 4);
    ASSERT_EQ(size, 12u + kClothChunkBody.size());
    EXPECT_TRUE(SameBytes(kClothChunkBody, Bytes(at + 12, at + size)));
}

TEST(ClothRecordGoldenTest, AShapeRecordKeepsKindNodeExtentsAndOffsetAtTheirPlaces)
{
    std::array<float, 16> offset = {};
    for (int i = 0; i < 16; ++i)
        offset[i] = float(i);
    const std::array<float, 24> s = tools::CollisionShapeRecord(3, 7, {1.5f, 2.5f, 3.5f}, offset);
    uint8_t bytes[96];
    std::memcpy(bytes, s.data(), 96);
    EXPECT_EQ(bytes[0], 3);
    EXPECT_EQ(bytes[4], 7);
    float f;
    std::memcpy(&f, bytes + 16, 4);
    EXPECT_EQ(f, 1.5f);
    std::memcpy(&f, bytes + 24, 4);
    EXPECT_EQ(f, 3.5f);
    std::memcpy(&f, bytes + 32 + 4 * 5, 4);
    EXPECT_EQ(f, 5.0f);
}

}  // namespace
