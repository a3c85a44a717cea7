/*
 * Keeps the own clan, its member list and a cache of clan names by clan id. Replies and notices
 * enter through the Apply and On methods, which change this state, copy the clan to the player's
 * character where needed and send follow-up requests to the request router. The member list
 * arrives as ids first and then page by page, each page's reply asking for the next. Checks only
 * read the state and return 1 or a refusal code. Creating and joining both rely on a pending clan
 * name stored beforehand, and ending a clan keeps its name before the reset.
 */
#include "Client/GameState/ClanManager.h"

#include "Client/Actor/ActorClasses.h"
#include "Client/Base/ClanRequests.h"
#include "Client/Base/RequestBlock.h"
#include "Client/Base/TaskAddresses.h"
#include "Client/Base/TaskMessage.h"
#include "Client/GameState/GameStateTask.h"
#include "Shared/UString/UStringConvert.h"

#include <algorithm>
#include <cwchar>

namespace {

// Rights by rank (1..3) and by action (1..25).
constexpr uint32_t kRankMasks[4] = {0, 0x7, 0x6, 0x4};

// Actions fall into three groups with one bit each, matched against the rank's mask. Rank 2 has
// mask 0x6: action 8 gives 0x2 and is allowed, action 3 gives 0x1 and is not. Rank 3 has 0x4 and
// is left with actions 16 to 25.
uint32_t ActionMask(int action)
{
    if (action >= 1 && action <= 6)
        return 0x1;
    if (action >= 7 && action <= 15)
        return 0x2;
    if (action >= 16 && action <= 25)
        return 0x4;
    return 0;
}

// Copies at most N - 1 units, so the array always ends in a zero. The destination is wiped before
// the source is read, so the source must not lie in the same array; a null source leaves it empty.
template <int N>
void CopyUnits(wchar_t (&dest)[N], const wchar_t* src, int units)
{
    std::fill(std::begin(dest), std::end(dest), L'\0');
    if (!src)
        return;
    const int n = std::min(units, N - 1);
    for (int i = 0; i < n && src[i] != 0; ++i)
        dest[i] = src[i];
}

// The comparison ends at a common terminator or after the given number of units, so names that
// differ only beyond that number count as equal.
bool SameName(const wchar_t* a, const wchar_t* b, int units)
{
    return std::wcsncmp(a, b, static_cast<size_t>(units)) == 0;
}

} // namespace

// The destination needs room for units + 1 characters. Null or empty input gives an empty string.
void ConvertClanText(wchar_t* dest, int units, const char* utf8, int32_t length)
{
    std::fill(dest, dest + units + 1, L'\0');
    if (utf8 && length > 0)
        Utf8ToUtf16(dest, units, utf8, length);
    // The converter leaves a full buffer unterminated; the unit after the last always ends it.
    dest[units] = 0;
}

CClanManager::CClanManager(CGameStateTask& gameState) : m_GameState(gameState)
{
    // Both places that append check kMaxMembers first, so the list never outgrows this
    // reservation.
    m_Members.reserve(kMaxMembers);
    Reset();
}

// ---------------------------------------------------------------- rights and checks

bool CClanManager::HasPermission(int action, int rank)
{
    // The range test comes first because the rank indexes kRankMasks.
    if (action < 1 || action > 25 || rank < 1 || rank > 3)
        return false;
    return (kRankMasks[rank] & ActionMask(action)) != 0;
}

// Having no clan outranks the missing right, so the caller's refusal code is returned only to a
// clan member.
int CClanManager::CheckRight(int action, int refusal) const
{
    if (m_nHasClan == 0)
        return kNoClan;
    return HasPermission(action, m_nRank) ? 1 : refusal;
}

int CClanManager::CheckListRoom() const
{
    if (m_nHasClan == 0)
        return kNoClan;
    return GetMemberCount() >= kMaxMembers ? kListFull : 1;
}

int CClanManager::CheckMultipleMembers() const
{
    if (m_nHasClan == 0)
        return kNoClan;
    return GetMemberCount() == 1 ? kOnlyMember : 1;
}

int CClanManager::CheckCreate() const
{
    if (m_nHasClan != 0)
        return kHasClan;
    CActor* own = m_GameState.GetPlayer();
    // Without a local player the money counts as 0, which passes only when the creation cost is 0
    // or less. The cost is the one stored by SetCreationOffer.
    const CLocalPlayer* player = own ? AsLocalPlayer(own) : nullptr;
    const int32_t money = player ? player->m_nMoney : 0;
    return money < m_nCreationCost ? kNotEnoughMoney : 1;
}

int CClanManager::CheckAction7() const { return CheckRight(7, 5406); }
int CClanManager::CheckAction8() const { return CheckRight(8, 5413); }
int CClanManager::CheckAction9() const { return CheckRight(9, 5416); }
int CClanManager::CheckAction10() const { return CheckRight(10, 5419); }
int CClanManager::CheckAction15() const { return CheckRight(15, 5421); }

// The member checks share one order: the own right, then the own player as target, then an
// unlisted target, then the target's state. The first failure decides the code. Here a target that
// already has rank 2 is refused.
int CClanManager::CheckMemberAction1(int32_t id) const
{
    const int right = CheckRight(1, 1041);
    if (right != 1)
        return right;
    if (IsOwnPlayer(id))
        return 1042;
    const S_CLAN_MEMBER* member = FindListEntry(id);
    if (!member)
        return 1044;
    return member->nRank == 2 ? 1043 : 1;
}

// The counterpart for rank 3: a target already at that rank is refused with 1047.
int CClanManager::CheckMemberAction2(int32_t id) const
{
    const int right = CheckRight(2, 1045);
    if (right != 1)
        return right;
    if (IsOwnPlayer(id))
        return 1046;
    const S_CLAN_MEMBER* member = FindListEntry(id);
    if (!member)
        return 1048;
    return member->nRank == 3 ? 1047 : 1;
}

int CClanManager::CheckMemberAction11(int32_t id) const
{
    const int right = CheckRight(11, 1050);
    if (right != 1)
        return right;
    if (IsOwnPlayer(id))
        return 1049;
    const S_CLAN_MEMBER* member = FindListEntry(id);
    if (!member)
        return 1051;
    // Rank 2 may act only on members of rank 3, while rank 1 has no such limit. An own rank of 2
    // and a target of rank 2 give 1052; with an own rank of 1 the same target gives 1.
    return m_nRank == 2 && member->nRank != 3 ? 1052 : 1;
}

int CClanManager::CheckMemberAction3(int32_t id) const
{
    const int right = CheckRight(3, 1037);
    if (right != 1)
        return right;
    if (IsOwnPlayer(id))
        return 1038;
    const S_CLAN_MEMBER* member = FindListEntry(id);
    if (!member)
        return 1040;
    // The target must have status 2, the status that the online count is built from.
    return member->nStatus != 2 ? 1039 : 1;
}

// ---------------------------------------------------------------- queries

bool CClanManager::SameId(int32_t a, int32_t b) const
{
    // A replayed run names the own player by its recorded id: both sides go through the mapping.
    return m_GameState.MapId(static_cast<uint32_t>(a)) == m_GameState.MapId(static_cast<uint32_t>(b));
}

// Id 0 never stands for the own player, whatever the mapping makes of it.
bool CClanManager::IsOwnPlayer(int32_t id) const
{
    return id != 0 && m_GameState.MapId(static_cast<uint32_t>(id)) == m_GameState.GetOwnPlayerId();
}

const S_CLAN_MEMBER* CClanManager::FindListEntry(int32_t id) const
{
    for (const S_CLAN_MEMBER& member : m_Members)
        if (SameId(member.nId, id))
            return &member;
    return nullptr;
}

S_CLAN_MEMBER* CClanManager::FindEntry(int32_t id)
{
    // The const_cast is sound because this overload runs on a non-const manager, whose members are
    // not const either.
    return const_cast<S_CLAN_MEMBER*>(static_cast<const CClanManager*>(this)->FindListEntry(id));
}

const S_CLAN_MEMBER* CClanManager::FindListEntryByName(const wchar_t* text) const
{
    if (!text)
        return nullptr;
    for (const S_CLAN_MEMBER& member : m_Members)
        if (SameName(member.szName, text, kNameMatchUnits))
            return &member;
    return nullptr;
}

const S_CLAN_MEMBER* CClanManager::GetListEntry(int n) const
{
    if (n < 0 || n >= GetMemberCount())
        return nullptr;
    return &m_Members[static_cast<size_t>(n)];
}

// Pending entries are returned too, so a caller that needs a confirmed name has to look at nKnown.
const S_CLAN_NAME_ENTRY* CClanManager::FindMember(int32_t clanId) const
{
    const auto it = m_NameCache.find(clanId);
    return it == m_NameCache.end() ? nullptr : &it->second;
}

int32_t CClanManager::FindClanIdByName(const wchar_t* text) const
{
    if (!text)
        return 0;
    // The extra unit takes the terminator into the comparison, so a name that is merely the
    // beginning of a longer one does not match.
    for (const auto& entry : m_NameCache)
        if (SameName(entry.second.szName, text, kClanNameUnits + 1))
            return entry.first;
    return 0;
}

// ---------------------------------------------------------------- the clan-name cache

void CClanManager::UpdateMember(int32_t clanId, const S_CLAN_NAME_ENTRY& entry)
{
    if (entry.nKnown == 0) {
        // A pending entry never replaces what the cache holds.
        m_NameCache.emplace(clanId, entry);
        return;
    }
    // One name names one clan: a confirmed name takes it from whichever clan held it.
    for (auto it = m_NameCache.begin(); it != m_NameCache.end(); ++it) {
        // The erased entry may belong to this very clan, in which case the lookup below finds
        // nothing and the entry is inserted anew. Leaving the loop at once matters, since the
        // iterator is invalid after the erase.
        if (SameName(it->second.szName, entry.szName, kClanNameUnits + 1)) {
            m_NameCache.erase(it);
            break;
        }
    }
    const auto it = m_NameCache.find(clanId);
    if (it == m_NameCache.end()) {
        m_NameCache.emplace(clanId, entry);
        return;
    }
    // A name already confirmed for this clan stays as it is.
    if (it->second.nKnown != 0)
        return;
    // Only a pending entry gets this far: a confirmed name replaces it, and an empty one removes
    // it.
    if (entry.szName[0] != 0)
        it->second = entry;
    else
        m_NameCache.erase(it);
}

void CClanManager::EraseClanName(int32_t clanId)
{
    m_NameCache.erase(clanId);
}

void CClanManager::RequestClanName(int32_t clanId)
{
    // A pending entry also counts as present, so it holds back another request for the same clan.
    if (FindMember(clanId))
        return;
    // The message refers to the block by address, so the block is a named local that lives past
    // the send.
    const CRequestBlock block = CRequestBlock().AddWord(clanId);
    S_TASK_MESSAGE request(kTaskRequestRouter, TASK_KIND_DATA, kClanRequestClanName, 0, 0, 0, 1,
                           RequestBlockWord(&block));
    SendTaskMessage(request);
}

// Empties the cache but puts the own clan back as confirmed, so its name needs no new request.
void CClanManager::RebuildClanNameCache()
{
    m_NameCache.clear();
    if (m_nClanId != 0) {
        S_CLAN_NAME_ENTRY own;
        CopyUnits(own.szName, m_szClanName, kClanNameUnits);
        own.nKnown = 1;
        m_NameCache.emplace(m_nClanId, own);
    }
}

void CClanManager::ApplyClanNameReply(int32_t clanId, const char* name, int32_t length)
{
    if (name && length > 0) {
        S_CLAN_NAME_ENTRY entry;
        ConvertClanText(entry.szName, kClanNameUnits, name, length);
        entry.nKnown = 1;
        UpdateMember(clanId, entry);
    }
    // Cleared for an empty reply as well, which leaves the cache untouched.
    m_nNameReply = 0;
}

// ---------------------------------------------------------------- member list and paging

void CClanManager::ApplyMemberIds(uint16_t valueA, uint16_t valueB, const int32_t* ids, int count)
{
    m_nPageValueA = valueA;
    m_nPageValueB = valueB;
    // A null array or a negative count becomes 0 ids. The request below then finds nothing to ask
    // for and marks the list complete at once.
    const int n = ids ? std::max(0, std::min(count, kMaxMembers)) : 0;
    std::copy(ids, ids + n, m_anIds);
    m_nIdCount = n;
    m_nNextIdIndex = 0;
    m_nListComplete = 0;
    // The old members must go before the first page is requested, because ApplyMemberEntries
    // appends without looking for ids already listed.
    ClearMemberList();
    m_nListLoaded = 1;
    RequestMemberPage(true);
}

// Sends the next page of ids, or closes the run when none are left. Each page's handler calls it
// again with the same kind of page, which drives the loading to its end; the last page carries
// whatever remains.
void CClanManager::RequestMemberPage(bool details)
{
    if (m_nNextIdIndex >= m_nIdCount) {
        m_nListComplete = 1;
        m_nListRequest = 0;
        // Counted afresh from the list, because ApplyMemberStatus overwrites statuses without
        // adjusting the count.
        m_nOnlineCount = static_cast<int32_t>(
            std::count_if(m_Members.begin(), m_Members.end(), [](const S_CLAN_MEMBER& m) { return m.nStatus == 2; }));
        return;
    }
    const int page = details ? kDetailPageIds : kStatusPageIds;
    const int n = std::min(page, m_nIdCount - m_nNextIdIndex);
    const int32_t* ids = m_anIds + m_nNextIdIndex;
    // The index moves on before the send, so whichever reply comes next continues behind this
    // page.
    m_nNextIdIndex += n;
    SendListRequest(details ? kClanRequestDetailPage : kClanRequestStatusPage, ids, n);
}

void CClanManager::SendListRequest(int32_t requestId, const int32_t* ids, int count)
{
    const CRequestBlock block = CRequestBlock().AddAddress(ids).AddWord(count);
    S_TASK_MESSAGE request(kTaskRequestRouter, TASK_KIND_DATA, requestId, 0, 0, 0, 1, RequestBlockWord(&block));
    SendTaskMessage(request);
}

// Appends one page of members and asks for the next. The request goes out even when the page is
// empty or the list is full, since otherwise the list would never be marked complete.
void CClanManager::ApplyMemberEntries(const S_CLAN_MEMBER_INFO* entries, int count)
{
    for (int i = 0; entries && i < count; ++i) {
        // The list never grows past its 50 places, whatever the pages bring.
        if (GetMemberCount() >= kMaxMembers)
            break;
        const S_CLAN_MEMBER_INFO& e = entries[i];
        S_CLAN_MEMBER member;
        member.nId = e.nId;
        member.nValue = e.nValue;
        member.nByteValue = e.nByteValue;
        member.nRank = e.nRank;
        member.nStatus = e.nStatus;
        ConvertClanText(member.szName, S_CLAN_MEMBER::kNameUnits, e.pName, e.nNameLength);
        m_Members.push_back(member);
        if (member.nStatus == 2)
            ++m_nOnlineCount;
        // The head is learned from the member with rank 1, so m_nHeadId is filled as the pages
        // arrive.
        if (member.nRank == 1)
            m_nHeadId = member.nId;
    }
    RequestMemberPage(true);
}

// Refreshes value, byte value and status of members already listed; names and ranks stay. Ids that
// are not in the list are skipped.
void CClanManager::ApplyMemberStatus(const S_CLAN_MEMBER_INFO* entries, int count)
{
    for (int i = 0; entries && i < count; ++i) {
        if (S_CLAN_MEMBER* member = FindEntry(entries[i].nId)) {
            member->nValue = entries[i].nValue;
            member->nByteValue = entries[i].nByteValue;
            member->nStatus = entries[i].nStatus;
        }
    }
    RequestMemberPage(false);
}

void CClanManager::ApplyMemberPageInfo(uint8_t changed, uint16_t valueA, uint16_t valueB)
{
    m_nPageValueA = valueA;
    m_nPageValueB = valueB;
    // With nothing changed the listed data stands and no page is requested.
    if (changed == 0) {
        m_nListRequest = 0;
        return;
    }
    // The ids come from the loaded list rather than from the server. They fit because the list is
    // held to kMaxMembers, the bound ApplyMemberIds uses for the same array.
    m_nIdCount = 0;
    for (const S_CLAN_MEMBER& member : m_Members)
        m_anIds[m_nIdCount++] = member.nId;
    m_nNextIdIndex = 0;
    m_nListComplete = 0;
    RequestMemberPage(false);
}

void CClanManager::ClearMemberList()
{
    m_Members.clear();
    m_nOnlineCount = 0;
}

void CClanManager::RemoveListEntry(int32_t id)
{
    const auto it = std::find_if(m_Members.begin(), m_Members.end(),
                                 [&](const S_CLAN_MEMBER& m) { return SameId(m.nId, id); });
    if (it == m_Members.end())
        return;
    // The name has to be taken before the erase, which destroys the entry it is read from. An
    // unknown id returns earlier and leaves the information name alone.
    TakeInfoName(it->szName);
    if (it->nStatus == 2)
        --m_nOnlineCount;
    m_Members.erase(it);
}

// ---------------------------------------------------------------- the own clan

void CClanManager::ApplyOwnPlayerInfo(int32_t clanId, const char* name, int32_t length, uint8_t mark, uint8_t rank)
{
    m_nClanId = clanId;
    m_nHasClan = clanId != 0 ? 1 : 0;
    // Id and clan flag are already set here. Without a clan or a name, the stored name, mark and
    // rank keep their values.
    if (clanId == 0 || !name || length <= 0)
        return;
    S_CLAN_NAME_ENTRY entry;
    ConvertClanText(entry.szName, kClanNameUnits - 1, name, length);
    entry.nKnown = 1;
    UpdateMember(clanId, entry);
    CopyUnits(m_szClanName, entry.szName, kClanNameUnits);
    m_nClanMark = mark;
    m_nRank = rank;
}

// Leaves the member list, the name cache and the last clan name alone; EndClan deals with these
// itself.
void CClanManager::Reset()
{
    m_nClanId = 0;
    std::fill(std::begin(m_szClanName), std::end(m_szClanName), L'\0');
    m_nRank = 0;
    m_nHeadId = 0;
    m_nClanMark = 0;
    m_nHasClan = 0;
    m_nPageValueA = 0;
    m_nPageValueB = 0;
    m_nListLoaded = 0;
    m_nOfferId = 0;
    m_nInfoValue = 0;
    m_nSecondInfoValue = 0;
    std::fill(std::begin(m_szPendingClanName), std::end(m_szPendingClanName), L'\0');
    m_nNextIdIndex = 0;
    m_nListRequest = 0;
    m_nOnlineCount = 0;
    m_nCreationCost = 0;
}

// Copies the clan to the own player's character and sets its change flag. Without a player it does
// nothing.
void CClanManager::SetPlayerClan(int32_t clanId, uint8_t mark)
{
    CActor* own = m_GameState.GetPlayer();
    if (CPlayerCharacter* player = own ? AsPlayerCharacter(own) : nullptr) {
        player->m_nClanId = clanId;
        player->m_nClanMark = mark;
        player->m_nChanged = 1;
    }
}

void CClanManager::ApplyCreateReply(int32_t clanId, uint8_t mark)
{
    m_nClanId = clanId;
    m_nHasClan = 1;
    // The name comes from the pending name, so that must have been stored before the reply
    // arrives.
    CopyUnits(m_szClanName, m_szPendingClanName, kClanNameUnits);
    m_nRank = 1;
    m_nClanMark = mark;
    S_CLAN_NAME_ENTRY entry;
    CopyUnits(entry.szName, m_szClanName, kClanNameUnits);
    entry.nKnown = 1;
    UpdateMember(clanId, entry);
    CActor* own = m_GameState.GetPlayer();
    if (CLocalPlayer* player = own ? AsLocalPlayer(own) : nullptr)
        player->m_nMoney -= m_nCreationCost;
    SetPlayerClan(clanId, mark);
    S_TASK_MESSAGE message(kTaskRequestRouter, TASK_KIND_DATA, kClanRequestMemberIds, 0, 0, 0, 1);
    SendTaskMessage(message);
    m_nCreationCost = 0;
}

// Joins the clan whose name SetInvitation left pending, with rank 3, the lowest in rights. The
// member list is then requested as after a creation.
void CClanManager::ApplyJoinReply(int32_t clanId, uint8_t mark)
{
    CopyUnits(m_szClanName, m_szPendingClanName, kClanNameUnits);
    m_nHasClan = 1;
    m_nClanMark = mark;
    m_nClanId = clanId;
    m_nRank = 3;
    SetPlayerClan(clanId, mark);
    if (!FindMember(clanId)) {
        S_CLAN_NAME_ENTRY entry;
        CopyUnits(entry.szName, m_szClanName, kClanNameUnits);
        entry.nKnown = 1;
        UpdateMember(clanId, entry);
    }
    S_TASK_MESSAGE message(kTaskRequestRouter, TASK_KIND_DATA, kClanRequestMemberIds, 0, 0, 0, 1);
    SendTaskMessage(message);
}

// The order matters: the name and the clan id are used before Reset clears them. The cache entry
// is dropped only when the caller asks for it, so after LeaveClan the name can still be found by
// id.
void CClanManager::EndClan(bool eraseCacheEntry)
{
    CopyUnits(m_szLastClanName, m_szClanName, kClanNameUnits);
    if (eraseCacheEntry)
        m_NameCache.erase(m_nClanId);
    ClearMemberList();
    Reset();
    SetPlayerClan(0, 0);
    // Without a clan there is no relation with another clan.
    m_GameState.GetFeatureStates().m_ClanRelation.Clear();
}

void CClanManager::LeaveClan()
{
    EndClan(false);
}

void CClanManager::OnClanStateNotice(int16_t value)
{
    if (value == 1)
        EndClan(true);
    // Stored after EndClan, whose Reset would set it back to 0.
    m_nInfoValue = value;
}

void CClanManager::OnMemberRemovedNotice(int32_t id)
{
    // Emptied first, so that an id missing from the list does not leave an earlier notice's name
    // behind.
    TakeInfoName(nullptr);
    if (IsOwnPlayer(id)) {
        EndClan(false);
        CActor* own = m_GameState.GetPlayer();
        // EndClan has emptied the member list, so the own name is read from the actor instead.
        TakeInfoName(own ? own->m_Name.text : nullptr);
        return;
    }
    if (FindListEntry(id))
        RemoveListEntry(id);
}

void CClanManager::OnMemberLeftNotice(int32_t id)
{
    TakeInfoName(nullptr);
    RemoveListEntry(id);
}

void CClanManager::OnMemberRemovedReply(int32_t id)
{
    RemoveListEntry(id);
}

void CClanManager::OnMemberJoinedNotice(const S_CLAN_MEMBER_INFO& info)
{
    S_CLAN_MEMBER member;
    member.nId = info.nId;
    member.nValue = info.nValue;
    member.nByteValue = info.nByteValue;
    ConvertClanText(member.szName, S_CLAN_MEMBER::kNameUnits, info.pName, info.nNameLength);
    // A new member starts at rank 3 whatever rank the notice carries.
    member.nRank = 3;
    member.nStatus = info.nStatus;
    // Taken before the room check, so the name is available even when the full list cannot accept
    // the member.
    TakeInfoName(member.szName);
    if (GetMemberCount() >= kMaxMembers)
        return;
    m_Members.push_back(member);
    TakeInfoName(member.szName);
    if (member.nStatus == 2)
        ++m_nOnlineCount;
}

// The old head drops to rank 2 before the new one is raised. In the reverse order the loop could
// meet the new head first and demote it; this way a notice naming the current head leaves it at
// rank 1.
void CClanManager::ApplyHeadNotice(int32_t id)
{
    for (S_CLAN_MEMBER& member : m_Members) {
        if (member.nRank == 1) {
            member.nRank = 2;
            break;
        }
    }
    TakeInfoName(nullptr);
    if (S_CLAN_MEMBER* member = FindEntry(id)) {
        member->nRank = 1;
        TakeInfoName(member->szName);
    }
    // Stored even when the id is not in the list.
    m_nHeadId = id;
    if (IsOwnPlayer(id))
        m_nRank = 1;
}

// Lowers the own rank from 1 to 2, which ApplyHeadNotice does not do; that one raises it to 1 when
// the own player is named. Here an unlisted id keeps the previous information name.
void CClanManager::ApplyHeadChange(int32_t id)
{
    if (m_nRank == 1)
        m_nRank = 2;
    for (S_CLAN_MEMBER& member : m_Members) {
        if (member.nRank == 1) {
            member.nRank = 2;
            break;
        }
    }
    if (S_CLAN_MEMBER* member = FindEntry(id)) {
        member->nRank = 1;
        TakeInfoName(member->szName);
    }
    m_nHeadId = id;
}

void CClanManager::ApplyRankNotice(int32_t id, uint8_t rank)
{
    TakeInfoName(nullptr);
    if (S_CLAN_MEMBER* member = FindEntry(id)) {
        member->nRank = rank;
        TakeInfoName(member->szName);
    }
    // The rank is stored for the information even if the member is not listed, unlike in
    // SetMemberRank2 and SetMemberRank3.
    m_nInfoValue = rank;
    if (IsOwnPlayer(id))
        m_nRank = rank;
}

void CClanManager::SetMemberRank2(int32_t id)
{
    if (S_CLAN_MEMBER* member = FindEntry(id)) {
        member->nRank = 2;
        TakeInfoName(member->szName);
        m_nInfoValue = 2;
    }
}

void CClanManager::SetMemberRank3(int32_t id)
{
    if (S_CLAN_MEMBER* member = FindEntry(id)) {
        member->nRank = 3;
        TakeInfoName(member->szName);
        m_nInfoValue = 3;
    }
}

// Drops the pending name and the cost that ApplyCreateReply would use; the offer id stays.
void CClanManager::ForgetFoundingOffer()
{
    std::fill(std::begin(m_szPendingClanName), std::end(m_szPendingClanName), L'\0');
    m_nCreationCost = 0;
}

// ---------------------------------------------------------------- notice information

void CClanManager::TakeInfoName(const wchar_t* name)
{
    // A null name empties the information name, which the notices use to clear it.
    CopyUnits(m_szInfoName, name, kInfoNameUnits - 1);
}

void CClanManager::SetInvitation(const char* inviter, int32_t inviterLength, const char* clanName, int32_t clanLength)
{
    wchar_t name[S_CLAN_MEMBER::kNameUnits + 1];
    ConvertClanText(name, S_CLAN_MEMBER::kNameUnits, inviter, inviterLength);
    TakeInfoName(name);
    // The clan name waits here until ApplyJoinReply makes it the own clan's name.
    ConvertClanText(m_szPendingClanName, kClanNameUnits, clanName, clanLength);
}

void CClanManager::SetInfoNameValue(const char* name, int32_t length, int32_t value)
{
    SetInfoName(name, length);
    m_nInfoValue = value;
}

void CClanManager::SetInfoName(const char* name, int32_t length)
{
    // Converted at the member name's length first, then cut to the information name's size by
    // TakeInfoName.
    wchar_t converted[S_CLAN_MEMBER::kNameUnits + 1];
    ConvertClanText(converted, S_CLAN_MEMBER::kNameUnits, name, length);
    TakeInfoName(converted);
}

void CClanManager::SetCreationOffer(int32_t offerId, int32_t cost)
{
    m_nOfferId = offerId;
    // CheckCreate compares the player's money with this cost, and ApplyCreateReply takes it off.
    m_nCreationCost = cost;
}

void CClanManager::SetInfoValues(int32_t value, int32_t second)
{
    m_nInfoValue = value;
    m_nSecondInfoValue = second;
}

// ApplyCreateReply takes the new clan's name from here, so it has to be set before that reply.
void CClanManager::SetPendingClanName(const wchar_t* name)
{
    CopyUnits(m_szPendingClanName, name, kClanNameUnits);
}

void CClanManager::SetLastClanName(const wchar_t* name)
{
    CopyUnits(m_szLastClanName, name, kClanNameUnits);
}
