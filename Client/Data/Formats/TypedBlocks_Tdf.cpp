// TDF10001: the field meshes' fix-up and the check of the fixed-up block.
#include "Client/Data/Formats/TypedBlocks.h"

#include <set>

namespace {

// Largest byte count a device copy may have.
constexpr std::uint64_t kMaxCopy = 0xFFFFFFFFull;

// Turns the offsets held in one block's mesh table, nodes and sub-mesh lists into offsets from the
// block start. A stored offset is relative to the structure that holds it, so callers pass that
// structure's own start as base. An instance serves a single pass over one block, because
// m_Visited remembers what has already been shifted.
class CTdfFixUp {
public:
    CTdfFixUp(std::uint8_t* block, std::uint32_t size) : m_pBlock(block), m_nSize(size) {}

    // A relative word becomes base + word; the target holds at least need bytes.
    bool Relocate(std::uint32_t base, std::uint32_t wordAt, std::uint64_t need, std::uint32_t* target)
    {
        const std::uint32_t offset = ReadBlockWord(m_pBlock + wordAt);
        *target = 0;
        // 0 stands for no target and must stay 0, since the accessors give null for it.
        if (offset == 0)
            return true;
        // The sum is taken in 64 bits so that a huge offset cannot wrap back into the block. With
        // base 200 a stored 68 becomes 268.
        const std::uint64_t at = std::uint64_t(base) + offset;
        if (at >= m_nSize || !BlockRangeFits(at, need, m_nSize))
            return false;
        WriteBlockWord(m_pBlock + wordAt, static_cast<std::uint32_t>(at));
        *target = static_cast<std::uint32_t>(at);
        return true;
    }

    // Nothing in a vertex block is rewritten, so several nodes may share one. The count at +8
    // sizes the data: 100 vertices need 12 + 3600 bytes from at.
    bool VertexBlock(std::uint32_t at)
    {
        if (at == 0)
            return true;
        if (!BlockRangeFits(at, kTdfVertexHeaderSize, m_nSize))
            return false;
        const std::uint64_t bytes = std::uint64_t(ReadBlockWord(m_pBlock + at + 8)) * kTdfVertexSize;
        return bytes <= kMaxCopy && BlockRangeFits(std::uint64_t(at) + kTdfVertexHeaderSize, bytes, m_nSize);
    }

    // The index count is at +20: 300 indices need 48 + 600 bytes from at. Sub-meshes are only read
    // here and may be shared too.
    bool SubMesh(std::uint32_t at)
    {
        if (at == 0)
            return true;
        if (!BlockRangeFits(at, kTdfSubMeshHeaderSize, m_nSize))
            return false;
        const std::uint64_t bytes = std::uint64_t(ReadBlockWord(m_pBlock + at + 20)) * 2;
        return bytes <= kMaxCopy && BlockRangeFits(std::uint64_t(at) + kTdfSubMeshHeaderSize, bytes, m_nSize);
    }

    // Expects a non-zero node whose 68-byte header Relocate has found inside the block. A false
    // result can leave the node half shifted, so the whole block has to be refused.
    bool Node(std::uint32_t node)
    {
        // A node or list fixed up twice would be shifted twice: shared ones refuse the block.
        if (!m_Visited.insert(node).second)
            return false;
        std::uint8_t* n = m_pBlock + node;
        const std::uint32_t subMeshes = ReadBlockWord(n + 64);
        if (!BlockRangeFits(std::uint64_t(node) + kTdfNodeHeaderSize, std::uint64_t(subMeshes) * 4, m_nSize))
            return false;
        WriteBlockWord(n + 40, 0);
        std::uint32_t a, b, list, d1, d2;
        if (!Relocate(node, node + 44, kTdfVertexHeaderSize, &a) || !VertexBlock(a))
            return false;
        // Word 52 decides how word 48 is treated: with a list present it must lead to a vertex
        // block that fits, without one it only has to point inside the block. It is shifted in
        // both cases.
        const bool hasSecond = ReadBlockWord(n + 52) != 0;
        if (!Relocate(node, node + 48, hasSecond ? kTdfVertexHeaderSize : 1, &b) || (hasSecond && !VertexBlock(b)))
            return false;
        if (!Relocate(node, node + 52, 8, &list))
            return false;
        if (list != 0) {
            // Lists and nodes share one set, so a list that starts where a node does is refused as
            // well.
            if (!m_Visited.insert(list).second)
                return false;
            const std::uint32_t count = BlockTableCount(m_pBlock + list + 4);
            if (!BlockRangeFits(std::uint64_t(list) + 8, std::uint64_t(count) * 4, m_nSize))
                return false;
            // List entries are relative to the list, not to the node: with the list at 500, entry
            // 1 is the word at 512, and a stored 40 there becomes 540.
            for (std::uint32_t i = 0; i < count; ++i) {
                std::uint32_t sm;
                if (!Relocate(list, list + 8 + 4 * i, kTdfSubMeshHeaderSize, &sm) || !SubMesh(sm))
                    return false;
            }
        }
        // What these two targets hold is not examined; they only have to start inside the block.
        if (!Relocate(node, node + 56, 1, &d1) || !Relocate(node, node + 60, 1, &d2))
            return false;
        for (std::uint32_t i = 0; i < subMeshes; ++i) {
            std::uint32_t sm;
            if (!Relocate(node, node + 68 + 4 * i, kTdfSubMeshHeaderSize, &sm) || !SubMesh(sm))
                return false;
        }
        return true;
    }

private:
    std::uint8_t* m_pBlock;
    std::uint32_t m_nSize;
    std::set<std::uint32_t> m_Visited;
};

// The fixed-up block as the device set-up, the release and the readers walk it: overlapping
// structures may have had a count or an offset rewritten after the fix-up checked it.
class CTdfVerify {
public:
    CTdfVerify(const std::uint8_t* block, std::uint32_t size) : m_pBlock(block), m_nSize(size) {}

    // The target of a fixed-up word (0 for none), holding need bytes.
    bool Target(const std::uint8_t* wordAt, std::uint64_t need, std::uint32_t* target) const
    {
        // An out-of-range word counts as none, just as BlockTarget treats it, so this walk follows
        // the same targets as the readers.
        const std::uint32_t word = ReadBlockWord(wordAt);
        *target = (word != 0 && word < m_nSize) ? word : 0;
        return *target == 0 || BlockRangeFits(*target, need, m_nSize);
    }
    bool Vertices(const std::uint8_t* wordAt) const
    {
        std::uint32_t at;
        if (!Target(wordAt, kTdfVertexHeaderSize, &at))
            return false;
        if (at == 0)
            return true;
        const std::uint64_t bytes = std::uint64_t(ReadBlockWord(m_pBlock + at + 8)) * kTdfVertexSize;
        return bytes <= kMaxCopy && BlockRangeFits(std::uint64_t(at) + kTdfVertexHeaderSize, bytes, m_nSize);
    }
    bool SubMesh(const std::uint8_t* wordAt) const
    {
        std::uint32_t at;
        if (!Target(wordAt, kTdfSubMeshHeaderSize, &at))
            return false;
        if (at == 0)
            return true;
        const std::uint64_t bytes = std::uint64_t(ReadBlockWord(m_pBlock + at + 20)) * 2;
        return bytes <= kMaxCopy && BlockRangeFits(std::uint64_t(at) + kTdfSubMeshHeaderSize, bytes, m_nSize);
    }
    // Repeats the range checks of the fix-up on the final words without shifting anything, so it
    // needs no record of visited nodes. Words 56 and 60 are not looked at again.
    bool Node(std::uint32_t node) const
    {
        const std::uint8_t* n = m_pBlock + node;
        const std::uint32_t subMeshes = ReadBlockWord(n + 64);
        if (!BlockRangeFits(std::uint64_t(node) + kTdfNodeHeaderSize, std::uint64_t(subMeshes) * 4, m_nSize))
            return false;
        if (!Vertices(n + 44) || (ReadBlockWord(n + 52) != 0 && !Vertices(n + 48)))
            return false;
        std::uint32_t list;
        if (!Target(n + 52, 8, &list))
            return false;
        if (list != 0) {
            const std::uint32_t count = BlockTableCount(m_pBlock + list + 4);
            if (!BlockRangeFits(std::uint64_t(list) + 8, std::uint64_t(count) * 4, m_nSize))
                return false;
            for (std::uint32_t i = 0; i < count; ++i)
                if (!SubMesh(m_pBlock + list + 8 + 4 * i))
                    return false;
        }
        for (std::uint32_t i = 0; i < subMeshes; ++i)
            if (!SubMesh(n + 68 + 4 * i))
                return false;
        return true;
    }
    // Expects the table's 8-byte header to lie inside the block. The node word is the second half
    // of an 8-byte entry: with the table at 32, entry 2 has its word at 32 + 12 + 16 = 60.
    bool Block(std::uint32_t table) const
    {
        const std::uint32_t count = BlockTableCount(m_pBlock + table + 4);
        if (!BlockRangeFits(std::uint64_t(table) + 8, std::uint64_t(count) * 8, m_nSize))
            return false;
        for (std::uint32_t k = 0; k < count; ++k) {
            std::uint32_t node;
            if (!Target(m_pBlock + table + 12 + 8 * k, kTdfNodeHeaderSize, &node) || (node != 0 && !Node(node)))
                return false;
        }
        return true;
    }

private:
    const std::uint8_t* m_pBlock;
    std::uint32_t m_nSize;
};

} // namespace

// Works in two passes: CTdfFixUp shifts and checks from the mesh table downwards, then CTdfVerify
// walks the result. It must run only once on a block, as a second run would shift the offsets
// again.
bool FixUpTdfBlock(std::uint8_t* block, std::uint32_t bytes)
{
    if (!block || bytes < 32 || !CheckTdf(block))
        return false;
    const std::uint32_t size = GetBlockSize(block);
    if (size < 32 || size > bytes)
        return false;
    // The table word already counts from the block start and is not shifted. With 0 or a word past
    // the end the block has no meshes and is accepted unchanged.
    const std::uint32_t table = ReadBlockWord(block + 28);
    if (table == 0 || table >= size)
        return true;
    std::uint32_t count = 0;
    if (!BlockTableEntriesFit(block, size, table, 8, &count))
        return false;
    CTdfFixUp fixUp(block, size);
    for (std::uint32_t k = count; k-- > 0;) {
        std::uint32_t node;
        if (!fixUp.Relocate(table, table + 12 + 8 * k, kTdfNodeHeaderSize, &node) || (node != 0 && !fixUp.Node(node)))
            return false;
    }
    // Shifting overlapping structures may have changed the table word itself, which would lead the
    // readers to an unchecked table.
    return ReadBlockWord(block + 28) == table && CTdfVerify(block, size).Block(table);
}

std::uint8_t* GetTdfMeshTable(std::uint8_t* block)
{
    return block ? BlockWordTarget(block, block + 28) : nullptr;
}

std::int32_t GetTdfMeshCount(std::uint8_t* block)
{
    std::uint8_t* table = GetTdfMeshTable(block);
    return BlockTableLength(table);
}

// An index below the count can still give null, because a mesh entry may hold 0.
std::uint8_t* GetTdfMeshNode(std::uint8_t* block, std::int32_t index)
{
    return BlockTableEntryTarget(block, GetTdfMeshTable(block), index, 12, 8);
}
