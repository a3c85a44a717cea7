#pragma once
// Shared pieces of the cloth tests: an allocator over the C heap that can be told to fail, and a
// cloth grid written by the cloth record writer and read back as a resolved record in memory.
#include <cstdlib>
#include <cstring>
#include <vector>

#include <malloc.h>

#include "Client/3D_Engine/Cloth/ClothData.h"
#include "Client/3D_Engine/MemoryAllocator.h"
#include "tools/DataWriters/Models/ClothRecordWriter.h"

namespace clothtest {

class CTestAllocator : public qel2::IMemoryAllocator {
public:
    uint32_t GetLargestFreeBlock() override { return 0x7FFFFFFF; }
    uint32_t GetUsedSize() override { return 0; }
    uint32_t GetCapacity() override { return 0x7FFFFFFF; }
    void* AllocAligned(uint32_t size, uint32_t) override { return Alloc(size); }
    void* Alloc(uint32_t size) override
    {
        ++m_nRequests;
        m_nLastSize = size;
        // The request is counted before this check, so a limit of 3 lets the third request through
        // and refuses the fourth. Refused requests still raise the count and set the last size.
        if (m_bFail || (m_nFailAfter >= 0 && m_nRequests > m_nFailAfter))
            return nullptr;
        ++m_nLive;
        // A request for zero bytes still gets a block of one byte, and the alignment is 16
        // whatever the caller asked for.
        return _aligned_malloc(size ? size : 1, 16);
    }
    // Growing in place is refused outright: the old block and the counters stay as they were.
    void* ReallocAligned(void*, uint32_t, uint32_t) override { return nullptr; }
    void* Realloc(void*, uint32_t) override { return nullptr; }
    void Free(void* p) override
    {
        if (!p)
            return;
        --m_nLive;
        _aligned_free(p);
    }
    int32_t CountAllocations() override { return m_nLive; }

    bool m_bFail = false;
    int32_t m_nFailAfter = -1; // requests after this many fail; -1 never
    int32_t m_nLive = 0;
    int32_t m_nRequests = 0;
    uint32_t m_nLastSize = 0;
};

// A grid record resolved in memory (the same arrays the model block would hold).
struct SGrid {
    explicit SGrid(const tools::S_CLOTH_GRID& g) : source(tools::ClothGridRecord(g))
    {
        // The whole fixed-size header is copied from the record's words, so those must hold at
        // least sizeof(data) bytes; the counts are then replaced by the real array sizes.
        std::memcpy(&data, source.words.data(), sizeof(data));
        data.particleCount = uint32_t(source.positions.size());
        // One anchor frame takes 48 bytes, so 144 bytes mean three pinned particles.
        data.fixedCount = uint32_t(source.mArray.size() / 48);
        data.verticalChainCount = uint32_t(source.indices3.size());
        data.horizontalChainCount = uint32_t(source.indices4.size());
        data.collisionGroupCount = uint32_t(source.indices5.size());
        for (const auto& p : source.positions)
            positions.push_back({p[0], p[1], p[2], p[3]});
        neighbours.resize(source.positions.size());
        std::memcpy(neighbours.data(), source.neighbours.data(), source.neighbours.size());
        frames.resize(data.fixedCount);
        // Without pinned particles both vectors may hold null pointers, which memcpy must not be
        // given even for zero bytes.
        if (!frames.empty())
            std::memcpy(frames.data(), source.mArray.data(), source.mArray.size());
        // Both chain kinds share one array, vertical starts first, so horizontal chain i is found
        // at verticalChainCount + i.
        for (uint32_t v : source.indices3)
            starts.push_back(int32_t(v));
        for (uint32_t v : source.indices4)
            starts.push_back(int32_t(v));
        for (uint32_t v : source.indices5)
            groups.push_back(int32_t(v));
    }
    // The result only points into this grid, which must outlive it and must not have its vectors
    // resized meanwhile.
    qel2::S_CLOTH_RECORD Record() const
    {
        return {&data, positions.data(), neighbours.data(), frames.data(), starts.data(), groups.data()};
    }

    tools::S_M1G_CLOTH source;
    qel2::S_CLOTH_DATA data;
    std::vector<S_VECTOR4> positions;
    std::vector<qel2::S_CLOTH_NEIGHBOUR> neighbours;
    std::vector<qel2::S_CLOTH_ANCHOR_FRAME> frames;
    std::vector<int32_t> starts;
    std::vector<int32_t> groups;
};

}  // namespace clothtest

#include "Client/3D_Engine/Cloth/ClothMath.h"
#include "Client/3D_Engine/Scene/ModelAttachment.h"

namespace clothtest {

// Node matrices a test sets directly; unknown nodes leave the output alone and answer null, as
// the model instance does.
class CFixedNodes : public qel2::IModelAttachment {
public:
    explicit CFixedNodes(size_t count = 4) : m_Nodes(count) { for (auto& m : m_Nodes) qel2::MatrixIdentity(&m); }
    S_MATRIX44* GetNodeMatrix(int32_t node, S_MATRIX44* out) override
    {
        if (!Has(node))
            return nullptr;
        *out = m_Nodes[node];
        return out;
    }
    S_MATRIX44* GetNodeInverseMatrix(int32_t node, S_MATRIX44* out) override
    {
        if (!Has(node))
            return nullptr;
        return qel2::MatrixInverseAffineOrIdentity(out, m_Nodes[node]);
    }
    S_MATRIX44* TransformByNode(int32_t node, S_MATRIX44* out, const S_MATRIX44& local) override
    {
        if (!Has(node))
            return nullptr;
        return qel2::MatrixProduct(out, local, m_Nodes[node]);
    }
    // With m_bRest set, one rest matrix serves every known node; otherwise the current matrix
    // doubles as the rest pose.
    S_MATRIX44* GetNodeRestMatrix(int32_t node, S_MATRIX44* out) override
    {
        if (!Has(node))
            return nullptr;
        *out = m_bRest ? m_mRestMatrix : m_Nodes[node];
        return out;
    }
    // The pointer leads into m_Nodes, so it sees later assignments and dies when the vector is
    // resized.
    const S_MATRIX44* FindNodeMatrix(int32_t node) override { return Has(node) ? &m_Nodes[node] : nullptr; }

    bool Has(int32_t node) const { return node >= 0 && size_t(node) < m_Nodes.size(); }
    std::vector<S_MATRIX44> m_Nodes;
    bool m_bRest = false;
    S_MATRIX44 m_mRestMatrix = {};
};

// The offset goes in row 3, the layout for points multiplied as row vectors.
inline S_MATRIX44 Translation(float x, float y, float z)
{
    S_MATRIX44 m;
    qel2::MatrixIdentity(&m);
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

inline S_MATRIX44 Scaling(float x, float y, float z)
{
    S_MATRIX44 m = {};
    m.m[0][0] = x;
    m.m[1][1] = y;
    m.m[2][2] = z;
    m.m[3][3] = 1.0f;
    return m;
}

}  // namespace clothtest
