// Steps the cloth sets of 50 sample characters for 600 frames of 1/60 s while they walk, and
// side by side in the same run times the same characters' pose build (motion sampling, node
// matrices, world transforms). Prints microseconds per character per frame of each and their
// ratio; the cloth set should stay within 8 times the pose build.
//
// Two measures, since the machines this runs on are shared: the wall clock around every call,
// and the thread's own CPU time, which leaves out the time other programs hold the core. The
// thread's CPU time only advances in scheduler ticks (10 ms under Wine, about 15.6 ms on
// Windows), far longer than one call, so it is read around runs of many frames instead: a second
// stretch of frames with pose build and cloth set together, and the pose build alone over the
// same frames, repeated until it lasts about as long; the cloth set's share is the difference.
// Both do exactly the work of the clocked run, without the clock calls (an empty clocked
// interval costs about 0.2 us under Wine, which the per-call figures carry on both sides).
// Usage: bench_cloth_set [frames] [characters]
#include "Client/Data/Files/ByteArrayInputStream.h"
#include "Client/3D_Engine/Cloth/ClothObject.h"
#include "Client/3D_Engine/Cloth/ClothSet.h"
#include "Client/3D_Engine/MemoryAllocator.h"
#include "Client/3D_Engine/Scene/ModelInstance.h"
#include "Client/3D_Engine/Scene/MotionData.h"
#include "Client/3D_Engine/Scene/Scene.h"
#include "Support/SmallDevice.h"
#include "tools/DataBuilder/Characters/SampleModels.h"
#include "tools/DataBuilder/Characters/SampleMotions.h"
#include "tools/DataWriters/Models/ModelFileWriter.h"
#include "tools/DataWriters/Models/MotionFileWriter.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

double Now()
{
    LARGE_INTEGER f, c;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&c);
    return double(c.QuadPart) / double(f.QuadPart);
}

// The calling thread's CPU time (kernel and user) in seconds.
double ThreadSeconds()
{
    FILETIME created, exited, kernel, user;
    if (!GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user))
        return 0.0;
    auto v = [](const FILETIME& t) { return (uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
    return double(v(kernel) + v(user)) * 1e-7;
}

// Clock and thread CPU time of one whole run.
struct S_RUN_TIMES {
    double clock = 0.0;
    double cpu = 0.0;
};

template <typename RUN>
S_RUN_TIMES TimeRun(RUN&& run)
{
    const double c0 = ThreadSeconds(), t0 = Now();
    run();
    const double t1 = Now(), c1 = ThreadSeconds();
    return {t1 - t0, c1 - c0};
}

}  // namespace

int main(int argc, char** argv)
{
    const int frames = argc > 1 ? std::atoi(argv[1]) : 600;
    const int count = argc > 2 ? std::atoi(argv[2]) : 50;
    if (frames <= 0 || count <= 0) {
        std::fprintf(stderr, "usage: bench_cloth_set [frames] [characters]\n");
        return 1;
    }
    testing_support::SmallDevice device(L"bench_cloth_set");
    std::string why;
    if (!device.Open(16, why)) {
        std::fprintf(stderr, "no device: %s\n", why.c_str());
        return 1;
    }
    qel2::CScene* scene = qel2::CreateScene(device.Device(), 2u << 20, nullptr);
    if (!scene) {
        std::fprintf(stderr, "no scene\n");
        return 1;
    }
    const char* passes[] = {"STD", "STD-W0", "STD-W1", "STD-W2", "STD-W3", "STD-T0", "SHADOW", "CSTD",
                            "CSTD-W0", "CSTD-W1", "CSTD-W2", "CSTD-W3", "SCENERY", "CWATER", "SWATER", "TRUNK",
                            "LEAF", "LOW", "LOW-W0", "LOW-W1", "LOW-W2", "LOW-W3"};
    for (int i = 0; i < 22; ++i)
        scene->SetPassName(i, passes[i]);
    qel2::CModelData* body = nullptr;
    for (const auto& source : tools::SampleModelSources())
        if (source.first == tools::kSampleBodyModelId) {
            const std::vector<uint8_t> bytes = tools::WriteM1gFile(source.second);
            qel2::CByteArrayInputStream s;
            s.Open(bytes.data(), 0, uint32_t(bytes.size()));
            body = scene->LoadModelData(&s, 1);
        }
    qel2::CMotionData* walk = nullptr;
    for (const auto& m : tools::SampleMotionSources())
        if (m.first == tools::kSampleWalkMotionId) {
            const std::vector<uint8_t> bytes = tools::WriteMotionFile(m.second);
            qel2::CByteArrayInputStream s;
            s.Open(bytes.data(), 0, uint32_t(bytes.size()));
            walk = scene->LoadMotionData(&s);
        }
    if (!body || !walk) {
        std::fprintf(stderr, "sample body or walk did not load\n");
        return 1;
    }
    std::vector<uint8_t> heapMemory(16u << 20);
    qel2::CMemoryAllocator heap;
    heap.Init(heapMemory.data(), uint32_t(heapMemory.size()), 4, 4, 16);

    // Driven as the characters drive them: limits, lowered rates, then one settling.
    std::vector<std::unique_ptr<qel2::CModelInstance>> instances;
    std::vector<qel2::CClothSet*> sets;
    for (int k = 0; k < count; ++k) {
        instances.push_back(std::make_unique<qel2::CModelInstance>());
        qel2::CModelInstance& instance = *instances.back();
        instance.SetModelData(body);
        instance.SetGroupIndex(0);
        instance.BuildNodeMatrices();
        qel2::CClothSet* set = qel2::CClothSet::Create(&instance, &instance, &heap, 0);
        if (!set) {
            std::fprintf(stderr, "no cloth set\n");
            return 1;
        }
        set->SetAccelerationLimitEnabled(true);
        set->SetAccelerationLimits(72000.0f, 2827.4333f);
        for (uint32_t i = 0; i < set->GetClothCount(); ++i)
            if (qel2::CClothObject* cloth = set->GetCloth(i))
                if (cloth->GetStepsPerSecond() == 240.0f)
                    cloth->SetWarmUp(2.0f, 0.1f);
        set->SetActive(true);
        set->ResetAll();
        set->Step(0.1f);
        sets.push_back(set);
    }
    // The pose build of character k at frame f: the work the cloth set is measured against.
    auto buildPose = [&](int k, int f) {
        const float t = float(f) / 60.0f;
        S_MATRIX44 world = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
        world.m[3][0] = 200.0f * float(k);
        world.m[3][2] = 150.0f * t;
        qel2::CModelInstance& instance = *instances[k];
        const float phase = t + 0.37f * float(k);
        instance.SampleMotion(0, walk, phase - float(int(phase)));
        instance.BuildNodeMatricesFromPose(instance.GetPose());
        instance.UpdateWorldTransform(world);
    };
    double pose = 0.0, cloth = 0.0;
    float checksum = 0.0f;
    const int allocations = heap.CountAllocations();
    const S_RUN_TIMES clocked = TimeRun([&] {
        for (int f = 0; f < frames; ++f) {
            for (int k = 0; k < count; ++k) {
                const double t0 = Now();
                buildPose(k, f);
                const double t1 = Now();
                sets[k]->Step(1.0f / 60.0f);
                const double t2 = Now();
                pose += t1 - t0;
                cloth += t2 - t1;
                const qel2::CClothObject* cape = sets[k]->GetCloth(0);
                if (cape)
                    checksum += cape->GetPreviousPositions()[cape->GetParticleCount() - 1].y;
            }
        }
    });
    // Every particle of every cape after the clocked run, bit for bit: a change that keeps the
    // results keeps this value.
    uint64_t hash = 1469598103934665603ull;
    for (qel2::CClothSet* set : sets)
        for (uint32_t i = 0; i < set->GetClothCount(); ++i)
            if (const qel2::CClothObject* c = set->GetCloth(i)) {
                const auto* bytes = reinterpret_cast<const uint8_t*>(c->GetPreviousPositions());
                for (size_t b = 0; b < size_t(c->GetParticleCount()) * sizeof(S_VECTOR4); ++b)
                    hash = (hash ^ bytes[b]) * 1099511628211ull;
            }

    // The same characters walk on for kCpuRuns runs of as many frames again: each run is done
    // with pose build and cloth set together, then with the pose build alone, repeated so that
    // it lasts about as long (the pose build keeps no state from frame to frame). Alternating the
    // two keeps them under the same load from other programs; long runs keep the thread clock's
    // ticks small beside them.
    constexpr int kCpuRuns = 4;
    const int poseRepeats = pose > 0.0 && cloth > 0.0 ? std::max(1, std::min(20, int(cloth / pose + 0.5))) : 10;
    S_RUN_TIMES both, poseAlone;
    for (int run = 1; run <= kCpuRuns; ++run) {
        const int start = run * frames, end = start + frames;
        const S_RUN_TIMES a = TimeRun([&] {
            for (int f = start; f < end; ++f)
                for (int k = 0; k < count; ++k) {
                    buildPose(k, f);
                    sets[k]->Step(1.0f / 60.0f);
                }
        });
        const S_RUN_TIMES b = TimeRun([&] {
            for (int r = 0; r < poseRepeats; ++r)
                for (int f = start; f < end; ++f)
                    for (int k = 0; k < count; ++k)
                        buildPose(k, f);
        });
        both.clock += a.clock;
        both.cpu += a.cpu;
        poseAlone.clock += b.clock;
        poseAlone.cpu += b.cpu;
    }

    // What the clock costs itself: as many empty intervals as the clocked run timed per side.
    double empty = 0.0;
    for (int i = 0; i < frames * count; ++i) {
        const double t0 = Now();
        const double t1 = Now();
        empty += t1 - t0;
    }

    const double per = 1e6 / (double(frames) * double(count));
    auto ratio = [](double a, double b) { return b > 0.0 ? a / b : 0.0; };
    std::printf("%d sample characters, %d frames of 1/60 s\n", count, frames);
    std::printf("by the clock around every call:\n");
    std::printf("  pose build: %8.2f us per character per frame\n", pose * per);
    std::printf("  cloth set:  %8.2f us per character per frame\n", cloth * per);
    std::printf("  ratio cloth / pose: %6.2f (aim: below 8)\n", ratio(cloth, pose));
    std::printf("  less the clock's own cost (%.2f us an interval): pose %.2f, cloth %.2f, ratio %6.2f\n", empty * per,
                (pose - empty) * per, (cloth - empty) * per, ratio(cloth - empty, pose - empty));
    const double poseCpu = poseAlone.cpu / poseRepeats / kCpuRuns, poseClock = poseAlone.clock / poseRepeats / kCpuRuns;
    both.cpu /= kCpuRuns;
    both.clock /= kCpuRuns;
    std::printf("by the thread's CPU time over runs of frames (clock beside it):\n");
    std::printf("  pose build alone (%2d times): %8.2f us per character per frame (clock %8.2f)\n", poseRepeats,
                poseCpu * per, poseClock * per);
    std::printf("  pose build and cloth set:   %8.2f us per character per frame (clock %8.2f)\n", both.cpu * per,
                both.clock * per);
    std::printf("  cloth set (the difference): %8.2f us per character per frame (clock %8.2f)\n",
                (both.cpu - poseCpu) * per, (both.clock - poseClock) * per);
    std::printf("  ratio cloth / pose by CPU time: %6.2f (aim: below 8; by the clock %6.2f)\n",
                ratio(both.cpu - poseCpu, poseCpu), ratio(both.clock - poseClock, poseClock));
    std::printf("  CPU share of the clock: clocked run %3.0f %%, both %3.0f %%, pose alone %3.0f %%\n",
                100.0 * ratio(clocked.cpu, clocked.clock), 100.0 * ratio(both.cpu, both.clock),
                100.0 * ratio(poseAlone.cpu, poseAlone.clock));
    std::printf("allocations during the runs: %d\n", heap.CountAllocations() - allocations);
    std::printf("(checksum %g)\n", double(checksum));
    std::printf("(particle hash after the clocked run %016llx)\n", static_cast<unsigned long long>(hash));
    for (qel2::CClothSet* set : sets)
        set->Destroy();
    for (auto& instance : instances)
        instance->ReleaseAll();
    body->Release();
    walk->Release();
    scene->Release();
    device.Close();
    return 0;
}
