/*
 * Serialises effect records held in memory into little-endian binary tables, with one independent
 * builder for each table. A builder allocates a zero-filled buffer, writes the header with its
 * count word, then puts each record's fields at fixed offsets from the record's start, so bytes
 * that no field covers stay zero. The attachment map is the exception: its blocks vary in length,
 * so its buffer grows block by block. The count argument changes only the count word, not the
 * number of records written.
 */
#include "tools/DataWriters/Effects/EffectTableWriters.h"

#include <cstring>

namespace tools {

namespace {

// Stores the low byte first whatever the host's byte order, so 0x0A0B0C0D becomes 0D 0C 0B 0A. The
// buffer must already reach at + 4, as nothing here grows it.
void Put32(Bytes& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void Put16(Bytes& b, std::size_t at, std::uint16_t v)
{
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// Copies the bit pattern instead of converting the value: 1.0f gives 0x3F800000, not 1. Going
// through memcpy avoids the undefined behaviour of reading a float through an integer pointer.
std::uint32_t FloatBits(float f)
{
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof(u));
    return u;
}

// Any negative count selects the real number of records. With 3 records, -1 gives 3, 10 gives 10
// and 0 gives 0, so zero is an explicit count and not a default.
std::uint32_t CountWord(std::size_t records, std::int64_t count)
{
    return static_cast<std::uint32_t>(count < 0 ? static_cast<std::int64_t>(records) : count);
}

} // namespace

Bytes BuildEffectDefinitionTable(const std::vector<S_EFFECT_DEFINITION_DESC>& records, std::int64_t count)
{
    // The count word plus 28 bytes for each record: two records make 60 bytes, and the second one
    // starts at 32.
    Bytes b(4 + 28 * records.size(), 0);
    Put32(b, 0, CountWord(records.size(), count));
    for (std::size_t i = 0; i < records.size(); ++i) {
        const S_EFFECT_DEFINITION_DESC& r = records[i];
        const std::size_t at = 4 + 28 * i;
        Put32(b, at + 0, r.nId);
        Put32(b, at + 4, r.nUnread4);
        Put32(b, at + 8, r.nColour);
        Put16(b, at + 12, r.nFileIndex);
        Put16(b, at + 14, r.nUnread14);
        // The cast keeps the two's complement bits, so a selector of -1 is stored as FF FF FF FF.
        Put32(b, at + 16, static_cast<std::uint32_t>(r.nDrawList));
        Put32(b, at + 20, r.nPriority);
        Put32(b, at + 24, static_cast<std::uint32_t>(r.nEssential));
    }
    return b;
}

Bytes BuildEffectSetTable(const std::vector<S_EFFECT_SET_DESC>& records, std::int64_t count)
{
    Bytes b(4 + 48 * records.size(), 0);
    Put32(b, 0, CountWord(records.size(), count));
    for (std::size_t i = 0; i < records.size(); ++i) {
        const S_EFFECT_SET_DESC& r = records[i];
        const std::size_t at = 4 + 48 * i;
        Put32(b, at + 0, r.nId);
        Put32(b, at + 4, r.nSound);
        Put32(b, at + 8, r.nDefinition);
        Put32(b, at + 12, r.nDistance);
        Put32(b, at + 16, static_cast<std::uint32_t>(r.nContinuous));
        Put32(b, at + 20, static_cast<std::uint32_t>(r.nStartTime));
        Put32(b, at + 24, static_cast<std::uint32_t>(r.nEndTime));
        Put32(b, at + 28, FloatBits(r.fVolume));
        Put32(b, at + 32, r.nUnread32);
        Put32(b, at + 36, r.nMinDistance);
        Put32(b, at + 40, r.nMaxDistance);
        // Fills one byte only; bytes 45 to 47 keep the zeros of the initial fill and complete the
        // 48-byte stride.
        b[at + 44] = r.nWeatherMask;
    }
    return b;
}

Bytes BuildEffectGroupTable(const std::vector<S_EFFECT_GROUP_DESC>& records, std::int64_t count)
{
    Bytes b(4 + 12 * records.size(), 0);
    Put32(b, 0, CountWord(records.size(), count));
    for (std::size_t i = 0; i < records.size(); ++i) {
        const std::size_t at = 4 + 12 * i;
        Put32(b, at + 0, records[i].nKey);
        Put32(b, at + 4, records[i].nDefinition);
        Put32(b, at + 8, records[i].nPointSet);
    }
    return b;
}

Bytes BuildEffectCategoryTable(const std::vector<S_EFFECT_CATEGORY_DESC>& records, const std::string& version,
                               std::int64_t count)
{
    Bytes b(12 + 12 * records.size(), 0);
    // Copies the four letters without the literal's terminating null, which would spill into the
    // version field.
    std::memcpy(b.data(), "VECP", 4);
    // A longer version is cut to four characters and a shorter one is padded with zero bytes: "01"
    // gives 30 31 00 00.
    for (std::size_t i = 0; i < 4 && i < version.size(); ++i)
        b[4 + i] = static_cast<std::uint8_t>(version[i]);
    Put32(b, 8, CountWord(records.size(), count));
    for (std::size_t i = 0; i < records.size(); ++i) {
        const std::size_t at = 12 + 12 * i;
        Put32(b, at + 0, static_cast<std::uint32_t>(records[i].nIndex));
        Put32(b, at + 4, static_cast<std::uint32_t>(records[i].nPriorityOffset));
        Put32(b, at + 8, static_cast<std::uint32_t>(records[i].nLimit));
    }
    return b;
}

Bytes BuildAttachmentPointMap(const std::vector<S_ATTACH_BLOCK_DESC>& blocks, std::int64_t count,
                              const std::string& version)
{
    // Starts with the header alone, since the total length depends on how many points each block
    // holds.
    Bytes b(12, 0);
    std::memcpy(b.data(), " MBM", 4);
    for (std::size_t i = 0; i < 4 && i < version.size(); ++i)
        b[4 + i] = static_cast<std::uint8_t>(version[i]);
    Put32(b, 8, CountWord(blocks.size(), count));
    for (const S_ATTACH_BLOCK_DESC& block : blocks) {
        // Must be read before the resize, as the old end of the buffer is where this block starts.
        // A first block with two points covers 12 to 51, so the next starts at 52.
        const std::size_t at = b.size();
        b.resize(at + 8 + 16 * block.points.size(), 0);
        Put32(b, at, block.nKey);
        // A block's own nCount can differ from its points, but the next block still follows the
        // points really written.
        Put32(b, at + 4, CountWord(block.points.size(), block.nCount));
        for (std::size_t i = 0; i < block.points.size(); ++i) {
            const S_ATTACH_POINT_DESC& p = block.points[i];
            const std::size_t r = at + 8 + 16 * i;
            Put32(b, r, static_cast<std::uint32_t>(p.nBone));
            Put32(b, r + 4, FloatBits(p.fX));
            Put32(b, r + 8, FloatBits(p.fY));
            Put32(b, r + 12, FloatBits(p.fZ));
        }
    }
    return b;
}

Bytes BuildItemGlowTable(const std::vector<S_ITEM_GLOW_DESC>& records, std::int64_t count)
{
    Bytes b(4 + 20 * records.size(), 0);
    Put32(b, 0, CountWord(records.size(), count));
    for (std::size_t i = 0; i < records.size(); ++i) {
        const S_ITEM_GLOW_DESC& r = records[i];
        const std::size_t at = 4 + 20 * i;
        Put32(b, at, r.nItemId);
        Put32(b, at + 4, r.nRightOffset);
        Put32(b, at + 8, r.nRightSize);
        Put32(b, at + 12, r.nLeftOffset);
        Put32(b, at + 16, r.nLeftSize);
    }
    return b;
}

} // namespace tools
