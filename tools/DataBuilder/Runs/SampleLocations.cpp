/*
 * Supplies the location codes one run receives and the map table they are looked up in. The two
 * belong together: each map used in a code has a row in the table, except the one left out on
 * purpose.
 */
#include "tools/DataBuilder/Runs/SampleLocations.h"

#include "tools/DataBuilder/World/SampleField.h"
#include "tools/DataWriters/Messages/LocationListMessageWriters.h"
#include "tools/DataWriters/Messages/ReplayStreamWriter.h"
#include "tools/DataWriters/Tables/MapTableWriter.h"

namespace tools {

namespace {

constexpr uint32_t kMapTable = 0x6B09FF94u;
constexpr int32_t kUnknownMap = 7;

// The place must stay below 2^20, or it would spill into the map bits. Map 5, place 291 gives
// 5243171.
int32_t Code(int32_t map, int32_t place) { return static_cast<int32_t>((static_cast<uint32_t>(map) << 20) | place); }

} // namespace

std::vector<int32_t> SampleLocationCodes()
{
    const int32_t valley = static_cast<int32_t>(kSampleRunZone);
    // Maps are deliberately interleaved here: valley and harbour each appear twice, never side by
    // side.
    return {Code(valley, 40), Code(kSampleHarbourMap, 291), Code(kUnknownMap, 40),
            Code(kSampleMarshMap, 3), Code(valley, 1), Code(kSampleHarbourMap, 12)};
}

void AddSampleLocationCodes(CReplayStreamWriter& w, int run)
{
    if (run == kSampleLocationRun)
        w.Received(0, WriteLocationCodesReply(0, 1, SampleLocationCodes()));
}

bool AddSampleMapTable(std::vector<std::pair<uint32_t, std::vector<uint8_t>>>& tables, int32_t fieldInfoKey,
                       std::string& error)
{
    std::vector<uint8_t> t;
    // The valley keeps the field's ordinary kind (1); the other maps have no map-info row.
    if (!WriteMapTable({{static_cast<int32_t>(kSampleRunZone), 1, fieldInfoKey}, {kSampleMarshMap, 1, 0},
                        {kSampleHarbourMap, 2, 0}},
                       t, error))
        return false;
    // Reached only once the image is written, so a failure leaves the caller's tables unchanged.
    tables.emplace_back(kMapTable, t);
    return true;
}

} // namespace tools
