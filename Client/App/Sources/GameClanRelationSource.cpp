/*
 * Feeds the clan relation controller and its windows from the live game state. The getters and
 * checks forward to the relation state, which is fetched again from the global game state task on
 * each call, so nothing is cached here. The clan manager answers whether there is a clan, is
 * handed to the checks as an argument, and serves as a second place to look up a clan name.
 * Install registers the one static instance with the controller, and remove puts null in its
 * place.
 */
#include "Client/App/Sources/GameClanRelationSource.h"

#include "Client/Actor/ActorClasses.h"
#include "Client/GameState/ClanManager.h"
#include "Client/GameState/ClanRelationState.h"
#include "Client/GameState/GameStateTask.h"

namespace {

// The object holds no data of its own and has static storage, so the pointer given to the
// controller stays valid until it is removed.
CGameClanRelationSource s_Source;

CClanRelationState& Relation()
{
    return g_GameStateTask.GetFeatureStates().m_ClanRelation;
}

const CClanManager& Clan()
{
    return g_GameStateTask.GetClanManager();
}

} // namespace

bool CGameClanRelationSource::HasClan() const { return Clan().HasClan() != 0; }

const wchar_t* CGameClanRelationSource::GetOwnName() const
{
    CActor* own = g_GameStateTask.GetPlayer();
    // Without an own character the result is an empty string, not null. Otherwise the pointer
    // leads into the actor's own name, so a caller that needs the text for longer should copy it.
    return own ? own->m_Name.text : L"";
}

int32_t CGameClanRelationSource::GetState() const { return Relation().GetState(); }
int32_t CGameClanRelationSource::GetPreviousState() const { return Relation().GetPreviousState(); }
const wchar_t* CGameClanRelationSource::GetPreviousClanName() const { return Relation().GetPreviousClanName(); }
const wchar_t* CGameClanRelationSource::GetPlayerName() const { return Relation().GetPlayerName(); }
const wchar_t* CGameClanRelationSource::GetTargetClanName() const { return Relation().GetTargetClanName(); }
const wchar_t* CGameClanRelationSource::GetMemberName() const { return Relation().GetMemberName(); }
const wchar_t* CGameClanRelationSource::GetText() const { return Relation().GetText(); }
int32_t CGameClanRelationSource::GetTextFlag() const { return Relation().GetTextFlag(); }
int32_t CGameClanRelationSource::GetTextChanged() const { return Relation().GetTextChanged(); }
int32_t CGameClanRelationSource::GetStateFlag() const { return Relation().GetStateFlag(); }
// This is the one call in the class that changes the relation state; the flag stays readable
// through GetStateFlag until a reader clears it here.
void CGameClanRelationSource::ClearStateFlag() { Relation().ClearStateFlag(); }
int32_t CGameClanRelationSource::GetRelationValue() const { return Relation().GetRelationValue(); }
int32_t CGameClanRelationSource::IsListRequestPending() const { return Relation().IsListRequestPending(); }
int32_t CGameClanRelationSource::GetEndCode() const { return Relation().GetEndCode(); }

// The windows show the first, second, fourth and third of the state's counts.
int32_t CGameClanRelationSource::GetCount(int n) const
{
    // Maps the window's position to the state's index: GetCount(2) reads info value 3 and
    // GetCount(3) reads info value 2. The range test runs before the table is indexed, so any
    // other n gives 0.
    static constexpr int kOrder[4] = {0, 1, 3, 2};
    return n >= 0 && n < 4 ? Relation().GetInfoValue(kOrder[n]) : 0;
}

// Only the low byte is kept, so the result is always 0 to 255: a stored 0x1234 gives 0x34.
int32_t CGameClanRelationSource::GetEmblemKey() const { return Relation().GetFirstTargetValue() & 0xFF; }
int32_t CGameClanRelationSource::GetNumber() const { return Relation().GetSecondTargetValue(); }
// The same stored value as GetRelationValue, read as unsigned: -1 becomes 4294967295.
uint32_t CGameClanRelationSource::GetUnsignedNumber() const { return static_cast<uint32_t>(Relation().GetRelationValue()); }
int32_t CGameClanRelationSource::GetStateKey() const { return Relation().GetThirdTargetValue(); }

int32_t CGameClanRelationSource::FindClanIdByName(const wchar_t* name) const
{
    const int32_t id = Relation().FindListIdByName(name);
    // The relation state's own list has priority, and id 0 counts as not found there. Only then is
    // the clan manager asked, and its answer is returned unchanged.
    return id != 0 ? id : Clan().FindClanIdByName(name);
}

// The relation state does the checking and needs the clan manager for it; the result code passes
// through untouched, as in the four checks below.
int32_t CGameClanRelationSource::CheckTarget(int32_t clanId) const { return Relation().CheckTarget(Clan(), clanId); }
int32_t CGameClanRelationSource::CheckKind1A() const { return Relation().CheckAction9InState1(Clan()); }
int32_t CGameClanRelationSource::CheckKind1B() const { return Relation().CheckAction10InState1(Clan()); }
int32_t CGameClanRelationSource::CheckKind2() const { return Relation().CheckAction8InState2(Clan()); }
int32_t CGameClanRelationSource::CheckAny() const { return Relation().CheckAction15(Clan()); }

void InstallGameClanRelationSource()
{
    SetClanRelationControllerSource(&s_Source);
}

void RemoveGameClanRelationSource()
{
    SetClanRelationControllerSource(nullptr);
}
