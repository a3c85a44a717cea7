// The request router's group 22: target status queries, the target call, the text request and
// the item offer, each sent as a category-20 request whose reply is filed under its serial.
#include "Client/Net/Handlers/TargetsSkills/TargetRequests.h"

#include "Client/Actor/Actor.h"
#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/ActorIds.h"
#include "Client/Base/EventBus.h"
#include "Client/Base/EventIds.h"
#include "Client/Base/GameClock.h"
#include "Client/Base/RequestBlock.h"
#include "Client/Base/ServiceSlot.h"
#include "Client/Base/TaskAddresses.h"
#include "Client/Base/VectorMath.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/GameState/PartyManager.h"
#include "Client/Net/GameClientSocket.h"
#include "Client/Net/Handlers/TargetsSkills/TargetNotices.h"
#include "Client/Net/NetRequestTask.h"
#include "Client/Net/PendingRequests.h"
#include "Shared/UString/UStringConvert.h"

#include <cmath>

namespace {

// The own party's manager answers: the own player's slot in its party (0 outside a party) names
// the caller of a target call, and the manager keeps the time of the last call, which a party
// that ends or a cleared game state sets back to 0.
class CPartyTargetCall : public IPartyTargetCall {
public:
    int32_t GetMemberSlot(uint32_t actorId) override
    {
        return g_GameStateTask.GetPartyManager().GetMemberIndex(static_cast<int32_t>(actorId));
    }
    bool GetLastCallTime(uint32_t& ms) override
    {
        ms = g_GameStateTask.GetPartyManager().GetLastTargetCall();
        return true;
    }
    void SetLastCallTime(uint32_t ms) override { g_GameStateTask.GetPartyManager().SetLastTargetCall(ms); }
};

CPartyTargetCall s_PartyCall;
CServiceSlot<IPartyTargetCall> s_PartySlot(s_PartyCall);

enum ETargetRequest : int32_t
{
    TARGET_REQ_STATUS = 2,
    TARGET_REQ_OPEN_WINDOW = 3,
    TARGET_REQ_VALUES = 12,
    TARGET_REQ_TEXT = 14,
    TARGET_REQ_CALL = 19,
    TARGET_REQ_TAKE = 24,
    TARGET_REQ_TAKE_TO_SLOT = 25,
    TARGET_REQ_TAKE_ALL = 26,
    TARGET_REQ_END_OFFER = 27,
};

// The text request's buffer: 1024 bytes of UTF-8 cut at a character boundary, and the
// terminator.
constexpr int kTextBytes = 1024;

// Files the reply of a sent request: target and sub-id from payload words 0 to 2, the context
// in words 0 and 1. Only for a serial of 1 or more, and (unless always) a reply sub-id above 0.
void FileReply(CPendingRequests* pending, int serial, const S_TASK_MESSAGE& request, bool always,
               TaskPayloadWord context0 = 0, TaskPayloadWord context1 = 0)
{
    if (!pending || serial < 1 || (!always && request.anParam[2] <= 0))
        return;
    S_TASK_MESSAGE reply(static_cast<int32_t>(request.anParam[0]), static_cast<int32_t>(request.anParam[1]),
                         TASK_KIND_DATA, static_cast<int32_t>(request.anParam[2]), context0, context1);
    pending->AddWithMessage(static_cast<uint16_t>(serial), static_cast<uint32_t>(request.nSubId), reply,
                            static_cast<uint32_t>(request.anParam[3]));
}

// Parameter word k of the request's block; 0 without a block.
int32_t Word(const S_TASK_MESSAGE& msg, int k)
{
    const CRequestBlock* block = RequestBlockOf(msg);
    return block ? block->Word(k) : 0;
}

int SendStatusQuery(CGameClientSocket& socket, CPendingRequests* pending, const S_TASK_MESSAGE& msg)
{
    const int32_t actorId = RequestBlockOf(msg) ? Word(msg, 1) : g_GameStateTask.m_CurrentTarget.nId;
    CActor* actor = g_GameStateTask.FindActor(static_cast<uint32_t>(actorId));
    if (!actor || (actor->m_nRequestFlags & ACTOR_REQUEST_QUERY_PENDING) != 0)
        return -1;
    const int serial = socket.Request_20_2(actorId);
    // Marked only once the query is on its way, so a query that could not go out never blocks
    // the next one.
    if (serial > 0)
        actor->m_nRequestFlags |= ACTOR_REQUEST_QUERY_PENDING;
    FileReply(pending, serial, msg, true, actorId);
    return serial;
}

void SendText(CGameClientSocket& socket, CPendingRequests* pending, const S_TASK_MESSAGE& msg)
{
    char text[kTextBytes + 1] = {};
    const CRequestBlock* block = RequestBlockOf(msg);
    if (const wchar_t* units = block ? block->Address<wchar_t>(1) : nullptr)
        Utf16ToUtf8(text, kTextBytes, units, -1);
    text[kTextBytes] = 0;
    FileReply(pending, socket.Request_20_14(text), msg, true);
}

void CallTarget(CGameClientSocket& socket, CPendingRequests* pending, const S_TASK_MESSAGE& msg)
{
    const int32_t targetId = g_GameStateTask.m_CurrentTarget.nId;
    if (targetId == 0)
        return;
    IPartyTargetCall& party = GetPartyTargetCall();
    const uint32_t now = GetAppTimeMs();
    uint32_t last = 0;
    if (party.GetLastCallTime(last) && ElapsedMs(last, now) < kTargetCallIntervalMs)
        return;
    const uint32_t ownId = g_GameStateTask.GetOwnPlayerId();
    S_TASK_MESSAGE mark(kTaskEffectCommands, TASK_KIND_DATA, kTargetCallCommand, party.GetMemberSlot(ownId), ownId,
                        targetId);
    SendTaskMessage(mark);
    if (g_GameStateTask.FindActor(static_cast<uint32_t>(targetId)))
        g_EventBus.Fire(kEventTargetCalled, 0);
    party.SetLastCallTime(now);
    FileReply(pending, socket.Request_20_39(targetId), msg, false, targetId);
}

} // namespace

IPartyTargetCall* InstallPartyTargetCall(IPartyTargetCall* party)
{
    return s_PartySlot.Install(party);
}

IPartyTargetCall& GetPartyTargetCall()
{
    return s_PartySlot.Get();
}

void CNetRequestTask::HandleGroup22(const S_TASK_MESSAGE& msg)
{
    CGameClientSocket* socket = GetSocket();
    CPendingRequests* pending = GetPendingRequests();
    const int32_t subId = msg.nSubId & 1023;
    if (subId == TARGET_REQ_OPEN_WINDOW) {
        OpenWindowOfType(Word(msg, 1));
        return;
    }
    if (!socket)
        return;
    const int32_t offerId = static_cast<int32_t>(g_GameStateTask.GetFeatureStates().m_Category20.GetSourceId());
    switch (subId) {
    case TARGET_REQ_STATUS: SendStatusQuery(*socket, pending, msg); break;
    case TARGET_REQ_VALUES: {
        const int32_t value1 = Word(msg, 1);
        const int32_t value2 = Word(msg, 2);
        FileReply(pending, socket->Request_20_13(value1, value2), msg, true, value1, value2);
        break;
    }
    case TARGET_REQ_TEXT: SendText(*socket, pending, msg); break;
    case TARGET_REQ_CALL: CallTarget(*socket, pending, msg); break;
    case TARGET_REQ_TAKE: {
        const int32_t entry = Word(msg, 1);
        FileReply(pending, socket->Request_20_25(offerId, entry), msg, false, entry);
        break;
    }
    case TARGET_REQ_TAKE_TO_SLOT: {
        const int32_t entry = Word(msg, 1);
        const int32_t slot = Word(msg, 2);
        const int serial = socket->Request_20_26(offerId, entry, InventoryIndexOnPage(slot),
                                                 static_cast<int16_t>(InventoryPageOfSlot(slot)));
        FileReply(pending, serial, msg, false, entry, slot);
        break;
    }
    case TARGET_REQ_TAKE_ALL: FileReply(pending, socket->Request_20_27(offerId), msg, false); break;
    case TARGET_REQ_END_OFFER: {
        const int32_t value = Word(msg, 1) & 0xFF;
        FileReply(pending, socket->Request_20_28(offerId), msg, false, value);
        break;
    }
    default: break;
    }
}

int CNetRequestTask::OpenWindowOfType(int32_t type)
{
    if (type == 1 || (type >= 11 && type <= 22)) {
        S_TASK_MESSAGE open(kTaskPlayerControl, TASK_KIND_DATA, kOpenWindowCommand, type);
        SendTaskMessage(open);
        return -1;
    }
    struct S_WINDOW_ROW
    {
        int32_t nType;
        S_TASK_ADDRESS target;
        int32_t nCommand;
    };
    static constexpr S_WINDOW_ROW kRows[] = {
        {2, kTaskIgnoreController, 0x60003},     {3, kTaskHudTargetPanel, 0x50045},
        {4, kTaskTargetInfoController, 0x60009}, {5, kTaskHudPanel30009, 0x5005F},
        {6, kTaskHudPanel30033, 0x5005C},        {7, kTaskPartyController, 0x6000E},
        {8, kTaskClanController, 0x60002},       {9, kTaskFriendController, 0x60002},
        {10, kTaskFormationController, 0x60015}, {23, kTaskTradeController, 0x6000C},
    };
    for (const S_WINDOW_ROW& row : kRows) {
        if (row.nType != type)
            continue;
        S_TASK_MESSAGE open(row.target, TASK_KIND_DATA, row.nCommand);
        SendTaskMessage(open);
        break;
    }
    return -1;
}

void RefreshTargetPosition(CNetRequestTask& router, CGameStateTask& gameState)
{
    S_TARGET& target = gameState.m_CurrentTarget;
    if ((static_cast<uint32_t>(target.nId) & kMovingTargetBits) != kMovingTargetBits)
        return;
    const float kept[3] = {target.afPosition[0], target.afPosition[1], target.afPosition[2]};
    UpdateTargetDistance(gameState, target);
    const float dx = target.afPosition[0] - kept[0];
    const float dy = target.afPosition[1] - kept[1];
    const float dz = target.afPosition[2] - kept[2];
    const bool moved = std::sqrt(dx * dx + dy * dy + dz * dz) > kTargetReportDistance;
    if (!moved || router.SendRequest20_1AtPosition(target.nId, target.GetPositionVec4()) == 0) {
        // The recorded position goes back, each coordinate truncated to a whole unit; a target
        // whose record keeps no position of its own takes its actor's again.
        if (!target.SetPosition(static_cast<int32_t>(kept[0]), static_cast<int32_t>(kept[1]),
                                static_cast<int32_t>(kept[2])))
            UpdateTargetDistance(gameState, target);
    }
    // The slots' range flags follow the target's new position at once.
    CActor* player = gameState.GetPlayer();
    if (CLocalPlayer* own = player ? AsLocalPlayer(player) : nullptr)
        own->UpdateSlotStates(0.0f);
}
