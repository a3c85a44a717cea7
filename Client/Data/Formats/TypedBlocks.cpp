#include "Client/Data/Formats/TypedBlocks.h"

#include "Client/Data/Formats/TerrainGrid.h"

#include <set>

namespace {

bool HasTag(const std::uint8_t* block, const char* tag)
{
    return block && ReadBlockWord(block) == ReadBlockWord(reinterpret_cast<const std::uint8_t*>(tag))
           && ReadBlockWord(block + 4) == ReadBlockWord(reinterpret_cast<const std::uint8_t*>(tag) + 4);
}

// A block with the right tag whose declared size covers its header words and lies within the
// bytes read.
bool CheckFrame(const std::uint8_t* block, std::uint32_t bytes, const char* tag, std::uint32_t headerEnd)
{
    if (!block || bytes < headerEnd || !HasTag(block, tag))
        return false;
    const std::uint32_t size = GetBlockSize(block);
    return size >= headerEnd && size <= bytes;
}

// Turns a relative offset word at wordAt, relative to base, into a block offset; 0 stays 0.
// The target must start inside the block and hold need bytes.
bool RelocateRelative(std::uint8_t* block, std::uint32_t size, std::uint32_t base, std::uint8_t* wordAt,
                      std::uint64_t need, std::uint32_t* target = nullptr)
{
    const std::uint32_t offset = ReadBlockWord(wordAt);
    if (target)
        *target = 0;
    if (offset == 0)
        return true;
    const std::uint64_t at = std::uint64_t(base) + offset;
    if (at >= size || !BlockRangeFits(at, need != 0 ? need : 1, size))
        return false;
    WriteBlockWord(wordAt, static_cast<std::uint32_t>(at));
    if (target)
        *target = static_cast<std::uint32_t>(at);
    return true;
}

// A top-level word: 0 stays null, a word below the block size is its own block offset, a
// word at or beyond it is left as stored. Returns the target's offset (0 for none).
std::uint32_t TopLevelTarget(const std::uint8_t* block, std::uint32_t wordOffset)
{
    const std::uint32_t word = ReadBlockWord(block + wordOffset);
    return word < GetBlockSize(block) ? word : 0;
}

// After the fix-up: the structure at a fixed-up word's target (none for 0 or a word left as
// stored) holds need bytes. Every fix-up write is checked where it lands, but a block whose
// structures overlap can have a count or an offset rewritten after it was checked, so the
// fixed-up block is checked once more as its readers will walk it.
bool TargetFits(const std::uint8_t* block, std::uint32_t size, const std::uint8_t* wordAt, std::uint64_t need,
                std::uint32_t* target = nullptr)
{
    const std::uint32_t word = ReadBlockWord(wordAt);
    const std::uint32_t at = (word != 0 && word < size) ? word : 0;
    if (target)
        *target = at;
    return at == 0 || BlockRangeFits(at, need, size);
}

// A fixed-up table: its header and count entries of entrySize bytes from +8.
bool TableFits(const std::uint8_t* block, std::uint32_t size, std::uint32_t table, std::uint64_t entrySize)
{
    return BlockRangeFits(table, 8, size) && BlockRangeFits(std::uint64_t(table) + 8, BlockTableCount(block + table + 4) * entrySize, size);
}

bool VerifyMotNode(const std::uint8_t* block, std::uint32_t size, std::uint32_t node, std::uint32_t depth,
                   std::set<std::uint32_t>& seen)
{
    if (depth > kMotMaxDepth || !seen.insert(node).second || !BlockRangeFits(node, kMotNodeSize, size))
        return false;
    for (int i = 0; i < 8; ++i) {
        std::uint32_t child;
        if (!TargetFits(block, size, block + node + 48 + 4 * i, kMotNodeSize, &child))
            return false;
        if (child != 0 && !VerifyMotNode(block, size, child, depth + 1, seen))
            return false;
    }
    return true;
}

class CMotFixUp {
public:
    CMotFixUp(std::uint8_t* block, std::uint32_t size) : m_pBlock(block), m_nSize(size) {}

    bool Node(std::uint32_t node, std::uint32_t depth)
    {
        if (depth > kMotMaxDepth || !m_Visited.insert(node).second)
            return false;
        std::uint8_t* n = m_pBlock + node;
        for (int i = 7; i >= 0; --i) {
            std::uint32_t child = 0;
            if (!RelocateRelative(m_pBlock, m_nSize, node, n + 48 + 4 * i, kMotNodeSize, &child))
                return false;
            if (child != 0 && !Node(child, depth + 1))
                return false;
        }
        for (int i = 0; i < 3; ++i)
            if (!RelocateRelative(m_pBlock, m_nSize, node, n + 80 + 4 * i, 1))
                return false;
        return true;
    }

private:
    std::uint8_t* m_pBlock;
    std::uint32_t m_nSize;
    std::set<std::uint32_t> m_Visited;
};

} // namespace

// ---- tags

int CheckMot(const std::uint8_t* block) { return HasTag(block, "MOT10001") ? 1 : 0; }
int CheckTdf(const std::uint8_t* block) { return HasTag(block, "TDF10001") ? 1 : 0; }
int CheckOdf(const std::uint8_t* block) { return HasTag(block, "ODF20001") ? 1 : 0; }
int CheckMpf(const std::uint8_t* block) { return HasTag(block, "MPF20001") ? 1 : 0; }
int CheckOlf(const std::uint8_t* block) { return HasTag(block, "OLF10001") ? 1 : 0; }
int CheckOpf(const std::uint8_t* block) { return HasTag(block, "OPF10001") ? 1 : 0; }
int CheckOgf(const std::uint8_t* block) { return HasTag(block, "OGF10001") ? 1 : 0; }
int CheckTcf(const std::uint8_t* block) { return HasTag(block, "TCF10001") ? 1 : 0; }

// ---- MOT10001

bool FixUpMotBlock(std::uint8_t* block, std::uint32_t bytes)
{
    if (!CheckFrame(block, bytes, "MOT10001", 24))
        return false;
    const std::uint32_t size = GetBlockSize(block);
    const std::uint32_t root = ReadBlockWord(block + 20);
    if (root == 0 || root >= size)
        return true;
    if (!BlockRangeFits(root, kMotNodeSize, size))
        return false;
    // Each node is fixed up once: a child seen twice (a cycle or a shared child) refuses the tree.
    CMotFixUp fixUp(block, size);
    if (!fixUp.Node(root, 0))
        return false;
    std::set<std::uint32_t> seen;
    return VerifyMotNode(block, size, root, 0, seen);
}

std::uint8_t* GetMotDataBlock(std::uint8_t* block)
{
    return block ? BlockWordTarget(block, block + 16) : nullptr;
}

std::uint8_t* GetMotRoot(std::uint8_t* block)
{
    return block ? BlockWordTarget(block, block + 20) : nullptr;
}

std::uint8_t* GetMotChild(std::uint8_t* block, const std::uint8_t* node, int i)
{
    if (!block || !node || i < 0 || i > 7)
        return nullptr;
    return BlockWordTarget(block, node + 48 + 4 * i);
}

std::uint8_t* GetMotNodeData(std::uint8_t* block, const std::uint8_t* node, int i)
{
    if (!block || !node || i < 0 || i > 2)
        return nullptr;
    return BlockWordTarget(block, node + 80 + 4 * i);
}

// ---- ODF20001

bool FixUpOdfBlock(std::uint8_t* block, std::uint32_t bytes)
{
    if (!CheckFrame(block, bytes, "ODF20001", 20))
        return false;
    const std::uint32_t size = GetBlockSize(block);
    if (ReadBlockWord(block + 12) < size)
        WriteBlockWord(block + 16, 0);
    const std::uint32_t table = TopLevelTarget(block, 12);
    if (table == 0)
        return true;
    std::uint32_t count = 0;
    if (!BlockTableEntriesFit(block, size, table, kOdfRecordSize, &count))
        return false;
    // The records are always checked and set to state 1, so that the release walks a sound table.
    for (std::uint32_t i = 0; i < count; ++i)
        WriteBlockWord(block + table + 8 + std::uint64_t(i) * kOdfRecordSize + 8, 1);
    return TableFits(block, size, table, kOdfRecordSize) && BlockTableCount(block + table + 4) == count;
}

std::uint8_t* GetOdfRecordTable(std::uint8_t* block)
{
    return block ? BlockWordTarget(block, block + 12) : nullptr;
}

std::uint8_t* GetOdfRecord(std::uint8_t* table, std::int32_t index)
{
    if (!table || index < 0)
        return nullptr;
    const std::int32_t count = static_cast<std::int32_t>(ReadBlockWord(table + 4));
    if (index >= count)
        return nullptr;
    return table + 8 + std::uint64_t(index) * kOdfRecordSize;
}

// ---- MPF20001

bool FixUpMpfBlock(std::uint8_t* block, std::uint32_t bytes)
{
    if (!CheckFrame(block, bytes, "MPF20001", 20))
        return false;
    const std::uint32_t size = GetBlockSize(block);
    const std::uint32_t table = TopLevelTarget(block, 16);
    if (table == 0)
        return true;   // no model table
    // A table inside the header would have its relocation rewrite the header's own table word,
    // so that the readers follow a table that was never relocated.
    if (table < kMpfHeaderSize)
        return false;
    std::uint32_t count = 0;
    if (!BlockTableEntriesFit(block, size, table, 4, &count))
        return false;
    // Each model record: model number, texture count, the texture numbers.
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t model = 0;
        if (!RelocateRelative(block, size, table, block + table + 8 + 4 * std::uint64_t(i), 8, &model))
            return false;
        if (model != 0 && !BlockRangeFits(std::uint64_t(model) + 8, std::uint64_t(ReadBlockWord(block + model + 4)) * 4, size))
            return false;
    }
    // The readers find the table through the header word again: check the table it names now.
    if (TopLevelTarget(block, 16) != table || !TableFits(block, size, table, 4))
        return false;
    for (std::uint32_t i = 0; i < BlockTableCount(block + table + 4); ++i) {
        std::uint32_t model;
        if (!TargetFits(block, size, block + table + 8 + 4 * std::uint64_t(i), 8, &model))
            return false;
        if (model != 0 && !BlockRangeFits(std::uint64_t(model) + 8, std::uint64_t(ReadBlockWord(block + model + 4)) * 4, size))
            return false;
    }
    return true;
}

std::uint8_t* GetMpfModelTable(std::uint8_t* block)
{
    return block ? BlockWordTarget(block, block + 16) : nullptr;
}

std::int32_t GetMpfModelCount(std::uint8_t* block)
{
    std::uint8_t* table = GetMpfModelTable(block);
    return BlockTableLength(table);
}

std::uint8_t* GetMpfModel(std::uint8_t* block, std::int32_t index)
{
    return BlockTableEntryTarget(block, GetMpfModelTable(block), index, 8, 4);
}

// ---- OLF10001

bool FixUpOlfBlock(std::uint8_t* block, std::uint32_t bytes)
{
    return CheckFrame(block, bytes, "OLF10001", 16);
}

std::uint8_t* GetOlfTable(std::uint8_t* block)
{
    return block ? BlockWordTarget(block, block + 12) : nullptr;
}

// ---- OPF10001

bool FixUpOpfBlock(std::uint8_t* block, std::uint32_t bytes)
{
    if (!CheckFrame(block, bytes, "OPF10001", 16))
        return false;
    const std::uint32_t size = GetBlockSize(block);
    const std::uint32_t table = TopLevelTarget(block, 12);
    if (table == 0)
        return true;
    std::uint32_t count = 0;
    if (!BlockTableEntriesFit(block, size, table, 8, &count))
        return false;
    for (std::uint32_t k = count; k-- > 0;) {
        std::uint8_t* word = block + table + 8 + 8 * std::uint64_t(k) + 4;
        std::uint32_t entry = 0;
        if (!RelocateRelative(block, size, table, word, kOpfEntryHeaderSize, &entry))
            return false;
        if (entry != 0) {
            const std::uint32_t parts = ReadBlockWord(block + entry + 84);
            if (!BlockRangeFits(std::uint64_t(entry) + kOpfEntryHeaderSize, std::uint64_t(parts) * kOpfPartSize, size))
                return false;
        }
    }
    if (!TableFits(block, size, table, 8))
        return false;
    for (std::uint32_t k = 0; k < BlockTableCount(block + table + 4); ++k) {
        std::uint32_t entry;
        if (!TargetFits(block, size, block + table + 8 + 8 * std::uint64_t(k) + 4, kOpfEntryHeaderSize, &entry))
            return false;
        if (entry != 0
            && !BlockRangeFits(std::uint64_t(entry) + kOpfEntryHeaderSize,
                     std::uint64_t(ReadBlockWord(block + entry + 84)) * kOpfPartSize, size))
            return false;
    }
    return true;
}

std::uint8_t* FindOpfEntry(std::uint8_t* block, std::uint32_t key)
{
    std::uint8_t* table = block ? BlockWordTarget(block, block + 12) : nullptr;
    if (!table)
        return nullptr;
    for (std::uint32_t k = BlockTableCount(table + 4); k-- > 0;) {
        const std::uint8_t* pair = table + 8 + 8 * std::uint64_t(k);
        if (ReadBlockWord(pair) == key)
            return BlockWordTarget(block, pair + 4);
    }
    return nullptr;
}

std::uint32_t OpfEntry::GetStateKey(const std::uint8_t* entry, int state)
{
    if (!entry || state < 1 || state > 7)
        return 0;
    return ReadBlockWord(entry + 56 + 4 * (state - 1));
}

std::uint32_t OpfEntry::GetPartCount(const std::uint8_t* entry)
{
    return entry ? ReadBlockWord(entry + 84) : 0;
}

const std::uint8_t* OpfEntry::GetPart(const std::uint8_t* entry, std::int32_t i)
{
    if (!entry || i < 0 || static_cast<std::uint32_t>(i) >= GetPartCount(entry))
        return nullptr;
    return entry + kOpfEntryHeaderSize + kOpfPartSize * std::uint64_t(i);
}

void OpfEntry::GetVectors(const std::uint8_t* entry, float first[3], float second[3])
{
    std::memcpy(first, entry + 4, 12);
    std::memcpy(second, entry + 16, 12);
}

// ---- OGF10001

bool FixUpOgfBlock(std::uint8_t* block, std::uint32_t bytes)
{
    if (!CheckFrame(block, bytes, "OGF10001", 16))
        return false;
    const std::uint32_t size = GetBlockSize(block);
    const std::uint32_t list = TopLevelTarget(block, 12);
    if (list == 0)
        return true;
    std::uint32_t count = 0;
    if (!BlockTableEntriesFit(block, size, list, 4, &count))
        return false;
    for (std::uint32_t k = count; k-- > 0;)
        if (!RelocateRelative(block, size, list, block + list + 8 + 4 * std::uint64_t(k), 6))
            return false;
    if (!TableFits(block, size, list, 4))
        return false;
    for (std::uint32_t k = 0; k < BlockTableCount(block + list + 4); ++k)
        if (!TargetFits(block, size, block + list + 8 + 4 * std::uint64_t(k), 6))
            return false;
    return true;
}

std::uint8_t* COgfResource::FindEntry(std::uint8_t* block, std::uint16_t id)
{
    std::uint8_t* list = block ? BlockWordTarget(block, block + 12) : nullptr;
    if (!list)
        return nullptr;
    for (std::uint32_t k = BlockTableCount(list + 4); k-- > 0;) {
        std::uint8_t* entry = BlockWordTarget(block, list + 8 + 4 * std::uint64_t(k));
        if (!entry)
            continue;
        std::uint16_t entryId;
        std::memcpy(&entryId, entry + 4, 2);
        if (entryId == id)
            return entry;
    }
    return nullptr;
}

// ---- TCF10001

bool FixUpTcfBlock(std::uint8_t* block, std::uint32_t bytes)
{
    if (!CheckFrame(block, bytes, "TCF10001", kTcfHeaderSize))
        return false;
    // The grid is read in place by the terrain queries: refuse any grid they could not walk.
    return ValidateTcfBlock(block, GetBlockSize(block));
}
