// Particle effects over writer-made images loaded through the effect-data loader and built into
// effect objects: emission counts with the carry and the fade, aliveness, Stop in each fade mode
// with the disable, pre-warm, emission frames at the volume's centre, command routing by class
// and index, the generators' placement and burst commands, bursts of every emitter from the
// element with the default source, and the load check refusing images that break one rule with
// pool B unchanged.
#include "Client/Data/Files/ByteArrayInputStream.h"
#include "Client/3D_Engine/Effect/EffectContainer.h"
#include "Client/3D_Engine/Effect/EffectData.h"
#include "Client/3D_Engine/Effect/EffectEmitterVolume.h"
#include "Client/3D_Engine/Effect/EffectObject.h"
#include "Client/3D_Engine/Effect/EffectValue.h"
#include "Client/3D_Engine/Effect/ParticleBlockPool.h"
#include "Client/3D_Engine/Effect/ParticleEffect.h"
#include "Client/3D_Engine/Effect/Particles/ParticleEmitter.h"
#include "Client/3D_Engine/Effect/Particles/ParticleGenerator.h"
#include "Client/3D_Engine/Effect/Particles/ParticleGroup.h"
#include "Client/3D_Engine/Effect/Particles/ParticleMotion.h"
#include "Client/3D_Engine/Effect/Particles/ParticlePositionHook.h"
#include "Client/3D_Engine/Effect/Particles/ParticleProgram.h"
#include "Client/3D_Engine/Effect/Particles/ParticleSystem.h"
#include "Client/3D_Engine/Effect/Particles/VectorField.h"
#include "Client/3D_Engine/MemoryAllocator.h"
#include "tools/DataBuilder/Effects/SampleEffects.h"
#include "tools/DataWriters/Effects/EffectFileWriter.h"
#include "tools/DataWriters/Effects/ParticleRecordWriters.h"
#include "tools/DataWriters/Effects/ParticleSystemWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

using namespace qel2;
using Bytes = std::vector<uint8_t>;

// Where the test particles keep their world position, velocity and link to their source.
constexpr uint32_t kPositionAt = 64;
constexpr uint32_t kVelocityAt = 96;
constexpr uint32_t kLinkAt = 112;

// What the test image holds: generators feeding one emitter each, one quad group per emitter.
struct SImageDesc {
    int generators = 1;
    uint32_t generatorFlags = 0x11;
    float rate = 10.0f;
    float emitterRate = 1.0f;
    uint32_t emitterFlags = 0;
    uint16_t fadeMode = 0;
    float fadeDuration = 0.0f;
    int32_t prewarmCount = 0;
    float prewarmStep = 0.0f;
    float life = 0.0f;            // 0: particles live on
    bool velocity = false;        // a point velocity volume at (0, 0, 1), turned by the spawn frame
    int32_t velocityKind = 10;    // ... or a volume of this kind and parameters there
    std::vector<float> velocityParams;
    bool groupField = false;      // a field object: a group field in a frame on the container
    bool linkSource = false;      // the particles link to their source (at 112)
    bool integrator = false;      // the groups move their particles with an integrator that adds nothing
    int32_t volumeKind = 10;      // point
    std::vector<float> volumeParams;
    tools::Mat44 volumeMatrix = tools::IdentityMat44();
    // Animators of the generators (labels of records that `records` writes) and the emitters'
    // rate stream (a constant of emitterRate when empty).
    std::vector<std::string> generatorAnimators;
    std::vector<tools::SStreamExpr> rateStream;
    std::function<void(tools::CEffectImageBuilder&)> records;
    // Changes the finished image (to break one rule); the builder names the records.
    std::function<void(Bytes&, const tools::CEffectImageBuilder&)> tweak;
};

Bytes BuildImage(const SImageDesc& d)
{
    using namespace tools;
    CEffectImageBuilder b;
    b.Label("image");
    S_PARTICLE_SYSTEM_DESC sys;
    for (int i = 0; i < d.generators; ++i) {
        const std::string n = std::to_string(i);
        sys.generators.push_back("generator" + n);
        sys.emitters.push_back("emitter" + n);
        sys.groups.push_back("group" + n);
    }
    sys.nFadeMode = d.fadeMode;
    sys.fFadeDuration = d.fadeDuration;
    sys.nPrewarmCount = d.prewarmCount;
    sys.fPrewarmStep = d.prewarmStep;
    sys.nRunTimeFill = 0xCDCDCDCDu;
    if (d.groupField)
        sys.fields = {"field"};
    WriteParticleSystemHeader(b, sys);
    if (d.groupField) {
        b.Label("field");
        WriteGroupField(b, VF_GROUP, "field.frame", "image", {"field.point"});
        b.Label("field.point");
        WriteVectorField(b, VF_POINT, {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1});
        b.Label("field.frame");
        S_ATTACH_FRAME_DESC frame;
        frame.nSlotA = 0;   // the element's container
        WriteAttachFrame(b, frame);
    }
    for (int i = 0; i < d.generators; ++i) {
        const std::string n = std::to_string(i);
        b.Label("generator" + n);
        S_PARTICLE_GENERATOR_DESC g;
        g.nFlags = d.generatorFlags;
        g.fRate = g.fInitialRate = d.rate;
        g.volume = "volume" + n;
        g.image = "image";
        g.emitters = {"emitter" + n};
        g.animators = d.generatorAnimators;
        g.frame.nSlotA = 0;
        WriteParticleGenerator(b, g);
        b.Label("emitter" + n);
        S_PARTICLE_EMITTER_DESC e;
        e.nFlags = d.emitterFlags;
        e.group = "group" + n;
        e.rate = "rate" + n;
        e.life = d.life > 0.0f ? "life" + n : "";
        e.velocityVolume = d.velocity ? "velocity" + n : "";
        WriteParticleEmitter(b, e);
        b.Label("rate" + n);
        WriteParamRecord(b, d.rateStream.empty() ? Const(d.emitterRate) : d.rateStream[0]);
        if (d.life > 0.0f) {
            b.Label("life" + n);
            WriteParamRecord(b, Const(d.life));
        }
        if (d.velocity) {
            b.Label("velocity" + n);
            Mat44 m = IdentityMat44();
            m[14] = 1.0f;
            WriteEmitterVolume(b, d.velocityKind, m.data(), d.velocityParams);
        }
        b.Label("volume" + n);
        WriteEmitterVolume(b, d.volumeKind, d.volumeMatrix.data(), d.volumeParams);
        b.Label("group" + n);
        S_PARTICLE_GROUP_DESC grp;
        grp.nBlockA = 4;
        grp.nBlockB = 16;
        grp.templateLabel = "template" + n;
        grp.programLabel = "program" + n;
        grp.entries[PE_VALUE] = 88;
        grp.entries[PE_WORLD_POSITION] = kPositionAt;
        grp.nLifeFlags = d.life > 0.0f ? 1 : 0;
        if (d.velocity)
            grp.entries[PE_VELOCITY] = kVelocityAt;
        if (d.linkSource)
            grp.entries[PE_LINK] = kLinkAt;
        if (d.integrator)
            grp.integratorLabel = "motion" + n;
        grp.nRunTimeFill = 0xCDCDCDCDu;
        WriteParticleGroup(b, grp);
        if (d.integrator) {
            b.Label("motion" + n);
            WriteBehaviourHeader(b, 16, MI_NONE);
        }
        b.Label("template" + n);
        S_QUAD_TEMPLATE_DESC t;
        t.nRecordSize = d.linkSource ? 128 : 112;
        WriteQuadTemplate(b, t);
        b.Label("program" + n);
        std::vector<std::pair<int16_t, int16_t>> program = {{SETUP_ITEM, 0}, {SETUP_PLACE, 0}, {SETUP_EMITTER_VALUE, 0}};
        if (d.velocity)
            program.push_back({SETUP_VELOCITY, 1});
        if (d.linkSource)
            program.push_back({SETUP_LINK_SOURCE, 0});
        WriteParticleProgram(b, program);
    }
    if (d.records)
        d.records(b);
    Bytes image = FinishParticleSystem(b);
    if (d.tweak && !image.empty())
        d.tweak(image, b);
    return image;
}

Bytes EffectFile(const Bytes& image)
{
    tools::S_XF1G_FILE f;
    f.containers.resize(1);
    tools::S_XF1G_ELEMENT e;
    e.body = image;
    f.containers[0].elements.push_back(e);
    return tools::WriteXf1gFile(f);
}

class ParticleEffects : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_PoolA.Init(m_BufferA.data(), uint32_t(m_BufferA.size()), 4, 4, 16));
        ASSERT_TRUE(m_PoolB.Init(m_BufferB.data(), uint32_t(m_BufferB.size()), 4, 4, 16));
    }
    void TearDown() override
    {
        ReleaseEffect();
        EXPECT_EQ(m_PoolA.CountAllocations(), 0);
        EXPECT_EQ(m_PoolB.CountAllocations(), 0);
    }
    // Releases the effect a case made, so that a table's next case starts from empty pools.
    void ReleaseEffect()
    {
        if (m_pObject)
            m_pObject->Release();
        m_pObject = nullptr;
        if (m_pData)
            m_pData->Release();
        m_pData = nullptr;
    }
    CEffectData* Load(const Bytes& file)
    {
        CByteArrayInputStream s;
        s.Open(file.data(), 0, uint32_t(file.size()));
        return LoadEffectData(&s, &m_PoolB);
    }
    CParticleEffect* Make(const SImageDesc& d) { return MakeFromFile(EffectFile(BuildImage(d))); }
    // The effect of a sample effect file, as the runs load it.
    CParticleEffect* MakeSample(int which) { return MakeFromFile(tools::BuildSampleEffectFile(which)); }
    CParticleEffect* MakeFromFile(const Bytes& file)
    {
        m_File = file;
        m_pData = Load(m_File);
        if (!m_pData)
            return nullptr;
        m_pObject = CreateEffectObject(m_pData, nullptr, &m_PoolA, nullptr, 0);
        if (!m_pObject)
            return nullptr;
        return static_cast<CParticleEffect*>(m_pObject->GetContainer(0)->GetElement(0));
    }
    static uint32_t Live(CParticleEffect* e, uint32_t group = 0)
    {
        return ParticleGroup::LiveParticles(e->GetImage()->Group(group), nullptr, 0);
    }
    static std::vector<uint32_t> LiveOver(CParticleEffect* e, int frames, float dt = 1.0f / 60.0f)
    {
        std::vector<uint32_t> out;
        for (int i = 0; i < frames; ++i) {
            e->Update(dt);
            out.push_back(Live(e));
        }
        return out;
    }

    std::vector<uint8_t> m_BufferA = std::vector<uint8_t>(1 << 20);
    std::vector<uint8_t> m_BufferB = std::vector<uint8_t>(1 << 18);
    CMemoryAllocator m_PoolA;
    CMemoryAllocator m_PoolB;
    Bytes m_File;
    CEffectData* m_pData = nullptr;
    CEffectObject* m_pObject = nullptr;
};

} // namespace

TEST_F(ParticleEffects, RunTimeWordsOfTheFileAreClearedAndTheOwnerIsTheElement)
{
    CParticleEffect* e = Make({});
    ASSERT_NE(e, nullptr);
    S_PARTICLE_SYSTEM* s = e->GetImage();
    EXPECT_EQ(s->Owner(), e);
    EXPECT_EQ(s->nReady, 1u);
    EXPECT_EQ(s->fFadeTime, 0.0f);
    EXPECT_EQ(s->fFadeFactor, 1.0f);
    EXPECT_EQ(ParticleSystemAttachment(reinterpret_cast<const uint8_t*>(s)), m_pObject->GetContainer(0));
    EXPECT_EQ(e->GetKind(), kElementKindParticles);
}

TEST_F(ParticleEffects, ARateOfTenASecondEmitsOnEverySixthFrameAndFewerWhileFading)
{
    const struct {
        const char* what;
        uint32_t flags;
        bool stop;
        std::vector<uint32_t> live;
    } cases[] = {
        {"steady", 0x11, false, {0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 3}},
        {"stopped, without the fade flag", 0x11, true, {0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 3}},
        // The fade factor after frame k is 1 - k / 30: the counts add up to 1 after 7 frames.
        {"stopped, with the fade flag", 0x31, true, {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SImageDesc d;
        d.generatorFlags = c.flags;
        d.fadeMode = 1;
        d.fadeDuration = 0.5f;
        CParticleEffect* e = Make(d);
        ASSERT_NE(e, nullptr);
        if (c.stop)
            e->Stop();
        EXPECT_EQ(LiveOver(e, 18), c.live);
        ReleaseEffect();
    }
}

TEST_F(ParticleEffects, EmitKeepsTheFractionForTheNextCall)
{
    CParticleEffect* e = Make({});
    ASSERT_NE(e, nullptr);
    S_PARTICLE_GENERATOR* g = e->GetImage()->Generator(0);
    const struct {
        float count;
        uint32_t emitted;
        float carry;
        uint32_t live;
    } steps[] = {{2.9f, 2, 0.9f, 2}, {0.1f, 1, 0.0f, 3}, {0.5f, 0, 0.5f, 3}};
    for (const auto& s : steps) {
        EXPECT_EQ(S_PARTICLE_GENERATOR::Emit(g, s.count, 0.0f), s.emitted) << s.count;
        EXPECT_NEAR(g->fCarry, s.carry, 1e-6f) << s.count;
        EXPECT_EQ(Live(e), s.live) << s.count;
    }
}

TEST_F(ParticleEffects, ARunOfEmissionsGivesTheParticlesOfEmissionsOneAtATime)
{
    // A run long enough to be prepared, from a sphere-surface velocity volume, against the same
    // draws taken one emission at a time.
    SImageDesc d;
    d.velocity = true;
    d.velocityKind = EV_SPHERE_SURFACE;
    d.velocityParams = {3.0f, 0.0f, 6.2831853f, 0.0f, 1.5f, -0.25f, 1.0f};
    d.volumeKind = EV_BOX;
    d.volumeParams = {1.0f, 2.0f, 3.0f};
    CParticleEffect* e = Make(d);
    ASSERT_NE(e, nullptr);
    S_PARTICLE_SYSTEM* image = e->GetImage();
    auto records = [&] {
        std::vector<std::vector<uint8_t>> out;
        std::vector<uint8_t*> live(Live(e));
        ParticleGroup::LiveParticles(image->Group(0), live.data(), uint32_t(live.size()));
        for (uint8_t* p : live)
            out.emplace_back(p + 16, p + 112);
        return out;
    };
    std::srand(99);
    for (int i = 0; i < 60; ++i)
        ASSERT_EQ(S_PARTICLE_GENERATOR::Emit(image->Generator(0), 1.0f, 0.0f), 1u);
    const auto one = records();
    const int nextOne = std::rand();
    ParticleSystem::Reset(image);
    // The free records keep nothing of the first run that the second could be taken for.
    for (S_PARTICLE_SLAB* s = image->Group(0)->FirstBlock(); s; s = RefGet<S_PARTICLE_SLAB>(s->nNext))
        for (uint32_t i = 0; i < s->nCapacity; ++i)
            std::memset(reinterpret_cast<uint8_t*>(s) + kSlabHeaderBytes + 112u * i + 16, 0xA5, 96);
    std::srand(99);
    ASSERT_EQ(S_PARTICLE_GENERATOR::Emit(image->Generator(0), 60.0f, 0.0f), 60u);
    EXPECT_EQ(std::rand(), nextOne) << "the same draws";
    EXPECT_EQ(records(), one);
}

TEST_F(ParticleEffects, HugeAndNanCountsAreClampedAndStopWhenTheGroupsRefuse)
{
    CParticleEffect* e = Make({});
    ASSERT_NE(e, nullptr);
    S_PARTICLE_GENERATOR* g = e->GetImage()->Generator(0);
    // The group holds 4 x 16 private particles and may not grow.
    EXPECT_EQ(S_PARTICLE_GENERATOR::Emit(g, 1e30f, 0.0f), 64u);
    EXPECT_EQ(g->fCarry, 0.0f);
    EXPECT_EQ(S_PARTICLE_GENERATOR::Emit(g, std::numeric_limits<float>::quiet_NaN(), 0.0f), 0u);
    EXPECT_EQ(g->fCarry, 0.0f);
    e->Emit(1e30f);
    EXPECT_EQ(Live(e), 64u);
}

TEST_F(ParticleEffects, AGeneratorIsAliveUntilItHasRunWithoutRate)
{
    SImageDesc d;
    d.rate = 0.0f;
    CParticleEffect* e = Make(d);
    ASSERT_NE(e, nullptr);
    S_PARTICLE_GENERATOR* g = e->GetImage()->Generator(0);
    EXPECT_TRUE(S_PARTICLE_GENERATOR::IsAlive(g));
    EXPECT_TRUE(e->IsAlive());
    e->Update(1.0f / 60.0f);
    EXPECT_FALSE(S_PARTICLE_GENERATOR::IsAlive(g));
    EXPECT_FALSE(e->IsAlive());
    g->fRate = 0.002f;
    EXPECT_TRUE(S_PARTICLE_GENERATOR::IsAlive(g));
}

TEST_F(ParticleEffects, StopFollowsTheFadeModeAndDisablesTheElementOnceNothingLives)
{
    const struct {
        const char* what;
        uint16_t mode;
        std::vector<float> factors;   // after each 0.5-second update
        int disabledAfter;            // updates until the element is disabled, -1 never
    } cases[] = {
        {"no fade", 0, {1.0f, 1.0f, 1.0f, 1.0f, 1.0f}, -1},
        {"linear over two seconds", 1, {0.75f, 0.5f, 0.25f, 0.0f, 0.0f}, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SImageDesc d;
        d.fadeMode = c.mode;
        d.fadeDuration = 2.0f;
        d.rate = 0.0f;
        CParticleEffect* e = Make(d);
        ASSERT_NE(e, nullptr);
        e->Update(0.5f);   // the generator has run: only the fade decides now
        e->Stop();
        EXPECT_EQ(e->GetImage()->nStopping, c.mode ? 1 : 0);
        for (size_t i = 0; i < c.factors.size(); ++i) {
            e->Update(0.5f);
            EXPECT_FLOAT_EQ(e->GetImage()->fFadeFactor, c.factors[i]) << i;
            const bool disabled = !(e->GetFlags() & kEffectFlagEnabled);
            EXPECT_EQ(disabled, c.disabledAfter >= 0 && int(i) + 1 >= c.disabledAfter) << i;
        }
        ReleaseEffect();
    }
}

TEST_F(ParticleEffects, TheDecayingFadeFallsByThreeTimesItsShareOfTheDuration)
{
    SImageDesc d;
    d.fadeMode = 2;
    d.fadeDuration = 3.0f;
    CParticleEffect* e = Make(d);
    ASSERT_NE(e, nullptr);
    e->Stop();
    e->Update(0.5f);
    EXPECT_FLOAT_EQ(e->GetImage()->fFadeFactor, 0.5f);
    e->Update(0.5f);
    EXPECT_FLOAT_EQ(e->GetImage()->fFadeFactor, 0.25f);
}

TEST_F(ParticleEffects, PrewarmRunsTheImageItsCountOfStepsBeforeTheFirstFrame)
{
    const struct {
        int32_t count;
        float step;
        uint32_t live;
    } cases[] = {{0, 0.1f, 0}, {30, 0.1f, 30}};
    for (const auto& c : cases) {
        SImageDesc d;
        d.prewarmCount = c.count;
        d.prewarmStep = c.step;
        CParticleEffect* e = Make(d);
        ASSERT_NE(e, nullptr);
        e->Prepare();
        EXPECT_EQ(Live(e), c.live) << c.count;
        EXPECT_NEAR(e->GetImage()->Generator(0)->fTimeEmitted, c.count * c.step, 1e-4f) << c.count;
        ReleaseEffect();
    }
}

TEST_F(ParticleEffects, EmissionAtTheVolumesCentreKeepsTheBaseFrame)
{
    SImageDesc d;
    d.emitterFlags = 1;   // orientation away from the centre
    d.velocity = true;
    d.volumeMatrix = tools::IdentityMat44();
    d.volumeMatrix[12] = 3.0f;
    d.volumeMatrix[13] = 4.0f;
    CParticleEffect* e = Make(d);
    ASSERT_NE(e, nullptr);
    e->Emit(1.0f);
    uint8_t* p[1];
    ASSERT_EQ(ParticleGroup::LiveParticles(e->GetImage()->Group(0), p, 1), 1u);
    float at[4];
    std::memcpy(at, p[0] + 64, 16);
    EXPECT_EQ(at[0], 3.0f);
    EXPECT_EQ(at[1], 4.0f);
    EXPECT_EQ(at[2], 0.0f);
    // The velocity turned by the spawn frame: the base frame's identity rotation.
    float v[4];
    std::memcpy(v, p[0] + 96, 16);
    EXPECT_EQ(v[0], 0.0f);
    EXPECT_EQ(v[1], 0.0f);
    EXPECT_EQ(v[2], 1.0f);
}

TEST_F(ParticleEffects, CommandsReachTheirListsByClassAndIndex)
{
    SImageDesc d;
    d.generators = 2;
    d.rate = 0.0f;
    CParticleEffect* e = Make(d);
    ASSERT_NE(e, nullptr);
    S_PARTICLE_SYSTEM* s = e->GetImage();
    auto groupsEnabled = [&] {
        return std::to_string(!!(s->Group(0)->nFlags & kGroupFlagEnabled)) +
               std::to_string(!!(s->Group(1)->nFlags & kGroupFlagEnabled));
    };
    S_EFFECT_VALUE off = {};
    off.nType = kEffectValueInt;
    off.nValue = 0;
    const uintptr_t offArg = reinterpret_cast<uintptr_t>(&off);
    e->Command(0x01FF9300u, offArg);
    EXPECT_EQ(groupsEnabled(), "10");
    e->Command(0x00FF9500u, offArg);
    EXPECT_EQ(groupsEnabled(), "00");
    // An index outside the list reaches nothing.
    S_EFFECT_VALUE on = off;
    on.nValue = 1;
    e->Command(0x02FF9300u, reinterpret_cast<uintptr_t>(&on));
    EXPECT_EQ(groupsEnabled(), "00");
    e->Command(0xFFFF9500u, reinterpret_cast<uintptr_t>(&on));
    EXPECT_EQ(groupsEnabled(), "11");

    // Operation 4 to every generator: each emits three into its own group.
    float three = 3.0f;
    uint32_t bits;
    std::memcpy(&bits, &three, 4);
    e->Command(0xFFFF9104u, bits);
    EXPECT_EQ(Live(e, 0), 3u);
    EXPECT_EQ(Live(e, 1), 3u);
    e->Command(0x01FF9104u, bits);
    EXPECT_EQ(Live(e, 0), 3u);
    EXPECT_EQ(Live(e, 1), 6u);
    e->Command(0x05FF9104u, bits);
    e->Command(0xFFFF9904u, bits);
    EXPECT_EQ(Live(e, 0) + Live(e, 1), 9u);

    // Operation 6 sets values of one generator; the container's setter reaches all of them.
    S_EFFECT_VALUE rate = {};
    rate.nId = 2;
    rate.nType = kEffectValueFloat;
    rate.fValue = 5.0f;
    e->Command(0x01FF9106u, reinterpret_cast<uintptr_t>(&rate));
    EXPECT_EQ(s->Generator(0)->fRate, 0.0f);
    EXPECT_EQ(s->Generator(1)->fRate, 5.0f);
    m_pObject->GetContainer(0)->SetGeneratorValue9(0.25f);
    EXPECT_EQ(s->Generator(0)->afValues[6], 0.25f);
    EXPECT_EQ(s->Generator(1)->afValues[6], 0.25f);

    // Emitting off stops the updates from emitting, and the time emitted stays.
    e->Command(0xFFFF9100u, 0);
    s->Generator(0)->fRate = 600.0f;
    e->Update(0.1f);
    EXPECT_EQ(Live(e, 0), 3u);
    EXPECT_EQ(s->Generator(0)->fTimeEmitted, 0.0f);
    // The element class goes to the base: operation 0 disables the element.
    e->Command(0x8000u, 0);
    EXPECT_FALSE(e->GetFlags() & kEffectFlagEnabled);
}

TEST_F(ParticleEffects, TypedBurstsAndPlacementsReachTheGenerators)
{
    SImageDesc d;
    d.generators = 2;
    d.rate = 0.0f;
    CParticleEffect* e = Make(d);
    ASSERT_NE(e, nullptr);
    const S_VECTOR4 at = {1.0f, 2.0f, 3.0f, 1.0f};
    const S_PARTICLE_BURST burst = {4, kBurstAtPosition, &at, nullptr};
    e->BurstGenerator(1, burst);
    EXPECT_EQ(Live(e, 0), 0u);
    EXPECT_EQ(Live(e, 1), 4u);
    e->Burst(burst);
    EXPECT_EQ(Live(e, 0), 4u);
    EXPECT_EQ(Live(e, 1), 8u);
    e->SetGeneratorPosition(0xFF, {5.0f, 0.0f, 0.0f, 1.0f});
    EXPECT_EQ(e->GetImage()->Generator(1)->Volume()->matrix.m[3][0], 5.0f);
}

TEST_F(ParticleEffects, GeneratorCommandsTwoAndThreePlaceTheVolumesTheyAddress)
{
    SImageDesc d;
    d.generators = 2;
    d.rate = 0.0f;
    CParticleEffect* e = Make(d);
    ASSERT_NE(e, nullptr);
    S_PARTICLE_SYSTEM* s = e->GetImage();
    auto volume = [&](uint32_t i) { return s->Generator(i)->Volume()->matrix; };
    auto same = [](const S_MATRIX44& a, const S_MATRIX44& b) { return std::memcmp(&a, &b, sizeof(a)) == 0; };
    const S_MATRIX44 before = volume(0);

    // Operation 2: the argument addresses the volume's new position.
    const S_VECTOR4 position = {5.0f, 6.0f, 7.0f, 1.0f};
    e->Command(0x01FF9102u, reinterpret_cast<uintptr_t>(&position));
    EXPECT_TRUE(same(volume(0), before)) << "generator 0 is not addressed";
    S_MATRIX44 moved = before;
    moved.m[3][0] = 5.0f;
    moved.m[3][1] = 6.0f;
    moved.m[3][2] = 7.0f;
    EXPECT_TRUE(same(volume(1), moved)) << "only the translation row changes";

    // Operation 3: the argument addresses the volume's whole placement matrix.
    S_MATRIX44 placement = {};
    placement.m[0][1] = 1.0f;
    placement.m[1][0] = -1.0f;
    placement.m[2][2] = 2.0f;
    placement.m[3][0] = -3.0f;
    placement.m[3][3] = 1.0f;
    e->Command(0xFFFF9103u, reinterpret_cast<uintptr_t>(&placement));
    EXPECT_TRUE(same(volume(0), placement));
    EXPECT_TRUE(same(volume(1), placement));

    // A null address changes nothing.
    e->Command(0xFFFF9102u, 0);
    e->Command(0xFFFF9103u, 0);
    EXPECT_TRUE(same(volume(0), placement));

    // Emission samples the placed volume: a point volume gives its translation row.
    e->Emit(1.0f);
    uint8_t* p[1];
    ASSERT_EQ(ParticleGroup::LiveParticles(s->Group(1), p, 1), 1u);
    EXPECT_EQ(reinterpret_cast<const float*>(p[0] + kPositionAt)[0], -3.0f);
}

TEST_F(ParticleEffects, GeneratorCommandFiveBurstsByTheRecordsFlags)
{
    // A point volume at (9, 0, 0) and a point velocity volume of (0, 0, 1); the generator's frame
    // follows the container, which stands at the origin.
    const S_VECTOR4 at = {1.0f, 2.0f, 3.0f, 1.0f};
    S_MATRIX44 matrix = {};   // a quarter turn about z, standing at (4, 5, 6)
    matrix.m[0][1] = 1.0f;
    matrix.m[1][0] = -1.0f;
    matrix.m[2][2] = 1.0f;
    matrix.m[3][0] = 4.0f;
    matrix.m[3][1] = 5.0f;
    matrix.m[3][2] = 6.0f;
    matrix.m[3][3] = 1.0f;
    const S_VECTOR4 velocity = {0.0f, 2.0f, 0.0f, 0.0f};
    S_MATRIX44 velocityMatrix = {};
    velocityMatrix.m[0][0] = velocityMatrix.m[1][1] = velocityMatrix.m[2][2] = 1.0f;
    velocityMatrix.m[3][0] = 3.0f;   // the translation row is the velocity (a direction: w = 0)
    enum EFirst { NONE, POSITION, MATRIX };
    enum ESecond { NO_VELOCITY, VELOCITY, VELOCITY_MATRIX };
    const struct {
        const char* what;
        uint32_t flags;
        uint32_t count;
        EFirst first;
        ESecond second;
        uint32_t expected;
        S_VECTOR4 position;
        S_VECTOR4 velocity;
    } cases[] = {
        {"no flags: an emission of the count from the volume", 0, 3, NONE, NO_VELOCITY, 3, {9, 0, 0, 1}, {0, 0, 1, 0}},
        {"at a position", 1, 2, POSITION, NO_VELOCITY, 2, {1, 2, 3, 1}, {0, 0, 1, 0}},
        // The spawn frame turns the velocity volume's sample: (0, 0, 1) stays.
        {"at a matrix, where it stands", 2, 2, MATRIX, NO_VELOCITY, 2, {4, 5, 6, 1}, {0, 0, 1, 0}},
        {"at a position with a velocity", 1 | 4, 2, POSITION, VELOCITY, 2, {1, 2, 3, 1}, {0, 2, 0, 0}},
        {"at a matrix with a velocity", 2 | 4, 2, MATRIX, VELOCITY, 2, {4, 5, 6, 1}, {0, 2, 0, 0}},
        {"at a matrix with a velocity matrix", 2 | 8, 2, MATRIX, VELOCITY_MATRIX, 2, {4, 5, 6, 1}, {3, 0, 0, 0}},
        {"no matrix behind the flag", 2, 2, NONE, NO_VELOCITY, 0, {}, {}},
        {"no position behind the flag", 1, 2, NONE, NO_VELOCITY, 0, {}, {}},
        {"no velocity behind the flag", 1 | 4, 2, POSITION, NO_VELOCITY, 0, {}, {}},
        {"no velocity matrix behind the flag", 2 | 8, 2, MATRIX, NO_VELOCITY, 0, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SImageDesc d;
        d.rate = 0.0f;
        d.velocity = true;
        d.volumeMatrix[12] = 9.0f;
        CParticleEffect* e = Make(d);
        ASSERT_NE(e, nullptr);
        S_PARTICLE_BURST b = {};
        b.nCount = c.count;
        b.nFlags = c.flags;
        b.pFirst = c.first == POSITION ? static_cast<const void*>(&at) : c.first == MATRIX ? &matrix : nullptr;
        b.pSecond = c.second == VELOCITY          ? static_cast<const void*>(&velocity)
                    : c.second == VELOCITY_MATRIX ? &velocityMatrix
                                                  : nullptr;
        e->Command(0x00FF9105u, reinterpret_cast<uintptr_t>(&b));
        std::vector<uint8_t*> p(Live(e));
        ParticleGroup::LiveParticles(e->GetImage()->Group(0), p.data(), uint32_t(p.size()));
        ASSERT_EQ(p.size(), c.expected);
        for (uint8_t* particle : p) {
            const float* got = reinterpret_cast<const float*>(particle + kPositionAt);
            const float* vel = reinterpret_cast<const float*>(particle + kVelocityAt);
            EXPECT_NEAR(got[0], c.position.x, 1e-5f);
            EXPECT_NEAR(got[1], c.position.y, 1e-5f);
            EXPECT_NEAR(got[2], c.position.z, 1e-5f);
            EXPECT_NEAR(vel[0], c.velocity.x, 1e-5f);
            EXPECT_NEAR(vel[1], c.velocity.y, 1e-5f);
            EXPECT_NEAR(vel[2], c.velocity.z, 1e-5f);
        }
        e->Command(0x00FF9105u, 0);
        EXPECT_EQ(Live(e), c.expected) << "a null record does nothing";
        ReleaseEffect();
    }
}

TEST_F(ParticleEffects, SlotTwelveAndEmitterCommandFiveBurstWithTheDefaultSource)
{
    SImageDesc d;
    d.generators = 2;
    d.rate = 0.0f;
    d.velocity = true;
    d.linkSource = true;
    d.life = 0.25f;
    CParticleEffect* e = Make(d);
    ASSERT_NE(e, nullptr);
    S_PARTICLE_SYSTEM* s = e->GetImage();
    S_ATTACH_FRAME* source = &e->GetDefaultSource()->frame;
    EXPECT_EQ(source->nRefCount, 1);
    auto particles = [&](uint32_t group) {
        std::vector<uint8_t*> p(Live(e, group));
        ParticleGroup::LiveParticles(s->Group(group), p.data(), uint32_t(p.size()));
        return p;
    };
    auto linkOf = [](uint8_t* p) {
        uint64_t link;
        std::memcpy(&link, p + kLinkAt, sizeof(link));
        return link;
    };

    // Slot 12 (element operation 5): every emitter bursts; a velocity burst links its particles
    // to the effect's default source, which counts them.
    const S_VECTOR4 at = {1.0f, 2.0f, 3.0f, 1.0f};
    const S_VECTOR4 velocity = {0.0f, 4.0f, 0.0f, 0.0f};
    const S_PARTICLE_BURST withVelocity = {3, kBurstAtPosition | kBurstVelocity, &at, &velocity};
    e->Command(0x8005u, reinterpret_cast<uintptr_t>(&withVelocity));
    EXPECT_EQ(Live(e, 0), 3u);
    EXPECT_EQ(Live(e, 1), 3u);
    for (uint32_t group : {0u, 1u})
        for (uint8_t* p : particles(group)) {
            EXPECT_EQ(linkOf(p), uint64_t(reinterpret_cast<uintptr_t>(source)));
            EXPECT_EQ(reinterpret_cast<const float*>(p + kPositionAt)[1], 2.0f) << "the identity source moves nothing";
            EXPECT_EQ(reinterpret_cast<const float*>(p + kVelocityAt)[1], 4.0f);
        }
    EXPECT_EQ(source->nRefCount, 1 + 6);

    // Emitter operation 5 through class 0x92 reaches the addressed emitter only; a burst without
    // a velocity gives its particles no source.
    const S_PARTICLE_BURST plain = {2, kBurstAtPosition, &at, nullptr};
    e->Command(0x01FF9205u, reinterpret_cast<uintptr_t>(&plain));
    EXPECT_EQ(Live(e, 0), 3u);
    EXPECT_EQ(Live(e, 1), 5u);
    size_t unlinked = 0;
    for (uint8_t* p : particles(1))
        unlinked += linkOf(p) == 0;
    EXPECT_EQ(unlinked, 2u);
    EXPECT_EQ(source->nRefCount, 1 + 6);

    // Null records do nothing.
    e->OnCommand5(0);
    e->Command(0xFFFF9205u, 0);
    EXPECT_EQ(Live(e, 0) + Live(e, 1), 8u);

    // As the particles die they count the source down again.
    e->Update(0.5f);
    EXPECT_EQ(Live(e, 0) + Live(e, 1), 0u);
    EXPECT_EQ(source->nRefCount, 1);
}

TEST_F(ParticleEffects, ImagesBreakingOneLoadRuleAreRefusedWithPoolBUnchanged)
{
    auto patch = [](const std::string& label, uint32_t offset, uint32_t value) {
        return [=](Bytes& image, const tools::CEffectImageBuilder& b) {
            size_t at = 0;
            ASSERT_TRUE(b.FindLabel(label, &at)) << label;
            std::memcpy(image.data() + at + offset, &value, 4);
        };
    };
    // The record's size word grows by four bytes, into the record written after it.
    auto stretch = [](const std::string& label) {
        return [=](Bytes& image, const tools::CEffectImageBuilder& b) {
            size_t at = 0;
            ASSERT_TRUE(b.FindLabel(label, &at)) << label;
            uint32_t size = 0;
            std::memcpy(&size, image.data() + at, 4);
            size += 4;
            std::memcpy(image.data() + at, &size, 4);
        };
    };
    const struct {
        const char* what;
        std::function<void(SImageDesc&)> change;
    } cases[] = {
        {"a group of an unknown kind", [&](SImageDesc& d) { d.tweak = patch("group0", 4, 9); }},
        {"a generator's volume reaching into the group after it", [&](SImageDesc& d) { d.tweak = stretch("volume0"); }},
        {"an emitter's velocity volume reaching into the generator's volume", [&](SImageDesc& d) {
             d.velocity = true;
             d.tweak = stretch("velocity0");
         }},
        {"a generator table link past the image", [&](SImageDesc& d) { d.tweak = patch("image", 24, 0x100000); }},
        {"an emitter link past the image", [&](SImageDesc& d) {
             d.tweak = patch("generator0", 120, 0x7FFFFF00u);
         }},
        {"a rate stream's handler outside its table", [&](SImageDesc& d) { d.tweak = patch("rate0", 12, 0xFFFF); }},
        {"a fade duration of 0 with the decaying mode", [](SImageDesc& d) {
             d.fadeMode = 2;
             d.fadeDuration = 0.0f;
         }},
        {"a negative fade duration with the linear mode", [](SImageDesc& d) {
             d.fadeMode = 1;
             d.fadeDuration = -1.0f;
         }},
        {"a generator smaller than its record", [&](SImageDesc& d) { d.tweak = patch("generator0", 0, 396); }},
        {"a generator's animator count past its table", [&](SImageDesc& d) { d.tweak = patch("generator0", 108, 3); }},
        {"an emitter outside the image's list", [&](SImageDesc& d) { d.tweak = patch("image", 12, 0); }},
        {"one generator listed twice", [&](SImageDesc& d) {
             d.generators = 2;
             d.tweak = [](Bytes& image, const tools::CEffectImageBuilder& b) {
                 size_t first = 0;
                 ASSERT_TRUE(b.FindLabel("generator0", &first));
                 // The table's second entry (at 76) names the first generator too.
                 const uint32_t link = uint32_t(first - 76);
                 std::memcpy(image.data() + 76, &link, 4);
             };
         }},
        {"a group field whose image link names another record", [&](SImageDesc& d) {
             d.groupField = true;
             d.tweak = [](Bytes& image, const tools::CEffectImageBuilder& b) {
                 size_t field = 0, group = 0;
                 ASSERT_TRUE(b.FindLabel("field", &field));
                 ASSERT_TRUE(b.FindLabel("group0", &group));
                 const uint32_t link = uint32_t(int64_t(group) - int64_t(field + kFieldGroupImage));
                 std::memcpy(image.data() + field + kFieldGroupImage, &link, 4);
             };
         }},
        {"a pre-warm of two billion steps", [](SImageDesc& d) {
             d.prewarmCount = 2000000000;
             d.prewarmStep = 0.1f;
         }},
    };
    const uint32_t free = m_PoolB.GetLargestFreeBlock();
    {
        // The unbroken image loads.
        CEffectData* good = Load(EffectFile(BuildImage({})));
        ASSERT_NE(good, nullptr);
        good->Release();
    }
    for (const auto& c : cases) {
        SImageDesc d;
        c.change(d);
        const Bytes image = BuildImage(d);
        ASSERT_FALSE(image.empty()) << c.what;
        EXPECT_EQ(ValidateParticleSystem(image.data(), uint32_t(image.size())), 0u) << c.what;
        EXPECT_EQ(Load(EffectFile(image)), nullptr) << c.what;
        EXPECT_EQ(m_PoolB.CountAllocations(), 0) << c.what;
        EXPECT_EQ(m_PoolB.GetLargestFreeBlock(), free) << c.what;
    }
}

TEST_F(ParticleEffects, ARibbonWithThreeHundredSamplesOrAZeroIntervalIsRefusedWithPoolBUnchanged)
{
    const Bytes ribbon = tools::BuildSampleEffectImage(tools::kSampleEffectRibbon);
    ASSERT_FALSE(ribbon.empty());
    // The ribbon group's trail fields: N (16 bits) at +322 and the interval 1/24 at +324.
    const float interval = 1.0f / 24.0f;
    size_t at = 0;
    for (size_t i = 4; i + 4 <= ribbon.size() && !at; i += 4)
        if (std::memcmp(ribbon.data() + i, &interval, 4) == 0)
            at = i;
    ASSERT_NE(at, 0u);
    uint16_t n = 0;
    std::memcpy(&n, ribbon.data() + at - 2, 2);
    ASSERT_EQ(n, 24u);
    const uint32_t free = m_PoolB.GetLargestFreeBlock();
    {
        CEffectData* good = Load(EffectFile(ribbon));
        ASSERT_NE(good, nullptr);
        good->Release();
    }
    const struct {
        const char* what;
        size_t offset;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"300 samples", at - 2, {0x2C, 0x01}},
        {"interval 0", at, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        Bytes image = ribbon;
        std::memcpy(image.data() + c.offset, c.bytes.data(), c.bytes.size());
        EXPECT_EQ(Load(EffectFile(image)), nullptr) << c.what;
        EXPECT_EQ(m_PoolB.CountAllocations(), 0) << c.what;
        EXPECT_EQ(m_PoolB.GetLargestFreeBlock(), free) << c.what;
    }
}

TEST_F(ParticleEffects, TheSampleAurasRingOpensOutOverItsFirstHalfSecond)
{
    // The aura's generator animates the radius of its ring (an arc volume) through its volume
    // link: a quarter of the radius the file gives at the first update, growing with the time
    // emitted to the whole after half a second, where it stays.
    CParticleEffect* e = MakeSample(tools::kSampleEffectAura);
    ASSERT_NE(e, nullptr);
    const S_EMITTER_VOLUME* ring = e->GetImage()->Generator(0)->Volume();
    ASSERT_EQ(ring->nKind, EV_ARC);
    const float radius = ring->Params()[0];
    ASSERT_GT(radius, 0.0f);
    std::vector<float> seen;
    for (int frame = 0; frame < 40; ++frame) {
        e->Update(1.0f / 60.0f);
        seen.push_back(ring->Params()[0]);
    }
    EXPECT_FLOAT_EQ(seen[0], 0.25f * radius);
    EXPECT_NEAR(seen[10], 0.25f * radius + 1.5f * radius * (10.0f / 60.0f), 1e-4f * radius);
    EXPECT_FLOAT_EQ(seen[39], radius);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
}

TEST_F(ParticleEffects, TheSampleSparksCarryTheirAlphaTimesTheEffectsFadeInTheirColoursAlphaByte)
{
    // The sparks write their alpha (the life left) at particle byte 120, and the fade-byte
    // animator puts 255 x alpha x the image's fade factor into the colour's alpha byte (35).
    CParticleEffect* e = MakeSample(tools::kSampleEffectSparks);
    ASSERT_NE(e, nullptr);
    S_PARTICLE_SYSTEM* s = e->GetImage();
    for (int frame = 0; frame < 12; ++frame)
        e->Update(1.0f / 60.0f);
    e->Stop();
    for (int frame = 0; frame < 6; ++frame)
        e->Update(1.0f / 60.0f);
    ASSERT_LT(s->fFadeFactor, 1.0f);
    uint8_t* live[64] = {};
    const uint32_t n = ParticleGroup::LiveParticles(s->Group(0), live, 64);
    ASSERT_GT(n, 0u);
    for (uint32_t i = 0; i < n; ++i) {
        float alpha = 0.0f;
        std::memcpy(&alpha, live[i] + 120, 4);
        const float faded = alpha * s->fFadeFactor;
        EXPECT_EQ(live[i][35], uint8_t(int32_t(255.0f * faded))) << "particle " << i << ", alpha " << alpha;
        EXPECT_LT(live[i][35], 255u) << "particle " << i;
    }
}

TEST_F(ParticleEffects, ResetRestoresValuesAndEmptiesTheGroups)
{
    CParticleEffect* e = Make({});
    ASSERT_NE(e, nullptr);
    LiveOver(e, 30);
    S_PARTICLE_GENERATOR* g = e->GetImage()->Generator(0);
    g->fRate = 0.0f;
    g->afValues[0] = 7.0f;
    EXPECT_GT(Live(e), 0u);
    m_pObject->GetContainer(0)->Restart();
    EXPECT_EQ(Live(e), 0u);
    EXPECT_EQ(g->fRate, 10.0f);
    EXPECT_EQ(g->afValues[0], 1.0f);
    EXPECT_EQ(g->fTimeEmitted, 0.0f);
    EXPECT_EQ(e->GetImage()->Owner(), e);
}

TEST_F(ParticleEffects, TheDefaultGeneratorRecordHasNeutralValues)
{
    S_PARTICLE_GENERATOR g;
    std::memset(&g, 0xCD, sizeof(g));
    S_PARTICLE_GENERATOR::InitDefault(&g);
    EXPECT_EQ(g.nSize, 400u);
    EXPECT_EQ(g.nFlags, 25u);
    EXPECT_EQ(g.fRate, 0.0f);
    EXPECT_EQ(g.fInitialRate, 0.0f);
    EXPECT_EQ(g.fCarry, 0.0f);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(g.afValues[i], 1.0f);
        EXPECT_EQ(g.afInitial[i], 1.0f);
    }
    EXPECT_EQ(g.nEmitterCount, 0u);
    EXPECT_EQ(g.nVolume, 0);
    EXPECT_EQ(g.anTail[3], 0);
}

TEST_F(ParticleEffects, GroupFieldObjectsFindTheElementsContainerThroughTheImage)
{
    SImageDesc d;
    d.groupField = true;
    CParticleEffect* e = Make(d);
    ASSERT_NE(e, nullptr);
    S_VECTOR_FIELD* field = e->GetImage()->Field(0);
    ASSERT_NE(field, nullptr);
    S_ATTACH_FRAME* frame = field->Frame();
    ASSERT_NE(frame, nullptr);
    // The reset refreshed the frame from the container in user slot 0.
    EXPECT_EQ(frame->nA, uint64_t(reinterpret_cast<uintptr_t>(m_pObject->GetContainer(0))));
    S_MATRIX44 moved = {};
    moved.m[0][0] = moved.m[1][1] = moved.m[2][2] = moved.m[3][3] = 1.0f;
    moved.m[3][0] = 4.0f;
    m_pObject->GetContainer(0)->SetLocalMatrix(moved);
    e->Update(0.5f);
    EXPECT_EQ(frame->matrix.m[3][0], 4.0f);
    EXPECT_EQ(frame->velocity.m[3][0], 8.0f);
}

// The second group's block (4 x 16000 particles of 112 bytes, 7 MB) passes the load check but
// pool A cannot hold it: its preparation fails after the first group took its block, the element
// fails, and every block taken so far goes back.
TEST_F(ParticleEffects, AGroupWhoseBlockPoolACannotHoldFailsTheElementAndGivesBackTheBlocksTaken)
{
    SImageDesc d;
    d.generators = 2;
    d.tweak = [](Bytes& image, const tools::CEffectImageBuilder& b) {
        size_t at = 0;
        ASSERT_TRUE(b.FindLabel("group1", &at));
        const uint32_t factor = 16000;
        std::memcpy(image.data() + at + 16, &factor, 4);
    };
    m_File = EffectFile(BuildImage(d));
    m_pData = Load(m_File);
    ASSERT_NE(m_pData, nullptr);
    const int32_t before = m_PoolA.CountAllocations();
    EXPECT_EQ(CreateEffectObject(m_pData, nullptr, &m_PoolA, nullptr, 0), nullptr);
    EXPECT_EQ(m_PoolA.CountAllocations(), before);
}

namespace {

// Lays every particle it is given on the height of its value; counts its calls.
class CFlatHook : public IParticlePositionHook {
public:
    void PlaceParticle(S_VECTOR4& position, uint32_t value) override
    {
        position.y = static_cast<float>(value);
        ++calls;
    }
    int calls = 0;
};

std::vector<S_VECTOR4> Positions(CParticleEffect* e, uint32_t group)
{
    uint8_t* live[64] = {};
    const uint32_t n = ParticleGroup::LiveParticles(e->GetImage()->Group(group), live, 64);
    std::vector<S_VECTOR4> out;
    for (uint32_t i = 0; i < n; ++i) {
        S_VECTOR4 p;
        std::memcpy(&p, live[i] + kPositionAt, sizeof(p));
        out.push_back(p);
    }
    return out;
}

} // namespace

TEST_F(ParticleEffects, APositionHookPlacesEveryParticleOfEveryGroupAfterItsStepUntilItIsTakenOff)
{
    SImageDesc d;
    d.generators = 2;
    d.integrator = true;
    d.volumeParams = {};
    d.volumeMatrix[12] = 3.0f;   // particles are born at x = 3
    CParticleEffect* e = Make(d);
    ASSERT_NE(e, nullptr);
    CFlatHook hook;
    ASSERT_TRUE(SetParticlePositionCallback(e, &hook, 40));
    // Particles are first moved (and placed) in the update after their birth.
    for (int i = 0; i < 3; ++i)
        e->Update(0.1f);
    for (uint32_t group : {0u, 1u}) {
        int placed = 0;
        for (const S_VECTOR4& p : Positions(e, group)) {
            EXPECT_FLOAT_EQ(3.0f, p.x) << group;
            EXPECT_TRUE(p.y == 0.0f || p.y == 40.0f) << group << " " << p.y;
            placed += p.y == 40.0f ? 1 : 0;
        }
        EXPECT_GT(placed, 0) << group << ": laid on the hook's value";
    }
    // Off: the particles keep where they are.
    ASSERT_TRUE(SetParticlePositionCallback(e, nullptr, 0));
    const int calls = hook.calls;
    e->Update(0.1f);
    EXPECT_EQ(calls, hook.calls);
    RemoveParticlePositionHook(&hook);
}

TEST_F(ParticleEffects, AHookKeepsOneIdAndARemovedHooksGroupsRunWithoutIt)
{
    SImageDesc d;
    d.integrator = true;
    CParticleEffect* e = Make(d);
    ASSERT_NE(e, nullptr);
    CFlatHook first;
    CFlatHook second;
    ASSERT_TRUE(SetParticlePositionCallback(e, &first, 1));
    const uint32_t id = e->GetImage()->Group(0)->nActivation1;
    EXPECT_EQ(&first, GetParticlePositionHook(id));
    ASSERT_TRUE(SetParticlePositionCallback(e, &first, 2));
    EXPECT_EQ(id, e->GetImage()->Group(0)->nActivation1) << "the same id again";
    ASSERT_TRUE(SetParticlePositionCallback(e, &second, 3));
    EXPECT_NE(id, e->GetImage()->Group(0)->nActivation1);
    RemoveParticlePositionHook(&second);
    EXPECT_EQ(nullptr, GetParticlePositionHook(e->GetImage()->Group(0)->nActivation1));
    e->Update(0.1f);
    e->Update(0.1f);
    EXPECT_EQ(0, second.calls);
    EXPECT_FALSE(SetParticlePositionCallback(nullptr, &first, 0));
    RemoveParticlePositionHook(&first);
    EXPECT_EQ(nullptr, GetParticlePositionHook(id));
}

TEST_F(ParticleEffects, NoHookIsInstalledWhenEveryCallbackIdIsTaken)
{
    SImageDesc d;
    d.integrator = true;
    CParticleEffect* e = Make(d);
    ASSERT_NE(e, nullptr);
    std::vector<CFlatHook> hooks(kParticleMotionCallbackCount);
    int installed = 0;
    for (CFlatHook& h : hooks)
        installed += SetParticlePositionCallback(e, &h, 0) ? 1 : 0;
    EXPECT_EQ(static_cast<int>(kParticleMotionCallbackCount) - 1, installed) << "ids 1 to 7";
    for (CFlatHook& h : hooks)
        RemoveParticlePositionHook(&h);
}

namespace {

// Offsets of a generator's link to its emission volume and of a volume's placement origin and
// first parameter.
constexpr int32_t kGeneratorVolumeLink = 112;
constexpr int32_t kVolumeOriginX = 0x40;
constexpr int32_t kVolumeParams = 0x50;

} // namespace

// A generator's animators reach other records of the image through links, and its emitters'
// streams read them through references, in the running effect: the links lie inside the memory
// the effect object owns.
TEST_F(ParticleEffects, LinksAndReferencesOfTheImageActInTheRunningEffect)
{
    using namespace tools;
    // An animator of the generator following its volume link, whose inner animator sets the
    // volume's origin x to 2 (kinds 24 and 28) or its outer radius to 2 (kind 25).
    auto relative = [](int32_t kind, int32_t innerTarget) {
        return [=](CEffectImageBuilder& b) {
            b.Label("linked");
            WriteAnimatorHeader(b, kind, kGeneratorVolumeLink);
            WriteStreamAnimator(b, PA_EXPR, innerTarget, Const(2.0f));
        };
    };
    const struct {
        const char* what;
        std::function<void(SImageDesc&)> setUp;
        std::function<void(CParticleEffect*)> check;
    } cases[] = {
        {"kind 24: the volume's origin follows the animator",
         [&](SImageDesc& d) {
             d.generatorAnimators = {"linked"};
             d.records = relative(PA_RELATIVE, kVolumeOriginX);
         },
         [](CParticleEffect* e) {
             const S_EMITTER_VOLUME* v = e->GetImage()->Generator(0)->Volume();
             EXPECT_EQ(v->matrix.m[3][0], 2.0f);
             // The particle of that update starts there.
             uint8_t* p = nullptr;
             ASSERT_EQ(ParticleGroup::LiveParticles(e->GetImage()->Group(0), &p, 1), 1u);
             float x = 0.0f;
             std::memcpy(&x, p + kPositionAt, 4);
             EXPECT_EQ(x, 2.0f);
         }},
        {"kind 25: the sphere's radius grows and its derived values follow",
         [&](SImageDesc& d) {
             d.volumeKind = EV_SPHERE_SECTOR;
             // r_in 0, r_out 1, the whole sphere, then r_out^3 - r_in^3, cos phi1, cos phi0,
             // tan theta1, tan theta0.
             d.volumeParams = {0.0f, 1.0f, 0.0f, 6.2831853f, 0.0f, 3.1415927f, 1.0f, -1.0f, 1.0f, 0.0f, 0.0f};
             d.generatorAnimators = {"linked"};
             d.records = relative(PA_RELATIVE_VOLUME, kVolumeParams + 4);
         },
         [](CParticleEffect* e) {
             const S_EMITTER_VOLUME* v = e->GetImage()->Generator(0)->Volume();
             EXPECT_EQ(v->Params()[1], 2.0f);
             EXPECT_EQ(v->Params()[6], 8.0f);
         }},
        {"kind 28: the volume's origin follows the animator",
         [&](SImageDesc& d) {
             d.generatorAnimators = {"linked"};
             d.records = relative(PA_POINTER, kVolumeOriginX);
         },
         [](CParticleEffect* e) {
             EXPECT_EQ(e->GetImage()->Generator(0)->Volume()->matrix.m[3][0], 2.0f);
         }},
        {"a Relative reference: the emitters' rate reads the volume's origin x (3)",
         [&](SImageDesc& d) {
             d.volumeMatrix[12] = 3.0f;
             d.rateStream = {Op("Relative", {Word(kGeneratorVolumeLink), Sub(tools::Load(kVolumeOriginX))})};
         },
         [](CParticleEffect* e) { EXPECT_EQ(Live(e), 3u); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SImageDesc d;
        d.generatorFlags = 0x10;   // one emission every update
        d.rate = 1.0f;
        c.setUp(d);
        CParticleEffect* e = Make(d);
        ASSERT_NE(e, nullptr);
        e->Update(1.0f / 60.0f);
        c.check(e);
        ReleaseEffect();
    }
}

TEST_F(ParticleEffects, ALinkLeavingTheEffectsMemoryIsStillRefused)
{
    using namespace tools;
    // A stream reference through the generator's first value as the slot: the emitters' rate
    // reads the float the slot names.
    SImageDesc d;
    d.generatorFlags = 0x10;
    d.rate = 1.0f;
    d.rateStream = {Op("Relative", {Word(12), Sub(tools::Load(0))})};
    CParticleEffect* e = Make(d);
    ASSERT_NE(e, nullptr);
    S_PARTICLE_SYSTEM* image = e->GetImage();
    S_PARTICLE_GENERATOR* g = image->Generator(0);
    uint8_t* slot = reinterpret_cast<uint8_t*>(g) + 12;
    const uint8_t* end = reinterpret_cast<const uint8_t*>(image) + image->nSize;
    // The slot names the first byte after the image (memory of the allocator, not the effect's):
    // nothing is read there and the rate is 0.
    const int32_t outside = int32_t(end - slot);
    std::memcpy(slot, &outside, 4);
    e->Update(1.0f / 60.0f);
    EXPECT_EQ(Live(e), 0u);
    // A link to the generator's next value lies inside the image and is read.
    g->afValues[1] = 2.0f;
    const int32_t inside = 4;
    std::memcpy(slot, &inside, 4);
    e->Update(1.0f / 60.0f);
    EXPECT_EQ(Live(e), 2u);
    ReleaseEffect();

    // An animator of the generator that would follow any other slot than its volume links is
    // refused when the file loads.
    d = {};
    d.generatorAnimators = {"linked"};
    d.records = [](CEffectImageBuilder& b) {
        b.Label("linked");
        WriteAnimatorHeader(b, PA_RELATIVE, 12);
        WriteStreamAnimator(b, PA_EXPR, 0x50, Const(2.0f));
    };
    EXPECT_EQ(Make(d), nullptr);
}

}  // namespace CALYXO_TEST_FILE
