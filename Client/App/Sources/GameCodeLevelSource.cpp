/*
 * Gives the code-level controllers read access to the own player's codes and to the inventory. The
 * player is looked up again on each call, and without one the player getters answer 0 or false, so
 * callers can poll before a player exists. Equipment values and the last changed slot come from
 * the inventory and do not need the player.
 */
#include "Client/App/Sources/GameCodeLevelSource.h"

#include "Client/Actor/ActorClasses.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/GameState/Items/Inventory.h"

namespace {

CGameCodeLevelSource s_Source;

// Null both when there is no own actor and when that actor is not a local player.
CLocalPlayer* Player()
{
    CActor* own = g_GameStateTask.GetPlayer();
    return own ? AsLocalPlayer(own) : nullptr;
}

} // namespace

bool CGameCodeLevelSource::HasPlayer()
{
    return Player() != nullptr;
}

int32_t CGameCodeLevelSource::GetCurrentCode()
{
    CLocalPlayer* player = Player();
    return player ? player->m_nCurrentCode : 0;
}

int32_t CGameCodeLevelSource::GetFirstGroupCode()
{
    CLocalPlayer* player = Player();
    return player ? player->m_nFirstGroupCode : 0;
}

int32_t CGameCodeLevelSource::GetCodeValue(int32_t code)
{
    CLocalPlayer* player = Player();
    return player ? player->GetCodeByte(code) : 0;
}

int32_t CGameCodeLevelSource::GetCodeProgress(int32_t code)
{
    CLocalPlayer* player = Player();
    const int32_t entry = MapCategoryCode(code);
    // A negative entry means the code has no place in the value array, so it must be ruled out
    // before indexing.
    return player && entry >= 0 ? player->m_anCodeValues[entry] : 0;
}

bool CGameCodeLevelSource::IsCodeAvailable(int32_t code)
{
    CLocalPlayer* player = Player();
    if (!player)
        return false;
    // Two separate code ranges lead to two flag arrays, each indexed from the start of its range:
    // code 53 reads m_anBytes7[2] and code 103 reads m_anBytes5[2]. Codes outside both ranges are
    // not available.
    if (code >= 51 && code <= 57)
        return player->m_anBytes7[code - 51] != 0;
    if (code >= 101 && code <= 105)
        return player->m_anBytes5[code - 101] != 0;
    return false;
}

bool CGameCodeLevelSource::GetEquipmentValues(int32_t slot, int32_t& current, int32_t& maximum)
{
    // Cleared before the tests, so a caller that ignores a false result still reads 0 for both
    // values.
    current = maximum = 0;
    if (slot < 0 || slot > 10)
        return false;
    const S_ITEM_SLOT& s = g_GameStateTask.GetInventory().GetSlot(slot);
    // A slot counts as filled only with both a count and an item; the item pointer is used right
    // after this.
    if (s.nCount == 0 || !s.pItem)
        return false;
    current = s.pItem->GetCondition();
    maximum = s.pItem->GetMaxCondition();
    return true;
}

int32_t CGameCodeLevelSource::GetChangedInventorySlot()
{
    return g_GameStateTask.GetInventory().m_nLastChangedSlot;
}

int32_t CGameCodeLevelSource::GetCounter(int32_t n)
{
    // The 25 counters are the own player's code table (notice 129/57 fills it); numbers outside
    // 1..25 read 0.
    CLocalPlayer* player = Player();
    return player ? player->GetCodeTableByte(n) : 0;
}

void InstallGameCodeLevelSource()
{
    SetCodeLevelSource(&s_Source);
}

void RemoveGameCodeLevelSource()
{
    SetCodeLevelSource(nullptr);
}
