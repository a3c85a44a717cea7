/*
 * Serves the friend controller and window from the friend list kept in the game state's feature
 * states. List entries are turned into view structs by one helper, so a result stays valid after
 * the list changes. The notice getters read what the list remembers of its latest change, pending
 * add or answer, so they are meaningful only while handling that notice.
 */
#include "Client/App/Sources/GameFriendSource.h"

#include "Client/Actor/ActorClasses.h"
#include "Client/App/Services/GameMapNames.h"
#include "Client/App/Services/GameSocialLookups.h"
#include "Client/Data/DataTableRegistry.h"
#include "Client/Data/Formats/DataTable.h"
#include "Client/GameState/GameStateTask.h"

#include <cstring>

namespace {

CGameFriendSource s_Source;
constexpr int kShortNameUnits = 8;

const CFriendList& List()
{
    return g_GameStateTask.GetFeatureStates().m_FriendList;
}

// Translates the entry's neutral value fields into what the window shows: nValueA is the location,
// nValueB the status and nValueC the level. The name is copied with the limits of both buffers.
S_FRIEND_VIEW ViewOf(const S_FRIEND_ENTRY& entry)
{
    S_FRIEND_VIEW view;
    CopySocialName(view.szName, S_FRIEND_VIEW::kNameUnits, entry.szName, S_FRIEND_ENTRY::kNameUsed);
    view.nId = entry.nId;
    view.nLocation = entry.nValueA;
    view.nStatus = entry.nValueB;
    view.nOnline = entry.nOnline;
    view.nLevel = entry.nValueC;
    view.nGroup = entry.nGroup;
    return view;
}

// Guards each access to a group, since the number comes from the caller and is used to pick the
// group.
bool IsGroup(int group)
{
    return group >= 0 && group < CFriendList::kGroupCount;
}

} // namespace

// Tests the pending bit alone; other flags in the word don't block an add.
bool CGameFriendSource::IsAddBlocked()
{
    return (List().GetFlags() & CFriendList::kFlagAddPending) != 0;
}

S_FRIEND_VIEW CGameFriendSource::GetNoticeFriend()
{
    return ViewOf(List().GetLastChanged());
}

// Takes the name from the pending add, not from the last changed friend as GetNoticeFriend does,
// and passes eight units as the source limit.
void CGameFriendSource::GetNoticeShortName(wchar_t* out, int capacity)
{
    CopySocialName(out, capacity, List().GetPendingAdd().szName, kShortNameUnits);
}

int32_t CGameFriendSource::GetNoticeValue()
{
    // The answer byte of notice 140/4, read as a signed byte: 254 is -2.
    return static_cast<int8_t>(List().GetResultByte());
}

bool CGameFriendSource::FindFriend(int32_t id, S_FRIEND_VIEW& out)
{
    const S_FRIEND_ENTRY* entry = List().FindFriend(id);
    if (entry == nullptr)
        return false;
    out = ViewOf(*entry);
    return true;
}

int CGameFriendSource::GetTotal()
{
    return List().GetTotal();
}

// The buffer must hold kGroupNameUnits units, as no capacity is passed. It is emptied first, so an
// invalid group number yields an empty name.
void CGameFriendSource::GetGroupName(int group, wchar_t* out)
{
    if (!out)
        return;
    out[0] = 0;
    if (IsGroup(group))
        CopySocialName(out, kGroupNameUnits, List().GetGroup(group).szName, kGroupNameUnits - 1);
}

int CGameFriendSource::GetGroupCount(int group)
{
    return IsGroup(group) ? List().GetGroup(group).nCount : 0;
}

bool CGameFriendSource::GetGroupEntry(int group, int index, S_FRIEND_VIEW& out)
{
    // The index is held against the group's current count, so array places beyond it are not
    // handed out. The group test comes first because the count is read from that group.
    if (!IsGroup(group) || index < 0 || index >= List().GetGroup(group).nCount)
        return false;
    out = ViewOf(List().GetGroup(group).aEntries[index]);
    return true;
}

bool CGameFriendSource::GetMapName(int32_t map, wchar_t* out, int capacity)
{
    return FindMapName(map, out, capacity);
}

bool CGameFriendSource::GetOwnName(wchar_t* out, int capacity)
{
    return GetOwnPlayerName(out, capacity);
}

// Returns false and leaves out unchanged when no character is targeted. The lookup also delivers
// the id.
bool CGameFriendSource::GetSelectedTarget(S_FRIEND_TARGET& out)
{
    int32_t id = 0;
    const CCharacter* character = GetFirstTargetCharacter(id);
    if (character == nullptr)
        return false;
    out = S_FRIEND_TARGET();
    CopySocialName(out.szName, S_FRIEND_TARGET::kNameUnits, character->m_Name.text, S_CHAR_NAME::kMaxUsed);
    out.nId = id;
    // The class of the object decides, not its kind number: 1 for a CCharacterKind3 or a class
    // derived from it, otherwise 0.
    out.bKind3 = dynamic_cast<const CCharacterKind3*>(character) != nullptr ? 1 : 0;
    return true;
}

void InstallGameFriendSource()
{
    SetFriendListSource(&s_Source);
}

void RemoveGameFriendSource()
{
    SetFriendListSource(nullptr);
}
