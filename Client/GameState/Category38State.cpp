/*
 * Holds the registration state, a list fetched page by page and the member entries that notices
 * deliver. ApplyIdList stores the ids and requests the first page; ApplyListEntries appends each
 * answer and requests the next, until RequestListPage finds no ids left. Most notices leave their
 * numbers in m_anNoticeValues and then fire an event. Those slots are shared and mean something
 * else for each notice, so a later notice overwrites what an earlier one left.
 */
#include "Client/GameState/Category38State.h"

#include "Client/Base/EventBus.h"
#include "Client/Base/EventIds.h"
#include "Client/Base/RequestBlock.h"
#include "Client/Base/TaskMessage.h"
#include "Client/Data/DataTableRegistry.h"
#include "Client/Data/MissionTableIds.h"
#include "Client/GameState/PartyManager.h"
#include "Shared/UString/UStringConvert.h"

#include <algorithm>
#include <cstring>

namespace {

// The member table's row of a key: two bytes and a value (our reading of its first three
// columns); no row gives 0, 0 and 1.
constexpr int kTableByte1Column = 0;
constexpr int kTableByte2Column = 1;
constexpr int kTableValueColumn = 2;
// The list's room is reserved in steps of 25, the member entries' in steps of 10.
constexpr size_t kListRoomStep = 25;
constexpr size_t kEntryRoomStep = 10;

void FillFromTable(S_CAT38_LIST_ENTRY& entry)
{
    // Set before the lookup, so each early return below leaves a usable entry.
    entry.nTableByte1 = 0;
    entry.nTableByte2 = 0;
    entry.nTableValue = 1;
    const CDataTable* table = g_DataTableRegistry.GetTable(kMissionTableId);
    if (!table || table->GetKeyColumnCount() != 1)
        return;
    const int32_t key = entry.nKey;
    const CTableRowRef row = table->FindRow(&key);
    if (!row.IsValid())
        return;
    entry.nTableByte1 = row.GetByte(kTableByte1Column);
    entry.nTableByte2 = row.GetByte(kTableByte2Column);
    entry.nTableValue = row.GetInt(kTableValueColumn);
}

} // namespace

CCategory38State::CCategory38State(CFeatureStates& owner) : CFeatureState(owner)
{
    Reset();
}

void CCategory38State::Clear()
{
    // Reset does not empty the two lists, so a full clear needs both calls.
    ClearLists();
    Reset();
}

void CCategory38State::Reset()
{
    // Reserving never shrinks a vector, so a repeated reset keeps the room already gained.
    m_List.reserve(kListRoomStep);
    m_Entries.reserve(kEntryRoomStep);
    m_nIdCount = 0;
    std::memset(m_anIds, 0, sizeof m_anIds);
    m_nNextIdIndex = 0;
    m_nListComplete = 1;
    m_nState = 0;
    m_nValue = 0;
    std::fill(std::begin(m_anWords), std::end(m_anWords), 1);
    std::memset(m_anNoticeValues, 0, sizeof m_anNoticeValues);
    m_nBlockId = 0;
    std::memset(m_anBlockValues, 0, sizeof m_anBlockValues);
    std::memset(m_anBlockShorts, 0, sizeof m_anBlockShorts);
    std::memset(m_anBlockBytes, 0, sizeof m_anBlockBytes);
}

void CCategory38State::ClearLists()
{
    m_List.clear();
    m_Entries.clear();
}

void CCategory38State::ClearEntries()
{
    // m_List survives this call; just the member entries go, together with the fields Reset
    // covers.
    DropMemberEntries();
    Reset();
}

void CCategory38State::DropMemberEntries()
{
    m_Entries.clear();
}

int32_t CCategory38State::CheckRegister(const CPartyManager& party) const
{
    // Leadership is tested first, so a player who is not the leader gets that answer even when a
    // registration exists.
    if (!party.IsPlayerRaidPartyLeader())
        return kNotRaidLeader;
    if (m_nState != 0)
        return kAlreadyRegistered;
    return kRegisterAllowed;
}

bool CCategory38State::ApplyIdList(const int32_t* ids, int32_t count)
{
    // Checked before anything changes: a bad call leaves the present list and its cursor intact.
    if (count < 0 || (count > 0 && !ids))
        return false;
    std::memset(m_anIds, 0, sizeof m_anIds);
    m_nNextIdIndex = 0;
    // Emptied before the request because the answers are appended, not matched to places.
    m_List.clear();
    m_nIdCount = std::min(count, kMaxIds);
    for (int32_t i = 0; i < m_nIdCount; ++i)
        m_anIds[i] = static_cast<uint32_t>(ids[i]);
    RequestListPage();
    return true;
}

void CCategory38State::RequestListPage()
{
    // Reached at once for an empty id list, which completes without a request.
    if (m_nNextIdIndex >= m_nIdCount) {
        m_nListComplete = 1;
        return;
    }
    int32_t page[kPageIds] = {};
    int32_t n = 0;
    while (n < kPageIds && m_nNextIdIndex < m_nIdCount)
        page[n++] = static_cast<int32_t>(m_anIds[m_nNextIdIndex++]);
    // A page that is not full has used up the ids, so the list is marked complete when the page is
    // sent, before its answer arrives. A full last page is marked by the next call instead.
    if (n < kPageIds)
        m_nListComplete = 1;
    // Sent at once: the router reads the page during the call.
    // The block: the ids and their number.
    const CRequestBlock block = CRequestBlock().AddAddress(page).AddWord(n);
    S_TASK_MESSAGE msg(kTaskRequestRouter, TASK_KIND_DATA, kPageRequestId, kTaskGameState.nClassCode,
                       kTaskGameState.nId, 0, 0, RequestBlockWord(&block));
    SendTaskMessage(msg);
}

bool CCategory38State::ApplyListEntries(const S_PAGE_ITEM* items, int32_t count)
{
    if (count < 0 || (count > 0 && !items))
        return false;
    for (int32_t i = 0; i < count; ++i) {
        // The list never holds more than the ids it was asked for.
        if (m_List.size() >= kMaxListEntries)
            break;
        // Zeroed, so an item without a name ends up with an empty string.
        S_CAT38_LIST_ENTRY entry = {};
        entry.nKey = items[i].nKey;
        FillFromTable(entry);
        if (items[i].pszName && items[i].nNameLength > 0)
            Utf8ToUtf16(entry.szName, kNameUnits, items[i].pszName, items[i].nNameLength);
        entry.szName[kNameUnits] = 0;
        entry.nValue = items[i].nValue;
        // Grows the room by the fixed step: with 25 entries in a room of 25, space for 50 is asked
        // for before the next one is added.
        if (m_List.size() == m_List.capacity())
            m_List.reserve(m_List.size() + kListRoomStep);
        m_List.push_back(entry);
    }
    // Also runs after the loop broke off at the bound or had no items, so paging depends on the
    // ids left and not on what arrived.
    RequestListPage();
    return true;
}

bool CCategory38State::ApplyRegisterReply(int32_t value)
{
    m_nState = 1;
    m_nValue = value;
    return true;
}

bool CCategory38State::ApplyCancel()
{
    // States 2 and 3 move on to 4; any other, 4 included, falls back to 0.
    m_nState = m_nState == 2 || m_nState == 3 ? 4 : 0;
    return true;
}

bool CCategory38State::ApplyState2Reply()
{
    m_nState = 2;
    return true;
}

bool CCategory38State::ApplyStateReply(uint8_t state, int16_t value)
{
    m_nState = state;
    m_nValue = value;
    return true;
}

bool CCategory38State::ApplyRegisterNotice(int16_t value)
{
    m_nState = 1;
    m_nValue = value;
    return true;
}

bool CCategory38State::ApplyCountNotice(int32_t count)
{
    // Changes the state alone; the lists and values stay, unlike a state notice of 0. A count of 1
    // or more changes nothing.
    if (count < 1)
        m_nState = 0;
    return true;
}

bool CCategory38State::ApplyStateNotice(uint8_t state)
{
    m_nState = state;
    // ClearEntries also resets the ids, the notice values and the block, so a state of 0 drops
    // more than the members.
    if (state == 0)
        ClearEntries();
    return true;
}

void CCategory38State::ApplyNotice37(int16_t value1, int16_t value2)
{
    // The first value goes to slot 2 and the second to slot 1; slot 0 keeps what an earlier notice
    // put there. The cast keeps the 16 bits without their sign, so -1 is stored as 65535.
    m_anNoticeValues[2] = static_cast<uint16_t>(value1);
    m_anNoticeValues[1] = static_cast<uint16_t>(value2);
    g_EventBus.Fire(kEventCategory38Pair, 0);
}

int32_t CCategory38State::ApplyNotice38(const S_NOTICE_MEMBER* entries, int32_t count, int32_t* added)
{
    int32_t n = 0;
    for (int32_t i = 0; entries && i < count; ++i) {
        const S_NOTICE_MEMBER& e = entries[i];
        // Entries added earlier in this same notice are searched too, so an id cannot get in
        // twice.
        const bool listed = std::any_of(m_Entries.begin(), m_Entries.end(),
                                        [&](const S_CAT38_MEMBER_ENTRY& m) { return m.nId == e.nId; });
        // A known id ends the whole loop. With 5 held, a notice of 9, 5, 11 adds 9 and returns 1.
        if (listed)
            break;
        // Entries past the bound are dropped: the server may send them with every notice.
        if (m_Entries.size() >= kMaxMemberEntries)
            continue;
        if (m_Entries.size() == m_Entries.capacity())
            m_Entries.reserve(m_Entries.size() + kEntryRoomStep);
        m_Entries.push_back({e.nId, e.nValue, e.nState});
        // Filled without gaps, by the number added and not by the position in the notice; the
        // caller's array needs room for as many ids as can be added.
        if (added)
            added[n] = e.nId;
        ++n;
    }
    // Fires even when nothing was added.
    g_EventBus.Fire(kEventCategory38Members, 0);
    return n;
}

void CCategory38State::ApplyNotice39(int32_t id, uint8_t state)
{
    for (S_CAT38_MEMBER_ENTRY& m : m_Entries) {
        if (m.nId != id)
            continue;
        // The id and state are published just for a known member; for an unknown id the slots keep
        // their old contents, though the event below still fires.
        m.nState = state;
        m_anNoticeValues[0] = id;
        m_anNoticeValues[1] = state;
        break;
    }
    g_EventBus.Fire(kEventCategory38Member, 0);
}

void CCategory38State::ApplyNotice40(int32_t value, const int32_t* values, int32_t count, const int16_t (&h)[7],
                                     const uint8_t (&c)[6])
{
    m_nBlockId = value;
    // The record's second value is the array's count.
    m_anNoticeValues[0] = count;
    // Cleared first, so a shorter block leaves no values of the previous one behind it.
    std::memset(m_anBlockValues, 0, sizeof m_anBlockValues);
    // At most 20 values are copied, while slot 0 above keeps the count as received: for 25 it
    // holds 25.
    for (int32_t i = 0; values && i < count && i < 20; ++i)
        m_anBlockValues[i] = values[i];
    for (int i = 0; i < 7; ++i)
        m_anBlockShorts[i] = static_cast<uint16_t>(h[i]);
    for (int i = 0; i < 6; ++i)
        m_anBlockBytes[i] = c[i];
    g_EventBus.Fire(kEventCategory38Block, 0);
}

void CCategory38State::ApplyNotice42(int32_t value, int16_t value2, int16_t value3)
{
    m_anNoticeValues[0] = value;
    m_anNoticeValues[1] = static_cast<uint16_t>(value2);
    m_anNoticeValues[2] = static_cast<uint16_t>(value3);
    g_EventBus.Fire(kEventCategory38Values, 0);
}
