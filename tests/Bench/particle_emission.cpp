// Particles emitted per second through a particle effect's generator, emitter and setup program
// with the spark burst's settings (a point volume, a sphere-surface velocity volume, life, mass,
// drag and size from the emitter, the quad item, colour and frame), beside a plain loop that
// writes the same particle fields from the same random draws, in one run. Not a CI gate. The two
// sides take turns in blocks of rounds, each round from its own seed on both sides, timed by the
// clock and by the thread's own CPU time; a checksum of the live particles after the last round
// shows whether a change kept the emitted fields.
// Usage: bench_particle_emission [particles per round] [rounds]
#include "Client/3D_Engine/Effect/ParticleEffect.h"
#include "Client/3D_Engine/Effect/Particles/ParticleGenerator.h"
#include "Client/3D_Engine/Effect/Particles/ParticleEmitter.h"
#include "Client/3D_Engine/Effect/Particles/ParticleGroup.h"
#include "Client/3D_Engine/Effect/Particles/ParticleProgram.h"
#include "Client/3D_Engine/Effect/Particles/ParticleSystem.h"
#include "Client/3D_Engine/MemoryAllocator.h"
#include "tools/DataWriters/Effects/ParticleSystemWriter.h"

#include "Bench/BenchClock.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace qel2;
using namespace tools;

namespace {

using bench_support::ClockSeconds;
using bench_support::ThreadCpuSeconds;

struct STimes {
    double clock = 0.0;
    double cpu = 0.0;
};



constexpr float kTurn = 6.2831853f;
constexpr uint32_t kRecord = 128;

// FNV-1a over the particles' fields (from the item on: the links depend on the block's order).
uint32_t Checksum(S_PARTICLE_GROUP* group)
{
    std::vector<uint8_t*> live(ParticleGroup::LiveParticles(group, nullptr, 0));
    ParticleGroup::LiveParticles(group, live.data(), uint32_t(live.size()));
    uint32_t h = 2166136261u;
    for (const uint8_t* p : live)
        for (uint32_t i = 16; i < kRecord; ++i)
            h = (h ^ p[i]) * 16777619u;
    return h;
}

// The spark burst's particle system with a steady emitter rate of one particle per emission
// and a group that grows from its allocator.
std::vector<uint8_t> SparkImage()
{
    CEffectImageBuilder b;
    b.Label("image");
    S_PARTICLE_SYSTEM_DESC sys;
    sys.generators = {"generator"};
    sys.emitters = {"emitter"};
    sys.groups = {"sparks"};
    WriteParticleSystemHeader(b, sys);
    b.Label("generator");
    S_PARTICLE_GENERATOR_DESC g;
    g.nFlags = 0x10;
    g.volume = "origin";
    g.image = "image";
    g.emitters = {"emitter"};
    WriteParticleGenerator(b, g);
    b.Label("emitter");
    S_PARTICLE_EMITTER_DESC e;
    e.nTextureBase = 1;
    e.group = "sparks";
    e.rate = "rate";
    e.velocityVolume = "velocity";
    e.life = "life";
    e.drag = "drag";
    WriteParticleEmitter(b, e);
    const std::pair<const char*, float> params[] = {{"rate", 1.0f}, {"life", 0.9f}, {"drag", 1.5f}};
    for (const auto& p : params) {
        b.Label(p.first);
        WriteParamRecord(b, Const(p.second));
    }
    const Mat44 id = IdentityMat44();
    b.Label("origin");
    WriteEmitterVolume(b, 10, id.data(), {});
    b.Label("velocity");
    WriteEmitterVolume(b, 3, id.data(), {3.0f, 0.0f, kTurn, 0.0f, kTurn / 4.0f, std::cos(kTurn / 4.0f), 1.0f});
    b.Label("sparks");
    S_PARTICLE_GROUP_DESC d;
    d.nFlags = 0x20 | 0x80;   // enabled, grows from its allocator
    d.nBlockA = 4;
    d.nBlockB = 64;
    d.templateLabel = "template";
    d.programLabel = "program";
    d.sequencerLabel = "frames";
    d.entries[PE_VALUE] = 88;
    d.entries[PE_WORLD_POSITION] = 64;
    d.entries[PE_LOCAL_POSITION] = 64;
    d.entries[PE_VELOCITY] = 96;
    d.entries[PE_MASS] = 112;
    d.entries[PE_DRAG] = 116;
    d.entries[PE_SCALAR_SIZE] = 36;
    d.entries[PE_SCALAR_SIZE + 1] = 40;
    d.nLifeFlags = 1;
    WriteParticleGroup(b, d);
    b.Label("template");
    S_QUAD_TEMPLATE_DESC t;
    t.nRecordSize = kRecord;
    t.nBlendIndex = 1;
    t.nColour = 0xFFFFC060u;
    t.fWidth = t.fHeight = 0.2f;
    WriteQuadTemplate(b, t);
    b.Label("program");
    WriteParticleProgram(b, {{SETUP_ITEM, 0}, {SETUP_PLACE, 0}, {SETUP_VELOCITY, 0}, {SETUP_EMITTER_VALUE, 0},
                             {SETUP_EMITTER_VALUE, 1}, {SETUP_EMITTER_VALUE, 2}, {SETUP_SCALE, 2}});
    b.Label("frames");
    WriteFrameSequencer(b, 0, 0, {0, 0, 1, 1});
    return FinishParticleSystem(b);
}

float Draw() { return float(std::rand()) / 32767.0f; }

// The same fields the setup program writes, from the same draws: the count's fraction draw,
// the sphere-surface sample, then the item, colour, frame, position, velocity and values.
void PlainEmit(std::vector<uint8_t>& records, uint32_t n, const uint8_t* tmpl)
{
    for (uint32_t i = 0; i < n; ++i) {
        uint8_t* p = records.data() + size_t(i) * kRecord;
        (void)Draw();   // a whole rate still draws for its fraction
        const float th = Draw() * kTurn;
        const float c = std::cos(kTurn / 4.0f) + Draw() * (1.0f - std::cos(kTurn / 4.0f));
        const float s = std::sqrt(std::fmax(0.0f, 1.0f - c * c));
        std::memcpy(p + 16, tmpl + 16, 16);
        *reinterpret_cast<uint16_t*>(p + 28) = uint16_t(*reinterpret_cast<const uint16_t*>(tmpl + 28) + 1);
        float* f = reinterpret_cast<float*>(p);
        f[23] = 0.0f;                                            // age
        for (int ch = 0; ch < 4; ++ch)
            p[32 + ch] = uint8_t(float(tmpl[32 + ch]) * 1.0f);   // colour scaled by 1
        std::memcpy(p + 48, tmpl + 48, 16);                      // frame rectangle
        f[16] = 0.0f, f[17] = 0.0f, f[18] = 0.0f, f[19] = 1.0f;  // position
        f[24] = 3.0f * s * std::sin(th), f[25] = 3.0f * c, f[26] = 3.0f * s * std::cos(th), f[27] = 0.0f;
        f[22] = 0.9f;                                            // life
        f[28] = 1.0f;                                            // mass
        f[29] = 1.5f;                                            // drag
        f[9] = 0.2f, f[10] = 0.2f;                               // width, height
    }
}

} // namespace

int main(int argc, char** argv)
{
    const uint32_t count = argc > 1 ? uint32_t(std::atoi(argv[1])) : 20000u;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 200;
    std::vector<uint8_t> heapBuffer(64u << 20);
    CMemoryAllocator heap;
    if (!heap.Init(heapBuffer.data(), uint32_t(heapBuffer.size()), 4, 4, 24)) {
        std::fprintf(stderr, "no heap\n");
        return 1;
    }
    const std::vector<uint8_t> image = SparkImage();
    if (image.empty() || !ValidateParticleSystem(image.data(), uint32_t(image.size()))) {
        std::fprintf(stderr, "the bench image does not pass the load check\n");
        return 1;
    }
    std::vector<uint8_t> record(80, 0);
    const float one = 1.0f, none = -1.0f;
    for (int i = 0; i < 4; ++i)
        std::memcpy(record.data() + 20 * i, &one, 4);
    std::memcpy(record.data() + 72, &none, 4);
    record[76] = 1;
    record.insert(record.end(), image.begin(), image.end());
    CParticleEffect* effect = static_cast<CParticleEffect*>(CParticleEffect::Make(&heap));
    if (!effect || !effect->Init(record.data(), &heap, nullptr)) {
        std::fprintf(stderr, "cannot make the particle effect\n");
        return 1;
    }
    S_PARTICLE_SYSTEM* system = effect->GetImage();
    S_PARTICLE_GENERATOR* generator = system->Generator(0);

    std::vector<uint8_t> records(size_t(count) * kRecord);
    const uint8_t* tmpl = system->Group(0)->TemplateBytes();
    // Blocks of rounds, so that each CPU timing spans several of the CPU clock's ticks; inside a
    // block every round is also timed by the clock alone (the effect's without the reset that
    // empties the group before it), and the fastest round of each side is kept.
    constexpr int kBlock = 10;
    STimes effectTimes, plainTimes;
    double effectBest = 1e30, plainBest = 1e30;
    uint64_t emitted = 0;
    for (int first = 0; first < rounds; first += kBlock) {
        const int last = std::min(rounds, first + kBlock);
        double u0 = ThreadCpuSeconds();
        for (int r = first; r < last; ++r) {
            ParticleSystem::Reset(system);
            std::srand(7 + r);
            const double t0 = ClockSeconds();
            emitted += S_PARTICLE_GENERATOR::Emit(generator, float(count), 0.0f);
            const double t = ClockSeconds() - t0;
            effectTimes.clock += t;
            effectBest = std::min(effectBest, t);
        }
        effectTimes.cpu += ThreadCpuSeconds() - u0;
        u0 = ThreadCpuSeconds();
        for (int r = first; r < last; ++r) {
            std::srand(7 + r);
            const double t0 = ClockSeconds();
            PlainEmit(records, count, tmpl);
            const double t = ClockSeconds() - t0;
            plainTimes.clock += t;
            plainBest = std::min(plainBest, t);
        }
        plainTimes.cpu += ThreadCpuSeconds() - u0;
    }
    const uint32_t live = ParticleGroup::LiveParticles(system->Group(0), nullptr, 0);
    const uint32_t checksum = Checksum(system->Group(0));
    {
        double t = 0;
        uint64_t n = 0;
        S_MATRIX44 m = {};
        m.m[0][0] = m.m[1][1] = m.m[2][2] = m.m[3][3] = 1;
        S_EVAL_CONTEXT ctx;
        ctx.base = reinterpret_cast<uint8_t*>(generator);
        ctx.size = 400;
        for (int r = 0; r < rounds; ++r) {
            ParticleSystem::Reset(system);
            const double t0 = ClockSeconds();
            for (uint32_t i = 0; i < count; ++i)
                n += S_PARTICLE_EMITTER::Emit(system->Emitter(0), m, {0, 0, 0, 1}, {0, 0, 0, 0}, ctx, &generator->frame, 0.0f);
            t += ClockSeconds() - t0;
        }
        std::printf("emitter alone: %.0f/s\n", n / t);
    }

    const double effectRate = double(emitted) / effectTimes.clock;
    const double plainRate = double(count) * rounds / plainTimes.clock;
    std::printf("effect: %.0f particles emitted/s (%llu in %d rounds, %u live after the last, checksum %08x)\n",
                effectRate, static_cast<unsigned long long>(emitted), rounds, live, checksum);
    std::printf("plain:  %.0f particles written/s\n", plainRate);
    std::printf("ratio plain/effect: %.2f by the clock, %.2f by the fastest rounds, %.2f by CPU time with the "
                "resets (%.3f s beside %.3f s) (aim: within 3)\n",
                plainRate / effectRate, effectBest / plainBest, plainTimes.cpu > 0 ? effectTimes.cpu / plainTimes.cpu : 0.0,
                effectTimes.cpu, plainTimes.cpu);
    delete effect;
    return 0;
}
