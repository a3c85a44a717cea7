// Golden images of "ONUN" chunks: a 3 x 3 cloth record (three pinned particles on the top row,
// one vertical chain per column, palette 0, 60 steps a second with multiplier 1) and a
// two-segment ponytail record with two collision groups, which the model reader reads back.
#include "GoldenImage.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "Client/Data/Files/ByteArrayInputStream.h"
#include "Client/3D_Engine/Cloth/PonytailObject.h"
#include "Client/3D_Engine/Scene/ModelData.h"
#include "Client/3D_Engine/Scene/Scene.h"
#include "Support/SmallDevice.h"
#include "tools/DataWriters/Models/ClothRecordWriter.h"
#include "tools/DataWriters/Models/ModelFileWriter.h"

namespace CALYXO_TEST_FILE {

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
#define F_2 0x00, 0x00, 0x00, 0x40
#define F_4 0x00, 0x00, 0x80, 0x40
#define F_EIGHTH 0x00, 0x00, 0x00, 0x3E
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

const Bytes kPonytailChunkBody = {
    W(1),                              // 0   one block
    W(2),                              // 4   block type 2: ponytails
    W(144),                            // 8   block size from this word on
    W(1),                              // 12  one record
    W(5),                              // 16  +0  root node
    NONE,                              // 20  +4  free end
    W(2),                              // 24  +8  segments
    W(2),                              // 28  +12 collision groups
    F_1,                               // 32  +16 gravity scale
    F_QUARTER,                         // 36  +20 drag
    F_HALF,                            // 40  +24 swing stiffness
    F_1,                               // 44  +28 twist stiffness
    F_2,                               // 48  +32 bend stiffness about y
    F_4,                               // 52  +36 bend stiffness about z
    F_1_5,                             // 56  +40 stretch limit
    F_HALF,                            // 60  +44 friction
    F_60,                              // 64  +48 step rate
    0x04, 0x01, 0x00, 0x0F,            // 68  +52 multiplier 4, keep rest shape, a byte not read, all four limits
    F_1,                               // 72  +56 warm-up time
    F_EIGHTH,                          // 76  +60 warm-up step
    W(6), W(0), W(0), W(0),            // 80  segment 0: node, three words not read
    F_10, F_2, F_1, W(0),              // 96  rest length, radius y, radius z, a word not read
    W(7), W(0), W(0), W(0),            // 112 segment 1
    F_20, F_1_5, F_HALF, W(0),         // 128
    W(0), W(1),                        // 144 collision groups 0 and 1
};

tools::S_PONYTAIL_CHAIN GoldenChain()
{
    tools::S_PONYTAIL_CHAIN c;
    c.rootNode = 5;
    c.endNode = -1;
    c.gravityScale = 1.0f;
    c.drag = 0.25f;
    c.swingStiffness = 0.5f;
    c.twistStiffness = 1.0f;
    c.bendStiffnessY = 2.0f;
    c.bendStiffnessZ = 4.0f;
    c.stretchLimit = 1.5f;
    c.friction = 0.5f;
    c.stepRate = 60.0f;
    c.stepMultiplier = 4;
    c.keepRestShape = 1;
    c.swingLimits = 0x0F;
    c.warmUpTime = 1.0f;
    c.warmUpStep = 0.125f;
    c.segments = {{6, 10.0f, 2.0f, 1.0f}, {7, 20.0f, 1.5f, 0.5f}};
    c.collisionGroups = {0, 1};
    return c;
}

// Nodes 0..7 in a chain, one empty mesh group, and the golden ponytail.
tools::S_M1G_MODEL PonytailModel()
{
    tools::S_M1G_MODEL m;
    tools::S_M1G_SKELETON s;
    s.nodes.resize(8);
    for (uint32_t i = 0; i < 8; ++i) {
        s.table0.push_back(int16_t(i));
        if (i > 0)
            s.nodes[i].nParent = int32_t(i - 1);
    }
    s.table1 = {-1};
    m.skeletons.push_back(s);
    m.bGeometry = true;
    m.geometryVersion = "2000";
    m.groups.push_back(tools::S_M1G_GROUP{});
    m.bCloth = true;
    m.ponytails.push_back(tools::PonytailRecord(GoldenChain()));
    return m;
}

TEST(ClothRecordGoldenTest, TheWriterLaysTheTwoSegmentPonytailOutByteForByte)
{
    const Bytes file = tools::WriteM1gFile(PonytailModel());
    const uint8_t tag[4] = {'O', 'N', 'U', 'N'};
    const auto at = std::search(file.begin(), file.end(), tag, tag + 4);
    ASSERT_NE(at, file.end());
    uint32_t size = 0;
    std::memcpy(&size, &*(at + 8), 4);
    ASSERT_EQ(size, 12u + kPonytailChunkBody.size());
    EXPECT_TRUE(SameBytes(kPonytailChunkBody, Bytes(at + 12, at + size)));
}

TEST(ClothRecordGoldenTest, TheModelReaderReadsEveryPonytailFieldBack)
{
    testing_support::SmallDevice device;
    std::string why;
    ASSERT_TRUE(device.Open(16, why)) << why;
    qel2::CScene* scene = qel2::CreateScene(device.Device(), 1u << 20, nullptr);
    ASSERT_NE(scene, nullptr);
    const Bytes file = tools::WriteM1gFile(PonytailModel());
    qel2::CByteArrayInputStream stream;
    ASSERT_TRUE(stream.Open(file.data(), 0, uint32_t(file.size())));
    qel2::CModelData* model = scene->LoadModelData(&stream, 1);
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->GetPonytailCount(), 1u);
    const qel2::S_MODEL_PONYTAIL* tail = model->GetPonytail(0);
    ASSERT_NE(tail, nullptr);
    qel2::S_PONYTAIL_DATA d;
    std::memcpy(&d, tail->anData, sizeof(d));
    EXPECT_EQ(d.rootNode, 5);
    EXPECT_EQ(d.endNode, -1);
    EXPECT_EQ(d.nodeCount, 2u);
    EXPECT_EQ(d.collisionGroupCount, 2u);
    EXPECT_EQ(d.gravityScale, 1.0f);
    EXPECT_EQ(d.drag, 0.25f);
    EXPECT_EQ(d.swingStiffness, 0.5f);
    EXPECT_EQ(d.twistStiffness, 1.0f);
    EXPECT_EQ(d.bendStiffnessY, 2.0f);
    EXPECT_EQ(d.bendStiffnessZ, 4.0f);
    EXPECT_EQ(d.stretchLimit, 1.5f);
    EXPECT_EQ(d.friction, 0.5f);
    EXPECT_EQ(d.stepRate, 60.0f);
    EXPECT_EQ(d.stepMultiplier, 4);
    EXPECT_EQ(d.keepRestShape, 1);
    EXPECT_EQ(d.swingLimits, 0x0F);
    EXPECT_EQ(d.warmUpTime, 1.0f);
    EXPECT_EQ(d.warmUpStep, 0.125f);
    const struct {
        int32_t node;
        float length, radiusY, radiusZ;
    } segments[] = {{6, 10.0f, 2.0f, 1.0f}, {7, 20.0f, 1.5f, 0.5f}};
    const auto* nodes = model->At<qel2::S_PONYTAIL_NODE_DATA>(tail->nNodes);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(nodes[i].node, segments[i].node);
        EXPECT_EQ(nodes[i].restLength, segments[i].length);
        EXPECT_EQ(nodes[i].radiusY, segments[i].radiusY);
        EXPECT_EQ(nodes[i].radiusZ, segments[i].radiusZ);
    }
    const uint32_t* groups = model->At<uint32_t>(tail->nIndices);
    EXPECT_EQ(groups[0], 0u);
    EXPECT_EQ(groups[1], 1u);
    model->Release();
    scene->Release();
    device.Close();
}

}  // namespace

}  // namespace CALYXO_TEST_FILE
#undef W
#undef NONE
#undef F_0
#undef F_1
#undef F_HALF
#undef F_QUARTER
#undef F_1_5
#undef F_10
#undef F_20
#undef F_M10
#undef F_M20
#undef F_60
#undef F_2
#undef F_4
#undef F_EIGHTH
#undef FRAME
