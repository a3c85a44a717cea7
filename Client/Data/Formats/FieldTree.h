#pragma once
// The field's placement octree (a MOT10001 block) and object list (OLF10001) as the field task
// reads them. Node (92 bytes): six box floats at 0 (min x, y, z, max x, y, z), eight child
// offsets at 48, three data offsets at 80: list A (placed objects), list B (terrain pieces),
// effect entries. A list is a uint32 count and count {int32 block id, int32 offset} pairs; the
// effect entries a uint32 count and count 20-byte entries. The MOT data block starts with the
// id-B counter (int32). The OLF table is a uint32 count and count {uint32 id, uint32 key} pairs.
// Every read checks that the count's entries lie inside the block.
#include <cstdint>

constexpr std::uint32_t kFieldNodeBox = 0;
constexpr std::uint32_t kFieldNodeListA = 0;   // data word index
constexpr std::uint32_t kFieldNodeListB = 1;
constexpr std::uint32_t kFieldNodeEffects = 2;
constexpr std::uint32_t kFieldListEntrySize = 8;
constexpr std::uint32_t kOlfEntrySize = 8;
// The types of the object type table (OPF10001 entry word 28) that the field task tells apart.
constexpr std::uint32_t kFieldObjectTypeExtended = 2;
constexpr std::uint32_t kFieldObjectTypeCreated = 5;

// A {block id, offset} pair of a node's list A or B (and of a visible block's list).
struct S_FIELD_BLOCK_ENTRY {
    std::int32_t nBlockId;
    std::int32_t nOffset;
};
static_assert(sizeof(S_FIELD_BLOCK_ENTRY) == 8, "field list entry size");

// One effect entry of a node.
struct S_FIELD_EFFECT_ENTRY {
    std::uint32_t nEffectSet; // 0  effect set id
    std::uint32_t nActive;    // 4  0: skipped (a one-shot entry is cleared once started)
    float afPosition[3];      // 8  where the effect plays
};
static_assert(sizeof(S_FIELD_EFFECT_ENTRY) == 20, "field effect entry size");

// The node's box (min, max); false without a node.
bool GetFieldNodeBox(const std::uint8_t* node, float boxMin[3], float boxMax[3]);
// List A or B of a node: the entries and their count (null and 0 when absent or not inside).
const S_FIELD_BLOCK_ENTRY* GetFieldNodeList(std::uint8_t* block, const std::uint8_t* node, std::uint32_t which,
                                            std::uint32_t& count);
// The node's effect entries (writable: one-shot entries are cleared), or null.
S_FIELD_EFFECT_ENTRY* GetFieldNodeEffects(std::uint8_t* block, const std::uint8_t* node, std::uint32_t& count);
// The id-B counter of the data block; -1 (exhausted) when there is none.
std::int32_t GetFieldIdCounterB(std::uint8_t* block);
// Entry count of an OLF10001 block's table, bounded by what the table holds; 0 without one.
std::uint32_t GetOlfEntryCount(std::uint8_t* block);
// Entry i below GetOlfEntryCount.
void GetOlfEntry(std::uint8_t* block, std::uint32_t i, std::uint32_t& id, std::uint32_t& key);
