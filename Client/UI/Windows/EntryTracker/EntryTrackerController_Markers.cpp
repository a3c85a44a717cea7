/*
 * Puts the focused entry's targets on the field map's boards and announces the maps concerned.
 * MarkTargets clears the boards, looks up the step row for the entry's step and group, and hands
 * each target column to PlaceTargetMarkers, which builds the markers and gives back a map id. The
 * ids are gathered without repeats and become information lines at the end. Nothing is remembered
 * between runs: entry, tables and boards are read afresh, so the clearing has to come before the
 * placing or old markers would stay beside the new ones.
 */
#include "Client/UI/Windows/EntryTracker/EntryTrackerController.h"

#include "Client/Data/DataTableRegistry.h"
#include "Client/UI/Windows/KeyedTableRow.h"
#include "Client/Data/TextTables.h"
#include "Client/UI/Draw/TextFormatter.h"
#include "Client/UI/Windows/EntryTracker/EntryTrackerSource.h"
#include "Client/UI/Windows/FieldMap/FieldMapController.h"
#include "Client/UI/Windows/FieldMap/MapBoard.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <vector>

// The focused entry's targets on the field map's boards: one board per row of the map-info
// table, each target placed from its row of the target table at its world position.

namespace {

constexpr uint32_t kMapInfoTable = 0x6B059D58u;
constexpr uint32_t kStepTable = 0x8B97EB24u;
constexpr uint32_t kTargetTable = 0x24309DC2u;
constexpr uint32_t kPlaceTable = 0x6B09FF94u;
constexpr uint32_t kTargetNameTable = 0xEEE48BE5u;
constexpr uint32_t kMapNameTable = 0xCDA78613u;
constexpr int kMapAnnounceText = 1368;
constexpr int kInfoKind = 1;
constexpr int32_t kTargetMarkerType = 5;
constexpr int kMaxAnnouncedMaps = 16;
constexpr int kFirstTargetColumn = 2;
constexpr int kLastTargetColumn = 17;
constexpr int kLineUnits = 512;

// The position depends on the map's own origin, so a target shown on two boards needs a marker
// built for each. Null when the allocation fails, which the caller has to check.
std::unique_ptr<CMarkerEntry> MakeMarker(const CFieldMapController& map, int32_t mapId, const CTableRowRef& target,
                                         const std::wstring& name)
{
    std::unique_ptr<CMarkerEntry> marker(new (std::nothrow) CMarkerEntry());
    if (!marker)
        return marker;
    marker->Reset();
    S_MAP_INFO info;
    map.GetMapInfo(mapId, info);
    // The table keeps world positions in thousandths, as the boards' fixed objects read them.
    const float x = static_cast<float>(target.GetInt(3)) / 1000.0f - info.fOriginX;
    // The cast comes before the division to keep the fraction: 125500 with an origin of 100 gives
    // 25.5.
    const float z = static_cast<float>(target.GetInt(4)) / 1000.0f - info.fOriginZ;
    const CUIPoint position = map.WorldToMap(info, x, z);
    marker->SetPosition(position.GetPixelX(), position.GetPixelY(), false);
    marker->SetKind(static_cast<uint8_t>(target.GetInt(2)));
    marker->SetType(kTargetMarkerType);
    marker->SetName(name.c_str());
    return marker;
}

} // namespace

int32_t CEntryTrackerController::PlaceTargetMarkers(int32_t targetKey)
{
    CFieldMapController* map = FindFieldMapController();
    const CTableRowRef target = FindKeyedTableRow(kTargetTable, targetKey);
    if (map == nullptr || !target.IsValid())
        return 0;
    const CTableRowRef place = FindKeyedTableRow(kPlaceTable, target.GetInt(0));
    if (!place.IsValid())
        return 0;
    const int32_t firstId = place.GetInt(6);
    const int32_t secondId = target.GetInt(1);
    CMapBoard* first = map->FindBoard(firstId);
    if (first == nullptr)
        return 0;
    // With equal ids this stays null, so one board doesn't get the same target twice.
    CMapBoard* second = secondId != firstId ? map->FindBoard(secondId) : nullptr;
    const CTableRowRef nameRow = FindKeyedTableRow(kTargetNameTable, targetKey);
    // A target without a name row is still placed, with an empty name.
    const std::wstring name = nameRow.IsValid() ? nameRow.GetText(0) : std::wstring();
    // Both markers are built before either is added, so a failed allocation leaves the boards as
    // they were.
    std::unique_ptr<CMarkerEntry> firstMarker = MakeMarker(*map, firstId, target, name);
    std::unique_ptr<CMarkerEntry> secondMarker = second != nullptr ? MakeMarker(*map, secondId, target, name) : nullptr;
    if (!firstMarker || (second != nullptr && !secondMarker))
        return 0;
    // A marker a board refuses is freed with its pointer; one it takes belongs to the board.
    if (!first->AddObject(std::move(firstMarker)))
        return 0;
    if (second != nullptr && !second->AddObject(std::move(secondMarker)))
        return 0;
    // This is the map in the target's own row, returned even if it has no board; the place row's
    // map isn't reported.
    return secondId;
}

void CEntryTrackerController::MarkTargets()
{
    CFieldMapController* map = FindFieldMapController();
    if (map == nullptr)
        return;
    const CDataTable* maps = g_DataTableRegistry.GetTable(kMapInfoTable);
    // The single key column is read as the map id, so a table keyed otherwise is passed over.
    if (maps != nullptr && maps->GetKeyColumnCount() == 1)
        for (uint32_t r = 0; r < maps->GetRowCount(); ++r)
            if (CMapBoard* board = map->FindBoard(maps->GetKey(r, 0)))
                board->ClearAddedObjects();
    IEntryTrackerSource& source = GetEntryTrackerSource();
    const int32_t focused = source.GetFocusedEntry();
    S_TRACKED_ENTRY entry;
    // Leaving only after the clearing means that losing the focus also removes the markers.
    if (focused == 0 || !source.GetEntry(focused, entry))
        return;
    const CDataTable* steps = g_DataTableRegistry.GetTable(kStepTable);
    if (steps == nullptr)
        return;
    CTableRowRef step;
    // The first row matching both step and group wins.
    for (uint32_t r = 0; r < steps->GetRowCount(); ++r) {
        const CTableRowRef row{steps, static_cast<int32_t>(r)};
        if (row.GetInt(0) == entry.nStep && row.GetInt(1) == entry.nGroup) {
            step = row;
            break;
        }
    }
    if (!step.IsValid())
        return;
    std::vector<int32_t> announced;
    for (int column = kFirstTargetColumn; column <= kLastTargetColumn; ++column) {
        const int32_t mapId = PlaceTargetMarkers(step.GetInt(column));
        // Map ids 12, 0, 12, 30 leave 12 and 30 to announce; a repeated map still gets its
        // markers, since placing comes before this test.
        if (mapId != 0 && static_cast<int>(announced.size()) < kMaxAnnouncedMaps &&
            std::find(announced.begin(), announced.end(), mapId) == announced.end())
            announced.push_back(mapId);
    }
    const wchar_t* format = GetText3(kMapAnnounceText);
    for (int32_t mapId : announced) {
        const CTableRowRef name = FindKeyedTableRow(kMapNameTable, mapId);
        if (!name.IsValid() || format == nullptr)
            continue;
        wchar_t line[kLineUnits];
        FormatText(line, format, name.GetText(0).c_str());
        ShowInfo(line, kInfoKind);
    }
}
