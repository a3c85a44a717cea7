#pragma once
// The zone table (file 0x02080001, a raw block of the resource manager): a record count at 16
// and 40-byte zone records from 20.
#include <cstddef>
#include <cstdint>

constexpr std::uint32_t kZoneTableFileId = 0x02080001;
constexpr std::uint32_t kZoneTableCountOffset = 16;
constexpr std::uint32_t kZoneTableRecordsOffset = 20;
// The water level of the table's zones (a float; 0 = no water). The level reaches the graphics
// task only through its command 5, and no zone record carries one; this program keeps it in the
// header word at 12, which nothing else reads. That word is our own choice for the Data folder
// (the sample field's ponds need it), not a field of the table's known layout.
constexpr std::uint32_t kZoneTableWaterLevelOffset = 12;
// Heights are signed 32-bit thousandths of a unit, so no height lies beyond this many units.
constexpr float kWorldHeightLimit = 2147483.0f;

// Besides the zone's own words, a record carries the map entry the field task reads for the
// zone's map: placement, object list, creation value, object type and terrain ids and one
// further value, at the offsets below.
constexpr std::uint32_t kZoneRecordPlacement = 4;
constexpr std::uint32_t kZoneRecordObjectList = 12;
constexpr std::uint32_t kZoneRecordCreationValue = 16;
constexpr std::uint32_t kZoneRecordObjectType = 20;
constexpr std::uint32_t kZoneRecordTerrain = 28;
constexpr std::uint32_t kZoneRecordFurther = 32;

struct S_ZONE_RECORD {
    std::uint32_t nZoneId;            // 0
    std::uint32_t nPlacement;         // 4: map entry, placement id
    std::uint32_t nTerrainBlockSet;   // 8: file 0x02090000 + n
    std::uint32_t nObjectList;        // 12: map entry, object list id (file 0x020A0000 + n)
    std::uint32_t nCreationValue;     // 16: map entry, handed to the map-object creator
    std::uint32_t nObjectType;        // 20: map entry, object type table id (file 0x020C0000 + n)
    std::uint32_t nEnvironment;       // 24: handed to the environment task
    std::uint32_t nTerrain;           // 28: map entry, terrain id (file 0x020F0000 + n)
    std::uint32_t nFurther;           // 32: map entry, further value
    std::uint32_t nObjectBlockSet;    // 36: file 0x02060000 + n, 0 for none
};
static_assert(sizeof(S_ZONE_RECORD) == 40, "a zone record is 40 bytes");
static_assert(offsetof(S_ZONE_RECORD, nPlacement) == kZoneRecordPlacement, "placement at 4");
static_assert(offsetof(S_ZONE_RECORD, nObjectList) == kZoneRecordObjectList, "object list at 12");
static_assert(offsetof(S_ZONE_RECORD, nCreationValue) == kZoneRecordCreationValue, "creation value at 16");
static_assert(offsetof(S_ZONE_RECORD, nObjectType) == kZoneRecordObjectType, "object type at 20");
static_assert(offsetof(S_ZONE_RECORD, nTerrain) == kZoneRecordTerrain, "terrain at 28");
static_assert(offsetof(S_ZONE_RECORD, nFurther) == kZoneRecordFurther, "further value at 32");

// The records the table holds within size bytes (a count past the end is cut to what fits).
std::uint32_t GetZoneRecordCount(const std::uint8_t* data, std::uint32_t size);
// Record i copied out; false outside the table.
bool GetZoneRecord(const std::uint8_t* data, std::uint32_t size, std::uint32_t i, S_ZONE_RECORD& out);
// The header's water level: only a finite height within the world's height range counts; a
// table too short to hold the word, or one that holds something else there (not a number, a
// huge value), gives 0, no water.
float GetZoneWaterLevel(const std::uint8_t* data, std::uint32_t size);
// The last record whose id equals the 16-bit zone id; false when there is none.
bool FindZoneRecord(const std::uint8_t* data, std::uint32_t size, std::uint16_t zone, S_ZONE_RECORD& out);
