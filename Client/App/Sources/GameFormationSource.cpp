/*
 * Gives the formation controllers their view of the party manager's raid grid and the own
 * character, and passes a few actions on to the target selector, the party manager and the skill
 * slots. Grid cells and single ids both end in one helper that turns an actor into a member struct
 * by way of the party source. Nothing is stored here, so answers follow the live game state. When
 * there is no own actor or no controller, the methods return a neutral value or do nothing.
 */
#include "Client/App/Sources/GameFormationSource.h"

#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/ActorWorld.h"
#include "Client/App/Services/GameHudPanels.h"
#include "Client/App/Sources/GamePartySource.h"
#include "Client/Base/TaskAddresses.h"
#include "Client/Data/SkillBook.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/UI/UIMode.h"
#include "Client/UI/Windows/SkillSlots/SkillSlotController.h"

namespace {

CGameFormationSource s_Source;

// A member as the party window sees it, with the formation window's condition indicator.
bool MemberOf(CActor* actor, S_FORMATION_MEMBER& member)
{
    // The values come from the party source rather than from the actor directly, so both windows
    // show the same level, gauges and class. A null actor, or one the party source can't find,
    // gives false before member is touched.
    S_PARTY_CHARACTER_VIEW view;
    if (!actor || !CGamePartySource().FindCharacter(actor->GetId(), view))
        return false;
    member = S_FORMATION_MEMBER();
    member.nId = view.nId;
    member.nKind = view.nKind;
    member.pName = view.pName;
    member.nRank = view.nLevel;
    member.nLocation = view.nLocation;
    member.nGauge1 = view.nGauge1;
    member.nGauge1Max = view.nGauge1Max;
    member.nGauge2 = view.nGauge2;
    member.nGauge2Max = view.nGauge2Max;
    member.nMark = view.nClass;
    const CCharacter* character = AsCharacter(actor);
    // Set as soon as one condition is present; an actor that is not a character has none.
    member.bConditionsA = character && character->m_Conditions.GetCount() > 0;
    return true;
}

// Read-only access to the manager. SetOptionFlag changes it and therefore goes through the game
// state task instead.
const CPartyManager& Party()
{
    return g_GameStateTask.GetPartyManager();
}

} // namespace

int32_t CGameFormationSource::GetPartyMode() const
{
    return Party().GetMode();
}

// Gives -1 when there is no own actor or when it is not a player character.
int32_t CGameFormationSource::GetOwnGroupMode() const
{
    CActor* own = g_GameStateTask.GetPlayer();
    const CPlayerCharacter* player = own ? AsPlayerCharacter(own) : nullptr;
    return player ? player->GetPartyMembership() : -1;
}

int32_t CGameFormationSource::GetOwnPlayerId() const
{
    CActor* own = g_GameStateTask.GetPlayer();
    return own ? own->GetId() : 0;
}

uint32_t CGameFormationSource::GetOwnLocation() const
{
    return g_GameStateTask.m_nOwnLocation;
}

int32_t CGameFormationSource::GetOwnClass() const
{
    CActor* own = g_GameStateTask.GetPlayer();
    const CCharacter* character = own ? AsCharacter(own) : nullptr;
    return character ? character->GetClassCode() : 0;
}

// The own group is the row of the raid grid; the place within the row is dropped. Outside the grid
// the answer is -1, even if the lookup has written to row.
int32_t CGameFormationSource::GetOwnGroup() const
{
    int row = -1;
    int place = -1;
    return Party().GetOwnRaidPosition(row, place) ? row : -1;
}

int32_t CGameFormationSource::GetSlotState(int row, int column) const
{
    return Party().GetRaidSlotState(row, column);
}

bool CGameFormationSource::GetMember(int row, int column, S_FORMATION_MEMBER& member) const
{
    // Rows and columns share the limit kGroups, as the grid is checked as a square. The test must
    // come before the lookup, which is given the indices directly.
    if (row < 0 || row >= CPartyManager::kGroups || column < 0 || column >= CPartyManager::kGroups)
        return false;
    // The lookup works on copies, so the checked arguments keep their values.
    int r = row;
    int c = column;
    return MemberOf(Party().FindRaidMember(0, r, c), member);
}

// Accepts the id of an actor that need not be in the raid. An unknown id comes back as a null
// actor, which MemberOf turns into false.
bool CGameFormationSource::FindCharacter(int32_t id, S_FORMATION_MEMBER& member) const
{
    return MemberOf(g_GameStateTask.FindActor(static_cast<uint32_t>(id)), member);
}

int32_t CGameFormationSource::CountRaidMembers() const
{
    return Party().GetRaidTotal();
}

int32_t CGameFormationSource::CountPresentMembers() const
{
    return Party().CountMembers();
}

int32_t CGameFormationSource::GetGroupFormation(int row) const
{
    return Party().GetGroupFormation(row);
}

const wchar_t* CGameFormationSource::GetSubject(int32_t& id, int32_t& a, int32_t& b) const
{
    return Party().GetInfo(id, a, b);
}

int32_t CGameFormationSource::GetMatchWord() const
{
    return g_GameStateTask.GetFeatureStates().m_Category30.m_nPhase;
}

int32_t CGameFormationSource::GetUIMode() const
{
    return CUIMode::Get().GetMode();
}

// Passes the chosen target to the skill slot controller, which holds the pending skill. Without
// that controller the choice is dropped.
void CGameFormationSource::ApplyPendingSkill(int32_t id)
{
    if (CSkillSlotController* slots = FindSkillSlotController())
        slots->OnTargetChosen(id);
}

void CGameFormationSource::SelectTarget(int32_t id)
{
    g_GameStateTask.m_TargetSelector.SelectById(id);
}

void CGameFormationSource::SetOptionFlag(int32_t on)
{
    g_GameStateTask.GetPartyManager().SetRefuseInvitations(on);
}

bool CGameFormationSource::GetSkillCooldown(int32_t skillId, float& time, float& length) const
{
    // Cleared first, so a caller that ignores the result sees 0 for both instead of old values.
    time = 0.0f;
    length = 0.0f;
    // Id 0 means no skill and skips the search. Only skills in the own skill book are found;
    // others report false.
    const CSkillRecord* skill = skillId != 0 ? GetActorWorld().FindOwnSkill(skillId) : nullptr;
    if (!skill)
        return false;
    time = skill->GetCol1WithBonus();
    length = skill->GetLevelEntry(1).fCountdown;
    return true;
}

const CSkillRecord* CGameFormationSource::FindOwnSkill(int32_t skillId) const
{
    return skillId != 0 ? GetActorWorld().FindOwnSkill(skillId) : nullptr;
}

bool CGameFormationSource::IsHudPanelVisible(int index) const
{
    // The formation window's six check boxes mirror the HUD panels that follow one another from
    // the first formation panel.
    constexpr int kPanels = 6;
    // The panel ids are consecutive, so index 2 asks for the first id plus 2. The range test keeps
    // index 6 from reporting on a panel outside this group.
    return index >= 0 && index < kPanels &&
           CGameHudPanels::IsPanelShown(kTaskHudFormationPanels.nId + index);
}

void InstallGameFormationSource()
{
    SetFormationSource(&s_Source);
}

void RemoveGameFormationSource()
{
    SetFormationSource(nullptr);
}
