#pragma once
// Writers of the body-shape tables ("BDF" dense, "BDAT" sparse) and of the effect point table.
// Every field goes at the offset the format gives.
#include "tools/DataWriters/DataFileWriters.h"

#include <array>
#include <cstdint>
#include <vector>

namespace tools {

// "BDF\0" at 0, "0000" at 4, entry count at 8, total size at 12, then {x, y, z, w} floats from
// 16. The count and total size words can be given for damaged tables (-1: the true values).
Bytes BuildBdf(const std::vector<std::array<float, 4>>& entries, std::int64_t count = -1, std::int64_t total = -1);

// A "BDAT" record: bone index, x, y, z.
struct S_BDAT_RECORD_DESC {
    std::uint32_t bone = 0;
    float x = 1.0f, y = 1.0f, z = 1.0f;
};
// "BDAT" at 0, "0000" at 4, record count at 8, total size at 12, 16-byte records from 16.
Bytes BuildBdat(const std::vector<S_BDAT_RECORD_DESC>& records, std::int64_t count = -1, std::int64_t total = -1);

// An effect point record: group at 0, index at 4, effect definition id at 8, bone at 12, offset
// x, y, z (signed integers) at 16, 20, 24, skip flag at 28.
struct S_EFFECT_POINT_DESC {
    std::int32_t group = 0, index = 0, effectId = 0, bone = 0;
    std::int32_t x = 0, y = 0, z = 0;
    std::int32_t skip = 0;
};
// The record count at 0, 32-byte records from 4 (count -1: the true count).
Bytes BuildEffectPointTable(const std::vector<S_EFFECT_POINT_DESC>& records, std::int64_t count = -1);

} // namespace tools
