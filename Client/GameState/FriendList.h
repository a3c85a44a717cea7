#pragma once
// The own player's friend list: at most 100 friends in five named groups, the outgoing and the
// incoming friend request under way, the entry the last notice concerned, the paging passes that
// load the friends' details and online states, and the group renames waiting for their reply.
// The friend replies and notices change it through the category handlers; the request router
// asks its checks before it sends a friend request.
#include "Client/GameState/FeatureState.h"

#include <cstdint>

// One friend. The name follows the character name rule: at most 21 units used of 25, always
// terminated, with the first part's length beside it.
struct S_FRIEND_ENTRY {
    static constexpr int kNameUnits = 25;
    static constexpr int kNameUsed = 21;

    wchar_t szName[kNameUnits];
    int16_t nFirstLength;
    int32_t nId;        // actor id; 0 = none
    int32_t nValueA;
    int32_t nValueB;
    int32_t nOnline;    // 0 or 1
    int32_t nValueC;
    int32_t nGroup;     // 0..4

    S_FRIEND_ENTRY() { Clear(); }
    void Clear();
    // Clears the target first, then copies.
    void Assign(const S_FRIEND_ENTRY& from);
    // Copies values, id, group and the name by the name rule.
    void CopyFrom(const S_FRIEND_ENTRY& from);
    // The name from a wide text: at most 21 units kept, terminated.
    void SetName(const wchar_t* text);
    // The name from UTF-8 bytes: converted into at most 24 units and cut to 21.
    void SetNameFromUtf8(const char* text, int length);
};

struct S_FRIEND_GROUP {
    static constexpr int kCapacity = 100;
    static constexpr int kNameUnits = 9;   // 8 used and the terminator

    S_FRIEND_ENTRY aEntries[kCapacity];
    int32_t nCount = 0;
    wchar_t szName[kNameUnits] = {};
};

// A group rename kept until reply 13/8 applies it.
struct S_FRIEND_RENAME {
    int32_t nGroup = 0;
    wchar_t szName[S_FRIEND_GROUP::kNameUnits] = {};
};

class CFriendList : public CFeatureState {
public:
    static constexpr int kGroupCount = 5;
    static constexpr int kMaxFriends = 100;
    static constexpr int kRenameCapacity = 5;
    static constexpr float kRefreshSeconds = 120.0f;

    // Flags.
    static constexpr uint32_t kFlagAddPending = 0x1;
    static constexpr uint32_t kFlagIncoming = 0x2;
    static constexpr uint32_t kFlagPaging = 0x4;

    // Result codes (message ids).
    static constexpr int kRefused = 1400;
    static constexpr int kListFull = 1402;
    static constexpr int kAddUnderWay = 1403;
    static constexpr int kNotFound = 1406;
    static constexpr int kAlreadyFriend = 1409;
    static constexpr int kNoIncoming = 1411;

    explicit CFriendList(CFeatureStates& owner);

    // Group counts and names cleared, then ClearState.
    void Clear() override;
    // Entries, total, timer, flags, working entries, renames, result byte and loaded flag.
    void ClearState();

    // ---- queries and list primitives
    S_FRIEND_ENTRY* FindFriend(int32_t id);
    const S_FRIEND_ENTRY* FindFriend(int32_t id) const;
    bool AddToGroup(int group, const S_FRIEND_ENTRY& entry);
    void RemoveFromGroup(int group, int index);
    int AddFriend(const S_FRIEND_ENTRY& entry);
    int RemoveFriend(int32_t id);
    // A group outside 0..4 is refused (1400).
    int MoveFriend(int32_t id, int group);
    void SetGroupNameFromUtf8(const char* name, int length, int group);
    void SetPendingAddName(const wchar_t* text);
    void SetIncomingName(const wchar_t* text);

    // ---- checks before a friend request (1 = allowed)
    int CheckAddById() const;
    int CheckCancelAdd() const;
    int CheckAnswer() const;
    int CheckGroupNames() const;
    int CheckIdListRequest() const;
    int CheckDetailPage() const;
    int CheckStatusRefresh() const;
    int CheckStatusPage() const;

    // ---- paging
    void StartPaging();
    // Copies up to n ids from the paging index on; stops at index 100 or an id 0.
    int TakePageIds(int32_t* ids, int n);
    void FinishPaging();

    // ---- replies of category 13 (the list's own part; the handler does the rest)
    // 13/1: name is the found player character's name, null when there is none.
    int ApplyAddByIdReply(int32_t id, const wchar_t* name);
    int ApplyAddByNameReply(bool requestPending, int32_t id);
    int ApplyCancelAddReply();
    int ApplyAnswerReply();
    int ApplyAcceptReply(int32_t valueA, uint8_t valueB, uint8_t valueC, uint8_t online);
    int ApplyRemoveReply(int32_t id);
    int ApplyMoveReply(bool requestPending, int32_t id, int group);
    int ApplyRenameReply();
    // Adds every non-zero id of the first 100 to group 0; returns how many were added.
    int ApplyIdList(const int32_t* ids, int count);
    // One record of a detail page (skipped when the id is not listed, or the group is not 0..4).
    void ApplyDetailRecord(int32_t id, uint8_t online, uint8_t group, int32_t valueA, uint8_t valueC,
                           uint8_t valueB, const char* name, int nameLength);
    void ApplyStatusRecord(int32_t id, uint8_t online, int32_t valueA, uint8_t valueC, uint8_t valueB);
    // Keeps a rename for reply 13/8; false when the queue is full.
    bool QueueRename(int group, const wchar_t* name);

    // ---- notices of category 140
    int OnIncomingFromActor(int32_t id, const wchar_t* name);
    int OnIncomingWithName(int32_t id, const char* name, int length);
    int OnIncomingCancelled();
    int OnAddEnded(uint8_t result);
    int OnAddAccepted(int32_t valueA, uint8_t valueB, uint8_t valueC, uint8_t online);
    int OnFriendRemoved(int32_t id);
    int OnFriendOffline(int32_t id);
    int OnFriendDizizo(int32_t id, int32_t valueA, uint8_t valueC);

    // The refresh timer falls by the frame time, without a floor.
    void CountDown(float seconds) { m_fRefreshTimer -= seconds; }

    const S_FRIEND_GROUP& GetGroup(int group) const { return m_aGroups[group]; }
    int GetTotal() const { return m_nTotal; }
    float GetRefreshTimer() const { return m_fRefreshTimer; }
    int GetPagingIndex() const { return m_nPagingIndex; }
    uint32_t GetFlags() const { return m_nFlags; }
    const S_FRIEND_ENTRY& GetPendingAdd() const { return m_PendingAdd; }
    const S_FRIEND_ENTRY& GetIncoming() const { return m_Incoming; }
    const S_FRIEND_ENTRY& GetLastChanged() const { return m_LastChanged; }
    uint8_t GetResultByte() const { return m_nResultByte; }
    int GetRenameCount() const { return m_nRenameCount; }
    const S_FRIEND_RENAME& GetRename(int i) const { return m_aRenames[i]; }
    bool IsLoaded() const { return m_nLoaded != 0; }
    // Tests and the loading chain's edge cases.
    void SetRefreshTimer(float seconds) { m_fRefreshTimer = seconds; }

private:
    // A working entry (the incoming or the outgoing request) becomes a friend of group 0.
    int AcceptWorkingEntry(S_FRIEND_ENTRY& entry, uint32_t flag, int32_t valueA, uint8_t valueB, uint8_t valueC,
                           uint8_t online);

    S_FRIEND_GROUP m_aGroups[kGroupCount];
    int32_t m_nTotal = 0;
    float m_fRefreshTimer = 0.0f;
    int32_t m_nPagingIndex = -1;
    int32_t m_anPagingIds[kMaxFriends] = {};
    uint32_t m_nFlags = 0;
    S_FRIEND_ENTRY m_PendingAdd;
    S_FRIEND_ENTRY m_Incoming;
    S_FRIEND_ENTRY m_LastChanged;
    uint8_t m_nResultByte = 0;
    int32_t m_nRenameCount = 0;
    S_FRIEND_RENAME m_aRenames[kRenameCapacity];
    int32_t m_nLoaded = 0;
};
