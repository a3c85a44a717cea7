#pragma once
// Writers of the model data set's raw resources: BODT (entries naming pairs of BODF resources),
// BODF (16-byte records), WAPT (84-byte interpolation records) and the EIT10001 item-visual
// image. Every field goes at the offset the format gives.
#include "tools/DataWriters/DataFileWriters.h"

#include <array>
#include <cstdint>
#include <vector>

namespace tools {

// A BODT entry: 104 unread bytes, then at 104 and 108 the first pair's resource numbers, at 112
// its value, at 116 and 120 the second pair's numbers and at 124 the second pair's value (its
// pair is present when the value is 0.0 or more).
struct S_BODT_ENTRY_DESC {
    std::uint8_t fill = 0;   // the 104 unread bytes
    std::uint32_t firstA = 0, firstB = 0;
    float firstValue = 0.0f;
    std::uint32_t secondA = 0, secondB = 0;
    float secondValue = -1.0f;
};
// "BODT", version (256), entry count, 128-byte entries. A count other than the number of
// entries can be given for damaged images.
Bytes BuildBodt(const std::vector<S_BODT_ENTRY_DESC>& entries, std::int32_t version = 256);
Bytes BuildBodt(const std::vector<S_BODT_ENTRY_DESC>& entries, std::int32_t version, std::uint32_t count);

// "BODF", version, record count, 16-byte records.
using BodfRecord = std::array<std::uint8_t, 16>;
Bytes BuildBodf(const std::vector<BodfRecord>& records, std::int32_t version = 256);
Bytes BuildBodf(const std::vector<BodfRecord>& records, std::int32_t version, std::int32_t count);

// A WAPT record: the position at 0, then vectors A, B, C and D of five floats each at 4, 24, 44
// and 64.
struct S_WAPT_RECORD_DESC {
    float position = 0.0f;
    std::array<float, 5> a{}, b{}, c{}, d{};
};
// "WAPT", version, the unread word, 84-byte records.
Bytes BuildWapt(std::uint32_t word, const std::vector<S_WAPT_RECORD_DESC>& records, std::int32_t version = 256);

// The EIT10001 image: the tag, the image size at 8, the offset count at 12, the offsets from 16,
// then the entries (each a run of 32-bit words) in order; an empty entry gets offset 0. The
// size word is the image's length.
Bytes BuildEitImage(const std::vector<std::vector<std::int32_t>>& entries);

} // namespace tools
