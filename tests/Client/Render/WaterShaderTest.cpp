// The water shaders: the light-transmission model against a Fresnel reference computed here
// from Snell's law, the clocks and animation frames over long runs, the texture projection
// against the view-projection it comes from, the refracted camera, and the four shaders as the
// shader table builds them from the sample files on a real device.
#include "Client/3D_Engine/Scene/Camera.h"
#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/3D_Engine/Shaders/ParamBlock.h"
#include "Client/Data/FileDataManager.h"
#include "Client/Render/Shaders/MaterialShaderLoader.h"
#include "Client/Render/Shaders/ShaderTable.h"
#include "Client/Render/Shaders/WaterShader.h"
#include "Support/SmallDevice.h"
#include "tools/DataBuilder/Effects/SampleShaders.h"
#include "tools/DataWriters/DataFolderWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

namespace CALYXO_TEST_FILE {

namespace {

// Unpolarised Fresnel reflectance from the angle of incidence and Snell's law.
double ReferenceReflectance(double cosI, double n)
{
    // Snell's law from air into the denser medium: the sine shrinks by n. With n above 1 it stays
    // below 1, so the root on the next line is real for every incidence.
    const double sinT = std::sqrt(1.0 - cosI * cosI) / n;
    const double cosT = std::sqrt(1.0 - sinT * sinT);
    // The amplitudes of the two polarisations; unpolarised light takes the mean of their squares.
    // Straight down (cosI = 1) gives cosT = 1, and both have the size (n - 1) / (n + 1).
    const double rs = (cosI - n * cosT) / (cosI + n * cosT);
    const double rp = (n * cosI - cosT) / (n * cosI + cosT);
    return 0.5 * (rs * rs + rp * rp);
}

// Grey inputs, 0.5 diffuse and 0.25 ambient, make the three colour channels equal, so a test may
// check any one of them. The light counts and pointers stay zero from the initialiser; the caller
// adds the lights it needs.
S_WATER_LIGHT_INPUT Input(float alpha, float depth, int32_t mode)
{
    S_WATER_LIGHT_INPUT in = {};
    for (int i = 0; i < 3; ++i) {
        in.afDiffuse[i] = 0.5f;
        in.afAmbient[i] = 0.25f;
    }
    in.afDiffuse[3] = alpha;
    in.afAmbient[3] = 1.0f;
    in.fDepth = depth;
    in.nMode = mode;
    in.fOpacity = 0.7f;
    return in;
}

// One directional light straight down with a white colour.
const S_VECTOR4 kDownLight[2] = {{0.0f, -1.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f, 1.0f}};
// A black light: no lightness at all.
const S_VECTOR4 kBlackLight[2] = {{0.0f, -1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}};

} // namespace

// Each row names the expected extinction, cosine and transmission. The extinction is -0.5 x ln(1 -
// alpha) / depth: alpha 0.5 at depth 1 gives 0.3466. Alpha 0 and depth 0 both give 0, so the
// division by a zero depth must not be carried out.
TEST(WaterShaderModel, LightTransmissionFollowsTheTableOfCases)
{
    const double n = kWaterRefractiveIndex;
    // A white light from straight above gives a cosine of 0.5, so the reference is taken at 60
    // degrees of incidence.
    const double t05 = 1.0 - ReferenceReflectance(0.5, n);
    const struct {
        const char* name;
        float alpha, depth;
        const S_VECTOR4* lights;
        double sigma, cosine, transmission;
    } cases[] = {
        {"straight-down light, alpha 0", 0.0f, 1.0f, kDownLight, 0.0, 0.5, t05},
        {"depth 0", 0.5f, 0.0f, kDownLight, 0.0, 0.5, t05},
        {"alpha 1 clamped to 0.9999", 1.0f, 2.0f, kDownLight, -0.5 * std::log(1.0 - double(0.9999f)) / 2.0, 0.5, t05},
        {"alpha 0.5 at depth 1", 0.5f, 1.0f, kDownLight, -0.5 * std::log(0.5), 0.5, t05},
        {"no lights", 0.5f, 1.0f, nullptr, -0.5 * std::log(0.5), 0.0001, 0.0},
        {"a light of no lightness", 0.5f, 1.0f, kBlackLight, -0.5 * std::log(0.5), 0.0001, 0.0},
    };
    for (const auto& c : cases) {
        S_WATER_LIGHT_INPUT in = Input(c.alpha, c.depth, 0);
        // The count must agree with the pointer: the row without lights passes a count of 0 and a
        // null pointer.
        in.nDirCount = c.lights ? 1 : 0;
        in.pDirLights = c.lights;
        S_WATER_COLOURS out;
        ComputeWaterColours(in, out);
        EXPECT_NEAR(out.fSigma, c.sigma, 1e-4) << c.name;
        // Without any lightness the cosine stops at 0.0001 instead of 0, which keeps its
        // reciprocal in afFad[3] finite.
        EXPECT_NEAR(out.fCos, c.cosine, 1e-7) << c.name;
        EXPECT_NEAR(out.fTransmission, c.transmission, 1e-5) << c.name;
        // The tolerance grows with the value itself: 0.002 around 2 for a cosine of 0.5, and 10
        // around 10000 at the floor of 0.0001.
        EXPECT_NEAR(out.afFad[3], 1.0 / c.cosine, 1e-3 / c.cosine) << c.name;
        // Mode 0: the faded extinction over the depth and the mode-0 opacity.
        const double fade = -1.442695 * c.depth * (c.sigma + 0.001842068);
        // For alpha 0.5 at depth 1 this is -1.442695 x (0.346574 + 0.001842) = -0.50266. The
        // relative tolerance vanishes at depth 0, where the fade is 0, so the added 1e-6 is what
        // remains.
        EXPECT_NEAR(out.afFad[0], fade, 1e-5 * std::fabs(fade) + 1e-6) << c.name;
        EXPECT_FLOAT_EQ(out.afCol2[3], 0.7f) << c.name;
        EXPECT_FALSE(out.bFDif) << c.name;
        // The transmitted colour: lit x T x sigma / (sigma + extinction); zero without sigma.
        const double lit = c.lights == kDownLight ? 0.5 : 0.0;
        // With sigma 0 the factor is 0, so clear water sends back no colour of its own although
        // its transmission is high. At sigma 0.3466 it is already 0.9967.
        const double k = c.sigma / (c.sigma + 0.0011512926);
        EXPECT_NEAR(out.afCol0[1], lit * c.transmission * k, 1e-5) << c.name;
    }
}

// Mode 1 differs from mode 0 in what the outputs carry: afCol2 holds a colour instead of the
// opacity, and bFDif announces a further row, afFDif. Depth is 1 here, so the expected fade has no
// visible depth factor.
TEST(WaterShaderModel, ModeOneGivesTheInWaterColourAndTheLogOfTheTransmission)
{
    S_WATER_LIGHT_INPUT in = Input(0.5f, 1.0f, 1);
    // One hemisphere light is three vectors, a direction and two colours, where a directional
    // light is two. The expected values use 0.4 for this light, both in the weighted cosine and in
    // the ambient share.
    const S_VECTOR4 hemi[3] = {{0, 1, 0, 0}, {0.6f, 0.6f, 0.6f, 1.0f}, {0.2f, 0.2f, 0.2f, 1.0f}};
    in.nDirCount = 1;
    in.pDirLights = kDownLight;
    in.nHemiCount = 1;
    in.pHemiLights = hemi;
    S_WATER_COLOURS out;
    ComputeWaterColours(in, out);
    // Weight 1 x 1 + 0.4, count 1 + 0.4: cos = 0.5 x 1.4 / 1.4.
    EXPECT_NEAR(out.fCos, 0.5, 1e-6);
    const double sigma = -0.5 * std::log(0.5);
    // Diffuse 0.5 under the white light plus ambient 0.25 under 0.4 gives 0.5 + 0.1 = 0.6.
    const double lit = 0.5 * 1.0 + 0.4 * 0.25;
    // The in-water colour is not multiplied by the transmission: 0.6 x 0.346574 / 0.347495 =
    // 0.5984.
    EXPECT_NEAR(out.afCol2[2], lit * sigma / (sigma + 0.000921034), 1e-5);
    EXPECT_NEAR(out.afFad[2], -1.442695 * (sigma + 0.000921034), 1e-5);
    // Stops the test here if the flag is off, since afFDif is only worth reading when it is set.
    ASSERT_TRUE(out.bFDif);
    EXPECT_NEAR(out.afFDif[0], std::log2(out.fTransmission), 1e-5);
}

// The clock keeps whole hours apart from the seconds, so the seconds stay small enough for a float
// however long the client runs. 3599.5 + 1 passes 3600 and leaves 0.5 with one wrap counted.
TEST(WaterShaderModel, ClockWrapsEveryHourAndKeepsPhasesExactOverLongRuns)
{
    S_WATER_CLOCK clock;
    clock.fTime = 3599.5f;
    clock.Advance(1.0f);
    EXPECT_FLOAT_EQ(clock.fTime, 0.5f);
    EXPECT_FLOAT_EQ(clock.fWraps, 1.0f);

    // Rows of frame count, period in seconds, hours already counted and seconds in the hour. At
    // 5.9 s of a 6 s period the phase is 0.983, so four frames give floor(3.93) = 3, the last one.
    const struct {
        uint32_t frames;
        float period;
        float wraps, time;
    } cases[] = {
        {4, 6.0f, 0.0f, 0.0f},   {4, 6.0f, 0.0f, 1.6f},    {4, 6.0f, 0.0f, 5.9f},
        {4, 6.0f, 1000.0f, 1.5f}, {8, 7.0f, 12345.0f, 4.6f}, {6, 0.37f, 90000.0f, 3333.3f},
    };
    for (const auto& c : cases) {
        S_WATER_CLOCK at;
        at.fWraps = c.wraps;
        at.fTime = c.time;
        // The reference: the fraction of (wraps x 3600 + time) x rate in double, which holds the
        // product to well below a frame. (Not long double: a Direct3D device made earlier in the
        // process sets the x87 unit to single precision.)
        const float rate = 1.0f / c.period;
        // The rate is the rounded float widened to double, not the period divided again. For a
        // period of 6 the float is about 5e-9 too large, which over 1000 hours adds 0.018 of a
        // turn, far more than the tolerance of 1e-6.
        const double turns = (static_cast<double>(c.wraps) * 3600.0 + c.time) * static_cast<double>(rate);
        const double phase = turns - std::floor(turns);
        EXPECT_NEAR(WaterClockPhase(rate, at), phase, 1e-6)
            << c.wraps << " hours and " << c.time << " s";
        // The phase is below 1, so the frame number stays between 0 and the frame count less one.
        EXPECT_EQ(WaterAnimationFrame(c.frames, rate, at), static_cast<uint32_t>(std::floor(c.frames * phase)))
            << c.frames << " frames, " << c.wraps << " hours and " << c.time << " s";
    }
    // With no frames the answer is still 0, so a caller must check the count before using it as an
    // index.
    EXPECT_EQ(WaterAnimationFrame(0, 1.0f / 6.0f, clock), 0u);
}

// Each point takes two routes: through the view-projection and then into texture space by hand,
// and through the rows made for the shader. Both must give the same coordinate after their own
// division.
TEST(WaterShaderModel, TextureProjectionMapsPointsWhereTheViewProjectionSeesThem)
{
    qel2::CCamera camera;
    camera.Setup(S_VECTOR4{10, 40, -80, 1}, S_VECTOR4{0, 0, 0, 1}, S_VECTOR4{0, 1, 0, 0}, 0.0f, 0.9f, 1.0f, 1000.0f,
                 1.0f, 1.0f);
    const float hu = 0.5f / 512.0f, hv = 0.5f / 256.0f;
    S_MATRIX44 rows;
    MakeWaterTextureProjection(rows, camera.mViewProjection, hu, hv);
    const float points[3][4] = {{0, 0, 0, 1}, {20, 5, 10, 1}, {-30, -2, 40, 1}};
    for (const auto& p : points) {
        // The camera matrix works on row vectors, so the point runs over the matrix rows here,
        // while the texture rows below are each dotted with the point. Swapping the indices of
        // either loop would compare a transposed matrix.
        float clip[4] = {};
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 4; ++k)
                clip[c] += p[k] * camera.mViewProjection.m[k][c];
        float tex[3] = {};
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 4; ++k)
                tex[r] += p[k] * rows.m[r][k];
        // Clip x from -1 to 1 becomes u from 0 to 1, shifted by half a texel.
        EXPECT_NEAR(tex[0] / tex[2], 0.5f * clip[0] / clip[3] + 0.5f + hu, 1e-5);
        // The sign turns because clip y points up and v points down: y / w = 1 lands on v = 0 plus
        // the half texel.
        EXPECT_NEAR(tex[1] / tex[2], -0.5f * clip[1] / clip[3] + 0.5f + hv, 1e-5);
    }
    // The third row is the fourth: the coordinate is divided by w.
    for (int c = 0; c < 4; ++c)
        EXPECT_FLOAT_EQ(rows.m[2][c], rows.m[3][c]);
}

// With the water at height 2, the eye at 12 is 10 above it and moves to 2 + 10n, and the target at
// -4 is 6 below and moves to 2 - 6n. Only heights and the field of view scale; x, z, planes,
// aspect and roll carry over.
TEST(WaterShaderModel, RefractedCameraScalesHeightsAboveTheWaterAndTheFieldOfView)
{
    qel2::CCamera source;
    source.Setup(S_VECTOR4{5, 12, -30, 1}, S_VECTOR4{5, -4, 0, 1}, S_VECTOR4{0, 1, 0, 0}, 0.25f, 0.8f, 2.0f, 900.0f,
                 1.5f, 3.0f);
    // A zoom other than 1 in the source shows that the refracted camera resets it to 1 instead of
    // copying it.
    source.fOrthoZoom = 4.0f;
    qel2::CCamera refracted;
    MakeRefractedCamera(refracted, source, 2.0f);
    const float n = kWaterRefractiveIndex;
    EXPECT_FLOAT_EQ(refracted.vEye.y, 2.0f + 10.0f * n);
    EXPECT_FLOAT_EQ(refracted.vTarget.y, 2.0f - 6.0f * n);
    EXPECT_FLOAT_EQ(refracted.vEye.x, 5.0f);
    EXPECT_FLOAT_EQ(refracted.vTarget.z, 0.0f);
    EXPECT_FLOAT_EQ(refracted.fFov, 0.8f * n);
    EXPECT_FLOAT_EQ(refracted.fNear, 2.0f);
    EXPECT_FLOAT_EQ(refracted.fFar, 900.0f);
    EXPECT_FLOAT_EQ(refracted.fAspect, 1.5f);
    EXPECT_FLOAT_EQ(refracted.fRoll, 0.25f);
    EXPECT_FLOAT_EQ(refracted.fOrthoZoom, 1.0f);
    EXPECT_FLOAT_EQ(refracted.vUp.y, 1.0f);
}

namespace {

// The shader table built from the sample shader files on a small device.
class WaterShaderTableTest : public ::testing::Test {
protected:
    // The order matters: the device is opened, the sample files are written and finished, their
    // index is opened, and only then can the table build from both.
    void SetUp() override
    {
        std::string why;
        ASSERT_TRUE(m_Gpu.Open(16, why, 16u * 1048576u, 12u * 1048576u)) << why;
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        // The process id keeps test processes running side by side out of each other's folder.
        m_Root = std::filesystem::path(temp) / (L"calyxo_watershader_" + std::to_wstring(GetCurrentProcessId()));
        tools::CDataFolderWriter writer(m_Root.string());
        tools::AddSampleShaders(writer);
        std::string error;
        ASSERT_TRUE(writer.Finish(error)) << error;
        m_pFiles = std::make_unique<CFileDataManager>();
        ASSERT_TRUE(m_pFiles->OpenIndexTables(m_Root.wstring()));
        m_Table.SetSources(m_Gpu.System(), m_Gpu.Device(), m_pFiles.get());
        ASSERT_TRUE(m_Table.Build());
    }
    void TearDown() override
    {
        // The table was given plain pointers to the device and the file manager, so it lets go
        // before the manager is destroyed. The folder is removed last, once its files are no
        // longer open through the manager.
        m_Table.Release();
        m_pFiles.reset();
        std::error_code ec;
        // The overload with an error code does not throw when a file cannot be removed, so a
        // leftover folder does not fail the test.
        std::filesystem::remove_all(m_Root, ec);
    }

    CWaterShader* Water(int32_t slot) { return AsWaterShader(m_Table.GetShader(slot)); }

    // Points into the block itself, so a pointer taken earlier shows later changes. The block must
    // have a row 0.
    static const float* Row0(CParamBlock* block) { return block->GetRow(0)->value.f; }

    testing_support::SmallDevice m_Gpu;
    std::filesystem::path m_Root;
    std::unique_ptr<CFileDataManager> m_pFiles;
    CShaderTable m_Table;
};

} // namespace

// Slots 19 and 21 share one depth range block and slots 20 and 22 the other, so setting the range
// through one shader of a pair also changes it for its partner.
TEST_F(WaterShaderTableTest, TheFourWaterSlotsHoldTheirClassesAndShareTwoDepthRanges)
{
    ASSERT_NE(Water(19), nullptr);
    ASSERT_NE(Water(20), nullptr);
    ASSERT_NE(Water(21), nullptr);
    ASSERT_NE(Water(22), nullptr);
    EXPECT_NE(dynamic_cast<CWaterAnimShader*>(m_Table.GetShader(19)), nullptr);
    EXPECT_NE(dynamic_cast<CWaterAnimProjShader*>(m_Table.GetShader(20)), nullptr);
    EXPECT_NE(dynamic_cast<CWaterScrollShader*>(m_Table.GetShader(21)), nullptr);
    EXPECT_NE(dynamic_cast<CWaterScrollProjShader*>(m_Table.GetShader(22)), nullptr);
    EXPECT_EQ(Water(21)->GetDepthRangeBlock(), Water(19)->GetDepthRangeBlock());
    EXPECT_EQ(Water(22)->GetDepthRangeBlock(), Water(20)->GetDepthRangeBlock());
    EXPECT_NE(Water(19)->GetDepthRangeBlock(), Water(20)->GetDepthRangeBlock());
    EXPECT_EQ(m_Table.GetDepthRangeBlock(19), Water(19)->GetDepthRangeBlock());
    // The creators set the range (0, -500) and the fixed rows.
    const float* range = Row0(Water(19)->GetDepthRangeBlock());
    // For a range from a to b the row is 1 / (b - a), -a / (b - a), b - a and a. A height times
    // the first value plus the second then runs from 0 at a to 1 at b.
    EXPECT_FLOAT_EQ(range[0], -1.0f / 500.0f);
    EXPECT_FLOAT_EQ(range[1], 0.0f);
    EXPECT_FLOAT_EQ(range[2], -500.0f);
    EXPECT_FLOAT_EQ(range[3], 0.0f);
    CParamBlock* rows = Water(19)->GetAccessoryBlock();
    ASSERT_NE(rows, nullptr);
    EXPECT_FLOAT_EQ(rows->GetRow(WATER_ROW_AMP)->value.f[0], 0.1f);
    EXPECT_FLOAT_EQ(rows->GetRow(WATER_ROW_RFIDX)->value.f[0], kWaterRefractiveIndex);
    EXPECT_FLOAT_EQ(rows->GetRow(WATER_ROW_RFIDX)->value.f[3], 1.0f);
    EXPECT_FLOAT_EQ(rows->GetRow(WATER_ROW_DEP)->value.f[0], 1.0f);
}

TEST_F(WaterShaderTableTest, DepthRangeWithEqualEndsLeavesTheSharedBlockAlone)
{
    CWaterShader* water = Water(21);
    ASSERT_NE(water, nullptr);
    CParamBlock* block = water->GetDepthRangeBlock();
    water->SetDepthRange(100.0f, -1900.0f);
    // The mask is cleared after the valid range is written, so any bit found later comes from the
    // call with equal ends. That range of 7 to 7 would divide by zero, and must leave values and
    // mask as they were.
    block->SetDirtyMask(0);
    water->SetDepthRange(7.0f, 7.0f);
    EXPECT_EQ(block->GetDirtyMask(), 0u);
    const float* range = Row0(block);
    EXPECT_FLOAT_EQ(range[0], -1.0f / 2000.0f);
    EXPECT_FLOAT_EQ(range[1], 100.0f / 2000.0f);
    EXPECT_FLOAT_EQ(range[2], -2000.0f);
    EXPECT_FLOAT_EQ(range[3], 100.0f);
    // Slot 19 shares the block: it sees the same level.
    EXPECT_FLOAT_EQ(Row0(Water(19)->GetDepthRangeBlock())[3], 100.0f);
}

// Only whether each word is zero counts, word by word: (3, 1) fits (5, 2), but (3, 0) does not fit
// (3, 1).
TEST_F(WaterShaderTableTest, WaterKeyTestComparesWhetherTheFirstTwoWordsAreZero)
{
    CWaterShader* water = Water(19);
    ASSERT_NE(water, nullptr);
    const struct {
        uint32_t entry[2], wanted[2];
        bool accepted;
    } cases[] = {
        {{3, 0}, {3, 0}, true},  {{3, 1}, {5, 2}, true},  {{0, 0}, {0, 0}, true},
        {{3, 0}, {3, 1}, false}, {{0, 1}, {3, 1}, false}, {{3, 1}, {3, 0}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(water->IsStateCompatible(reinterpret_cast<const uint8_t*>(c.entry),
                                           reinterpret_cast<const uint8_t*>(c.wanted)),
                  c.accepted)
            << c.entry[0] << "," << c.entry[1] << " against " << c.wanted[0] << "," << c.wanted[1];
}

TEST_F(WaterShaderTableTest, ReflectionTextureIsHeldAndGivesTheHalfTexelOffsets)
{
    CWaterShader* water = Water(20);
    ASSERT_NE(water, nullptr);
    qel2::CDX9Texture* texture = m_Gpu.Device()->CreateRenderTargetTexture(256, 128, 1, qel2::FORMAT_A8R8G8B8);
    ASSERT_NE(texture, nullptr);
    // The counts are compared with this start value, so the test does not depend on how many
    // references creation leaves.
    const int32_t before = texture->GetRefCount();
    water->SetReflectionTexture(texture);
    EXPECT_EQ(texture->GetRefCount(), before + 1);
    EXPECT_FLOAT_EQ(water->GetHalfTexelU(), 0.5f / 256.0f);
    EXPECT_FLOAT_EQ(water->GetHalfTexelV(), 0.5f / 128.0f);
    // Setting null gives the shader's reference back; the test still holds its own and releases it
    // at the end.
    water->SetReflectionTexture(nullptr);
    EXPECT_EQ(texture->GetRefCount(), before);
    EXPECT_EQ(water->GetReflectionTexture(), nullptr);
    texture->Release();
}

TEST_F(WaterShaderTableTest, AnimatedWaterWithoutAnAnimationClearsItsTexturePlace)
{
    CWaterAnimationState* animation = GetWaterAnimation(m_Table.GetShader(19));
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->GetAnimation(), nullptr);
    EXPECT_EQ(animation->CurrentFrame(), nullptr);
    // The period factor comes from the shading record's animation period (6 s at start).
    EXPECT_FLOAT_EQ(animation->GetPeriodFactor(), 1.0f / 6.0f);
    EXPECT_NE(GetWaterAnimation(m_Table.GetShader(20)), nullptr);
    // The scrolling shaders have a clock but no animation state, so callers must expect null here.
    EXPECT_EQ(GetWaterAnimation(m_Table.GetShader(21)), nullptr);
    EXPECT_NE(GetWaterClock(m_Table.GetShader(21)), nullptr);
}

}  // namespace CALYXO_TEST_FILE
