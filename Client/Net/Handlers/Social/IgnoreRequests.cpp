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

const S_IGNORE_REQUEST_BLOCK* BlockOf(const S_TASK_MESSAGE& msg)
{
    return reinterpret_cast<const S_IGNORE_REQUEST_BLOCK*>(msg.anParam[4]);
}

uint8_t LowByte(TaskPayloadWord word)
{
    return static_cast<uint8_t>(word & 0xFF);
}

int SendGroup17(CGameClientSocket& socket, const S_TASK_MESSAGE& msg)
{
    const S_IGNORE_REQUEST_BLOCK* block = BlockOf(msg);
    if (msg.nSubId == kIgnoreRequestList)
        return socket.Request_14_1();
    if (!block)
        return -1;
    const auto id = static_cast<int32_t>(block->d[1]);
    switch (msg.nSubId) {
    case kIgnoreRequestAddById:
        return socket.Request_14_2(id, LowByte(block->d[2]));
    case kIgnoreRequestAddByName: {
        // A zeroed buffer whose last byte stays the terminator.
        char name[kNameBytes + 1] = {};
        if (const auto* units = reinterpret_cast<const wchar_t*>(block->d[1]))
            Utf16ToUtf8(name, kNameBytes, units, -1);
        return socket.Request_14_3(name, LowByte(block->d[2]));
    }
    case kIgnoreRequestRemove:
        return socket.Request_14_4(id);
    case kIgnoreRequestSetValue:
        return socket.Request_14_5(id, LowByte(block->d[2]));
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
