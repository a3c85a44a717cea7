// The request router's group 5: the party requests of category 4, each sent with the reply the
// asking task waits for filed under its serial (the member or invitee id as its payload word 0).
#include "Client/Base/RequestBlock.h"
#include "Client/Net/GameClientSocket.h"
#include "Client/Net/Handlers/PartyRaid/PartyHandlers.h"
#include "Client/Net/NetRequestTask.h"
#include "Client/Net/PendingRequests.h"
#include "Shared/UString/UStringConvert.h"

#include <memory>
#include <new>

namespace {

constexpr int kNameBytes = 33;
constexpr int kKeptNameUnits = 9;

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

} // namespace

void CNetRequestTask::HandleGroup5(const S_TASK_MESSAGE& msg)
{
    if (!RequireConnection())
        return;
    CGameClientSocket& socket = *GetSocket();
    const int32_t subId = msg.nSubId & 1023;
    const CRequestBlock* block = RequestBlockOf(msg);
    int serial = -1;
    TaskPayloadWord context = 0;
    switch (subId) {
    case 2:
    case 4:
    case 5:
    case 8:
    case 10:
    case 11:
        if (!block)
            return;
        context = block->Word(1);
        switch (subId) {
        case 2: serial = socket.Request_4_1(block->Word(1)); break;
        // The answer is the byte at offset 8: the low byte of word 2.
        case 4: serial = socket.Request_4_3(block->Word(1), block->LowByte(2)); break;
        case 5: serial = socket.Request_4_4(block->Word(1)); break;
        case 8: serial = socket.Request_4_7(block->Word(1)); break;
        case 10: serial = socket.Request_4_9(block->Word(1)); break;
        default: serial = socket.Request_4_10(block->Word(1)); break;
        }
        break;
    case 3: {
        const wchar_t* invited = block ? block->Address<wchar_t>(1) : nullptr;
        if (!invited)
            return;
        char name[kNameBytes + 1] = {};
        // The last byte stays the terminator: a character that does not fit whole ends the name.
        Utf16ToUtf8(name, kNameBytes, invited, -1);
        serial = socket.Request_4_2(name);
        S_TASK_MESSAGE reply = MakeReplyMessage(msg);
        CPendingRequests* pending = GetPendingRequests();
        if (pending && serial >= 1 && reply.nSubId >= 1) {
            // The kept name belongs to the pending record: freed with it however it ends.
            if (std::unique_ptr<wchar_t[]> kept = CopyKeptName(invited))
                pending->AddWithOwnedText(static_cast<uint16_t>(serial), static_cast<uint32_t>(msg.nSubId), reply,
                                          static_cast<uint32_t>(msg.anParam[3]), std::move(kept));
        }
        return;
    }
    case 9:
        serial = socket.Request_4_8();
        break;
    default:
        return;
    }
    S_TASK_MESSAGE reply = MakeReplyMessage(msg);
    reply.anParam[0] = context;
    RegisterReply(serial, msg, reply);
}
