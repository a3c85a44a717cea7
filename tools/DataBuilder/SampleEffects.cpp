#include "tools/DataBuilder/SampleEffects.h"

#include "tools/DataBuilder/SampleEffectTextures.h"
#include "tools/DataWriters/DataFolderWriter.h"
#include "tools/DataWriters/EffectFileWriter.h"
#include "tools/DataWriters/ParticleSystemWriter.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace tools {

namespace {

// Numbers of the effect data, as the image layout names them.
enum : int16_t {
    kSetupItem = 0, kSetupPlace = 1, kSetupVelocity = 2, kSetupEmitterValue = 5, kSetupScale = 6,
};
enum : int {
    kEntryValue = 4, kEntryWorldMatrix = 5, kEntryWorldPosition = 6, kEntryLocalPosition = 9, kEntryVelocity = 10,
    kEntryMass = 27, kEntryDrag = 28, kEntryWidth = 30, kEntryHeight = 31, kEntryAlpha = 36,
};
enum : int32_t {
    kGroupQuads = 0, kGroupRotatedQuads = 1, kGroupAxisQuads = 2, kGroupEmitting = 3, kGroupTrail = 4,
    kGroupRibbon = 6,
};
enum : int32_t { kVolumeSphereSurface = 3, kVolumeArc = 8, kVolumePoint = 10 };
enum : int32_t { kForceGravity = 0, kForceStableDrag = 10 };
enum : int32_t { kIntegratorForces = 0, kIntegratorPosition = 2 };
enum : int32_t { kAnimatorExpr = 4, kAnimatorFadeByte = 27 };
enum : int32_t { kSequencerFixed = 0, kSequencerOverLife = 2 };
// Item opcodes, blend indexes and draw modes of the display list.
enum : uint32_t { kItemBillboard = 0, kItemRotatedBillboard = 1, kItemAxisBillboard = 3, kItemCallback = 6 };
enum : uint16_t { kBlendAlpha = 0, kBlendAdditive = 1 };
enum : uint16_t { kDrawPlain = 0, kDrawCornerLit = 17 };
// Generator flags: rate modes and the fade.
constexpr uint32_t kPerUpdate = 0x00;
constexpr uint32_t kPerSecond = 0x01;
constexpr uint32_t kEmitting = 0x10;
constexpr uint32_t kFades = 0x20;
// Particle record offsets the quad kinds fix.
constexpr int kAge = 92;
constexpr int kLife = 88;
constexpr float kTurn = 6.2831853f;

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
               const std::string& volume, const std::vector<std::string>& emitters)
{
    b.Label(label);
    S_PARTICLE_GENERATOR_DESC g;
    g.nFlags = flags;
    g.fRate = g.fInitialRate = rate;
    g.volume = volume;
    g.image = "image";
    g.emitters = emitters;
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

// A burst of sparks: 54 additive quads in the first 0.15 seconds, flung up and out from a
// sphere-surface velocity volume, pulled down by gravity and slowed by a stable drag, fading over
// their 0.9-second life (and with the effect's fade when stopped).
std::vector<uint8_t> Sparks()
{
    CEffectImageBuilder b;
    b.Label("image");
    S_PARTICLE_SYSTEM_DESC sys;
    sys.generators = {"generator"};
    sys.emitters = {"emitter"};
    sys.groups = {"sparks"};
    sys.nFadeMode = 1;
    sys.fFadeDuration = 0.5f;
    WriteParticleSystemHeader(b, sys);
    Generator(b, "generator", kPerUpdate | kEmitting | kFades, 1.0f, "origin", {"emitter"});
    b.Label("emitter");
    S_PARTICLE_EMITTER_DESC e;
    e.nTextureBase = kEffectTextureSpark;
    e.group = "sparks";
    e.rate = "rate";
    e.velocityVolume = "velocity";
    e.life = "life";
    e.drag = "drag";
    WriteParticleEmitter(b, e);
    // Six a frame while the generator has emitted for less than 0.15 seconds (its time at 8).
    Param(b, "rate", Select("Select", Load(8), {{0.15f, Const(6.0f)}}, Const(0.0f)));
    Param(b, "life", Const(0.9f));
    Param(b, "drag", Const(1.5f));
    PointVolume(b, "origin", 0.0f, 0.0f, 0.0f);
    b.Label("velocity");
    // The upper half of a sphere of radius 3 (speed 3): azimuth 0..2 pi, polar 0..pi/2, then the
    // cosines of the polar limits.
    const Mat44 identity = IdentityMat44();
    WriteEmitterVolume(b, kVolumeSphereSurface, identity.data(),
                       {3.0f, 0.0f, kTurn, 0.0f, kTurn / 4.0f, std::cos(kTurn / 4.0f), 1.0f});
    b.Label("sparks");
    S_PARTICLE_GROUP_DESC g;
    g.nKind = kGroupQuads;
    g.nBlockA = 4;
    g.nBlockB = 16;
    g.templateLabel = "sparks.template";
    g.imageLabel = "image";
    g.programLabel = "sparks.program";
    g.sequencerLabel = "sparks.frames";
    g.integratorLabel = "sparks.motion";
    g.animatorLabels = {"sparks.alpha", "sparks.fade"};
    g.entries[kEntryValue] = kLife;
    g.entries[kEntryWorldPosition] = 64;
    g.entries[kEntryLocalPosition] = 64;
    g.entries[kEntryVelocity] = 96;
    g.entries[kEntryMass] = 112;
    g.entries[kEntryDrag] = 116;
    g.entries[kEntryAlpha] = 120;
    g.entries[kEntryWidth] = 36;
    g.entries[kEntryHeight] = 40;
    g.nLifeFlags = 1;
    WriteParticleGroup(b, g);
    b.Label("sparks.template");
    S_QUAD_TEMPLATE_DESC t;
    t.nRecordSize = 128;
    t.nOpcode = kItemBillboard;
    t.nBlendIndex = kBlendAdditive;
    t.nDrawMode = kDrawPlain;
    t.nColour = 0xFFFFC060u;
    t.fWidth = t.fHeight = 0.2f;
    WriteQuadTemplate(b, t);
    b.Label("sparks.program");
    WriteParticleProgram(b, {{kSetupItem, 0}, {kSetupPlace, 0}, {kSetupVelocity, 0}, {kSetupEmitterValue, 0},
                             {kSetupEmitterValue, 1}, {kSetupEmitterValue, 2}, {kSetupScale, 2}});
    Sequencer(b, "sparks.frames", kSequencerFixed, 0.0f, {0, 0, 1, 1});
    Forces(b, "sparks.motion", {0.0f, -4.0f, 0.0f, 0.0f});
    AlphaAnimators(b, "sparks", 120, LifeLeft(kAge, kLife));
    return FinishParticleSystem(b);
}

// A looping aura: corner-lit quads turning about their upright axis, born 24 a second on a ring
// of radius 1.2 around the container, rising slowly, their alpha pulsing as they fade out over
// their 1.2-second life.
std::vector<uint8_t> Aura()
{
    // The axis-quad particle: world matrix at 64 (its axes, then the position at 112), frame
    // state at 128 (life 136, age 140), velocity 144, mass 160, drag 164, alpha 168.
    constexpr int kAuraLife = 136;
    constexpr int kAuraAge = 140;
    CEffectImageBuilder b;
    b.Label("image");
    S_PARTICLE_SYSTEM_DESC sys;
    sys.generators = {"generator"};
    sys.emitters = {"emitter"};
    sys.groups = {"aura"};
    sys.nFadeMode = 1;
    sys.fFadeDuration = 1.0f;
    WriteParticleSystemHeader(b, sys);
    Generator(b, "generator", kPerSecond | kEmitting | kFades, 24.0f, "ring", {"emitter"});
    b.Label("emitter");
    S_PARTICLE_EMITTER_DESC e;
    e.nFlags = 2;   // spawn frames facing away from the upright axis
    e.nTextureBase = kEffectTextureSoftDot;
    e.group = "aura";
    e.rate = "rate";
    e.velocityVolume = "rise";
    e.life = "life";
    WriteParticleEmitter(b, e);
    Param(b, "rate", Const(1.0f));
    Param(b, "life", Const(1.2f));
    b.Label("ring");
    const Mat44 identity = IdentityMat44();
    WriteEmitterVolume(b, kVolumeArc, identity.data(), {1.2f, 0.0f, kTurn});
    PointVolume(b, "rise", 0.0f, 0.6f, 0.0f);
    b.Label("aura");
    S_PARTICLE_GROUP_DESC g;
    g.nKind = kGroupAxisQuads;
    g.nBlockA = 4;
    g.nBlockB = 16;
    g.templateLabel = "aura.template";
    g.imageLabel = "image";
    g.programLabel = "aura.program";
    g.sequencerLabel = "aura.frames";
    g.integratorLabel = "aura.motion";
    g.animatorLabels = {"aura.alpha", "aura.fade"};
    g.entries[kEntryValue] = kAuraLife;
    g.entries[kEntryWorldMatrix] = 64;
    g.entries[kEntryLocalPosition] = 112;
    g.entries[kEntryVelocity] = 144;
    g.entries[kEntryMass] = 160;
    g.entries[kEntryDrag] = 164;
    g.entries[kEntryAlpha] = 168;
    g.entries[kEntryWidth] = 36;
    g.entries[kEntryHeight] = 40;
    g.nLifeFlags = 1;
    WriteParticleGroup(b, g);
    b.Label("aura.template");
    S_QUAD_TEMPLATE_DESC t;
    t.nRecordSize = 176;
    t.nOpcode = kItemAxisBillboard;
    t.nBlendIndex = kBlendAdditive;
    t.nDrawMode = kDrawCornerLit;
    t.nColour = 0xFF70C8FFu;
    t.fWidth = 0.45f;
    t.fHeight = 0.8f;
    WriteQuadTemplate(b, t);
    b.Label("aura.program");
    WriteParticleProgram(b, {{kSetupItem, 1}, {kSetupPlace, 8}, {kSetupVelocity, 0}, {kSetupEmitterValue, 0},
                             {kSetupEmitterValue, 1}, {kSetupEmitterValue, 2}, {kSetupScale, 2}});
    Sequencer(b, "aura.frames", kSequencerFixed, 0.0f, {0, 0, 1, 1});
    Forces(b, "aura.motion", {0.0f, 0.3f, 0.0f, 0.0f});
    // (1 - age / life) x (0.65 + 0.35 sin(8 age)).
    const SStreamExpr pulse = Bin("Add", Const(0.65f),
                                  Bin("Mul", Const(0.35f), Op("Sin", {Sub(Bin("Mul", Load(kAuraAge), Const(8.0f)))})));
    AlphaAnimators(b, "aura", 168, Bin("Mul", LifeLeft(kAuraAge, kAuraLife), pulse));
    return FinishParticleSystem(b);
}
} // namespace

std::vector<uint8_t> BuildSampleEffectImage(int n)
{
    switch (n) {
    case kSampleEffectSparks: return Sparks();
    case kSampleEffectAura: return Aura();
    default: return {};
    }
}

std::vector<uint8_t> BuildSampleEffectFile(int n)
{
    const std::vector<uint8_t> image = BuildSampleEffectImage(n);
    if (image.empty())
        return {};
    // The burst ends on its own; the aura plays until stopped.
    const float duration = n == kSampleEffectSparks ? 2.0f : -1.0f;
    return WriteXf1gFile(OneElement(image, duration));
}

void AddSampleEffects(CDataFolderWriter& writer)
{
    for (int n : {kSampleEffectSparks, kSampleEffectAura}) {
        const std::vector<uint8_t> file = BuildSampleEffectFile(n);
        if (file.empty() || !writer.AddFile(kSampleEffectFileFirst + uint32_t(n - 1), file))
            std::fprintf(stderr, "sample effect %d could not be added\n", n);
    }
}

} // namespace tools
