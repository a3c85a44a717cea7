/*
 * Reads the zone table straight from its raw bytes, copying values out with memcpy so that the
 * data needs no alignment. The record lookups rely on GetZoneRecordCount for their bounds.
 */
#include "Client/Data/Formats/ZoneTable.h"

#include <cstring>

std::uint32_t GetZoneRecordCount(const std::uint8_t* data, std::uint32_t size)
{
    if (!data || size < kZoneTableRecordsOffset)
        return 0;
    std::uint32_t count;
    std::memcpy(&count, data + kZoneTableCountOffset, 4);
    // Only whole records count: 100 bytes leave room for (100 - 20) / 40 = 2, so a stored count of
    // 5 becomes 2.
    const std::uint32_t room = (size - kZoneTableRecordsOffset) / sizeof(S_ZONE_RECORD);
    return count < room ? count : room;
}

float GetZoneWaterLevel(const std::uint8_t* data, std::uint32_t size)
{
    if (!data || size < kZoneTableWaterLevelOffset + 4)
        return 0.0f;
    float level;
    std::memcpy(&level, data + kZoneTableWaterLevelOffset, 4);
    // NaN fails both comparisons; infinities and garbage heights fail the range.
    if (!(level >= -kWorldHeightLimit && level <= kWorldHeightLimit))
        return 0.0f;
    return level;
}

bool GetZoneRecord(const std::uint8_t* data, std::uint32_t size, std::uint32_t i, S_ZONE_RECORD& out)
{
    if (i >= GetZoneRecordCount(data, size))
        return false;
    std::memcpy(&out, data + kZoneTableRecordsOffset + std::uint64_t(i) * sizeof(S_ZONE_RECORD), sizeof(out));
    return true;
}

// Searches from the end so that the last duplicate wins, and leaves out untouched when nothing
// matches. Stored ids are 32 bits wide, so one above 65535 never matches.
bool FindZoneRecord(const std::uint8_t* data, std::uint32_t size, std::uint16_t zone, S_ZONE_RECORD& out)
{
    for (std::uint32_t i = GetZoneRecordCount(data, size); i-- > 0;) {
        S_ZONE_RECORD record = {};
        GetZoneRecord(data, size, i, record);
        if (record.nZoneId == zone) {
            out = record;
            return true;
        }
    }
    return false;
}
