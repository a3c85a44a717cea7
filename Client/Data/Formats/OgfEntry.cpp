/*
 * Gives bounds-checked reads of one entry inside a resource block. Find locates the entry and
 * records how many bytes follow it; the getters copy values out after checking against that size.
 * The object owns nothing, so the block must outlive it.
 */
#include "Client/Data/Formats/OgfEntry.h"

#include "Client/Data/Formats/TypedBlocks.h"

#include <cstring>

COgfEntry COgfEntry::Find(uint8_t* block, uint16_t id)
{
    uint8_t* entry = block ? COgfResource::FindEntry(block, id) : nullptr;
    if (!entry)
        return COgfEntry(nullptr, 0);
    // The size runs to the block's end, not to the entry's own end, so later checks keep reads
    // inside the block only.
    return COgfEntry(entry, GetBlockSize(block) - static_cast<size_t>(entry - block));
}

bool COgfEntry::ReadInt(size_t offset, int32_t& value) const
{
    // The offset is compared first so that the subtraction cannot wrap.
    if (!m_pEntry || offset > m_nSize || m_nSize - offset < 4)
        return false;
    std::memcpy(&value, m_pEntry + offset, 4);
    return true;
}

bool COgfEntry::GetBoxCorners(float boxMin[3], float boxMax[3]) const
{
    if (!m_pEntry || m_nSize < kOgfBoxMaxOffset + 12)
        return false;
    std::memcpy(boxMin, m_pEntry + kOgfBoxMinOffset, 12);
    std::memcpy(boxMax, m_pEntry + kOgfBoxMaxOffset, 12);
    return true;
}

// Needs 368 + 8 x 4 = 400 bytes. On failure the slots read before the short one have already been
// written.
bool COgfEntry::GetShapeTable(int32_t table[8]) const
{
    for (int i = 0; i < 8; ++i)
        if (!ReadInt(kOgfShapeTableOffset + 4u * i, table[i]))
            return false;
    return true;
}

int32_t COgfEntry::GetElementCount(int32_t group) const
{
    if (group < 1 || group > 7)
        return -1;
    int32_t count = 0;
    int32_t first = 0;
    // Groups count from 1: group 3 has its count at 404 + 8 = 412 and its first index at 432 + 8 =
    // 440.
    if (!ReadInt(kOgfGroupCountOffset + 4u * (group - 1), count) ||
        !ReadInt(kOgfGroupFirstOffset + 4u * (group - 1), first) || count < 0 || first < 0)
        return -1;
    // Every element of the group must lie inside the entry's bytes.
    const uint64_t end = kOgfElementOffset + (static_cast<uint64_t>(first) + static_cast<uint64_t>(count)) *
                                                 kOgfElementSize;
    // Computed in 64 bits so that large file values cannot wrap. First 2 and count 3 give 460 + 5
    // x 96 = 940 bytes.
    if (end > m_nSize)
        return -1;
    return count;
}

int32_t COgfEntry::CopyElement(int32_t index, int32_t group, S_OGF_ELEMENT* out) const
{
    const int32_t count = GetElementCount(group);
    if (count <= 0 || index < 0 || index >= count || !out)
        return 0;
    int32_t first = 0;
    // The result needs no check, because GetElementCount has just read this same word
    // successfully.
    ReadInt(kOgfGroupFirstOffset + 4u * (group - 1), first);
    const uint64_t offset = kOgfElementOffset + (static_cast<uint64_t>(first) + index) * kOgfElementSize;
    std::memcpy(out, m_pEntry + offset, kOgfElementSize);
    return 1;
}

int32_t COgfEntry::GetElementValue(int32_t index, int32_t group, int32_t stateSlot) const
{
    if (stateSlot < 1 || stateSlot > 7)
        return 0;
    S_OGF_ELEMENT element;
    if (!CopyElement(index, group, &element))
        return 0;
    return element.anStateValue[stateSlot - 1];
}
