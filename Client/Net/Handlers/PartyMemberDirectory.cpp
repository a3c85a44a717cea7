/*
 * Names the sender of a party chat line from the party manager's member actors; modes other than
 * MODE_PARTY go to the base directory, and an unknown id leaves name untouched.
 */
#include "Client/Net/Handlers/PartyMemberDirectory.h"

#include "Client/Actor/ActorClasses.h"
#include "Client/GameState/GameStateTask.h"

bool CPartyMemberDirectory::FindPartyMemberName(int32_t partyMode, int32_t actorId, S_CHAR_NAME& name)
{
    if (partyMode != CPartyManager::MODE_PARTY)
        return IChatMemberDirectory::FindPartyMemberName(partyMode, actorId, name);
    const CPlayerCharacter* member = m_GameState.GetPartyManager().FindMemberActor(actorId);
    if (!member)
        return false;
    name = member->m_Name;
    return true;
}
