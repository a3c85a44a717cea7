/*
 * Answers the clan controller from the live game state. Clan facts and action checks go to the
 * clan manager, while the own character, other characters and the current target come from the
 * game state task. Members and characters are handed over as views filled by two helpers, whose
 * result tells whether the view was filled. The class keeps no data, so each answer reflects the
 * state at the time of the call.
 */
#include "Client/App/Sources/GameClanSource.h"

#include "Client/Actor/ActorClasses.h"
#include "Client/GameState/ClanManager.h"
#include "Client/GameState/GameStateTask.h"

namespace {

CGameClanSource s_Source;

const CClanManager& Clan()
{
    return g_GameStateTask.GetClanManager();
}

// Fills the view from a member record, or returns false and leaves the view as it was when there
// is no record. Both member lookups below pass their result straight in, so a bad index or an
// unknown name needs no separate test there.
bool MemberView(const S_CLAN_MEMBER* member, S_CLAN_MEMBER_VIEW& view)
{
    if (!member)
        return false;
    view.nId = member->nId;
    // The name is not copied: the view points at the member record's text and must not outlive
    // that record.
    view.pName = member->szName;
    view.nRank = member->nRank;
    view.nStatus = member->nStatus;
    view.nValue = member->nValue;
    view.nByteValue = member->nByteValue;
    return true;
}

// Accepts a null actor, so lookup results can be passed in directly. An actor that is not a
// character is refused as well, and in both cases the view is left untouched.
bool CharacterView(CActor* actor, S_CLAN_CHARACTER_VIEW& view)
{
    CCharacter* character = actor ? AsCharacter(actor) : nullptr;
    if (!character)
        return false;
    view.nId = character->GetId();
    view.nKind = character->GetKind();
    view.pName = character->m_Name.text;
    return true;
}

} // namespace

bool CGameClanSource::HasClan() const { return Clan().HasClan() != 0; }
int32_t CGameClanSource::GetRank() const { return Clan().GetRank(); }
int32_t CGameClanSource::GetClanId() const { return Clan().GetClanId(); }
const wchar_t* CGameClanSource::GetClanName() const { return Clan().GetClanName(); }
const wchar_t* CGameClanSource::GetLastClanName() const { return Clan().GetLastClanName(); }
const wchar_t* CGameClanSource::GetInfoName() const { return Clan().GetInfoName(); }
int32_t CGameClanSource::GetInfoValue() const { return Clan().GetInfoValue(); }
int32_t CGameClanSource::GetCreationCost() const { return Clan().GetCreationCost(); }
int32_t CGameClanSource::GetOnlineCount() const { return Clan().GetOnlineCount(); }
int32_t CGameClanSource::GetPageValueA() const { return Clan().GetPageValueA(); }
int32_t CGameClanSource::GetPageValueB() const { return Clan().GetPageValueB(); }
int32_t CGameClanSource::GetClanMark() const { return Clan().GetClanMark(); }
int32_t CGameClanSource::GetMemberLimit() const { return CClanManager::kMaxMembers; }
// The notice text is the manager's pending clan name, not a separate string.
const wchar_t* CGameClanSource::GetNoticeText() const { return Clan().GetPendingClanName(); }
// The right is tested against the own rank as it stands now, so a change of rank takes effect on
// the next call.
bool CGameClanSource::HasRight(int32_t right) const { return CClanManager::HasPermission(right, Clan().GetRank()); }
int CGameClanSource::GetMemberCount() const { return Clan().GetMemberCount(); }

bool CGameClanSource::GetMember(int index, S_CLAN_MEMBER_VIEW& view) const
{
    return MemberView(Clan().GetListEntry(index), view);
}

bool CGameClanSource::FindMemberByName(const wchar_t* name, S_CLAN_MEMBER_VIEW& view) const
{
    return MemberView(Clan().FindListEntryByName(name), view);
}

int32_t CGameClanSource::CheckPromote(int32_t memberId) const { return Clan().CheckMemberAction1(memberId); }
int32_t CGameClanSource::CheckDemote(int32_t memberId) const { return Clan().CheckMemberAction2(memberId); }
int32_t CGameClanSource::CheckChangeLeader(int32_t memberId) const { return Clan().CheckMemberAction3(memberId); }
int32_t CGameClanSource::CheckKick(int32_t memberId) const { return Clan().CheckMemberAction11(memberId); }
// Leaving is decided by the manager's check on multiple members, and no member id is involved.
int32_t CGameClanSource::CheckLeave() const { return Clan().CheckMultipleMembers(); }
int32_t CGameClanSource::CheckListRoom() const { return Clan().CheckListRoom(); }
int32_t CGameClanSource::CheckCreate() const { return Clan().CheckCreate(); }

int32_t CGameClanSource::GetOwnPlayerId() const
{
    return static_cast<int32_t>(g_GameStateTask.GetOwnPlayerId());
}

const wchar_t* CGameClanSource::GetOwnName() const
{
    CActor* own = g_GameStateTask.GetPlayer();
    return own ? own->m_Name.text : L"";
}

bool CGameClanSource::FindCharacter(int32_t id, S_CLAN_CHARACTER_VIEW& view) const
{
    // The id given here must first go through MapId to become the key that FindActor expects.
    // GetTargetCharacter skips this step because it uses the stored target id as the actor key
    // directly.
    return CharacterView(g_GameStateTask.FindActor(g_GameStateTask.MapId(static_cast<uint32_t>(id))), view);
}

bool CGameClanSource::FindCharacterByName(const wchar_t* name, S_CLAN_CHARACTER_VIEW& view) const
{
    if (!name)
        return false;
    // Walks the whole actor map, skipping empty entries. The first actor with the name ends the
    // search, so if that one is not a character the result is false even when a later actor has
    // the same name.
    for (const auto& entry : g_GameStateTask.GetActorMap())
        if (entry.second && entry.second->HasName(name))
            return CharacterView(entry.second, view);
    return false;
}

bool CGameClanSource::GetTargetCharacter(S_CLAN_CHARACTER_VIEW& view) const
{
    const int32_t id = g_GameStateTask.m_CurrentTarget.nId;
    // A target id of 0 means nothing is targeted, and the actor lookup is then skipped.
    return id != 0 && CharacterView(g_GameStateTask.FindActor(static_cast<uint32_t>(id)), view);
}

void InstallGameClanSource()
{
    SetClanControllerSource(&s_Source);
}

void RemoveGameClanSource()
{
    SetClanControllerSource(nullptr);
}
