/*
 * Serialises one geometry entry into a zero-filled buffer sized up front, with each field stored
 * little-endian at a fixed offset. The elements of the seven groups are flattened into one array,
 * and the count and first-index tables let a reader find each group in it. The tail variant builds
 * the same image and drops its first 8 bytes.
 */
#include "tools/DataWriters/Models/ObjectGeometryWriter.h"

#include <cstring>

namespace tools {

namespace {
// Overwrites four existing bytes and never grows the buffer, so out must already reach at + 4.
void PutI32(std::vector<uint8_t>& out, size_t at, int32_t v)
{
    const uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<uint8_t>(u >> (8 * i));
}

void PutF32(std::vector<uint8_t>& out, size_t at, float v)
{
    uint32_t u = 0;
    std::memcpy(&u, &v, 4);
    PutI32(out, at, static_cast<int32_t>(u));
}
} // namespace

std::vector<uint8_t> WriteObjectGeometryEntry(const ObjectGeometryEntry& entry)
{
    size_t total = 0;
    for (const auto& group : entry.groups)
        total += group.size();
    // Bytes that no line below writes, such as +32 to +367, stay zero.
    std::vector<uint8_t> out(460 + 96 * total, 0);
    PutI32(out, 4, entry.id);                          // +4   id (low 16 bits)
    for (int i = 0; i < 3; ++i) {
        PutF32(out, 8 + 4 * i, entry.boxMin[i]);       // +8   box corner min x, y, z
        PutF32(out, 20 + 4 * i, entry.boxMax[i]);      // +20  box corner max x, y, z
    }
    for (int i = 0; i < 8; ++i)
        PutI32(out, 368 + 4 * i, entry.shapes[i]);     // +368 shape table T[0..7]
    // Running element total: group sizes 2, 0, 3 give first indexes 0, 2, 2, so an empty group
    // shares the index of the next one.
    int32_t first = 0;
    for (int g = 0; g < 7; ++g) {
        const auto& elements = entry.groups[g];
        PutI32(out, 404 + 4 * g, static_cast<int32_t>(elements.size()));   // +404 counts
        PutI32(out, 432 + 4 * g, first);                                   // +432 first indexes
        for (size_t e = 0; e < elements.size(); ++e) {
            const size_t at = 460 + 96 * (first + e);  // +460 elements
            PutI32(out, at, elements[e].typeId);       //   +0 type entry id
            for (int s = 0; s < 7; ++s)
                PutI32(out, at + 4 + 4 * s, elements[e].stateValues[s]);   // +4 state slots 1..7
            for (int m = 0; m < 16; ++m)
                PutF32(out, at + 32 + 4 * m, elements[e].matrix[m]);       // +32 matrix rows
        }
        first += static_cast<int32_t>(elements.size());
    }
    return out;
}

std::vector<uint8_t> ObjectGeometryEntryTail(const ObjectGeometryEntry& entry)
{
    const std::vector<uint8_t> whole = WriteObjectGeometryEntry(entry);
    return std::vector<uint8_t>(whole.begin() + 8, whole.end());
}

} // namespace tools
