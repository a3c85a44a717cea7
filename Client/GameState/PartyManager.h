#pragma once
// The client's view of the own party (up to five players) and of the raid (five groups of five),
// with the notice information the message handlers fill just before they fire an event, so that
// the window receiving the event can read who and what the notice was about. A plain member of
// the game-state task, emptied with its game state. The party notices and replies change it
// through the party operations below; the raid operations on the same data come with the raid.
#include <cstdint>

class CGameStateTask;
class CPlayerCharacter;

// One place of a group: an actor id (0 empty) and its state (0 empty, 1 member, 2 invited
// player, 3 first member of an invited party, 4 reserved for a further member of that party).
struct S_PARTY_SLOT
{
    int32_t nId = 0;
    int32_t nState = 0;
};

// Five places; occupied places stand together at the front, place 0 is the group's leader.
struct S_PARTY_GROUP
{
    static constexpr int kSlots = 5;
    S_PARTY_SLOT aSlots[kSlots];

    void Clear();
    // Stores {id, state} in the first place whose id is 0: that index, 5 when all are set, 0
    // (nothing stored) for id 0.
    int Append(int32_t id, int32_t state);
    // Moves the places index .. n-1 up one (n = leading places with an id) and stores at index;
    // nothing when all five hold an id.
    void InsertAt(int index, int32_t id, int32_t state);
    // Moves the places after index down one; place 4 always ends empty.
    void RemoveAt(int index);
};

// A raid member as notice 132/24 lists it: its position, id, location, number value and name.
struct S_RAID_MEMBER_INFO
{
    int32_t nPosition = 0;
    int32_t nId = 0;
    int32_t nLocation = 0;
    int32_t nNumber = 0;
    const char* pName = nullptr;
    int32_t nNameLength = 0;
};

// A member as notices 131/5 and 131/7 give it; a status entry of 131/12 leaves the location and
// the name unused. The name is UTF-8 of nameLength bytes (not terminated).
struct S_PARTY_MEMBER_INFO
{
    int32_t nId = 0;
    int32_t nNumber = 0;        // the level shown in the party panel
    int32_t nLocation = 0;
    int32_t nGauge1 = 0;
    int32_t nGauge2 = 0;
    int32_t nGauge1Max = 0;
    int32_t nGauge2Max = 0;
    int32_t nClassCode = 0;
    const char* pName = nullptr;
    int32_t nNameLength = 0;
};

class CPartyManager
{
public:
    static constexpr int kGroups = 5;
    static constexpr int kNameUnits = 25;
    // Names taken from notices keep at most this many UTF-16 units.
    static constexpr int kNoticeNameUnits = 9;
    static constexpr uint32_t kTargetCallIntervalMs = 1999;

    enum EMode : int32_t { MODE_NONE = 0, MODE_PARTY = 1, MODE_RAID = 2 };

    explicit CPartyManager(CGameStateTask& gameState);
    ~CPartyManager();
    CPartyManager(const CPartyManager&) = delete;
    CPartyManager& operator=(const CPartyManager&) = delete;

    // Queries.
    int32_t GetMode() const { return m_nMode; }
    int CountMembers() const;
    bool IsMember(int32_t id) const;
    int GetMemberIndex(int32_t id) const;
    bool IsPlayerLeader() const;
    int32_t GetMemberId(int index) const;
    CPlayerCharacter* GetMemberActor(int index) const;
    CPlayerCharacter* FindMemberActor(int32_t id) const;
    CPlayerCharacter* FindMemberActorByName(const wchar_t* text) const;
    const S_PARTY_GROUP& GetOwnParty() const { return m_OwnParty; }
    bool CanCallTarget() const;
    uint32_t GetLastTargetCall() const { return m_nLastTargetCall; }
    void SetLastTargetCall(uint32_t timeMs) { m_nLastTargetCall = timeMs; }
    const wchar_t* GetInfoNameValues(int32_t& a, int32_t& b) const;
    const wchar_t* GetInfo(int32_t& id, int32_t& a, int32_t& b) const;
    const wchar_t* GetInfoName() const { return m_szInfoName; }
    int32_t GetInfoId() const { return m_nInfoId; }
    int32_t GetInfoValueA() const { return m_nInfoValueA; }
    int32_t GetInfoValueB() const { return m_nInfoValueB; }
    // Request-in-flight bits by party request code (codes without a bit are ignored).
    int IsRequestPending(int32_t code) const;
    void SetRequestPending(int32_t code);
    void ClearRequestPending(int32_t code);
    // The ids whose positions are refreshed outside the area listing: every raid place in a
    // raid, the party's members in a party. At most capacity written; their number.
    int32_t GetRefreshIds(int32_t* ids, int32_t capacity) const;

    // Party operations: true on success.
    bool ApplyPartyList(const S_PARTY_MEMBER_INFO* entries, int count);
    bool AddPartyListMember(const S_PARTY_MEMBER_INFO& record, int index);
    bool InsertPartyMember(const S_PARTY_MEMBER_INFO& record, int index);
    bool OnPartyJoinNotice(const S_PARTY_MEMBER_INFO* record, int position);
    bool SetPartyLeader(int32_t id);
    bool OnPartyLeaderNotice(const int32_t* id);
    bool RemovePartyMember(int32_t id);
    bool OnPartyLeaveNotice(const int32_t* id);
    bool ApplyPartyMemberStatus(const S_PARTY_MEMBER_INFO* entries, int count);
    bool SetPartyMemberLocation(int32_t id, int32_t location);
    void ReleasePartyMembers();
    void ReleasePartyActor(CPlayerCharacter& character);
    void ResetParty();
    void NotifyLeadership(bool isLeader);

    // Notice information.
    bool SetPartyInfoIdByte(const int32_t* id, uint8_t value);
    bool SetPartyInfoIdName(const int32_t* id, const char* name, int32_t nameLength);
    bool SetInfoFromActor(int32_t id);

    // Grid queries (PartyManager_Raid.cpp). Row r is group r, place c its slot c; a position on
    // the wire is row * 5 + place.
    int32_t GetRaidSlotState(int row, int place) const;
    int32_t GetGridMemberId(int row, int place) const;
    int32_t GetGroupSize(int row) const;
    int32_t GetGroupFormation(int row) const;
    int32_t GetLeaderRow() const { return m_nLeaderRow; }
    int32_t GetRaidTotal() const { return m_nTotal; }
    int32_t GetLastChangedRow() const { return m_nLastChangedRow; }
    int32_t GetWholeGroup() const { return m_nWholeGroup; }
    bool IsPlayerRaidPartyLeader() const;
    // The character of the slot (row, place) when both are 0..4 on entry; otherwise the raid
    // member with that id, row and place set (-1, -1 and null when none).
    CPlayerCharacter* FindRaidMember(int32_t id, int& row, int& place) const;
    CPlayerCharacter* FindGridMemberActor(const wchar_t* name, int& row, int& place) const;
    bool GetOwnGroupColumn(int32_t id, int& place) const;
    // The own player's row and place in the raid; false (-1, -1) when not in it.
    bool GetOwnRaidPosition(int& row, int& place) const;
    // In raid mode: the id (replay id mapped) holds a present place of the own player's group.
    // Asks only the grid, so it answers for members whose actor is gone as well.
    bool IsInOwnRaidGroup(int32_t id) const;
    // 7 when the own player may use a group skill as its group's leader, else the refusal code.
    int32_t CheckLeaderSkillUse(int32_t skillId) const;

    // Slot primitives.
    bool InsertRaidSlot(int32_t id, int position, int32_t state);
    void ReleaseRaidSlot(int row, int place, bool release);
    bool RemoveRaidSlot(int row, int place, bool release);
    bool RemoveInvitation(int row, int place);
    bool RemoveGroup(int row);
    void MoveToGroupFront(int row, int place);
    void SwapGroupStorage(int rowA, int rowB);
    void ClearRaid();
    void ResetRaid();

    // Raid operations: true on success.
    bool CreateRaidFromParty();
    bool ApplyRaidState(int leaderPosition, const S_RAID_MEMBER_INFO* entries, int count, const int32_t* formations,
                        int formationCount);
    bool OnGroupJoinedNotice(int startPosition, const S_PARTY_MEMBER_INFO* records, int count);
    bool ApplyInvite(int position, int count, int32_t id);
    bool ApplyInviteByName(int32_t id, int position, int count, const wchar_t* name);
    bool OnInvitationEndedNotice(int32_t id, uint8_t code, int position);
    bool RemoveRaidMember(int32_t id, int position);
    bool OnGroupLeftNotice(int32_t id, int position);
    bool OnRaidLeaderNotice(int32_t id, int position);
    void ApplyRaidLeaderChange(int row, int place);
    bool MoveRaidMember(int row, int place, int row2, int place2);
    bool OnMemberMovedNotice(int32_t id1, int32_t id2, int position1, int position2);
    bool LeaveRaid();
    void DisbandRaid();
    bool SetGroupFormation(int32_t formation, int row);
    bool ClearGroupFormation(int row);
    bool SetRaidMemberLocation(int32_t id, int32_t location);
    bool ApplyRaidMemberStatus(const S_PARTY_MEMBER_INFO* entries, const int* positions, int count);

    // Raid notice information.
    void SetInfoIdValue(int32_t id, int32_t value);
    void SetInfoValue(int32_t value);
    void SetInfoIdName(int32_t id, const char* name, int32_t nameLength);
    void SetInfoInvite(int32_t id, const char* name, int32_t nameLength, int32_t a, int32_t b);
    void SetInfoNameValues(int32_t a, int32_t b, const char* name, int32_t nameLength);
    void SetInfoId(int32_t id) { m_nInfoId = id; }
    int32_t GetRefuseInvitations() const { return m_nRefuseInvitations; }
    void SetRefuseInvitations(int32_t on) { m_nRefuseInvitations = on; }

    // Skill-delay countdowns of the members, by the own party membership.
    void TickRaidDelays(float dt);
    void TickPartyDelays(float dt);

private:
    CPlayerCharacter* LookUp(int32_t id) const;
    S_PARTY_SLOT* Slot(int row, int place) const;
    void NotifyMove(bool swap, int row, int place, int row2, int place2);
    void ShowMoveText(int r0, int c0, int r1, int c1);
    void MarkerOn(int32_t actorId) const;
    void MarkerOff() const;
    void WriteRaidCharacter(CPlayerCharacter& character, const wchar_t* name) const;
    void SetMode(int32_t mode);
    void WriteMember(CPlayerCharacter& character, const S_PARTY_MEMBER_INFO& record, bool withLocation) const;
    void TakeInfoName(const wchar_t* name);
    void RemoveListedActors(S_PARTY_GROUP& group);

    CGameStateTask& m_GameState;
    uint32_t m_nLastTargetCall = 0;
    int32_t m_nInfoId = 0;
    wchar_t m_szInfoName[kNameUnits] = {};
    int32_t m_nInfoValueA = 0;
    int32_t m_nInfoValueB = 0;
    S_PARTY_GROUP m_OwnParty;
    int32_t m_nMode = MODE_NONE;
    S_PARTY_GROUP m_aFurtherGroups[kGroups - 1];
    S_PARTY_GROUP* m_apGroupTable[kGroups] = {};
    int32_t m_anGroupSizes[kGroups] = {};
    int32_t m_anGroupFormations[kGroups] = {};
    int32_t m_nLastChangedRow = -1;
    int32_t m_nWholeGroup = 0;
    int32_t m_nLeaderRow = -1;
    int32_t m_nRefuseInvitations = 0;
    int32_t m_nTotal = 0;
    uint8_t m_nRequestsInFlight = 0;
};

// Converts a notice's UTF-8 name by the party name rule: at most 9 UTF-16 units, always
// terminated (dest holds 10 units).
void ConvertPartyNoticeName(wchar_t (&dest)[CPartyManager::kNoticeNameUnits + 1], const char* utf8, int32_t length);
