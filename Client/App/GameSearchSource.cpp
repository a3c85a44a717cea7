/*
 * Answers search queries from the game state and keeps no copy of its own. Mode, page and selected
 * entry are read and written in one shared record, so a value set here replaces what a notice left
 * there. Calls arrive through the pointer that the install function registers.
 */
#include "Client/App/GameSearchSource.h"

#include "Client/GameState/Dialogs/Category139States.h"
#include "Client/GameState/FeatureStates.h"
#include "Client/GameState/GameStateTask.h"
#include "Shared/StandIn/StandIn.h"

namespace {

CGameSearchSource s_Source;

// The paged text record: the index of notice 139/51 is the mode, its counter the page, and the
// value of notice 139/52 the selected entry.
CCategory139Values& Record()
{
    // Returned by reference, so the setters below change the stored record and the getters see it
    // at once.
    return g_GameStateTask.GetFeatureStates().m_Category139Values;
}

void SearchValuesStandIn()
{
    CALYXO_STAND_IN("the game state's search-allowed word and search values: not kept, searching counts as allowed");
}

} // namespace

int32_t CGameSearchSource::GetGlobalLocationCode() const
{
    return static_cast<int32_t>(g_GameStateTask.m_nOwnLocation);
}

int32_t CGameSearchSource::GetSearchAllowed() const
{
    SearchValuesStandIn();
    return 1;
}

void CGameSearchSource::ClearSearchValues()
{
    SearchValuesStandIn();
}

int32_t CGameSearchSource::GetPagedMode() const
{
    return Record().m_nIndex;
}

void CGameSearchSource::SetPagedMode(int32_t mode)
{
    Record().m_nIndex = mode;
}

int32_t CGameSearchSource::GetPageIndex() const
{
    return Record().m_nCounter;
}

void CGameSearchSource::SetPageIndex(int32_t page)
{
    Record().m_nCounter = page;
}

int32_t CGameSearchSource::GetSelectedEntry() const
{
    return Record().m_nValue;
}

void CGameSearchSource::SetSelectedEntry(int32_t id)
{
    Record().m_nValue = id;
}

void InstallGameSearchSource()
{
    SetSearchSource(&s_Source);
}

void RemoveGameSearchSource()
{
    // Only the registered pointer is cleared; the source is a static object, so nothing is freed
    // and it can be installed again.
    SetSearchSource(nullptr);
}
