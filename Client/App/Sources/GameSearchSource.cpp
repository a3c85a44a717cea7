#include "Client/App/Sources/GameSearchSource.h"

#include "Client/GameState/Category31State.h"
#include "Client/GameState/Dialogs/Category139States.h"
#include "Client/GameState/FeatureStates.h"
#include "Client/GameState/GameStateTask.h"

namespace {

CGameSearchSource s_Source;

// The paged text record: the index of notice 139/51 is the mode, its counter the page, and the
// value of notice 139/52 the selected entry.
CCategory139Values& Record()
{
    return g_GameStateTask.GetFeatureStates().m_Category139Values;
}

} // namespace

int32_t CGameSearchSource::GetGlobalLocationCode() const
{
    return static_cast<int32_t>(g_GameStateTask.m_nOwnLocation);
}

int32_t CGameSearchSource::GetSearchAllowed() const
{
    // The location list's finished word: the router clears it when it sends the search request
    // (31/2), and the list sets it again once its fetch ends or fails.
    return g_GameStateTask.GetFeatureStates().m_Category31.m_nFinished;
}

void CGameSearchSource::ClearSearchValues()
{
    for (int32_t& value : g_GameStateTask.m_anSearchValues)
        value = 0;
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
    SetSearchSource(nullptr);
}
