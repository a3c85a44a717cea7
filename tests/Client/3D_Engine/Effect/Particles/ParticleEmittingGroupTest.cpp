// Emitting particle groups on writer-made images: a spawner's rate and carry, children spread
// over the step behind a moving particle, end-of-emission removal, orphans purged or living on,
// and the load rules of the emitting records.
#include "ParticleFixture.h"

#include <algorithm>
#include <cstring>

namespace CALYXO_TEST_FILE {

using namespace particles_test;

namespace {

// The emitting particle (record 368): its frame block at 80 (position row at 144, moved by a
// forces integrator without forces), age 304, life 308, one spawner state at 316, velocity 336,
// mass 352.
constexpr uint32_t kParentRecord = 368;
constexpr uint32_t kFramePositionAt = 144;
constexpr uint32_t kParentLifeAt = 308;
constexpr uint32_t kRateAt = 320;
constexpr uint32_t kParentVelocityAt = 336;
constexpr uint32_t kParentMassAt = 352;
// The child particle adds its link after the quad fields.
constexpr uint32_t kChildRecord = 144;
constexpr int32_t kLinkAt = 128;

struct SEmitting {
    uint32_t spawnerFlags = 1;      // rate x dt
    float rate = 2.5f;
    uint32_t parentLife = 0;        // life flags of the emitting group
    float parentLifeTime = 1000.0f;
    uint32_t childLife = 0;
    int32_t stateIndex = 0;
    int32_t templateStates = 1;
    bool selfTarget = false;
    bool layFrame = true;   // the program starts the emitting state and the frame block
    bool integratorInFrame = false; // the integrator's record lies in the template's frame block

    CParticleImage img;
    SLoaded l;

    void Write()
    {
        tools::S_EMITTER_GROUP_DESC d;
        d.common.templateLabel = "ptemplate";
        d.common.programLabel = "pprogram";
        d.common.entries[PE_WORLD_POSITION] = kFramePositionAt;
        d.common.entries[PE_LOCAL_POSITION] = kFramePositionAt;
        d.common.entries[PE_VELOCITY] = kParentVelocityAt;
        d.common.entries[PE_MASS] = kParentMassAt;
        // Life and mass come from the template through the two scalar sizes.
        d.common.entries[PE_SCALAR_SIZE] = kParentLifeAt;
        d.common.entries[PE_SCALAR_SIZE + 1] = kParentMassAt;
        d.integratorLabel = "pmi";
        d.nLifeFlags = parentLife;
        d.spawnerLabels = {"spawner"};
        d.childLabels = {"child"};
        img.At("parent");
        tools::WriteEmitterGroup(img.b, d);
        img.At("ptemplate");
        std::vector<float> rates(size_t(templateStates), rate);
        tools::CEffectImageBuilder parentTemplate;
        tools::WriteEmitterTemplate(parentTemplate, kParentRecord, rates, {{kParentLifeAt, parentLifeTime}, {kParentMassAt, 1.0f}});
        const std::vector<uint8_t> tmpl = parentTemplate.Finish();
        // The frame block at 80 holds zeros in the file: read as an integrator record it is one
        // of the forces kind with no forces, until the group starts its frame as identity.
        const size_t split = integratorInFrame ? 80 : tmpl.size();
        img.b.Bytes(tmpl.data(), split);
        if (integratorInFrame)
            img.At("pmi");
        img.b.Bytes(tmpl.data() + split, tmpl.size() - split);
        img.At("pprogram");
        std::vector<std::pair<int16_t, int16_t>> program = {{SETUP_SCALE, 2}, {SETUP_PLACE, 0}};
        if (layFrame)
            program.insert(program.begin(), {SETUP_ITEM, 2});
        tools::WriteParticleProgram(img.b, program);
        if (!integratorInFrame) {
            img.At("pmi");
            tools::WriteForcesIntegrator(img.b, {});
        }
        img.At("spawner");
        tools::S_SPAWNER_DESC s;
        s.nFlags = spawnerFlags;
        s.nStateIndex = stateIndex;
        s.group = "parent";
        s.targets = {"target"};
        tools::WriteSpawner(img.b, s);
        img.At("target");
        tools::S_PARTICLE_EMITTER_DESC e;
        e.group = selfTarget ? "parent" : "child";
        e.rate = "one";
        tools::WriteParticleEmitter(img.b, e);
        ConstParam(img, "one", 1.0f);
        tools::S_PARTICLE_GROUP_DESC c = QuadGroup("cprogram");
        c.nLifeFlags = childLife;
        c.nBlockB = 64;
        c.entries[PE_LINK] = kLinkAt;
        img.At("child");
        tools::WriteParticleGroup(img.b, c);
        img.At("template");
        tools::S_QUAD_TEMPLATE_DESC t = QuadTemplate();
        t.nRecordSize = kChildRecord;
        tools::WriteQuadTemplate(img.b, t);
        img.At("cprogram");
        tools::WriteParticleProgram(img.b, {{SETUP_ITEM, 0}, {SETUP_PLACE, 0}, {SETUP_LINK_SOURCE, 0}});
    }
    bool Build()
    {
        Write();
        Load(l, img, {"parent"});
        return l.ok;
    }
    S_PARTICLE_GROUP* Parent() { return l.Group("parent"); }
    S_PARTICLE_GROUP* Child() { return l.Group("child"); }
    uint8_t* EmitParent(const S_VECTOR4& velocity = {0, 0, 0, 0})
    {
        uint8_t* p = ParticleGroup::EmitParticle(Parent(), nullptr, Identity(), {0, 0, 0, 1}, nullptr, 0.0f);
        if (p)
            Field<S_VECTOR4>(p, kParentVelocityAt) = velocity;
        return p;
    }
    void Update(float dt) { ParticleGroup::Update(Parent(), dt, true, nullptr); }
};

} // namespace

TEST(ParticleEmittingGroup, RateTimesDtEmitsTheFirstChildAtThe24thUpdateAndKeepsTheFraction)
{
    SEmitting e;
    ASSERT_TRUE(e.Build());
    ASSERT_TRUE(e.EmitParent());
    const float dt = 1.0f / 60.0f;
    int first = 0;
    for (int update = 1; update <= 240; ++update) {
        e.Update(dt);
        if (!first && ParticleGroup::LiveCount(e.Child()) > 0)
            first = update;
    }
    EXPECT_EQ(first, 24);
    // 2.5 a second over four seconds.
    EXPECT_EQ(ParticleGroup::LiveCount(e.Child()), 10u);
    // Every child links to the emitting particle's frame, which counts them.
    uint8_t* parent = Live(e.Parent()).at(0);
    EXPECT_EQ(Field<int32_t>(parent, 88), 11);
}

TEST(ParticleEmittingGroup, ANegativeTotalKeepsOnlyItsFractionAsTheCarry)
{
    // Per update: -1.5 at the emission and at the first update, then 1.6. The count is the total
    // truncated toward zero and the carry what is left, so the negative totals leave no debt
    // and the 1.6 emits a child at once.
    SEmitting e;
    e.spawnerFlags = 0;
    e.rate = -1.5f;
    ASSERT_TRUE(e.Build());
    uint8_t* parent = e.EmitParent();
    ASSERT_TRUE(parent);
    e.Update(1.0f / 60.0f);
    const float carry = Field<float>(parent, kRateAt + 4);
    EXPECT_GT(carry, -1.0f);
    EXPECT_LE(carry, 0.0f);
    EXPECT_EQ(ParticleGroup::LiveCount(e.Child()), 0u);
    Field<float>(parent, kRateAt) = 1.6f;
    e.Update(1.0f / 60.0f);
    EXPECT_EQ(ParticleGroup::LiveCount(e.Child()), 1u);
}

TEST(ParticleEmittingGroup, SpreadChildrenGetDifferentTimesAndLieBehindTheMovingParticle)
{
    SEmitting e;
    e.spawnerFlags = 0x40;   // per update, spread over the step
    e.rate = 5.0f;
    ASSERT_TRUE(e.Build());
    ASSERT_TRUE(e.EmitParent({60, 0, 0, 0}));
    // A rate per update also spawns at the emission itself: five children at the origin.
    const std::vector<uint8_t*> atEmission = Live(e.Child());
    ASSERT_EQ(atEmission.size(), 5u);
    e.Update(0.1f);
    std::vector<uint8_t*> children;
    for (uint8_t* c : Live(e.Child()))
        if (std::find(atEmission.begin(), atEmission.end(), c) == atEmission.end())
            children.push_back(c);
    ASSERT_EQ(children.size(), 5u);
    std::vector<float> xs, ages;
    for (uint8_t* c : children) {
        xs.push_back(Field<S_VECTOR4>(c, 64).x);
        ages.push_back(Field<float>(c, 92));
    }
    std::sort(xs.begin(), xs.end());
    std::sort(ages.begin(), ages.end());
    // The particle reached x = 6; children of time t lie 60 t behind it.
    const float expectedX[5] = {1.2f, 2.4f, 3.6f, 4.8f, 6.0f};
    const float expectedAge[5] = {0.0f, 0.02f, 0.04f, 0.06f, 0.08f};
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(xs[size_t(i)], expectedX[i], 1e-4f) << i;
        EXPECT_NEAR(ages[size_t(i)], expectedAge[i], 1e-6f) << i;
    }
}

TEST(ParticleEmittingGroup, EndOfEmissionRemovesAParticleWhoseRatesFellAway)
{
    struct SCase {
        float rate;
        uint32_t lifeFlags;
        uint32_t alive;
    } cases[] = {
        {0.001f, kLifeEndOfEmission, 0}, {1.0f, kLifeEndOfEmission, 1}, {0.001f, 0, 1},
    };
    for (const SCase& c : cases) {
        SEmitting e;
        e.rate = c.rate;
        e.parentLife = c.lifeFlags;
        ASSERT_TRUE(e.Build());
        ASSERT_TRUE(e.EmitParent());
        e.Update(1.0f / 60.0f);
        EXPECT_EQ(ParticleGroup::LiveCount(e.Parent()), c.alive) << c.rate << " " << c.lifeFlags;
    }
}

TEST(ParticleEmittingGroup, ChildrenOfADeadParticleArePurgedOnlyWithOrphanPurge)
{
    struct SCase {
        uint32_t childLife;
        uint32_t children;
    } cases[] = {{kLifeOrphanPurge, 0}, {0, 2}};
    for (const SCase& c : cases) {
        SEmitting e;
        e.spawnerFlags = 0;      // one child per update
        e.rate = 1.0f;
        e.parentLife = kLifeDiesOfAge;
        e.parentLifeTime = 0.15f;
        e.childLife = c.childLife;
        ASSERT_TRUE(e.Build());
        uint8_t* parent = e.EmitParent();
        ASSERT_TRUE(parent);
        // One child at the emission, one at the first update.
        ASSERT_EQ(ParticleGroup::LiveCount(e.Child()), 1u);
        e.Update(0.1f);
        ASSERT_EQ(ParticleGroup::LiveCount(e.Child()), 2u);
        e.Update(0.1f);   // the emitting particle dies of age
        EXPECT_EQ(ParticleGroup::LiveCount(e.Parent()), 0u);
        EXPECT_EQ(ParticleGroup::LiveCount(e.Child()), c.children) << c.childLife;
        for (uint8_t* child : Live(e.Child()))
            EXPECT_EQ(ParticleLink(e.Child(), child), nullptr) << "a living orphan keeps no link";
        // Groups without live particles and with a dead emitter: alive only through children.
        EXPECT_EQ(ParticleGroup::IsAlive(e.Parent()), c.children > 0);
    }
}

TEST(ParticleEmittingGroup, AParticleInADirtiedSlotStartsFromZerosAndTheIdentityFrameWhateverItsProgram)
{
    for (bool layFrame : {true, false}) {
        SEmitting e;
        e.layFrame = layFrame;
        ASSERT_TRUE(e.Build());
        uint8_t* first = e.EmitParent();
        ASSERT_TRUE(first);
        // Everything after the block links, frame kind and cached attachment words included,
        // holds garbage when the particle dies; the next one takes the same slot.
        std::memset(first + 16, 0xA5, kParentRecord - 16);
        ParticleGroup::Kill(e.Parent(), first);
        uint8_t* p = e.EmitParent();
        ASSERT_EQ(p, first) << layFrame;
        EXPECT_EQ(Field<int32_t>(p, 84), 6) << "emitter state of a living particle";
        EXPECT_EQ(Field<float>(p, 96), 1.0f) << "identity frame";
        EXPECT_EQ(Field<uint64_t>(p, 288), 0u) << "no cached attachment";
        // The spawner state is zero without the program's start, so nothing is spawned then.
        for (int i = 0; i < 60; ++i)
            e.Update(1.0f / 60.0f);
        EXPECT_EQ(ParticleGroup::LiveCount(e.Child()), layFrame ? 2u : 0u) << layFrame;
        EXPECT_EQ(Field<float>(p, kFramePositionAt + 12), 1.0f);
    }
}

TEST(ParticleEmittingGroup, EmittingRecordsBreakingALoadRuleAreRefused)
{
    struct SCase {
        const char* what;
        std::function<void(SEmitting&)> change;
        bool accepted;
    } cases[] = {
        {"well-formed", [](SEmitting&) {}, true},
        {"state index past the particle's states", [](SEmitting& e) { e.stateIndex = 1; }, false},
        {"negative state index", [](SEmitting& e) { e.stateIndex = -1; }, false},
        {"states past the record", [](SEmitting& e) { e.templateStates = 5; }, false},
        {"a spawner feeding its own group", [](SEmitting& e) { e.selfTarget = true; }, false},
        {"the integrator in the frame block the group writes", [](SEmitting& e) { e.integratorInFrame = true; }, false},
    };
    for (const SCase& c : cases) {
        SEmitting e;
        c.change(e);
        e.Write();
        const std::vector<uint8_t> bytes = e.img.Bytes();
        ASSERT_FALSE(bytes.empty()) << c.what;
        EXPECT_EQ(ParticleGroup::Validate(bytes.data(), uint32_t(bytes.size()), uint32_t(e.img.at.at("parent"))) != 0,
                  c.accepted)
            << c.what;
    }
}

}  // namespace CALYXO_TEST_FILE
