// Rotators and torques through the rotator integrator, on writer-made records: the spin by the
// tangent form, the spin acceleration's doubled step, alignment to the velocity and its
// opposite, the frame built from the velocity and its fallbacks, the rigid body without torque,
// the scaled torque, the alignment to a world axis, and the load rules of the records.
#include "ParticleFixture.h"

#include "Client/3D_Engine/Effect/Particles/ParticleMath.h"
#include "Client/3D_Engine/Effect/Particles/ParticleRotator.h"

#include <cmath>

namespace CALYXO_TEST_FILE {

using namespace particles_test;

namespace {

// Particle fields of the rotator tests (record 384): local position 64, velocity 96, mass 112,
// orientation 128, its inverse 192, angular velocity 256, moments 272, transform 288, a scale
// float 352, the pivot 368.
constexpr uint32_t kRotRecord = 384;
constexpr uint32_t kOrientationAt = 128;
constexpr uint32_t kInverseAt = 192;
constexpr uint32_t kSpinAt = 256;
constexpr uint32_t kMomentsAt = 272;
constexpr uint32_t kTransformAt = 288;
constexpr int32_t kScaleAt = 352;
// The pivot sits at 368 rather than right after the scale float at 352, which keeps it on a
// 16-byte boundary. Its 16 bytes end exactly at kRotRecord, so another field after it needs a
// larger record.
constexpr uint32_t kPivotAt = 368;

// Points the group's entries at the offsets above, through which the rotators find their fields.
// The scale float has no entry, because the scaled torque record carries that offset itself. The
// label "mi" must match the one SRotating::Build writes the integrator under.
tools::S_PARTICLE_GROUP_DESC RotatingGroup()
{
    tools::S_PARTICLE_GROUP_DESC d = QuadGroup();
    d.integratorLabel = "mi";
    d.entries[PE_LOCAL_MATRIX] = kOrientationAt;
    d.entries[PE_LOCAL_INVERSE] = kInverseAt;
    d.entries[PE_SPIN] = kSpinAt;
    d.entries[PE_INERTIA] = kMomentsAt;
    d.entries[PE_WORLD_MATRIX] = kTransformAt;
    d.entries[PE_PIVOT] = kPivotAt;
    return d;
}

// A constant provider (kind 0 over a constant field) yielding v; the field is labelled.
void ConstantProvider(CEffectImageBuilder& b, const std::string& field)
{
    tools::WriteFieldProvider(b, 0, field);
}
void ConstantField(CEffectImageBuilder& b, const std::string& label, const tools::Vec4& v)
{
    b.Label(label);
    // The vector is written twice, as the live value and as its base copy, so the field yields v
    // whether or not it has been activated.
    tools::WriteVectorField(b, VF_CONSTANT, {v[0], v[1], v[2], v[3], v[0], v[1], v[2], v[3]});
}

// Loads an image with one rotator and emits one particle to run it on. Build comes first. R, Spin
// and Step all dereference p, which stays null when the load or the emission fails, so tests
// assert r.p before using them.
struct SRotating {
    CParticleImage img;
    SLoaded l;
    uint8_t* p = nullptr;

    // The integrator wraps MI_NONE with the rotator written by writeRotator (labelled "rot").
    void Build(const std::function<void(CEffectImageBuilder&)>& writeRotator,
               const tools::S_PARTICLE_GROUP_DESC& d = RotatingGroup())
    {
        tools::S_QUAD_TEMPLATE_DESC t = QuadTemplate();
        t.nRecordSize = kRotRecord;
        QuadImage(img, d, {}, t);
        img.At("mi");
        // The records follow one another: the integrator naming the rotator by label, then at once
        // the header of the MI_NONE behaviour it wraps. The rotator itself goes under its own
        // label.
        tools::WriteRotatorIntegrator(img.b, "rot");
        tools::WriteBehaviourHeader(img.b, 16, MI_NONE);
        img.At("rot");
        writeRotator(img.b);
        Load(l, img);
        if (!l.ok)
            return;
        p = ParticleGroup::EmitParticle(l.Group(), nullptr, Identity(), {0, 0, 0, 1}, nullptr, 0.0f);
        if (!p)
            return;
        // Starting from identity lets a test read the expected rows directly as the turned world
        // axes. Orientation and inverse are set together so that they agree before the first step.
        // Velocity, moments and pivot are left to the tests that need them.
        R() = Identity();
        Field<S_MATRIX44>(p, kInverseAt) = Identity();
        Field<S_MATRIX44>(p, kTransformAt) = Identity();
    }
    S_MATRIX44& R() { return Field<S_MATRIX44>(p, kOrientationAt); }
    S_VECTOR4& Spin() { return Field<S_VECTOR4>(p, kSpinAt); }
    // Calls the integrator directly instead of updating the group, so one call is exactly one
    // rotator step of dt.
    void Step(float dt) { l.Group()->Integrator()->Step(l.Group(), p, dt); }
};

// Compares the three axis components of a row. The fourth column is not checked.
void ExpectRow(const S_MATRIX44& m, int row, float x, float y, float z, const char* what)
{
    EXPECT_NEAR(m.m[row][0], x, 1e-5f) << what << " row " << row;
    EXPECT_NEAR(m.m[row][1], y, 1e-5f) << what << " row " << row;
    EXPECT_NEAR(m.m[row][2], z, 1e-5f) << what << " row " << row;
}

// Compares bytes, not values, so even a change from 0 to -0 counts as a difference. It suits tests
// where the matrix must not be altered at all.
bool SameMatrix(const S_MATRIX44& a, const S_MATRIX44& b)
{
    return std::memcmp(&a, &b, sizeof(a)) == 0;
}

} // namespace

TEST(ParticleRotator, SpinTurnsTheAxesByTheArcTangentOfTheStepAboutTheProvidedAxis)
{
    // PR_SPIN applies the provider once; PR_SPIN_ACCELERATION scales it by dt again.
    struct SCase {
        // With a unit axis and dt = 0.1 the tangent is 0.1 for the plain spin, and 0.1 x 0.1 =
        // 0.01 for the acceleration kind.
        int32_t kind;
        float angle;
    } cases[] = {{PR_SPIN, std::atan(0.1f)}, {PR_SPIN_ACCELERATION, std::atan(0.01f)}};
    for (const SCase& c : cases) {
        SRotating r;
        r.Build([&](CEffectImageBuilder& b) {
            tools::WriteSpinRotatorHeader(b, c.kind, -1);
            ConstantProvider(b, "field");
            ConstantField(b, "field", {0, 0, 1, 0});
        });
        ASSERT_TRUE(r.p) << c.kind;
        r.Step(0.1f);
        // For PR_SPIN row 0 becomes about (0.99504, 0.09950, 0). A turn by 0.1 radians would give
        // a sine of 0.09983, which the tolerance of 1e-5 tells apart from the tangent form.
        ExpectRow(r.R(), 0, std::cos(c.angle), std::sin(c.angle), 0.0f, "spin");
        ExpectRow(r.R(), 1, -std::sin(c.angle), std::cos(c.angle), 0.0f, "spin");
        ExpectRow(r.R(), 2, 0.0f, 0.0f, 1.0f, "spin");
    }
}

TEST(ParticleRotator, RotateFrameByVectorLeavesTheFrameForAZeroVector)
{
    // The translation is there so that the comparison covers the fourth row as well as the axes.
    S_MATRIX44 m = Translation(1, 2, 3);
    RotateFrameByVector(&m, {0, 0, 0, 0}, 0.5f);
    EXPECT_TRUE(SameMatrix(m, Translation(1, 2, 3)));
    // Here the vector is usable but the step is zero, the other way in which there is nothing to
    // turn by.
    RotateFrameByVector(&m, {0, 0, 2, 0}, 0.0f);
    EXPECT_TRUE(SameMatrix(m, Translation(1, 2, 3)));
}

TEST(ParticleRotator, AlignToVelocityKeepsAnAlignedFrameAndFlipsAnOppositeOne)
{
    // The speed of 5 must not reach the rows, which stay unit length. In the opposite case two
    // rows change sign, not one, because negating a single row would mirror the frame.
    struct SCase {
        S_VECTOR4 velocity;
        float row0[3], row1[3], row2[3];
    } cases[] = {
        {{5, 0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},     // already along it: unchanged
        {{-5, 0, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, 0, -1}},  // opposite: primary and tertiary negated
        {{0, 5, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}},    // across: turned a quarter about z
        {{0, 0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},     // no velocity: unchanged
    };
    for (const SCase& c : cases) {
        SRotating r;
        r.Build([](CEffectImageBuilder& b) { tools::WriteVelocityRotator(b, PR_ALIGN_VELOCITY, 0, 1, 2); });
        ASSERT_TRUE(r.p);
        // The velocity is written after Build, since the particle exists only once it has been
        // emitted.
        Field<S_VECTOR4>(r.p, kVelocityAt) = c.velocity;
        r.Step(0.1f);
        ExpectRow(r.R(), 0, c.row0[0], c.row0[1], c.row0[2], "align");
        ExpectRow(r.R(), 1, c.row1[0], c.row1[1], c.row1[2], "align");
        ExpectRow(r.R(), 2, c.row2[0], c.row2[1], c.row2[2], "align");
    }
}

TEST(ParticleRotator, FrameFromVelocityBuildsTheRowsOrFallsBackToAlignment)
{
    // The velocity (3, 0, 4) has length 5, giving a primary row of (0.6, 0, 0.8). Y x primary is
    // (0.8, 0, -0.6), and primary x tertiary is (0, 1, 0). A velocity along Y makes the first
    // cross product zero, so no tertiary row can be derived and alignment takes over.
    struct SCase {
        S_VECTOR4 velocity;
        float row0[3], row1[3], row2[3];
    } cases[] = {
        // Along world Y: the alignment rule turns the primary row onto it.
        {{0, 5, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}},
        // No velocity: unchanged.
        {{0, 0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        // Otherwise: primary = v, tertiary = Y x primary, secondary = primary x tertiary.
        {{3, 0, 4, 0}, {0.6f, 0, 0.8f}, {0, 1, 0}, {0.8f, 0, -0.6f}},
    };
    for (const SCase& c : cases) {
        SRotating r;
        r.Build([](CEffectImageBuilder& b) { tools::WriteVelocityRotator(b, PR_FRAME_FROM_VELOCITY, 0, 1, 2); });
        ASSERT_TRUE(r.p);
        Field<S_VECTOR4>(r.p, kVelocityAt) = c.velocity;
        r.Step(0.1f);
        ExpectRow(r.R(), 0, c.row0[0], c.row0[1], c.row0[2], "frame");
        ExpectRow(r.R(), 1, c.row1[0], c.row1[1], c.row1[2], "frame");
        ExpectRow(r.R(), 2, c.row2[0], c.row2[1], c.row2[2], "frame");
    }
}

TEST(ParticleRotator, RigidBodyWithoutTorqueKeepsItsSpinAndTurnsByItEachStep)
{
    SRotating r;
    r.Build([](CEffectImageBuilder& b) { tools::WriteRigidBodyRotator(b, PR_RIGID_BODY, {}); });
    ASSERT_TRUE(r.p);
    const S_VECTOR4 w = {0.3f, 0.2f, 0.1f, 0.0f};
    r.Spin() = w;
    // The moments differ on purpose: with unequal moments a gyroscopic term would change the spin
    // even without torque, and this kind must leave it constant.
    Field<S_VECTOR4>(r.p, kMomentsAt) = {1, 2, 3, 0};
    S_MATRIX44 expected = Identity();
    for (int i = 0; i < 3; ++i) {
        r.Step(0.05f);
        // The expected frame is advanced by the same call and step as the rotator should make, so
        // the test pins how the turns accumulate over three steps.
        RotateFrameByVector(&expected, w, 0.05f);
        EXPECT_NEAR(r.Spin().x, w.x, 1e-6f);
        EXPECT_NEAR(r.Spin().y, w.y, 1e-6f);
        EXPECT_NEAR(r.Spin().z, w.z, 1e-6f);
        for (int row = 0; row < 3; ++row)
            ExpectRow(r.R(), row, expected.m[row][0], expected.m[row][1], expected.m[row][2], "rigid body");
    }
    // The inverse orientation follows the orientation.
    const S_MATRIX44 product = Mul44(r.R(), Field<S_MATRIX44>(r.p, kInverseAt));
    // The comparisons convert to 1 or 0, which spells out the rows of the identity.
    for (int row = 0; row < 3; ++row)
        ExpectRow(product, row, row == 0, row == 1, row == 2, "orientation x inverse");
}

TEST(ParticleRotator, ScaledTorqueAddsNothingForAParticleScaleOfZero)
{
    // With a scale of 2 the torque is 2 x 3 = 6, and a step of 0.1 turns that into a spin of 0.6.
    // With a scale of 0 both stay zero.
    struct SCase {
        float scale;
        float spinZ;
    } cases[] = {{0.0f, 0.0f}, {2.0f, 0.1f * 2.0f * 3.0f}};
    for (const SCase& c : cases) {
        SRotating r;
        r.Build([](CEffectImageBuilder& b) {
            tools::WriteRigidBodyRotator(b, PR_RIGID_BODY, {"scaled"});
            b.Label("scaled");
            tools::WriteScaledTorqueHeader(b, kScaleAt);
            // The torque being scaled is written straight after the scaling header, not under a
            // label of its own.
            tools::WriteVectorTorque(b, PT_CONSTANT, {0, 0, 3, 0});
        });
        ASSERT_TRUE(r.p);
        Field<float>(r.p, kScaleAt) = c.scale;
        Field<S_VECTOR4>(r.p, kMomentsAt) = {1, 1, 1, 0};
        S_VECTOR4 tau = {};
        S_PARTICLE_TORQUE* scaled = r.l.Get<S_PARTICLE_TORQUE>("scaled");
        // Apply is checked on its own first, with a zeroed sum so that only this torque shows in
        // it. The call does not count towards the step below, whose spin is 0.6 and not 1.2.
        scaled->Apply(r.l.Group(), r.p, &tau, 0.1f);
        EXPECT_EQ(tau.z, 3.0f * c.scale);
        r.Step(0.1f);
        // Unit moments: the spin grows by dt x torque.
        EXPECT_NEAR(r.Spin().z, c.spinZ, 1e-6f) << "scale " << c.scale;
    }
}

TEST(ParticleRotator, AlignToAWorldAxisTurnsTheFrameButSkipsADirectionAlongTheAxis)
{
    // The first case turns the frame as x turns onto y. In the other two the cross product of axis
    // and direction is zero, so the frame stays put. An opposite direction is therefore not
    // flipped here, unlike in the velocity alignment.
    struct SCase {
        tools::Vec4 axis, direction;
        float row0[3];
    } cases[] = {
        {{1, 0, 0, 0}, {0, 4, 0, 0}, {0, 1, 0}},   // a quarter turn about z
        {{0, 0, 1, 0}, {0, 0, 2, 0}, {1, 0, 0}},   // along the axis: no axis to turn about
        {{0, 0, 1, 0}, {0, 0, -2, 0}, {1, 0, 0}},  // against it: the same
    };
    for (const SCase& c : cases) {
        SRotating r;
        r.Build([&](CEffectImageBuilder& b) {
            tools::WriteAxisRotatorHeader(b, PR_ALIGN_AXIS_WORLD, c.axis);
            ConstantProvider(b, "field");
            ConstantField(b, "field", c.direction);
        });
        ASSERT_TRUE(r.p);
        r.Step(0.1f);
        ExpectRow(r.R(), 0, c.row0[0], c.row0[1], c.row0[2], "axis");
        // Normalising a zero cross product would give NaN, so a second row is checked for it too.
        EXPECT_FALSE(std::isnan(r.R().m[1][1]));
    }
}

TEST(ParticleRotator, PivotOffsetMovesTheTransformByThePivotThroughItsRotation)
{
    SRotating r;
    r.Build([](CEffectImageBuilder& b) {
        tools::WriteComposerRotatorHeader(b, PR_PIVOT_OFFSET);
        tools::WriteBehaviourHeader(b, 16, PR_NONE);
    });
    ASSERT_TRUE(r.p);
    S_MATRIX44& t = Field<S_MATRIX44>(r.p, kTransformAt);
    t = Translation(10, 0, 0);
    t.m[0][0] = 0;   // a quarter turn about z: x -> y
    t.m[0][1] = 1;
    t.m[1][0] = -1;
    t.m[1][1] = 0;
    // The rotation carries the pivot (2, 0, 0) to (0, 2, 0), so the translation goes from (10, 0,
    // 0) to (10, 2, 0). Adding the pivot unrotated would give x = 12 instead.
    Field<S_VECTOR4>(r.p, kPivotAt) = {2, 0, 0, 0};
    r.Step(0.1f);
    EXPECT_FLOAT_EQ(t.m[3][0], 10.0f);
    EXPECT_FLOAT_EQ(t.m[3][1], 2.0f);
}

TEST(ParticleRotator, RecordsBreakingALoadRuleAreRefused)
{
    struct SCase {
        const char* what;
        std::function<void(CEffectImageBuilder&)> write;
        bool accepted;
    } cases[] = {
        {"axis indexes 0..2", [](CEffectImageBuilder& b) { tools::WriteVelocityRotator(b, PR_ALIGN_VELOCITY, 0, 1, 2); },
         true},
        {"axis index 3", [](CEffectImageBuilder& b) { tools::WriteVelocityRotator(b, PR_ALIGN_VELOCITY, 3, 1, 2); },
         false},
        {"tertiary index 3",
         [](CEffectImageBuilder& b) { tools::WriteVelocityRotator(b, PR_FRAME_FROM_VELOCITY, 0, 1, 3); }, false},
        {"unknown rotator kind", [](CEffectImageBuilder& b) { tools::WriteBehaviourHeader(b, 16, 16); }, false},
        {"unknown torque kind",
         [](CEffectImageBuilder& b) {
             tools::WriteRigidBodyRotator(b, PR_RIGID_BODY_GYRO, {"t"});
             b.Label("t");
             // The rigid body record around it is well formed, so a refusal shows that validation
             // follows the label into the torque.
             tools::WriteVectorTorque(b, 12, {0, 0, 1, 0});
         },
         false},
        {"scale offset outside the particle",
         [](CEffectImageBuilder& b) {
             tools::WriteRigidBodyRotator(b, PR_RIGID_BODY, {"t"});
             b.Label("t");
             // The offset equals the record size, the first byte past the particle. A four-byte
             // float fits no later than 380.
             tools::WriteScaledTorqueHeader(b, int32_t(kRotRecord));
             tools::WriteVectorTorque(b, PT_CONSTANT, {0, 0, 1, 0});
         },
         false},
    };
    for (const SCase& c : cases) {
        // The image is assembled as in SRotating::Build but only validated, so a broken record is
        // never loaded or run.
        CParticleImage img;
        tools::S_QUAD_TEMPLATE_DESC t = QuadTemplate();
        t.nRecordSize = kRotRecord;
        QuadImage(img, RotatingGroup(), {}, t);
        img.At("mi");
        tools::WriteRotatorIntegrator(img.b, "rot");
        tools::WriteBehaviourHeader(img.b, 16, MI_NONE);
        img.At("rot");
        c.write(img.b);
        const std::vector<uint8_t> bytes = img.Bytes();
        // An empty result would mean that the image was not built, and its refusal would prove
        // nothing about the rule under test.
        ASSERT_FALSE(bytes.empty()) << c.what;
        EXPECT_EQ(ParticleGroup::Validate(bytes.data(), uint32_t(bytes.size()), 0) != 0, c.accepted) << c.what;
    }
}

}  // namespace CALYXO_TEST_FILE
