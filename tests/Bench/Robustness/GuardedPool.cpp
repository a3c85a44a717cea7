#include "GuardedPool.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace robust {

namespace {

constexpr uint64_t kMagic = 0x6C6F6F50647261ull;   // live block
constexpr uint8_t kFence = 0xFD;                   // bytes around a block that nobody may write
constexpr uint32_t kFrontFence = 16;
constexpr uint32_t kChunkBytes = 1u << 20;
// Address space reserved, never committed, behind every chunk of slots: a pointer made from a
// pool address and a wild offset of up to 64 MB lands there and faults, instead of in whatever
// memory happens to follow. (A larger reservation would no longer fit below 4 GB, where the
// engine's 32-bit pool handles need the pools to lie.)
constexpr size_t kMoatBytes = size_t(64) << 20;

uint32_t PageSize()
{
    static const uint32_t page = [] {
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        return static_cast<uint32_t>(info.dwPageSize);
    }();
    return page;
}

// Every pool alive; the harness walks it around each case.
constexpr int kMaxPools = 32;
CGuardedPool* g_apPools[kMaxPools] = {};
int g_nPools = 0;

} // namespace

// At the start of each slot (the block lies at the slot's end, against the no-access page).
struct CGuardedPool::S_SLOT_HEADER {
    uint64_t nMagic;
    S_SLOT_HEADER* pNext;   // free list, or the live list
    S_SLOT_HEADER* pPrev;   // live list
    uint8_t* pBlock;
    uint32_t nSize;
    int32_t nClass;
};

CGuardedPool::CGuardedPool(uint32_t capacity) : m_nCapacity(capacity)
{
    if (g_nPools < kMaxPools)
        g_apPools[g_nPools++] = this;
}

CGuardedPool::~CGuardedPool()
{
    for (int i = 0; i < m_nChunkCount; ++i)
        VirtualFree(m_apChunkStart[i], 0, MEM_RELEASE);
    for (int i = 0; i < g_nPools; ++i)
        if (g_apPools[i] == this) {
            g_apPools[i] = g_apPools[--g_nPools];
            break;
        }
}

int CGuardedPool::PoolCount() { return g_nPools; }
CGuardedPool* CGuardedPool::PoolAt(int index) { return index >= 0 && index < g_nPools ? g_apPools[index] : nullptr; }

uint32_t CGuardedPool::GetLargestFreeBlock() { return m_nCapacity - m_nUsed; }
uint32_t CGuardedPool::GetUsedSize() { return m_nUsed; }
uint32_t CGuardedPool::GetCapacity() { return m_nCapacity; }
int32_t CGuardedPool::CountAllocations() { return m_nLive; }

// A free slot of 2^slotClass data pages followed by its no-access page; new slots come in chunks
// of about a megabyte, set up once.
CGuardedPool::S_SLOT_HEADER* CGuardedPool::TakeSlot(int slotClass)
{
    if (S_SLOT_HEADER* slot = m_apFree[slotClass]) {
        m_apFree[slotClass] = slot->pNext;
        return slot;
    }
    if (m_nChunkCount == kMaxChunks)
        return nullptr;
    const uint32_t page = PageSize();
    const uint32_t slotBytes = ((1u << slotClass) + 1) * page;
    const uint32_t slots = std::max<uint32_t>(1, kChunkBytes / slotBytes);
    const size_t chunkBytes = size_t(slots) * slotBytes;
    uint8_t* chunk = nullptr;
    if (void* space = VirtualAlloc(nullptr, chunkBytes + kMoatBytes, MEM_RESERVE, PAGE_NOACCESS))
        chunk = static_cast<uint8_t*>(VirtualAlloc(space, chunkBytes, MEM_COMMIT, PAGE_READWRITE));
    if (!chunk)
        chunk = static_cast<uint8_t*>(VirtualAlloc(nullptr, chunkBytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    if (!chunk)
        return nullptr;
    for (uint32_t i = 0; i < slots; ++i) {
        DWORD old = 0;
        uint8_t* slot = chunk + size_t(i) * slotBytes;
        VirtualProtect(slot + slotBytes - page, page, PAGE_NOACCESS, &old);
        auto* header = reinterpret_cast<S_SLOT_HEADER*>(slot);
        header->nMagic = 0;
        header->nClass = slotClass;
        header->pNext = m_apFree[slotClass];
        m_apFree[slotClass] = header;
    }
    m_apChunkStart[m_nChunkCount] = chunk;
    m_anChunkSlotBytes[m_nChunkCount] = slotBytes;
    m_anChunkSize[m_nChunkCount] = slots * slotBytes;
    ++m_nChunkCount;
    return TakeSlot(slotClass);
}

CGuardedPool::S_SLOT_HEADER* CGuardedPool::HeaderOf(const void* block) const
{
    const auto* p = static_cast<const uint8_t*>(block);
    for (int i = 0; i < m_nChunkCount; ++i) {
        if (p < m_apChunkStart[i] || p > m_apChunkStart[i] + m_anChunkSize[i])
            continue;
        // A block of size 0 lies at its slot's end, which is the next slot's start.
        const size_t offset = size_t(p - m_apChunkStart[i]);
        size_t index = offset / m_anChunkSlotBytes[i];
        if (offset % m_anChunkSlotBytes[i] == 0 && index > 0)
            --index;
        auto* header = reinterpret_cast<S_SLOT_HEADER*>(m_apChunkStart[i] + index * m_anChunkSlotBytes[i]);
        if (header->nMagic == kMagic && header->pBlock == p)
            return header;
        if (index + 1 < m_anChunkSize[i] / m_anChunkSlotBytes[i]) {
            auto* next = reinterpret_cast<S_SLOT_HEADER*>(reinterpret_cast<uint8_t*>(header) + m_anChunkSlotBytes[i]);
            if (next->nMagic == kMagic && next->pBlock == p)
                return next;
        }
        return nullptr;
    }
    return nullptr;
}

const char* CGuardedPool::Describe(const void* address) const
{
    const auto* p = static_cast<const uint8_t*>(address);
    const uint32_t page = PageSize();
    for (int i = 0; i < m_nChunkCount; ++i) {
        if (p >= m_apChunkStart[i] && p < m_apChunkStart[i] + m_anChunkSize[i])
            return size_t(p - m_apChunkStart[i]) % m_anChunkSlotBytes[i] >= m_anChunkSlotBytes[i] - page
                       ? "past the end of a pool block"
                       : nullptr;
        if (p >= m_apChunkStart[i] + m_anChunkSize[i] && p < m_apChunkStart[i] + m_anChunkSize[i] + kMoatBytes)
            return "far past a pool block (a wild pointer)";
    }
    return nullptr;
}

void CGuardedPool::Note(const char* text, const void* block)
{
    if (m_szDamage[0] == 0)
        std::snprintf(m_szDamage, sizeof m_szDamage, "%s (pool block %p)", text, block);
}

bool CGuardedPool::CheckBlock(const S_SLOT_HEADER* header, const char* when)
{
    const uint32_t page = PageSize();
    const uint8_t* end = reinterpret_cast<const uint8_t*>(header) + (size_t(1) << header->nClass) * page;
    for (const uint8_t* q = header->pBlock + header->nSize; q < end; ++q)
        if (*q != kFence) {
            char text[96];
            std::snprintf(text, sizeof text, "write past the end of a pool block, found %s", when);
            Note(text, header->pBlock);
            return false;
        }
    const uint8_t* front = std::max<const uint8_t*>(reinterpret_cast<const uint8_t*>(header + 1), header->pBlock - kFrontFence);
    for (const uint8_t* q = front; q < header->pBlock; ++q)
        if (*q != kFence) {
            char text[96];
            std::snprintf(text, sizeof text, "write before the start of a pool block, found %s", when);
            Note(text, header->pBlock);
            return false;
        }
    return true;
}

void* CGuardedPool::Place(uint32_t size, uint32_t alignment)
{
    if (m_bMeasuring) {
        m_nLargestRequest = std::max<size_t>(m_nLargestRequest, size);
        if (size > m_nBound)
            return nullptr;   // refused, and reported when the case ends
    }
    if (size > m_nCapacity - m_nUsed)
        return nullptr;
    if (alignment == 0 || (alignment & (alignment - 1)) != 0)
        alignment = 1;
    const uint32_t page = PageSize();
    const uint64_t need = uint64_t(sizeof(S_SLOT_HEADER)) + kFrontFence + size + alignment - 1;
    int slotClass = 0;
    while (slotClass < kClassCount && (uint64_t(page) << slotClass) < need)
        ++slotClass;
    if (slotClass == kClassCount)
        return nullptr;
    S_SLOT_HEADER* header = TakeSlot(slotClass);
    if (!header)
        return nullptr;
    uint8_t* end = reinterpret_cast<uint8_t*>(header) + (size_t(page) << slotClass);
    // Exactly against the no-access page unless an alignment asks for a gap; the gap and the
    // bytes in front are filled with the fence value and checked when the block goes back.
    auto* block = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(end) - size) & ~uintptr_t(alignment - 1));
    std::memset(block - kFrontFence, kFence, kFrontFence);
    std::memset(block + size, kFence, size_t(end - block) - size);
    header->nMagic = kMagic;
    header->pBlock = block;
    header->nSize = size;
    header->pPrev = nullptr;
    header->pNext = m_pLiveList;
    if (m_pLiveList)
        m_pLiveList->pPrev = header;
    m_pLiveList = header;
    m_nUsed += size;
    ++m_nLive;
    return block;
}

// The engine pool hands out 16-byte aligned blocks; here a block ends exactly at the no-access
// page, so it is aligned as far as its size allows (a record of a 16-byte aligned type still
// lands on 16 bytes). The engine's own code makes no aligned loads from pool blocks.
void* CGuardedPool::Alloc(uint32_t size) { return Place(size, 1); }
void* CGuardedPool::AllocAligned(uint32_t size, uint32_t alignment) { return Place(size, alignment); }

void CGuardedPool::Free(void* p)
{
    if (!p)
        return;
    S_SLOT_HEADER* header = HeaderOf(p);
    if (!header) {
        Note("free of a pointer that is not a live pool block", p);
        return;
    }
    CheckBlock(header, "when it was freed");
    if (header->pPrev)
        header->pPrev->pNext = header->pNext;
    else
        m_pLiveList = header->pNext;
    if (header->pNext)
        header->pNext->pPrev = header->pPrev;
    m_nUsed -= header->nSize;
    --m_nLive;
    header->nMagic = 0;
    header->pNext = m_apFree[header->nClass];
    m_apFree[header->nClass] = header;
}

// Always moves the block, so that a read past a shrunk block's new end faults too.
void* CGuardedPool::ReallocAligned(void* p, uint32_t size, uint32_t alignment)
{
    if (!p)
        return Place(size, alignment);
    const S_SLOT_HEADER* header = HeaderOf(p);
    if (!header) {
        Note("realloc of a pointer that is not a live pool block", p);
        return nullptr;
    }
    const uint32_t old = header->nSize;
    void* n = Place(size, alignment);
    if (n)
        std::memcpy(n, p, std::min(old, size));
    Free(p);
    return n;
}

void* CGuardedPool::Realloc(void* p, uint32_t size) { return ReallocAligned(p, size, 1); }

void CGuardedPool::StartCase(size_t bound)
{
    m_nBound = bound;
    m_nLargestRequest = 0;
    m_nLiveAtStart = m_nLive;
    m_szDamage[0] = 0;
    m_bMeasuring = true;
}

bool CGuardedPool::EndCase(std::string& problem)
{
    m_bMeasuring = false;
    for (const S_SLOT_HEADER* h = m_pLiveList; h; h = h->pNext)
        if (!CheckBlock(h, "when the case ended"))
            break;
    if (m_szDamage[0] != 0) {
        problem = m_szDamage;
        return false;
    }
    if (m_nLargestRequest > m_nBound) {
        problem = "pool allocation of " + std::to_string(m_nLargestRequest) + " bytes (bound " +
                  std::to_string(m_nBound) + ")";
        return false;
    }
    if (m_nLive != m_nLiveAtStart) {
        problem = "the pool holds " + std::to_string(m_nLive) + " blocks after the case, " +
                  std::to_string(m_nLiveAtStart) + " before it";
        return false;
    }
    return true;
}

} // namespace robust
