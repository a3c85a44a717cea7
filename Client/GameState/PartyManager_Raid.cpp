// The raid half of the party manager: the five-by-five grid of groups, its queries, the slot
// primitives and the operations the raid notices and replies apply, with the formation marker
// over the own group's leader and the move lines shown as system information.
#include "Client/GameState/PartyManager.h"

#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/LocalPlayer/GroupSkills.h"
#include "Client/Base/ServiceSlot.h"
#include "Client/Base/TaskAddresses.h"
#include "Client/Base/TaskMessage.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/GameState/RaidServices.h"
#include "Shared/UString/UStringConvert.h"

#include <algorithm>
#include <utility>

namespace {

constexpr int kSlots = S_PARTY_GROUP::kSlots;
constexpr int kRows = CPartyManager::kGroups;
// A flat position counts through the grid row by row, as row * kSlots + place. With five slots to
// a row, position 13 is row 2, place 3, and the valid positions run from 0 to 24.
constexpr int kPositions = kRows * kSlots;
constexpr uint32_t kDetailsOnJoin = 0x80000;
constexpr uint32_t kDetailsOnMove = 0x802FC;
constexpr int32_t kMarkerOnCommand = 59;
constexpr int32_t kMarkerOffCommand = 60;
constexpr int32_t kTextOwnMoved = 1068;
constexpr int32_t kTextMemberMoved = 1069;
constexpr int32_t kTextOwnLeads = 1070;
constexpr int32_t kTextMemberLeads = 1071;

IRaidServices s_DefaultServices;
// The default object has to be declared first: objects at file scope are constructed in the order
// of their declaration, and the slot is built on a reference to it.
CServiceSlot<IRaidServices> s_Services(s_DefaultServices);

bool InGrid(int row, int place)
{
    return row >= 0 && row < kRows && place >= 0 && place < kSlots;
}

// Copies at most kNameUnits - 1 units and fills the rest with zeros, so the result is terminated
// and keeps nothing of a longer earlier name. A null source gives an empty name, which
// RemoveRaidMember relies on. The destination must hold kNameUnits units.
void CopyName(wchar_t* dest, const wchar_t* source)
{
    int n = 0;
    while (source && n < CPartyManager::kNameUnits - 1 && source[n] != 0) {
        dest[n] = source[n];
        ++n;
    }
    std::fill(dest + n, dest + CPartyManager::kNameUnits, L'\0');
}

// Units after a shared terminator are not compared. Two names that agree in all kNameUnits units
// without a terminator also count as the same.
bool SameName(const wchar_t* a, const wchar_t* b)
{
    for (int i = 0; i < CPartyManager::kNameUnits; ++i) {
        if (a[i] != b[i])
            return false;
        if (a[i] == 0)
            return true;
    }
    return true;
}

} // namespace

IRaidServices& GetRaidServices()
{
    return s_Services.Get();
}

IRaidServices* SetRaidServices(IRaidServices* services)
{
    return s_Services.Install(services);
}

// ---------------------------------------------------------------- grid queries

S_PARTY_SLOT* CPartyManager::Slot(int row, int place) const
{
    // Null stands both for a place outside the grid and for a row with no group behind it. A
    // pointer that is returned names a place, not a member: removals, moves and swaps change who
    // stands there.
    if (!InGrid(row, place) || !m_apGroupTable[row])
        return nullptr;
    return &m_apGroupTable[row]->aSlots[place];
}

// Outside raid mode the answer is 0, the same as for an empty place. In the grid, 1 is a member, 2
// a single invitation, 3 the first place of a party's invitation and 4 a place reserved behind it.
int32_t CPartyManager::GetRaidSlotState(int row, int place) const
{
    const S_PARTY_SLOT* slot = m_nMode == MODE_RAID ? Slot(row, place) : nullptr;
    return slot ? slot->nState : 0;
}

// The mode is not checked here, unlike in GetRaidSlotState, so members can be looked up while
// ApplyRaidState is still filling the grid and the mode is not yet raid.
int32_t CPartyManager::GetGridMemberId(int row, int place) const
{
    const S_PARTY_SLOT* slot = Slot(row, place);
    return slot ? slot->nId : 0;
}

int32_t CPartyManager::GetGroupSize(int row) const
{
    return row >= 0 && row < kRows ? m_anGroupSizes[row] : 0;
}

int32_t CPartyManager::GetGroupFormation(int row) const
{
    return row >= 0 && row < kRows ? m_anGroupFormations[row] : 0;
}

// The raid's leader stands at place 0 of row m_nLeaderRow. RemoveRaidSlot sets that row to -1 when
// the leader's place is removed, and the answer is then false until a new row is set.
bool CPartyManager::IsPlayerRaidPartyLeader() const
{
    if (m_nMode != MODE_RAID || m_nLeaderRow < 0 || m_nLeaderRow >= kRows)
        return false;
    const S_PARTY_SLOT* slot = Slot(m_nLeaderRow, 0);
    return slot && slot->nState == 1 && static_cast<uint32_t>(slot->nId) == m_GameState.GetOwnPlayerId();
}

// Works in two ways, chosen by what row and place hold on entry. If they lie in the grid, id is
// ignored and the actor standing there is returned, or null; callers pass id 0 for this. Otherwise
// the grid is searched for id and the position is written back, or -1 and -1 on a miss. A caller
// that wants the search must therefore set both to -1 first.
CPlayerCharacter* CPartyManager::FindRaidMember(int32_t id, int& row, int& place) const
{
    if (InGrid(row, place)) {
        const S_PARTY_SLOT* slot = Slot(row, place);
        return slot ? LookUp(slot->nId) : nullptr;
    }
    const int32_t key = static_cast<int32_t>(m_GameState.MapId(static_cast<uint32_t>(id)));
    // The search runs from the last row and place to the first and stops at each row's size. A
    // member whose actor cannot be looked up is passed over, so a miss does not prove that the id
    // is absent from the grid.
    for (int r = kRows - 1; r >= 0; --r) {
        for (int c = std::min(m_anGroupSizes[r], kSlots) - 1; c >= 0; --c) {
            CPlayerCharacter* character = LookUp(GetGridMemberId(r, c));
            if (character && character->GetId() == key) {
                row = r;
                place = c;
                return character;
            }
        }
    }
    row = -1;
    place = -1;
    return nullptr;
}

// Follows the same two ways as FindRaidMember, with a name in place of the id: a position inside
// the grid wins over the name, and a null name without such a position is a miss.
CPlayerCharacter* CPartyManager::FindGridMemberActor(const wchar_t* name, int& row, int& place) const
{
    if (InGrid(row, place)) {
        const S_PARTY_SLOT* slot = Slot(row, place);
        return slot ? LookUp(slot->nId) : nullptr;
    }
    if (name) {
        for (int r = kRows - 1; r >= 0; --r) {
            for (int c = std::min(m_anGroupSizes[r], kSlots) - 1; c >= 0; --c) {
                CPlayerCharacter* character = LookUp(GetGridMemberId(r, c));
                if (character && SameName(character->m_Name.text, name)) {
                    row = r;
                    place = c;
                    return character;
                }
            }
        }
    }
    row = -1;
    place = -1;
    return nullptr;
}

bool CPartyManager::GetOwnRaidPosition(int& row, int& place) const
{
    // Resetting both values forces the search; a position left over from the caller would return
    // whoever stands there.
    row = -1;
    place = -1;
    return FindRaidMember(static_cast<int32_t>(m_GameState.GetOwnPlayerId()), row, place) != nullptr;
}

// The column is written only on success, so the caller's value survives a false result. An invited
// character in the own row does not count, since the state must be 1.
bool CPartyManager::GetOwnGroupColumn(int32_t id, int& place) const
{
    if (m_nMode != MODE_RAID)
        return false;
    int ownRow = -1;
    int ownPlace = -1;
    if (!GetOwnRaidPosition(ownRow, ownPlace))
        return false;
    int row = -1;
    int column = -1;
    if (!FindRaidMember(id, row, column) || row != ownRow || GetRaidSlotState(row, column) != 1)
        return false;
    place = column;
    return true;
}

// Compares mapped ids instead of actors, so a member of the own row whose actor is not present
// still counts. The own player must be found through its actor, though, or the answer is false.
bool CPartyManager::IsInOwnRaidGroup(int32_t id) const
{
    int ownRow = -1;
    int ownPlace = -1;
    if (m_nMode != MODE_RAID || !GetOwnRaidPosition(ownRow, ownPlace))
        return false;
    const uint32_t key = m_GameState.MapId(static_cast<uint32_t>(id));
    for (int c = 0; c < std::min(m_anGroupSizes[ownRow], kSlots); ++c) {
        const int32_t member = GetGridMemberId(ownRow, c);
        if (member != 0 && GetRaidSlotState(ownRow, c) == 1 && m_GameState.MapId(static_cast<uint32_t>(member)) == key)
            return true;
    }
    return false;
}

// Returns a code, and the order of the checks decides which one is reported: 1 for no skill id, 0
// for no own player character, 2 when the player is not at the front of its group, 3 for the state
// word, 5 when the leader item cannot be read, then 6 or 7 by its value. Leading any group is
// enough; m_nLeaderRow is not consulted.
int32_t CPartyManager::CheckLeaderSkillUse(int32_t skillId) const
{
    if (skillId == 0)
        return 1;
    CActor* own = m_GameState.GetPlayer();
    CPlayerCharacter* player = own ? AsPlayerCharacter(own) : nullptr;
    if (!player)
        return 0;
    int row = -1;
    int place = -1;
    if (!GetOwnRaidPosition(row, place) || place != 0)
        return 2;
    // Two bits are tested together, and only the lower one set alone gives 3: a word of 0x1100
    // masks to 0x100 and stops here, while 0x1300 masks to 0x300 and goes on.
    if ((player->m_nStateWord & 0x300u) == 0x100u)
        return 3;
    int32_t ready = 0;
    if (!GetRaidServices().GetLeaderItem(ready))
        return 5;
    return ready == 0 ? 6 : 7;
}

// ---------------------------------------------------------------- slot primitives

bool CPartyManager::InsertRaidSlot(int32_t id, int position, int32_t state)
{
    if (position < 0 || position >= kPositions)
        return false;
    const int row = position / kSlots;
    const int place = position % kSlots;
    S_PARTY_GROUP* group = m_apGroupTable[row];
    int32_t& size = m_anGroupSizes[row];
    // A full row is refused, which also keeps the shift below inside the array: with size at most
    // kSlots - 1, the highest index written is kSlots - 1.
    if (!group || size >= kSlots)
        return false;
    // Members from the place onward move up by one, last first so that none is overwritten.
    // Inserting at place 1 in a row of 3 moves place 2 to 3, then 1 to 2, and the size becomes 4.
    // A place at or beyond the size moves nobody.
    for (int i = size - 1; i >= place; --i)
        group->aSlots[i + 1] = group->aSlots[i];
    S_PARTY_SLOT& slot = group->aSlots[place];
    // A reserved place has no character of its own, so the id passed with state 4 is not used.
    if (state == 4) {
        slot.nState = state;
    } else if (id != 0) {
        slot = {id, state};
        if (state == 1)
            if (CPlayerCharacter* character = LookUp(id))
                character->SetPartyMembership(1);
    }
    ++size;
    // The total counts invitations and reserved places as well as members, in step with the row
    // sizes; RemoveRaidSlot takes both down again.
    ++m_nTotal;
    m_nLastChangedRow = row;
    return true;
}

// Clears only the state; the id stays until RemoveRaidSlot overwrites or empties the place. With
// release false the actor is left alone, as a move needs, because the character stays in the raid.
void CPartyManager::ReleaseRaidSlot(int row, int place, bool release)
{
    S_PARTY_SLOT* slot = Slot(row, place);
    if (!slot)
        return;
    CPlayerCharacter* character = LookUp(slot->nId);
    if (character && release) {
        if (character->GetPartyMembership() == 1)
            character->SetPartyMembership(0);
        // Runs after the membership was lowered, so a former member at another location loses its
        // actor here. A membership other than 0 or 1, such as the 2 that LeaveRaid sets, keeps the
        // actor.
        if (character->m_nLocationCode != m_GameState.m_nOwnLocation && character->GetPartyMembership() == 0)
            m_GameState.RemoveActor(static_cast<uint32_t>(character->GetId()));
    }
    slot->nState = 0;
}

bool CPartyManager::RemoveRaidSlot(int row, int place, bool release)
{
    S_PARTY_SLOT* slot = Slot(row, place);
    if (!slot || slot->nState == 0)
        return false;
    // This must come before the shift, which puts the next member at place 0 of the row. That
    // member does not inherit the raid's leadership.
    if (row == m_nLeaderRow && place == 0)
        m_nLeaderRow = -1;
    // The release looks up the actor by the id in the slot, so it has to run before the shift puts
    // another member there. With a size of 3 and place 0 removed, places 1 and 2 then move to 0
    // and 1, place 2 is emptied and the size becomes 2.
    ReleaseRaidSlot(row, place, release);
    S_PARTY_GROUP& group = *m_apGroupTable[row];
    int32_t& size = m_anGroupSizes[row];
    for (int i = place + 1; i < size && i < kSlots; ++i)
        group.aSlots[i - 1] = group.aSlots[i];
    // The row's last occupied place empties, or the removed place when it lay beyond the occupied
    // ones: clearing size - 1 alone would then empty another member's place and keep the removed id.
    const int last = std::max(size - 1, place);
    if (last >= 0 && last < kSlots)
        group.aSlots[last] = S_PARTY_SLOT{};
    if (size > 0)
        --size;
    if (m_nTotal > 0)
        --m_nTotal;
    m_nLastChangedRow = row;
    return true;
}

bool CPartyManager::RemoveInvitation(int row, int place)
{
    const S_PARTY_SLOT* slot = Slot(row, place);
    if (!slot)
        return false;
    // Handles pending invitations only; a member (state 1) or an empty place is refused, so a
    // wrong position cannot remove a member.
    switch (slot->nState) {
    case 2:
        return RemoveRaidSlot(row, place, true);
    case 3:
    case 4:
        // The reserved places behind a party's invitation go with it.
        while (RemoveRaidSlot(row, place, true))
            if (Slot(row, place)->nState != 4)
                return true;
        return false;
    default:
        return false;
    }
}

bool CPartyManager::RemoveGroup(int row)
{
    if (row < 0 || row >= kRows)
        return false;
    // Place 0 is removed again and again, because each removal shifts the next member to the
    // front. The loop ends at the first front place that is not a member's, and a row that has
    // none to begin with gives true.
    while (Slot(row, 0) && Slot(row, 0)->nState == 1)
        if (!RemoveRaidSlot(row, 0, true))
            return false;
    return true;
}

// The old head takes the place the new one leaves, and the others keep theirs. The row also
// becomes the raid leader's row, so this is a change of raid leader and not just of a group's
// order.
void CPartyManager::MoveToGroupFront(int row, int place)
{
    S_PARTY_SLOT* head = Slot(row, 0);
    S_PARTY_SLOT* slot = Slot(row, place);
    if (!head || !slot)
        return;
    std::swap(*head, *slot);
    m_nLeaderRow = row;
}

// Exchanges the contents and then the table pointers, so the two steps cancel out for readers of
// the grid: each row still shows the same members. What changes is which array holds them. Callers
// use it to keep the own group in the array that began as row 0, the own party's. Row sizes and
// formations go by row number and stay put.
void CPartyManager::SwapGroupStorage(int rowA, int rowB)
{
    if (rowA < 0 || rowA >= kRows || rowB < 0 || rowB >= kRows)
        return;
    S_PARTY_GROUP* a = m_apGroupTable[rowA];
    S_PARTY_GROUP* b = m_apGroupTable[rowB];
    if (!a || !b)
        return;
    for (int i = 0; i < kSlots; ++i)
        std::swap(a->aSlots[i], b->aSlots[i]);
    std::swap(m_apGroupTable[rowA], m_apGroupTable[rowB]);
}

// ---------------------------------------------------------------- formation marker and texts

void CPartyManager::MarkerOn(int32_t actorId) const
{
    S_TASK_MESSAGE msg(kTaskEffectCommands, TASK_KIND_DATA, kMarkerOnCommand, actorId);
    SendTaskMessage(msg);
}

void CPartyManager::MarkerOff() const
{
    S_TASK_MESSAGE msg(kTaskEffectCommands, TASK_KIND_DATA, kMarkerOffCommand, 0);
    SendTaskMessage(msg);
}

// The first position is the own player's or the one moved from, the second the one to report.
// Equal positions select the texts about the own player. Place 0 selects the leading text and
// other places the moved text.
void CPartyManager::ShowMoveText(int r0, int c0, int r1, int c1)
{
    // Groups are shown counted from 1, so row 2 appears as group 3.
    const int32_t group = r1 + 1;
    IRaidServices& services = GetRaidServices();
    if (r1 == r0 && c1 == c0) {
        services.ShowGroupText(c1 != 0 ? kTextOwnMoved : kTextOwnLeads, nullptr, group);
        return;
    }
    int row = r1;
    int place = c1;
    if (const CPlayerCharacter* character = FindRaidMember(0, row, place)) {
        services.ShowGroupText(c1 != 0 ? kTextMemberMoved : kTextMemberLeads, character->m_Name.text, group);
        return;
    }
    // Nobody was found at the reported place, so the line names whoever now leads that row
    // instead. If that place has no actor either, nothing is shown.
    row = r1;
    place = 0;
    if (const CPlayerCharacter* leader = FindRaidMember(0, row, place))
        services.ShowGroupText(kTextMemberLeads, leader->m_Name.text, group);
}

// Must run after the grid has changed, because both the own position and the names are read from
// it. If the own group takes part, its moves are reported except for a swap of places behind the
// leader. For other groups only a change at place 0 is reported.
void CPartyManager::NotifyMove(bool swap, int row, int place, int row2, int place2)
{
    int r = -1;
    int c = -1;
    GetOwnRaidPosition(r, c);
    if (row == r || row2 == r) {
        if (row == row2 && place != 0 && place2 != 0)
            return;
        // After a swap two characters have new places, so the one now at the source is reported as
        // well.
        if (swap)
            ShowMoveText(r, c, row, place);
        ShowMoveText(r, c, row2, place2);
        return;
    }
    if (place2 == 0)
        ShowMoveText(row, place, row2, 0);
    if (place == 0)
        ShowMoveText(row2, place2, row, place);
}

// ---------------------------------------------------------------- raid operations

void CPartyManager::WriteRaidCharacter(CPlayerCharacter& character, const wchar_t* name) const
{
    CopyName(character.m_Name.text, name);
    character.m_Name.firstCount = 0;
}

bool CPartyManager::CreateRaidFromParty()
{
    if (m_nMode != MODE_PARTY)
        return false;
    // Row 0 is the own-party array: its members become the row's members where they stand.
    const int members = CountMembers();
    // The sizes and the total are counted up and not assigned, so they have to be 0 when the
    // conversion starts.
    for (int i = 0; i < members && i < kSlots; ++i) {
        S_PARTY_SLOT& slot = m_OwnParty.aSlots[i];
        if (slot.nId == 0)
            continue;
        slot.nState = 1;
        if (CPlayerCharacter* character = LookUp(slot.nId))
            character->SetPartyMembership(1);
        ++m_anGroupSizes[0];
        ++m_nTotal;
    }
    m_nLastChangedRow = 0;
    m_nLeaderRow = 0;
    SetMode(MODE_RAID);
    return true;
}

// Builds the whole raid from a list and refuses if a raid already exists. An own party is released
// first, since its array is also a row of the grid. The mode changes only after all entries are
// in, and a false result on the way leaves it unchanged.
bool CPartyManager::ApplyRaidState(int leaderPosition, const S_RAID_MEMBER_INFO* entries, int count,
                                   const int32_t* formations, int formationCount)
{
    if (m_nMode == MODE_RAID)
        return false;
    if (m_nMode == MODE_PARTY) {
        ReleasePartyMembers();
        ResetParty();
    }
    if (!entries && count > 0)
        return false;
    for (int i = 0; i < count; ++i) {
        const S_RAID_MEMBER_INFO& entry = entries[i];
        CPlayerCharacter* character = m_GameState.FindOrCreatePlayerCharacter(static_cast<uint32_t>(entry.nId));
        if (!character || character->GetKind() == 3)
            return false;
        character->m_nLocationCode = static_cast<uint32_t>(entry.nLocation);
        character->m_nChanged = 1;
        character->RequestDetails(kDetailsOnMove);
        m_GameState.AddActiveActor(character);
        character->m_nLevel = entry.nNumber;
        wchar_t name[kNoticeNameUnits + 1];
        ConvertPartyNoticeName(name, entry.pName, entry.nNameLength);
        WriteRaidCharacter(*character, name);
        // The id stored is the actor's, not the one from the entry, because later comparisons are
        // made against actor ids and mapped ids. An insertion shifts members at or after its
        // position, so the order of the entries matters.
        if (!InsertRaidSlot(character->GetId(), entry.nPosition, 1))
            return false;
    }
    // Rows beyond the given count, or all rows if no list came, get formation 0, which means no
    // marker.
    for (int r = 0; r < kRows; ++r)
        m_anGroupFormations[r] = formations && r < formationCount ? formations[r] : 0;
    int ownRow = -1;
    int ownPlace = -1;
    if (GetOwnRaidPosition(ownRow, ownPlace) && m_anGroupFormations[ownRow] != 0) {
        int row = ownRow;
        int place = 0;
        const CPlayerCharacter* leader = FindRaidMember(0, row, place);
        if (!leader)
            return false;
        MarkerOn(leader->GetId());
    }
    // The leader is kept as a row only: position 10 gives row 2, and whoever stands at place 0
    // there counts as leader.
    m_nLeaderRow = leaderPosition / kSlots;
    SetMode(MODE_RAID);
    const S_PARTY_SLOT* head = m_nLeaderRow < kRows ? Slot(m_nLeaderRow, 0) : nullptr;
    NotifyLeadership(head && head->nState == 1 && static_cast<uint32_t>(head->nId) == m_GameState.GetOwnPlayerId());
    // Brings the own group into the own party's array. The rows read the same before and after.
    if (ownRow > 0)
        SwapGroupStorage(0, ownRow);
    m_GameState.GetFeatureStates().m_Category12List.SetValue2(0);
    return true;
}

bool CPartyManager::OnGroupJoinedNotice(int startPosition, const S_PARTY_MEMBER_INFO* records, int count)
{
    int leaderRow = m_nLeaderRow;
    int leaderPlace = 0;
    if (!FindRaidMember(0, leaderRow, leaderPlace))
        return false;
    // When the own player leads the raid, the grid may still hold the invitation for the first
    // record. It has to go before the members are added, or the same character would stand in the
    // grid twice.
    if (records && count > 0 && IsPlayerRaidPartyLeader()) {
        int row = -1;
        int place = -1;
        if (FindRaidMember(records[0].nId, row, place))
            RemoveInvitation(row, place);
    }
    if (records && count > 0) {
        wchar_t name[kNoticeNameUnits + 1];
        ConvertPartyNoticeName(name, records[0].pName, records[0].nNameLength);
        CopyName(m_szInfoName, name);
    }
    int position = startPosition;
    for (int i = 0; records && i < count; ++i) {
        const S_PARTY_MEMBER_INFO& record = records[i];
        // Looked up only after the invitation is gone, since removing it can also remove the actor
        // and would leave an earlier pointer dangling.
        CPlayerCharacter* character = m_GameState.FindOrCreatePlayerCharacter(static_cast<uint32_t>(record.nId));
        if (!character || character->GetKind() == 3)
            return false;
        character->m_nLevel = record.nNumber;
        character->m_nLocationCode = static_cast<uint32_t>(record.nLocation);
        character->m_nGauge1 = record.nGauge1;
        character->m_nGauge2 = record.nGauge2;
        character->m_nGauge1Max = record.nGauge1Max;
        character->m_nGauge2Max = record.nGauge2Max;
        character->m_nChanged = 1;
        character->SetClassCode(record.nClassCode);
        character->RequestDetails(kDetailsOnJoin);
        m_GameState.AddActiveActor(character);
        wchar_t name[kNoticeNameUnits + 1];
        ConvertPartyNoticeName(name, record.pName, record.nNameLength);
        WriteRaidCharacter(*character, name);
        // The position advances only on a successful insertion, so a refused record leaves no gap.
        // Three records starting at 5 fill places 0 to 2 of row 1.
        if (InsertRaidSlot(character->GetId(), position, 1))
            ++position;
    }
    m_nWholeGroup = count > 1 ? 1 : 0;
    return true;
}

// Marks the places an invitation takes up. An id already in the grid counts as done, so a repeated
// invitation changes nothing. A count below 2 takes one place with state 2; a count of 3 at
// position 10 puts state 3 at 10 and state 4 at 11 and 12, which RemoveInvitation later clears
// together.
bool CPartyManager::ApplyInvite(int position, int count, int32_t id)
{
    int row = -1;
    int place = -1;
    if (FindRaidMember(id, row, place))
        return true;
    CPlayerCharacter* character = LookUp(id);
    if (!character)
        return false;
    const int32_t key = character->GetId();
    if (count < 2)
        return InsertRaidSlot(key, position, 2);
    if (!InsertRaidSlot(key, position, 3))
        return false;
    for (int k = 1; k < count; ++k)
        if (!InsertRaidSlot(0, position + k, 4))
            return false;
    return true;
}

bool CPartyManager::ApplyInviteByName(int32_t id, int position, int count, const wchar_t* name)
{
    // The character is created if need be, because ApplyInvite fails for an id that has no actor.
    CCharacter* character = m_GameState.FindOrCreateCharacter(static_cast<uint32_t>(id));
    if (!character)
        return false;
    CopyName(character->m_Name.text, name);
    character->m_Name.firstCount = 0;
    return ApplyInvite(position, count, id);
}

bool CPartyManager::OnInvitationEndedNotice(int32_t id, uint8_t code, int position)
{
    // Emptied before the checks, so that an early return does not leave the name from an earlier
    // notice.
    m_szInfoName[0] = 0;
    if (position < 0 || position / kSlots >= kRows)
        return false;
    m_nInfoValueA = code;
    int row = position / kSlots;
    int place = position % kSlots;
    const CPlayerCharacter* character = FindRaidMember(0, row, place);
    if (!character)
        return true;
    if (character->GetId() != static_cast<int32_t>(m_GameState.MapId(static_cast<uint32_t>(id))))
        return false;
    // The name is copied before the removal, which may remove the actor that holds it.
    CopyName(m_szInfoName, character->m_Name.text);
    return RemoveInvitation(row, place);
}

bool CPartyManager::RemoveRaidMember(int32_t id, int position)
{
    if (id == 0 || position < 0 || position / kSlots >= kRows)
        return false;
    const int row = position / kSlots;
    const int place = position % kSlots;
    const S_PARTY_SLOT* slot = Slot(row, place);
    // Position and id must agree. A notice that does not match the grid is refused before anything
    // is changed.
    if (!slot || slot->nState != 1 || slot->nId != static_cast<int32_t>(m_GameState.MapId(static_cast<uint32_t>(id))))
        return false;
    m_nWholeGroup = 0;
    // A member whose actor is already gone leaves with an empty name.
    const CPlayerCharacter* character = LookUp(slot->nId);
    CopyName(m_szInfoName, character ? character->m_Name.text : nullptr);
    m_nInfoId = 0;
    int ownRow = -1;
    int ownPlace = -1;
    // Tested before the removal, while the leaving member still stands at its place. m_nInfoId of
    // 1 records that the own group lost its leader.
    if (GetOwnRaidPosition(ownRow, ownPlace) && row == ownRow && place == 0) {
        MarkerOff();
        m_nInfoId = 1;
    }
    return RemoveRaidSlot(row, place, true);
}

bool CPartyManager::OnGroupLeftNotice(int32_t id, int position)
{
    if (position < 0 || position / kSlots >= kRows)
        return false;
    int row = position / kSlots;
    int place = position % kSlots;
    const S_PARTY_SLOT* slot = Slot(row, place);
    const CPlayerCharacter* character = FindRaidMember(0, row, place);
    if (!slot || slot->nState != 1 || !character ||
        character->GetId() != static_cast<int32_t>(m_GameState.MapId(static_cast<uint32_t>(id))))
        return false;
    m_nWholeGroup = 1;
    CopyName(m_szInfoName, character->m_Name.text);
    int ownRow = -1;
    int ownPlace = -1;
    GetOwnRaidPosition(ownRow, ownPlace);
    // If the own group left, the raid ends for this client and LeaveRaid rebuilds a party from the
    // group. Any other group is just taken out of the grid.
    return row == ownRow ? LeaveRaid() : RemoveGroup(row);
}

bool CPartyManager::OnRaidLeaderNotice(int32_t id, int position)
{
    int ownRow = -1;
    int ownPlace = -1;
    GetOwnRaidPosition(ownRow, ownPlace);
    int row = ownRow;
    int place = 0;
    const CPlayerCharacter* before = ownRow >= 0 ? FindRaidMember(0, row, place) : nullptr;
    if (!before || position < 0 || position / kSlots >= kRows)
        return false;
    const S_PARTY_SLOT* slot = Slot(position / kSlots, position % kSlots);
    if (!slot || slot->nState != 1 || slot->nId != static_cast<int32_t>(m_GameState.MapId(static_cast<uint32_t>(id))))
        return false;
    MoveToGroupFront(position / kSlots, position % kSlots);
    // The own position is read again because the swap may have moved the own player. The actors at
    // the front of the own group before and after then show whether its leader changed; no actor
    // is removed in between, so comparing the pointers is valid.
    GetOwnRaidPosition(ownRow, ownPlace);
    row = ownRow;
    place = 0;
    const CPlayerCharacter* after = ownRow >= 0 ? FindRaidMember(0, row, place) : nullptr;
    if (!after)
        return false;
    m_nInfoId = 0;
    if (after != before) {
        MarkerOff();
        m_nInfoId = after->GetId();
    }
    NotifyLeadership(IsPlayerRaidPartyLeader());
    return true;
}

// Removes the pending invitations, then moves the member at the given position to the front of its
// row and makes that row the leader's. A position outside the grid skips the second step.
void CPartyManager::ApplyRaidLeaderChange(int row, int place)
{
    // Running backward keeps the scan complete: a removal shifts only later places of the row, and
    // those have already been checked.
    for (int r = kRows - 1; r >= 0; --r)
        for (int c = kSlots - 1; c >= 0; --c) {
            const int32_t state = GetRaidSlotState(r, c);
            if (state >= 2 && state <= 4)
                RemoveRaidSlot(r, c, true);
        }
    if (InGrid(row, place)) {
        std::swap(*Slot(row, 0), *Slot(row, place));
        m_nLeaderRow = row;
    }
    int ownRow = -1;
    int ownPlace = -1;
    m_nInfoId = GetOwnRaidPosition(ownRow, ownPlace) && ownPlace == 0 ? 1 : 0;
    NotifyLeadership(IsPlayerRaidPartyLeader());
}

bool CPartyManager::MoveRaidMember(int row, int place, int row2, int place2)
{
    if (!InGrid(row, place) || row2 < 0 || row2 >= kRows)
        return false;
    // An empty target is replaced by the first place in the row that holds no member, so the row
    // stays without gaps: with members at 0 and 1 and a target of 4, the character goes to 2.
    if (InGrid(row2, place2) && Slot(row2, place2)->nState == 0) {
        place2 = 0;
        while (place2 < kSlots && Slot(row2, place2)->nState == 1)
            ++place2;
    }
    if (!InGrid(row2, place2))
        return false;
    // Copied by value, since the swap or the insertion below can overwrite the slot.
    const S_PARTY_SLOT source = *Slot(row, place);
    if (source.nId == 0 || source.nState == 0)
        return false;
    int r0 = -1;
    int c0 = -1;
    GetOwnRaidPosition(r0, c0);
    int lookRow = r0;
    int lookPlace = 0;
    const CPlayerCharacter* before = r0 >= 0 ? FindRaidMember(0, lookRow, lookPlace) : nullptr;
    if (!before)
        return false;
    const int32_t l0 = before->GetId();
    const bool swap = Slot(row2, place2)->nState == 1;
    if (swap) {
        std::swap(*Slot(row, place), *Slot(row2, place2));
    } else {
        // Inserted before it is removed, so a full target row fails with the grid unchanged. The
        // removal passes release false, which keeps the actor and its membership.
        if (!InsertRaidSlot(source.nId, row2 * kSlots + place2, 1))
            return false;
        RemoveRaidSlot(row, place, false);
    }
    NotifyMove(swap, row, place, row2, place2);
    int r1 = -1;
    int c1 = -1;
    if (!GetOwnRaidPosition(r1, c1))
        return false;
    lookRow = r1;
    lookPlace = 0;
    const CPlayerCharacter* after = FindRaidMember(0, lookRow, lookPlace);
    if (!after)
        return false;
    const int32_t l1 = after->GetId();
    // Judged by the own position from before the move, and true when the own player stood at
    // either end.
    const bool ownMoved = (r0 == row && c0 == place) || (r0 == row2 && c0 == place2);
    if (row != r0 && row2 != r0) {
        // Another group's move: the own group's marker stays.
    } else if (!ownMoved) {
        if (l1 != l0)
            MarkerOff();
    } else if (r1 == r0) {
        if (c1 == 0 && c0 != 0)
            MarkerOff();
    } else if (c1 != 0) {
        // The own player now stands behind the leader of another group. The old marker goes, and a
        // new one is set over that leader only if the group has a formation.
        MarkerOff();
        if (m_anGroupFormations[r1] != 0)
            MarkerOn(l1);
    } else {
        MarkerOff();
    }
    m_nInfoValueA = row;
    m_nInfoValueB = row2;
    return true;
}

bool CPartyManager::OnMemberMovedNotice(int32_t id1, int32_t id2, int position1, int position2)
{
    if (m_nMode != MODE_RAID || position1 < 0 || position2 < 0 || position1 / kSlots >= kRows ||
        position2 / kSlots >= kRows)
        return false;
    const int row1 = position1 / kSlots;
    const int row2 = position2 / kSlots;
    // Both slots are copied before the move, because the checks and the test for the own player
    // concern the places as they were.
    const S_PARTY_SLOT from = *Slot(row1, position1 % kSlots);
    const S_PARTY_SLOT to = *Slot(row2, position2 % kSlots);
    const int32_t key1 = static_cast<int32_t>(m_GameState.MapId(static_cast<uint32_t>(id1)));
    const int32_t key2 = static_cast<int32_t>(m_GameState.MapId(static_cast<uint32_t>(id2)));
    // The source must hold the first id, and the target must be empty or hold the second. Anything
    // else means the notice does not fit the grid.
    if (from.nId == 0 || from.nId != key1 || (to.nId != 0 && to.nId != key2))
        return false;
    const int32_t own = static_cast<int32_t>(m_GameState.GetOwnPlayerId());
    const bool ownInvolved = key1 == own || to.nId == own;
    m_nInfoId = ownInvolved ? own : 0;
    if (!MoveRaidMember(row1, position1 % kSlots, row2, position2 % kSlots))
        return false;
    // The own player changed rows, so the own party's array has to follow it to the new row. This
    // keeps the arrangement that ApplyRaidState sets up.
    if (ownInvolved && row1 != row2)
        SwapGroupStorage(row1, row2);
    return true;
}

// Turns the own group back into a party. Its ids are collected before the raid is cleared, because
// the clearing covers the rows they are stored in, and appended to the own party afterwards in the
// same order. If nothing was collected, no party is set up.
bool CPartyManager::LeaveRaid()
{
    if (m_nMode == MODE_PARTY)
        return false;
    int32_t collected[kSlots] = {};
    int n = 0;
    if (CountMembers() >= 2) {
        int ownRow = -1;
        int ownPlace = -1;
        GetOwnRaidPosition(ownRow, ownPlace);
        for (int c = 0; ownRow >= 0 && c < m_anGroupSizes[ownRow] && c < kSlots; ++c) {
            const S_PARTY_SLOT& slot = *Slot(ownRow, c);
            if (slot.nState != 1)
                continue;
            CPlayerCharacter* character = LookUp(slot.nId);
            if (!character)
                return false;
            // ReleaseRaidSlot lowers only a membership of 1 and removes only actors at 0, so a
            // value of 2 protects these characters from it.
            character->SetPartyMembership(2);
            collected[n++] = character->GetId();
        }
    }
    ClearRaid();
    ResetRaid();
    if (n > 0) {
        SetMode(MODE_PARTY);
        for (int i = 0; i < n; ++i)
            m_OwnParty.Append(collected[i], 1);
    }
    MarkerOff();
    return true;
}

// Unlike LeaveRaid, keeps nobody: no party is formed from the own group.
void CPartyManager::DisbandRaid()
{
    ClearRaid();
    ResetRaid();
    MarkerOff();
}

bool CPartyManager::SetGroupFormation(int32_t formation, int row)
{
    // Five groups carry a formation each; a row outside them is refused.
    if (row < 0 || row >= kRows)
        return false;
    m_nInfoValueA = formation;
    m_nInfoValueB = row;
    m_anGroupFormations[row] = formation;
    int ownRow = -1;
    int ownPlace = -1;
    // For another group, or when the own player is not in the grid, recording the formation is all
    // there is to do.
    if (!GetOwnRaidPosition(ownRow, ownPlace) || ownRow != row)
        return true;
    // The skills are loaded only if the own player leads the group; the marker below is set for
    // its other members too.
    if (ownPlace == 0)
        if (CActor* own = m_GameState.GetPlayer())
            if (CLocalPlayer* player = AsLocalPlayer(own))
                LoadGroupSkills(*player, formation);
    int lookRow = row;
    int lookPlace = 0;
    const CPlayerCharacter* leader = FindRaidMember(0, lookRow, lookPlace);
    if (!leader)
        return false;
    MarkerOn(leader->GetId());
    return true;
}

bool CPartyManager::ClearGroupFormation(int row)
{
    if (row < 0 || row >= kRows)
        return false;
    m_nInfoValueB = row;
    m_anGroupFormations[row] = 0;
    int ownRow = -1;
    int ownPlace = -1;
    // The marker concerns only the own group's leader, so clearing another group's formation must
    // not switch it off.
    if (GetOwnRaidPosition(ownRow, ownPlace) && ownRow == row)
        MarkerOff();
    return true;
}

bool CPartyManager::SetRaidMemberLocation(int32_t id, int32_t location)
{
    if (m_nMode != MODE_RAID)
        return false;
    int row = -1;
    int place = -1;
    CPlayerCharacter* character = FindRaidMember(id, row, place);
    if (!character)
        return false;
    character->m_nLocationCode = static_cast<uint32_t>(location);
    character->m_nChanged = 1;
    character->RequestDetails(kDetailsOnMove);
    return true;
}

// Entry i belongs to positions[i]. The first position or id that does not fit ends the call with
// false, and the entries before it stay applied. Missing arrays are not an error and change
// nothing.
bool CPartyManager::ApplyRaidMemberStatus(const S_PARTY_MEMBER_INFO* entries, const int* positions, int count)
{
    if (m_nMode != MODE_RAID)
        return false;
    for (int i = 0; entries && positions && i < count; ++i) {
        const int position = positions[i];
        if (position < 0 || position / kSlots >= kRows)
            return false;
        S_PARTY_SLOT* slot = Slot(position / kSlots, position % kSlots);
        CPlayerCharacter* character = slot ? LookUp(slot->nId) : nullptr;
        if (!character || character->GetId() != static_cast<int32_t>(m_GameState.MapId(static_cast<uint32_t>(entries[i].nId))))
            return false;
        character->m_nLevel = entries[i].nNumber;
        character->m_nGauge1 = entries[i].nGauge1;
        character->m_nGauge2 = entries[i].nGauge2;
        character->m_nGauge1Max = entries[i].nGauge1Max;
        character->m_nGauge2Max = entries[i].nGauge2Max;
        character->m_nChanged = 1;
        character->SetClassCode(entries[i].nClassCode);
        // Marks the place as a member's, whatever state it had before.
        slot->nState = 1;
    }
    return true;
}

// ---------------------------------------------------------------- raid notice information

void CPartyManager::SetInfoIdValue(int32_t id, int32_t value)
{
    m_nInfoId = id;
    m_nInfoValueA = value;
}

void CPartyManager::SetInfoValue(int32_t value)
{
    m_nInfoValueA = value;
}

// Besides filling the notice information, this renames the character if an actor with the id
// exists; it does not create one.
void CPartyManager::SetInfoIdName(int32_t id, const char* name, int32_t nameLength)
{
    m_nInfoId = id;
    wchar_t converted[kNoticeNameUnits + 1];
    ConvertPartyNoticeName(converted, name, nameLength);
    CopyName(m_szInfoName, converted);
    if (CActor* actor = m_GameState.FindActor(static_cast<uint32_t>(id)))
        if (CCharacter* character = AsCharacter(actor)) {
            CopyName(character->m_Name.text, converted);
            character->m_Name.firstCount = 0;
        }
}

void CPartyManager::SetInfoInvite(int32_t id, const char* name, int32_t nameLength, int32_t a, int32_t b)
{
    m_nInfoId = id;
    wchar_t converted[kNoticeNameUnits + 1];
    ConvertPartyNoticeName(converted, name, nameLength);
    CopyName(m_szInfoName, converted);
    m_nInfoValueA = a;
    m_nInfoValueB = b;
}

// Leaves m_nInfoId as it was, in contrast to SetInfoInvite.
void CPartyManager::SetInfoNameValues(int32_t a, int32_t b, const char* name, int32_t nameLength)
{
    m_nInfoValueA = a;
    m_nInfoValueB = b;
    wchar_t converted[kNoticeNameUnits + 1];
    ConvertPartyNoticeName(converted, name, nameLength);
    CopyName(m_szInfoName, converted);
}
