/*
 * Finds the name of a chat line's sender in the game state. When the id is not found, each lookup
 * returns false and leaves the caller's name buffer untouched.
 */
#include "Client/Net/Handlers/PartyRaid/PartyMemberDirectory.h"

#include "Client/Actor/ActorClasses.h"
#include "Client/GameState/GameStateTask.h"

bool CPartyMemberDirectory::FindPartyMemberName(int32_t partyMode, int32_t actorId, S_CHAR_NAME& name)
{
    // In a raid the own party's entries are the own group's: the manager keeps that group there.
    const CPartyManager& party = m_GameState.GetPartyManager();
    if (partyMode != CPartyManager::MODE_PARTY && partyMode != CPartyManager::MODE_RAID)
        return false;
    const CPlayerCharacter* member = party.FindMemberActor(actorId);
    if (!member)
        return false;
    name = member->m_Name;
    return true;
}

bool CPartyMemberDirectory::FindRaidMemberName(int32_t actorId, S_CHAR_NAME& name)
{
    const CPartyManager& party = m_GameState.GetPartyManager();
    int row = -1;
    int place = -1;
    // The raid is searched only in raid mode. The row and place are there for the call and are not
    // used afterwards.
    const CPlayerCharacter* member =
        party.GetMode() == CPartyManager::MODE_RAID ? party.FindRaidMember(actorId, row, place) : nullptr;
    if (!member)
        return false;
    name = member->m_Name;
    return true;
}

bool CPartyMemberDirectory::FindClanMemberName(int32_t actorId, wchar_t* name, int units)
{
    const S_CLAN_MEMBER* member = m_GameState.GetClanManager().FindListEntry(actorId);
    if (!member || !name || units < 1)
        return false;
    int n = 0;
    // One unit is held back for the terminator: with units 10 at most nine are copied and the zero
    // lands no later than name[9]; with units 1 the result is an empty name.
    for (; n < units - 1 && n < S_CLAN_MEMBER::kNameUnits && member->szName[n] != 0; ++n)
        name[n] = member->szName[n];
    name[n] = 0;
    return true;
}
