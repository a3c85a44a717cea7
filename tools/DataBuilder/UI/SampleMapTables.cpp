#include "tools/DataBuilder/UI/SampleMapTables.h"

#include "tools/DataBuilder/World/SampleField.h"
#include "tools/DataBuilder/World/SampleField998.h"
#include "tools/DataBuilder/Runs/SampleEntryTracker.h"
#include "tools/DataBuilder/Runs/SampleLocations.h"
#include "tools/DataBuilder/Runs/SampleMatchMap.h"
#include "tools/DataBuilder/Runs/SampleParty.h"
#include "tools/DataWriters/Tables/EntryInfoTableWriter.h"
#include "tools/DataWriters/Tables/MapBoardTableWriters.h"

namespace tools {

namespace {

constexpr int32_t kFieldMapOriginX = kSampleFieldMapOriginX, kFieldMapOriginZ = kSampleFieldMapOriginZ;
constexpr int32_t kFieldMapSize = kSampleFieldMapSize;
constexpr int32_t kFieldMapInfoKey = 1;
constexpr int32_t kFieldMapImage = kSampleFieldMapImage;

int32_t Thousandths(float units) { return static_cast<int32_t>(units * 1000.0f); }

} // namespace

bool AddSampleMapTables(std::vector<std::pair<uint32_t, std::vector<uint8_t>>>& tables, std::string& error)
{
    std::vector<uint8_t> t;
    // The mission's map row names its picture by icon code: the same valley in the same frame.
    if (!WriteMapInfoTable({{kFieldMapInfoKey, kFieldMapImage, kFieldMapOriginX / 100, kFieldMapOriginZ / 100,
                             kFieldMapSize / 100, kFieldMapSize / 100},
                            {kSampleMissionKey, kSampleMissionMapIconCode, kFieldMapOriginX / 100,
                             kFieldMapOriginZ / 100, kFieldMapSize / 100, kFieldMapSize / 100}},
                           t, error))
        return false;
    tables.emplace_back(0x6B059D58u, t);
    // The field map's title names the map the own character stands on; the mission key's row is
    // the mission's short code.
    if (!WriteMapObjectNameTable({{static_cast<int32_t>(kSampleRunZone), u"Valley"}, {kSampleMissionKey, u"RIDGE-40"}},
                                 t, error))
        return false;
    tables.emplace_back(0xCDA78613u, t);
    if (!AddSampleMapTable(tables, kFieldMapInfoKey, error))
        return false;
    // Three objects on field 1's board: the village square's place label (kind 3), the ferry on
    // the lake shore named from the second-name table, and a row the loader skips.
    if (!WriteMapObjectTable({{501, kFieldMapInfoKey, 3, Thousandths(kSampleVillageX), Thousandths(kSampleVillageZ), 0, 0},
                              {502, kFieldMapInfoKey, 0, Thousandths(kSampleLakeX), Thousandths(kSampleLakeZ), 0, 1},
                              {503, kFieldMapInfoKey, 3, Thousandths(kSampleHillX), Thousandths(kSampleHillZ), 1, 0},
                              // The errands' target: a skipped row, so only the entry tracker marks it.
                              {kSampleEntryTargetKey, kFieldMapInfoKey, 3, Thousandths(kSampleLakeX),
                               Thousandths(kSampleVillageZ), 1, 0}},
                             t, error))
        return false;
    tables.emplace_back(0x24309DC2u, t);
    if (!WriteMapObjectNameTable({{kSampleEntryTargetKey, u"Harbour crates"}, {501, u"Village square"}, {503, u"North hill"}},
                                 t, error))
        return false;
    tables.emplace_back(0xEEE48BE5u, t);
    // Besides the ferry's second name, the name of the runs' map outside any named sub-area.
    if (!WriteMapSecondNameTable({{502, 1, u"Lake ferry"}, {static_cast<int32_t>(kSampleRunZone), 0, u"the valley"}}, t,
                                 error))
        return false;
    tables.emplace_back(0x68B9323Au, t);
    if (!WriteMapPriorityTable({{3, 10}}, t, error))
        return false;
    tables.emplace_back(0x8F2E8127u, t);
    if (!WriteEntryInfoTable({{1, u"Village square", u"The open square in the middle of the village, where the market "
                                                       u"stalls stand on fair days."},
                              {2, u"Lake ferry", u"A flat boat that crosses the lake south-west of the village."}},
                             t, error))
        return false;
    tables.emplace_back(0x258D17E7u, t);
    // The map names by map number, as the friend and party windows show where someone stands:
    // map 5 is the harbour the first run's friends stand in, the second run's far party member
    // starts on the marsh and moves to the ridge, and the account's characters were last in the
    // terrace garden; other maps have no row.
    if (!WriteMapObjectNameTable({{static_cast<int32_t>(kSampleFarMemberLocation >> 20), u"Eastern marsh"},
                                  {static_cast<int32_t>(kSampleFarMemberMovedLocation >> 20), u"Pine ridge"},
                                  {5, u"North harbour"},
                                  {static_cast<int32_t>(kSampleSelectCharacterLocation >> 20), u"Terrace garden"}},
                                 t, error))
        return false;
    tables.emplace_back(0x53F040C7u, t);
    return true;
}

} // namespace tools
