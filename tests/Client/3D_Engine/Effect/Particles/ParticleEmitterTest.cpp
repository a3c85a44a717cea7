// Emitters on writer-made records: whole and fractional rates with scripted random draws, the
// clamp of rates that are not finite or huge, bursts by their flags and through command 5, start
// frames without a draw, the texture-index command, and the shared axis rotation.
#include "ParticleFixture.h"

#include "Client/3D_Engine/Effect/EffectExpression.h"
#include "Client/3D_Engine/Effect/EffectValue.h"

#include <cmath>
#include <limits>

namespace CALYXO_TEST_FILE {

using namespace particles_test;

namespace {

// Holds an emitter and the group it feeds. Build has to run before Emit or LiveCount, which work
// on the loaded image.
struct SEmitter {
    CParticleImage img;
    SLoaded l;

    // more writes the records the emitter's other links name, after its rate.
    void Build(float rate, tools::S_PARTICLE_EMITTER_DESC e = {}, uint32_t perBlock = 64,
               void (*more)(CParticleImage&) = nullptr)
    {
        // One block of perBlock particles limits the group: with 16, even an infinite rate emits
        // only 16.
        tools::S_PARTICLE_GROUP_DESC d = QuadGroup();
        d.nBlockA = 1;
        d.nBlockB = perBlock;
        QuadImage(img, d, {{SETUP_ITEM, 0}, {SETUP_PLACE, 1}, {SETUP_VELOCITY, 2}});
        // Names the position of the record written next; the name is looked up again for
        // validation after loading.
        img.At("emitter");
        e.group = "group";
        e.rate = "rate";
        tools::WriteParticleEmitter(img.b, e);
        ConstParam(img, "rate", rate);
        // Extra records have to be written before Load, which takes the finished image.
        if (more)
            more(img);
        Load(l, img);
        // ASSERT_NE returns from the enclosing function on failure, so Build has to return void.
        ASSERT_NE(ValidateParticleEmitter(l.image, l.size, uint32_t(l.at.at("emitter"))), 0u);
        S_PARTICLE_EMITTER::ClearRunTime(l.Emitter());
        S_PARTICLE_EMITTER::Reset(l.Emitter());
    }
    // The placement arguments are fixed because the tests that call this look only at how many
    // particles were emitted.
    uint32_t Emit()
    {
        return S_PARTICLE_EMITTER::Emit(l.Emitter(), Identity(), {1, 2, 3, 1}, {0, 0, 0, 0}, S_EVAL_CONTEXT{}, nullptr,
                                        0.0f);
    }
    size_t LiveCount() { return Live(l.Group()).size(); }
};

class ParticleEmitterTest : public ::testing::Test {
protected:
    // Runs even when an ASSERT ends the test early, so a scripted sequence never leaks into the
    // next test.
    void TearDown() override { CRandomScript::Uninstall(); }
};

} // namespace

TEST_F(ParticleEmitterTest, AWholeRateEmitsExactlyThatManyWhateverTheDraw)
{
    // The lowest, a middle and the highest draw: with no fraction in the rate, none of them may
    // add or drop a particle.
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
    // Multiplying before dividing keeps the integer steps even: 0, 330, 661 and so on up to 32767.
    for (int i = 0; i < 100; ++i)
        draws.push_back(i * 32767 / 99);
    CRandomScript::Install(draws);
    SEmitter e;
    // Room for 200 particles, so a full group cannot hold the total down.
    e.Build(0.25f, {}, 200);
    uint32_t total = 0;
    for (int i = 0; i < 100; ++i)
        total += e.Emit();
    // A quarter of 100 draws is 25; one either way allows for how the draws fall around the
    // threshold.
    EXPECT_GE(total, 24u);
    EXPECT_LE(total, 26u);
}

TEST_F(ParticleEmitterTest, RatesThatAreNotFiniteOrTooLargeAreClampedAndStopAtAFullGroup)
{
    // A NaN or negative rate gives nothing. The 16 is the group's capacity, reached because the
    // clamped rate is still at least that large, while a rate of 2 passes unchanged.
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

TEST_F(ParticleEmitterTest, EveryEmissionTakesOneDrawWhateverItsRate)
{
    // The fraction's draw is taken before the rate is looked at, so emitters whose rate is zero,
    // negative or not a number still move the shared random sequence on, one draw per emission.
    const float rates[] = {-5.0f, 0.0f, -0.0f, std::numeric_limits<float>::quiet_NaN(), 0.75f};
    for (const float rate : rates) {
        // With the highest draw even the 0.75 rate emits nothing, so all the rates share one
        // expected count.
        CRandomScript::Install({32767});
        SEmitter e;
        e.Build(rate, {}, 16);
        // Counted after Build, so draws made during the setup would not matter.
        const int before = CRandomScript::Calls();
        EXPECT_EQ(e.Emit(), 0u) << rate;
        EXPECT_EQ(CRandomScript::Calls() - before, 1) << rate;
    }
}

TEST_F(ParticleEmitterTest, BurstsPlaceTheirParticlesAndVelocitiesByTheirFlags)
{
    const S_VECTOR4 at = {7, 8, 9, 1};
    const S_MATRIX44 m = Translation(4, 5, 6);
    const S_VECTOR4 v = {0, 5, 0, 0};
    const S_MATRIX44 vm = Translation(1, 0, -2);
    enum EFirst { NONE, POSITION, MATRIX };
    enum ESecond { NO_VELOCITY, VELOCITY, VELOCITY_MATRIX };
    // Flags and pointers are chosen separately, so a row can set a flag with nothing behind it, or
    // pass a pointer whose flag is missing. Bit 1 selects a position, 2 a matrix, 4 a velocity and
    // 8 a velocity matrix. Where expected is 0 the position and velocity are not looked at.
    const struct {
        const char* what;
        uint32_t flags;
        uint32_t count;
        EFirst first;
        ESecond second;
        size_t expected;
        S_VECTOR4 position;
        S_VECTOR4 velocity;
    } cases[] = {
        {"no position or matrix flag", 0, 5, POSITION, NO_VELOCITY, 0, {}, {}},
        {"a velocity flag alone", 4, 5, POSITION, VELOCITY, 0, {}, {}},
        {"at a position", 1, 5, POSITION, NO_VELOCITY, 5, {7, 8, 9, 1}, {}},
        {"at a matrix", 2, 2, MATRIX, NO_VELOCITY, 2, {4, 5, 6, 1}, {}},
        {"at a position with a velocity", 1 | 4, 3, POSITION, VELOCITY, 3, {7, 8, 9, 1}, {0, 5, 0, 0}},
        {"at a matrix with a velocity", 2 | 4, 3, MATRIX, VELOCITY, 3, {4, 5, 6, 1}, {0, 5, 0, 0}},
        {"with a velocity matrix's translation row", 1 | 8, 2, POSITION, VELOCITY_MATRIX, 2, {7, 8, 9, 1}, {1, 0, -2, 0}},
        {"the velocity wins over a velocity matrix", 1 | 4 | 8, 2, POSITION, VELOCITY, 2, {7, 8, 9, 1}, {0, 5, 0, 0}},
        {"a count of 0", 1, 0, POSITION, NO_VELOCITY, 0, {}, {}},
        {"no position behind the flag", 1, 5, NONE, NO_VELOCITY, 0, {}, {}},
        {"no matrix behind the flag", 2, 5, NONE, NO_VELOCITY, 0, {}, {}},
        {"no velocity behind the flag", 1 | 4, 5, POSITION, NO_VELOCITY, 0, {}, {}},
        {"no velocity matrix behind the flag", 1 | 8, 5, POSITION, NO_VELOCITY, 0, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CRandomScript::Install({0});
        SEmitter e;
        // A rate of 1 makes the number of particles equal to the burst's count.
        e.Build(1.0f);
        S_PARTICLE_BURST b = {};
        b.nCount = c.count;
        b.nFlags = c.flags;
        // The cast to const void* gives the branches a common type, since a vector and a matrix
        // pointer have none. The same slot carries either one, and the flags tell which.
        b.pFirst = c.first == POSITION ? static_cast<const void*>(&at) : c.first == MATRIX ? &m : nullptr;
        b.pSecond = c.second == VELOCITY ? static_cast<const void*>(&v) : c.second == VELOCITY_MATRIX ? &vm : nullptr;
        // The return value and the live particles are checked separately, so a burst cannot report
        // particles it did not place.
        EXPECT_EQ(S_PARTICLE_EMITTER::Burst(e.l.Emitter(), b), c.expected);
        const std::vector<uint8_t*> live = Live(e.l.Group());
        ASSERT_EQ(live.size(), c.expected);
        for (uint8_t* p : live) {
            // The position is read at byte 64 of the particle, so this has to follow any change to
            // the fixture's particle layout.
            const S_VECTOR4 got = Field<S_VECTOR4>(p, 64);
            const S_VECTOR4 vel = Field<S_VECTOR4>(p, kVelocityAt);
            EXPECT_EQ(got.x, c.position.x);
            EXPECT_EQ(got.y, c.position.y);
            EXPECT_EQ(got.z, c.position.z);
            // Rows without a velocity expect exactly 0 here, not whatever the particle's memory
            // held.
            EXPECT_EQ(vel.x, c.velocity.x);
            EXPECT_EQ(vel.y, c.velocity.y);
            EXPECT_EQ(vel.z, c.velocity.z);
        }
        // Checked for the refused bursts as well as for those that emitted.
        EXPECT_EQ(e.l.Emitter()->nEmission, 0u) << "no emission state outlives the call";
    }
}

TEST_F(ParticleEmitterTest, BurstsEmitTheRateForEachOfTheirCount)
{
    // Each of the count is an emission: a rate of 2 gives two particles apiece.
    CRandomScript::Install({0});
    SEmitter e;
    e.Build(2.0f);
    const S_VECTOR4 at = {0, 0, 0, 1};
    // In order: count, flags, first and second pointer. Three emissions at rate 2 give 6
    // particles.
    S_PARTICLE_BURST b = {3, 1, &at, nullptr};
    EXPECT_EQ(S_PARTICLE_EMITTER::Burst(e.l.Emitter(), b), 6u);
    EXPECT_EQ(e.LiveCount(), 6u);
}

TEST_F(ParticleEmitterTest, CommandFiveBurstsTheRecordItsArgumentAddresses)
{
    CRandomScript::Install({0});
    SEmitter e;
    e.Build(1.0f);
    const S_VECTOR4 at = {1, 2, 3, 1};
    S_PARTICLE_BURST b = {4, 1, &at, nullptr};
    // The argument is the record's address as an integer, so the record has to be alive during the
    // call.
    S_PARTICLE_EMITTER::Command(e.l.Emitter(), 5, reinterpret_cast<uintptr_t>(&b));
    EXPECT_EQ(e.LiveCount(), 4u);
    S_PARTICLE_EMITTER::Command(e.l.Emitter(), 5, 0);
    EXPECT_EQ(e.LiveCount(), 4u) << "a null record does nothing";
    // Operations without a meaning here do nothing, whatever they address.
    for (uint32_t op : {0u, 2u, 3u, 4u, 7u, 0xFFu})
        S_PARTICLE_EMITTER::Command(e.l.Emitter(), op, reinterpret_cast<uintptr_t>(&b));
    EXPECT_EQ(e.LiveCount(), 4u);
}

TEST_F(ParticleEmitterTest, PicksDrawOnlyWithARange)
{
    CRandomScript::Install({7});
    SEmitter e;
    // The frame range keeps its default, while the texture range of 4 makes its pick depend on a
    // draw.
    tools::S_PARTICLE_EMITTER_DESC d;
    d.nFrameBase = 5;
    d.nTextureBase = 2;
    d.nTextureRange = 4;
    e.Build(1.0f, d);
    const int before = CRandomScript::Calls();
    EXPECT_EQ(e.l.Emitter()->PickStartFrame(), 5);
    EXPECT_EQ(CRandomScript::Calls(), before) << "range 0 draws nothing";
    // The scripted draw of 7 gives 2 + 3 = 5.
    EXPECT_EQ(e.l.Emitter()->PickTextureIndex(), 2 + 7 % 4);
    S_EFFECT_VALUE v = {};
    v.nId = 14;
    v.nValue = 9;
    S_PARTICLE_EMITTER::Command(e.l.Emitter(), 6, reinterpret_cast<uintptr_t>(&v));
    // Had the range of 4 survived the command, the same draw would give 9 + 3 = 12.
    EXPECT_EQ(e.l.Emitter()->PickTextureIndex(), 9) << "base set, range cleared";
}

TEST(MatrixRotationAxis, AnAxisOfAnyLengthTurnsAsItsUnitDirection)
{
    // Without normalising, the axis of length 2 would stretch the result, so both lengths must
    // give the same rows.
    for (float len : {1.0f, 2.0f}) {
        S_MATRIX44 r;
        // The last two arguments are the cosine and sine, here of a quarter turn about Y, which
        // carries X to -Z.
        MatrixRotationAxis(&r, {0, len, 0, 0}, 0.0f, 1.0f);
        // (1, 0, 0) as a row vector times r.
        EXPECT_NEAR(r.m[0][0], 0.0f, 1e-6f) << len;
        EXPECT_NEAR(r.m[0][1], 0.0f, 1e-6f);
        EXPECT_NEAR(r.m[0][2], -1.0f, 1e-6f);
    }
}

TEST_F(ParticleEmitterTest, AZeroRotationAxisTurnsNothing)
{
    // The axis itself, for a quarter and a half turn: the identity, not a matrix of NaN.
    for (float angle : {1.5707964f, 3.1415927f}) {
        S_MATRIX44 r;
        // A zero axis has no direction, and dividing by its length would fill the matrix with NaN.
        MatrixRotationAxis(&r, {0, 0, 0, 0}, std::cos(angle), std::sin(angle));
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                EXPECT_EQ(r.m[i][j], i == j ? 1.0f : 0.0f) << angle << " " << i << j;
    }
    // An emitter whose rotation-axis volume is the point at the origin turns its particles by
    // nothing whatever its angle.
    tools::S_PARTICLE_EMITTER_DESC d;
    // These are only names; the records behind them are written by the function passed to Build.
    d.axisVolume = "axis";
    d.angle = "angle";
    SEmitter e;
    // The lambda captures nothing, because Build takes a plain function pointer.
    e.Build(1.0f, d, 64, [](CParticleImage& img) {
        img.At("axis");
        tools::WriteEmitterVolume(img.b, EV_POINT, tools::IdentityMat44().data(), {});
        // The angle is not zero, so the identity expected below must come from the axis.
        ConstParam(img, "angle", 2.0f);
    });
    S_MATRIX44 r;
    e.l.Emitter()->SampleRotation(&r);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(r.m[i][j], i == j ? 1.0f : 0.0f) << i << j;
}

}  // namespace CALYXO_TEST_FILE
