#pragma once
// The zone table (file 0x02080001, a raw block of the resource manager): a record count at 16
// and 40-byte zone records from 20.
#include <cstdint>

constexpr std::uint32_t kZoneTableFileId = 0x02080001;
constexpr std::uint32_t kZoneTableCountOffset = 16;
constexpr std::uint32_t kZoneTableRecordsOffset = 20;

struct S_ZONE_RECORD {
    std::uint32_t nZoneId;            // 0
    std::uint32_t nUnknown4;          // 4
    std::uint32_t nTerrainBlockSet;   // 8: file 0x02090000 + n
    std::uint32_t anUnknown12[3];     // 12
    std::uint32_t nEnvironment;       // 24: handed to the environment task
    std::uint32_t anUnknown28[2];     // 28
    std::uint32_t nObjectBlockSet;    // 36: file 0x02060000 + n, 0 for none
};
static_assert(sizeof(S_ZONE_RECORD) == 40, "a zone record is 40 bytes");

// The records the table holds within size bytes (a count past the end is cut to what fits).
std::uint32_t GetZoneRecordCount(const std::uint8_t* data, std::uint32_t size);
// Record i copied out; false outside the table.
bool GetZoneRecord(const std::uint8_t* data, std::uint32_t size, std::uint32_t i, S_ZONE_RECORD& out);
// The last record whose id equals the 16-bit zone id; false when there is none.
bool FindZoneRecord(const std::uint8_t* data, std::uint32_t size, std::uint16_t zone, S_ZONE_RECORD& out);
