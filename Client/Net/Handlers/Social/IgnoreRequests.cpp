// The request router's group 17: the ignore list's requests of category 14. A sent request keeps
// the requester's reply message under its serial until the reply completes it; every request
// that sends nothing (an unknown sub-id, a missing argument block, no serial) or wants no reply
// answers the requester at once with result 0.
#include "Client/Base/IgnoreRequests.h"
#include "Client/Net/GameClientSocket.h"
#include "Client/Net/NetRequestTask.h"
#include "Client/Net/PendingRequests.h"
#include "Shared/UString/UStringConvert.h"

namespace {

constexpr int kNameBytes = 33;

int SendGroup17(CGameClientSocket& socket, const S_TASK_MESSAGE& msg)
{
    const CRequestBlock* block = RequestBlockOf(msg);
    if (msg.nSubId == kIgnoreRequestList)
        return socket.Request_14_1();
    if (!block)
        return -1;
    const int32_t id = block->Word(1);
    switch (msg.nSubId) {
    case kIgnoreRequestAddById:
        return socket.Request_14_2(id, block->LowByte(2));
    case kIgnoreRequestAddByName: {
        // A zeroed buffer whose last byte stays the terminator.
        char name[kNameBytes + 1] = {};
        if (const wchar_t* units = block->Address<wchar_t>(1))
            Utf16ToUtf8(name, kNameBytes, units, -1);
        return socket.Request_14_3(name, block->LowByte(2));
    }
    case kIgnoreRequestRemove:
        return socket.Request_14_4(id);
    case kIgnoreRequestSetValue:
        return socket.Request_14_5(id, block->LowByte(2));
    default:
        return -1;
    }
}

} // namespace

void CNetRequestTask::HandleGroup17(const S_TASK_MESSAGE& msg)
{
    if (!RequireConnection())
        return;
    const int serial = SendGroup17(*GetSocket(), msg);
    // The reply message carries no payload of its own: the completion adds the result.
    S_TASK_MESSAGE reply = MakeReplyMessage(msg);
    if (serial >= 1 && msg.anParam[2] >= 1 && GetPendingRequests()) {
        GetPendingRequests()->AddWithMessage(static_cast<uint16_t>(serial), static_cast<uint32_t>(msg.nSubId), reply,
                                             static_cast<uint32_t>(msg.anParam[3]));
        return;
    }
    reply.anParam[kPendingResultParam] = 0;
    SendTaskMessage(reply);
}
