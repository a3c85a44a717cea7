#pragma once
// One entry of the object geometry resource (OGF10001) with the parts the object holders read:
// the 16-bit id at +4, the bounding box's two corners (min x, y, z at +8, max x, y, z at +20), the shape table T[0..7] at +368, the element counts of groups 1..7 at
// +404 and their first element indexes at +432, and the 96-byte elements from +460 (type entry
// id, seven state-slot values, a 4 x 4 float matrix).
#include <cstdint>
#include <vector>

namespace tools {

struct ObjectGeometryElement {
    int32_t typeId = 0;
    int32_t stateValues[7] = {};
    float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

struct ObjectGeometryEntry {
    uint16_t id = 0;
    float boxMin[3] = {};
    float boxMax[3] = {};
    int32_t shapes[8] = {};
    // Elements of groups 1..7, laid out group after group; counts and first indexes follow.
    std::vector<ObjectGeometryElement> groups[7];
};

// The whole entry from its first byte.
std::vector<uint8_t> WriteObjectGeometryEntry(const ObjectGeometryEntry& entry);
// The same from +8, as the resource writer takes an entry's own bytes after its id word.
std::vector<uint8_t> ObjectGeometryEntryTail(const ObjectGeometryEntry& entry);

} // namespace tools
