// A placed object's distance tests as tables: size classes by volume, the size-class and far
// fades, the two hysteresis flags, the level of detail; the render flags of the variant codes;
// the hand-over of the parts; and the rotation from three angles against the three rotations.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "Client/Base/VectorMath.h"
#include "Client/Visual/Field/PlacedObject.h"

namespace CALYXO_TEST_FILE {

namespace {

// The distance tests use only x and z of the centre, so everything else stays zero.
S_OBJECT_RECORD RecordAt(float x, float z)
{
    S_OBJECT_RECORD r = {};
    r.afCentre[0] = x;
    r.afCentre[2] = z;
    return r;
}

// An object whose distance from a view at the origin is d.
struct CObjectAt {
    // The object points at the record in the same struct, so a copy would still refer to the
    // record of the original. The record is declared before the object and therefore outlives it.
    explicit CObjectAt(float d, std::int32_t sizeClass = kSizeClassSmall) : record(RecordAt(d, 0.0f))
    {
        object.SetSource(&record);
        object.SetSizeClass(sizeClass);
        Move(d);
    }
    void Move(float d)
    {
        record.afCentre[0] = d;
        // The fields are the view's x, its z and its range. 40000 lies beyond every distance used
        // with this helper.
        const S_FIELD_VIEW view = {0.0f, 0.0f, 40000.0f};
        object.UpdateDistance(&view);
    }
    S_OBJECT_RECORD record;
    CPlacedObject object;
};

TEST(PlacedObject, SizeClassesFollowTheBoxVolume)
{
    // The upper limit is exclusive: exactly 4000000 is still class 0. Volumes at or very near zero
    // fall into class 1 as well, yet -8 gives class 0, so a negative volume does not count as near
    // zero.
    const struct {
        float volume;
        std::int32_t sizeClass;
    } cases[] = {{4000000.0f, 0}, {4000000.5f, 1}, {0.0f, 1}, {0.001f, 1}, {1.0f, 0},
                 {40000000.0f, 1}, {90000000.0f, 1}, {-8.0f, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(c.sizeClass, CPlacedObject::SizeClassOf(c.volume)) << c.volume;
}

TEST(PlacedObject, ASmallObjectFadesBetween9900And11000AndIsHiddenBeyond)
{
    // The fade is linear in the squared distance, not in the distance. At 10450 it is (11000^2 -
    // 10450^2) / (11000^2 - 9900^2) = 11797500 / 22990000 = 0.5132, where a linear fade would give
    // 0.5. The -1 in the hidden rows is never compared.
    const struct {
        float distance;
        int hidden;
        float target;
    } cases[] = {{500.0f, 0, 1.0f}, {9900.0f, 0, 1.0f}, {10450.0f, 0, 0.5132f}, {10999.0f, 0, 0.0009f},
                 {11000.0f, 1, -1.0f}, {25000.0f, 1, -1.0f}};
    for (const auto& c : cases) {
        CObjectAt at(c.distance);
        // Starting from 0.25 shows that the target is written even where nothing fades: at 500 it
        // has to become 1.
        at.object.SetFadeTarget(0.25f);
        EXPECT_EQ(c.hidden, at.object.UpdateSizeClassFade()) << c.distance;
        if (c.hidden)
            continue;
        EXPECT_NEAR(c.target, at.object.GetFadeTarget(), 0.001f) << c.distance;
        if (c.distance > 9900.0f) {
            EXPECT_FLOAT_EQ(at.object.GetFadeTarget(), at.object.GetFadeValue()) << "the value follows too";
        }
    }
    CObjectAt large(20000.0f, kSizeClassLarge);
    large.object.SetFadeTarget(0.25f);
    EXPECT_EQ(0, large.object.UpdateSizeClassFade());
    EXPECT_FLOAT_EQ(0.25f, large.object.GetFadeTarget()) << "the large class never fades";
}

TEST(PlacedObject, TheFarFadeFallsOffOverTheLastTenthOfTheFarDistance)
{
    // The same squared fall-off with a limit of 1000, starting at 900: at 950 it is (1000000 -
    // 902500) / (1000000 - 810000) = 0.5132. Exactly at the limit the object already counts as
    // hidden.
    const struct {
        float distance;
        int hidden;
        float factor;
    } cases[] = {{100.0f, 0, 1.0f}, {900.0f, 0, 1.0f}, {950.0f, 0, 0.5132f}, {1000.0f, 1, -1.0f}};
    for (const auto& c : cases) {
        CObjectAt at(c.distance);
        EXPECT_EQ(c.hidden, at.object.UpdateFarFade(1000.0f)) << c.distance;
        if (!c.hidden) {
            EXPECT_NEAR(c.factor, at.object.GetFarFade(), 0.001f) << c.distance;
        }
    }
}

TEST(PlacedObject, TheNearFlagKeepsItsValueBetweenTheDistanceAndOnePointThreeTimesIt)
{
    // D' = 100: set beyond 130, cleared below 100, kept between.
    const struct {
        float distance;
        bool nearFlag;
    } steps[] = {{120.0f, false}, {131.0f, true}, {120.0f, true}, {100.0f, true}, {99.0f, false}, {129.0f, false}};
    // One object goes through all the steps, because the flag depends on its earlier value: 120
    // gives false before 131 was reached and true after it. At exactly 100 the flag is still kept.
    CObjectAt at(0.0f);
    for (const auto& s : steps) {
        at.Move(s.distance);
        at.object.UpdateNearFlag(100.0f);
        EXPECT_EQ(s.nearFlag, at.object.GetNearFlag()) << s.distance;
    }
}

TEST(PlacedObject, TheDetailFlagKeepsItsValueBetweenSquaredDistances)
{
    // D = 100: set once d^2 > 13000 (d > 114.02), cleared once d < 100.
    const struct {
        float distance;
        bool detail;
    } steps[] = {{110.0f, false}, {114.5f, true}, {105.0f, true}, {99.5f, false}, {113.0f, false}};
    // Here the factor 1.3 applies to the square, so the band is narrower than that of the near
    // flag. 110 squared is 12100 and sets nothing, 114.5 squared is 13110.25 and sets the flag,
    // 105 keeps it, 99.5 clears it, and 113 squared, 12769, is too little to set it again.
    CObjectAt at(0.0f);
    for (const auto& s : steps) {
        at.Move(s.distance);
        at.object.UpdateDetailFlag(100.0f);
        EXPECT_EQ(s.detail, at.object.GetDetailFlag()) << s.distance;
    }
}

TEST(PlacedObject, TheLevelOfDetailRunsOverTheViewRangeAndAZeroRangeGivesTheLast)
{
    S_OBJECT_RECORD record = RecordAt(300.0f, 400.0f);
    CPlacedObject object;
    object.SetSource(&record);
    // The level is the share of the range in 1024 steps, capped at 1023: 500 of 1000 gives 512,
    // and 400 of 4000 gives 102. The first distance is the 300-400-500 triangle; in the second the
    // view shares the record's x, which leaves only 400 in z.
    const struct {
        S_FIELD_VIEW view;
        float distance;
        std::uint32_t level;
    } cases[] = {
        {{0.0f, 0.0f, 1000.0f}, 500.0f, 512},
        {{300.0f, 0.0f, 4000.0f}, 400.0f, 102},
        {{0.0f, 0.0f, 400.0f}, 500.0f, 1023},
        {{0.0f, 0.0f, 0.0f}, FLT_MAX, 1023},
    };
    for (const auto& c : cases) {
        object.UpdateDistance(&c.view);
        EXPECT_FLOAT_EQ(c.distance, object.GetDistance()) << c.view.fRange;
        EXPECT_EQ(c.level, object.GetLevel()) << c.view.fRange;
    }
    // Without a view, and below without a source record, the distance becomes FLT_MAX, so such an
    // object counts as farthest away.
    object.UpdateDistance(nullptr);
    EXPECT_EQ(FLT_MAX, object.GetDistance());
    EXPECT_EQ(1023u, object.GetLevel());
    CPlacedObject sourceless;
    const S_FIELD_VIEW view = {0.0f, 0.0f, 1000.0f};
    sourceless.UpdateDistance(&view);
    EXPECT_EQ(FLT_MAX, sourceless.GetDistance());
}

TEST(PlacedObject, VariantCodesSelectTheNearOrTheFarRenderFlags)
{
    // Bit 0x1000 is set in every result, and the variant alone decides on 0x400. Only the low bits
    // of the base survive: 0xFFFF with variant 31 becomes 0x13FF, losing 0x400 and everything
    // above 0x1000. The codes -1 and 99 give the same flags as variant 3.
    const struct {
        std::int32_t variant;
        std::uint32_t base;
        std::uint32_t flags;
    } cases[] = {{0, 0, 0x1000},  {3, 0, 0x1400},  {21, 0, 0x1400},  {18, 0, 0x1000},   {34, 0, 0x1000},
                 {35, 0, 0x1400}, {2, 0, 0x1400},  {13, 0, 0x1000},  {31, 0xFFFF, 0x13FF}, {3, 0x405, 0x1405},
                 {-1, 0, 0x1400}, {99, 0, 0x1400}};
    for (const auto& c : cases)
        EXPECT_EQ(c.flags, CPlacedObjectPart::RenderFlagsFor(c.variant, c.base)) << c.variant;
}

TEST(PlacedObject, SubmitStopsAtThePartWhoseModelIsNotLoaded)
{
    CPlacedObject object;
    int handed = 0;
    const auto handOver = [&handed](CPlacedObjectPart&, const S_MATRIX44*, std::uint32_t, bool) {
        ++handed;
        return true;
    };
    EXPECT_TRUE(object.Submit(0.0f, handOver)) << "no parts: only the base step";
    object.AddPart(std::make_unique<CPlacedObjectPart>());
    object.AddPart(std::make_unique<CPlacedObjectPart>());
    // These parts were never built and have no model, so Submit gives up before the callback is
    // reached even once.
    EXPECT_FALSE(object.Submit(0.0f, handOver));
    EXPECT_EQ(0, handed);
    EXPECT_EQ(2, object.GetPartCount());
    EXPECT_EQ(nullptr, object.GetPart(2));
    EXPECT_EQ(nullptr, object.GetPart(-1));
}

TEST(PlacedObject, TheFadeValueMovesTowardsItsTarget)
{
    CPlacedObject object;
    object.SetFadeValue(0.0f);
    object.SetFadeTarget(1.0f);
    // The argument is the largest change for one step. A step of 5 stops at the target 1 instead
    // of passing it, and the same call moves the value down when the target is lower.
    object.StepFade(0.25f);
    EXPECT_FLOAT_EQ(0.25f, object.GetFadeValue());
    object.StepFade(5.0f);
    EXPECT_FLOAT_EQ(1.0f, object.GetFadeValue());
    object.SetFadeTarget(0.0f);
    object.StepFade(0.5f);
    EXPECT_FLOAT_EQ(0.5f, object.GetFadeValue());
}

// Row-vector product a x b.
S_MATRIX44 Multiply(const S_MATRIX44& a, const S_MATRIX44& b)
{
    // Has to start at zero, because the loop adds the products onto the elements.
    S_MATRIX44 out = {};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 4; ++k)
                out.m[r][c] += a.m[r][k] * b.m[k][c];
    return out;
}

S_MATRIX44 Rotation(int axis, float angle)
{
    const float s = std::sin(angle), c = std::cos(angle);
    S_MATRIX44 m = {};
    for (int i = 0; i < 4; ++i)
        m.m[i][i] = 1.0f;
    // As D3DX builds them for row vectors: about x (y, z), about y (z, x), about z (x, y).
    const int a = axis == 0 ? 1 : axis == 1 ? 2 : 0;
    const int b = axis == 0 ? 2 : axis == 1 ? 0 : 1;
    // For axis 2 the pair is a = 0, b = 1, so the sine goes to [0][1] and its negative to [1][0].
    // The axis itself and the fourth row keep the identity values set above.
    m.m[a][a] = c;
    m.m[a][b] = s;
    m.m[b][a] = -s;
    m.m[b][b] = c;
    return m;
}

TEST(PlacedObject, RotationFromAnglesEqualsTheRotationsAboutXThenYThenZ)
{
    // The rows with a single angle come out the same in any order of multiplication; only the last
    // two, with three angles each, can reveal a wrong order.
    const float angles[][3] = {{0.0f, 0.0f, 0.0f}, {0.3f, 0.0f, 0.0f}, {0.0f, 1.2f, 0.0f}, {0.0f, 0.0f, -2.0f},
                               {0.5f, -0.7f, 2.9f}, {3.0f, 1.5f, -0.2f}};
    for (const auto& a : angles) {
        S_MATRIX44 got;
        RotationFromAngles(&got, a);
        // With row vectors the leftmost matrix acts first, so this product turns about x, then y,
        // then z.
        const S_MATRIX44 want = Multiply(Multiply(Rotation(0, a[0]), Rotation(1, a[1])), Rotation(2, a[2]));
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(want.m[r][c], got.m[r][c], 2e-4f) << a[0] << " " << a[1] << " " << a[2] << " [" << r
                                                              << "][" << c << "]";
    }
}

} // namespace

}  // namespace CALYXO_TEST_FILE
