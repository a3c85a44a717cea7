/*
 * Keeps friends in groups of packed arrays, plus one working entry each for a pending add and an
 * incoming request. Methods mostly return 1 for success or a reason code. Loading runs in a fixed
 * order: ApplyIdList puts bare ids into group 0, StartPaging copies the ids, TakePageIds gives
 * them out in portions, ApplyDetailRecord fills each entry and moves it to its group, and
 * FinishPaging marks the list loaded. Later paging runs only refresh the status. MoveFriend relies
 * on an entry's nGroup naming the group that holds it, and the full test on m_nTotal matching the
 * group counts.
 */
#include "Client/GameState/FriendList.h"

#include "Client/GameState/ListName.h"
#include "Shared/UString/UStringConvert.h"

#include <cstring>

namespace {

constexpr int kUtf8NameBytes = 33;

bool IsGroupIndex(int group)
{
    return group >= 0 && group < CFriendList::kGroupCount;
}

// A UTF-8 text's length, never past the bytes the caller vouches for.
int BoundedLength(const char* text, int length, int cap)
{
    if (!text || length < 1)
        return 0;
    // Both limits apply before strnlen looks for a terminator: a length of 40 with a cap of 33
    // reads at most 33 bytes.
    const int n = length > cap ? cap : length;
    return static_cast<int>(strnlen(text, static_cast<size_t>(n)));
}

} // namespace

void S_FRIEND_ENTRY::Clear()
{
    std::memset(szName, 0, sizeof szName);
    nFirstLength = 0;
    nId = 0;
    nValueA = 0;
    nValueB = 0;
    nOnline = 0;
    nValueC = 0;
    nGroup = 0;
}

void S_FRIEND_ENTRY::Assign(const S_FRIEND_ENTRY& from)
{
    // The source must be a different entry, because it is cleared here before CopyFrom compares
    // the addresses.
    Clear();
    CopyFrom(from);
}

void S_FRIEND_ENTRY::CopyFrom(const S_FRIEND_ENTRY& from)
{
    if (&from == this)
        return;
    nId = from.nId;
    nValueA = from.nValueA;
    nValueB = from.nValueB;
    nOnline = from.nOnline;
    nValueC = from.nValueC;
    nGroup = from.nGroup;
    // SetName is also given nFirstLength, so the source's own length is copied after it, limited
    // to kNameUsed.
    SetName(from.szName);
    nFirstLength = from.nFirstLength > kNameUsed ? static_cast<int16_t>(kNameUsed) : from.nFirstLength;
}

void S_FRIEND_ENTRY::SetName(const wchar_t* text)
{
    SetListName(szName, nFirstLength, text);
}

void S_FRIEND_ENTRY::SetNameFromUtf8(const char* text, int length)
{
    SetListNameFromUtf8(szName, nFirstLength, text, length);
}

CFriendList::CFriendList(CFeatureStates& owner) : CFeatureState(owner)
{
    Clear();
}

void CFriendList::Clear()
{
    // Counts and group names are reset here because ClearState touches neither.
    for (S_FRIEND_GROUP& group : m_aGroups) {
        group.nCount = 0;
        std::memset(group.szName, 0, sizeof group.szName);
    }
    ClearState();
}

void CFriendList::ClearState()
{
    for (S_FRIEND_GROUP& group : m_aGroups)
        for (S_FRIEND_ENTRY& entry : group.aEntries)
            entry.Clear();
    m_nTotal = 0;
    m_fRefreshTimer = 0.0f;
    m_nFlags = 0;
    m_PendingAdd.Clear();
    m_Incoming.Clear();
    m_LastChanged.Clear();
    m_nRenameCount = 0;
    for (S_FRIEND_RENAME& rename : m_aRenames)
        rename = S_FRIEND_RENAME();
    m_nResultByte = 0;
    m_nLoaded = 0;
    // A negative index means that no paging run is open, and TakePageIds then returns 0.
    m_nPagingIndex = -1;
}

S_FRIEND_ENTRY* CFriendList::FindFriend(int32_t id)
{
    // Blank entries carry id 0, so it can never name a friend.
    if (id == 0)
        return nullptr;
    for (S_FRIEND_GROUP& group : m_aGroups)
        for (int i = 0; i < group.nCount; ++i)
            if (group.aEntries[i].nId == id)
                return &group.aEntries[i];
    return nullptr;
}

const S_FRIEND_ENTRY* CFriendList::FindFriend(int32_t id) const
{
    return const_cast<CFriendList*>(this)->FindFriend(id);
}

bool CFriendList::AddToGroup(int group, const S_FRIEND_ENTRY& entry)
{
    if (!IsGroupIndex(group))
        return false;
    S_FRIEND_GROUP& g = m_aGroups[group];
    if (g.nCount >= S_FRIEND_GROUP::kCapacity)
        return false;
    // The new entry goes behind the last used one. m_nTotal is left to the caller, since
    // MoveFriend also adds here without the list growing.
    g.aEntries[g.nCount].Assign(entry);
    ++g.nCount;
    return true;
}

void CFriendList::RemoveFromGroup(int group, int index)
{
    if (!IsGroupIndex(group))
        return;
    S_FRIEND_GROUP& g = m_aGroups[group];
    if (index < 0 || index >= g.nCount)
        return;
    // Later entries move down to keep the array packed: removing index 1 from A, B, C, D leaves A,
    // C, D and a cleared fourth place. A pointer from FindFriend into this group may then show
    // another friend.
    for (int i = index; i + 1 < g.nCount; ++i)
        g.aEntries[i].Assign(g.aEntries[i + 1]);
    --g.nCount;
    g.aEntries[g.nCount].Clear();
}

int CFriendList::AddFriend(const S_FRIEND_ENTRY& entry)
{
    // The full test comes first, so a full list answers kListFull even for an id it already holds.
    if (m_nTotal >= kMaxFriends)
        return kListFull;
    if (FindFriend(entry.nId))
        return kAlreadyFriend;
    if (!AddToGroup(entry.nGroup, entry))
        return kRefused;
    ++m_nTotal;
    return 1;
}

int CFriendList::RemoveFriend(int32_t id)
{
    if (id == 0)
        return kNotFound;
    for (int g = 0; g < kGroupCount; ++g)
        for (int i = 0; i < m_aGroups[g].nCount; ++i)
            if (m_aGroups[g].aEntries[i].nId == id) {
                RemoveFromGroup(g, i);
                --m_nTotal;
                return 1;
            }
    return kNotFound;
}

int CFriendList::MoveFriend(int32_t id, int group)
{
    S_FRIEND_ENTRY* entry = FindFriend(id);
    if (!entry)
        return kNotFound;
    // The list has five groups: a move anywhere else is refused rather than written past them.
    if (!IsGroupIndex(group))
        return kRefused;
    const int from = entry->nGroup;
    if (from == group)
        return 1;
    S_FRIEND_ENTRY moved;
    moved.Assign(*entry);
    moved.nGroup = group;
    // The copy is added before the old entry is removed, so a full target group leaves the friend
    // where it was.
    if (!AddToGroup(group, moved))
        return kRefused;
    // The id now stands in both groups, so only the old group is searched; RemoveFriend could take
    // out the new copy and would also lower m_nTotal.
    for (int i = 0; i < m_aGroups[from].nCount; ++i)
        if (m_aGroups[from].aEntries[i].nId == id) {
            RemoveFromGroup(from, i);
            break;
        }
    return 1;
}

void CFriendList::SetGroupNameFromUtf8(const char* name, int length, int group)
{
    if (!IsGroupIndex(group))
        return;
    wchar_t converted[S_FRIEND_GROUP::kNameUnits] = {};
    const int bytes = BoundedLength(name, length, kUtf8NameBytes);
    int n = bytes > 0 ? Utf8ToUtf16(converted, S_FRIEND_GROUP::kNameUnits - 1, name, bytes) : 0;
    if (n > S_FRIEND_GROUP::kNameUnits - 1)
        n = S_FRIEND_GROUP::kNameUnits - 1;
    converted[n] = 0;
    // The whole zero-filled buffer is copied, so nothing of a longer old name remains.
    std::memcpy(m_aGroups[group].szName, converted, sizeof converted);
}

void CFriendList::SetPendingAddName(const wchar_t* text)
{
    m_PendingAdd.SetName(text);
}

void CFriendList::SetIncomingName(const wchar_t* text)
{
    m_Incoming.SetName(text);
}

int CFriendList::CheckAddById() const
{
    if (m_nFlags & kFlagAddPending)
        return kAddUnderWay;
    if (m_nTotal >= kMaxFriends)
        return kListFull;
    return 1;
}

int CFriendList::CheckCancelAdd() const
{
    return (m_nFlags & kFlagAddPending) ? 1 : kRefused;
}

int CFriendList::CheckAnswer() const
{
    return (m_nFlags & kFlagIncoming) ? 1 : kNoIncoming;
}

int CFriendList::CheckGroupNames() const
{
    return m_nLoaded ? kRefused : 1;
}

int CFriendList::CheckIdListRequest() const
{
    // The id list is fetched only for the first load and while no other flag is set.
    return (m_nFlags != 0 || m_nLoaded) ? kRefused : 1;
}

int CFriendList::CheckDetailPage() const
{
    // One paging flag serves two kinds of run, and m_nLoaded tells them apart: detail pages before
    // the list is loaded, status pages (CheckStatusPage) after.
    return ((m_nFlags & kFlagPaging) && !m_nLoaded) ? 1 : kRefused;
}

int CFriendList::CheckStatusRefresh() const
{
    // FinishPaging sets the timer to kRefreshSeconds, so another refresh is refused until it has
    // run down to 0.
    return (m_nLoaded && m_fRefreshTimer <= 0.0f && m_nFlags == 0) ? 1 : kRefused;
}

int CFriendList::CheckStatusPage() const
{
    return ((m_nFlags & kFlagPaging) && m_nLoaded) ? 1 : kRefused;
}

void CFriendList::StartPaging()
{
    m_nFlags |= kFlagPaging;
    m_nPagingIndex = 0;
    // The ids are copied because detail records move friends between groups during the run;
    // walking the groups themselves could skip or repeat some. The zeros behind the last id end
    // the list.
    std::memset(m_anPagingIds, 0, sizeof m_anPagingIds);
    int n = 0;
    for (const S_FRIEND_GROUP& group : m_aGroups)
        for (int i = 0; i < group.nCount && n < kMaxFriends; ++i)
            m_anPagingIds[n++] = group.aEntries[i].nId;
}

int CFriendList::TakePageIds(int32_t* ids, int n)
{
    int taken = 0;
    if (m_nPagingIndex < 0)
        return 0;
    // The index carries over between calls: five ids taken with n = 2 come out as 2, 2, 1 and then
    // 0. Its bound is tested before the array is read.
    while (taken < n && m_nPagingIndex < kMaxFriends && m_anPagingIds[m_nPagingIndex] != 0)
        ids[taken++] = m_anPagingIds[m_nPagingIndex++];
    return taken;
}

void CFriendList::FinishPaging()
{
    m_nFlags &= ~kFlagPaging;
    m_fRefreshTimer = kRefreshSeconds;
    m_nLoaded = 1;
    m_nPagingIndex = -1;
}

int CFriendList::ApplyAddByIdReply(int32_t id, const wchar_t* name)
{
    if (!name)
        return kNotFound;
    m_PendingAdd.SetName(name);
    m_PendingAdd.nId = id;
    m_nFlags |= kFlagAddPending;
    return 1;
}

int CFriendList::ApplyAddByNameReply(bool requestPending, int32_t id)
{
    if (!requestPending)
        return kNotFound;
    // Only the id arrives here, so the name has to be set beforehand through SetPendingAddName.
    m_PendingAdd.nId = id;
    m_nFlags |= kFlagAddPending;
    return 1;
}

int CFriendList::ApplyCancelAddReply()
{
    if (m_PendingAdd.nId == 0)
        return kRefused;
    // Zeroing the id is what closes the request; the name stays in the entry until it is
    // overwritten or cleared.
    m_PendingAdd.nId = 0;
    m_nFlags &= ~kFlagAddPending;
    return 1;
}

int CFriendList::ApplyAnswerReply()
{
    if (m_Incoming.nId == 0)
        return kRefused;
    m_Incoming.nId = 0;
    m_nFlags &= ~kFlagIncoming;
    return 1;
}

int CFriendList::AcceptWorkingEntry(S_FRIEND_ENTRY& entry, uint32_t flag, int32_t valueA, uint8_t valueB,
                                    uint8_t valueC, uint8_t online)
{
    if (entry.nId == 0)
        return kRefused;
    // An accepted friend starts in group 0, whatever the working entry held before.
    entry.nGroup = 0;
    entry.nValueA = valueA;
    entry.nValueB = valueB;
    entry.nValueC = valueC;
    entry.nOnline = online;
    const int result = AddFriend(entry);
    // The copy is made before the id is zeroed, or m_LastChanged would not tell who was added. The
    // request is closed even when AddFriend refuses, and the caller learns that from the result.
    m_LastChanged.Assign(entry);
    entry.nId = 0;
    m_nFlags &= ~flag;
    return result;
}

int CFriendList::ApplyAcceptReply(int32_t valueA, uint8_t valueB, uint8_t valueC, uint8_t online)
{
    return AcceptWorkingEntry(m_Incoming, kFlagIncoming, valueA, valueB, valueC, online);
}

int CFriendList::ApplyRemoveReply(int32_t id)
{
    // The entry is copied first because RemoveFriend overwrites or clears its place.
    if (const S_FRIEND_ENTRY* entry = FindFriend(id))
        m_LastChanged.Assign(*entry);
    return RemoveFriend(id);
}

int CFriendList::ApplyMoveReply(bool requestPending, int32_t id, int group)
{
    if (!requestPending)
        return kRefused;
    return MoveFriend(id, group);
}

int CFriendList::ApplyRenameReply()
{
    const int n = m_nRenameCount < 0 ? 0 : (m_nRenameCount > kRenameCapacity ? kRenameCapacity : m_nRenameCount);
    for (int i = 0; i < n; ++i) {
        const S_FRIEND_RENAME& rename = m_aRenames[i];
        // QueueRename accepts any group number, so the range is checked here; a rename outside it
        // is skipped but still leaves the queue.
        if (IsGroupIndex(rename.nGroup))
            std::memcpy(m_aGroups[rename.nGroup].szName, rename.szName, sizeof rename.szName);
    }
    m_nRenameCount = 0;
    return 1;
}

int CFriendList::ApplyIdList(const int32_t* ids, int count)
{
    int added = 0;
    const int n = count > kMaxFriends ? kMaxFriends : count;
    for (int i = 0; i < n; ++i) {
        if (ids[i] == 0)
            continue;
        S_FRIEND_ENTRY entry;
        entry.nId = ids[i];
        // This bypasses AddFriend and its duplicate test, so the ids have to be distinct and not
        // yet listed. Only those that fit into group 0 are counted.
        if (AddToGroup(0, entry)) {
            ++m_nTotal;
            ++added;
        }
    }
    return added;
}

void CFriendList::ApplyDetailRecord(int32_t id, uint8_t online, uint8_t group, int32_t valueA, uint8_t valueC,
                                    uint8_t valueB, const char* name, int nameLength)
{
    S_FRIEND_ENTRY* entry = FindFriend(id);
    // The group byte indexes the five groups: a record naming another is skipped whole.
    if (!entry || !IsGroupIndex(group))
        return;
    entry->SetNameFromUtf8(name, nameLength);
    ApplyStatusRecord(id, online, valueA, valueC, valueB);
    // The move comes last, because it shifts entries and the pointer found above may no longer
    // show this friend. If the target group is full, the friend keeps its old group with the new
    // values.
    MoveFriend(id, group);
}

void CFriendList::ApplyStatusRecord(int32_t id, uint8_t online, int32_t valueA, uint8_t valueC, uint8_t valueB)
{
    S_FRIEND_ENTRY* entry = FindFriend(id);
    if (!entry)
        return;
    entry->nOnline = online;
    // The values are kept only for an online byte of exactly 1: a record with online 0 and valueA
    // 7 stores 0.
    entry->nValueA = online == 1 ? valueA : 0;
    entry->nValueC = online == 1 ? valueC : 0;
    entry->nValueB = online == 1 ? valueB : 0;
}

bool CFriendList::QueueRename(int group, const wchar_t* name)
{
    if (m_nRenameCount < 0 || m_nRenameCount >= kRenameCapacity)
        return false;
    S_FRIEND_RENAME& rename = m_aRenames[m_nRenameCount];
    rename = S_FRIEND_RENAME();
    rename.nGroup = group;
    // The copy stops one unit short of the array, so the last unit keeps the 0 from the reset and
    // ends the name.
    for (int i = 0; name && i < S_FRIEND_GROUP::kNameUnits - 1 && name[i] != 0; ++i)
        rename.szName[i] = name[i];
    ++m_nRenameCount;
    return true;
}

int CFriendList::OnIncomingFromActor(int32_t id, const wchar_t* name)
{
    if (!name)
        return kNotFound;
    m_Incoming.SetName(name);
    m_Incoming.nId = id;
    // The copy follows the name and id, so m_LastChanged shows the complete request.
    m_LastChanged.Assign(m_Incoming);
    m_nFlags |= kFlagIncoming;
    return 1;
}

int CFriendList::OnIncomingWithName(int32_t id, const char* name, int length)
{
    // A UTF-8 byte yields at most one UTF-16 unit, so 33 bytes fit and the 34th unit is left for
    // the terminator.
    wchar_t converted[kUtf8NameBytes + 1] = {};
    const int bytes = BoundedLength(name, length, kUtf8NameBytes);
    int n = bytes > 0 ? Utf8ToUtf16(converted, kUtf8NameBytes, name, bytes) : 0;
    if (n > kUtf8NameBytes)
        n = kUtf8NameBytes;
    converted[n] = 0;
    m_Incoming.SetName(converted);
    m_Incoming.nId = id;
    m_LastChanged.Assign(m_Incoming);
    m_nFlags |= kFlagIncoming;
    return 1;
}

int CFriendList::OnIncomingCancelled()
{
    // A cancel without an open request still counts as success, whereas OnAddEnded refuses in that
    // case.
    if (m_Incoming.nId != 0) {
        m_Incoming.nId = 0;
        m_nFlags &= ~kFlagIncoming;
    }
    return 1;
}

int CFriendList::OnAddEnded(uint8_t result)
{
    if (m_PendingAdd.nId == 0)
        return kRefused;
    m_PendingAdd.nId = 0;
    m_nFlags &= ~kFlagAddPending;
    m_nResultByte = result;
    return 1;
}

int CFriendList::OnAddAccepted(int32_t valueA, uint8_t valueB, uint8_t valueC, uint8_t online)
{
    return AcceptWorkingEntry(m_PendingAdd, kFlagAddPending, valueA, valueB, valueC, online);
}

int CFriendList::OnFriendRemoved(int32_t id)
{
    // As in ApplyRemoveReply, the copy must precede the removal.
    if (const S_FRIEND_ENTRY* entry = FindFriend(id))
        m_LastChanged.Assign(*entry);
    return RemoveFriend(id);
}

int CFriendList::OnFriendOffline(int32_t id)
{
    S_FRIEND_ENTRY* entry = FindFriend(id);
    if (!entry)
        return kNotFound;
    // The friend stays in its group and only the status is zeroed; the copy below then reports the
    // offline state.
    entry->nOnline = 0;
    entry->nValueA = 0;
    entry->nValueB = 0;
    entry->nValueC = 0;
    m_LastChanged.Assign(*entry);
    return 1;
}

int CFriendList::OnFriendDizizo(int32_t id, int32_t valueA, uint8_t valueC)
{
    S_FRIEND_ENTRY* entry = FindFriend(id);
    if (!entry)
        return kNotFound;
    entry->nOnline = 1;
    // The value is fixed at 1 here, not passed in as it is for a status record.
    entry->nValueB = 1;
    entry->nValueA = valueA;
    entry->nValueC = valueC;
    m_LastChanged.Assign(*entry);
    return 1;
}
