#pragma once
// The own player's clan: its id, name, rank and mark, the member list that loads page by page
// (the member ids first, then ten members' details or twenty members' states a request), a cache
// of clan names by clan id for the names shown over players, the rank rights with the ids of
// their refusal texts, and the notice information the clan windows read after an event. A plain
// member of the game-state task; the clan replies and notices change it through the handlers,
// and the request router asks its checks and flags before it sends a clan request.
#include <cstdint>
#include <map>
#include <vector>

class CGameStateTask;

// One member of the own clan. Names keep at most 9 units and are always terminated.
struct S_CLAN_MEMBER
{
    static constexpr int kNameUnits = 9;
    int32_t nId = 0;
    int32_t nValue = 0;
    uint8_t nByteValue = 0;
    wchar_t szName[kNameUnits + 1] = {};
    uint8_t nRank = 0;     // 1 the clan's head, 2 or 3
    uint8_t nStatus = 0;   // 2 counts the member as online
};

// A cached clan name: confirmed by the server (known 1) or pending while the name is asked
// for (known 0). At most 11 units, always terminated.
struct S_CLAN_NAME_ENTRY
{
    static constexpr int kNameUnits = 11;
    wchar_t szName[kNameUnits + 1] = {};
    int32_t nKnown = 0;
};

// A member as the details and joined-member records give it; the name is UTF-8 of nNameLength
// bytes (not terminated). The status records leave rank and name unused.
struct S_CLAN_MEMBER_INFO
{
    int32_t nId = 0;
    int32_t nValue = 0;
    uint8_t nByteValue = 0;
    uint8_t nRank = 0;
    uint8_t nStatus = 0;
    const char* pName = nullptr;
    int32_t nNameLength = 0;
};

class CClanManager
{
public:
    static constexpr int kMaxMembers = 50;
    static constexpr int kDetailPageIds = 10;
    static constexpr int kStatusPageIds = 20;
    static constexpr int kInfoNameUnits = 25;
    static constexpr int kClanNameUnits = S_CLAN_NAME_ENTRY::kNameUnits;
    // Names compare equal when their first this many units agree.
    static constexpr int kNameMatchUnits = 8;

    // Ids of the texts the checks answer with.
    static constexpr int kListFull = 1019;
    static constexpr int kNoClan = 1020;
    static constexpr int kNotEnoughMoney = 1030;
    static constexpr int kHasClan = 1031;
    static constexpr int kOnlyMember = 1056;

    explicit CClanManager(CGameStateTask& gameState);
    CClanManager(const CClanManager&) = delete;
    CClanManager& operator=(const CClanManager&) = delete;

    // ---- rights and checks (1 when allowed, else a text id)
    static bool HasPermission(int action, int rank);
    int CheckListRoom() const;
    int CheckMultipleMembers() const;
    int CheckCreate() const;
    int CheckAction7() const;
    int CheckAction8() const;
    int CheckAction9() const;
    int CheckAction10() const;
    int CheckAction15() const;
    int CheckMemberAction1(int32_t id) const;
    int CheckMemberAction2(int32_t id) const;
    int CheckMemberAction11(int32_t id) const;
    int CheckMemberAction3(int32_t id) const;

    // ---- queries
    const S_CLAN_MEMBER* FindListEntry(int32_t id) const;
    const S_CLAN_MEMBER* FindListEntryByName(const wchar_t* text) const;
    const S_CLAN_MEMBER* GetListEntry(int n) const;
    const S_CLAN_NAME_ENTRY* FindMember(int32_t clanId) const;
    int32_t FindClanIdByName(const wchar_t* text) const;
    int GetMemberCount() const { return static_cast<int>(m_Members.size()); }

    int32_t GetClanId() const { return m_nClanId; }
    const wchar_t* GetClanName() const { return m_szClanName; }
    uint8_t GetRank() const { return m_nRank; }
    int32_t GetHeadId() const { return m_nHeadId; }
    uint8_t GetClanMark() const { return m_nClanMark; }
    int32_t HasClan() const { return m_nHasClan; }
    int32_t GetPageValueA() const { return m_nPageValueA; }
    int32_t GetPageValueB() const { return m_nPageValueB; }
    int32_t IsListComplete() const { return m_nListComplete; }
    int32_t IsListLoaded() const { return m_nListLoaded; }
    int32_t IsListRequestPending() const { return m_nListRequest; }
    void SetListRequestPending(int32_t on) { m_nListRequest = on; }
    int32_t GetOfferId() const { return m_nOfferId; }
    int32_t GetCreationCost() const { return m_nCreationCost; }
    int32_t GetOnlineCount() const { return m_nOnlineCount; }
    int32_t GetNameReplyFlag() const { return m_nNameReply; }
    const wchar_t* GetInfoName() const { return m_szInfoName; }
    int32_t GetInfoValue() const { return m_nInfoValue; }
    int32_t GetSecondInfoValue() const { return m_nSecondInfoValue; }
    const wchar_t* GetPendingClanName() const { return m_szPendingClanName; }
    const wchar_t* GetLastClanName() const { return m_szLastClanName; }
    int32_t GetIdCount() const { return m_nIdCount; }
    int32_t GetNextIdIndex() const { return m_nNextIdIndex; }
    size_t GetListCapacity() const { return m_Members.capacity(); }

    // ---- the clan-name cache
    void UpdateMember(int32_t clanId, const S_CLAN_NAME_ENTRY& entry);
    void EraseClanName(int32_t clanId);
    void RequestClanName(int32_t clanId);
    void RebuildClanNameCache();
    void ApplyClanNameReply(int32_t clanId, const char* name, int32_t length);

    // ---- the member list and its paging
    void ApplyMemberIds(uint16_t valueA, uint16_t valueB, const int32_t* ids, int count);
    void RequestMemberPage(bool details);
    void ApplyMemberEntries(const S_CLAN_MEMBER_INFO* entries, int count);
    void ApplyMemberStatus(const S_CLAN_MEMBER_INFO* entries, int count);
    void ApplyMemberPageInfo(uint8_t changed, uint16_t valueA, uint16_t valueB);
    void ClearMemberList();
    void RemoveListEntry(int32_t id);

    // ---- the own clan
    // From the own player's information: the clan id, and with a name also mark and rank.
    void ApplyOwnPlayerInfo(int32_t clanId, const char* name, int32_t length, uint8_t mark, uint8_t rank);
    void Reset();
    void ApplyCreateReply(int32_t clanId, uint8_t mark);
    void ApplyJoinReply(int32_t clanId, uint8_t mark);
    void LeaveClan();
    void OnClanStateNotice(int16_t value);
    void OnMemberRemovedNotice(int32_t id);
    void OnMemberLeftNotice(int32_t id);
    void OnMemberRemovedReply(int32_t id);
    void OnMemberJoinedNotice(const S_CLAN_MEMBER_INFO& member);
    void ApplyHeadNotice(int32_t id);
    void ApplyHeadChange(int32_t id);
    void ApplyRankNotice(int32_t id, uint8_t rank);
    void SetMemberRank2(int32_t id);
    void SetMemberRank3(int32_t id);
    // Reply 9/2: the founding offer is forgotten.
    void ForgetFoundingOffer();

    // ---- notice information
    void SetInvitation(const char* inviter, int32_t inviterLength, const char* clanName, int32_t clanLength);
    void SetInfoNameValue(const char* name, int32_t length, int32_t value);
    void SetInfoName(const char* name, int32_t length);
    void SetCreationOffer(int32_t offerId, int32_t cost);
    // The values the player-details notice writes.
    void SetInfoValues(int32_t value, int32_t second);
    void SetPendingClanName(const wchar_t* name);
    void SetLastClanName(const wchar_t* name);

private:
    S_CLAN_MEMBER* FindEntry(int32_t id);
    bool IsOwnPlayer(int32_t id) const;
    bool SameId(int32_t a, int32_t b) const;
    int CheckRight(int action, int refusal) const;
    void TakeInfoName(const wchar_t* name);
    void EndClan(bool eraseCacheEntry);
    void SetPlayerClan(int32_t clanId, uint8_t mark);
    void SendListRequest(int32_t requestId, const int32_t* ids, int count);

    CGameStateTask& m_GameState;
    std::map<int32_t, S_CLAN_NAME_ENTRY> m_NameCache;
    int32_t m_nListComplete = 0;
    int32_t m_nClanId = 0;
    wchar_t m_szClanName[kClanNameUnits + 1] = {};
    uint8_t m_nRank = 0;
    int32_t m_nHeadId = 0;
    uint8_t m_nClanMark = 0;
    int32_t m_nHasClan = 0;
    int32_t m_nNameReply = 0;
    uint16_t m_nPageValueA = 0;   // the member list replies send 16-bit values, shown unsigned
    uint16_t m_nPageValueB = 0;
    int32_t m_nListLoaded = 0;
    int32_t m_nOfferId = 0;
    wchar_t m_szInfoName[kInfoNameUnits] = {};
    int32_t m_nInfoValue = 0;
    int32_t m_nSecondInfoValue = 0;
    wchar_t m_szPendingClanName[kClanNameUnits + 1] = {};
    wchar_t m_szLastClanName[kClanNameUnits + 1] = {};
    int32_t m_nIdCount = 0;
    int32_t m_anIds[kMaxMembers] = {};
    int32_t m_nNextIdIndex = 0;
    int32_t m_nListRequest = 0;
    int32_t m_nOnlineCount = 0;
    std::vector<S_CLAN_MEMBER> m_Members;
    int32_t m_nCreationCost = 0;
};

// Converts UTF-8 bytes into at most units UTF-16 units, always terminated (dest holds units + 1).
void ConvertClanText(wchar_t* dest, int units, const char* utf8, int32_t length);
