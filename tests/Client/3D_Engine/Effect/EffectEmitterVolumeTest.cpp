// Emitter volumes and field weights on writer-made records: samples at the random source's ends,
// uniform sampling by coarse histograms, point tests, measures, falloffs and weight fields.
#include "Client/3D_Engine/Effect/EffectEmitterVolume.h"
#include "Client/3D_Engine/Effect/EffectFieldWeight.h"
#include "Client/3D_Engine/Effect/EffectNoise.h"
#include "tools/DataWriters/Effects/EffectStreamAssembler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace CALYXO_TEST_FILE {

using namespace qel2;

namespace {

constexpr float kPi = 3.1415927f;
// The fourth row holds the origin, so a volume placed with this matrix has its centre at (0, 0, 0)
// with w = 1.
const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

int g_nFixed = 0;
// A plain function, because SetEffectRandomSource is given something that carries no state of its
// own; the value to return travels through g_nFixed, which a test sets before it samples.
int FixedRandom() { return g_nFixed; }

class EffectEmitterVolumeTest : public ::testing::Test {
protected:
    // The random source outlives a test. Without this reset a later test would go on drawing from
    // FixedRandom, or from a lambda whose counter pointer names a local of a test that has ended.
    void TearDown() override { SetEffectRandomSource(nullptr); }
};

// A record image made by the writer, kept 4-aligned.
struct SImage {
    // Words rather than bytes, because vector<uint32_t> gives the 4-byte alignment that the record
    // pointers cast from Bytes() need.
    std::vector<uint32_t> words;
    explicit SImage(const tools::CEffectImageBuilder& b)
    {
        const std::vector<uint8_t> bytes = b.Finish();
        // Rounds up to whole words: 93 bytes would take 24 words, and resize leaves the 3 spare
        // bytes zero. Size() therefore reports the padded length, not the writer's.
        words.resize((bytes.size() + 3) / 4);
        std::memcpy(words.data(), bytes.data(), bytes.size());
    }
    uint8_t* Bytes() { return reinterpret_cast<uint8_t*>(words.data()); }
    uint32_t Size() const { return uint32_t(words.size() * 4); }
};

// The parameters go to the writer unchecked, so a test can also build an unknown kind or a list
// that is too short for its kind.
SImage Volume(int32_t kind, std::vector<float> params, const float* matrix = kIdentity)
{
    tools::CEffectImageBuilder b;
    tools::WriteEmitterVolume(b, kind, matrix, params);
    return SImage(b);
}

// Binds the record where it lies and then lets it work out its derived values, in that order. The
// reference points into img, which must outlive it. Calling this again on the same image, as the
// sampling loop does, must give the same volume.
S_EMITTER_VOLUME& Bound(SImage& img)
{
    S_EMITTER_VOLUME* v = reinterpret_cast<S_EMITTER_VOLUME*>(img.Bytes());
    S_EMITTER_VOLUME::Bind(v);
    v->Precompute();
    return *v;
}

} // namespace

TEST_F(EffectEmitterVolumeTest, APointVolumeGivesItsOriginRowAndDrawsNothing)
{
    int draws = 0;
    // A lambda without captures can still use a static, so the counter is reached through this
    // pointer and the lambda stays convertible to a plain function pointer.
    static int* s_draws;
    s_draws = &draws;
    // The comma expression counts the call first and then returns 0 as the random number.
    SetEffectRandomSource([] { return ++*s_draws, 0; });
    // The origin row carries w = 0.5 instead of the usual 1, so the test sees that the whole row
    // is handed out and w is not forced to 1.
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 4, 5, 6, 0.5f};
    SImage img = Volume(EV_POINT, {}, m);
    S_EMITTER_VOLUME& v = Bound(img);
    S_VECTOR4 out;
    v.Sample(&out);
    EXPECT_EQ(out.x, 4.0f);
    EXPECT_EQ(out.y, 5.0f);
    EXPECT_EQ(out.z, 6.0f);
    EXPECT_EQ(out.w, 0.5f);
    EXPECT_EQ(draws, 0);
    EXPECT_EQ(v.GetMeasure(), 1.0f);
    // 80 bytes are one point record without parameters. InitPoint builds it in raw memory, with no
    // writer involved, and has to fill in the size itself.
    alignas(16) uint8_t memory[80];
    S_EMITTER_VOLUME::InitPoint(memory);
    EXPECT_EQ(reinterpret_cast<S_EMITTER_VOLUME*>(memory)->nSize, 80);
    EXPECT_EQ(reinterpret_cast<S_EMITTER_VOLUME*>(memory)->GetDimension(), 0);
}

TEST_F(EffectEmitterVolumeTest, SamplesReachTheShapesEdgesAtTheRandomSourcesEnds)
{
    SetEffectRandomSource(FixedRandom);
    struct SCase {
        const char* name;
        int32_t kind;
        std::vector<float> params;
        int rand;
        S_VECTOR4 expected;
    };
    // The expected points follow from the fractions 0 and 1. A box of sizes (2, 4, 6) spans plus
    // and minus half of each, giving (-1, -2, -3) to (1, 2, 3). Azimuth runs from +Z towards +X,
    // so the arc of radius 3 starting at pi/2 begins at (3, 0, 0), and the disc sector at azimuth
    // 0 gives (0, 0, 0.5). The sphere sector with polar limits 0 and pi/2 ends at the pole, (0, 2,
    // 0).
    const std::vector<SCase> cases = {
        {"box at 0", EV_BOX, {2, 4, 6}, 0, {-1, -2, -3, 1}},
        {"box at 32767", EV_BOX, {2, 4, 6}, 32767, {1, 2, 3, 1}},
        {"rectangle at 32767", EV_RECTANGLE, {2, 6}, 32767, {1, 0, 3, 1}},
        {"line at 0", EV_LINE, {4}, 0, {0, -2, 0, 1}},
        {"sphere sector with r_in 0 at the outer radius", EV_SPHERE_SECTOR, {0, 2, 0, 0, 0, kPi / 2, 0, 0, 0, 0, 0}, 32767, {0, 2, 0, 1}},
        {"sphere sector with r_in 0 at the centre", EV_SPHERE_SECTOR, {0, 2, 0, 0, 0, kPi / 2, 0, 0, 0, 0, 0}, 0, {0, 0, 0, 1}},
        {"disc sector at r_in", EV_DISC_SECTOR, {0.5f, 2, 0, 0, 0, 0, 0}, 0, {0, 0, 0.5f, 1}},
        {"arc at its start", EV_ARC, {3, kPi / 2, kPi}, 0, {3, 0, 0, 1}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        g_nFixed = c.rand;
        SImage img = Volume(c.kind, c.params);
        // The check runs on the record as written, before Bound changes it in place.
        ASSERT_NE(ValidateEmitterVolume(img.Bytes(), img.Size(), 0), 0u);
        S_VECTOR4 out;
        Bound(img).Sample(&out);
        // The cube root is an approximation: within 1e-3 of the exact edge.
        EXPECT_NEAR(out.x, c.expected.x, 1e-3f);
        EXPECT_NEAR(out.y, c.expected.y, 1e-3f);
        EXPECT_NEAR(out.z, c.expected.z, 1e-3f);
        // w does not depend on the cube root, so it gets a much tighter tolerance than the
        // position.
        EXPECT_NEAR(out.w, c.expected.w, 1e-6f);
    }
}

TEST_F(EffectEmitterVolumeTest, SamplingIsUniformOverShellsDiscsAndBands)
{
    // A fixed seed makes std::rand repeat its sequence from run to run, so the shares below do not
    // vary between runs with the same C library.
    std::srand(48);
    const int n = 20000;
    // Sphere sector, r_in 0, r_out 1: the share inside radius 0.5 is 1/8.
    SImage sphere = Volume(EV_SPHERE_SECTOR, {0, 1, 0, 2 * kPi, 0, kPi, 0, 0, 0, 0, 0});
    // Disc, r_in 0, r_out 1: the share inside radius 0.5 is 1/4.
    SImage disc = Volume(EV_DISC_SECTOR, {0, 1, 0, 2 * kPi, 0, 0, 0});
    // Band over the whole sphere: the cosine (y) is uniform, so y > 0.5 holds a quarter.
    SImage band = Volume(EV_SPHERE_SURFACE, {1, 0, 2 * kPi, 0, kPi, 0, 0});
    int inner = 0, discInner = 0, upper = 0;
    int bins[4] = {};
    for (int i = 0; i < n; ++i) {
        S_VECTOR4 p;
        Bound(sphere).Sample(&p);
        const float r = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
        // The comparison adds 0 or 1. A radius drawn uniformly would put half of the samples in
        // here instead of an eighth.
        inner += r < 0.5f;
        Bound(disc).Sample(&p);
        // The disc lies in the XZ plane, so its radius is taken from x and z alone.
        discInner += std::sqrt(p.x * p.x + p.z * p.z) < 0.5f;
        Bound(band).Sample(&p);
        upper += p.y > 0.5f;
        // Maps y from -1..1 to four equal bins: -0.2 gives 1.6 and lands in bin 1. A y of exactly
        // 1 gives 4, which min brings back to the last bin.
        bins[std::min(3, int((p.y + 1.0f) * 2.0f))]++;
    }
    // For a share of 0.25 over 20000 draws the standard deviation is about 0.003, so a tolerance
    // of 0.02 leaves more than six of them for chance.
    EXPECT_NEAR(inner / double(n), 0.125, 0.02);
    EXPECT_NEAR(discInner / double(n), 0.25, 0.02);
    EXPECT_NEAR(upper / double(n), 0.25, 0.02);
    for (int b : bins)
        EXPECT_NEAR(b / double(n), 0.25, 0.02);
}

TEST_F(EffectEmitterVolumeTest, PointTestsFollowTheShapesAndTheSectorLimits)
{
    // The sector opens 45 degrees to each side of +Z, with radii from 0.5 to 2. The point on -Z
    // has a fitting radius and fails by its azimuth alone.
    SImage disc = Volume(EV_DISC_SECTOR, {0.5f, 2, -kPi / 4, kPi / 4, 0, 0, 0});
    S_EMITTER_VOLUME& d = Bound(disc);
    EXPECT_TRUE(d.Contains({0, 0, 1, 1}));
    EXPECT_FALSE(d.Contains({0, 0, -1, 1}));
    EXPECT_FALSE(d.Contains({0, 0, 0.25f, 1})) << "inside r_in";
    // The upper limit is just short of a full turn. One step of pi takes it to about 3.14158,
    // slightly below the azimuth pi of the point on -Z, so a plain comparison with the reduced
    // limit would put that point outside.
    SImage full = Volume(EV_DISC_SECTOR, {0, 2, 0, 6.2831736f, 0, 0, 0});
    EXPECT_TRUE(Bound(full).Contains({0, 0, -1, 1}));
    SImage box = Volume(EV_BOX, {2, 2, 2});
    EXPECT_TRUE(Bound(box).Contains({0.99f, 0, 0, 1}));
    EXPECT_FALSE(Bound(box).Contains({1, 0, 0, 1})) << "a point on a face is outside";
    // A huge azimuth limit is reduced at once instead of stepping by pi.
    SImage huge = Volume(EV_DISC_SECTOR, {0, 2, 1e30f, 1e30f + 1, 0, 0, 0});
    // Near 1e30 neighbouring floats are far more than pi apart, so subtracting pi changes nothing
    // and a stepping loop would never end. The answer of Contains is dropped here; the time is
    // what counts.
    const auto start = std::chrono::steady_clock::now();
    Bound(huge).Contains({0, 0, 1, 1});
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_NEAR(ReduceAngleByPi(4.0f), 4.0f - kPi, 1e-6f);
    // One step gives about -3.86, still below -pi, so a second step follows and the result is
    // about -0.72.
    EXPECT_NEAR(ReduceAngleByPi(-7.0f), -7.0f + 2 * kPi, 1e-6f);
    EXPECT_EQ(ReduceAngleByPi(1.0f), 1.0f);
}

TEST_F(EffectEmitterVolumeTest, MeasuresIncludeThePlacementsScaleWhereTheShapeSaysSo)
{
    // Scaling each axis by 2 multiplies a volume by 8 and a length by 2: the box gives 1 * 2 * 3 *
    // 8 = 48 and the line gives -3 * 2 = -6, its sign kept.
    const float twice[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
    SImage box = Volume(EV_BOX, {1, 2, 3}, twice);
    EXPECT_FLOAT_EQ(Bound(box).GetMeasure(), 48.0f);
    SImage line = Volume(EV_LINE, {-3}, twice);
    EXPECT_FLOAT_EQ(Bound(line).GetMeasure(), -6.0f);
    SImage disc = Volume(EV_DISC_SECTOR, {0, 1, 0, 2 * kPi, 0, 0, 0});
    EXPECT_NEAR(Bound(disc).GetMeasure(), kPi, 1e-5f);
    // A disc record holds seven floats, of which the first four are inputs: the two radii and the
    // two azimuth limits. The tests write the other three as zeros.
    EXPECT_EQ(Bound(disc).GetParamCount(), 7);
    EXPECT_EQ(Bound(disc).GetInputParamCount(), 4);
}

TEST_F(EffectEmitterVolumeTest, TheVolumeCheckRefusesUnknownKindsAndShortRecords)
{
    SImage bad = Volume(11, {});
    EXPECT_EQ(ValidateEmitterVolume(bad.Bytes(), bad.Size(), 0), 0u);
    // Three parameters where the other sphere sectors in these tests carry eleven.
    SImage shortSphere = Volume(EV_SPHERE_SECTOR, {0, 1, 0});
    EXPECT_EQ(ValidateEmitterVolume(shortSphere.Bytes(), shortSphere.Size(), 0), 0u);
    SImage ok = Volume(EV_BOX, {1, 1, 1});
    // Success returns the record's size: 80 bytes for a volume without parameters plus 3 * 4 for
    // the box sizes. Cutting off the last word makes the same record fail.
    EXPECT_EQ(ValidateEmitterVolume(ok.Bytes(), ok.Size(), 0), 92u);
    EXPECT_EQ(ValidateEmitterVolume(ok.Bytes(), ok.Size() - 4, 0), 0u);
}

namespace {

S_FALLOFF& Falloff(SImage& img)
{
    S_FALLOFF* f = reinterpret_cast<S_FALLOFF*>(img.Bytes());
    S_FALLOFF::Bind(f);
    return *f;
}

// The stream s is given for FO_STREAM alone; the other kinds take their shape from full and fade.
SImage FalloffImage(int32_t kind, float full, float fade, const tools::SStreamExpr* s = nullptr)
{
    tools::CEffectImageBuilder b;
    tools::WriteFalloff(b, kind, full, fade, s);
    return SImage(b);
}

} // namespace

TEST_F(EffectEmitterVolumeTest, FalloffsMapDistancesToWeights)
{
    struct SCase {
        int32_t kind;
        float x, expected;
    };
    // With full distance 1 and fade 2 the linear weight is 1 - (x - 1) / 2, so 2 gives 0.5, 3
    // gives 0, and 9 stays at 0 instead of going negative. The step is already 0 at the full
    // distance itself. The hyperbolic form still has half its weight at 3, where the linear one
    // has run out.
    const std::vector<SCase> cases = {
        {FO_STEP, 0.5f, 1}, {FO_STEP, 1, 0}, {FO_LINEAR, 0.5f, 1}, {FO_LINEAR, 2, 0.5f}, {FO_LINEAR, 3, 0},
        {FO_LINEAR, 9, 0}, {FO_EXPONENTIAL, 1, 1}, {FO_SMOOTH, 2, 0.5f}, {FO_HYPERBOLIC, 3, 0.5f},
    };
    for (const SCase& c : cases) {
        SImage img = FalloffImage(c.kind, 1, 2);
        ASSERT_NE(ValidateFalloff(img.Bytes(), img.Size(), 0), 0u);
        EXPECT_NEAR(Falloff(img).Evaluate(c.x), c.expected, 1e-6f) << c.kind << " at " << c.x;
    }
    // The stream finds x at offset 0 and returns 2 * 3 = 6, so a stream's weight is not cut to 1.
    const tools::SStreamExpr s = tools::Op("MulConst", {tools::Sub(tools::Load(0)), tools::Float(3)});
    SImage stream = FalloffImage(FO_STREAM, 0, 0, &s);
    ASSERT_NE(ValidateFalloff(stream.Bytes(), stream.Size(), 0), 0u);
    EXPECT_EQ(Falloff(stream).Evaluate(2), 6.0f);
    // A fade of 0 would leave (x - full) / fade without a value, so the check has to stop it
    // before evaluation.
    SImage zeroFade = FalloffImage(FO_LINEAR, 1, 0);
    EXPECT_EQ(ValidateFalloff(zeroFade.Bytes(), zeroFade.Size(), 0), 0u);
    const tools::SStreamExpr fromX = tools::Load(4);
    SImage farStream = FalloffImage(FO_STREAM, 0, 0, &fromX);
    EXPECT_EQ(ValidateFalloff(farStream.Bytes(), farStream.Size(), 0), 0u) << "the stream may read only x";
}

namespace {

// Weight fields: constants with a linear falloff whose weight the context decides (a float 16
// bytes into the context), or planes and cylinders.
void WriteConstant(tools::CEffectImageBuilder& b, float full) { tools::WriteConstantWeight(b, FO_LINEAR, full, 1.0f); }

// Full distance 0 and fade 2 make the weight 1 - d / 2 in front of the plane or away from the
// axis.
void WriteAxisField(tools::CEffectImageBuilder& b, int32_t kind, const float placement[16], int32_t pointOffset)
{
    tools::WriteAxisWeight(b, kind, placement, pointOffset, 0, FO_LINEAR, 0.0f, 2.0f);
}

} // namespace

TEST_F(EffectEmitterVolumeTest, WeightFieldsCombineTheirSubFieldsAndShortCut)
{
    // Context: the float at 16 is 1.5, so a constant with full distance 2 weighs 1 and one with
    // full distance 0.5 weighs 0.
    float context[8] = {0, 0, 0, 0, 1.5f, 0, 0, 0};
    const uint8_t* ctx = reinterpret_cast<const uint8_t*>(context);
    for (int32_t kind : {WF_PRODUCT, WF_MAX_ABS, WF_MIN_ABS, WF_AVERAGE}) {
        tools::CEffectImageBuilder b;
        // The combiner names its sub-fields before they are written; the labels below fix where
        // those links lead.
        tools::WriteCombinerWeight(b, kind, {"a", "b"});
        b.Label("a");
        WriteConstant(b, 0.5f);   // weight 0
        b.Label("b");
        WriteConstant(b, 2.0f);   // weight 1
        SImage img(b);
        ASSERT_NE(ValidateWeightField(img.Bytes(), img.Size(), 0, sizeof(context)), 0u);
        S_WEIGHT_FIELD* w = reinterpret_cast<S_WEIGHT_FIELD*>(img.Bytes());
        // The context is handed over here, while Evaluate receives just a point, so a constant's
        // weight has to come from what Bind was given.
        S_WEIGHT_FIELD::Bind(w, ctx);
        const float v = w->Evaluate({0, 0, 0, 1});
        // Indexed by the kind's own value, so the order here must match the enum: product,
        // largest, smallest, average of the weights 0 and 1.
        const float expected[] = {0.0f, 1.0f, 0.0f, 0.5f};
        EXPECT_EQ(v, expected[kind]) << kind;
        // The combiner with two links takes 28 bytes and the first constant 60, so the second
        // constant starts at byte 88. A change to either record's size has to be carried over
        // here.
        S_WEIGHT_FIELD* second = reinterpret_cast<S_WEIGHT_FIELD*>(img.Bytes() + 28 + 60);
        if (kind == WF_PRODUCT || kind == WF_MIN_ABS) {
            // The first weight is 0: unbinding the second shows it is not asked.
            second->header.nRow = 0;
            second->header.nKind = 99;
            EXPECT_EQ(w->Evaluate({0, 0, 0, 1}), 0.0f);
        }
        S_WEIGHT_FIELD::Unbind(w);
        // Unbinding the combiner must also reach its sub-fields; the first one starts right after
        // the 28 bytes of the combiner.
        EXPECT_EQ(reinterpret_cast<S_WEIGHT_FIELD*>(img.Bytes() + 28)->header.nRow, 0);
    }
}

TEST_F(EffectEmitterVolumeTest, PlanesWeighPointsBehindThemFullyAndCylindersWithoutOffsetsUseThePlacement)
{
    const float placement[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 3, 0, 1};
    float context[16] = {};
    // A decoy: if offset 0 were taken as a place in the context, the point would be (100, 0, 0).
    // The plane would then give 0.5 at height 1, and the cylinder 0 at a distance of 99.
    context[0] = 100;
    const uint8_t* ctx = reinterpret_cast<const uint8_t*>(context);
    tools::CEffectImageBuilder pb;
    WriteAxisField(pb, WF_PLANE, placement, 0);
    SImage plane(pb);
    ASSERT_NE(ValidateWeightField(plane.Bytes(), plane.Size(), 0, sizeof(context)), 0u);
    S_WEIGHT_FIELD* p = reinterpret_cast<S_WEIGHT_FIELD*>(plane.Bytes());
    S_WEIGHT_FIELD::Bind(p, ctx);
    EXPECT_EQ(p->Evaluate({0, 1, 0, 1}), 1.0f) << "behind the plane";
    // The plane passes through y = 3, so y = 4 lies 1 in front of it and weighs 1 - 1 / 2.
    EXPECT_EQ(p->Evaluate({0, 4, 0, 1}), 0.5f);
    tools::CEffectImageBuilder cb;
    WriteAxisField(cb, WF_CYLINDER, placement, 0);
    SImage cyl(cb);
    S_WEIGHT_FIELD* c = reinterpret_cast<S_WEIGHT_FIELD*>(cyl.Bytes());
    S_WEIGHT_FIELD::Bind(c, ctx);
    c->Update(ctx);
    EXPECT_EQ(c->Evaluate({1, 50, 0, 1}), 0.5f) << "distance 1 from the Y axis through (0, 3, 0)";
    tools::CEffectImageBuilder badb;
    // The context ends at byte 64, so from offset 60 there is room for one float but not for a
    // point.
    WriteAxisField(badb, WF_CYLINDER, placement, 60);
    SImage bad(badb);
    EXPECT_EQ(ValidateWeightField(bad.Bytes(), bad.Size(), 0, sizeof(context)), 0u) << "a point read past the context";
}

TEST_F(EffectEmitterVolumeTest, TheWeightCheckRefusesEmptyCombinersAndCycles)
{
    tools::CEffectImageBuilder e;
    tools::WriteCombinerWeight(e, WF_AVERAGE, {});
    SImage empty(e);
    EXPECT_EQ(ValidateWeightField(empty.Bytes(), empty.Size(), 0, 32), 0u);
    // The label sits at the start of the combiner, so its one link leads back to itself and
    // evaluating it would recurse without end.
    tools::CEffectImageBuilder c;
    c.Label("self");
    tools::WriteCombinerWeight(c, WF_PRODUCT, {"self"});
    SImage cycle(c);
    EXPECT_EQ(ValidateWeightField(cycle.Bytes(), cycle.Size(), 0, 32), 0u);
}

}  // namespace CALYXO_TEST_FILE
