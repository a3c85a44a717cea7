/*
 * Answers the match controller's questions from the live game state and passes its picture and
 * music requests on. Nothing is cached: each getter reads the category-30, 33 or 38 state or the
 * own player again, so two calls in a row can see different moments. Ids stored in those states
 * are translated by MapId before an actor is looked up, which FindMapped does for the named actor,
 * the group's target and names by id. A missing actor or an index out of range gives 0, false,
 * null or a default view instead of an error.
 */
#include "Client/App/Sources/GameMatchSource.h"

#include "Client/App/FullScreenImage.h"
#include "Client/Actor/ActorClasses.h"
#include "Client/Base/RunDriverOutput.h"
#include "Client/GameState/Category30Manager.h"
#include "Client/GameState/Category33State.h"
#include "Client/GameState/Category38State.h"
#include "Client/GameState/FeatureStates.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/Sound/SoundManager.h"

namespace {

CGameMatchSource s_Source;

const CCategory30Manager& Match()
{
    return g_GameStateTask.GetFeatureStates().m_Category30;
}

const CCategory33State& Group()
{
    return g_GameStateTask.GetFeatureStates().m_Category33;
}

// Id 0 means no actor and is answered before any mapping or lookup; callers must still expect null
// for other ids, as the actor may not be present.
CActor* FindMapped(int32_t id)
{
    return id != 0 ? g_GameStateTask.FindActor(g_GameStateTask.MapId(static_cast<uint32_t>(id))) : nullptr;
}

} // namespace

int32_t CGameMatchSource::GetMatchState() const
{
    return Match().m_nPhase;
}

int32_t CGameMatchSource::GetMode() const
{
    return Match().m_nKind;
}

float CGameMatchSource::GetRemainingTime() const
{
    return Match().m_fCountdown;
}

float CGameMatchSource::GetTotalTime() const
{
    return Match().m_fTime2;
}

// Index 0 and 1 pick the two numbers of the pair; any other index gives 0, which a caller can't
// tell from a real count of 0.
int32_t CGameMatchSource::GetCount(int index) const
{
    return index == 0 ? Match().m_nPair1 : index == 1 ? Match().m_nPair2 : 0;
}

// Notice 152/19 stores the result as (kind, key).
int32_t CGameMatchSource::GetResultKey() const
{
    return Match().m_nValue2;
}

int32_t CGameMatchSource::GetResultKind() const
{
    return Match().m_nValue1;
}

// Notice 152/15's first value, which the record's resets keep.
int32_t CGameMatchSource::GetStartValue() const
{
    return Match().m_nValue3;
}

int32_t CGameMatchSource::GetMatchByte(int index) const
{
    return index == 0 ? Match().m_nFlag1 : index == 1 ? Match().m_nFlag2 : 0;
}

const wchar_t* CGameMatchSource::GetMatchName() const
{
    return Match().GetName();
}

// The second name is that of side 0, not another name of the match itself.
const wchar_t* CGameMatchSource::GetSecondName() const
{
    return Match().GetSideName(0);
}

S_MATCH_SIDE_VIEW CGameMatchSource::GetSide(int index) const
{
    S_MATCH_SIDE_VIEW view;
    // Checked before the array is read, since only sides 0 and 1 are served; other indices get the
    // default view.
    if (index < 0 || index > 1)
        return view;
    const S_MATCH_SIDE& side = Match().m_aSides[index];
    view.nId = side.nValue;
    view.nScore = side.nS1;
    view.nSecond = side.nS2;
    return view;
}

// This count comes from the category-38 state, not from the match record that the other match
// getters read.
int32_t CGameMatchSource::GetMode3Count() const
{
    return g_GameStateTask.GetFeatureStates().m_Category38.m_anNoticeValues[3];
}

// The event is copied by value, so the caller's view stays as it was when the record's event
// changes later.
S_MATCH_EVENT_VIEW CGameMatchSource::GetEvent() const
{
    const S_MATCH_EVENT& event = Match().m_Event;
    S_MATCH_EVENT_VIEW view;
    view.nCode = event.nKind;
    view.anValues[0] = event.nE1;
    view.anValues[1] = event.nE2;
    view.anValues[2] = event.nE3;
    view.anValues[3] = event.nE4;
    return view;
}

// The pointer leads into the actor's own name, so it must not be kept beyond the actor; it is null
// when the subject has no actor.
const wchar_t* CGameMatchSource::GetNamedActorName() const
{
    const CActor* actor = FindMapped(Match().m_nSubjectId);
    return actor ? actor->m_Name.text : nullptr;
}

bool CGameMatchSource::IsNamedActorKind4() const
{
    CActor* actor = FindMapped(Match().m_nSubjectId);
    return actor != nullptr && AsActorKind4(actor) != nullptr;
}

// 0 is returned for a missing actor as well as for a stored value of 0.
int32_t CGameMatchSource::GetNamedActorSide() const
{
    const CActor* actor = FindMapped(Match().m_nSubjectId);
    return actor ? actor->m_nSecondVariant : 0;
}

bool CGameMatchSource::HasOwnActor() const
{
    return g_GameStateTask.GetPlayer() != nullptr;
}

int32_t CGameMatchSource::GetOwnId() const
{
    const CActor* own = g_GameStateTask.GetPlayer();
    return own ? own->GetId() : 0;
}

// Reads m_nSecondVariant, the same field as GetNamedActorSide, so the two results can be compared.
int32_t CGameMatchSource::GetOwnSide() const
{
    const CActor* own = g_GameStateTask.GetPlayer();
    return own ? own->m_nSecondVariant : 0;
}

uint32_t CGameMatchSource::GetOwnStatus() const
{
    CActor* own = g_GameStateTask.GetPlayer();
    // The state word belongs to characters, so the own actor is converted first; with no actor, or
    // one that is no character, the status is 0.
    const CCharacter* character = own ? AsCharacter(own) : nullptr;
    return character ? character->m_nStateWord : 0;
}

int32_t CGameMatchSource::GetEntryStateWord() const
{
    return g_GameStateTask.GetFeatureStates().m_Category30Session.m_nState;
}

// The group is the seated object the own player occupies: its occupant leads, its seats are the
// members and its phase is the group status.
int32_t CGameMatchSource::GetGroupWord() const
{
    return Group().m_nActive;
}

int32_t CGameMatchSource::GetGroupStatus() const
{
    // The phase counts only while the group word is set; with m_nActive at 0 a phase still held in
    // the state is reported as 0.
    return Group().m_nActive != 0 ? Group().m_nPhase : 0;
}

float CGameMatchSource::GetGroupSeconds() const
{
    return static_cast<float>(Group().m_nPhaseA);
}

float CGameMatchSource::GetGroupMaximum() const
{
    return static_cast<float>(Group().m_nPhaseB);
}

int32_t CGameMatchSource::GetGroupLeader() const
{
    // The occupant's id is returned in mapped form, the form FindActor takes.
    return static_cast<int32_t>(g_GameStateTask.MapId(static_cast<uint32_t>(Group().m_nOccupantId)));
}

int32_t CGameMatchSource::GetGroupMemberId(int index) const
{
    // Seats run from 0 to 4, so index 5 already gives 0 and never reaches the seat lookup.
    if (index < 0 || index >= 5)
        return 0;
    return static_cast<int32_t>(g_GameStateTask.MapId(static_cast<uint32_t>(Group().GetSeatOccupant(index))));
}

int32_t CGameMatchSource::GetGroupMemberCount() const
{
    return Group().CountOccupants();
}

bool CGameMatchSource::IsGroupTargetKind13() const
{
    const CActor* actor = FindMapped(Group().m_nObjectId);
    return actor != nullptr && actor->GetKind() == 13;
}

float CGameMatchSource::GetGroupFloat(int index) const
{
    const CCategory33State& group = Group();
    // Indices 0, 1 and 2 choose three separate fields; anything else gives 0.0.
    return index == 0 ? group.m_fTime1 : index == 1 ? group.m_fTime2 : index == 2 ? group.m_fValue4 : 0.0f;
}

// Takes an id as the game state stores it, because FindMapped does the mapping; the ids from
// GetGroupLeader and GetGroupMemberId have been mapped already.
const wchar_t* CGameMatchSource::FindActorName(int32_t id) const
{
    const CActor* actor = FindMapped(id);
    return actor ? actor->m_Name.text : nullptr;
}

void CGameMatchSource::ShowScreenImage(int32_t imageId)
{
    // A picture that could not be shown returns here, so no line is printed for it.
    if (!ShowFullScreenUIImage(imageId))
        return;
    // The benchmark's driver takes its screenshots of the match's pictures on this line.
    PrintRunDriverLine("match picture %d\n", static_cast<int>(imageId));
}

void CGameMatchSource::PlayMusic(int32_t track)
{
    g_SoundManager.PlaySlot3Music(static_cast<uint32_t>(track));
}

void CGameMatchSource::PlayMusicLocked(int32_t track)
{
    // The manager's wrapper enters its lock only when it has one and leaves it before returning.
    PlayMusic(track);
}

void InstallGameMatchSource()
{
    SetMatchControllerSource(&s_Source);
}

void RemoveGameMatchSource()
{
    // Clears the controller's pointer; the static source object itself stays alive and can be
    // installed again.
    SetMatchControllerSource(nullptr);
}
