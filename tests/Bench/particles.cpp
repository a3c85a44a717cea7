// Particles updated per second: 50,000 quad particles with two property animators (width and
// height ramps over the life) and a forces integrator (gravity and drag), beside a plain loop
// doing the same arithmetic over the same particle records, in one run. Not a CI gate. The two
// sides take turns for a number of rounds, each timed by the clock and by the thread's own CPU
// time (which leaves out the time other programs hold the core); the sums are taken after the
// first round.
// Usage: bench_particles [particles] [updates] [rounds]
#include "Client/3D_Engine/Effect/EffectPropertyAnimator.h"
#include "Client/3D_Engine/Effect/Particles/ParticleGroup.h"
#include "Client/3D_Engine/Effect/Particles/ParticleMotion.h"
#include "Client/3D_Engine/Effect/Particles/ParticleProgram.h"
#include "Client/3D_Engine/MemoryAllocator.h"
#include "tools/DataWriters/Effects/ParticleRecordWriters.h"

#include "Bench/BenchClock.h"

#include <windows.h>

#include <algorithm>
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
    double best = 1e30;   // the fastest round by the clock
};

// Runs work once and adds its clock and CPU time to t.
template <class F> void Timed(STimes* t, F work)
{
    const double c0 = ClockSeconds(), u0 = ThreadCpuSeconds();
    work();
    t->cpu += ThreadCpuSeconds() - u0;
    const double c = ClockSeconds() - c0;
    t->clock += c;
    t->best = std::min(t->best, c);
}

// Record: position 64, frame state 80 (life 88, age 92), velocity 96, mass 112, drag 116.
constexpr uint32_t kRecord = 128;
const float kRamp[4] = {0.0f, 1.0f, 2.0f, 6.0f};   // 2 + 6 x clamp(age / life)

float Clamp01(float v) { return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v; }

// The same work as the group's update, written directly over the records.
void PlainUpdate(const std::vector<uint8_t*>& particles, float dt)
{
    for (uint8_t* p : particles) {
        float* f = reinterpret_cast<float*>(p);
        f[23] += dt;                                  // age
        if (f[23] * 1.0000119f >= f[22])
            continue;
        const float u = Clamp01(kRamp[1] * (f[23] * (1.0f / f[22])) + kRamp[0]);
        f[9] = kRamp[2] + kRamp[3] * u;               // width
        f[10] = kRamp[2] + kRamp[3] * u;              // height
        const float m = f[28], k = f[29];
        const float acc[4] = {-k * f[24], m * -980.0f - k * f[25], -k * f[26], -k * f[27]};
        const float h = dt / m;
        for (int i = 0; i < 4; ++i) {
            f[24 + i] += h * acc[i];
            f[16 + i] += dt * f[24 + i];
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    const uint32_t count = argc > 1 ? uint32_t(std::atoi(argv[1])) : 50000u;
    const int updates = argc > 2 ? std::atoi(argv[2]) : 100;
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 20;

    CEffectImageBuilder b;
    S_PARTICLE_GROUP_DESC d;
    d.nBlockA = 1;
    d.nBlockB = count;
    d.nLifeFlags = 0;   // the age rule is switched on once every particle has its life
    d.templateLabel = "template";
    d.programLabel = "program";
    d.integratorLabel = "mi";
    d.entries[PE_LOCAL_POSITION] = 64;
    d.entries[PE_WORLD_POSITION] = 64;
    d.entries[PE_VELOCITY] = 96;
    d.entries[PE_MASS] = 112;
    d.entries[PE_DRAG] = 116;
    d.animatorLabels = {"width", "height"};
    WriteParticleGroup(b, d);
    b.Label("template");
    S_QUAD_TEMPLATE_DESC t;
    t.nRecordSize = kRecord;
    WriteQuadTemplate(b, t);
    b.Label("program");
    WriteParticleProgram(b, {{SETUP_PLACE, 1}});
    b.Label("mi");
    WriteForcesIntegrator(b, {"gravity", "drag"});
    b.Label("gravity");
    WriteVectorForce(b, FORCE_GRAVITY, {0, -980, 0, 0});
    b.Label("drag");
    WritePlainForce(b, FORCE_DRAG);
    for (const char* label : {"width", "height"}) {
        b.Label(label);
        WriteCurveAnimator(b, PA_CURVE_LIFE, label[0] == 'w' ? 36 : 40, 92, 88, 0, 0.0f, 0,
                           {kRamp[0], kRamp[1], kRamp[2], kRamp[3], 0, 0, 0});
    }
    const std::vector<uint8_t> image = b.Finish();

    std::vector<uint8_t> buffer(uint64_t(count) * kRecord * 2 + image.size() + (4u << 20));
    CMemoryAllocator heap;
    if (image.empty() || !heap.Init(buffer.data(), uint32_t(buffer.size()), 4, 4, 24)) {
        std::fprintf(stderr, "cannot build the bench image\n");
        return 1;
    }
    auto* copy = static_cast<uint8_t*>(heap.Alloc(uint32_t(image.size())));
    std::memcpy(copy, image.data(), image.size());
    if (!ParticleGroup::Validate(copy, uint32_t(image.size()), 0)) {
        std::fprintf(stderr, "the bench group does not pass the load check\n");
        return 1;
    }
    auto* group = reinterpret_cast<S_PARTICLE_GROUP*>(copy);
    ParticleGroup::ClearRunTime(group);
    ParticleGroup::Reset(group, nullptr);
    if (!ParticleGroup::Prepare(group, &heap, nullptr)) {
        std::fprintf(stderr, "no memory for %u particles\n", count);
        return 1;
    }
    S_MATRIX44 m = {};
    m.m[0][0] = m.m[1][1] = m.m[2][2] = m.m[3][3] = 1.0f;
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t* p = ParticleGroup::EmitParticle(group, nullptr, m, {float(i % 100), 0, 0, 1}, nullptr, 0.0f);
        if (!p)
            break;
        float* f = reinterpret_cast<float*>(p);
        f[22] = 1000.0f;          // life: nobody dies during the run
        f[24] = 1.0f;             // velocity
        f[28] = 1.0f + float(i % 3);
        f[29] = 0.1f;
    }
    group->nLifeFlags = kLifeDiesOfAge;
    std::vector<uint8_t*> particles(ParticleGroup::LiveParticles(group, nullptr, 0));
    ParticleGroup::LiveParticles(group, particles.data(), uint32_t(particles.size()));

    const float dt = 1.0f / 60.0f;
    STimes groupTimes, plainTimes;
    float sumGroup = 0.0f, sumPlain = 0.0f;
    auto sum = [&] {
        float total = 0.0f;
        for (uint8_t* p : particles)
            total += reinterpret_cast<float*>(p)[17];
        return total;
    };
    for (int r = 0; r < rounds; ++r) {
        Timed(&groupTimes, [&] {
            for (int u = 0; u < updates; ++u)
                ParticleGroup::Update(group, dt, true, nullptr);
        });
        if (r == 0)
            sumGroup = sum();
        Timed(&plainTimes, [&] {
            for (int u = 0; u < updates; ++u)
                PlainUpdate(particles, dt);
        });
        if (r == 0)
            sumPlain = sum();
    }

    const double n = double(particles.size()) * updates * rounds;
    std::printf("group: %.0f particle updates/s (%zu particles, %d rounds of %d updates)\n"
                "plain: %.0f particle updates/s\n",
                n / groupTimes.clock, particles.size(), rounds, updates, n / plainTimes.clock);
    std::printf("ratio: %.2fx by the clock, %.2fx by the fastest rounds, %.2fx by CPU time (%.3f s beside %.3f s) "
                "(aim: within 2x)\n",
                plainTimes.clock > 0 ? groupTimes.clock / plainTimes.clock : 0.0, groupTimes.best / plainTimes.best,
                plainTimes.cpu > 0 ? groupTimes.cpu / plainTimes.cpu : 0.0, groupTimes.cpu, plainTimes.cpu);
    // The plain loop continues from where the group left the particles: both sums move alike.
    std::printf("height sums after each run: %.1f %.1f\n", sumGroup, sumPlain);
    ParticleGroup::Release(group);
    return 0;
}
