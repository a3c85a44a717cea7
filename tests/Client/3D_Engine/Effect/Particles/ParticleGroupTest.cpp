// Particle groups of the quad kinds on writer-made images: ageing at the life edge, the alpha
// death, blocks from the pool (none before the first emission, the trimmed second block), the
// colour commands over live particles, activation by callback id, the copy's run-time words,
// culling at drawing, and the whole-group update against updating each particle alone.
#include "ParticleFixture.h"

#include "Client/3D_Engine/Effect/EffectCamera.h"
#include "Client/3D_Engine/Effect/EffectCurve.h"
#include "Client/3D_Engine/Effect/EffectEngine.h"
#include "Client/3D_Engine/Effect/EffectPropertyAnimator.h"
#include "Client/3D_Engine/Effect/EffectValue.h"

namespace CALYXO_TEST_FILE {

using namespace particles_test;

namespace {

// Emits at the origin in an identity frame with no emitter behind it. The result is null when the
// group has no free record and may not get another, so the tests check it before they write to
// fields of the record.
uint8_t* EmitOne(S_PARTICLE_GROUP* g)
{
    const S_MATRIX44 m = Identity();
    const S_VECTOR4 p = {0, 0, 0, 1};
    return ParticleGroup::EmitParticle(g, nullptr, m, p, nullptr, 0.0f);
}

// Type 0 says that the payload is the integer nValue; a float command sets type 1 and fValue
// instead. Zeroing the struct first keeps the unused payload from holding leftovers.
S_EFFECT_VALUE IntValue(uint32_t id, int32_t v)
{
    S_EFFECT_VALUE r = {};
    r.nId = id;
    r.nType = 0;
    r.nValue = v;
    return r;
}

} // namespace

TEST(ParticleGroup, AParticleDiesWhenItsAgeReachesItsLifeWithinTheTolerance)
{
    // The pairs bracket the tolerance. With a life of 2, an age of 1.99998 (ratio 0.99999) already
    // counts as the end, while 1.9998 (ratio 0.9999) still lives.
    const struct {
        float ageOverLife;
        bool dies;
    } cases[] = {{0.99999f, true}, {0.9999f, false}, {1.0f, true}, {0.5f, false}};
    for (const auto& c : cases) {
        CParticleImage img;
        QuadImage(img, QuadGroup(), {{SETUP_ITEM, 0}});
        SLoaded l;
        Load(l, img);
        uint8_t* p = EmitOne(l.Group());
        ASSERT_NE(p, nullptr);
        // Life and age are written after the emission because the emission fills the record from
        // the template, whose life is 1000.
        Field<float>(p, 88) = 2.0f;                     // life
        Field<float>(p, 92) = 2.0f * c.ageOverLife;     // age
        l.Group()->nLifeFlags = kLifeDiesOfAge;
        // A zero step adds no age, so the ratio set above is the one the life rule judges.
        ParticleGroup::Update(l.Group(), 0.0f, true, nullptr);
        EXPECT_EQ(Live(l.Group()).size(), c.dies ? 0u : 1u) << c.ageOverLife;
    }
}

TEST(ParticleGroup, AnAlphaByteOfOneKillsOnlyWhenTheTransparencyRuleIsOn)
{
    // Alpha 1 is the highest value shown to kill and alpha 2 the lowest shown to survive. The
    // middle case keeps alpha 1 with the rule off, which proves that the flag decides and not the
    // byte alone.
    const struct {
        uint32_t lifeFlags;
        uint8_t alpha;
        bool dies;
    } cases[] = {{kLifeDiesTransparent, 1, true}, {0, 1, false}, {kLifeDiesTransparent, 2, false}};
    for (const auto& c : cases) {
        CParticleImage img;
        tools::S_PARTICLE_GROUP_DESC d = QuadGroup();
        d.nLifeFlags = c.lifeFlags;
        QuadImage(img, d, {{SETUP_ITEM, 0}});
        SLoaded l;
        Load(l, img);
        uint8_t* p = EmitOne(l.Group());
        ASSERT_NE(p, nullptr);
        // The colour is a 0xAARRGGBB word stored little-endian, so its alpha is byte 3.
        p[kParticleColour + 3] = c.alpha;
        ParticleGroup::Update(l.Group(), 0.01f, true, nullptr);
        EXPECT_EQ(Live(l.Group()).size(), c.dies ? 0u : 1u) << c.lifeFlags << " " << int(c.alpha);
    }
}

TEST(ParticleGroup, APoolGroupThatGrowsOnDemandOwnsNoBlockBeforeItsFirstEmission)
{
    CParticleImage img;
    tools::S_PARTICLE_GROUP_DESC d = QuadGroup();
    // With the grow-from-pool flag, Prepare leaves the group empty and the first emission fetches
    // the block. A pool group without that flag gets its block in Prepare, as the test of the
    // returned block below relies on.
    d.nFlags = kGroupFlagEnabled | kGroupFlagPoolBlocks | kGroupFlagGrowFromPool;
    QuadImage(img, d, {{SETUP_ITEM, 0}});
    SLoaded l;
    // The last argument makes Load hand the heap's pool to Prepare; by default Prepare gets a null
    // pool and the blocks come from the allocator.
    Load(l, img, {"group"}, true);
    EXPECT_EQ(ParticleGroup::BlockCount(l.Group()), 0u);
    EXPECT_FALSE(ParticleGroup::IsAlive(l.Group()));
    ASSERT_NE(EmitOne(l.Group()), nullptr);
    EXPECT_EQ(ParticleGroup::BlockCount(l.Group()), 1u);
    EXPECT_TRUE(ParticleGroup::IsAlive(l.Group()));
}

TEST(ParticleGroup, AnEmptiedSecondBlockReturnsOnlyWhenTheFirstIsLessThanHalfFull)
{
    // A pool block holds what its power-of-two size has room for (seven 128-byte particles in
    // 1024 bytes for a x b = 4); one particle more spills into a second block. The first block
    // keeps fewer than half (it lets the second go), half or more (it keeps it), or none.
    enum EKept { kUnderHalf, kHalf, kNone };
    // The last case empties both blocks and still expects one to stay: a group that may grow from
    // the pool gives back its second block here but keeps its first.
    const struct {
        EKept kept;
        uint32_t blocksAfter;
    } cases[] = {{kUnderHalf, 1}, {kHalf, 2}, {kNone, 1}};
    for (const auto& c : cases) {
        CParticleImage img;
        tools::S_PARTICLE_GROUP_DESC d = QuadGroup();
        d.nFlags = kGroupFlagEnabled | kGroupFlagPoolBlocks | kGroupFlagGrowFromPool;
        d.nBlockA = 2;
        d.nBlockB = 2;
        QuadImage(img, d, {{SETUP_ITEM, 0}});
        SLoaded l;
        Load(l, img, {"group"}, true);
        ASSERT_NE(EmitOne(l.Group()), nullptr);
        // The capacity can be read only after an emission, since this group owns no block until
        // then. It comes from the block itself because the pool's rounding can make it larger than
        // a x b.
        const size_t capacity = l.Group()->FirstBlock()->nCapacity;
        ASSERT_GE(capacity, 4u);
        // For a capacity of 7 this keeps 3 (under half), 4 (at least half) or 0. The formulas also
        // hold for an even capacity: 8 gives 3 and 4, and exactly half counts as enough to keep
        // the second block.
        const size_t kept = c.kept == kUnderHalf ? (capacity - 1) / 2 : c.kept == kHalf ? (capacity + 1) / 2 : 0;
        // Counting from 1 up to and including the capacity emits that many more on top of the
        // first particle, so the total is capacity + 1 and exactly one particle spills over.
        for (size_t i = 1; i <= capacity; ++i)
            ASSERT_NE(EmitOne(l.Group()), nullptr);
        ASSERT_EQ(ParticleGroup::BlockCount(l.Group()), 2u);
        // Killing from index kept onward relies on the order of this list. If the second block's
        // particle came first, it would survive in the first two cases and its block could not
        // empty.
        const std::vector<uint8_t*> live = Live(l.Group());
        ASSERT_EQ(live.size(), capacity + 1);
        // The first block's particles come first; the last is the second block's.
        for (size_t i = kept; i < live.size(); ++i)
            Field<uint16_t>(live[i], 6) &= ~kParticleAlive;
        // Clearing the alive bit only marks the records. This update takes them off the live list
        // and then decides about the emptied block.
        ParticleGroup::Update(l.Group(), 0.01f, true, nullptr);
        EXPECT_EQ(ParticleGroup::BlockCount(l.Group()), c.blocksAfter) << kept << " of " << capacity;
    }
}

TEST(ParticleGroup, APoolGroupWhoseOnlyBlockWentBackEmitsAgainAfterThePause)
{
    // A pool group that may not grow from the pool (no flag, or the allocator flag only) gives
    // its only block back when its last particle dies; its next emission takes one again.
    const uint32_t growth[] = {0, kGroupFlagGrowFromAllocator};
    for (uint32_t grow : growth) {
        CParticleImage img;
        tools::S_PARTICLE_GROUP_DESC d = QuadGroup();
        d.nFlags = kGroupFlagEnabled | kGroupFlagPoolBlocks | grow;
        QuadImage(img, d, {{SETUP_ITEM, 0}});
        SLoaded l;
        Load(l, img, {"group"}, true);
        // Here Prepare has already taken the block, unlike for a group with the grow-from-pool
        // flag.
        ASSERT_EQ(ParticleGroup::BlockCount(l.Group()), 1u) << grow;
        uint8_t* p = EmitOne(l.Group());
        ASSERT_NE(p, nullptr);
        // The particle is marked dead through its flag word at offset 6, so its removal, and with
        // it the return of the block, happens inside Update.
        Field<uint16_t>(p, 6) &= ~kParticleAlive;
        ParticleGroup::Update(l.Group(), 0.01f, true, nullptr);
        EXPECT_EQ(ParticleGroup::BlockCount(l.Group()), 0u) << grow;
        // Taking a block when the group owns none does not count as growth, so it must work with
        // neither flag allowing growth from the pool. Otherwise the group would stay silent for
        // good after its first pause.
        EXPECT_NE(EmitOne(l.Group()), nullptr) << grow;
        EXPECT_EQ(ParticleGroup::BlockCount(l.Group()), 1u) << grow;
        EXPECT_EQ(Live(l.Group()).size(), 1u) << grow;
    }
}

TEST(ParticleGroup, NoFreeParticleWithoutPermissionToGrowRefusesTheEmission)
{
    CParticleImage img;
    tools::S_PARTICLE_GROUP_DESC d = QuadGroup();
    // A block from the allocator holds exactly a x b particles, here 3, so the fourth emission
    // finds no room. A pool block would round up to a power-of-two size and might still have a
    // free record.
    d.nBlockA = 1;
    d.nBlockB = 3;
    QuadImage(img, d, {{SETUP_ITEM, 0}});
    SLoaded l;
    Load(l, img);
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(EmitOne(l.Group()), nullptr);
    // Starting from false shows that the call itself reports the refusal, beside returning null.
    bool refused = false;
    const S_MATRIX44 m = Identity();
    EXPECT_EQ(ParticleGroup::EmitParticle(l.Group(), nullptr, m, {0, 0, 0, 1}, nullptr, 0.0f, &refused), nullptr);
    EXPECT_TRUE(refused);
}

TEST(ParticleGroup, ColourCommandsScaleLiveBytesByNewOverOld)
{
    // The live byte becomes live x new / old, truncated: 255 x 50 / 100 = 127.5 gives 127, 255 x
    // 200 / 100 = 510 is clamped to 255, and 7 x 20 / 10 gives 14. An old value of 0 cannot be
    // divided by, hence the separate rule for it.
    const struct {
        uint32_t id;          // 9 red, 10 green, 11 blue, 12 alpha
        uint8_t templateOld;  // the template's byte
        int32_t newValue;
        uint8_t liveBefore;
        uint8_t liveAfter;
    } cases[] = {
        {11, 100, 50, 100, 50}, {11, 100, 50, 255, 127}, {9, 0, 80, 30, 80},   // old 0: the byte takes the new value
        {10, 100, 200, 255, 255},                                             // clamped at 255
        {12, 10, 20, 7, 14},
    };
    // Indexed by id - 9. The ids run red, green, blue, alpha, while the little-endian colour word
    // stores blue, green, red, alpha, so red is byte 2 and blue byte 0.
    const uint32_t channelByte[4] = {2, 1, 0, 3};
    for (const auto& c : cases) {
        CParticleImage img;
        tools::S_QUAD_TEMPLATE_DESC t = QuadTemplate();
        const uint32_t b = channelByte[c.id - 9];
        // Replaces one channel of an all-255 colour. For id 11 with an old value of 100 the word
        // is 0xFFFFFF64, for id 9 with 0 it is 0xFF00FFFF.
        t.nColour = (0xFFFFFFFFu & ~(0xFFu << (8 * b))) | (uint32_t(c.templateOld) << (8 * b));
        QuadImage(img, QuadGroup(), {{SETUP_ITEM, 0}}, t);
        SLoaded l;
        Load(l, img);
        uint8_t* p = EmitOne(l.Group());
        ASSERT_NE(p, nullptr);
        // The live byte is set apart from the template's, as an animated particle's would be. This
        // separates scaling by new over old from simply copying the new value.
        p[kParticleColour + b] = c.liveBefore;
        S_EFFECT_VALUE v = IntValue(c.id, c.newValue);
        // This command changes both the live particles and the template. The template takes the
        // new value unscaled, which makes it the old value for the next command.
        ParticleGroup::Command(l.Group(), 0xFF009506u, &v, nullptr);
        EXPECT_EQ(p[kParticleColour + b], c.liveAfter) << c.id << " " << int(c.liveBefore);
        EXPECT_EQ(l.Group()->Template()[kParticleColour + b], uint8_t(c.newValue));
    }
}

TEST(ParticleGroup, TemplateOnlyCommandsLeaveLiveParticlesAlone)
{
    CParticleImage img;
    QuadImage(img, QuadGroup(), {{SETUP_ITEM, 0}});
    SLoaded l;
    Load(l, img);
    uint8_t* p = EmitOne(l.Group());
    ASSERT_NE(p, nullptr);
    S_EFFECT_VALUE v = IntValue(11, 50);
    // The same value ids under this command reach the template alone. The live particle keeps 255,
    // and the 50 shows up only in records emitted afterwards.
    ParticleGroup::Command(l.Group(), 0xFF009306u, &v, nullptr);
    EXPECT_EQ(p[kParticleColour + 0], 255);
    EXPECT_EQ(l.Group()->Template()[kParticleColour + 0], 50);
    uint8_t* q = EmitOne(l.Group());
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q[kParticleColour + 0], 50) << "later particles start with it";
    // Id 14 adds the difference to live particles' texture index.
    S_EFFECT_VALUE t = IntValue(14, 5);
    ParticleGroup::Command(l.Group(), 0xFF009506u, &t, nullptr);
    EXPECT_EQ(Field<uint16_t>(p, kParticleTextureIndex), 5);
    // Other ids write the float into the mapped entry (id 5 -> entry 27, the mass).
    S_EFFECT_VALUE mass = {};
    mass.nId = 5;
    mass.nType = 1;
    mass.fValue = 3.5f;
    ParticleGroup::Command(l.Group(), 0xFF009506u, &mass, nullptr);
    EXPECT_EQ(Field<float>(p, kMassAt), 3.5f);
}

TEST(ParticleGroup, ADisabledGroupNeitherAgesNorMovesItsParticles)
{
    CParticleImage img;
    QuadImage(img, QuadGroup(), {{SETUP_ITEM, 0}});
    SLoaded l;
    Load(l, img);
    uint8_t* p = EmitOne(l.Group());
    ASSERT_NE(p, nullptr);
    S_EFFECT_VALUE off = IntValue(0, 0);
    // The value is the new enabled state: 0 switches the group off, 1 on again.
    ParticleGroup::Command(l.Group(), 0xFF009500u, &off, nullptr);
    ParticleGroup::Update(l.Group(), 0.5f, true, nullptr);
    EXPECT_EQ(Field<float>(p, 92), 0.0f);
    S_EFFECT_VALUE on = IntValue(0, 1);
    ParticleGroup::Command(l.Group(), 0xFF009500u, &on, nullptr);
    ParticleGroup::Update(l.Group(), 0.5f, true, nullptr);
    // Two steps of 0.5 were run, but the age is 0.5 and not 1.0: time that passes while the group
    // is disabled is not made up for later.
    EXPECT_EQ(Field<float>(p, 92), 0.5f);
}

namespace {
// The callback is a plain function pointer without a context argument, so its count has to live in
// a global that each use resets first.
int g_Hooked = 0;
void CountingCallback(S_PARTICLE_GROUP*, uint8_t*, float) { ++g_Hooked; }
} // namespace

TEST(ParticleGroup, ActivationHooksOnlyACallbackRegisteredUnderItsId)
{
    CParticleImage img;
    tools::S_PARTICLE_GROUP_DESC d = QuadGroup();
    d.integratorLabel = "mi";
    QuadImage(img, d, {{SETUP_ITEM, 0}});
    img.At("mi");
    // A bare header of kind MI_NONE moves nothing by itself. It gives the group an integrator
    // record to hook, so a call counted later can come only from the callback.
    tools::WriteBehaviourHeader(img.b, 16, MI_NONE);
    SLoaded l;
    Load(l, img);
    // The registration is global and outlives this test's image, so the slot is set back to null
    // at the end; otherwise a later group activated with id 3 would still reach the counter.
    SetParticleMotionCallback(3, &CountingCallback);
    ASSERT_NE(EmitOne(l.Group()), nullptr);
    g_Hooked = 0;
    // The order matters because all cases share one group: after id 3 has hooked the callback, id
    // 0 must unhook it again. Ids without a registration, even one as large as 0xDEADBEEF, must
    // leave the group unhooked. One live particle gives one call per update.
    const struct {
        uint32_t id;
        int calls;
    } cases[] = {{3, 1}, {0, 0}, {5, 0}, {0xDEADBEEFu, 0}};
    for (const auto& c : cases) {
        ParticleGroup::SetActivation(l.Group(), c.id, 0);
        g_Hooked = 0;
        ParticleGroup::Update(l.Group(), 0.01f, true, nullptr);
        EXPECT_EQ(g_Hooked, c.calls) << c.id;
    }
    SetParticleMotionCallback(3, nullptr);
}

TEST(ParticleGroup, RunTimeWordsOfTheFileAreClearedWhenTheImageIsCopied)
{
    CParticleImage img;
    tools::S_PARTICLE_GROUP_DESC d = QuadGroup();
    // Fills the run-time words of the record in the file with a nonzero pattern, so the zeros
    // expected below can come only from the clearing.
    d.nRunTimeFill = 0x41414141u;
    QuadImage(img, d, {{SETUP_ITEM, 0}});
    SLoaded l;
    Load(l, img);   // Load clears, resets and prepares
    EXPECT_EQ(l.Group()->nActivation1, 0u);
    EXPECT_EQ(l.Group()->nActivation2, 0u);
    EXPECT_EQ(l.Group()->nRunTime, 0);
    // The one block is the one Prepare made. Had the pattern survived as block links, the group
    // would follow them to memory that holds no block.
    EXPECT_EQ(ParticleGroup::BlockCount(l.Group()), 1u);
    EXPECT_NE(EmitOne(l.Group()), nullptr);
}

namespace {
// Keeps what Draw registers in two parallel lists, where items[i] belongs to depths[i]. The
// pointers are not owned: they point into particle records and are good only while the group's
// blocks exist.
class CRecordingEngine : public IEffectEngine {
public:
    void Register(const S_EFFECT_PRIMITIVE* item, float depth, const void*) override
    {
        items.push_back(item);
        depths.push_back(depth);
    }
    std::vector<const S_EFFECT_PRIMITIVE*> items;
    std::vector<float> depths;
};
} // namespace

TEST(ParticleGroup, DrawingRegistersVisibleQuadsAndKillsCulledOnesWhenAsked)
{
    CParticleImage img;
    tools::S_PARTICLE_GROUP_DESC d = QuadGroup();
    d.nLifeFlags = kLifeDiesCulled;
    // The place step puts the emission position into the record. Without it both particles would
    // take their position from the template, and neither could be told apart by culling.
    QuadImage(img, d, {{SETUP_ITEM, 0}, {SETUP_PLACE, 1}});
    SLoaded l;
    Load(l, img);
    CCamera source;
    // The camera stands at the origin and faces -z, so the particle at z = -100 is in view and the
    // one at z = 100 lies behind it.
    source.Setup({0, 0, 0, 1}, {0, 0, -1, 1}, {0, 1, 0, 0}, 0.0f, 1.5707964f, 1.0f, 1000.0f, 1.0f, 1.0f);
    CEffectCamera camera;
    camera.SetCamera(&source);
    const S_MATRIX44 m = Identity();
    uint8_t* front = ParticleGroup::EmitParticle(l.Group(), nullptr, m, {0, 0, -100, 1}, nullptr, 0.0f);
    uint8_t* behind = ParticleGroup::EmitParticle(l.Group(), nullptr, m, {0, 0, 100, 1}, nullptr, 0.0f);
    ASSERT_NE(front, nullptr);
    ASSERT_NE(behind, nullptr);
    CRecordingEngine engine;
    ParticleGroup::Draw(l.Group(), &engine, &camera);
    ASSERT_EQ(engine.items.size(), 1u);
    // The registered primitive is the item inside the particle's own record, not a copy of it.
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(engine.items[0]), front + kParticleItem);
    // The depth is the distance as a share of the far plane: 100 / 1000 = 0.1.
    EXPECT_NEAR(engine.depths[0], 0.1f, 1e-4f);
    // No update ran in between, so Draw itself removed the culled particle.
    EXPECT_EQ(Live(l.Group()).size(), 1u) << "the culled particle died";
}

TEST(ParticleGroup, BoundRowsAndFrameAttachmentsOfTheFileAreForgottenOnCopy)
{
    CParticleImage img;
    tools::S_PARTICLE_GROUP_DESC d = QuadGroup();
    d.integratorLabel = "mi";
    d.eventLabel = "event";
    QuadImage(img, d, {{SETUP_ITEM, 0}});
    img.At("mi");
    // The last argument puts a nonzero row into the file. Taken over as it stands, it would pass
    // for a row bound at run time.
    tools::WriteBehaviourHeader(img.b, 16, MI_NONE, MI_HOOKED + 1);
    img.At("event");
    tools::S_ATTACH_FRAME_DESC frame;
    frame.nCachedA = 0x12345678u;
    frame.nCachedB = 0x9ABCDEF0u;
    tools::WriteParticleEvent(img.b, EVENT_KILL_OUTSIDE, 0, frame, tools::IdentityMat44(), EV_BOX,
                              tools::IdentityMat44(), {2, 2, 2});
    // This test copies and checks the image by hand instead of using Load, so that the words are
    // seen right after ClearRunTime, before Reset or Prepare can touch them.
    const std::vector<uint8_t> bytes = img.Bytes();
    CParticleHeap heap;
    uint8_t* image = heap.Copy(bytes);
    // The check has to come before the clearing, which follows the group's links to the integrator
    // and event records. Offset 0 is the group, the first record QuadImage writes.
    ASSERT_NE(ParticleGroup::Validate(image, uint32_t(bytes.size()), 0), 0u);
    auto* g = reinterpret_cast<S_PARTICLE_GROUP*>(image);
    ParticleGroup::ClearRunTime(g);
    EXPECT_EQ(g->Integrator()->nRow, 0);
    EXPECT_EQ(g->Event()->frame.nA, 0u);
    EXPECT_EQ(g->Event()->frame.nB, 0u);
}

namespace {

// An animator of the curve family as the whole-group update cases write it.
struct SCurveAnimatorDesc {
    // The last three are byte offsets into the particle record: the field written, the field read
    // as time and the field holding the life. For example 36, 92, 88 drives the width from the age
    // over the life.
    int32_t kind, target, source, life;
    int32_t curveKind;
    std::vector<float> curve;
};

struct SUpdateCase {
    const char* name;
    std::vector<SCurveAnimatorDesc> animators;
    std::vector<int32_t> forces;   // kinds, in order; none: no integrator
};

void WriteUpdateCase(CParticleImage& img, const SUpdateCase& c)
{
    tools::S_PARTICLE_GROUP_DESC d = QuadGroup();
    // Room for all the particles EmitUpdateParticles emits; this group has no pool to grow from.
    d.nBlockB = 40;
    for (size_t i = 0; i < c.animators.size(); ++i)
        d.animatorLabels.push_back("a" + std::to_string(i));
    // The label is set only when the record will be written further down. A label that is referred
    // to but missing makes the finished image empty, and Load then fails.
    if (!c.forces.empty())
        d.integratorLabel = "mi";
    QuadImage(img, d, {{SETUP_ITEM, 0}});
    for (size_t i = 0; i < c.animators.size(); ++i) {
        const SCurveAnimatorDesc& a = c.animators[i];
        img.At("a" + std::to_string(i));
        tools::WriteCurveAnimator(img.b, a.kind, a.target, a.source, a.life, kSpringAt, 0.0f, a.curveKind, a.curve);
    }
    if (c.forces.empty())
        return;
    std::vector<std::string> labels;
    for (size_t i = 0; i < c.forces.size(); ++i)
        labels.push_back("f" + std::to_string(i));
    img.At("mi");
    tools::WriteForcesIntegrator(img.b, labels);
    for (size_t i = 0; i < c.forces.size(); ++i) {
        img.At(labels[i]);
        // The kinds differ in what their record carries: a vector, a single factor, or nothing
        // beyond the plain header. Plain forces such as drag take their strength from the
        // particle's own fields.
        switch (c.forces[i]) {
        case FORCE_GRAVITY: tools::WriteVectorForce(img.b, FORCE_GRAVITY, {0, -980, 0, 0}); break;
        case FORCE_CONSTANT: tools::WriteVectorForce(img.b, FORCE_CONSTANT, {3, 0, -2, 0}); break;
        case FORCE_DRAG_SPEED: tools::WriteSpeedDragForce(img.b, 0.5f); break;
        default: tools::WritePlainForce(img.b, c.forces[i]); break;
        }
    }
}

// Forty particles of different lives (some die within the updates), masses, drags, velocities
// and spring values; the age rule is switched on once every particle has its life.
void EmitUpdateParticles(S_PARTICLE_GROUP* g)
{
    g->nLifeFlags = 0;
    for (int i = 0; i < 40; ++i) {
        uint8_t* p = EmitOne(g);
        ASSERT_NE(p, nullptr);
        // Every fourth particle gets a life of 0.03, 0.06 or 0.09 (i = 0, 4, 8), the others at
        // least 2.1. Six updates of 1/60 add 0.1 to the age, enough to pass each short life but
        // none of the long ones, as long as no animator rewrites age or life.
        Field<float>(p, 88) = i % 4 == 0 ? 0.03f * float(i % 3 + 1) : 2.0f + 0.1f * float(i);
        Field<float>(p, 92) = 0.01f * float(i % 7);
        Field<S_VECTOR4>(p, kVelocityAt) = {float(i), -float(i) * 0.5f, 0.25f, 0.0f};
        Field<float>(p, kMassAt) = 1.0f + float(i % 3);
        Field<float>(p, kDragAt) = 0.1f * float(i % 4);
        Field<float>(p, kSpringAt) = 0.25f * float(i);
    }
    g->nLifeFlags = kLifeDiesOfAge;
}

} // namespace

TEST(ParticleGroup, TheGroupUpdateLeavesEveryRecordAsUpdatingEachParticleAloneDoes)
{
    const std::vector<float> ramp = {0.0f, 1.0f, 2.0f, 6.0f, 0, 0, 0};
    const std::vector<float> slow = {0.0f, 0.1f, 2.0f, 6.0f, 0, 0, 0};   // never reaches its end here
    const SCurveAnimatorDesc width = {PA_CURVE_LIFE, 36, 92, 88, CV_RAMP, ramp};
    const SCurveAnimatorDesc height = {PA_CURVE_LIFE, 40, 92, 88, CV_RAMP, ramp};
    // Several cases let one animator write the life, time or age that the next one reads. A group
    // update that fetched those inputs once for both would then differ from the
    // particle-by-particle result, while the first case, with equal inputs and two targets, would
    // hide it.
    const SUpdateCase cases[] = {
        {"two life ramps of one curve", {width, height}, {FORCE_GRAVITY, FORCE_DRAG}},
        {"a ramp that writes the next one's life",
         {{PA_CURVE_LIFE, 88, 92, 88, CV_RAMP, {0.0f, 1.0f, 1.5f, 4.0f, 0, 0, 0}}, width},
         {FORCE_GRAVITY, FORCE_DRAG_STABLE}},
        {"a ramp that writes the next one's time",
         {{PA_CURVE, kSpringAt, kSpringAt, 88, CV_RAMP, slow}, {PA_CURVE, 36, kSpringAt, 88, CV_RAMP, slow}},
         {FORCE_CONSTANT, FORCE_DRAG}},
        {"a ramp that writes the age the next one reads",
         {{PA_CURVE, 92, 92, 88, CV_RAMP, {0.01f, 0.5f, 0.0f, 0.05f, 0, 0, 0}}, width}, {FORCE_GRAVITY}},
        {"smooth and plain ramps over time and life",
         {{PA_CURVE, 36, 92, 88, CV_SMOOTH, {0.5f, 2.0f, 1.0f, -3.0f, 0, 0, 0}}, height,
          {PA_CURVE_LIFE, 40, 92, 88, CV_SMOOTH, ramp}},
         {FORCE_DRAG_STABLE}},
        {"other curves and forces", {{PA_CURVE_SCALED_LIFE, 36, 92, 88, CV_RAMP_RAMP, {0, 1, 0, 2, 1, 3, 0}}, width},
         {FORCE_GRAVITY, FORCE_DRAG_SPEED, FORCE_CONSTANT}},
        {"no animator and no integrator", {}, {}},
    };
    const float dt = 1.0f / 60.0f;
    for (const SUpdateCase& c : cases) {
        CParticleImage img;
        WriteUpdateCase(img, c);
        // Two copies of one image, each in its own heap, so the two ways of updating share no
        // state.
        SLoaded whole, alone;
        Load(whole, img);
        Load(alone, img);
        // A failed ASSERT inside Load leaves only Load, not this test, so success has to be asked
        // for here.
        ASSERT_TRUE(whole.ok && alone.ok) << c.name;
        EmitUpdateParticles(whole.Group());
        EmitUpdateParticles(alone.Group());
        for (int u = 0; u < 6; ++u) {
            ParticleGroup::Update(whole.Group(), dt, true, nullptr);
            // Live returns a list made before the loop, so killing a particle does not disturb the
            // iteration.
            for (uint8_t* p : Live(alone.Group())) {
                // A particle can still be listed with its alive bit cleared. The group's Update
                // removes such records itself; on this side Kill does it, in the same pass over
                // the list, so both sides drop a particle in the same update.
                if (Field<uint16_t>(p, 6) & kParticleAlive)
                    ParticleGroup::UpdateParticle(alone.Group(), p, dt);
                else
                    ParticleGroup::Kill(alone.Group(), p);
            }
        }
        const std::vector<uint8_t*> a = Live(whole.Group()), b = Live(alone.Group());
        // Equal counts must hold before the loop, which indexes both lists with the same i.
        ASSERT_EQ(a.size(), b.size()) << c.name;
        EXPECT_LT(a.size(), 40u) << c.name << ": the short lives end within the updates";
        // The whole record is compared bit for bit, block links included. Even a different
        // rounding or the sign of a zero fails, and so does a different order of removals, since
        // that changes the links.
        for (size_t i = 0; i < a.size(); ++i)
            EXPECT_EQ(std::memcmp(a[i], b[i], kRecord), 0) << c.name << ", particle " << i;
    }
}

}  // namespace CALYXO_TEST_FILE
