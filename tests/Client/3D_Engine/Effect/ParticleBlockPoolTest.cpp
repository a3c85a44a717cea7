// The particle block pool: pool orders, the buddy split and merge sequence, slabs with their
// take and free, private one-slab pools and the capacity cap.
#include "Client/3D_Engine/Effect/ParticleBlockPool.h"
#include "Client/3D_Engine/MemoryAllocator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

using namespace qel2;

// Runs the buddy block pool and the particle slabs laid on its blocks, over a heap of about 4 MB
// held by the fixture. A pool is one heap allocation cut into power-of-two blocks on request;
// InitSlab turns a block into a slab after a template, and particles then move between that slab's
// free and live lists. Private slabs come straight from the heap and are freed as blocks. Heap
// counts back at 0 and a root with its flags and splits restored show that nothing was kept.
class ParticlePool : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The node the slabs belong to lies in the same memory as the pool.
        ASSERT_TRUE(m_Heap.Init(m_Buffer.data(), static_cast<uint32_t>(m_Buffer.size() - 256), 4, 4, 24));
        // The heap was given all but the last 256 bytes, so its allocations cannot overlap the
        // node.
        m_pNode = m_Buffer.data() + m_Buffer.size() - 128;
    }
    // A particle template: stride, word 1 (low half kept, state half set by the pool).
    std::vector<uint8_t> Template(uint32_t stride, uint32_t word1 = 0x1234)
    {
        // At least 8 bytes, so that both words fit even for the strides 0 and 4 that are passed to
        // be refused.
        std::vector<uint8_t> t(std::max<uint32_t>(stride, 8), 0);
        std::memcpy(t.data(), &stride, 4);
        std::memcpy(t.data() + 4, &word1, 4);
        return t;
    }

    std::vector<uint8_t> m_Buffer = std::vector<uint8_t>((1u << 22) + 4096);
    CMemoryAllocator m_Heap;
    void* m_pNode = nullptr;
};

TEST_F(ParticlePool, PoolOrdersStartAt10)
{
    // The order is the smallest from 10 up whose 1 << order holds the bytes: 1025 needs 2048,
    // order 11.
    const struct {
        uint32_t bytes, order;
    } cases[] = {{0, 10}, {1000, 10}, {1024, 10}, {1025, 11}, {1u << 20, 20}, {(1u << 20) + 1, 21}};
    for (const auto& c : cases) {
        S_BUDDY_BLOCK* root = CreateParticlePool(&m_Heap, c.bytes);
        ASSERT_NE(root, nullptr) << c.bytes;
        EXPECT_EQ(root->nOrder, c.order) << c.bytes;
        EXPECT_EQ(root->nSplits, 0);
        EXPECT_EQ(root->nFlags, kBlockRoot);
        EXPECT_EQ(root->nSize, 1u << c.order);
        EXPECT_EQ(m_Heap.CountAllocations(), 1);
        DestroyParticlePool(root);
        EXPECT_EQ(m_Heap.CountAllocations(), 0);
    }
    EXPECT_EQ(CreateParticlePool(&m_Heap, 0xFFFFFFFFu), nullptr);   // past the largest order
    EXPECT_EQ(CreateParticlePool(&m_Heap, 1u << 23), nullptr);      // more than the heap holds
    EXPECT_EQ(m_Heap.CountAllocations(), 0);
}

TEST_F(ParticlePool, Order18BlocksSplitAnOrder20PoolAndMergeBackInAnyOrder)
{
    // Sorted to begin with, so next_permutation visits all six orders of freeing a, b and c.
    int orders[3] = {0, 1, 2};
    do {
        S_BUDDY_BLOCK* root = CreateParticlePool(&m_Heap, 1u << 20);
        ASSERT_NE(root, nullptr);
        uint8_t* base = reinterpret_cast<uint8_t*>(root);
        // Order 20 is halved twice. The lower part stays at the root's address, leaving an order
        // 19 block free at 512 KB and an order 18 one at 256 KB.
        S_BUDDY_BLOCK* a = AllocateBuddyBlock(root, 18);
        ASSERT_EQ(a, root);
        EXPECT_EQ(root->nSplits, 2);
        const auto* b19 = reinterpret_cast<S_BUDDY_BLOCK*>(base + (1u << 19));
        const auto* b18 = reinterpret_cast<S_BUDDY_BLOCK*>(base + (1u << 18));
        EXPECT_EQ(b19->nOrder, 19);
        EXPECT_EQ(b18->nOrder, 18);
        S_BUDDY_BLOCK* b = AllocateBuddyBlock(root, 18);
        EXPECT_EQ(reinterpret_cast<uint8_t*>(b), base + (1u << 18));
        // No order 18 block is left, so the free order 19 one splits once.
        S_BUDDY_BLOCK* c = AllocateBuddyBlock(root, 18);
        EXPECT_EQ(reinterpret_cast<uint8_t*>(c), base + (1u << 19));
        EXPECT_EQ(c->nSplits, 1);
        // The last quarter is still free; a fifth request finds nothing.
        S_BUDDY_BLOCK* d = AllocateBuddyBlock(root, 18);
        EXPECT_EQ(reinterpret_cast<uint8_t*>(d), base + (1u << 19) + (1u << 18));
        EXPECT_EQ(AllocateBuddyBlock(root, 18), nullptr);
        EXPECT_EQ(AllocateBuddyBlock(root, 21), nullptr);
        S_BUDDY_BLOCK* blocks[3] = {a, b, c};
        // c and d merge to order 19, a and b likewise, and the two halves to order 20, whichever
        // block is freed last.
        FreeBuddyBlock(d);
        for (int i : orders)
            FreeBuddyBlock(blocks[i]);
        EXPECT_EQ(root->nSplits, 0) << orders[0] << orders[1] << orders[2];
        EXPECT_EQ(root->nFlags, kBlockRoot);
        // The whole pool is one block again.
        EXPECT_EQ(AllocateBuddyBlock(root, 20), root);
        // The whole block is still taken here; destroying the pool returns its memory to the heap
        // all the same.
        DestroyParticlePool(root);
    } while (std::next_permutation(orders, orders + 3));
    EXPECT_EQ(m_Heap.CountAllocations(), 0);
}

TEST_F(ParticlePool, ASlabOfThreeTakesThreeAndReusesAFreedParticle)
{
    S_BUDDY_BLOCK* root = CreateParticlePool(&m_Heap, 1024);
    ASSERT_NE(root, nullptr);
    // A 1024-byte block holds three particles of 300 bytes after its header.
    auto* slab = reinterpret_cast<S_PARTICLE_SLAB*>(AllocateBuddyBlock(root, 10));
    ASSERT_NE(slab, nullptr);
    const std::vector<uint8_t> t = Template(300);
    ASSERT_TRUE(InitSlab(slab, m_pNode, t.data()));
    // 1024 - 32 bytes of header leave 992, and 992 / 300 is 3 with 92 bytes unused.
    EXPECT_EQ(slab->nCapacity, 3);
    EXPECT_EQ(RefGet<void>(slab->nNode), m_pNode);
    uint8_t* first = reinterpret_cast<uint8_t*>(slab) + 32;
    EXPECT_EQ(RefGet<uint8_t>(slab->nFreeHead), first);
    uint8_t* taken[3];
    S_PARTICLE_SLAB* from = nullptr;
    for (int i = 0; i < 3; ++i) {
        taken[i] = TakeParticle(slab, &from);
        ASSERT_EQ(taken[i], first + 300 * i);
        EXPECT_EQ(from, slab);
        EXPECT_EQ(ParticleState(taken[i]), kParticleTaken);
        EXPECT_EQ(reinterpret_cast<S_PARTICLE_LINKS*>(taken[i])->nWord0, 300u);
        EXPECT_EQ(reinterpret_cast<S_PARTICLE_LINKS*>(taken[i])->nWord1 & 0xFFFF, 0x1234u);
    }
    EXPECT_EQ(slab->nLiveCount, 3);
    // Cleared to show that a failed take leaves the output alone.
    from = nullptr;
    EXPECT_EQ(TakeParticle(slab, &from), nullptr);
    EXPECT_EQ(from, nullptr);
    // The live list runs newest first.
    EXPECT_EQ(RefGet<uint8_t>(slab->nLiveHead), taken[2]);
    // Live order is 2, 1, 0, so this takes out the middle and joins 2 to 0. Being the only free
    // particle, it is the next one taken, and goes to the live head.
    FreeParticle(slab, taken[1]);
    EXPECT_EQ(ParticleState(taken[1]), kParticleFree);
    EXPECT_EQ(slab->nLiveCount, 2);
    EXPECT_EQ(RefGet<uint8_t>(reinterpret_cast<S_PARTICLE_LINKS*>(taken[2])->nNext), taken[0]);
    EXPECT_EQ(TakeParticle(slab, &from), taken[1]);
    // Freeing the head moves the live head on; a reset empties the slab.
    FreeParticle(slab, taken[1]);
    EXPECT_EQ(RefGet<uint8_t>(slab->nLiveHead), taken[2]);
    // The reset also puts the free list back in address order: the takes below give offsets 0, 300
    // and 600 again.
    ResetSlabs(slab);
    EXPECT_EQ(slab->nLiveCount, 0);
    EXPECT_EQ(slab->nLiveHead, 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(TakeParticle(slab, &from), first + 300 * i);
    FreeSlabChain(slab);
    EXPECT_EQ(root->nFlags, kBlockRoot);
    DestroyParticlePool(root);
}

TEST_F(ParticlePool, AChainTakesFromItsFirstSlabWithRoom)
{
    S_BUDDY_BLOCK* root = CreateParticlePool(&m_Heap, 4096);
    // (1024 - 32) / 496 is exactly 2, so the third take must come from the second slab.
    const std::vector<uint8_t> t = Template(496);
    auto* s1 = reinterpret_cast<S_PARTICLE_SLAB*>(AllocateBuddyBlock(root, 10));
    auto* s2 = reinterpret_cast<S_PARTICLE_SLAB*>(AllocateBuddyBlock(root, 10));
    ASSERT_TRUE(InitSlab(s1, m_pNode, t.data()));
    ASSERT_TRUE(InitSlab(s2, m_pNode, t.data()));
    ASSERT_TRUE(LinkSlabs(s1, s2));
    S_PARTICLE_SLAB* from = nullptr;
    EXPECT_NE(TakeParticle(s1, &from), nullptr);
    EXPECT_NE(TakeParticle(s1, &from), nullptr);
    EXPECT_EQ(from, s1);
    EXPECT_NE(TakeParticle(s1, &from), nullptr);
    EXPECT_EQ(from, s2);
    FreeSlabChain(s1);
    EXPECT_EQ(root->nSplits, 0);
    EXPECT_EQ(AllocateBuddyBlock(root, 12), root);
    DestroyParticlePool(root);
}

TEST_F(ParticlePool, APrivateSlabOfTenFortyEightByteParticlesIsOneWholeAllocation)
{
    const std::vector<uint8_t> t = Template(48);
    S_PARTICLE_SLAB* slab = CreatePrivateSlab(&m_Heap, m_pNode, t.data(), 10);
    ASSERT_NE(slab, nullptr);
    // 32 + 10 x 48 = 512. The order still reads 10, so nSize, not 1 << nOrder, tells the true
    // size.
    EXPECT_EQ(slab->block.nSize, 512u);
    EXPECT_EQ(slab->block.nOrder, 10);
    EXPECT_EQ(slab->block.nFlags, kBlockRoot | kBlockInUse | kBlockPrivate);
    EXPECT_EQ(slab->nCapacity, 10);
    EXPECT_EQ(m_Heap.CountAllocations(), 1);
    EXPECT_EQ(AllocateBuddyBlock(&slab->block, 10), nullptr);
    FreeBuddyBlock(&slab->block);
    EXPECT_EQ(m_Heap.CountAllocations(), 0);
}

TEST_F(ParticlePool, StridesBelowTheCommonPartAndOversizedCountsAreRefused)
{
    for (uint32_t stride : {0u, 4u, 15u}) {
        const std::vector<uint8_t> t = Template(stride);
        EXPECT_EQ(CreatePrivateSlab(&m_Heap, m_pNode, t.data(), 10), nullptr) << stride;
    }
    // 0x10000 x 0x10000 is 2 to the 32nd, which wraps to 0 in 32 bits and would pass for a tiny
    // slab.
    const std::vector<uint8_t> big = Template(0x10000);
    EXPECT_EQ(CreatePrivateSlab(&m_Heap, m_pNode, big.data(), 0x10000), nullptr);   // count x stride overflows
    const std::vector<uint8_t> t = Template(48);
    EXPECT_EQ(CreatePrivateSlab(&m_Heap, m_pNode, t.data(), 0), nullptr);
    EXPECT_EQ(m_Heap.CountAllocations(), 0);
    S_BUDDY_BLOCK* root = CreateParticlePool(&m_Heap, 1024);
    auto* slab = reinterpret_cast<S_PARTICLE_SLAB*>(AllocateBuddyBlock(root, 10));
    // Over the 992 bytes left after the header, so not one particle fits.
    const std::vector<uint8_t> tooWide = Template(1000);
    EXPECT_FALSE(InitSlab(slab, m_pNode, tooWide.data()));
    DestroyParticlePool(root);
}

TEST_F(ParticlePool, CapacityStopsAt65535WithTheFreeListToMatch)
{
    const std::vector<uint8_t> t = Template(16);
    S_PARTICLE_SLAB* slab = CreatePrivateSlab(&m_Heap, m_pNode, t.data(), 70000);
    ASSERT_NE(slab, nullptr);
    EXPECT_EQ(slab->nCapacity, 65535);
    S_PARTICLE_SLAB* from = nullptr;
    uint32_t n = 0;
    // Draining the slab shows that the free list ends at the capped capacity and not at the 70000
    // asked for.
    while (TakeParticle(slab, &from))
        ++n;
    EXPECT_EQ(n, 65535u);
    EXPECT_EQ(slab->nLiveCount, 65535);
    FreeBuddyBlock(&slab->block);
    // (2097152 - 32) / 16 = 131070 particles would fit, so the cap holds for a block from a shared
    // pool too.
    S_BUDDY_BLOCK* root = CreateParticlePool(&m_Heap, 1u << 21);
    auto* shared = reinterpret_cast<S_PARTICLE_SLAB*>(AllocateBuddyBlock(root, 21));
    ASSERT_TRUE(InitSlab(shared, m_pNode, t.data()));
    EXPECT_EQ(shared->nCapacity, 65535);
    DestroyParticlePool(root);
    EXPECT_EQ(m_Heap.CountAllocations(), 0);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
