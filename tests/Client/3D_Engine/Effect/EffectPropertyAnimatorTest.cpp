// Property animators on writer-made records applied to a plain target: key sums at the step's
// edges, periodic crossing, byte wrap, angle wrap, moves along an axis, matrix rates, the
// relative kinds' bounds, the fade byte over a hand-built particle-group header and the
// load-time check.
#include "Client/3D_Engine/Effect/EffectCurve.h"
#include "Client/3D_Engine/Effect/EffectPropertyAnimator.h"
#include "tools/DataWriters/Effects/EffectStreamAssembler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace CALYXO_TEST_FILE {

using namespace qel2;
using tools::CEffectImageBuilder;
using tools::Const;
using tools::Op;
using tools::Sub;

namespace {

// Builds animator records with the data writers, runs the load-time check on them and applies them
// to a small block of floats whose results can be worked out by hand. SAnimator holds the record's
// bytes and gives access to it, while STarget serves as both the target that is written and the
// context that is read. Most tests go through the same steps: write, Validate, Apply with a time
// step and an environment giving the target and context sizes, then compare floats. The last test
// stops at Validate and expects refusals.
constexpr float kPi = 3.1415927f;

// Owns a finished image whose animator record starts at byte 0. Holding it as 32-bit words gives
// the record 4-byte alignment. The image size must be a multiple of four, since the copy takes all
// its bytes into size / 4 words. Pointers from Get last only as long as this object.
struct SAnimator {
    std::vector<uint32_t> words;
    explicit SAnimator(const std::function<void(CEffectImageBuilder&)>& write)
    {
        CEffectImageBuilder b;
        write(b);
        const std::vector<uint8_t> bytes = b.Finish();
        words.resize(bytes.size() / 4);
        std::memcpy(words.data(), bytes.data(), bytes.size());
    }
    S_PROPERTY_ANIMATOR* Get() { return reinterpret_cast<S_PROPERTY_ANIMATOR*>(words.data()); }
    // Target and context are sizes in bytes, against which the record's offsets are checked. The
    // result is 0 for a refused record and nonzero for an accepted one.
    uint32_t Validate(uint32_t target, uint32_t context)
    {
        return ValidatePropertyAnimator(reinterpret_cast<const uint8_t*>(words.data()), uint32_t(words.size() * 4), 0,
                                        target, context);
    }
};

// The target and context: 32 floats; float 0 is the source time, a matrix at byte 64.
struct STarget {
    // Float n lies at byte 4n, so record offset 4 is f[1] and offset 64 is f[16]. The whole array
    // is 128 bytes, the size passed to Validate and Apply in most tests.
    alignas(16) float f[32] = {};
    uint8_t* Bytes() { return reinterpret_cast<uint8_t*>(f); }
};

} // namespace

TEST(EffectPropertyAnimatorTest, KeySumsCountKeysFromTheStepsStartUpToItsEnd)
{
    const std::vector<std::pair<float, float>> keys = {{-1, 1000}, {0, 1}, {1, 10}, {2, 100}};
    // The same four keys as above, flattened to time, value pairs as the sum functions read them.
    const float k[] = {-1, 1000, 0, 1, 1, 10, 2, 100};
    EXPECT_EQ(AnimatorKeySum(k, 4, 1, 2), 10.0f) << "start counts, end does not";
    EXPECT_EQ(AnimatorKeySum(k, 4, 0.5f, 1), 0.0f);
    // With period 3, the step from 2.5 to 3.5 covers [2.5, 3) and then [0, 0.5). Only the key at
    // time 0 falls inside, giving 1.
    EXPECT_EQ(AnimatorPeriodicKeySum(k, 4, 3, 2.5f, 1), 1.0f) << "crossing counts [0, 0.5) again, negatives skipped";
    EXPECT_EQ(AnimatorPeriodicKeySum(k, 4, 3, 5.5f, 1), 1.0f) << "periodic in t";

    // The offsets are in bytes: the result goes to 4 (f[1]), the source time comes from 0 (f[0])
    // and the scale from 8 (f[2]).
    SAnimator a([&](CEffectImageBuilder& b) { tools::WriteKeySumAnimator(b, PA_KEY_SUM_SCALED, 4, 0, 8, 0, keys); });
    ASSERT_NE(a.Validate(128, 128), 0u);
    STarget t;
    t.f[0] = 1;   // source time
    t.f[2] = 3;   // scale
    // The step [1, 2) catches only the key worth 10, and the scale of 3 makes it 30.
    a.Get()->Apply(t.Bytes(), t.Bytes(), 1.0f, {128, 128, nullptr});
    EXPECT_EQ(t.f[1], 30.0f);
    EXPECT_TRUE(a.Get()->IsActive(t.Bytes(), {128, 128, nullptr}));
    t.f[0] = 2.5f;
    EXPECT_FALSE(a.Get()->IsActive(t.Bytes(), {128, 128, nullptr})) << "past the last key";
}

TEST(EffectPropertyAnimatorTest, WrappersStoreBytesWrapAnglesAndMoveMatrices)
{
    struct SCase {
        const char* name;
        int32_t kind;
        float value;
        float expected;
    };
    const std::vector<SCase> cases = {
        {"1.0 stores 255", PA_TO_BYTE, 1.0f, 255},
        {"0.0 stores 0", PA_TO_BYTE_2, 0.0f, 0},
        {"1.01 stores the low byte of 257", PA_TO_BYTE, 1.01f, 1},
        {"pi wraps to -pi", PA_WRAP_ANGLE, kPi, -kPi},
        {"0 stays 0", PA_WRAP_ANGLE, 0.0f, 0.0f},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The wrapper header comes first and the record it wraps follows directly. The inner
        // expression aims at byte 4; the byte kinds leave their result at byte 12, while the angle
        // wrap leaves it in f[1].
        SAnimator a([&](CEffectImageBuilder& b) {
            tools::WriteAnimatorHeader(b, c.kind, 12);
            tools::WriteStreamAnimator(b, PA_EXPR, 4, Const(c.value));
        });
        ASSERT_NE(a.Validate(128, 128), 0u);
        STarget t;
        a.Get()->Apply(t.Bytes(), t.Bytes(), 0.1f, {128, 128, nullptr});
        // The byte kinds scale by 255 and keep the low 8 bits: 1.01 gives 257.55, cut to 257,
        // stored as 1. The angle case needs a tolerance, the bytes must match exactly.
        if (c.kind == PA_WRAP_ANGLE)
            EXPECT_NEAR(t.f[1], c.expected, 1e-6f);
        else
            EXPECT_EQ(t.Bytes()[12], uint8_t(c.expected));
    }
    // Move along Y: the inner rate raises float 1 by 2, the translation moves by twice row 1.
    SAnimator move([](CEffectImageBuilder& b) {
        // The matrix to move starts at byte 64, so its row 1 is f[20] to f[22] and its translation
        // f[28] to f[30].
        tools::WriteAnimatorHeader(b, PA_MOVE_ALONG_Y, 64);
        tools::WriteStreamAnimator(b, PA_EXPR_RATE, 4, Const(4));
    });
    ASSERT_NE(move.Validate(128, 128), 0u);
    STarget t;
    const float m[16] = {1, 0, 0, 0, 0.5f, 1, 0.25f, 0, 0, 0, 1, 0, 10, 20, 30, 1};
    std::memcpy(t.f + 16, m, 64);
    // The inner rate adds 4 x 0.5 = 2 to f[1]. The translation (10, 20, 30) then gains 2 x (0.5,
    // 1, 0.25), which makes (11, 22, 30.5), and the last element stays 1.
    move.Get()->Apply(t.Bytes(), t.Bytes(), 0.5f, {128, 128, nullptr});
    EXPECT_EQ(t.f[1], 2.0f);
    EXPECT_EQ(t.f[28], 11.0f);
    EXPECT_EQ(t.f[29], 22.0f);
    EXPECT_EQ(t.f[30], 30.5f);
    EXPECT_EQ(t.f[31], 1.0f);
}

TEST(EffectPropertyAnimatorTest, AMatrixRateAtDtZeroLeavesTheTargetAndAVectorRateAddsItsStep)
{
    SAnimator rate([](CEffectImageBuilder& b) {
        tools::WriteStreamAnimator(b, PA_EXPR_MATRIX_RATE, 64, Op("MatScaling", {Sub(Op("VecMake", {Sub(Const(3)), Sub(Const(3)), Sub(Const(3)), tools::Float(0)}))}));
    });
    ASSERT_NE(rate.Validate(128, 128), 0u);
    STarget t;
    const float m[16] = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 1, 1, 1, 1};
    std::memcpy(t.f + 16, m, 64);
    // A step of zero has to leave the matrix bit for bit as it was, so the rate must act as a
    // change from identity and not as a plain multiplication by the scaling.
    rate.Get()->Apply(t.Bytes(), t.Bytes(), 0.0f, {128, 128, nullptr});
    EXPECT_EQ(std::memcmp(t.f + 16, m, 64), 0);
    rate.Get()->Apply(t.Bytes(), t.Bytes(), 0.5f, {128, 128, nullptr});
    EXPECT_EQ(t.f[16], 2.5f) << "scaled by 1 + 0.5 x 3";

    SAnimator vec([](CEffectImageBuilder& b) {
        // Offset 16 is f[4], and the vector starts at zero, so a quarter second of (2, 0, -2)
        // leaves (0.5, 0, -0.5).
        tools::WriteStreamAnimator(b, PA_EXPR_VECTOR_RATE, 16, Op("VecMake", {Sub(Const(2)), Sub(Const(0)), Sub(Const(-2)), tools::Float(0)}));
    });
    STarget v;
    vec.Get()->Apply(v.Bytes(), v.Bytes(), 0.25f, {128, 128, nullptr});
    EXPECT_EQ(v.f[4], 0.5f);
    EXPECT_EQ(v.f[6], -0.5f);
}

TEST(EffectPropertyAnimatorTest, CurveKindsEvaluateTheirCurveAndActivateOnceRunsOnlyOnce)
{
    SAnimator a([](CEffectImageBuilder& b) {
        // The period is 1 and the ramp climbs from 2 to 3 across it, so a source time of 3.25
        // reads the curve at 0.25 and gives 2.5.
        tools::WriteCurveAnimator(b, PA_CURVE_PERIODIC, 4, 0, 0, 0, 1.0f, CV_RAMP, {0, 2, 1, 3});
    });
    ASSERT_NE(a.Validate(128, 128), 0u);
    STarget t;
    t.f[0] = 3.25f;   // 0.25 into its period
    a.Get()->Apply(t.Bytes(), t.Bytes(), 0.1f, {128, 128, nullptr});
    EXPECT_EQ(t.f[1], 2.5f);
    S_CURVE* curve = reinterpret_cast<S_CURVE*>(reinterpret_cast<uint8_t*>(a.Get()) + kAnimatorCurve);
    S_PROPERTY_ANIMATOR::ActivateOnce(a.Get());
    EXPECT_EQ(a.Get()->nActive, 1);
    EXPECT_EQ(curve->nActive, 1);
    // Clearing the curve's flag by hand makes a second activation visible: had ActivateOnce run
    // again, the flag would be back at 1.
    curve->nActive = 0;
    S_PROPERTY_ANIMATOR::ActivateOnce(a.Get());
    EXPECT_EQ(curve->nActive, 0) << "an active record calls nothing";
    a.Get()->Deactivate();
    a.Get()->nActive = 0;
}

TEST(EffectPropertyAnimatorTest, TheRelativeKindReachesOnlyRecordsInsideTheBounds)
{
    SAnimator a([](CEffectImageBuilder& b) {
        tools::WriteAnimatorHeader(b, PA_RELATIVE, 0);
        tools::WriteStreamAnimator(b, PA_EXPR, 4, Const(7));
    });
    ASSERT_NE(a.Validate(128, 128), 0u);
    STarget t;
    // The link is a byte distance stored in the target itself at byte 0. The inner record then
    // writes 4 bytes further on, at 64 + 4 = 68, which is f[17].
    const int32_t rel = 64;
    std::memcpy(t.f, &rel, 4);
    S_EVAL_BOUNDS bounds;
    bounds.begin[0] = t.Bytes();
    bounds.end[0] = t.Bytes() + sizeof(t.f);
    a.Get()->Apply(t.Bytes(), t.Bytes(), 0.1f, {128, 128, &bounds});
    EXPECT_EQ(t.f[17], 7.0f);
    // 4096 lies far beyond the 128 bytes the bounds hold, so Apply must skip the inner record and
    // leave all floats alone.
    const int32_t outside = 4096;
    std::memcpy(t.f, &outside, 4);
    STarget before = t;
    a.Get()->Apply(t.Bytes(), t.Bytes(), 0.1f, {128, 128, &bounds});
    EXPECT_EQ(std::memcmp(t.f, before.f, sizeof(t.f)), 0);
    // The record's last 4 bytes of the memory: the inner float at +4 would leave it.
    const int32_t edge = 124;
    std::memcpy(t.f, &edge, 4);
    a.Get()->Apply(t.Bytes(), t.Bytes(), 0.1f, {128, 128, &bounds});
    EXPECT_EQ(t.f[31], 0.0f);
}

TEST(EffectPropertyAnimatorTest, ALinkThatMustStayInItsTargetReachesNothingPastIt)
{
    // The target is the first 64 bytes of the memory the bounds hold (128 bytes).
    SAnimator a([](CEffectImageBuilder& b) {
        tools::WriteAnimatorHeader(b, PA_RELATIVE, 0);
        tools::WriteStreamAnimator(b, PA_EXPR, 4, Const(7));
    });
    ASSERT_NE(a.Validate(64, 64), 0u);
    STarget t;
    S_EVAL_BOUNDS bounds;
    bounds.begin[0] = t.Bytes();
    bounds.end[0] = t.Bytes() + sizeof(t.f);
    // The inner write lands at link + 4 and takes 4 bytes. Link 32 writes byte 36, which is f[9];
    // link 60 would write bytes 64 to 67, just past the 64-byte target.
    const struct {
        const char* what;
        int32_t link;
        const S_EVAL_BOUNDS* bounds;
        int written;   // index of the float written, -1 none
    } cases[] = {
        {"inside the target, with bounds", 32, &bounds, 9},
        {"inside the target, without bounds", 32, nullptr, 9},
        {"past the target, inside the bounds", 64, &bounds, -1},
        {"the inner float leaving the target", 60, &bounds, -1},
        {"before the target", -4, &bounds, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        t = STarget();
        std::memcpy(t.f, &c.link, 4);
        const STarget before = t;
        S_ANIMATOR_ENV env{64, 64, c.bounds};
        // With this flag the target's size is the limit, even where the bounds would allow more.
        // It also needs no bounds: the case with a null pointer still writes.
        env.linksInTarget = true;
        a.Get()->Apply(t.Bytes(), t.Bytes(), 0.1f, env);
        // Float 0 holds the link itself, so the comparison starts at 1.
        for (int i = 1; i < 32; ++i)
            EXPECT_EQ(t.f[i], i == c.written ? 7.0f : before.f[i]) << i;
    }
}

TEST(EffectPropertyAnimatorTest, TheFadeByteReadsAlphaThroughTheBoundGroupAndTheImagesFadeFactor)
{
    // Image: fade factor 0.5 at +52; then a group header whose image link (+24) leads back to the
    // image start and whose offset-table entry 36 (+176) says the alpha is at particle byte 8.
    alignas(16) uint8_t image[512] = {};
    const float fade = 0.5f;
    std::memcpy(image + kImageFadeFactor, &fade, 4);
    uint8_t* group = image + 64;
    // The link counts from its own address, not from the group's start. It sits at image byte 64 +
    // 24 = 88, so -88 leads back to byte 0.
    const int32_t link = -(64 + int32_t(kGroupImageLink));
    std::memcpy(group + kGroupImageLink, &link, 4);
    const int32_t alphaAt = 8;
    std::memcpy(group + kGroupAlphaEntry, &alphaAt, 4);
    SAnimator a([](CEffectImageBuilder& b) {
        tools::WriteAnimatorHeader(b, PA_FADE_BYTE, 12);
        // This word is the slot for the bound group. It has to be written as 0, and Bind fills it
        // before Apply can find the group.
        b.U32(0);
    });
    ASSERT_NE(a.Validate(16, 16), 0u);
    a.Get()->Bind(group);
    S_EVAL_BOUNDS bounds;
    bounds.begin[0] = image;
    bounds.end[0] = image + sizeof(image);
    float particle[4] = {0, 0, 1.0f, 0};
    uint8_t* p = reinterpret_cast<uint8_t*>(particle);
    // Alpha 1.0 times the fade factor 0.5 gives 127.5 on the 255 scale, which is cut to 127 and
    // not rounded up.
    a.Get()->Apply(p, p, 0.1f, {16, 16, &bounds});
    EXPECT_EQ(p[12], 127);
    EXPECT_FALSE(a.Get()->IsActive(p, {16, 16, &bounds}));
    // A group outside the bounds leaves the byte alone.
    uint8_t elsewhere[64] = {};
    S_EVAL_BOUNDS other;
    other.begin[0] = elsewhere;
    other.end[0] = elsewhere + sizeof(elsewhere);
    // 9 is a marker that the fade would not produce, so an unwanted write would show.
    p[12] = 9;
    a.Get()->Apply(p, p, 0.1f, {16, 16, &other});
    EXPECT_EQ(p[12], 9);
}

TEST(EffectPropertyAnimatorTest, TheAnimatorCheckRefusesWhatApplyCouldNotUseSafely)
{
    // Each entry writes one record that breaks a single rule, named by the text shown when the
    // check lets it through.
    struct SRefusal {
        const char* rule;
        std::function<void(CEffectImageBuilder&)> write;
    };
    const std::vector<SRefusal> refusals = {
        {"unknown kind", [](CEffectImageBuilder& b) { tools::WriteAnimatorHeader(b, 29, 0); }},
        {"target past the object", [](CEffectImageBuilder& b) { tools::WriteStreamAnimator(b, PA_EXPR, 128, Const(1)); }},
        {"no keys", [](CEffectImageBuilder& b) { tools::WriteKeySumAnimator(b, PA_KEY_SUM, 0, 0, 0, 0, {}); }},
        {"source past the context", [](CEffectImageBuilder& b) { tools::WriteKeySumAnimator(b, PA_KEY_SUM, 0, 200, 0, 0, {{0, 1}}); }},
        {"a key count whose keys end 8 GB on (the byte count wraps to 32 in 32 bits)",
         [](CEffectImageBuilder& b) {
             tools::WriteKeySumAnimator(b, PA_KEY_SUM, 0, 0, 0, 0, {{0, 1}});
             // The record is first written with one valid key, then only its count is patched.
             // 0x40000000 keys of 8 bytes make 2^33, whose low 32 bits are 0, so a 32-bit sum
             // would see just the bytes before the keys and accept it.
             b.PatchU32(kAnimatorKeyCount, 0x40000000u);
         }},
        {"bad curve kind", [](CEffectImageBuilder& b) { tools::WriteCurveAnimator(b, PA_CURVE, 0, 0, 0, 0, 0, 12, {}); }},
        {"bad stream", [](CEffectImageBuilder& b) { tools::WriteStreamAnimator(b, PA_EXPR, 0, tools::SStreamExpr{99, {}}); }},
        {"a fade byte whose group slot, written only when a group binds it, arrives filled",
         [](CEffectImageBuilder& b) {
             // Same layout as the accepted fade record in the test above, except that the slot
             // holds 64 where that one holds 0.
             tools::WriteAnimatorHeader(b, PA_FADE_BYTE, 0);
             b.U32(64);
         }},
        {"wrappers nested too deep",
         [](CEffectImageBuilder& b) {
             // Nine wrappers, each around the next, end in a valid expression, so the nesting
             // depth is the only reason to refuse.
             for (int i = 0; i < 9; ++i)
                 tools::WriteAnimatorHeader(b, PA_WRAP_ANGLE, 0);
             tools::WriteStreamAnimator(b, PA_EXPR, 0, Const(1));
         }},
    };
    for (const SRefusal& r : refusals) {
        SAnimator a(r.write);
        EXPECT_EQ(a.Validate(128, 128), 0u) << r.rule;
    }
}

}  // namespace CALYXO_TEST_FILE
