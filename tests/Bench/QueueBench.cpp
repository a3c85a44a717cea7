// Fills eleven render queues with instances of the sample field objects each frame (Begin, one
// Push per instance into a bucket by its index, End with the sort) and prints the microseconds
// per frame and per queued part. Nothing is drawn: this times the queue alone.
// Usage: bench_QueueBench [instances per queue] [frames]
#include "Client/Data/Files/ByteArrayInputStream.h"
#include "Client/3D_Engine/MemoryAllocator.h"
#include "Client/3D_Engine/Scene/ModelInstance.h"
#include "Client/3D_Engine/Scene/Scene.h"
#include "Client/Render/Passes/RenderQueue.h"
#include "Support/SmallDevice.h"
#include "tools/DataBuilder/Characters/SampleModels.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// Seconds from the performance counter. Only the difference between two calls has a meaning.
double Now()
{
    LARGE_INTEGER f, c;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&c);
    return double(c.QuadPart) / double(f.QuadPart);
}

}  // namespace

// Models, instances and queues are all set up before the clock starts, and the instances do not
// change while it runs. The timed part is Begin, the pushes, End and the reading of the totals.
int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::atoi(argv[1]) : 2500;
    const int frames = argc > 2 ? std::atoi(argv[2]) : 200;
    constexpr int kQueues = 11;
    constexpr int kBuckets = 16;
    testing_support::SmallDevice device(L"bench_QueueBench");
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
    // The position in the array is the pass index. The literal 22 in the loop below is the number
    // of names and has to follow any change here.
    const char* passes[] = {"STD", "STD-W0", "STD-W1", "STD-W2", "STD-W3", "STD-T0", "SHADOW", "CSTD",
                            "CSTD-W0", "CSTD-W1", "CSTD-W2", "CSTD-W3", "SCENERY", "CWATER", "SWATER", "TRUNK",
                            "LEAF", "LOW", "LOW-W0", "LOW-W1", "LOW-W2", "LOW-W3"};
    for (int i = 0; i < 22; ++i)
        scene->SetPassName(i, passes[i]);
    std::vector<qel2::CModelData*> models;
    // Takes the models whose id has 0x0207 in its upper half, that is 0x02070000 to 0x0207FFFF.
    // One that fails to load is left out, and the run stops only if none is left.
    for (const auto& f : tools::SampleModelFiles())
        if (f.first >> 16 == 0x0207) {
            qel2::CByteArrayInputStream s;
            s.Open(f.second.data(), 0, uint32_t(f.second.size()));
            if (qel2::CModelData* m = scene->LoadModelData(&s, 1))
                models.push_back(m);
        }
    if (models.empty()) {
        std::fprintf(stderr, "no sample field objects loaded\n");
        return 1;
    }
    std::vector<std::unique_ptr<qel2::CModelInstance>> instances;
    for (int i = 0; i < count; ++i) {
        instances.emplace_back(new qel2::CModelInstance());
        // Hands the models out in turn: with three of them, instances 0 to 3 get models 0, 1, 2
        // and 0.
        instances.back()->SetModelData(models[size_t(i) % models.size()]);
        instances.back()->SetGroupIndex(0);
        instances.back()->BuildNodeMatrices();
    }
    // Backing store for the heap that all the queues share. It must keep its size and address
    // while they live, because the allocator works directly in it.
    std::vector<uint8_t> memory(16u << 20);
    qel2::CMemoryAllocator heap;
    heap.Init(memory.data(), uint32_t(memory.size()), 4, 4, 16);
    std::vector<std::unique_ptr<CRenderQueue>> queues;
    for (int q = 0; q < kQueues; ++q) {
        queues.emplace_back(new CRenderQueue());
        // The capacities grow with the instance count, so the default 2500 asks for 20000 and
        // 2500. Eleven queues draw on the same 16 MB, and a large count on the command line can
        // make this fail.
        if (!queues.back()->Init(&heap, kBuckets, count * 8, count)) {
            std::fprintf(stderr, "queue %d did not initialise\n", q);
            return 1;
        }
    }
    uint64_t entries = 0;
    const double start = Now();
    for (int f = 0; f < frames; ++f) {
        for (auto& q : queues) {
            if (!q->Begin(-1, -1)) {
                std::fprintf(stderr, "frame %d: a queue did not open\n", f);
                return 1;
            }
            // Since 7 and 16 have no common factor, sixteen instances in a row reach all sixteen
            // buckets. In frame 0 the order starts 0, 7, 14, 5, and each later frame shifts it by
            // one.
            for (int i = 0; i < count; ++i)
                q->Push(instances[size_t(i)].get(), (i * 7 + f) % kBuckets, 0, 0, 0, 0, nullptr);
            q->End();
            // Read after End, when the frame's entries are complete. One pushed instance can add
            // more than one entry, which the entries-per-part figure shows.
            entries += uint64_t(q->GetOpaqueTotal()) + uint64_t(q->GetAlphaTotal());
        }
    }
    const double seconds = Now() - start;
    // The default run makes 200 * 11 * 2500 = 5500000 pushes.
    const double parts = double(frames) * kQueues * count;
    // The time per frame covers all eleven queues together. The drop count is that of the first
    // queue, and the others receive the same pushes.
    std::printf("%d queues x %d parts, %d frames: %.1f us per frame, %.3f us per part, %.1f entries per part, "
                "%u dropped\n",
                kQueues, count, frames, seconds * 1e6 / frames, seconds * 1e6 / parts, double(entries) / parts,
                queues[0]->GetDropCount());
    // The queues were given pointers to the instances and memory from the heap, so they go first.
    // Instances let go of their models before the models and then the scene are released.
    queues.clear();
    for (auto& i : instances)
        i->ReleaseAll();
    for (qel2::CModelData* m : models)
        m->Release();
    scene->Release();
    return 0;
}
