// Random draws and noise: the signed draw at the ends of rand()'s range, the cube root, the
// lattice values of the noise functions, the fractal sums and the effect random lock's life.
#include "Client/3D_Engine/Device/DX9System.h"
#include "Client/3D_Engine/Effect/EffectNoise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

// Checks random draws, noise functions and the effect random lock, mostly against exact float
// values. The fixture fills both noise tables once from a fixed seed, and its tests only read them
// afterwards, so they can run in any order. FixedRandom replaces the draw source with whatever
// g_nNextRandom holds, which lets a test choose the raw draw. The lock test stands outside the
// fixture and builds its own engine system.
int g_nNextRandom = 0;
int FixedRandom()
{
    return g_nNextRandom;
}

class EffectNoise : public ::testing::Test {
protected:
    // Both fills draw from the one rand() sequence, so the seed and the order of the two calls
    // decide every table entry. VectorTableEntriesTakeTheEngineSineAndCosine replays this sequence
    // and fails if either changes.
    static void SetUpTestSuite()
    {
        std::srand(46);
        qel2::FillNoiseTable();
        qel2::FillVectorNoiseTable();
    }
    // The random source is global state. Putting it back after each test keeps FixedRandom from
    // leaking into the next one, even when an ASSERT leaves the test early.
    void TearDown() override { qel2::SetEffectRandomSource(nullptr); }
};

TEST_F(EffectNoise, RandomSignedSpansMinusOneToOne)
{
    qel2::SetEffectRandomSource(FixedRandom);
    g_nNextRandom = 0;
    EXPECT_EQ(qel2::RandomSigned(), -1.0f);
    // 32767 is the largest raw draw and must land on exactly 1, as 0 lands on exactly -1, so both
    // ends of the range are reachable.
    g_nNextRandom = 32767;
    EXPECT_EQ(qel2::RandomSigned(), 1.0f);
    qel2::SetEffectRandomSource(nullptr);
    for (int i = 0; i < 100; ++i) {
        const float r = qel2::RandomSigned();
        ASSERT_GE(r, -1.0f);
        ASSERT_LE(r, 1.0f);
    }
}

TEST_F(EffectNoise, CubeRootIsAccurateAndKeepsTheSign)
{
    const float inputs[] = {8.0f, 0.125f, 0.5f, 1.0f, 2.0f, 27.0f, 1000.0f, 3e-7f, 7.5e9f};
    for (float x : inputs) {
        const float r = qel2::CubeRoot(x);
        // The tolerance is relative, 0.05 percent of the root: for 8 the result may be off by
        // 0.001, for 1000 by 0.005.
        EXPECT_NEAR(r, std::cbrt(x), std::cbrt(x) * 0.0005f) << x;
        EXPECT_EQ(qel2::CubeRoot(-x), -r) << x;
    }
    // This pins the approximation itself, not the true root. The true value is about 0.79370,
    // which is outside this window of 0.79380 to 0.79390, so a more exact CubeRoot would fail
    // here.
    EXPECT_NEAR(qel2::CubeRoot(0.5f), 0.79385f, 0.00005f);
    EXPECT_EQ(qel2::CubeRoot(0.0f), 0.0f);
}

TEST_F(EffectNoise, NoiseAtLatticePointsIsTheTableValue)
{
    // Lattice points lie 1/16 apart, and k / 16 is exact in a float, so no interpolation remainder
    // is left. k runs from -40 to 296, so indexes below 0 and above 255 are covered too.
    for (int k = -40; k < 300; k += 7) {
        const float x = float(k) / 16.0f;
        EXPECT_EQ(qel2::Noise1D(x), qel2::NoiseTableValue(qel2::NoisePermute(k))) << k;
        S_VECTOR4 v;
        qel2::VectorNoise(&v, S_VECTOR4{x, 0.3f, 0.7f, 0.9f}, 1);
        const S_VECTOR4& t = qel2::VectorNoiseTableValue(qel2::NoisePermute(k));
        EXPECT_EQ(v.x, t.x) << k;
        EXPECT_EQ(v.y, t.y) << k;
        EXPECT_EQ(v.z, t.z) << k;
        EXPECT_EQ(v.w, 0.0f) << k;
    }
}

TEST_F(EffectNoise, NoiseTablesHoldTheirRanges)
{
    S_VECTOR4 mean = {0, 0, 0, 0};
    for (int i = 0; i < 256; ++i) {
        EXPECT_GE(qel2::NoiseTableValue(i), 0.0f);
        EXPECT_LE(qel2::NoiseTableValue(i), 1.0f);
        const S_VECTOR4& v = qel2::VectorNoiseTableValue(i);
        // Before the mean is taken off, a vector is at most about 1 long. Subtracting the mean can
        // lengthen it a little, hence the limit of 1.2.
        EXPECT_LE(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), 1.2f);
        mean.x += v.x;
        mean.y += v.y;
        mean.z += v.z;
    }
    // Despite its name, mean holds the plain sum of the 256 entries. It comes out near zero
    // because the table was centred, with the tolerance left for rounding.
    EXPECT_NEAR(mean.x, 0.0f, 1e-3f);
    EXPECT_NEAR(mean.y, 0.0f, 1e-3f);
    EXPECT_NEAR(mean.z, 0.0f, 1e-3f);
}

TEST_F(EffectNoise, VectorTableEntriesTakeTheEngineSineAndCosine)
{
    // The suite filled both tables from seed 46: the noise table's 256 draws, then three draws
    // for each vector (length, angle, height), with the mean of the vectors taken off at the end.
    std::srand(46);
    for (int i = 0; i < 256; ++i)
        std::rand();
    std::vector<S_VECTOR4> raw(256);
    S_VECTOR4 sum = {0, 0, 0, 0};
    for (S_VECTOR4& v : raw) {
        // The cube root spreads the points evenly through the ball's volume instead of crowding
        // them at its centre. The three draws stay in separate statements because their order
        // matters.
        const float l = qel2::CubeRoot(float(std::rand()) / 32767.0f);
        const float t = float(std::rand()) / 32767.0f * 6.2831855f;
        const float z = (float(std::rand()) / 32767.0f - 0.5f) * 2.0f;
        const float w = std::sqrt(1.0f - z * z);
        float s, c;
        // The comparisons below are exact, so the engine's own SinCos is needed here: another sine
        // could differ in the last bit.
        SinCos(t, &s, &c);
        v = {l * (w * s), l * (w * c), l * z, 0.0f};
        sum = {sum.x + v.x, sum.y + v.y, sum.z + v.z, 0.0f};
    }
    for (int i = 0; i < 256; ++i) {
        const S_VECTOR4& v = qel2::VectorNoiseTableValue(i);
        // 0.00390625 is 1/256, which turns the sum into the mean.
        EXPECT_EQ(v.x, raw[i].x - sum.x * 0.00390625f) << i;
        EXPECT_EQ(v.y, raw[i].y - sum.y * 0.00390625f) << i;
        EXPECT_EQ(v.z, raw[i].z - sum.z * 0.00390625f) << i;
        EXPECT_EQ(v.w, 0.0f) << i;
    }
}

TEST_F(EffectNoise, FractalSumsStartWithTheirFirstOctave)
{
    const float xs[] = {0.01f, 0.37f, -2.2f, 15.9f};
    for (float x : xs) {
        EXPECT_EQ(qel2::FractalNoise(x, 1), qel2::Noise1D(x));
        EXPECT_EQ(qel2::SignedFractalNoise(x, 1), 2.0f * qel2::Noise1D(x) - 1.0f);
        EXPECT_EQ(qel2::FractalNoise(x, 0), 0.0f);
        // Each further octave doubles the frequency and halves the weight.
        EXPECT_FLOAT_EQ(qel2::FractalNoise(x, 2), qel2::Noise1D(x) + 0.5f * qel2::Noise1D(2 * x));
        const S_VECTOR4 p = {x, x * 0.5f, x * 0.25f, x * 2.0f};
        S_VECTOR4 one, sum;
        qel2::VectorNoise(&one, p, 3);
        qel2::FractalVectorNoise(&sum, p, 2.0f, 1, 3);
        EXPECT_FLOAT_EQ(sum.y, 2.0f * one.y);
        qel2::NoiseSlope4(&one, p);
        qel2::FractalNoiseSlope4(&sum, p, 1.0f, 1);
        EXPECT_EQ(sum.x, one.x);
        EXPECT_EQ(one.w, 0.0f);
        qel2::VectorNoise1D(&one, x, 300);
        qel2::FractalVectorNoise1D(&sum, x, 1, 300);
        EXPECT_EQ(sum.z, one.z);
    }
}

TEST_F(EffectNoise, VectorNoiseInterpolatesBetweenCorners)
{
    // Halfway between two lattice points along the first coordinate.
    S_VECTOR4 v;
    qel2::VectorNoise(&v, S_VECTOR4{(5.0f + 0.5f) / 16.0f, 0, 0, 0}, 1);
    const S_VECTOR4& a = qel2::VectorNoiseTableValue(qel2::NoisePermute(5));
    const S_VECTOR4& b = qel2::VectorNoiseTableValue(qel2::NoisePermute(6));
    EXPECT_FLOAT_EQ(v.x, 0.5f * (a.x + b.x));
    // In two dimensions at a lattice point only the first corner counts.
    qel2::VectorNoise(&v, S_VECTOR4{3.0f / 16.0f, 9.0f / 16.0f, 0, 0}, 2);
    // The hash is chained: the first coordinate is permuted, the second is added, and the sum is
    // permuted again.
    const S_VECTOR4& c = qel2::VectorNoiseTableValue(qel2::NoisePermute(qel2::NoisePermute(3) + 9));
    EXPECT_EQ(v.y, c.y);
}

TEST(EffectRandomLock, LivesFromTheFirstAcquireToTheLastRelease)
{
    // This failed call must not count as a hold, or the two releases below would not be enough to
    // free the lock.
    EXPECT_FALSE(qel2::AcquireEffectRandomLock());   // no engine system yet
    // The system is created on this block, so the block has to outlive the Release at the end.
    std::vector<uint8_t> block(1 << 20);
    qel2::CDX9System* sys = qel2::CDX9System::Create(block.data(), static_cast<uint32_t>(block.size()));
    ASSERT_NE(sys, nullptr);
    const int32_t before = sys->GetMainHeap().CountAllocations();
    ASSERT_TRUE(qel2::AcquireEffectRandomLock());
    EXPECT_TRUE(qel2::HasEffectRandomLock());
    ASSERT_TRUE(qel2::AcquireEffectRandomLock());
    // The second acquire only adds a hold; one allocation serves both.
    EXPECT_EQ(sys->GetMainHeap().CountAllocations(), before + 1);
    (void)qel2::RandomSigned();
    qel2::ReleaseEffectRandomLock();
    EXPECT_TRUE(qel2::HasEffectRandomLock());
    qel2::ReleaseEffectRandomLock();
    EXPECT_FALSE(qel2::HasEffectRandomLock());
    EXPECT_EQ(sys->GetMainHeap().CountAllocations(), before);
    sys->Release();
}

} // namespace

}  // namespace CALYXO_TEST_FILE
