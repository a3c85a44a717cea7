// The request router's group 10: the clan requests of category 9. A sent request keeps the
// requester's reply message under its serial until the reply completes it; a request that sends
// nothing, or wants no reply, answers its requester at once with 0.
#include "Client/Base/ClanRequests.h"
#include "Client/GameState/ClanManager.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/Net/GameClientSocket.h"
#include "Client/Net/NetRequestTask.h"
#include "Client/Net/PendingRequests.h"
#include "Shared/UString/UStringConvert.h"

#include <memory>
#include <new>

namespace {

constexpr int kClanNameBytes = 41;
constexpr int kNameBytes = 33;
constexpr int kKeptNameUnits = 9;

// A UTF-16 text converted into a zeroed buffer of N bytes and a terminator.
template <int N>
struct S_CLAN_UTF8
{
    char text[N + 1] = {};
    explicit S_CLAN_UTF8(const wchar_t* source)
    {
        if (source)
            Utf16ToUtf8(text, N + 1, source, -1);
        text[N] = 0;
    }
};

// What one request came to: the serial of what was sent (or -1), the reply message's context word
// and the kept name copy.
struct S_GROUP10_OUTCOME
{
    int serial = -1;
    TaskPayloadWord context = 0;
    bool registerAlways = false;
    bool quiet = false;   // nothing at all happens, not even the reply message
    std::unique_ptr<wchar_t[]> keptName;
};

// The first nine units of a name, terminated; null when no memory is left.
std::unique_ptr<wchar_t[]> CopyKeptName(const wchar_t* name)
{
    std::unique_ptr<wchar_t[]> copy(new (std::nothrow) wchar_t[kKeptNameUnits + 1]());
    if (!copy)
        return copy;
    for (int i = 0; i < kKeptNameUnits && name[i] != 0; ++i)
        copy[i] = name[i];
    return copy;
}

int32_t Id(const CRequestBlock& block)
{
    return block.Word(1);
}

// A page request's ids: only a list the block names with a count the page can hold.
int SendPage(CGameClientSocket& socket, const CRequestBlock& block, bool details)
{
    const int32_t* ids = block.Address<int32_t>(1);
    const int count = block.Word(2);
    return details ? socket.Request_9_20(ids, count) : socket.Request_9_21(ids, count);
}

void SendGroup10(CGameClientSocket& socket, CClanManager& clan, const S_TASK_MESSAGE& msg, S_GROUP10_OUTCOME& out)
{
    const CRequestBlock* block = RequestBlockOf(msg);
    switch (msg.nSubId) {
    case kClanRequestFound: {
        const wchar_t* name = block ? block->Address<wchar_t>(2) : nullptr;
        if (!name)
            return;
        const S_CLAN_UTF8<kClanNameBytes> utf8(name);
        clan.SetPendingClanName(name);
        const uint8_t mark = block->LowByte(1);
        out.context = mark;
        out.serial = socket.Request_9_1(clan.GetOfferId(), mark, utf8.text);
        return;
    }
    case kClanRequestWithdraw:
        out.serial = socket.Request_9_2(clan.GetOfferId());
        return;
    case kClanRequestInvite:
        if (!block)
            return;
        out.context = Id(*block);
        out.serial = socket.Request_9_5(Id(*block));
        return;
    case kClanRequestInviteByName: {
        const wchar_t* name = block ? block->Address<wchar_t>(1) : nullptr;
        if (!name)
            return;
        const S_CLAN_UTF8<kNameBytes> utf8(name);
        out.serial = socket.Request_9_14(utf8.text);
        out.keptName = CopyKeptName(name);
        return;
    }
    case kClanRequestDecline:
        if (!block)
            return;
        out.serial = socket.Request_9_6(block->LowByte(1));
        return;
    case kClanRequestAccept:
        out.serial = socket.Request_9_7();
        return;
    case kClanRequestMemberIds:
        if (clan.HasClan() == 0 || clan.IsListRequestPending() != 0 || clan.IsListLoaded() != 0)
            return;
        clan.SetListRequestPending(1);
        out.serial = socket.Request_9_19();
        // A request that did not go out leaves no flag behind, so a later one tries again.
        if (out.serial < 1)
            clan.SetListRequestPending(0);
        return;
    case kClanRequestDetailPage:
        if (block)
            out.serial = SendPage(socket, *block, true);
        return;
    case kClanRequestStatusCheck:
        if (clan.IsListRequestPending() != 0) {
            out.quiet = true;
            return;
        }
        clan.SetListRequestPending(1);
        out.serial = socket.Request_9_22();
        if (out.serial < 1)
            clan.SetListRequestPending(0);
        return;
    case kClanRequestStatusPage:
        if (block)
            out.serial = SendPage(socket, *block, false);
        return;
    case kClanRequestLeave:
        out.serial = socket.Request_9_11();
        return;
    case kClanRequestRank2:
    case kClanRequestRank3:
    case kClanRequestHandOver:
    case kClanRequestExpel:
        if (!block)
            return;
        out.context = Id(*block);
        switch (msg.nSubId) {
        case kClanRequestRank2: out.serial = socket.Request_9_8(Id(*block)); break;
        case kClanRequestRank3: out.serial = socket.Request_9_9(Id(*block)); break;
        case kClanRequestHandOver: out.serial = socket.Request_9_4(Id(*block)); break;
        default: out.serial = socket.Request_9_10(Id(*block)); break;
        }
        return;
    case kClanRequestClanName: {
        if (!block)
            return;
        // A pending entry marks the name as asked for until the reply confirms or drops it.
        clan.UpdateMember(Id(*block), S_CLAN_NAME_ENTRY{});
        out.context = Id(*block);
        out.registerAlways = true;
        out.serial = socket.Request_9_18(Id(*block));
        return;
    }
    default:
        return;
    }
}

} // namespace

void CNetRequestTask::HandleGroup10(const S_TASK_MESSAGE& msg)
{
    if (!RequireConnection())
        return;
    S_GROUP10_OUTCOME out;
    SendGroup10(*GetSocket(), g_GameStateTask.GetClanManager(), msg, out);
    if (out.quiet)
        return;

    S_TASK_MESSAGE reply = MakeReplyMessage(msg);
    reply.anParam[0] = out.context;
    CPendingRequests* pending = GetPendingRequests();
    const bool wanted = msg.anParam[2] >= 1 || out.registerAlways;
    if (out.serial >= 1 && wanted && pending) {
        const auto sendNow = static_cast<uint32_t>(msg.anParam[3]);
        const auto serial = static_cast<uint16_t>(out.serial);
        const auto value = static_cast<uint32_t>(msg.nSubId);
        // The kept name belongs to the pending record: freed with it however it ends.
        if (out.keptName)
            pending->AddWithOwnedText(serial, value, reply, sendNow, std::move(out.keptName));
        else
            pending->AddWithMessage(serial, value, reply, sendNow);
        return;
    }
    // Nothing went out, or no reply is wanted: the requester hears 0 at once.
    for (TaskPayloadWord& word : reply.anParam)
        word = 0;
    SendTaskMessage(reply);
}
