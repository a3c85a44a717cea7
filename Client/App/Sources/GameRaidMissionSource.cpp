/*
 * Gives the raid mission controller its view of the running game, read afresh from the category-38
 * state, the category-30 state and the party manager. The source has no fields of its own, so one
 * shared object serves every caller. Indexed reads answer an entry that is not there with 0, null
 * or false instead of failing. The controller reaches the object only between the install and the
 * remove call at the end.
 */
#include "Client/App/Sources/GameRaidMissionSource.h"

#include "Client/Actor/ActorClasses.h"
#include "Client/GameState/Category30Manager.h"
#include "Client/GameState/Category38State.h"
#include "Client/GameState/FeatureStates.h"
#include "Client/GameState/GameStateTask.h"

namespace {

// Static lifetime keeps the pointer given to SetRaidMissionSource valid for as long as it is
// installed.
CGameRaidMissionSource s_Source;

const CCategory38State& State38()
{
    return g_GameStateTask.GetFeatureStates().m_Category38;
}

const CCategory30Manager& State30()
{
    return g_GameStateTask.GetFeatureStates().m_Category30;
}

} // namespace

int32_t CGameRaidMissionSource::GetApplicationState() const
{
    return State38().m_nState;
}

uint16_t CGameRaidMissionSource::GetAppliedMission() const
{
    // This is the same word GetMissionKey reads, so the two answers are equal at any moment; which
    // meaning holds depends on the message that wrote it last.
    return static_cast<uint16_t>(State38().m_nValue);
}

bool CGameRaidMissionSource::IsChoiceOpen() const
{
    return State38().m_nListComplete != 0;
}

int32_t CGameRaidMissionSource::GetSide(int index) const
{
    // Only 0 to 2 are read. An index of 3 gives 0, which a caller can't tell from a stored 0.
    return index >= 0 && index < 3 ? State38().m_anWords[index] : 0;
}

int32_t CGameRaidMissionSource::GetNoticeValue() const
{
    return State38().m_anNoticeValues[0];
}

uint16_t CGameRaidMissionSource::GetNoticeWordA() const
{
    return static_cast<uint16_t>(State38().m_anNoticeValues[1]);
}

uint16_t CGameRaidMissionSource::GetNoticeWordB() const
{
    return static_cast<uint16_t>(State38().m_anNoticeValues[2]);
}

int32_t CGameRaidMissionSource::GetMissionCount() const
{
    return static_cast<int32_t>(State38().GetListCount());
}

uint16_t CGameRaidMissionSource::GetMissionId(int32_t index) const
{
    // The sign is tested before the cast, because -1 would turn into a huge size_t. An index past
    // the end relies on GetListEntry answering null, which becomes mission id 0.
    const S_CAT38_LIST_ENTRY* entry = index >= 0 ? State38().GetListEntry(static_cast<size_t>(index)) : nullptr;
    return entry ? entry->nKey : 0;
}

const wchar_t* CGameRaidMissionSource::GetMissionName(int32_t index) const
{
    const S_CAT38_LIST_ENTRY* entry = index >= 0 ? State38().GetListEntry(static_cast<size_t>(index)) : nullptr;
    // The text belongs to the list entry, so a caller that needs it after the list changes must
    // copy it.
    return entry ? entry->szName : nullptr;
}

void CGameRaidMissionSource::GetResult(S_RAID_RESULT_BLOCK& block) const
{
    const CCategory38State& s = State38();
    // Clearing the whole block first means nothing from an earlier result stays in a reused block.
    block = S_RAID_RESULT_BLOCK();
    block.nKey = s.m_nBlockId;
    for (int i = 0; i < S_RAID_RESULT_BLOCK::kRows; ++i)
        block.anIds[i] = s.m_anBlockValues[i];
    // The first short is the duration, which shifts the values by one: anValues[0] comes from
    // short 1 and anValues[5] from short 6.
    block.nDuration = s.m_anBlockShorts[0];
    for (int i = 0; i < 6; ++i)
        block.anValues[i] = s.m_anBlockShorts[i + 1];
    // The six bytes are told apart by position alone, so this order must follow the way the state
    // stores them.
    block.nBonusA = s.m_anBlockBytes[0];
    block.nBonusB = s.m_anBlockBytes[1];
    block.nBonusC = s.m_anBlockBytes[2];
    block.nExtra = s.m_anBlockBytes[3];
    block.nPenalty = s.m_anBlockBytes[4];
    block.nGrade = s.m_anBlockBytes[5];
}

int32_t CGameRaidMissionSource::GetMatchState() const
{
    return State30().m_nPhase;
}

int32_t CGameRaidMissionSource::GetMatchMode() const
{
    return State30().m_nKind;
}

float CGameRaidMissionSource::GetRemainingTime() const
{
    return State30().m_fCountdown;
}

float CGameRaidMissionSource::GetTotalTime() const
{
    return State30().m_fTime2;
}

bool CGameRaidMissionSource::IsRaid() const
{
    CActor* own = g_GameStateTask.GetPlayer();
    const CPlayerCharacter* player = own ? AsPlayerCharacter(own) : nullptr;
    // Without an own player character the answer is false, the same as for a membership other than
    // 1.
    return player && player->GetPartyMembership() == 1;
}

bool CGameRaidMissionSource::IsRaidLeader() const
{
    return g_GameStateTask.GetPartyManager().IsPlayerRaidPartyLeader();
}

const wchar_t* CGameRaidMissionSource::GetOwnPartyHeadName() const
{
    const CPartyManager& party = g_GameStateTask.GetPartyManager();
    int row = -1;
    int place = -1;
    if (!party.GetOwnRaidPosition(row, place))
        return nullptr;
    // The own place is dropped and only the row kept, so the lookup asks for the first place of
    // the own row. From row 2, place 4 it asks for row 2, place 0, which may be the player itself;
    // nobody found there gives null.
    place = 0;
    const CPlayerCharacter* head = party.FindRaidMember(0, row, place);
    return head ? head->m_Name.text : nullptr;
}

int32_t CGameRaidMissionSource::CheckApply() const
{
    return State38().CheckRegister(g_GameStateTask.GetPartyManager());
}

int32_t CGameRaidMissionSource::GetScoreEntryCount() const
{
    return static_cast<int32_t>(State38().GetEntryCount());
}

bool CGameRaidMissionSource::GetScoreEntry(int32_t i, int32_t& key, int32_t& kind) const
{
    const S_CAT38_MEMBER_ENTRY* entry = i >= 0 ? State38().GetEntry(static_cast<size_t>(i)) : nullptr;
    // On false neither key nor kind has been written, so the caller must not use them.
    if (entry == nullptr)
        return false;
    key = entry->nId;
    kind = entry->nState;
    return true;
}

uint16_t CGameRaidMissionSource::GetMissionKey() const
{
    // Notice 152/13 of mode 3 writes the mission key into the category-38 state's value (its low
    // 16 bits); the registration replies keep the applied mission there too.
    return static_cast<uint16_t>(State38().m_nValue);
}

void InstallGameRaidMissionSource()
{
    SetRaidMissionSource(&s_Source);
}

void RemoveGameRaidMissionSource()
{
    SetRaidMissionSource(nullptr);
}
