/*
 * Supplies the destination window with points, names, fares and the own player's money. The
 * current and known points come from the category 139 flags in the game state, names and fares
 * from two data tables. It also sends one command to the HUD root panel, at most once per object.
 */
#include "Client/App/Sources/GameDestinationSource.h"

#include "Client/Actor/ActorClasses.h"
#include "Client/Base/RootTask.h"
#include "Client/Base/TaskAddresses.h"
#include "Client/Data/DataTableRegistry.h"
#include "Client/GameState/Dialogs/Category139States.h"
#include "Client/GameState/FeatureStates.h"
#include "Client/GameState/GameStateTask.h"

namespace {

constexpr int32_t kRootPanelCommand = 0x40021;

CGameDestinationSource s_Source;

} // namespace

CGameStateTask& CGameDestinationSource::Game() const
{
    // The choice is made at each call, so the static instance, built without a game state, does
    // not touch the global one during its own construction.
    return m_pGame != nullptr ? *m_pGame : g_GameStateTask;
}

const CCategory139Flags& CGameDestinationSource::Points() const
{
    return Game().GetFeatureStates().m_Category139Flags;
}

int32_t CGameDestinationSource::GetCurrentPoint() const
{
    return Points().GetCurrent();
}

bool CGameDestinationSource::IsPointKnown(int32_t point) const
{
    return Points().IsSet(point);
}

bool CGameDestinationSource::GetPointName(int32_t point, std::wstring& name) const
{
    const CDataTable* table = g_DataTableRegistry.GetTable(kCategory139NameTableId);
    // FindRow receives the address of a single integer as its key, so a table with any other
    // number of key columns must be refused first.
    if (table == nullptr || table->GetKeyColumnCount() != 1)
        return false;
    const CTableRowRef row = table->FindRow(&point);
    if (!row.IsValid())
        return false;
    name = row.GetText(0);
    return true;
}

int32_t CGameDestinationSource::GetFare(int32_t point) const
{
    const CDataTable* table = g_DataTableRegistry.GetTable(kCategory139ValueTableId);
    if (table == nullptr)
        return -1;
    const int32_t current = Points().GetCurrent();
    // The fare depends on two columns, the current point and the wanted point, so the rows are
    // scanned. With current point 3, a row of 3, 7, 500 gives 500 for point 7; the first match
    // wins. A missing table or row gives -1, which keeps it distinct from a fare of 0.
    for (uint32_t r = 0; r < table->GetRowCount(); ++r) {
        const CTableRowRef row{table, static_cast<int32_t>(r)};
        if (row.GetInt(0) == current && row.GetInt(1) == point)
            return row.GetInt(2);
    }
    return -1;
}

bool CGameDestinationSource::GetOwnMoney(int64_t& money) const
{
    // The cast gives null both for no player and for another actor type; money is then left
    // unchanged.
    const auto* player = dynamic_cast<const CLocalPlayer*>(Game().GetPlayer());
    if (player == nullptr)
        return false;
    money = static_cast<int64_t>(player->m_nMoney);
    return true;
}

void CGameDestinationSource::RequestRootPanelCommandOnce()
{
    if (m_nRootCommandSent != 0)
        return;
    if (CTaskNode* root = g_RootTask.FindTask(kTaskHudRoot))
        root->HandleMessage(S_TASK_MESSAGE(kTaskHudRoot, TASK_KIND_DATA, kRootPanelCommand));
    m_nRootCommandSent = 1;
}

void InstallGameDestinationSource()
{
    SetDestinationSource(&s_Source);
}

void RemoveGameDestinationSource()
{
    SetDestinationSource(nullptr);
}
