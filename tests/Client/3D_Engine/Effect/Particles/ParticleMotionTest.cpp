// Motion integrators and forces on writer-made records: no step at dt 0, gravity independent of
// mass, the stable drag that never reverses, the mass swirl along its axis, velocity derived
// from the inner step, the swirl with nothing across its axis, and the hooked row.
#include "ParticleFixture.h"

#include <cmath>

namespace CALYXO_TEST_FILE {

using namespace particles_test;

namespace {

// A quad group whose integrator is the first record after its program; forces follow as given.
struct SMotion {
    CParticleImage img;
    SLoaded l;
    // Stays null when the image fails to load, which is why each test asserts on it before
    // stepping.
    uint8_t* p = nullptr;

    // Writes a quad group with an empty setup program, places the integrator at label "mi", loads
    // the image and emits one particle. With no program step to fill the record, the particle's
    // fields are then written by hand.
    void Build(const std::function<void(CEffectImageBuilder&)>& writeIntegrator, float mass, float drag,
               const S_VECTOR4& velocity, float spring = 0.0f)
    {
        tools::S_PARTICLE_GROUP_DESC d = QuadGroup();
        d.integratorLabel = "mi";
        d.nLifeFlags = 0;
        // The spawn frame is a 64-byte matrix at offset 128, so the record has to be 192 bytes
        // long to hold it.
        d.entries[PE_SPAWN_FRAME] = 128;
        tools::S_QUAD_TEMPLATE_DESC t = QuadTemplate();
        t.nRecordSize = 192;
        QuadImage(img, d, {}, t);
        img.At("mi");
        writeIntegrator(img.b);
        Load(l, img);
        if (!l.ok)
            return;
        const S_MATRIX44 m = Identity();
        p = ParticleGroup::EmitParticle(l.Group(), nullptr, m, {0, 0, 0, 1}, nullptr, 0.0f);
        Field<S_VECTOR4>(p, 64) = {0, 0, 0, 1};
        Field<S_VECTOR4>(p, kVelocityAt) = velocity;
        Field<float>(p, kMassAt) = mass;
        Field<float>(p, kDragAt) = drag;
        Field<float>(p, kSpringAt) = spring;
        // Has to differ from the identity: the hooked-row test recognises the frame by its shift
        // of 100 along x.
        Field<S_MATRIX44>(p, 128) = Translation(100, 0, 0);
    }
    S_MOTION_INTEGRATOR* Integrator() { return l.Group()->Integrator(); }
    // Drives the integrator directly instead of going through the group's update, so a test sees
    // the effect of exactly one step of the given dt.
    void Step(float dt) { Integrator()->Step(l.Group(), p, dt); }
    S_VECTOR4 Velocity() { return Field<S_VECTOR4>(p, kVelocityAt); }
    S_VECTOR4 Position() { return Field<S_VECTOR4>(p, 64); }
};

// The integrator record comes first because Build has just set "mi" at this point. It refers to
// its forces by label, so both names must match the labels written below it.
void GravityAndDrag(CEffectImageBuilder& b, const tools::Vec4& g, int32_t dragKind)
{
    tools::WriteForcesIntegrator(b, {"gravity", "drag"});
    b.Label("gravity");
    tools::WriteVectorForce(b, FORCE_GRAVITY, g);
    b.Label("drag");
    tools::WritePlainForce(b, dragKind);
}

} // namespace

// Gravity and a drag of 1 both act on a moving particle here, so a step that ignored dt would show
// in the velocity.
TEST(ParticleMotion, ForcesDoNothingAtDtZero)
{
    SMotion m;
    m.Build([](CEffectImageBuilder& b) { GravityAndDrag(b, {0, -980, 0, 0}, FORCE_DRAG); }, 2.0f, 1.0f, {1, 2, 3, 0});
    ASSERT_TRUE(m.p);
    m.Step(0.0f);
    EXPECT_EQ(m.Velocity().y, 2.0f);
    EXPECT_EQ(m.Position().x, 0.0f);
}

TEST(ParticleMotion, GravityAcceleratesEqualMassesAlike)
{
    for (float mass : {2.0f, 5.0f}) {
        SMotion m;
        m.Build([](CEffectImageBuilder& b) { GravityAndDrag(b, {0, -980, 0, 0}, FORCE_DRAG); }, mass, 0.0f,
                {0, 0, 0, 0});
        ASSERT_TRUE(m.p);
        // Collects force, not acceleration: for mass 2 it receives -1960 and for mass 5 -4900. The
        // integrator divides by the mass, so both end at -980 * 0.5 = -490, and the position moves
        // by -490 * 0.5 = -245.
        S_VECTOR4 acc = {};
        S_PARTICLE_FORCE* gravity = m.l.Get<S_PARTICLE_FORCE>("gravity");
        gravity->Accumulate(m.l.Group(), m.p, &acc, 0.5f);
        EXPECT_EQ(acc.y, -980.0f * mass);
        m.Step(0.5f);
        EXPECT_FLOAT_EQ(m.Velocity().y, -490.0f) << mass;
        EXPECT_FLOAT_EQ(m.Position().y, -245.0f) << "semi-implicit: the new velocity moves it";
    }
}

TEST(ParticleMotion, StableDragNeverReversesTheVelocity)
{
    // The force is m k / (m + k dt) times the velocity, which leaves v m / (m + k dt). The second
    // row gives 4 * 2 / 2.5 = 3.2. The first gives 1 / 1001, where an undamped k v step would
    // overshoot to 1 - 1000 = -999.
    const struct {
        float mass, k, dt, v, after;
    } cases[] = {
        {1, 1000, 1, 1, 1.0f - 1000.0f / 1001.0f},
        {2, 1, 0.5f, 4, 4.0f - 0.5f / 2.0f * (2.0f / (2.0f + 0.5f)) * 4.0f},
    };
    for (const auto& c : cases) {
        SMotion m;
        m.Build([](CEffectImageBuilder& b) { GravityAndDrag(b, {0, 0, 0, 0}, FORCE_DRAG_STABLE); }, c.mass, c.k,
                {c.v, 0, 0, 0});
        ASSERT_TRUE(m.p);
        m.Step(c.dt);
        EXPECT_NEAR(m.Velocity().x, c.after, 1e-6f);
        EXPECT_GT(m.Velocity().x, 0.0f);
    }
    // At dt 0 the stable drag is the plain drag m k / m = k.
    SMotion m;
    m.Build([](CEffectImageBuilder& b) { GravityAndDrag(b, {0, 0, 0, 0}, FORCE_DRAG_STABLE); }, 2.0f, 3.0f,
            {1, 0, 0, 0});
    S_VECTOR4 acc = {};
    // The force is read directly, because a step of dt 0 would leave no change in the velocity to
    // measure.
    m.l.Get<S_PARTICLE_FORCE>("drag")->Accumulate(m.l.Group(), m.p, &acc, 0.0f);
    EXPECT_FLOAT_EQ(acc.x, -3.0f);
}

TEST(ParticleMotion, TheMassSwirlLeavesAVelocityAlongItsAxisAlone)
{
    const struct {
        S_VECTOR4 v;
        bool changes;
    } cases[] = {{{0, 3, 0, 0}, false}, {{1, 0, 0, 0}, true}};
    for (const auto& c : cases) {
        SMotion m;
        m.Build(
            [](CEffectImageBuilder& b) {
                tools::WriteForcesIntegrator(b, {"swirl"});
                b.Label("swirl");
                tools::WriteProviderForceHeader(b, FORCE_SWIRL_MASS);
                tools::WriteFieldProvider(b, 0, "axis");
                b.Label("axis");
                tools::WriteVectorField(b, VF_CONSTANT, {0, 1, 0, 0, 0, 1, 0, 0});
            },
            1.0f, 0.0f, c.v, 2.0f);
        ASSERT_TRUE(m.p);
        // The field can be activated only once Build has loaded the image, and it is done before
        // the step that uses it.
        S_VECTOR_FIELD::ActivateRecord(m.l.Get<S_VECTOR_FIELD>("axis"));
        m.Step(0.1f);
        const S_VECTOR4 v = m.Velocity();
        // Compared exactly, without tolerance: a velocity along the axis must come through the
        // step untouched, not merely close.
        const bool changed = v.x != c.v.x || v.y != c.v.y || v.z != c.v.z;
        EXPECT_EQ(changed, c.changes);
        EXPECT_NEAR(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z),
                    std::sqrt(c.v.x * c.v.x + c.v.y * c.v.y + c.v.z * c.v.z), 1e-5f)
            << "the swirl keeps the speed across the axis";
    }
}

TEST(ParticleMotion, TheSwirlLeavesAParticleWithNothingAcrossItsAxisWhereItIs)
{
    // At rest, along the axis, and under a zero axis the swirl has nothing to turn; a velocity
    // across the axis turns.
    const struct {
        S_VECTOR4 axis, v;
        bool changes;
    } cases[] = {
        {{0, 1, 0, 0}, {0, 0, 0, 0}, false},
        {{0, 1, 0, 0}, {0, 3, 0, 0}, false},
        {{0, 0, 0, 0}, {1, 0, 0, 0}, false},
        {{0, 1, 0, 0}, {1, 0, 0, 0}, true},
    };
    for (const auto& c : cases) {
        SMotion m;
        // The writer captures the case by reference, which holds because Build calls it before
        // returning.
        m.Build(
            [&](CEffectImageBuilder& b) {
                tools::WriteForcesIntegrator(b, {"swirl"});
                b.Label("swirl");
                tools::WriteProviderForceHeader(b, FORCE_SWIRL);
                tools::WriteFieldProvider(b, 0, "axis");
                b.Label("axis");
                tools::WriteVectorField(b, VF_CONSTANT, {c.axis.x, c.axis.y, c.axis.z, 0, c.axis.x, c.axis.y, c.axis.z, 0});
            },
            1.0f, 0.0f, c.v, 2.0f);
        ASSERT_TRUE(m.p);
        S_VECTOR_FIELD::ActivateRecord(m.l.Get<S_VECTOR_FIELD>("axis"));
        m.Step(0.1f);
        const S_VECTOR4 v = m.Velocity(), x = m.Position();
        // Checked apart from the comparison below, since a NaN differs from everything and would
        // pass as a change in the last case. Normalising a zero vector is the kind of step that
        // would produce one.
        EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w));
        EXPECT_TRUE(std::isfinite(x.x) && std::isfinite(x.y) && std::isfinite(x.z));
        const bool changed = v.x != c.v.x || v.y != c.v.y || v.z != c.v.z;
        EXPECT_EQ(changed, c.changes);
    }
}

// The inner record streams a constant velocity of 2 along x. Over 0.5 it moves the particle from 0
// to 1, and the wrapper derives (1 - 0) / 0.5 = 2. The starting 7s are a marker: they survive dt
// 0, where that division has no answer.
TEST(ParticleMotion, DerivedVelocityFollowsTheInnerStepAndSkipsTinySteps)
{
    SMotion m;
    m.Build(
        [](CEffectImageBuilder& b) {
            // The wrapper is given no label for its inner integrator, so the inner record is
            // written straight after it.
            tools::WriteWrappingIntegrator(b, MI_DERIVE_VELOCITY);
            tools::WriteStreamIntegrator(b, MI_EXPR_VELOCITY, tools::Op("VecMake", {tools::Sub(tools::Const(2)), tools::Sub(tools::Const(0)), tools::Sub(tools::Const(0)), tools::Float(0)}));
        },
        1.0f, 0.0f, {7, 7, 7, 7});
    ASSERT_TRUE(m.p);
    m.Step(0.0f);
    EXPECT_EQ(m.Velocity().x, 7.0f) << "dt 0: only the inner step";
    m.Step(0.5f);
    EXPECT_FLOAT_EQ(m.Position().x, 1.0f);
    EXPECT_FLOAT_EQ(m.Velocity().x, 2.0f);
}

namespace {
// Global because the callback is a plain function pointer and can carry no state of its own.
int g_Calls = 0;
void Callback(S_PARTICLE_GROUP*, uint8_t* p, float) { ++g_Calls; }
} // namespace

TEST(ParticleMotion, TheHookedRowRunsTheOwnStepThenTheCallback)
{
    SMotion m;
    m.Build(
        [](CEffectImageBuilder& b) {
            tools::WriteWrappingIntegrator(b, MI_WORLD_FROM_FRAME);
            // An inner integrator of kind none moves nothing, so the whole change in position
            // comes from the frame.
            tools::WriteBehaviourHeader(b, 16, MI_NONE);
        },
        1.0f, 0.0f, {0, 0, 0, 0});
    ASSERT_TRUE(m.p);
    // Entry 6 and 9 share offset 64 in this group; the frame translates by 100 along x.
    SetParticleMotionCallback(2, &Callback);
    // Selects callback 2, registered just above, for this group's integrator.
    ParticleGroup::SetActivation(m.l.Group(), 2, 0);
    g_Calls = 0;
    // The frame takes x from 1 to 101. As the result lands on the same offset it was read from,
    // the second step starts at 101 and reaches 201.
    Field<S_VECTOR4>(m.p, 64) = {1, 0, 0, 1};
    m.Step(0.1f);
    EXPECT_EQ(g_Calls, 1);
    EXPECT_EQ(m.Position().x, 101.0f) << "kind 5's own step ran first";
    // Only the hook is taken off while the callback stays registered, so the unchanged count shows
    // that the hook decides whether it is called.
    S_MOTION_INTEGRATOR::SetHooked(m.Integrator(), false);
    m.Step(0.1f);
    EXPECT_EQ(g_Calls, 1) << "plain kind 5 again";
    EXPECT_EQ(m.Position().x, 201.0f);
    // The registration belongs to no group and would outlast this test, so it is cleared for those
    // that follow.
    SetParticleMotionCallback(2, nullptr);
}

}  // namespace CALYXO_TEST_FILE
