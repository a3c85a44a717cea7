/*
 * Checks the engine's heap, the system object that carves its main heap out of one caller-supplied
 * block, and the byte-array stream. The heap keeps a bucket table at the start of its buffer, then
 * blocks that each have a 16-byte header, and it splits blocks on allocation and merges free
 * neighbours. The system object sits at the end of its block and is shared by reference count, so
 * the block must outlive the last Release. Sizes in these tests follow from the table, the header
 * and rounding up to 16 bytes.
 */
#include "Client/Data/Files/ByteArrayInputStream.h"
#include "Client/3D_Engine/Device/DX9System.h"
#include "Client/3D_Engine/MemoryAllocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace CALYXO_TEST_FILE {

using namespace qel2;

namespace {

// A heap over a 16-byte aligned buffer with the engine's settings (A = 16, S = 4, N = 16).
class HeapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Buffer.resize(kSize + 16);
        // Rounds the address up to a multiple of 16, which skips at most 15 bytes; the 16 extra
        // bytes in the buffer cover that. Later tests rely on this base to predict exact
        // addresses.
        m_pBase = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(m_Buffer.data()) + 15) & ~uintptr_t(15));
        ASSERT_TRUE(m_Heap.Init(m_pBase, kSize, 4, 4, 16));
    }
    static constexpr uint32_t kSize = 4096;
    std::vector<uint8_t> m_Buffer;
    uint8_t* m_pBase = nullptr;
    CMemoryAllocator m_Heap;
};

} // namespace

TEST_F(HeapTest, InitLaysBucketsThenOneFreeBlock)
{
    // 16 buckets of 4 bytes; the heap starts at the next 16-byte boundary.
    EXPECT_EQ(m_Heap.GetCapacity(), kSize - 64);
    // 4096 - 64 leaves a capacity of 4032, and the header of the single free block takes 16 more,
    // so 4016 bytes can be handed out. Capacity counts headers, the free size does not.
    EXPECT_EQ(m_Heap.GetLargestFreeBlock(), kSize - 64 - 16);
    EXPECT_EQ(m_Heap.CountAllocations(), 0);
    EXPECT_EQ(m_Heap.GetUsedSize(), 0u);
    EXPECT_EQ(m_Heap.GetTopHint(), 15);
}

TEST_F(HeapTest, BucketsFollowTheSizeClasses)
{
    // The bucket is size / 16 - 1, held between 0 and 15. So 47 / 16 = 2 gives bucket 1, 255 / 16
    // = 15 gives 14, and every size from 256 up shares the last bucket.
    struct Case {
        int32_t size;
        int32_t bucket;
    } cases[] = {{0, 0}, {16, 0}, {31, 0}, {32, 1}, {47, 1}, {48, 2}, {255, 14}, {256, 15}, {100000, 15}};
    for (const Case& c : cases)
        EXPECT_EQ(m_Heap.BucketOf(c.size), c.bucket) << "size " << c.size;
}

TEST_F(HeapTest, AllocRoundsToAlignmentAndZeroGivesOneUnit)
{
    void* a = m_Heap.Alloc(0);
    void* b = m_Heap.Alloc(17);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 16, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 16, 0u);
    // A request of 0 still gets a distinct block of 16 bytes, and 17 is rounded up to 32. The used
    // size adds payloads only, 16 + 32 = 48, without the headers.
    EXPECT_EQ(m_Heap.UsedSizeOf(a), 16u);
    EXPECT_EQ(m_Heap.UsedSizeOf(b), 32u);
    EXPECT_EQ(m_Heap.GetUsedSize(), 48u);
    EXPECT_EQ(m_Heap.CountAllocations(), 2);
    // Blocks lie end to end: header of 16 bytes between payloads.
    EXPECT_EQ(static_cast<uint8_t*>(b) - static_cast<uint8_t*>(a), 16 + 16);
}

TEST_F(HeapTest, BlockOfExactlyRequestPlusHeaderIsHandedOutWhole)
{
    // With 4016 bytes free the big block takes 4016 - 80 - 16 = 3920, and its split costs one more
    // header, which leaves a free block of 80.
    const uint32_t free = m_Heap.GetLargestFreeBlock();
    // Leave a free block of exactly 64 + 16 bytes at the end.
    void* big = m_Heap.Alloc(free - (64 + 16) - 16);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(m_Heap.GetLargestFreeBlock(), 64u + 16u);
    void* p = m_Heap.Alloc(64);
    ASSERT_NE(p, nullptr);
    // A split would leave 80 - 64 = 16 bytes, just a header with no payload. The whole block is
    // given out instead, so a block can be larger than its rounded request.
    EXPECT_EQ(m_Heap.UsedSizeOf(p), 80u); // no empty remainder block
    EXPECT_EQ(m_Heap.GetLargestFreeBlock(), 0u);
}

TEST_F(HeapTest, BlockSixteenLargerIsSplitLeavingSixteenFreeBytes)
{
    const uint32_t free = m_Heap.GetLargestFreeBlock();
    void* big = m_Heap.Alloc(free - (64 + 16 + 16) - 16);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(m_Heap.GetLargestFreeBlock(), 96u);
    void* p = m_Heap.Alloc(64);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(m_Heap.UsedSizeOf(p), 64u);
    // Here the rest is 96 - 64 = 32 bytes, a header and one unit of 16, which is the smallest
    // remainder worth a block of its own.
    EXPECT_EQ(m_Heap.GetLargestFreeBlock(), 16u);
    EXPECT_EQ(m_Heap.CountAllocations(), 2);
}

TEST_F(HeapTest, FreeingThreeNeighboursInAnyOrderMergesThem)
{
    // All six orders are tried because each one merges differently: with the next block, with the
    // previous one, or with both at once when the middle block goes last.
    const int orders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    for (const auto& order : orders) {
        m_Heap.FreeAll();
        void* p[3] = {m_Heap.Alloc(32), m_Heap.Alloc(48), m_Heap.Alloc(64)};
        // A fourth block takes the whole rest, so the three are the only free space.
        void* guard = m_Heap.Alloc(m_Heap.GetLargestFreeBlock());
        ASSERT_NE(guard, nullptr);
        for (int i : order)
            m_Heap.Free(p[i]);
        EXPECT_EQ(m_Heap.CountAllocations(), 1);
        // The merged block is 32 + 48 + 64 plus two headers, and it is reused as one.
        EXPECT_EQ(m_Heap.GetLargestFreeBlock(), 32u + 48u + 64u + 32u);
        // 144 bytes of payload and the two headers that vanished make 176. The request only
        // succeeds if the three are truly one block, and it must start where the first of them
        // did.
        void* again = m_Heap.Alloc(32 + 48 + 64 + 32);
        EXPECT_EQ(again, p[0]) << order[0] << order[1] << order[2];
    }
}

TEST_F(HeapTest, FreeAllRestoresOneBlock)
{
    for (int i = 0; i < 10; ++i)
        m_Heap.Alloc(40);
    m_Heap.FreeAll();
    EXPECT_EQ(m_Heap.GetLargestFreeBlock(), m_Heap.GetCapacity() - 16);
    EXPECT_EQ(m_Heap.CountAllocations(), 0);
}

TEST_F(HeapTest, ExhaustedHeapGivesNull)
{
    // 4096 is the size of the whole buffer, more than the 4016 bytes that can be handed out, so
    // even an empty heap refuses it.
    EXPECT_EQ(m_Heap.Alloc(kSize), nullptr);
    void* all = m_Heap.Alloc(m_Heap.GetLargestFreeBlock());
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(m_Heap.Alloc(16), nullptr);
    // The hint bounds the search for free blocks from above, and with nothing free it has sunk to
    // 0.
    EXPECT_EQ(m_Heap.GetTopHint(), 0);
    m_Heap.Free(all);
    // Freeing raises the hint again so the space is found.
    EXPECT_NE(m_Heap.Alloc(16), nullptr);
}

TEST_F(HeapTest, AlignedAllocationPadsWithAFreeFrontBlock)
{
    void* first = m_Heap.Alloc(16);
    ASSERT_NE(first, nullptr);
    void* p = m_Heap.AllocAligned(100, 256);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 256, 0u);
    // 100 is rounded up to 112. The padding in front is free space, so only the first block and
    // this one count as allocations.
    EXPECT_EQ(m_Heap.UsedSizeOf(p), 112u);
    EXPECT_EQ(m_Heap.CountAllocations(), 2);
    // The pad became a free block that merges back when p goes.
    m_Heap.Free(p);
    m_Heap.Free(first);
    EXPECT_EQ(m_Heap.GetLargestFreeBlock(), m_Heap.GetCapacity() - 16);
    // An alignment not above A is a plain allocation.
    void* q = m_Heap.AllocAligned(8, 16);
    // The first payload lies behind the 64-byte bucket table and one 16-byte header.
    EXPECT_EQ(q, static_cast<void*>(m_pBase + 64 + 16));
}

TEST_F(HeapTest, ReallocKeepsSmallerAndMovesLarger)
{
    auto* p = static_cast<uint8_t*>(m_Heap.Alloc(64));
    ASSERT_NE(p, nullptr);
    std::memset(p, 0xAB, 64);
    // A request that still fits keeps the address and the full 64 bytes; the block is not split.
    EXPECT_EQ(m_Heap.Realloc(p, 10), p);
    EXPECT_EQ(m_Heap.UsedSizeOf(p), 64u);
    // This block sits right behind p, so p cannot grow where it is and the contents have to be
    // copied.
    void* blocker = m_Heap.Alloc(16);
    ASSERT_NE(blocker, nullptr);
    auto* q = static_cast<uint8_t*>(m_Heap.Realloc(p, 200));
    ASSERT_NE(q, nullptr);
    EXPECT_NE(q, p);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(q[i], 0xAB);
    EXPECT_EQ(m_Heap.CountAllocations(), 2);
    // A failed resize frees the old block and answers null.
    EXPECT_EQ(m_Heap.Realloc(q, kSize * 2), nullptr);
    EXPECT_EQ(m_Heap.CountAllocations(), 1);
}

TEST(Heap, EveryCallFailsQuietlyBeforeInitAndAfterReset)
{
    // One heap is never set up and the other is set up and then reset; both must behave alike. The
    // pointers passed in lie inside the buffer, so a call that went on to read a header there
    // would find memory but no block.
    std::vector<uint8_t> buffer(1024 + 16);
    CMemoryAllocator heaps[2];
    ASSERT_TRUE(heaps[1].Init(buffer.data(), 1024, 4, 4, 16));
    heaps[1].Reset();
    for (CMemoryAllocator& h : heaps) {
        EXPECT_EQ(h.Alloc(16), nullptr);
        EXPECT_EQ(h.AllocAligned(16, 64), nullptr);
        EXPECT_EQ(h.AllocZeroed(16), nullptr);
        EXPECT_EQ(h.AllocAlignedZeroed(16, 64), nullptr);
        EXPECT_EQ(h.Realloc(buffer.data() + 64, 16), nullptr);
        EXPECT_EQ(h.ReallocAligned(buffer.data() + 64, 16, 64), nullptr);
        EXPECT_EQ(h.GetLargestFreeBlock(), 0u);
        EXPECT_EQ(h.GetUsedSize(), 0u);
        EXPECT_EQ(h.GetCapacity(), 0u);
        // -1 tells a heap without a buffer from an empty one, which answers 0.
        EXPECT_EQ(h.CountAllocations(), -1);
        h.Free(buffer.data() + 64); // nothing happens
    }
}

TEST(Heap, ZeroedAllocationClearsTheRequestedBytes)
{
    // The buffer is filled with 0xCC so that cleared bytes can be told from untouched ones. The
    // request of 20 is rounded to 32, yet only the 20 bytes asked for become zero.
    std::vector<uint8_t> buffer(2048, 0xCC);
    CSafeMemoryAllocator heap;
    ASSERT_TRUE(heap.Init(buffer.data(), 2048, 4, 4, 16));
    auto* p = static_cast<uint8_t*>(heap.AllocZeroed(20));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(p[i], 0);
    // The rounded tail beyond the request is not touched.
    EXPECT_EQ(p[20], 0xCC);
}

// ---------------------------------------------------------------------------------------------

TEST(EngineSystem, RefusesABlockOfAtMost120Bytes)
{
    std::vector<uint8_t> block(120);
    // 120 is the largest size that is refused, and a refusal must not leave a singleton behind.
    EXPECT_EQ(CDX9System::Create(block.data(), 120), nullptr);
    EXPECT_EQ(CDX9System::Create(block.data(), 100), nullptr);
    EXPECT_EQ(CDX9System::GetInstance(), nullptr);
}

TEST(EngineSystem, SecondCreateSharesTheSingletonUntilBothReleases)
{
    // The system lives inside this block, so both references have to be released before the vector
    // goes out of scope.
    std::vector<uint8_t> block(1 << 20);
    CDX9System* a = CDX9System::Create(block.data(), static_cast<uint32_t>(block.size()));
    ASSERT_NE(a, nullptr);
    CDX9System* b = CDX9System::Create(block.data(), static_cast<uint32_t>(block.size()));
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->GetRefCount(), 2);
    a->Release();
    EXPECT_EQ(CDX9System::GetInstance(), a);
    b->Release();
    EXPECT_EQ(CDX9System::GetInstance(), nullptr);
}

TEST(EngineSystem, PlacesItselfAtTheEndAndHeapsTheRest)
{
    std::vector<uint8_t> block(1 << 20);
    CDX9System* sys = CDX9System::Create(block.data(), static_cast<uint32_t>(block.size()));
    ASSERT_NE(sys, nullptr);
    auto* s = reinterpret_cast<uint8_t*>(sys);
    // The object's place is rounded for alignment, so it may start up to 16 bytes lower than its
    // room alone would put it, but it must end inside the block.
    EXPECT_GE(s, block.data() + block.size() - CDX9System::GetObjectRoom() - 16);
    EXPECT_LE(s + sizeof(CDX9System), block.data() + block.size());
    EXPECT_TRUE(sys->HasCpuid());
    EXPECT_TRUE(sys->HasTimeStampCounter());
    EXPECT_TRUE(sys->UsesPerformanceCounter());
    EXPECT_GT(sys->GetCounterFrequency(), 1000u);
    void* p = sys->GetMainHeap().Alloc(1000);
    ASSERT_NE(p, nullptr);
    EXPECT_GE(static_cast<uint8_t*>(p), block.data());
    // Heap memory must stay below the system object, since both share the block and an overlap
    // would overwrite the object.
    EXPECT_LT(static_cast<uint8_t*>(p), s);
    sys->GetMainHeap().Free(p);
    sys->Release();
}

TEST(EngineSystem, WithoutPerformanceCounterCountsMilliseconds)
{
    std::vector<uint8_t> block(1 << 16);
    CDX9System* sys = CDX9System::Create(block.data(), static_cast<uint32_t>(block.size()));
    ASSERT_NE(sys, nullptr);
    sys->UseMillisecondClock();
    EXPECT_EQ(sys->GetCounterFrequency(), 1000u);
    const int64_t t0 = GetPerformanceCount();
    Sleep(30);
    const int64_t dt = GetPerformanceCount() - t0;
    // The clock counts in units of 1/1000 second here. The range is wide because Sleep and the
    // tick count move in coarse steps and a busy machine may wake the thread late.
    EXPECT_GE(dt, 20);
    EXPECT_LE(dt, 500);
    sys->Release();
}

TEST(EngineSystem, CriticalSectionObjectsComeFromTheMainHeap)
{
    std::vector<uint8_t> block(1 << 16);
    CDX9System* sys = CDX9System::Create(block.data(), static_cast<uint32_t>(block.size()));
    ASSERT_NE(sys, nullptr);
    const int32_t before = sys->GetMainHeap().CountAllocations();
    CDX9CriticalSection* cs = sys->CreateCriticalSection();
    ASSERT_NE(cs, nullptr);
    EXPECT_EQ(cs->GetRefCount(), 1);
    EXPECT_EQ(sys->GetMainHeap().CountAllocations(), before + 1);
    cs->Enter();
    cs->Leave();
    EXPECT_EQ(cs->AddRefLocked(), 2);
    EXPECT_EQ(cs->ReleaseLocked(), 1);
    // The last release gives the object's memory back to the main heap, so the count returns to
    // its starting value.
    EXPECT_EQ(cs->ReleaseLocked(), 0);
    EXPECT_EQ(sys->GetMainHeap().CountAllocations(), before);
    sys->Release();
}

TEST(EngineSystem, GameBlockHoldsEveryPoolAndRefusesMoreThanIsLeft)
{
    std::vector<uint8_t> block(kEngineBlockSize);
    CDX9System* sys = CDX9System::Create(block.data(), kEngineBlockSize);
    ASSERT_NE(sys, nullptr);
    IMemoryAllocator& heap = sys->GetMainHeap();
    const uint32_t pools[] = {kDevicePoolSize, kScenePoolSize, kEffectPoolSize, kEffectSmallPoolSize,
                              kEffectBufferSize, kSoundPoolSize};
    uint32_t total = 0;
    std::vector<void*> taken;
    for (uint32_t size : pools) {
        // Each owner takes its object plus the pool in one zeroed block.
        void* p = heap.AllocZeroed(size + 1024);
        ASSERT_NE(p, nullptr) << size;
        taken.push_back(p);
        total += size + 1024;
    }
    // An exact match shows that each pool size plus 1024 is already a multiple of 16, as rounding
    // would otherwise make the used size larger.
    EXPECT_EQ(heap.GetUsedSize(), total);
    const uint32_t left = heap.GetLargestFreeBlock();
    EXPECT_GT(left, 20u * 1048576u);
    EXPECT_EQ(heap.Alloc(left + 16), nullptr);
    // A pool inside a pool works the same way.
    CSafeMemoryAllocator devicePool;
    ASSERT_TRUE(devicePool.Init(static_cast<uint8_t*>(taken[0]) + 1024, kDevicePoolSize, 4, 4, 16));
    EXPECT_NE(devicePool.Alloc(1 << 20), nullptr);
    // The inner heap keeps its table and headers inside taken[0], so it is shut down before that
    // block goes back to the outer heap.
    devicePool.Reset();
    for (void* p : taken)
        heap.Free(p);
    EXPECT_EQ(heap.CountAllocations(), 0);
    sys->Release();
}

// ---------------------------------------------------------------------------------------------

TEST(ByteArrayStream, ReadsSkipsAndStopsAtTheEnd)
{
    const uint8_t data[] = {9, 1, 2, 3, 4, 5, 6};
    CByteArrayInputStream s;
    EXPECT_FALSE(s.Open(nullptr, 0, 4));
    // Offset 1 and length 5 select the bytes 1 to 5; the leading 9 and the trailing 6 must never
    // be seen.
    ASSERT_TRUE(s.Open(data, 1, 5));
    uint8_t b = 0;
    EXPECT_EQ(s.ReadByte(&b), 1);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(s.Skip(2), 2u);
    uint8_t out[8] = {};
    // One byte was read and two were skipped, so only 4 and 5 are left of the 8 asked for. They
    // land at index 2 of the output, and the returned count is the only sign of the short read.
    EXPECT_EQ(s.Read(out, 2, 8), 2u);
    EXPECT_EQ(out[2], 4);
    EXPECT_EQ(out[3], 5);
    EXPECT_EQ(s.ReadByte(&b), 0);
    EXPECT_EQ(s.Skip(3), 0u);
    s.Close();
    EXPECT_EQ(s.Read(out, 0, 1), 0u);
}

}  // namespace CALYXO_TEST_FILE
