/*
 * Lays out small binary tables in buffers sized up front, writing each field little-endian at a
 * computed offset. BuildBdf and BuildBdat share Header, which allocates 16 header bytes plus 16
 * per record, and then fill in the records. BuildEffectPointTable has only a count before its
 * 32-byte records.
 */
#include "tools/DataWriters/Models/BodyShapeWriters.h"

#include <cstring>

namespace tools {

namespace {
void Put32(Bytes& out, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Copies the bit pattern: 1.0f is stored as 0x3F800000, not as the integer 1.
void PutFloat(Bytes& out, std::size_t at, float f)
{
    std::uint32_t v;
    std::memcpy(&v, &f, 4);
    Put32(out, at, v);
}

// A negative count or total selects the true value: two records give count 2 and total 48. Zero is
// taken as given. An override changes only the stored word, never the buffer size.
Bytes Header(const char magic[4], std::size_t records, std::int64_t count, std::int64_t total)
{
    Bytes out(16 + 16 * records, 0);
    std::memcpy(out.data(), magic, 4);
    // Four ASCII '0' characters (0x30), not zero bytes.
    std::memcpy(out.data() + 4, "0000", 4);
    Put32(out, 8, static_cast<std::uint32_t>(count >= 0 ? count : static_cast<std::int64_t>(records)));
    Put32(out, 12, static_cast<std::uint32_t>(total >= 0 ? total : static_cast<std::int64_t>(out.size())));
    return out;
}
} // namespace

Bytes BuildBdf(const std::vector<std::array<float, 4>>& entries, std::int64_t count, std::int64_t total)
{
    static const char kMagic[4] = {'B', 'D', 'F', '\0'};
    Bytes out = Header(kMagic, entries.size(), count, total);
    for (std::size_t i = 0; i < entries.size(); ++i)
        for (int c = 0; c < 4; ++c)
            PutFloat(out, 16 + 16 * i + 4 * c, entries[i][c]);
    return out;
}

Bytes BuildBdat(const std::vector<S_BDAT_RECORD_DESC>& records, std::int64_t count, std::int64_t total)
{
    static const char kMagic[4] = {'B', 'D', 'A', 'T'};
    Bytes out = Header(kMagic, records.size(), count, total);
    for (std::size_t i = 0; i < records.size(); ++i) {
        const std::size_t at = 16 + 16 * i;
        Put32(out, at, records[i].bone);
        PutFloat(out, at + 4, records[i].x);
        PutFloat(out, at + 8, records[i].y);
        PutFloat(out, at + 12, records[i].z);
    }
    return out;
}

Bytes BuildEffectPointTable(const std::vector<S_EFFECT_POINT_DESC>& records, std::int64_t count)
{
    Bytes out(4 + 32 * records.size(), 0);
    Put32(out, 0, static_cast<std::uint32_t>(count >= 0 ? count : static_cast<std::int64_t>(records.size())));
    for (std::size_t i = 0; i < records.size(); ++i) {
        const S_EFFECT_POINT_DESC& r = records[i];
        // Record 1 starts at 4 + 32 = 36.
        const std::size_t at = 4 + 32 * i;
        // The order of this array is the field order in the file, 4 bytes per element.
        const std::int32_t words[8] = {r.group, r.index, r.effectId, r.bone, r.x, r.y, r.z, r.skip};
        for (int w = 0; w < 8; ++w)
            Put32(out, at + 4 * w, static_cast<std::uint32_t>(words[w]));
    }
    return out;
}

} // namespace tools
