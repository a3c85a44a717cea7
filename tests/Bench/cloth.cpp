// Steps the sample body's cape for 600 frames of 1/60 s while the body walks forward, once at
// the record's 240 steps per second and, side by side in the same run, at 60, and prints the
// microseconds per frame of each and their ratio. Set-up per frame is amortised over the
// substeps and nothing is allocated per step, so the 240 run should cost well under 4 times
// the 60 run.
// Usage: bench_cloth [frames]
#include "Client/Data/Files/ByteArrayInputStream.h"
#include "Client/3D_Engine/Cloth/ClothObject.h"
#include "Client/3D_Engine/Cloth/ClothWorkBuffer.h"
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

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Seconds on the performance counter. The starting point is arbitrary, so only the difference
// between two calls means anything.
double Now()
{
    LARGE_INTEGER f, c;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&c);
    return double(c.QuadPart) / double(f.QuadPart);
}

// Loads the sample body with its first cloth record set to the given step rate. The change is made
// to a copy of the source model, which is then written out as file bytes and read back through the
// scene's loader, so the two calls in main get bodies that differ only in that rate. Gives null if
// the sample models lack the body's id.
qel2::CModelData* LoadBody(qel2::CScene* scene, float stepRate)
{
    for (auto& source : tools::SampleModelSources())
        if (source.first == tools::kSampleBodyModelId) {
            tools::S_M1G_MODEL m = source.second;
            // Copies the float's bits unchanged, 240.0f as 0x43700000, with no conversion to the
            // word's own type. The model must have at least one cloth record.
            std::memcpy(&m.cloth[0].words[17], &stepRate, 4);
            const std::vector<uint8_t> bytes = tools::WriteM1gFile(m);
            qel2::CByteArrayInputStream s;
            s.Open(bytes.data(), 0, uint32_t(bytes.size()));
            return scene->LoadModelData(&s, 1);
        }
    return nullptr;
}

}  // namespace

int main(int argc, char** argv)
{
    const int frames = argc > 1 ? std::atoi(argv[1]) : 600;
    testing_support::SmallDevice device(L"bench_cloth");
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
    // The 22 is the length of the array above, written by hand: adding or removing a name means
    // changing both.
    for (int i = 0; i < 22; ++i)
        scene->SetPassName(i, passes[i]);
    // Index 0 is the 240 run and index 1 the 60 run in each of the paired arrays below.
    const float rates[2] = {240.0f, 60.0f};
    qel2::CModelData* bodies[2] = {LoadBody(scene, rates[0]), LoadBody(scene, rates[1])};
    qel2::CMotionData* walk = nullptr;
    for (const auto& m : tools::SampleMotionSources())
        if (m.first == tools::kSampleWalkMotionId) {
            const std::vector<uint8_t> bytes = tools::WriteMotionFile(m.second);
            qel2::CByteArrayInputStream s;
            s.Open(bytes.data(), 0, uint32_t(bytes.size()));
            walk = scene->LoadMotionData(&s);
        }
    if (!bodies[0] || !bodies[1] || !walk) {
        std::fprintf(stderr, "sample body or walk did not load\n");
        return 1;
    }
    // Backing store for the cloth allocator. It has to stay in place until the capes and the work
    // set are released.
    std::vector<uint8_t> heapMemory(4u << 20);
    qel2::CMemoryAllocator heap;
    heap.Init(heapMemory.data(), uint32_t(heapMemory.size()), 4, 4, 16);
    qel2::S_CLOTH_WORK_USER set;
    qel2::InitClothWorkUser(&set);
    qel2::SetClothWorkAllocator(&set, &heap);
    qel2::CModelInstance instances[2];
    qel2::CClothObject* capes[2] = {};
    for (int k = 0; k < 2; ++k) {
        instances[k].SetModelData(bodies[k]);
        instances[k].SetGroupIndex(0);
        // Cloth 0 is the record whose rate LoadBody changed, so each cape steps at its own body's
        // rate.
        capes[k] = qel2::CClothObject::Create(&set, bodies[k]->GetCloth(0), bodies[k], &instances[k], nullptr, 0);
        if (!capes[k]) {
            std::fprintf(stderr, "the cape was not built\n");
            return 1;
        }
    }
    double spent[2] = {0.0, 0.0};
    float checksum = 0.0f;
    // Read after both capes are built, so the difference printed at the end leaves out their
    // set-up.
    const int allocations = heap.CountAllocations();
    // Both capes advance within the same frame, so a slow spell on the machine falls on both rates
    // and disturbs their ratio less than two separate runs would.
    for (int f = 0; f < frames; ++f) {
        const float t = float(f) / 60.0f;
        S_MATRIX44 world = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
        // The translation sits in the fourth row: at frame 120, t is 2 and the body stands 300
        // units along z.
        world.m[3][2] = 150.0f * t;
        for (int k = 0; k < 2; ++k) {
            // Passes the fractional part of t, so the walk starts over every 60 frames: frame 90
            // gives 1.5 and samples at 0.5.
            instances[k].SampleMotion(0, walk, t - float(int(t)));
            instances[k].BuildNodeMatricesFromPose(instances[k].GetPose());
            instances[k].UpdateWorldTransform(world);
            // The pose and world matrices are brought up to date before the clock starts, so the
            // interval holds the cloth step alone.
            const double t0 = Now();
            capes[k]->Step(1.0f / 60.0f);
            spent[k] += Now() - t0;
            // Reads the last particle outside the timed interval. As the sum is printed, the
            // results count as used, and a different value for the same frame count shows that the
            // simulation's output has changed.
            checksum += capes[k]->GetPreviousPositions()[capes[k]->GetParticleCount() - 1].y;
        }
    }
    // Turns total seconds into microseconds per frame: 0.06 s over 600 frames gives 100.
    const double per = 1e6 / double(frames);
    std::printf("sample cape of %u particles, %d frames of 1/60 s\n", capes[0]->GetParticleCount(), frames);
    std::printf("240 steps per second: %8.2f us per frame\n", spent[0] * per);
    std::printf(" 60 steps per second: %8.2f us per frame\n", spent[1] * per);
    // A 1/60 s frame holds 4 substeps at 240 and 1 at 60. If set-up cost 2 us and a substep 3 us,
    // the frames would take 14 and 5 us, a ratio of 2.8; the larger the shared set-up, the further
    // below 4 it falls.
    std::printf("ratio 240 / 60:       %8.2f (aim: below 4)\n", spent[0] / spent[1]);
    std::printf("allocations during the run: %d\n", heap.CountAllocations() - allocations);
    std::printf("(checksum %g)\n", double(checksum));
    // Capes go before the instances and bodies they were built on, and the work set follows once
    // no cape uses it.
    for (int k = 0; k < 2; ++k) {
        capes[k]->Destroy();
        instances[k].ReleaseAll();
        bodies[k]->Release();
    }
    qel2::ReleaseClothWorkUser(&set);
    walk->Release();
    scene->Release();
    device.Close();
    return 0;
}
