/*
 * Rebuilds the offered missions in one pass over the mission table, keeping table order. A changed
 * filter takes effect only at the next Rebuild.
 */
#include "Client/UI/Windows/RaidMission/MatchingRowSource.h"

#include "Client/Data/DataTableRegistry.h"
#include "Client/Data/MissionTableIds.h"
#include "Client/UI/Windows/PlayerStatus/PlayerStatusController.h"

namespace {

// The own player's badge class (its low byte); 0 without a character.
int32_t OwnBadgeClass()
{
    auto* status =
        dynamic_cast<CPlayerStatusController*>(g_UIControllerManager.GetController(CPlayerStatusController::kId));
    return status != nullptr ? status->GetPlayerByte48() : 0;
}

} // namespace

void CMatchingRowSource::Rebuild()
{
    // Cleared before the table check, so a missing table leaves an empty list and not the previous
    // records.
    m_Records.clear();
    const CDataTable* table = g_DataTableRegistry.GetTable(kMissionTableId);
    if (table == nullptr)
        return;
    const int32_t badge = OwnBadgeClass();
    for (uint32_t r = 0; r < table->GetRowCount(); ++r) {
        const CTableRowRef row{table, static_cast<int32_t>(r)};
        if (row.GetInt(2) != kMatchingKind)
            continue;
        if (row.GetInt(12) != badge && row.GetInt(13) != badge && row.GetInt(14) != badge)
            continue;
        if (m_nFilter != 0 && row.GetInt(4) != m_nFilter)
            continue;
        // The values are matched to the fields by position, so this order must follow the
        // declaration of S_MATCH_RECORD.
        m_Records.push_back(S_MATCH_RECORD{table->GetKey(r, 0), row.GetByte(5), row.GetInt(11), row.GetInt(10),
                                           row.GetInt(9), row.GetInt(7), row.GetInt(4)});
    }
}
