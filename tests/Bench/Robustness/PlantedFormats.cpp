#include "PlantedFormats.h"

#include "GuardedPool.h"
#include "RobustnessHarness.h"

#include <cstring>

namespace robust {

namespace {

CGuardedPool& PlantedPool()
{
    static CGuardedPool pool(1u << 20);
    return pool;
}

// A case that faults leaves its block in the pool and its mark set, as a real reader's fault
// leaves its pools; a runner that went on in the same process would report every later case.
int& OpenCases()
{
    static int s_nOpenCases = 0;
    return s_nOpenCases;
}

bool CleanAtStart(SCaseResult& result)
{
    if (OpenCases() != 0 || PlantedPool().CountAllocations() != 0) {
        result.ok = false;
        result.problem = "state left behind by an earlier case";
        return false;
    }
    return true;
}

enum EPlant { PLANT_POOL_READ, PLANT_POOL_WRITE, PLANT_POOL_GAP_WRITE, PLANT_COPY_WRITE };

SFormat Planted(const char* name, EPlant plant)
{
    SFormat f;
    f.name = name;
    SSeed seed;
    for (int i = 0; i < 48; ++i)
        seed.bytes.push_back(uint8_t(i * 7 + 1));
    seed.fields = {{0, 4, false}};
    f.seeds.push_back(seed);
    f.copiesInput = plant == PLANT_COPY_WRITE;
    f.run = [plant](uint8_t* p, size_t n, uint32_t, SCaseResult& result) {
        if (!CleanAtStart(result))
            return;
        ++OpenCases();
        const bool fault = PlantedFaultAt(CurrentCase());
        volatile uint8_t sink = 0;
        if (plant == PLANT_COPY_WRITE) {
            Bytes own(p, p + n);
            if (fault)
                own.data()[n] = 1;
            sink = sink + (own.empty() ? 0 : own[0]);
        } else {
            // The reader's copy of the input in its pool; the gap case asks for an alignment
            // that leaves room between the block's end and the no-access page.
            const uint32_t size = plant == PLANT_POOL_GAP_WRITE ? uint32_t(n | 1) : uint32_t(n);
            auto* copy = static_cast<uint8_t*>(plant == PLANT_POOL_GAP_WRITE ? PlantedPool().AllocAligned(size, 16)
                                                                               : PlantedPool().Alloc(size));
            if (!copy)
                return;
            std::memcpy(copy, p, n);
            if (fault && plant == PLANT_POOL_READ)
                sink = sink + copy[size];
            if (fault && plant != PLANT_POOL_READ)
                copy[size] = 1;
            PlantedPool().Free(copy);
        }
        --OpenCases();
        (void)sink;
        result.accepted = true;
    };
    return f;
}

} // namespace

bool PlantedFaultAt(uint64_t caseNumber) { return caseNumber % 97 == 13; }

std::vector<SFormat> PlantedFormats()
{
    return {Planted("planted-pool-read", PLANT_POOL_READ), Planted("planted-pool-write", PLANT_POOL_WRITE),
            Planted("planted-pool-gap-write", PLANT_POOL_GAP_WRITE),
            Planted("planted-copy-write", PLANT_COPY_WRITE)};
}

std::vector<std::string> PlantedReport(const std::string& format)
{
    if (format == "planted-pool-read")
        return {"crash: ", "reading ", "past the end of a pool block"};
    if (format == "planted-pool-write")
        return {"crash: ", "writing ", "past the end of a pool block"};
    if (format == "planted-pool-gap-write")
        return {"write past the end of a pool block, found when it was freed"};
    return {"crash: ", "writing ", "past the end of the reader's copy of the input"};
}

} // namespace robust
