/*
 * Keeps the own party's member list, and the storage the raid groups share with it, in step with
 * the actors of the game state. Slots hold just an id and a state; level, gauges, location and
 * name are written into the character that LookUp finds for the id. The mode gates the calls:
 * ApplyPartyList leads from MODE_NONE to MODE_PARTY, which joining, leaving, leader changes and
 * status updates then require. Leadership is read from place 0, so it is announced after the
 * places are settled. The resets forget ids without releasing actors, so a release has to come
 * first.
 */
#include "Client/GameState/PartyManager.h"

#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/ActorIds.h"
#include "Client/Base/EventBus.h"
#include "Client/Base/EventIds.h"
#include "Client/Base/GameClock.h"
#include "Client/GameState/GameStateTask.h"
#include "Shared/UString/UStringConvert.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kSlots = S_PARTY_GROUP::kSlots;
constexpr uint32_t kDetailsOnJoin = 0x80000;
constexpr uint32_t kDetailsOnMove = 0x802FC;
constexpr uint32_t kLeaderTitleBits = 0x2u | 0x4u | 0x8u;

// The request-in-flight bit of a party request code; 0 for codes without one.
uint8_t RequestBit(int32_t code)
{
    // Eight codes fill the eight bits of m_nRequestsInFlight, so a further code needs a wider
    // field. The 0 of the default makes setting and clearing an unlisted code a no-op.
    switch (code) {
    case 2: return 0x01;
    case 7: return 0x02;
    case 6: return 0x04;
    case 13: return 0x08;
    case 14: return 0x10;
    case 15: return 0x20;
    case 10: return 0x40;
    case 11: return 0x80;
    default: return 0;
    }
}

// A name copied into a 25-unit name: at most 24 units, the 25th always 0.
void CopyName(wchar_t* dest, const wchar_t* source)
{
    int n = 0;
    // A null source copies nothing, and the fill below then empties the whole name.
    while (source && n < CPartyManager::kNameUnits - 1 && source[n] != 0) {
        dest[n] = source[n];
        ++n;
    }
    // Zeroing the whole tail also wipes what a longer earlier name left behind.
    std::fill(dest + n, dest + CPartyManager::kNameUnits, L'\0');
}

// The name rule for a character's name: the converted notice name, the first-part count 0.
void SetCharacterName(CActor& actor, const wchar_t* name)
{
    CopyName(actor.m_Name.text, name);
    actor.m_Name.firstCount = 0;
}

// Counts the skill delay down and stops at 0: with 0.3 left and a dt of 0.5 the difference is
// -0.2, so 0 is stored.
void Lower(CPlayerCharacter& character, float dt)
{
    if (character.m_fSkillDelay <= 0.0f)
        return;
    const float left = character.m_fSkillDelay - dt;
    character.m_fSkillDelay = left > 0.0f ? left : 0.0f;
}

} // namespace

void ConvertPartyNoticeName(wchar_t (&dest)[CPartyManager::kNoticeNameUnits + 1], const char* utf8, int32_t length)
{
    // Clearing first makes a null or zero-length name come out as an empty string, since the
    // conversion is then skipped.
    std::fill(std::begin(dest), std::end(dest), L'\0');
    if (utf8 && length > 0)
        Utf8ToUtf16(dest, CPartyManager::kNoticeNameUnits, utf8, length);
    // The converter leaves a full buffer unterminated; the tenth unit always ends the name.
    dest[CPartyManager::kNoticeNameUnits] = 0;
}

// ---------------------------------------------------------------- S_PARTY_GROUP

void S_PARTY_GROUP::Clear()
{
    for (S_PARTY_SLOT& slot : aSlots)
        slot = S_PARTY_SLOT{};
}

int S_PARTY_GROUP::Append(int32_t id, int32_t state)
{
    if (id == 0)
        return 0;
    for (int i = 0; i < kSlots; ++i) {
        if (aSlots[i].nId == 0) {
            aSlots[i] = {id, state};
            return i;
        }
    }
    return kSlots;
}

// Counts the occupied front places, then opens a gap. Inserting 99 at index 1 into 10, 20, 30
// gives n = 3; 30 moves to place 3, 20 to place 2, and the result is 10, 99, 20, 30.
void S_PARTY_GROUP::InsertAt(int index, int32_t id, int32_t state)
{
    int n = 0;
    while (n < kSlots && aSlots[n].nId != 0)
        ++n;
    if (n == kSlots || index < 0 || index >= kSlots)
        return;
    // Runs from the top down so that each place is copied before it is overwritten.
    for (int i = n; i > index; --i)
        aSlots[i] = aSlots[i - 1];
    aSlots[index] = {id, state};
}

void S_PARTY_GROUP::RemoveAt(int index)
{
    // Index 4 has nothing behind it to move down, so for it the clearing below does the whole job.
    if (index >= 0 && index < kSlots - 1)
        for (int i = index; i < kSlots - 1; ++i)
            aSlots[i] = aSlots[i + 1];
    aSlots[kSlots - 1] = S_PARTY_SLOT{};
}

// ---------------------------------------------------------------- construction

CPartyManager::CPartyManager(CGameStateTask& gameState) : m_GameState(gameState)
{
    // Both resets reach into the game state through GetPlayer and GetFeatureStates, so those must
    // already be usable when this constructor runs.
    ResetParty();
    ResetRaid();
}

CPartyManager::~CPartyManager()
{
    ClearRaid();
    ReleasePartyMembers();
    // ClearRaid zeroes the states in these groups but leaves their ids, so this pass still finds
    // the actors to remove.
    for (S_PARTY_GROUP& group : m_aFurtherGroups)
        RemoveListedActors(group);
    RemoveListedActors(m_OwnParty);
}

void CPartyManager::RemoveListedActors(S_PARTY_GROUP& group)
{
    // The game state refuses to remove the own player's actor, so a listed own id is safe here.
    for (S_PARTY_SLOT& slot : group.aSlots) {
        if (slot.nId != 0)
            m_GameState.RemoveActor(static_cast<uint32_t>(slot.nId));
        slot = S_PARTY_SLOT{};
    }
}

// ---------------------------------------------------------------- queries

CPlayerCharacter* CPartyManager::LookUp(int32_t id) const
{
    // FindActor maps the replay's recorded player id to the own player id.
    CActor* actor = m_GameState.FindActor(static_cast<uint32_t>(id));
    return actor ? AsPlayerCharacter(actor) : nullptr;
}

// Counts state 1 alone, so invited players and reserved places (states 2 to 4) do not add to the
// number.
int CPartyManager::CountMembers() const
{
    int n = 0;
    for (const S_PARTY_SLOT& slot : m_OwnParty.aSlots)
        n += slot.nState == 1 ? 1 : 0;
    return n;
}

// Stops at the first place that is empty or not a full member, which relies on members standing
// together at the front. The id is compared as given, without the replay mapping that
// FindMemberActor applies.
bool CPartyManager::IsMember(int32_t id) const
{
    for (const S_PARTY_SLOT& slot : m_OwnParty.aSlots) {
        if (slot.nId == 0 || slot.nState != 1)
            return false;
        if (slot.nId == id)
            return true;
    }
    return false;
}

// The answer 0 stands for the leader's place, for an unknown id and for having no party alike; a
// caller that must tell them apart needs IsMember as well.
int CPartyManager::GetMemberIndex(int32_t id) const
{
    if (m_nMode == MODE_NONE)
        return 0;
    for (int i = 0; i < kSlots && m_OwnParty.aSlots[i].nId != 0; ++i)
        if (m_OwnParty.aSlots[i].nId == id)
            return i;
    return 0;
}

// Place 0 must hold the own player's id, and at least one place must be in state 1.
bool CPartyManager::IsPlayerLeader() const
{
    const int32_t leader = m_OwnParty.aSlots[0].nId;
    if (leader == 0 || static_cast<uint32_t>(leader) != m_GameState.GetOwnPlayerId())
        return false;
    for (const S_PARTY_SLOT& slot : m_OwnParty.aSlots)
        if (slot.nState == 1)
            return true;
    return false;
}

int32_t CPartyManager::GetMemberId(int index) const
{
    return index >= 0 && index < kSlots ? m_OwnParty.aSlots[index].nId : 0;
}

CPlayerCharacter* CPartyManager::GetMemberActor(int index) const
{
    if (index < 0 || index >= kSlots)
        return nullptr;
    return LookUp(m_OwnParty.aSlots[index].nId);
}

CPlayerCharacter* CPartyManager::FindMemberActor(int32_t id) const
{
    for (int i = kSlots - 1; i >= 0; --i) {
        const S_PARTY_SLOT& slot = m_OwnParty.aSlots[i];
        if (slot.nState != 1)
            continue;
        CPlayerCharacter* character = LookUp(slot.nId);
        // LookUp may map a replay id, so the character's own id can differ from the one in the
        // slot. The wanted id is mapped too, and the comparison is made against the character.
        if (character && character->GetId() == static_cast<int32_t>(m_GameState.MapId(static_cast<uint32_t>(id))))
            return character;
    }
    return nullptr;
}

// Names are kept on the actors and not in the slots, so a member without an actor cannot be found
// this way.
CPlayerCharacter* CPartyManager::FindMemberActorByName(const wchar_t* text) const
{
    if (!text)
        return nullptr;
    for (int i = kSlots - 1; i >= 0; --i) {
        const S_PARTY_SLOT& slot = m_OwnParty.aSlots[i];
        if (slot.nState != 1)
            continue;
        CPlayerCharacter* character = LookUp(slot.nId);
        if (character && WideEquals(character->m_Name.text, text))
            return character;
    }
    return nullptr;
}

bool CPartyManager::CanCallTarget() const
{
    // The gap must exceed 1999 ms: after a call at 5000, 6999 is still refused and 7000 is
    // allowed.
    return GetAppTimeMs() - m_nLastTargetCall > kTargetCallIntervalMs;
}

const wchar_t* CPartyManager::GetInfoNameValues(int32_t& a, int32_t& b) const
{
    a = m_nInfoValueA;
    b = m_nInfoValueB;
    return m_szInfoName;
}

const wchar_t* CPartyManager::GetInfo(int32_t& id, int32_t& a, int32_t& b) const
{
    id = m_nInfoId;
    return GetInfoNameValues(a, b);
}

int CPartyManager::IsRequestPending(int32_t code) const
{
    const uint8_t bit = RequestBit(code);
    return bit != 0 && (m_nRequestsInFlight & bit) != 0 ? 1 : 0;
}

void CPartyManager::SetRequestPending(int32_t code)
{
    m_nRequestsInFlight = static_cast<uint8_t>(m_nRequestsInFlight | RequestBit(code));
}

void CPartyManager::ClearRequestPending(int32_t code)
{
    m_nRequestsInFlight = static_cast<uint8_t>(m_nRequestsInFlight & ~RequestBit(code));
}

// Takes each place with an id whatever its state, so invited players are listed too. Without a
// party or raid nothing is written and the answer is 0; ids beyond the capacity are dropped.
int32_t CPartyManager::GetRefreshIds(int32_t* ids, int32_t capacity) const
{
    if (!ids || capacity <= 0)
        return 0;
    int32_t n = 0;
    auto add = [&](const S_PARTY_GROUP& group) {
        for (const S_PARTY_SLOT& slot : group.aSlots)
            if (slot.nId != 0 && n < capacity)
                ids[n++] = slot.nId;
    };
    if (m_nMode == MODE_RAID) {
        for (const S_PARTY_GROUP* group : m_apGroupTable)
            if (group)
                add(*group);
    } else if (m_nMode == MODE_PARTY) {
        add(m_OwnParty);
    }
    return n;
}

// ---------------------------------------------------------------- party operations

void CPartyManager::TakeInfoName(const wchar_t* name)
{
    CopyName(m_szInfoName, name);
}

void CPartyManager::WriteMember(CPlayerCharacter& character, const S_PARTY_MEMBER_INFO& record, bool withLocation) const
{
    // nNumber carries the level. Status updates pass withLocation as false because their entries
    // leave nLocation unused, and copying it would overwrite the known location.
    character.m_nLevel = record.nNumber;
    if (withLocation)
        character.m_nLocationCode = static_cast<uint32_t>(record.nLocation);
    character.m_nGauge1 = record.nGauge1;
    character.m_nGauge2 = record.nGauge2;
    character.m_nGauge1Max = record.nGauge1Max;
    character.m_nGauge2Max = record.nGauge2Max;
    character.m_nChanged = 1;
    character.SetClassCode(record.nClassCode);
}

// Accepts a list only while there is no party or raid. The index of an entry becomes its place, so
// entry 0 becomes the leader.
bool CPartyManager::ApplyPartyList(const S_PARTY_MEMBER_INFO* entries, int count)
{
    if (m_nMode == MODE_PARTY || m_nMode == MODE_RAID || !entries)
        return false;
    // The mode has to change before the loop, because InsertPartyMember refuses any entry outside
    // MODE_PARTY.
    SetMode(MODE_PARTY);
    for (int i = 0; i < count; ++i)
        AddPartyListMember(entries[i], i);
    // Waits until the entries are in, since IsPlayerLeader reads place 0.
    NotifyLeadership(IsPlayerLeader());
    return true;
}

bool CPartyManager::AddPartyListMember(const S_PARTY_MEMBER_INFO& record, int index)
{
    return InsertPartyMember(record, index);
}

bool CPartyManager::InsertPartyMember(const S_PARTY_MEMBER_INFO& record, int index)
{
    // More than four members means that all five places are taken.
    if (m_nMode != MODE_PARTY || CountMembers() > 4 || index < 0 || index >= kSlots)
        return false;
    CPlayerCharacter* character = m_GameState.FindOrCreatePlayerCharacter(static_cast<uint32_t>(record.nId));
    if (!character || character->GetKind() == 3)
        return false;
    m_GameState.AddActiveActor(character);
    // Membership 2 marks a character held by the party and 1 one held by the raid.
    // ReleasePartyActor takes back only the 2, ClearRaid only the 1.
    character->SetPartyMembership(2);
    WriteMember(*character, record, true);
    wchar_t name[kNoticeNameUnits + 1];
    ConvertPartyNoticeName(name, record.pName, record.nNameLength);
    SetCharacterName(*character, name);
    // Stores the id reported by the character instead of record.nId, so the slot matches the id
    // that the removal code compares with.
    m_OwnParty.InsertAt(index, character->GetId(), 1);
    TakeInfoName(character->m_Name.text);
    m_nInfoId = character->GetId();
    character->RequestDetails(kDetailsOnJoin);
    return true;
}

bool CPartyManager::OnPartyJoinNotice(const S_PARTY_MEMBER_INFO* record, int position)
{
    if (m_nMode == MODE_RAID || !record)
        return false;
    return InsertPartyMember(*record, position);
}

// Swaps the member with the one in place 0; the others keep their places. Leader change to 30 in
// 10, 20, 30 gives 30, 20, 10. An id that is not listed changes nothing and still returns true.
bool CPartyManager::SetPartyLeader(int32_t id)
{
    if (m_nMode != MODE_PARTY)
        return false;
    for (int i = 0; i < kSlots && m_OwnParty.aSlots[i].nId != 0; ++i) {
        if (m_OwnParty.aSlots[i].nId != id)
            continue;
        std::swap(m_OwnParty.aSlots[i].nId, m_OwnParty.aSlots[0].nId);
        m_OwnParty.aSlots[i].nState = 1;
        m_OwnParty.aSlots[0].nState = 1;
    }
    return true;
}

bool CPartyManager::OnPartyLeaderNotice(const int32_t* id)
{
    // The order of the tests matters: the null check on id must precede the dereference in the
    // SetPartyLeader call.
    if (m_nMode == MODE_RAID || !id || !SetPartyLeader(*id))
        return false;
    NotifyLeadership(IsPlayerLeader());
    return true;
}

// Handles two cases: the own player leaving ends the whole party, while another member's leaving
// closes the gap in the list. An id that is not found still returns true.
bool CPartyManager::RemovePartyMember(int32_t id)
{
    if (m_nMode != MODE_PARTY)
        return false;
    const int32_t key = static_cast<int32_t>(m_GameState.MapId(static_cast<uint32_t>(id)));
    if (static_cast<uint32_t>(key) == m_GameState.GetOwnPlayerId()) {
        // Must run before ResetParty, which clears the ids needed to find the members' actors.
        ReleasePartyMembers();
        ResetParty();
        return true;
    }
    for (int i = 0; i < kSlots; ++i) {
        CPlayerCharacter* character = LookUp(m_OwnParty.aSlots[i].nId);
        if (!character)
            return true;
        if (character->GetId() != key)
            continue;
        // The name is copied before the release, because releasing may remove the actor that holds
        // it. The info id keeps the value as received, not the mapped key used for the search.
        TakeInfoName(character->m_Name.text);
        m_nInfoId = id;
        ReleasePartyActor(*character);
        m_OwnParty.RemoveAt(i);
        return true;
    }
    return true;
}

bool CPartyManager::OnPartyLeaveNotice(const int32_t* id)
{
    if (m_nMode == MODE_RAID || !id)
        return false;
    return RemovePartyMember(*id);
}

// Refreshes members already listed and adds none; an entry matching no member is ignored. A null
// list changes nothing but still returns true in party mode.
bool CPartyManager::ApplyPartyMemberStatus(const S_PARTY_MEMBER_INFO* entries, int count)
{
    if (m_nMode != MODE_PARTY)
        return false;
    for (int e = 0; entries && e < count; ++e) {
        const int32_t key = static_cast<int32_t>(m_GameState.MapId(static_cast<uint32_t>(entries[e].nId)));
        for (int i = 0; i < kSlots; ++i) {
            CPlayerCharacter* character = LookUp(m_OwnParty.aSlots[i].nId);
            if (!character)
                break;
            if (character->GetId() == key)
                WriteMember(*character, entries[e], false);
        }
    }
    return true;
}

// Besides storing the location, leaves the member's place in m_nInfoValueA for the reader of the
// notice: it counts the places passed, so a member in place 2 yields 2.
bool CPartyManager::SetPartyMemberLocation(int32_t id, int32_t location)
{
    if (m_nMode != MODE_PARTY)
        return false;
    m_nInfoValueA = 0;
    const int32_t key = static_cast<int32_t>(m_GameState.MapId(static_cast<uint32_t>(id)));
    for (int i = 0; i < kSlots; ++i) {
        CPlayerCharacter* character = LookUp(m_OwnParty.aSlots[i].nId);
        if (!character)
            break;
        if (character->GetId() == key) {
            character->m_nLocationCode = static_cast<uint32_t>(location);
            character->m_nChanged = 1;
            character->RequestDetails(kDetailsOnMove);
            break;
        }
        ++m_nInfoValueA;
    }
    return true;
}

void CPartyManager::ReleasePartyMembers()
{
    // Works through the ids still in the slots, so the list is cleared only after the loop.
    for (const S_PARTY_SLOT& slot : m_OwnParty.aSlots) {
        if (slot.nId == 0)
            continue;
        CPlayerCharacter* character = LookUp(slot.nId);
        if (!character)
            break;
        ReleasePartyActor(*character);
    }
    m_OwnParty.Clear();
}

void CPartyManager::ReleasePartyActor(CPlayerCharacter& character)
{
    // Membership has to drop to 0 before the test below, which removes an actor only when nothing
    // holds it. A raid membership of 1 is left alone and so keeps the actor.
    if (character.GetPartyMembership() == 2)
        character.SetPartyMembership(0);
    // Party members in other locations exist as actors only for the party display. The actor is
    // removed by the id it is filed under; the game state never removes the own player's.
    if (character.m_nLocationCode != m_GameState.m_nOwnLocation && character.GetPartyMembership() == 0)
        m_GameState.RemoveActor(static_cast<uint32_t>(character.GetId()));
}

// Forgets the party without touching its actors or the info name; callers that still hold members
// run ReleasePartyMembers first.
void CPartyManager::ResetParty()
{
    m_OwnParty.Clear();
    m_nLastTargetCall = 0;
    m_nInfoId = 0;
    m_nInfoValueA = 0;
    m_nInfoValueB = 0;
    SetMode(MODE_NONE);
}

// Change the mode through here: writing m_nMode directly would leave the own character's copy
// behind. Without an own character only the manager's value changes.
void CPartyManager::SetMode(int32_t mode)
{
    m_nMode = mode;
    // The own character keeps a copy of the mode word that the chat and request handlers read.
    CActor* own = m_GameState.GetPlayer();
    if (CLocalPlayer* player = own ? AsLocalPlayer(own) : nullptr)
        player->m_nPartyMode = mode;
}

// Announces the current state, not a change, so the off event can fire for a player who was not
// leader before. Without an own actor no event is fired.
void CPartyManager::NotifyLeadership(bool isLeader)
{
    CActor* own = m_GameState.GetPlayer();
    if (!own)
        return;
    if (isLeader) {
        g_EventBus.Fire(kEventOwnLeadershipOn, 0);
        return;
    }
    // The title bits go before the event fires, so its receivers already see the flags without
    // them.
    if (CPlayerCharacter* player = AsPlayerCharacter(own))
        player->m_nTitleFlags &= ~kLeaderTitleBits;
    g_EventBus.Fire(kEventOwnLeadershipOff, 0);
}

// ---------------------------------------------------------------- notice information

bool CPartyManager::SetPartyInfoIdByte(const int32_t* id, uint8_t value)
{
    if (m_nMode == MODE_RAID || !id)
        return false;
    m_nInfoId = *id;
    m_nInfoValueA = value;
    return true;
}

// Fills the notice information even when no character exists for the id; if one does, it gets the
// same shortened name.
bool CPartyManager::SetPartyInfoIdName(const int32_t* id, const char* name, int32_t nameLength)
{
    if (m_nMode == MODE_RAID || !id)
        return false;
    m_nInfoId = *id;
    wchar_t converted[kNoticeNameUnits + 1];
    ConvertPartyNoticeName(converted, name, nameLength);
    TakeInfoName(converted);
    if (CCharacter* character = m_GameState.FindCharacter(static_cast<uint32_t>(*id)))
        SetCharacterName(*character, converted);
    return true;
}

bool CPartyManager::SetInfoFromActor(int32_t id)
{
    CActor* actor = m_GameState.FindActor(static_cast<uint32_t>(id));
    CCharacter* character = actor ? AsCharacter(actor) : nullptr;
    // Leaves the earlier notice information untouched when there is no character or its name is
    // empty.
    if (!character || character->m_Name.text[0] == 0)
        return false;
    m_nInfoId = id;
    // The character's whole name (up to 24 units): the 9-unit cut is for names read from notices.
    TakeInfoName(character->m_Name.text);
    return true;
}

// ---------------------------------------------------------------- raid data

void CPartyManager::ClearRaid()
{
    // Goes through the rows by way of the table, drops raid membership and then removes actors
    // that are elsewhere and unheld. Ids, sizes and the mode outlive this loop; ResetRaid clears
    // those.
    for (int row = kGroups - 1; row >= 0; --row) {
        S_PARTY_GROUP* group = m_apGroupTable[row];
        if (!group)
            continue;
        for (int place = kSlots - 1; place >= 0; --place) {
            S_PARTY_SLOT& slot = group->aSlots[place];
            if (slot.nId == 0)
                continue;
            if (CPlayerCharacter* character = LookUp(slot.nId)) {
                if (character->GetPartyMembership() == 1)
                    character->SetPartyMembership(0);
                // Tested after the membership change above, so a character still held by the party
                // with membership 2 stays.
                if (character->m_nLocationCode != m_GameState.m_nOwnLocation && character->GetPartyMembership() == 0)
                    m_GameState.RemoveActor(static_cast<uint32_t>(character->GetId()));
            }
            slot.nState = 0;
        }
    }
    m_OwnParty.Clear();
}

void CPartyManager::ResetRaid()
{
    // Row 0 uses the own party's storage and rows 1 to 4 the further groups, so row 3 points to
    // m_aFurtherGroups[2]. The table must be filled before the loop below, which dereferences each
    // pointer; at construction they are still null.
    m_apGroupTable[0] = &m_OwnParty;
    for (int i = 1; i < kGroups; ++i)
        m_apGroupTable[i] = &m_aFurtherGroups[i - 1];
    for (S_PARTY_GROUP* group : m_apGroupTable)
        group->Clear();
    std::fill(std::begin(m_anGroupSizes), std::end(m_anGroupSizes), 0);
    std::fill(std::begin(m_anGroupFormations), std::end(m_anGroupFormations), 0);
    // Rows count from 0, so -1 is what says that no row is meant; the leader row below follows the
    // same rule.
    m_nLastChangedRow = -1;
    m_nWholeGroup = 0;
    m_nLeaderRow = -1;
    m_nRefuseInvitations = 0;
    m_nTotal = 0;
    // Also sets the mode to MODE_NONE and updates the own character's copy of it.
    ResetParty();
    // A registration of the category-38 state belongs to the raid it was made in: with a state
    // set, the member entries go and the whole registration record starts afresh.
    CCategory38State& registration = m_GameState.GetFeatureStates().m_Category38;
    if (registration.m_nState != 0)
        registration.ClearEntries();
    m_nRequestsInFlight = 0;
}

// ---------------------------------------------------------------- countdowns

void CPartyManager::TickRaidDelays(float dt)
{
    // Covers every row and skips a place without a character, so one missing actor does not hold
    // up the countdowns of those after it.
    for (int row = kGroups - 1; row >= 0; --row) {
        const S_PARTY_GROUP* group = m_apGroupTable[row];
        for (int place = kSlots - 1; group && place >= 0; --place)
            if (CPlayerCharacter* character = LookUp(group->aSlots[place].nId))
                Lower(*character, dt);
    }
}

void CPartyManager::TickPartyDelays(float dt)
{
    for (const S_PARTY_SLOT& slot : m_OwnParty.aSlots) {
        CPlayerCharacter* character = LookUp(slot.nId);
        // Unlike the raid countdown, this one ends at the first place without a character.
        if (!character)
            break;
        Lower(*character, dt);
    }
}
