#pragma once
// The request router (12, 0): user interface, controllers and game state send it kind-3 task
// messages whose sub-id is a request id (2048..35839); the group (id / 1024) picks the handler,
// which calls a request wrapper of the client socket and keeps the reply context under the
// returned serial until the reply completes it.
#include "Client/Base/StateTask.h"
#include "Client/Base/TaskMessage.h"
#include "Client/Net/NoticeTextTask.h"

#include <cstdint>

class CActor;
class CGameClientSocket;
class CLocalPlayer;
class CPendingRequests;
class CSkillRecord;
struct S_VECTOR4;

class CNetRequestTask : public CStateTask
{
public:
    static constexpr int16_t kPriority = 1001;
    static constexpr int32_t kFirstRequestId = 2048;
    static constexpr int32_t kLastRequestId = 35839;
    static constexpr int kGroupCount = kLastRequestId / 1024 + 1;
    // The number the game state receives when a request finds no connection.
    static constexpr int32_t kNoConnectionReport = 79999;

    CNetRequestTask();

    void OnDestroy() override {}
    void Draw() override {}
    void UpdateState() override {}
    // Always 1: every message counts as handled.
    int HandleMessage(const S_TASK_MESSAGE& msg) override;

    // Sends the game state (2, 0) the report 79999 at once.
    void NotConnected();

    // The socket and the pending-request store the group handlers use (the program's global ones).
    void SetSocket(CGameClientSocket* socket) { m_pSocket = socket; }
    void SetPendingRequests(CPendingRequests* pending) { m_pPending = pending; }
    CPendingRequests* GetPendingRequests() const { return m_pPending; }
    CGameClientSocket* GetSocket() const { return m_pSocket; }
    // The queued notice texts, built and destroyed with the router.
    CNoticeTextTask& GetNoticeTexts() { return m_NoticeTexts; }

    using GroupHandler = void (CNetRequestTask::*)(const S_TASK_MESSAGE& msg);
    // The handler of a request group, or null (such requests are ignored).
    GroupHandler GetGroupHandler(int group) const;
    // The message handling installs its group handlers at game set-up.
    void SetGroupHandler(int group, GroupHandler handler);

    // Group handlers (request id / 1024); they live with the message handling.
    void HandleGroup2(const S_TASK_MESSAGE& msg);    // category 1
    void HandleGroup3(const S_TASK_MESSAGE& msg);    // category 2
    void HandleGroup4(const S_TASK_MESSAGE& msg);    // category 3
    void HandleGroup5(const S_TASK_MESSAGE& msg);    // category 4: the party requests
    void HandleGroup6(const S_TASK_MESSAGE& msg);    // category 5: the raid requests
    void HandleGroup10(const S_TASK_MESSAGE& msg);   // category 9: the clan requests
    void HandleGroup12(const S_TASK_MESSAGE& msg);   // category 31: the location list
    void HandleGroup13(const S_TASK_MESSAGE& msg);   // category 11: the storage's and the trade's requests
    void HandleTradeRequest(const S_TASK_MESSAGE& msg, int32_t subId);
    void HandleGroup14(const S_TASK_MESSAGE& msg);   // category 28: the own player's item requests
    void HandleGroup15(const S_TASK_MESSAGE& msg);   // category 12: dialog answers, marker board
    void HandleGroup16(const S_TASK_MESSAGE& msg);   // category 13: the friend list
    void HandleGroup17(const S_TASK_MESSAGE& msg);   // category 14: the ignore list
    void HandleGroup19(const S_TASK_MESSAGE& msg);   // category 16
    void HandleGroup20(const S_TASK_MESSAGE& msg);   // category 17
    void HandleGroup22(const S_TASK_MESSAGE& msg);   // category 20
    void HandleGroup25(const S_TASK_MESSAGE& msg);   // category 24
    void HandleGroup32(const S_TASK_MESSAGE& msg);   // category 34
    void HandleGroup28(const S_TASK_MESSAGE& msg);   // category 29: skill uses and slot sets
    void HandleGroup29(const S_TASK_MESSAGE& msg);   // category 30: the match feature
    void HandleGroup30(const S_TASK_MESSAGE& msg);   // category 36: the clan relation
    void HandleGroup31(const S_TASK_MESSAGE& msg);   // category 33: the seated objects
    void HandleGroup33(const S_TASK_MESSAGE& msg);   // category 37: the timer
    void HandleGroup34(const S_TASK_MESSAGE& msg);   // category 38: the registration

    // The checks of group 28 (Client/Net/Handlers/TargetsSkills/SkillActionGroup.cpp): 1 or the text id of the
    // refusal. A targeted or position check that passes leaves the command (type 2, skill id,
    // level, target) in the player's current action.
    static int CheckTargetedSkill(CLocalPlayer* player, int32_t skillId, uint8_t level, int32_t targetId,
                                  int32_t self);
    static int CheckPositionSkill(CLocalPlayer* player, int32_t skillId, uint8_t level);
    static int CheckSelfSkillRules(const CSkillRecord& skill, uint8_t level, const CLocalPlayer& player);
    static int CheckTargetSkillRules(const CSkillRecord& skill, uint8_t level, const CLocalPlayer& player,
                                     CActor& target);
    static int CheckPositionSkillRules(const CSkillRecord& skill, uint8_t level, const CLocalPlayer& player);
    static int CheckSlotAssign(int32_t skillId, int32_t slot);
    static int CheckSlotClear(int32_t slot);
    static int CheckSetSwitch(int32_t set);
    static int CheckUnlearn(int32_t skillId);

    // Target selection requests, called directly: 1 when the wrapper gave a serial above 0.
    int SendRequest20_1AtPosition(int32_t actorId, const S_VECTOR4& position);
    int SendRequest20_1Secondary(int32_t actorId);
    int SendRequest20_16Mode1();
    int SendRequest20_16Mode2();

    // Sends the command that opens a window of the type (1..23) at once to its controller, HUD
    // panel or the player control; always -1, so nothing is registered.
    int OpenWindowOfType(int32_t type);

    // Group-handler helpers.
    // False (after NotConnected) when the socket has no valid connection.
    virtual bool RequireConnection();
    // The reply message of a request: target from payload words 0 and 1, kind 3, sub-id from
    // the word at replyWord (2; group 2 reads its context one word later and takes kind and
    // sub-id from words 2 and 3).
    static S_TASK_MESSAGE MakeReplyMessage(const S_TASK_MESSAGE& request, int replyWord = 2);
    // Registers the reply under the serial when the serial is 1 or more and the reply sub-id is
    // 1 or more; the send-at-once flag is the word after the sub-id. Returns true when registered.
    bool RegisterReply(int serial, const S_TASK_MESSAGE& request, const S_TASK_MESSAGE& reply, int flagWord = 3);

private:
    CGameClientSocket* m_pSocket = nullptr;
    CPendingRequests* m_pPending = nullptr;
    GroupHandler m_apfnGroups[kGroupCount] = {};
    CNoticeTextTask m_NoticeTexts;
};

// Inventory position of an own-inventory slot: page 4 and the slot for the equipment slots 0..10,
// page (slot - 11) / 20 and index (slot - 11) mod 20 for the bag slots 11..70.
int InventoryPageOfSlot(int slot);
int InventoryIndexOnPage(int slot);
