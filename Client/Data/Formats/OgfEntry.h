#pragma once
// One entry of the object geometry resource (OGF10001) as the object holders read it: the
// collision shape of each state, seven element groups (count and first element index each) and
// the 96-byte elements (type entry id, values of state slots 1 to 7, a local 4 x 4 matrix).
// Every access checks the group, the element index and that the element lies inside the bytes
// the entry has up to the resource's end.
#include <cstddef>
#include <cstdint>

// Offsets from the start of an entry. No format description places the bounding box; it is
// taken as the first bytes after the id word.
constexpr size_t kOgfBoxMinOffset = 8;           // 3 x float
constexpr size_t kOgfBoxMaxOffset = 20;          // 3 x float
constexpr size_t kOgfShapeTableOffset = 368;     // 8 x int32, T[0] unused
constexpr size_t kOgfGroupCountOffset = 404;     // 7 x int32, groups 1..7
constexpr size_t kOgfGroupFirstOffset = 432;     // 7 x int32, groups 1..7
constexpr size_t kOgfElementOffset = 460;        // n x 96
constexpr size_t kOgfElementSize = 96;

struct S_OGF_ELEMENT {
    int32_t nTypeId;          // +0  the object type table entry
    int32_t anStateValue[7];  // +4  values for state slots 1..7
    float afMatrix[16];       // +32 local placement, rows in order
};
static_assert(sizeof(S_OGF_ELEMENT) == 96, "one element is 96 bytes");

class COgfEntry {
public:
    // size: the bytes from the entry's start to the resource's end.
    COgfEntry(const uint8_t* entry, size_t size) : m_pEntry(entry), m_nSize(size) {}
    // The entry with this id in a loaded OGF10001 block, bounded by the block's end; an entry
    // that is not found reads as empty.
    static COgfEntry Find(uint8_t* block, uint16_t id);
    bool IsValid() const { return m_pEntry != nullptr; }
    const uint8_t* GetBytes() const { return m_pEntry; }
    size_t GetSize() const { return m_nSize; }

    // The elements of a group 1..7; -1 for another group, for a count or first index that is
    // negative, or for elements reaching past the bytes the entry has.
    int32_t GetElementCount(int32_t group) const;
    // Copies element first(group) + index; 0 when the group or the index is out of range.
    int32_t CopyElement(int32_t index, int32_t group, S_OGF_ELEMENT* out) const;
    // The element's value for a state slot 1..7; 0 outside.
    int32_t GetElementValue(int32_t index, int32_t group, int32_t stateSlot) const;
    // The bounding box's two stored corners (x, y, z each); false when the entry is too short.
    bool GetBoxCorners(float boxMin[3], float boxMax[3]) const;
    // The shape table T[0..7]; false when the entry is too short for it.
    bool GetShapeTable(int32_t table[8]) const;

private:
    bool ReadInt(size_t offset, int32_t& value) const;

    const uint8_t* m_pEntry;
    size_t m_nSize;
};
