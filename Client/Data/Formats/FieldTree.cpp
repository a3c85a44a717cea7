/*
 * Gives typed access to the lists inside field tree and object list blocks. The block helpers
 * locate a node's data or a table, and the count in front of it is then checked against the block
 * size before entries are exposed. The node list getters return pointers into the block itself, so
 * these are good only while the block is, and writes to effect entries change it.
 */
#include "Client/Data/Formats/FieldTree.h"

#include <cstring>

#include "Client/Data/Formats/TypedBlocks.h"

namespace {

// A count word at p and count entries of the size after it, all inside the block; 0 otherwise.
std::uint32_t CountedEntries(std::uint8_t* block, const std::uint8_t* p, std::uint32_t entrySize)
{
    if (!block || !p)
        return 0;
    const std::uint64_t at = static_cast<std::uint64_t>(p - block);
    const std::uint64_t size = GetBlockSize(block);
    if (at + 4 > size)
        return 0;
    // Widened to 64 bits so that count times entry size cannot wrap. In a 100-byte block with the
    // count at 40 and 8-byte entries, 7 entries end at 100 and pass, while 8 would end at 108 and
    // give 0.
    const std::uint64_t count = ReadBlockWord(p);
    if (at + 4 + count * entrySize > size)
        return 0;
    return static_cast<std::uint32_t>(count);
}

} // namespace

// Knows no block size, so the caller must pass a node that lies whole inside its block.
bool GetFieldNodeBox(const std::uint8_t* node, float boxMin[3], float boxMax[3])
{
    if (!node)
        return false;
    std::memcpy(boxMin, node + kFieldNodeBox, 12);
    std::memcpy(boxMax, node + kFieldNodeBox + 12, 12);
    return true;
}

const S_FIELD_BLOCK_ENTRY* GetFieldNodeList(std::uint8_t* block, const std::uint8_t* node, std::uint32_t which,
                                            std::uint32_t& count)
{
    const std::uint8_t* p = GetMotNodeData(block, node, static_cast<int>(which));
    count = CountedEntries(block, p, kFieldListEntrySize);
    // Entries are 4-byte aligned inside the block, as the fixed-up offsets are.
    if (count == 0 || (reinterpret_cast<std::uintptr_t>(p) & 3) != 0) {
        count = 0;
        return nullptr;
    }
    return reinterpret_cast<const S_FIELD_BLOCK_ENTRY*>(p + 4);
}

S_FIELD_EFFECT_ENTRY* GetFieldNodeEffects(std::uint8_t* block, const std::uint8_t* node, std::uint32_t& count)
{
    std::uint8_t* p = GetMotNodeData(block, node, kFieldNodeEffects);
    count = CountedEntries(block, p, sizeof(S_FIELD_EFFECT_ENTRY));
    if (count == 0 || (reinterpret_cast<std::uintptr_t>(p) & 3) != 0) {
        count = 0;
        return nullptr;
    }
    return reinterpret_cast<S_FIELD_EFFECT_ENTRY*>(p + 4);
}

std::int32_t GetFieldIdCounterB(std::uint8_t* block)
{
    std::uint8_t* data = GetMotDataBlock(block);
    if (!data || static_cast<std::uint64_t>(data - block) + 4 > GetBlockSize(block))
        return -1;
    return static_cast<std::int32_t>(ReadBlockWord(data));
}

// Unlike the node lists, which are refused whole when too long, this table is shortened: with the
// count at 16 in a 60-byte block, 40 bytes follow it and at most 5 entries are reported.
std::uint32_t GetOlfEntryCount(std::uint8_t* block)
{
    const std::uint8_t* p = GetOlfTable(block);
    if (!p)
        return 0;
    const std::uint64_t at = static_cast<std::uint64_t>(p - block);
    const std::uint64_t size = GetBlockSize(block);
    if (at + 4 > size)
        return 0;
    // A count beyond the table's end is cut to the entries the block holds.
    const std::uint64_t held = (size - at - 4) / kOlfEntrySize;
    const std::uint64_t count = ReadBlockWord(p);
    return static_cast<std::uint32_t>(count < held ? count : held);
}

// Checks nothing itself: the block must have a table and i must be below the reported count, or
// the read leaves the table.
void GetOlfEntry(std::uint8_t* block, std::uint32_t i, std::uint32_t& id, std::uint32_t& key)
{
    const std::uint8_t* p = GetOlfTable(block) + 4 + static_cast<std::size_t>(i) * kOlfEntrySize;
    id = ReadBlockWord(p);
    key = ReadBlockWord(p + 4);
}
