#pragma once
// An engine allocator for the robustness runner's readers: every block ends right before a
// no-access page, so a read or write one byte past a block faults, as it does past the input.
// Blocks sit in slots of whole pages that are kept and reused, so a case pays for no system
// call once its slots exist. Each case is measured against the format's bound: a request above
// it is refused and reported, and a block still held when the case ends is reported as a leak.
#include "Client/3D_Engine/MemoryAllocator.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace robust {

class CGuardedPool : public qel2::IMemoryAllocator {
public:
    // capacity: what the program's pool would hold (a request that does not fit is refused, as
    // the real pool refuses it).
    explicit CGuardedPool(uint32_t capacity);
    ~CGuardedPool() override;
    CGuardedPool(const CGuardedPool&) = delete;
    CGuardedPool& operator=(const CGuardedPool&) = delete;

    uint32_t GetLargestFreeBlock() override;
    uint32_t GetUsedSize() override;
    uint32_t GetCapacity() override;
    void* AllocAligned(uint32_t size, uint32_t alignment) override;
    void* Alloc(uint32_t size) override;
    void* ReallocAligned(void* p, uint32_t size, uint32_t alignment) override;
    void* Realloc(void* p, uint32_t size) override;
    void Free(void* p) override;
    int32_t CountAllocations() override;

    // The harness's side: every pool is measured from StartCase to EndCase.
    void StartCase(size_t bound);
    // False with the problem when the case asked for more than the bound, kept a block, or
    // wrote into the bytes around a block.
    bool EndCase(std::string& problem);
    // What a faulting address is to this pool: "past the end of a pool block" for a block's own
    // no-access page, "far past a pool block (a wild pointer)" for the reserved space behind a
    // chunk of slots, null when it is none of this pool's.
    const char* Describe(const void* address) const;

    // Every pool alive, for the harness's checks (a fixed table: no allocation while a case runs).
    static int PoolCount();
    static CGuardedPool* PoolAt(int index);

private:
    struct S_SLOT_HEADER;
    static constexpr int kClassCount = 16;   // slots of 1 to 32768 pages
    static constexpr int kMaxChunks = 4096;

    S_SLOT_HEADER* TakeSlot(int slotClass);
    S_SLOT_HEADER* HeaderOf(const void* block) const;
    void* Place(uint32_t size, uint32_t alignment);
    bool CheckBlock(const S_SLOT_HEADER* header, const char* when);
    void Note(const char* text, const void* block);

    uint32_t m_nCapacity = 0;
    uint32_t m_nUsed = 0;
    int32_t m_nLive = 0;
    int32_t m_nLiveAtStart = 0;
    size_t m_nBound = SIZE_MAX;
    size_t m_nLargestRequest = 0;
    bool m_bMeasuring = false;
    char m_szDamage[160] = {};
    S_SLOT_HEADER* m_apFree[kClassCount] = {};
    S_SLOT_HEADER* m_pLiveList = nullptr;
    uint8_t* m_apChunkStart[kMaxChunks] = {};
    uint32_t m_anChunkSlotBytes[kMaxChunks] = {};
    uint32_t m_anChunkSize[kMaxChunks] = {};
    int m_nChunkCount = 0;
};

} // namespace robust
