// Golden image of the smallest motion file: duration 1, one table entry for node 0 with one
// kind-2 channel of one segment per component; read back through a scene on a real device.
#include "GoldenImage.h"

#include "Client/Data/Files/ByteArrayInputStream.h"
#include "Client/3D_Engine/Scene/MotionData.h"
#include "Client/3D_Engine/Scene/Scene.h"
#include "Support/SmallDevice.h"
#include "tools/DataWriters/Models/MotionFileWriter.h"

namespace CALYXO_TEST_FILE {

using golden::Bytes;
using golden::SameBytes;

namespace {

#define F_0 0x00, 0x00, 0x00, 0x00
#define F_1 0x00, 0x00, 0x80, 0x3F
#define F_HALF 0x00, 0x00, 0x00, 0x3F
#define W(n) n, 0x00, 0x00, 0x00

const Bytes kMotionFile = {
    '_', 'A', '1', 'G',           // 0   magic
    '2', '4', '0', '0',           // 4   version
    W(15),                        // 8   240 bytes in 16-byte units
    W(0),                         // 12  not used
    F_1,                          // 16  duration 1.0
    W(0), W(0), W(0),             // 20  not used, block word, not used
    W(1),                         // 32  channel table one unit after byte 32
    W(0), W(0), W(0),             // 36  not used
    0x01, 0x00, 0x00, 0x00,       // 48  table: one entry, two bytes not used
    W(0),                         // 52  entry 0: node id 0
    W(1),                         // 56          channel one unit after the table
    W(0),                         // 60  padding
    W(2),                         // 64  channel: kind 2 (rotation x, y, z, w)
    W(1), W(3),                   // 68  x: one segment, data three units into the channel (112)
    W(1), W(5),                   // 76  y: one segment at 144
    W(1), W(7),                   // 84  z: one segment at 176
    W(1), W(9),                   // 92  w: one segment at 208
    W(0), W(0), W(0),             // 100 padding
    F_0, F_0, F_0, F_0,           // 112 x: a b c d = 0
    F_1,                          // 128    ends at 1.0
    W(0), W(0), W(0),             // 132 padding
    F_0, F_0, F_HALF, F_0,        // 144 y: 0.5 u
    F_1,                          // 160    ends at 1.0
    W(0), W(0), W(0),             // 164 padding
    F_0, F_0, F_0, F_0,           // 176 z: 0
    F_1,                          // 192    ends at 1.0
    W(0), W(0), W(0),             // 196 padding
    F_0, F_0, F_0, F_1,           // 208 w: 1
    F_1,                          // 224    ends at 1.0
    W(0), W(0), W(0),             // 228 padding
};

tools::S_A1G_MOTION GoldenMotion()
{
    tools::S_A1G_MOTION m;
    m.fDuration = 1.0f;
    tools::S_A1G_CHANNEL c;
    c.nNode = 0;
    c.nKind = 2;
    c.curves = {tools::ConstantCurve(0.0f, 1.0f), tools::ConstantCurve(0.0f, 1.0f), tools::ConstantCurve(0.0f, 1.0f),
                tools::ConstantCurve(1.0f, 1.0f)};
    c.curves[1].segments[0].afCoefficients[2] = 0.5f;
    m.channels.push_back(c);
    return m;
}

} // namespace

TEST(MotionFileGolden, WriterLaysOutHeaderTableChannelAndCurvesAsTheHandMadeImage)
{
    ASSERT_EQ(kMotionFile.size(), 240u);
    EXPECT_TRUE(SameBytes(kMotionFile, tools::WriteMotionFile(GoldenMotion())));
}

TEST(MotionFileGolden, FittedCurvesPassThroughTheirKeysAndWrapWhenCyclic)
{
    const std::vector<float> times = {0.0f, 0.25f, 0.5f, 1.0f};
    const std::vector<float> values = {1.0f, 3.0f, -2.0f, 1.0f};
    const tools::S_A1G_CURVE c = tools::FitCubicCurve(times, values, true);
    ASSERT_EQ(c.segments.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const float* k = c.segments[i].afCoefficients;
        EXPECT_EQ(k[3], values[i]) << "start of segment " << i;
        EXPECT_NEAR(k[0] + k[1] + k[2] + k[3], values[i + 1], 1e-5f) << "end of segment " << i;
        EXPECT_EQ(c.segments[i].fEnd, times[i + 1]);
    }
    // Cyclic: the slope per second leaving the first key equals the one arriving at the last.
    const float out = c.segments[0].afCoefficients[2] / 0.25f;
    const float* l = c.segments[2].afCoefficients;
    const float in = (3.0f * l[0] + 2.0f * l[1] + l[2]) / 0.5f;
    EXPECT_NEAR(out, in, 1e-4f);
}

TEST(MotionFileGolden, ReaderTakesTheHandMadeImage)
{
    testing_support::SmallDevice device;
    std::string why;
    ASSERT_TRUE(device.Open(16, why)) << why;
    qel2::CScene* scene = qel2::CreateScene(device.Device(), 1u << 16, nullptr);
    ASSERT_NE(scene, nullptr);
    qel2::CByteArrayInputStream stream;
    ASSERT_TRUE(stream.Open(kMotionFile.data(), 0, uint32_t(kMotionFile.size())));
    qel2::CMotionData* motion = scene->LoadMotionData(&stream);
    ASSERT_NE(motion, nullptr);
    EXPECT_EQ(stream.GetRemaining(), 0u);
    EXPECT_EQ(motion->GetDuration(), 1.0f - qel2::kMotionDurationEpsilon);
    ASSERT_EQ(motion->GetEntryCount(), 1u);
    const qel2::S_MOTION_TABLE_ENTRY& e = *motion->GetEntry(0);
    EXPECT_EQ(e.nNode, 0u);
    EXPECT_EQ(motion->GetChannelKind(e), 2u);
    EXPECT_EQ(motion->EvaluateCurve(e, 1, 0.5f), 0.25f);
    EXPECT_EQ(motion->EvaluateCurve(e, 3, 0.9f), 1.0f);
    EXPECT_EQ(motion->EvaluateCurve(e, 0, 0.0f), 0.0f);
    // Every shorter stream is refused, leaving the pool as it was.
    const uint32_t free = scene->GetPool().GetLargestFreeBlock();
    motion->Release();
    const uint32_t empty = scene->GetPool().GetLargestFreeBlock();
    EXPECT_GE(empty, free);
    for (uint32_t n = 0; n < kMotionFile.size(); ++n) {
        qel2::CByteArrayInputStream cut;
        cut.Open(kMotionFile.data(), 0, n);
        EXPECT_EQ(scene->LoadMotionData(&cut), nullptr) << n;
    }
    EXPECT_EQ(scene->GetPool().GetLargestFreeBlock(), empty);
    scene->Release();
    device.Close();
}

}  // namespace CALYXO_TEST_FILE
#undef F_0
#undef F_1
#undef F_HALF
#undef W
