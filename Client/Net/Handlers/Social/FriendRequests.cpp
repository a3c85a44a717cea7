// The request router's group 16: the friend list's requests. Each is checked against the friend
// list first; a refusal answers the requester at once with its code, and every request that sends
// nothing (or wants no reply) answers once more with 0. A sent request keeps the requester's
// reply message under its serial until the reply of category 13 completes it.
#include "Client/Base/FriendRequests.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/Net/GameClientSocket.h"
#include "Client/Net/NetRequestTask.h"
#include "Client/Net/PendingRequests.h"
#include "Shared/UString/UStringConvert.h"

namespace {

constexpr int kNameBytes = 33;
constexpr int kMaxRenames = 4;   // what request 13/8 holds
constexpr int kDetailPageIds = 10;
constexpr int kStatusPageIds = 20;

// A UTF-16 text converted into a 33-byte UTF-8 buffer, always terminated.
struct S_FRIEND_UTF8_NAME
{
    char text[kNameBytes + 1] = {};
    explicit S_FRIEND_UTF8_NAME(const wchar_t* units)
    {
        if (units)
            Utf16ToUtf8(text, kNameBytes, units, -1);
        text[kNameBytes] = 0;
    }
};

// Parameter word k of the block, and the address it holds; 0 and null without a block.
int32_t Word(const CRequestBlock* block, int k)
{
    return block ? block->Word(k) : 0;
}

const wchar_t* TextAt(const CRequestBlock* block, int k)
{
    return block ? block->Address<wchar_t>(k) : nullptr;
}

// What one request came to: the check's code, the serial of what was sent (or -1) and the
// payload words the reply message keeps.
struct S_GROUP16_OUTCOME
{
    int check = 1;
    int serial = -1;
    TaskPayloadWord kept0 = 0;
    TaskPayloadWord kept1 = 0;
    bool registerAlways = false;
    bool quietRefusal = false;   // a failed page check sends no reply of its own
};

int SendPage(CGameClientSocket& socket, CFriendList& list, bool details)
{
    int32_t ids[kStatusPageIds] = {};
    const int n = list.TakePageIds(ids, details ? kDetailPageIds : kStatusPageIds);
    if (n == 0) {
        list.FinishPaging();
        return -1;
    }
    return details ? socket.Request_13_12(ids, n) : socket.Request_13_13(ids, n);
}

void SendRenames(CGameClientSocket& socket, CFriendList& list, const CRequestBlock* block,
                 S_GROUP16_OUTCOME& out)
{
    const int32_t words = block ? block->Count() : 0;
    int n = words < 0 ? 0 : words / 2;
    // The record holds four renames and the queue five: more are neither sent nor queued.
    if (n > kMaxRenames)
        n = kMaxRenames;
    uint8_t groups[kMaxRenames] = {};
    S_FRIEND_UTF8_NAME names[kMaxRenames] = {S_FRIEND_UTF8_NAME(nullptr), S_FRIEND_UTF8_NAME(nullptr),
                                             S_FRIEND_UTF8_NAME(nullptr), S_FRIEND_UTF8_NAME(nullptr)};
    const char* texts[kMaxRenames] = {};
    for (int i = 0; i < n; ++i) {
        groups[i] = static_cast<uint8_t>(Word(block, 1 + 2 * i));
        names[i] = S_FRIEND_UTF8_NAME(TextAt(block, 2 + 2 * i));
        texts[i] = names[i].text;
    }
    out.registerAlways = true;
    out.serial = socket.Request_13_8(groups, texts, n);
    if (out.serial < 1)
        return;
    for (int i = 0; i < n; ++i)
        list.QueueRename(Word(block, 1 + 2 * i), TextAt(block, 2 + 2 * i));
}

S_GROUP16_OUTCOME SendGroup16(CGameClientSocket& socket, CFriendList& list, const S_TASK_MESSAGE& msg)
{
    S_GROUP16_OUTCOME out;
    const CRequestBlock* block = RequestBlockOf(msg);
    switch (msg.nSubId) {
    case kFriendRequestAddByName: {
        const S_FRIEND_UTF8_NAME name(TextAt(block, 1));
        out.serial = socket.Request_13_2(name.text);
        if (out.serial >= 1 && msg.anParam[2] >= 1)
            list.SetPendingAddName(TextAt(block, 1));
        break;
    }
    case kFriendRequestAddById:
        out.check = list.CheckAddById();
        if (out.check == 1) {
            out.kept0 = Word(block, 1);
            out.serial = socket.Request_13_1(static_cast<int32_t>(out.kept0));
        }
        break;
    case kFriendRequestCancelAdd:
        out.check = list.CheckCancelAdd();
        if (out.check == 1)
            out.serial = socket.Request_13_3();
        break;
    case kFriendRequestAnswer:
        out.check = list.CheckAnswer();
        if (out.check == 1)
            out.serial = socket.Request_13_4(static_cast<uint8_t>(Word(block, 1) & 0xFF));
        break;
    case kFriendRequestAccept:
        out.check = list.CheckAnswer();
        if (out.check == 1)
            out.serial = socket.Request_13_5();
        break;
    case kFriendRequestRemove:
        out.kept0 = Word(block, 1);
        out.serial = socket.Request_13_6(static_cast<int32_t>(out.kept0));
        break;
    case kFriendRequestGroupNames:
        out.check = list.CheckGroupNames();
        if (out.check == 1)
            out.serial = socket.Request_13_14();
        break;
    case kFriendRequestMove:
        out.kept0 = Word(block, 1) & 0xFF;
        out.kept1 = Word(block, 2);
        out.serial = socket.Request_13_7(static_cast<uint8_t>(out.kept0), static_cast<int32_t>(out.kept1));
        break;
    case kFriendRequestRename:
        SendRenames(socket, list, block, out);
        break;
    case kFriendRequestIdList:
        out.check = list.CheckIdListRequest();
        if (out.check == 1)
            out.serial = socket.Request_13_11();
        break;
    case kFriendRequestDetailPass:
        out.check = list.CheckIdListRequest();
        if (out.check == 1) {
            list.StartPaging();
            out.serial = SendPage(socket, list, true);
        }
        break;
    case kFriendRequestDetailPage:
        out.check = list.CheckDetailPage();
        out.quietRefusal = true;
        if (out.check == 1)
            out.serial = SendPage(socket, list, true);
        break;
    case kFriendRequestStatusPass:
        out.check = list.CheckStatusRefresh();
        if (out.check == 1) {
            list.StartPaging();
            out.serial = SendPage(socket, list, false);
        }
        break;
    case kFriendRequestStatusPage:
        out.check = list.CheckStatusPage();
        out.quietRefusal = true;
        if (out.check == 1)
            out.serial = SendPage(socket, list, false);
        break;
    default:
        break;
    }
    return out;
}

} // namespace

void CNetRequestTask::HandleGroup16(const S_TASK_MESSAGE& msg)
{
    if (!RequireConnection())
        return;
    CFriendList& list = g_GameStateTask.GetFeatureStates().m_FriendList;
    const S_GROUP16_OUTCOME out = SendGroup16(*GetSocket(), list, msg);

    S_TASK_MESSAGE reply = MakeReplyMessage(msg);
    reply.anParam[0] = out.kept0;
    reply.anParam[1] = out.kept1;
    // A refusal answers with its code first and then, as nothing was sent, with 0.
    if (out.check != 1 && !out.quietRefusal) {
        S_TASK_MESSAGE refusal = reply;
        refusal.anParam[kPendingResultParam] = out.check;
        SendTaskMessage(refusal);
    }
    const bool wanted = msg.anParam[2] >= 1 || out.registerAlways;
    if (out.serial >= 1 && wanted && GetPendingRequests()) {
        GetPendingRequests()->AddWithMessage(static_cast<uint16_t>(out.serial), static_cast<uint32_t>(msg.nSubId),
                                             reply, static_cast<uint32_t>(msg.anParam[3]));
        return;
    }
    reply.anParam[kPendingResultParam] = 0;
    SendTaskMessage(reply);
}
