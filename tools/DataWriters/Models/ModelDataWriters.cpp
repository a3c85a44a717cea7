/*
 * Builds each resource image in a byte vector: a header of magic and version comes first, then a
 * count or free word, then the payload. Fixed-size entries are placed by absolute offset into
 * space that was sized and zeroed beforehand, while variable runs are appended. The shorter
 * overloads pass the true entry count on to the longer ones.
 */
#include "tools/DataWriters/Models/ModelDataWriters.h"

#include <cstring>

namespace tools {

namespace {

// Writes little-endian whatever the host order. The four bytes must already exist, because
// indexing does not grow the vector.
void Put32(Bytes& out, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void PutFloat(Bytes& out, std::size_t at, float f)
{
    std::uint32_t v;
    std::memcpy(&v, &f, 4);
    Put32(out, at, v);
}

Bytes Header(const char* magic, std::int32_t version)
{
    Bytes out(8, 0);
    std::memcpy(out.data(), magic, 4);
    Put32(out, 4, static_cast<std::uint32_t>(version));
    return out;
}

} // namespace

Bytes BuildBodt(const std::vector<S_BODT_ENTRY_DESC>& entries, std::int32_t version)
{
    return BuildBodt(entries, version, static_cast<std::uint32_t>(entries.size()));
}

// The count goes into the header alone; the loop and the image size follow the entries, so a false
// count leaves the payload intact.
Bytes BuildBodt(const std::vector<S_BODT_ENTRY_DESC>& entries, std::int32_t version, std::uint32_t count)
{
    Bytes out = Header("BODT", version);
    out.resize(12 + 128 * entries.size(), 0);
    Put32(out, 8, count);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const S_BODT_ENTRY_DESC& e = entries[i];
        // Entry 1 starts at 12 + 128 = 140 and its last float sits at 264, so two entries end at
        // 268.
        const std::size_t at = 12 + 128 * i;
        std::memset(out.data() + at, e.fill, 104);
        Put32(out, at + 104, e.firstA);
        Put32(out, at + 108, e.firstB);
        PutFloat(out, at + 112, e.firstValue);
        Put32(out, at + 116, e.secondA);
        Put32(out, at + 120, e.secondB);
        PutFloat(out, at + 124, e.secondValue);
    }
    return out;
}

Bytes BuildBodf(const std::vector<BodfRecord>& records, std::int32_t version)
{
    return BuildBodf(records, version, static_cast<std::int32_t>(records.size()));
}

Bytes BuildBodf(const std::vector<BodfRecord>& records, std::int32_t version, std::int32_t count)
{
    Bytes out = Header("BODF", version);
    out.resize(12, 0);
    Put32(out, 8, static_cast<std::uint32_t>(count));
    for (const BodfRecord& r : records)
        out.insert(out.end(), r.begin(), r.end());
    return out;
}

Bytes BuildWapt(std::uint32_t word, const std::vector<S_WAPT_RECORD_DESC>& records, std::int32_t version)
{
    Bytes out = Header("WAPT", version);
    out.resize(12 + 84 * records.size(), 0);
    Put32(out, 8, word);
    for (std::size_t i = 0; i < records.size(); ++i) {
        const S_WAPT_RECORD_DESC& r = records[i];
        const std::size_t at = 12 + 84 * i;
        PutFloat(out, at, r.position);
        for (int k = 0; k < 5; ++k) {
            PutFloat(out, at + 4 + 4 * k, r.a[k]);
            PutFloat(out, at + 24 + 4 * k, r.b[k]);
            PutFloat(out, at + 44 + 4 * k, r.c[k]);
            PutFloat(out, at + 64 + 4 * k, r.d[k]);
        }
    }
    return out;
}

// For entries {5}, {} and {7, 8} the table ends at 16 + 12 = 28, the offsets are 28, 0 and 32, and
// the size is 40.
Bytes BuildEitImage(const std::vector<std::vector<std::int32_t>>& entries)
{
    Bytes out(16 + 4 * entries.size(), 0);
    std::memcpy(out.data(), "EIT10001", 8);
    Put32(out, 12, static_cast<std::uint32_t>(entries.size()));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].empty())
            continue;
        // The offset is the length before the entry's words are appended, so it has to be stored
        // first.
        Put32(out, 16 + 4 * i, static_cast<std::uint32_t>(out.size()));
        for (std::int32_t w : entries[i])
            AppendU32(out, static_cast<std::uint32_t>(w));
    }
    Put32(out, 8, static_cast<std::uint32_t>(out.size()));
    return out;
}

} // namespace tools
