#include "tools/DataBuilder/Effects/SampleEffects.h"

#include "tools/DataBuilder/Effects/SampleEffectTextures.h"
#include "tools/DataWriters/DataFolderWriter.h"
#include "tools/DataWriters/Effects/EffectFileWriter.h"
#include "tools/DataWriters/Effects/ParticleSystemWriter.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace tools {

namespace {

// Numbers of the effect data, as the image layout names them.
enum : int16_t {
    kSetupItem = 0, kSetupPlace = 1, kSetupVelocity = 2, kSetupEmitterValue = 5, kSetupScale = 6, kSetupKindState = 16,
};
enum : int {
    kEntryValue = 4, kEntryWorldMatrix = 5, kEntrySize = 14, kEntryWorldPosition = 6, kEntryLocalPosition = 9, kEntryVelocity = 10,
    kEntrySpawnFrame = 12,
    kEntryMass = 27, kEntryDrag = 28, kEntryWidth = 30, kEntryHeight = 31, kEntryAlpha = 36,
};
enum : int32_t {
    kGroupQuads = 0, kGroupRotatedQuads = 1, kGroupAxisQuads = 2, kGroupTrail = 4,
    kGroupRibbon = 6,
};
enum : int32_t { kVolumeSphereSurface = 3, kVolumeArc = 8, kVolumePoint = 10 };
enum : int32_t { kForceGravity = 0, kForceStableDrag = 10 };
enum : int32_t { kIntegratorForces = 0, kIntegratorPosition = 2, kIntegratorWorldFromFrame = 5 };
enum : int32_t { kAnimatorExpr = 4, kAnimatorRelativeVolume = 25, kAnimatorFadeByte = 27 };
enum : int32_t { kSequencerFixed = 0, kSequencerOverLife = 2 };
// Item opcodes, blend indexes and draw modes of the display list.
enum : uint32_t { kItemBillboard = 0, kItemRotatedBillboard = 1, kItemAxisBillboard = 3 };
enum : uint16_t { kBlendAlpha = 0, kBlendAdditive = 1 };
enum : uint16_t { kDrawPlain = 0, kDrawCornerLit = 17 };
// Generator flags: rate modes and the fade.
constexpr uint32_t kPerUpdate = 0x00;
constexpr uint32_t kPerSecond = 0x01;
constexpr uint32_t kEmitting = 0x10;
constexpr uint32_t kFades = 0x20;
// The first shape parameter of an emitter volume, after its header and placement matrix.
constexpr int32_t kVolumeParams = 0x50;
// Particle record offsets the quad kinds fix.
constexpr int kAge = 92;
constexpr int kLife = 88;
constexpr float kTurn = 6.2831853f;
// Every length, speed and pull below is laid out in effect units and made world-sized by this.
constexpr float kScale = kSampleEffectScale;

SStreamExpr Bin(const char* op, const SStreamExpr& a, const SStreamExpr& b) { return Op(op, {Sub(a), Sub(b)}); }

// 1 - age / life of the particle the stream runs in.
SStreamExpr LifeLeft(int age, int life) { return Bin("Sub", Const(1.0f), Bin("Div", Load(uint32_t(age)), Load(uint32_t(life)))); }

Mat44 Translated(float x, float y, float z)
{
    Mat44 m = IdentityMat44();
    m[12] = x;
    m[13] = y;
    m[14] = z;
    return m;
}

void Param(CEffectImageBuilder& b, const std::string& label, const SStreamExpr& e)
{
    b.Label(label);
    WriteParamRecord(b, e);
}

void PointVolume(CEffectImageBuilder& b, const std::string& label, float x, float y, float z)
{
    b.Label(label);
    const Mat44 m = Translated(x, y, z);
    WriteEmitterVolume(b, kVolumePoint, m.data(), {});
}

void Generator(CEffectImageBuilder& b, const std::string& label, uint32_t flags, float rate,
               const std::string& volume, const std::vector<std::string>& emitters,
               const std::vector<std::string>& animators = {})
{
    b.Label(label);
    S_PARTICLE_GENERATOR_DESC g;
    g.nFlags = flags;
    g.fRate = g.fInitialRate = rate;
    g.volume = volume;
    g.image = "image";
    g.emitters = emitters;
    g.animators = animators;
    g.frame.nSlotA = 0;   // the element's own container: emission follows it
    WriteParticleGenerator(b, g);
}

// Gravity (any direction) and a stable drag.
void Forces(CEffectImageBuilder& b, const std::string& label, const Vec4& gravity)
{
    b.Label(label);
    WriteForcesIntegrator(b, {label + ".gravity", label + ".drag"});
    b.Label(label + ".gravity");
    WriteVectorForce(b, kForceGravity, gravity);
    b.Label(label + ".drag");
    WritePlainForce(b, kForceStableDrag);
}

// The alpha animators of a quad group: an expression for the float alpha, then the byte from it
// times the effect's fade factor.
void AlphaAnimators(CEffectImageBuilder& b, const std::string& prefix, int alphaAt, const SStreamExpr& alpha)
{
    b.Label(prefix + ".alpha");
    WriteStreamAnimator(b, kAnimatorExpr, alphaAt, alpha);
    b.Label(prefix + ".fade");
    WriteAnimatorHeader(b, kAnimatorFadeByte, 35);
    b.U32(0);   // +0x10 the bound group (run time)
    b.U32(0);   // +0x14
}

void Sequencer(CEffectImageBuilder& b, const std::string& label, int32_t kind, float rate, const std::vector<float>& rects)
{
    b.Label(label);
    WriteFrameSequencer(b, kind, FloatBits(rate), rects);
}

// The image's header with its one generator "generator": the emitters and groups by label, faded
// out over `fade` seconds once stopped.
void SystemHeader(CEffectImageBuilder& b, const std::vector<std::string>& emitters,
                  const std::vector<std::string>& groups, float fade)
{
    b.Label("image");
    S_PARTICLE_SYSTEM_DESC sys;
    sys.generators = {"generator"};
    sys.emitters = emitters;
    sys.groups = groups;
    sys.nFadeMode = 1;
    sys.fFadeDuration = fade;
    WriteParticleSystemHeader(b, sys);
}

// The constant records every emitter of a file names for the values it does not vary.
constexpr const char* kValueOne = "value.one";
constexpr const char* kValueZero = "value.zero";

void ConstantValues(CEffectImageBuilder& b)
{
    Param(b, kValueOne, Const(1.0f));
    Param(b, kValueZero, Const(0.0f));
}

// An emitter into a group, its rate and life streams named. Every value a setup program may read
// has its own record: mass, size and the colour scales of 1, no drag, spring or angle, until the
// effect names others.
S_PARTICLE_EMITTER_DESC EmitterInto(const std::string& group, const std::string& rate, const std::string& life)
{
    S_PARTICLE_EMITTER_DESC e;
    e.group = group;
    e.rate = rate;
    e.life = life;
    e.mass = e.size = e.red = e.green = e.blue = e.alpha = kValueOne;
    e.drag = e.spring = e.angle = kValueZero;
    return e;
}

// A frame sequencer of one frame: the whole texture.
void OneFrame(CEffectImageBuilder& b, const std::string& label)
{
    b.Label(label);
    WriteFrameSequencer(b, kSequencerFixed, FloatBits(0.0f), {0, 0, 1, 1});
}

// A quad group of `kind` whose parts (template, program, frame sequencer, alpha animators and,
// when it moves, its integrator) stand under "<name>.<part>" labels; blocks of 4 and 16
// particles, each dying at the end of its life.
S_PARTICLE_GROUP_DESC QuadGroup(const std::string& name, int32_t kind, bool moves)
{
    S_PARTICLE_GROUP_DESC g;
    g.nKind = kind;
    g.nBlockA = 4;
    g.nBlockB = 16;
    g.templateLabel = name + ".template";
    g.imageLabel = "image";
    g.programLabel = name + ".program";
    g.sequencerLabel = name + ".frames";
    if (moves)
        g.integratorLabel = name + ".motion";
    g.animatorLabels = {name + ".alpha", name + ".fade"};
    g.nLifeFlags = 1;
    return g;
}

// A trail or ribbon group of one particle at a time whose template, program, integrator and frame
// sequencer (both of its sequencer links) stand under "<name>.<part>" labels: N samples every
// `interval` seconds, fading at `fade` a second.
S_TRAIL_GROUP_DESC TrailGroup(const std::string& name, int32_t kind, uint16_t samples, float interval, float fade)
{
    S_TRAIL_GROUP_DESC g;
    g.common.nKind = kind;
    g.common.nBlockA = 1;
    g.common.nBlockB = 2;
    g.common.templateLabel = name + ".template";
    g.common.imageLabel = "image";
    g.common.programLabel = name + ".program";
    g.common.integratorLabel = name + ".motion";
    g.common.sequencerLabel = name + ".frames";
    g.secondSequencerLabel = name + ".frames";
    g.common.nLifeFlags = 1;
    g.nSamples = samples;
    g.fInterval = interval;
    g.fFade = fade;
    g.fSmoothing = 0.5f;
    return g;
}

S_XF1G_FILE OneElement(const std::vector<uint8_t>& image, float containerDuration)
{
    S_XF1G_FILE f;
    f.containers.resize(1);
    f.containers[0].fDuration = containerDuration;
    S_XF1G_ELEMENT e;
    e.body = image;
    f.containers[0].elements.push_back(e);
    return f;
}

// The shape of a burst: how fast its sparks are flung, their quads' size and the pull down on
// them, in effect units, and how long each lives.
struct S_BURST_SHAPE {
    float fSpeed;
    float fSize;
    float fGravity;
    float fLife;
};

// The spark burst the scene events throw beside the player, and the small flash of a hit on a
// character's chest: a few sparks that stay within a body's width and are gone in half a second.
constexpr S_BURST_SHAPE kSparksShape = {3.0f, 0.4f, 4.0f, 0.9f};
constexpr S_BURST_SHAPE kHitFlashShape = {0.8f, 0.12f, 1.0f, 0.45f};

// A burst of sparks: 54 additive quads in the first 0.15 seconds, flung up and out from a
// sphere-surface velocity volume, pulled down by gravity and slowed by a stable drag, fading over
// their life (and with the effect's fade when stopped).
std::vector<uint8_t> Sparks(const S_BURST_SHAPE& shape)
{
    CEffectImageBuilder b;
    SystemHeader(b, {"emitter"}, {"sparks"}, 0.5f);
    Generator(b, "generator", kPerUpdate | kEmitting | kFades, 1.0f, "origin", {"emitter"});
    b.Label("emitter");
    S_PARTICLE_EMITTER_DESC e = EmitterInto("sparks", "rate", "life");
    e.nTextureBase = kEffectTextureSpark;
    e.velocityVolume = "velocity";
    e.drag = "drag";
    WriteParticleEmitter(b, e);
    // Six a frame while the generator has emitted for less than 0.15 seconds (its time at 8).
    Param(b, "rate", Select("Select", Load(8), {{0.15f, Const(6.0f)}}, Const(0.0f)));
    Param(b, "life", Const(shape.fLife));
    Param(b, "drag", Const(1.5f));
    ConstantValues(b);
    PointVolume(b, "origin", 0.0f, 0.0f, 0.0f);
    b.Label("velocity");
    // The upper half of a sphere whose radius is the speed: azimuth 0..2 pi, polar 0..pi/2, then
    // the cosines of the polar limits.
    const Mat44 identity = IdentityMat44();
    WriteEmitterVolume(b, kVolumeSphereSurface, identity.data(),
                       {shape.fSpeed * kScale, 0.0f, kTurn, 0.0f, kTurn / 4.0f, std::cos(kTurn / 4.0f), 1.0f});
    b.Label("sparks");
    S_PARTICLE_GROUP_DESC g = QuadGroup("sparks", kGroupQuads, true);
    g.entries[kEntryValue] = kLife;
    g.entries[kEntryWorldPosition] = 64;
    g.entries[kEntryLocalPosition] = 64;
    g.entries[kEntryVelocity] = 96;
    g.entries[kEntryMass] = 112;
    g.entries[kEntryDrag] = 116;
    g.entries[kEntryAlpha] = 120;
    g.entries[kEntryWidth] = 36;
    g.entries[kEntryHeight] = 40;
    WriteParticleGroup(b, g);
    b.Label("sparks.template");
    S_QUAD_TEMPLATE_DESC t;
    t.nRecordSize = 128;
    t.nOpcode = kItemBillboard;
    t.nBlendIndex = kBlendAdditive;
    t.nDrawMode = kDrawPlain;
    t.nColour = 0xFFFFC060u;
    t.fWidth = t.fHeight = shape.fSize * kScale;
    WriteQuadTemplate(b, t);
    b.Label("sparks.program");
    WriteParticleProgram(b, {{kSetupItem, 0}, {kSetupPlace, 0}, {kSetupVelocity, 0}, {kSetupEmitterValue, 0},
                             {kSetupEmitterValue, 1}, {kSetupEmitterValue, 2}, {kSetupScale, 2}});
    Sequencer(b, "sparks.frames", kSequencerFixed, 0.0f, {0, 0, 1, 1});
    Forces(b, "sparks.motion", {0.0f, -shape.fGravity * kScale, 0.0f, 0.0f});
    AlphaAnimators(b, "sparks", 120, LifeLeft(kAge, kLife));
    return FinishParticleSystem(b);
}

// The shape of an aura: its ring's radius, its quads' width and height, how fast they rise and
// their colour, in effect units.
struct S_AURA_SHAPE {
    float fRadius;
    float fWidth;
    float fHeight;
    float fRise;
    uint32_t nColour;
    float fStrength;   // the quads' alpha at their brightest
    float fLift = 0.0f; // how far above the container the ring is born
};

// The looping aura around a character, the flat ring that marks a spot or a target on the ground
// (it barely rises) and the small glow that stands on a bone.
// The aura's quads, a character's height of them around its ring, are added at half strength: at
// full strength the ring stood as a white column round a character in the sunlit runs.
constexpr S_AURA_SHAPE kAuraShape = {1.2f, 0.45f, 0.8f, 0.6f, 0xFF70C8FFu, 0.5f};
constexpr S_AURA_SHAPE kGroundRingShape = {0.35f, 0.12f, 0.1f, 0.02f, 0xFFFFFFFFu, 1.0f};
constexpr S_AURA_SHAPE kSmallGlowShape = {0.06f, 0.18f, 0.18f, 0.05f, 0xFFFFE0A0u, 1.0f};
// The formation marker is placed 100 units above the leader's feet, at the chest, where a ground
// ring's size would hide inside the body: its wider, brighter ring is born higher still, so it
// hangs over the head.
constexpr S_AURA_SHAPE kFormationMarkerShape = {0.5f, 0.3f, 0.3f, 0.1f, 0xFFFFFFFFu, 1.0f, 1.3f};

// A looping aura: corner-lit quads turning about their upright axis, born 24 a second on a ring
// around the container, rising slowly, their alpha pulsing as they fade out over their
// 1.2-second life.
std::vector<uint8_t> Aura(const S_AURA_SHAPE& shape)
{
    // The axis-quad particle: world matrix at 64 (its axes, then the position at 112), frame
    // state at 128 (life 136, age 140), velocity 144, mass 160, drag 164, alpha 168.
    constexpr int kAuraLife = 136;
    constexpr int kAuraAge = 140;
    CEffectImageBuilder b;
    SystemHeader(b, {"emitter"}, {"aura"}, 1.0f);
    Generator(b, "generator", kPerSecond | kEmitting | kFades, 24.0f, "ring", {"emitter"}, {"ring.open"});
    b.Label("emitter");
    S_PARTICLE_EMITTER_DESC e = EmitterInto("aura", "rate", "life");
    e.nFlags = 2;   // spawn frames facing away from the upright axis
    e.nTextureBase = kEffectTextureSoftDot;
    e.velocityVolume = "rise";
    WriteParticleEmitter(b, e);
    Param(b, "rate", Const(1.0f));
    Param(b, "life", Const(1.2f));
    ConstantValues(b);
    b.Label("ring");
    const Mat44 ring = Translated(0.0f, shape.fLift * kScale, 0.0f);
    WriteEmitterVolume(b, kVolumeArc, ring.data(), {shape.fRadius * kScale, 0.0f, kTurn});
    // The ring opens out as the aura starts: its radius grows from a quarter to the whole over
    // the generator's first half second of emission (its time at 8), reached through the
    // generator's link to its volume (at 112), whose derived values follow.
    b.Label("ring.open");
    WriteAnimatorHeader(b, kAnimatorRelativeVolume, 112);
    WriteStreamAnimator(b, kAnimatorExpr, kVolumeParams,
                        Op("MinConst", {Sub(Bin("Add", Const(0.25f * shape.fRadius * kScale),
                                                Op("MulConst", {Sub(Load(8)), Float(1.5f * shape.fRadius * kScale)}))),
                                        Float(shape.fRadius * kScale)}));
    PointVolume(b, "rise", 0.0f, shape.fRise * kScale, 0.0f);
    b.Label("aura");
    S_PARTICLE_GROUP_DESC g = QuadGroup("aura", kGroupAxisQuads, true);
    g.entries[kEntryValue] = kAuraLife;
    g.entries[kEntryWorldMatrix] = 64;
    g.entries[kEntryLocalPosition] = 112;
    g.entries[kEntryVelocity] = 144;
    g.entries[kEntryMass] = 160;
    g.entries[kEntryDrag] = 164;
    g.entries[kEntryAlpha] = 168;
    g.entries[kEntryWidth] = 36;
    g.entries[kEntryHeight] = 40;
    WriteParticleGroup(b, g);
    b.Label("aura.template");
    S_QUAD_TEMPLATE_DESC t;
    t.nRecordSize = 176;
    t.nOpcode = kItemAxisBillboard;
    t.nBlendIndex = kBlendAdditive;
    t.nDrawMode = kDrawCornerLit;
    t.nColour = shape.nColour;
    t.fWidth = shape.fWidth * kScale;
    t.fHeight = shape.fHeight * kScale;
    WriteQuadTemplate(b, t);
    b.Label("aura.program");
    WriteParticleProgram(b, {{kSetupItem, 1}, {kSetupPlace, 8}, {kSetupVelocity, 0}, {kSetupEmitterValue, 0},
                             {kSetupEmitterValue, 1}, {kSetupEmitterValue, 2}, {kSetupScale, 2}});
    Sequencer(b, "aura.frames", kSequencerFixed, 0.0f, {0, 0, 1, 1});
    Forces(b, "aura.motion", {0.0f, 0.5f * shape.fRise * kScale, 0.0f, 0.0f});
    // (1 - age / life) x strength x (0.65 + 0.35 sin(8 age)).
    const SStreamExpr pulse =
        Bin("Add", Const(0.65f * shape.fStrength),
            Bin("Mul", Const(0.35f * shape.fStrength), Op("Sin", {Sub(Bin("Mul", Load(kAuraAge), Const(8.0f)))})));
    AlphaAnimators(b, "aura", 168, Bin("Mul", LifeLeft(kAuraAge, kAuraLife), pulse));
    return FinishParticleSystem(b);
}

// A ribbon: one long-lived particle circling the container at radius 1 on a position stream,
// drawing the last second of its path as a band of the ribbon texture.
std::vector<uint8_t> Ribbon()
{
    // The ribbon particle: side axis 64, position 96, colour 116, base alpha 120, width 124,
    // frame state 144 (life 152, age 156), edge estimates 160 .. 223, 24 samples of 48 bytes
    // from 224, then the position on its ring (16 bytes) and the container's frame at its birth
    // (64 bytes), which carries the ring to wherever the effect stands.
    constexpr uint16_t kSamples = 24;
    constexpr uint32_t kRingAt = 224 + 48u * kSamples;
    constexpr uint32_t kFrameAt = kRingAt + 16;
    constexpr uint32_t kRecord = kFrameAt + 64;
    constexpr int kRibbonLife = 152;
    constexpr int kRibbonAge = 156;
    CEffectImageBuilder b;
    SystemHeader(b, {"emitter"}, {"ribbon"}, 1.0f);
    Generator(b, "generator", kPerUpdate | kEmitting, 1.0f, "origin", {"emitter"});
    // One particle at the first emission only.
    b.Label("emitter");
    WriteParticleEmitter(b, EmitterInto("ribbon", "rate", "life"));
    Param(b, "rate", Select("Select", Load(8), {{0.001f, Const(1.0f)}}, Const(0.0f)));
    Param(b, "life", Const(1000.0f));
    ConstantValues(b);
    PointVolume(b, "origin", 0.0f, 0.0f, 0.0f);
    b.Label("ribbon");
    S_TRAIL_GROUP_DESC g = TrailGroup("ribbon", kGroupRibbon, kSamples, 1.0f / 24.0f, 1.0f);
    g.common.entries[kEntryValue] = kRibbonLife;
    g.common.entries[kEntryWorldPosition] = 96;
    g.common.entries[kEntryLocalPosition] = kRingAt;
    g.common.entries[kEntrySpawnFrame] = kFrameAt;
    g.common.entries[kEntrySize] = 64;
    g.common.entries[kEntryWidth] = 124;
    g.common.entries[kEntryHeight] = 120;
    WriteTrailGroup(b, g);
    b.Label("ribbon.template");
    S_TRAIL_TEMPLATE_DESC t;
    t.nKind = kGroupRibbon;
    t.nRecordSize = kRecord;
    t.nSamples = kSamples;
    t.nBlendIndex = kBlendAdditive;
    t.nDrawMode = kDrawPlain;
    t.nTextureIndex = kEffectTextureRibbon;
    // A pale blue band at half strength: added at full white over a sunlit ground, its arc of
    // the last second burnt into a white crescent beside the people around the player.
    t.nColour = 0xFF90B8FFu;
    t.fBaseAlpha = 0.5f;
    t.fWidth = 0.15f * kScale;
    t.floats = {{68, 1.0f}};   // side axis (0, 1, 0)
    WriteTrailTemplate(b, t);
    b.Label("ribbon.program");
    // The item, width and side axis from the template, the place (with the container's frame),
    // the life, then the ring.
    WriteParticleProgram(b, {{kSetupItem, 5}, {kSetupScale, 2}, {kSetupScale, 4}, {kSetupPlace, 2},
                             {kSetupEmitterValue, 0}, {kSetupKindState, 1}});
    // Position kScale x (sin 2.5 age, 0.5 + 0.25 sin 5 age, cos 2.5 age) on the ring, carried into
    // the world by the frame the particle was born in.
    b.Label("ribbon.motion");
    WriteWrappingIntegrator(b, kIntegratorWorldFromFrame);
    const auto wave = [](const char* op, float rate) {
        return Op(op, {Sub(Bin("Mul", Load(kRibbonAge), Const(rate)))});
    };
    WriteStreamIntegrator(b, kIntegratorPosition,
                          Op("VecMake", {Sub(Bin("Mul", Const(kScale), wave("Sin", 2.5f))),
                                         Sub(Bin("Add", Const(0.5f * kScale),
                                                 Bin("Mul", Const(0.25f * kScale), wave("Sin", 5.0f)))),
                                         Sub(Bin("Mul", Const(kScale), wave("Cos", 2.5f))), Float(1.0f)}));
    OneFrame(b, "ribbon.frames");
    return FinishParticleSystem(b);
}

// A smoke trail: an emitting particle thrown up in an arc from the left, spawning rotated puffs
// of smoke from the 2 x 2 sheet along its way, and a trail particle thrown with it along the
// same arc that draws the last 0.75 seconds of its path.
std::vector<uint8_t> SmokeTrail()
{
    // The emitting particle: its frame block 80 .. 304 (its position is the frame's translation
    // row at 144), age 304, life 308, one spawner state from 316 (start rate, rate, carry),
    // velocity 336, mass 352, drag 356.
    constexpr uint32_t kRocketRecord = 368;
    constexpr int kRocketPosition = 144;
    // The trail particle: position 48, base alpha 72, width 76, life 88, age 92, 16 samples of
    // 32 bytes from 128; velocity 640, mass 656, drag 660.
    constexpr uint16_t kTrailSamples = 16;
    constexpr uint32_t kTrailRecord = 672;
    CEffectImageBuilder b;
    SystemHeader(b, {"rocket.emitter", "trail.emitter"}, {"rocket", "trail"}, 1.0f);
    Generator(b, "generator", kPerUpdate | kEmitting, 1.0f, "origin", {"rocket.emitter", "trail.emitter"});
    for (const char* name : {"rocket", "trail"}) {
        const std::string n = name;
        b.Label(n + ".emitter");
        S_PARTICLE_EMITTER_DESC e = EmitterInto(n, "once", "flight");
        e.velocityVolume = "throw";
        WriteParticleEmitter(b, e);
    }
    // One particle each, at the first emission only.
    Param(b, "once", Select("Select", Load(8), {{0.001f, Const(1.0f)}}, Const(0.0f)));
    Param(b, "flight", Const(1.8f));
    ConstantValues(b);
    PointVolume(b, "origin", -1.5f * kScale, 0.0f, 0.0f);
    PointVolume(b, "throw", 1.7f * kScale, 3.2f * kScale, 0.0f);

    b.Label("rocket");
    S_EMITTER_GROUP_DESC rg;
    rg.common.nBlockA = 1;
    rg.common.nBlockB = 2;
    rg.common.templateLabel = "rocket.template";
    rg.common.imageLabel = "image";
    rg.common.programLabel = "rocket.program";
    rg.common.entries[kEntryValue] = 308;
    rg.common.entries[kEntryWorldPosition] = kRocketPosition;
    rg.common.entries[kEntryLocalPosition] = kRocketPosition;
    rg.common.entries[kEntryVelocity] = 336;
    rg.common.entries[kEntryMass] = 352;
    rg.common.entries[kEntryDrag] = 356;
    rg.integratorLabel = "rocket.motion";
    rg.nLifeFlags = 1;   // dies at the end of its life
    rg.spawnerLabels = {"rocket.spawner"};
    rg.childLabels = {"puffs"};
    WriteEmitterGroup(b, rg);
    b.Label("rocket.template");
    WriteEmitterTemplate(b, kRocketRecord, {14.0f}, {{352, 1.0f}});
    b.Label("rocket.program");
    WriteParticleProgram(b, {{kSetupItem, 2}, {kSetupPlace, 0}, {kSetupVelocity, 0}, {kSetupEmitterValue, 0},
                             {kSetupEmitterValue, 1}, {kSetupEmitterValue, 2}});
    Forces(b, "rocket.motion", {0.0f, -3.5f * kScale, 0.0f, 0.0f});
    // The spawner: 14 puffs a second at the particle's position, spread over each step.
    b.Label("rocket.spawner");
    S_SPAWNER_DESC sp;
    sp.nFlags = kPerSecond | 0x40;
    sp.sampler = "spawn.point";
    sp.group = "rocket";
    sp.targets = {"puffs.emitter"};
    WriteSpawner(b, sp);
    PointVolume(b, "spawn.point", 0.0f, 0.0f, 0.0f);

    b.Label("trail");
    S_TRAIL_GROUP_DESC tg = TrailGroup("trail", kGroupTrail, kTrailSamples, 0.05f, 2.0f);
    tg.common.entries[kEntryValue] = 88;
    tg.common.entries[kEntryWorldPosition] = 48;
    tg.common.entries[kEntryLocalPosition] = 48;
    tg.common.entries[kEntryVelocity] = 640;
    tg.common.entries[kEntryMass] = 656;
    tg.common.entries[kEntryDrag] = 660;
    tg.common.entries[kEntryWidth] = 76;
    tg.common.entries[kEntryHeight] = 72;
    WriteTrailGroup(b, tg);
    b.Label("trail.template");
    S_TRAIL_TEMPLATE_DESC tt;
    tt.nKind = kGroupTrail;
    tt.nRecordSize = kTrailRecord;
    tt.nSamples = kTrailSamples;
    tt.nBlendIndex = kBlendAlpha;
    tt.nTextureIndex = kEffectTextureSoftDot;
    tt.nColour = 0xFFD8D8D8u;
    tt.fBaseAlpha = 0.8f;
    tt.fWidth = 0.25f * kScale;
    tt.floats = {{656, 1.0f}};
    WriteTrailTemplate(b, tt);
    b.Label("trail.program");
    WriteParticleProgram(b, {{kSetupItem, 4}, {kSetupScale, 2}, {kSetupPlace, 0}, {kSetupVelocity, 0},
                             {kSetupEmitterValue, 0}, {kSetupEmitterValue, 1}, {kSetupEmitterValue, 2},
                             {kSetupKindState, 0}});
    Forces(b, "trail.motion", {0.0f, -3.5f * kScale, 0.0f, 0.0f});
    OneFrame(b, "trail.frames");

    // Puffs: rotated quads from the 2 x 2 smoke sheet (a random one of its four frames), fading
    // over 1.5 seconds; fed by the spawner's target emitter.
    b.Label("puffs.emitter");
    S_PARTICLE_EMITTER_DESC pe = EmitterInto("puffs", "puffs.rate", "puffs.life");
    pe.nFrameRange = 4;
    WriteParticleEmitter(b, pe);
    Param(b, "puffs.rate", Const(1.0f));
    Param(b, "puffs.life", Const(1.5f));
    b.Label("puffs");
    S_PARTICLE_GROUP_DESC pg = QuadGroup("puffs", kGroupRotatedQuads, false);
    pg.entries[kEntryValue] = kLife;
    pg.entries[kEntryWorldPosition] = 64;
    pg.entries[kEntryAlpha] = 96;
    pg.entries[kEntryWidth] = 36;
    pg.entries[kEntryHeight] = 40;
    WriteParticleGroup(b, pg);
    b.Label("puffs.template");
    S_QUAD_TEMPLATE_DESC pt;
    pt.nRecordSize = 112;
    pt.nOpcode = kItemRotatedBillboard;
    pt.nBlendIndex = kBlendAlpha;
    pt.nTextureIndex = kEffectTextureSmokeSheet;
    pt.nColour = 0xC0D0D0D0u;
    pt.fWidth = pt.fHeight = 1.0f * kScale;
    pt.fAngle = 0.7f;
    WriteQuadTemplate(b, pt);
    b.Label("puffs.program");
    WriteParticleProgram(b, {{kSetupItem, 0}, {kSetupPlace, 0}, {kSetupEmitterValue, 0}, {kSetupScale, 2}});
    Sequencer(b, "puffs.frames", kSequencerFixed, 0.0f,
              {0, 0, 0.5f, 0.5f, 0.5f, 0, 1, 0.5f, 0, 0.5f, 0.5f, 1, 0.5f, 0.5f, 1, 1});
    AlphaAnimators(b, "puffs", 96, LifeLeft(kAge, kLife));
    return FinishParticleSystem(b);
}

} // namespace

std::vector<uint8_t> BuildSampleEffectImage(int n)
{
    switch (n) {
    case kSampleEffectSparks: return Sparks(kSparksShape);
    case kSampleEffectSmokeTrail: return SmokeTrail();
    case kSampleEffectRibbon: return Ribbon();
    case kSampleEffectAura: return Aura(kAuraShape);
    case kSampleEffectGroundRing: return Aura(kGroundRingShape);
    case kSampleEffectSmallGlow: return Aura(kSmallGlowShape);
    case kSampleEffectHitFlash: return Sparks(kHitFlashShape);
    case kSampleEffectFormationMarker: return Aura(kFormationMarkerShape);
    default: return {};
    }
}

std::vector<uint8_t> BuildSampleEffectFile(int n)
{
    const std::vector<uint8_t> image = BuildSampleEffectImage(n);
    if (image.empty())
        return {};
    // The burst and the trail end on their own; the ribbon and the aura play until stopped.
    const float duration =
        n == kSampleEffectSparks || n == kSampleEffectHitFlash ? 2.0f : n == kSampleEffectSmokeTrail ? 3.0f : -1.0f;
    return WriteXf1gFile(OneElement(image, duration));
}

void AddSampleEffects(CDataFolderWriter& writer)
{
    for (int n = kSampleEffectSparks; n <= kSampleEffectLast; ++n) {
        const std::vector<uint8_t> file = BuildSampleEffectFile(n);
        if (file.empty() || !writer.AddFile(kSampleEffectFileFirst + uint32_t(n - 1), file))
            std::fprintf(stderr, "sample effect %d could not be added\n", n);
    }
}

} // namespace tools
