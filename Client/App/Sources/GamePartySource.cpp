/*
 * Gives the party controller its view of the party manager, the characters around it and the
 * current target. Party and raid questions go straight to the manager, while the three character
 * lookups, by id, by name and by target, find an actor and let ViewOf turn it into a view record.
 * The view is a copy except for its name pointer, which leads into the character and must not
 * outlive it. SelectTarget is the one method here that acts on the game state.
 */
#include "Client/App/Sources/GamePartySource.h"

#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/ActorIds.h"
#include "Client/App/Services/GameMapNames.h"
#include "Client/GameState/GameStateTask.h"

namespace {

CGamePartySource s_Source;

// Accepts a null actor, so callers can pass a lookup's result on unchecked. For null or an actor
// that is no character it returns false and leaves the caller's view as it was.
bool ViewOf(CActor* actor, S_PARTY_CHARACTER_VIEW& view)
{
    CCharacter* character = actor ? AsCharacter(actor) : nullptr;
    if (!character)
        return false;
    // Resets the whole record first, so a reused view keeps nothing from the character it showed
    // before.
    view = S_PARTY_CHARACTER_VIEW();
    view.nId = character->GetId();
    view.nKind = character->GetKind();
    view.pName = character->m_Name.text;
    view.nLocation = character->m_nLocationCode;
    view.nGauge1 = character->m_nGauge1;
    view.nGauge1Max = character->m_nGauge1Max;
    view.nGauge2 = character->m_nGauge2;
    view.nGauge2Max = character->m_nGauge2Max;
    view.nClass = character->GetClassCode();
    view.bDetailsLoaded = character->AreDetailsLoaded();
    // The level is held by player characters; for other characters nLevel keeps the default from
    // the reset above.
    if (const CPlayerCharacter* player = AsPlayerCharacter(actor))
        view.nLevel = player->m_nLevel;
    return true;
}

} // namespace

int32_t CGamePartySource::GetPartyMode() const
{
    return g_GameStateTask.GetPartyManager().GetMode();
}

int32_t CGamePartySource::GetOwnGroupMode() const
{
    CActor* own = g_GameStateTask.GetPlayer();
    const CPlayerCharacter* player = own ? AsPlayerCharacter(own) : nullptr;
    // -1 reports that there is no own player character to ask.
    return player ? player->GetPartyMembership() : -1;
}

int32_t CGamePartySource::GetOwnPlayerId() const
{
    return static_cast<int32_t>(g_GameStateTask.GetOwnPlayerId());
}

// Reads the location kept by the game state itself, so it gives an answer even without an own
// actor.
uint32_t CGamePartySource::GetOwnLocation() const
{
    return g_GameStateTask.m_nOwnLocation;
}

int32_t CGamePartySource::GetPartySlotId(int slot) const
{
    return g_GameStateTask.GetPartyManager().GetMemberId(slot);
}

int CGamePartySource::CountPartyMembers() const
{
    return g_GameStateTask.GetPartyManager().CountMembers();
}

bool CGamePartySource::GetOwnRaidPosition(int& row, int& column) const
{
    return g_GameStateTask.GetPartyManager().GetOwnRaidPosition(row, column);
}

int32_t CGamePartySource::GetRaidSlotId(int row, int column) const
{
    return g_GameStateTask.GetPartyManager().GetGridMemberId(row, column);
}

int32_t CGamePartySource::GetRaidSlotState(int row, int column) const
{
    return g_GameStateTask.GetPartyManager().GetRaidSlotState(row, column);
}

bool CGamePartySource::IsPlayerRaidPartyLeader() const
{
    return g_GameStateTask.GetPartyManager().IsPlayerRaidPartyLeader();
}

bool CGamePartySource::FindCharacter(int32_t id, S_PARTY_CHARACTER_VIEW& view) const
{
    return ViewOf(g_GameStateTask.FindActor(static_cast<uint32_t>(id)), view);
}

int32_t CGamePartySource::GetConditionSkill(int32_t id, int32_t index) const
{
    CCharacter* character = AsCharacter(g_GameStateTask.FindActor(static_cast<uint32_t>(id)));
    // With 3 conditions the indices 0 to 2 pass and 3 gives 0, so a caller can't read past the
    // list.
    if (character == nullptr || index < 0 || index >= character->m_Conditions.GetCount())
        return 0;
    const S_CONDITION* entry = character->m_Conditions.GetEntry(index);
    return entry != nullptr ? static_cast<int32_t>(entry->nSkillId) : 0;
}

bool CGamePartySource::FindCharacterByName(const wchar_t* name, S_PARTY_CHARACTER_VIEW& view) const
{
    if (!name)
        return false;
    // Walks the whole actor map until a name matches. The first match decides: if that actor is no
    // character the answer is false, and the search does not go on to another actor of the same
    // name.
    for (const auto& entry : g_GameStateTask.GetActorMap())
        if (entry.second && entry.second->HasName(name))
            return ViewOf(entry.second, view);
    return false;
}

bool CGamePartySource::GetTargetCharacter(S_PARTY_CHARACTER_VIEW& view) const
{
    const int32_t id = g_GameStateTask.m_CurrentTarget.nId;
    // Target id 0 means no target and ends the test before the actor lookup.
    return id != 0 && ViewOf(g_GameStateTask.FindActor(static_cast<uint32_t>(id)), view);
}

const wchar_t* CGamePartySource::GetSubject(int32_t& id, int32_t& code) const
{
    const CPartyManager& party = g_GameStateTask.GetPartyManager();
    // Takes GetInfo's third output, which the controller's interface has no place for.
    int32_t b = 0;
    return party.GetInfo(id, code, b);
}

void CGamePartySource::SelectTarget(int32_t id)
{
    g_GameStateTask.m_TargetSelector.SelectById(id);
}

void InstallGamePartySource()
{
    SetPartyControllerSource(&s_Source);
}

void RemoveGamePartySource()
{
    SetPartyControllerSource(nullptr);
}

bool CGamePartySource::GetMapName(uint32_t map, wchar_t* name, int units) const
{
    return FindMapName(static_cast<int32_t>(map), name, units);
}
