// Sorts one frame's effect items far to near twice: through the display list (registration into
// its 1024 logarithmic depth buckets and the join End makes) and with std::sort of the same
// items by depth, and prints the items per second of each.
// Usage: bench_EffectListBench [frames]
#include "Client/3D_Engine/Effect/EffectDisplayList.h"
#include "Client/3D_Engine/Effect/EffectSystem.h"
#include "Support/SmallDevice.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

using namespace qel2;

namespace {

// Sizes the display list and both fill loops, so the two sides handle the same number of items.
constexpr uint32_t kItems = 61440;

double Seconds(const LARGE_INTEGER& a, const LARGE_INTEGER& b)
{
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return double(b.QuadPart - a.QuadPart) / double(f.QuadPart);
}

// Holds a pointer and its depth, so the sort moves these small pairs and leaves the primitives in
// place.
struct S_SORT_ITEM {
    const S_EFFECT_PRIMITIVE* pItem;
    float fDepth;
};

} // namespace

int main(int argc, char** argv)
{
    // Text that is not a number reads as 0 and is raised to 1, so at least one frame is timed.
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    testing_support::SmallDevice gpu(L"Calyxo effect list bench");
    std::string why;
    if (!gpu.Open(16, why, 64u * 1048576u, 48u * 1048576u)) {
        std::fprintf(stderr, "no device: %s\n", why.c_str());
        return 1;
    }
    const S_EFFECT_SYSTEM_PARAMS params = {1024, 24u * 1048576u, 65536, 0};
    CEffectSystem* effects = CreateEffectSystem(gpu.Device(), &params, nullptr);
    CDX9EffectDisplayList* list = effects ? effects->CreateDisplayList(kItems, 1, nullptr, nullptr, 0) : nullptr;
    if (!list) {
        std::fprintf(stderr, "no effect system or display list\n");
        return 1;
    }
    CCamera camera;
    camera.Setup({0, 0, 10, 1}, {0, 0, 0, 1}, {0, 1, 0, 0}, 0.0f, 1.0f, 1.0f, 4096.0f, 1.0f, 1.0f);

    std::vector<S_EFFECT_PRIMITIVE> items(kItems);
    std::vector<float> depths(kItems);
    // The fixed seed gives the same depths on each run.
    std::mt19937 random(1234);
    // The lower bound keeps depths above zero, where a logarithm is defined.
    std::uniform_real_distribution<float> spread(1.0f / 4096.0f, 1.0f);
    for (float& d : depths)
        d = spread(random);

    // Display list: Begin, every registration, End's join (no vertices are built).
    LARGE_INTEGER t0, t1;
    size_t chained = 0;
    QueryPerformanceCounter(&t0);
    for (int f = 0; f < frames; ++f) {
        list->Begin(1, camera, nullptr, nullptr);
        IEffectEngine* engine = list->GetEngine();
        for (uint32_t i = 0; i < kItems; ++i)
            engine->Register(&items[i], depths[i], nullptr);
        list->End(nullptr);
        chained += list->GetChain() ? 1 : 0;
        // Nothing here draws the list, so the loop itself marks the buffer free before the next
        // Begin.
        list->GetCurrentBuffer()->nState = kBufferFree;
    }
    QueryPerformanceCounter(&t1);
    const double listSeconds = Seconds(t0, t1);

    // std::sort of the same items, far first.
    std::vector<S_SORT_ITEM> sorted(kItems);
    QueryPerformanceCounter(&t0);
    for (int f = 0; f < frames; ++f) {
        // Refilled each frame, since the sort leaves the array ordered and later frames would
        // otherwise sort sorted input. The refill is timed, as registration is for the list.
        for (uint32_t i = 0; i < kItems; ++i)
            sorted[i] = {&items[i], depths[i]};
        std::sort(sorted.begin(), sorted.end(),
                  [](const S_SORT_ITEM& a, const S_SORT_ITEM& b) { return a.fDepth > b.fDepth; });
    }
    QueryPerformanceCounter(&t1);
    const double sortSeconds = Seconds(t0, t1);

    // 50 frames make 3,072,000 items. Going through double matters for long runs: a 32-bit product
    // would wrap from 69906 frames on.
    const double n = double(kItems) * frames;
    std::printf("%u items x %d frames\n", kItems, frames);
    std::printf("display list (register + join): %.1f M items/s\n", n / listSeconds / 1e6);
    std::printf("std::sort by depth:              %.1f M items/s\n", n / sortSeconds / 1e6);
    // The ratio is of times for equal work, so above 1 the list is faster: 0.4 s of sorting
    // against 0.1 s gives 4.00.
    std::printf("bucket sort / std::sort speed:   %.2f (%zu frames chained)\n", sortSeconds / listSeconds, chained);
    list->Release();
    effects->Release();
    return 0;
}
