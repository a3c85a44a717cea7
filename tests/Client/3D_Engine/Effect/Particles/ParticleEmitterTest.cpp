// Emitters on writer-made records: whole and fractional rates with scripted random draws, the
// clamp of rates that are not finite or huge, bursts by their flags, start frames without a
// draw, the texture-index command, and the shared axis rotation.
#include "ParticleFixture.h"

#include "Client/3D_Engine/Effect/EffectExpression.h"
#include "Client/3D_Engine/Effect/EffectValue.h"

#include <limits>

using namespace particles_test;

namespace {

struct SEmitter {
    CParticleImage img;
    SLoaded l;

    void Build(float rate, tools::S_PARTICLE_EMITTER_DESC e = {}, uint32_t perBlock = 64)
    {
        tools::S_PARTICLE_GROUP_DESC d = QuadGroup();
        d.nBlockA = 1;
        d.nBlockB = perBlock;
        QuadImage(img, d, {{SETUP_ITEM, 0}, {SETUP_PLACE, 1}, {SETUP_VELOCITY, 2}});
        img.At("emitter");
        e.group = "group";
        e.rate = "rate";
        tools::WriteParticleEmitter(img.b, e);
        ConstParam(img, "rate", rate);
        Load(l, img);
        ASSERT_NE(ValidateParticleEmitter(l.image, l.size, uint32_t(l.at.at("emitter"))), 0u);
        S_PARTICLE_EMITTER::ClearRunTime(l.Emitter());
        S_PARTICLE_EMITTER::Reset(l.Emitter());
    }
    uint32_t Emit()
    {
        return S_PARTICLE_EMITTER::Emit(l.Emitter(), Identity(), {1, 2, 3, 1}, {0, 0, 0, 0}, S_EVAL_CONTEXT{}, nullptr,
                                        0.0f);
    }
    size_t LiveCount() { return Live(l.Group()).size(); }
};

class ParticleEmitterTest : public ::testing::Test {
protected:
    void TearDown() override { CRandomScript::Uninstall(); }
};

} // namespace

TEST_F(ParticleEmitterTest, AWholeRateEmitsExactlyThatManyWhateverTheDraw)
{
    CRandomScript::Install({0, 16384, 32767});
    SEmitter e;
    e.Build(3.0f);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(e.Emit(), 3u);
    EXPECT_EQ(e.LiveCount(), 18u);
}

TEST_F(ParticleEmitterTest, AQuarterRateEmitsOneInAboutFourCalls)
{
    // Draws spread evenly over 0..32767.
    std::vector<int> draws;
    for (int i = 0; i < 100; ++i)
        draws.push_back(i * 32767 / 99);
    CRandomScript::Install(draws);
    SEmitter e;
    e.Build(0.25f, {}, 200);
    uint32_t total = 0;
    for (int i = 0; i < 100; ++i)
        total += e.Emit();
    EXPECT_GE(total, 24u);
    EXPECT_LE(total, 26u);
}

TEST_F(ParticleEmitterTest, RatesThatAreNotFiniteOrTooLargeAreClampedAndStopAtAFullGroup)
{
    const struct {
        float rate;
        uint32_t emitted;
    } cases[] = {{-5.0f, 0}, {0.0f, 0}, {std::numeric_limits<float>::quiet_NaN(), 0},
                 {std::numeric_limits<float>::infinity(), 16}, {1e30f, 16}, {2.0f, 2}};
    for (const auto& c : cases) {
        CRandomScript::Install({16384});
        SEmitter e;
        e.Build(c.rate, {}, 16);
        EXPECT_EQ(e.Emit(), c.emitted) << c.rate;
    }
}

TEST_F(ParticleEmitterTest, BurstsActOnlyWithAPositionOrMatrixFlag)
{
    const S_VECTOR4 at = {7, 8, 9, 1};
    const struct {
        uint32_t flags;
        uint32_t count;
        size_t expected;
    } cases[] = {{0, 5, 0}, {1, 5, 5}, {2, 2, 2}};
    for (const auto& c : cases) {
        CRandomScript::Install({0});
        SEmitter e;
        e.Build(1.0f);
        const S_MATRIX44 m = Translation(7, 8, 9);
        S_PARTICLE_BURST b = {};
        b.nCount = c.count;
        b.nFlags = c.flags;
        b.pPosition = &at;
        b.pMatrix = &m;
        EXPECT_EQ(S_PARTICLE_EMITTER::Burst(e.l.Emitter(), b, S_EVAL_CONTEXT{}), c.expected);
        for (uint8_t* p : Live(e.l.Group())) {
            EXPECT_EQ(Field<S_VECTOR4>(p, 64).x, 7.0f);
            EXPECT_EQ(Field<S_VECTOR4>(p, kVelocityAt).x, 0.0f) << "zero velocity";
        }
    }
}

TEST_F(ParticleEmitterTest, BurstsWithAVelocityHandItToEveryParticle)
{
    CRandomScript::Install({0});
    SEmitter e;
    e.Build(1.0f);
    const S_VECTOR4 at = {0, 0, 0, 1};
    const S_VECTOR4 v = {0, 5, 0, 0};
    S_PARTICLE_BURST b = {};
    b.nCount = 3;
    b.nFlags = 1 | 4;
    b.pPosition = &at;
    b.pVelocity = &v;
    EXPECT_EQ(S_PARTICLE_EMITTER::Burst(e.l.Emitter(), b, S_EVAL_CONTEXT{}), 3u);
    for (uint8_t* p : Live(e.l.Group()))
        EXPECT_EQ(Field<S_VECTOR4>(p, kVelocityAt).y, 5.0f);
    EXPECT_EQ(e.l.Emitter()->nEmission, 0u) << "no emission state outlives the call";
}

TEST_F(ParticleEmitterTest, PicksDrawOnlyWithARange)
{
    CRandomScript::Install({7});
    SEmitter e;
    tools::S_PARTICLE_EMITTER_DESC d;
    d.nFrameBase = 5;
    d.nTextureBase = 2;
    d.nTextureRange = 4;
    e.Build(1.0f, d);
    const int before = CRandomScript::Calls();
    EXPECT_EQ(e.l.Emitter()->PickStartFrame(), 5);
    EXPECT_EQ(CRandomScript::Calls(), before) << "range 0 draws nothing";
    EXPECT_EQ(e.l.Emitter()->PickTextureIndex(), 2 + 7 % 4);
    S_EFFECT_VALUE v = {};
    v.nId = 14;
    v.nValue = 9;
    S_PARTICLE_EMITTER::Command(e.l.Emitter(), 6, &v);
    EXPECT_EQ(e.l.Emitter()->PickTextureIndex(), 9) << "base set, range cleared";
}

TEST(MatrixRotationAxis, AnAxisOfAnyLengthTurnsAsItsUnitDirection)
{
    for (float len : {1.0f, 2.0f}) {
        S_MATRIX44 r;
        MatrixRotationAxis(&r, {0, len, 0, 0}, 0.0f, 1.0f);
        // (1, 0, 0) as a row vector times r.
        EXPECT_NEAR(r.m[0][0], 0.0f, 1e-6f) << len;
        EXPECT_NEAR(r.m[0][1], 0.0f, 1e-6f);
        EXPECT_NEAR(r.m[0][2], -1.0f, 1e-6f);
    }
}
