#include "Client/Net/Handlers/World/CarrierRequests.h"

#include "Client/Net/GameClientSocket.h"
#include "Client/Net/NetRequestTask.h"
#include "Client/Net/PendingRequests.h"

namespace {

constexpr int kDetailRequest = 12;

// The requester's answer when nothing was registered: kind 3 with its reply sub-id, payload
// words 0 to 5 zero and the result in word 6, at once.
void AnswerFailed(const S_TASK_MESSAGE& msg)
{
    S_TASK_MESSAGE answer(static_cast<int32_t>(msg.anParam[0]), static_cast<int32_t>(msg.anParam[1]), TASK_KIND_DATA,
                          static_cast<int32_t>(msg.anParam[2]));
    answer.anParam[6] = static_cast<TaskPayloadWord>(kCarrierRequestFailed);
    SendTaskMessage(answer);
}

int32_t Word(const S_CARRIER_REQUEST_BLOCK& block, int k)
{
    return static_cast<int32_t>(block.d[k]);
}

} // namespace

void CNetRequestTask::HandleGroup31(const S_TASK_MESSAGE& msg)
{
    CGameClientSocket* socket = GetSocket();
    const int sub = msg.nSubId & 0x3FF;
    if (sub == kDetailRequest) {
        // The reply takes the object id from the record and removes it undelivered.
        const int32_t objectId = static_cast<int32_t>(msg.anParam[0]);
        const int serial = socket ? socket->Request_33_19(objectId, static_cast<int32_t>(msg.anParam[1])) : -1;
        if (serial >= 1 && GetPendingRequests())
            GetPendingRequests()->AddWithMessage(static_cast<uint16_t>(serial), static_cast<uint32_t>(objectId), msg, 1);
        return;
    }
    const auto* block = reinterpret_cast<const S_CARRIER_REQUEST_BLOCK*>(msg.anParam[4]);
    S_TASK_MESSAGE reply = MakeReplyMessage(msg);
    int serial = -1;
    if (socket) {
        switch (sub) {
        case 4: serial = socket->Request_33_12(); break;
        case 5:
            if (block) {
                serial = socket->Request_33_11(Word(*block, 1));
                reply.anParam[0] = block->d[1];
            }
            break;
        case 6: serial = socket->Request_33_7(); break;
        case 8:
            if (block) {
                serial = socket->Request_33_8(Word(*block, 1));
                reply.anParam[0] = block->d[1];
            }
            break;
        case 10:
            if (block) {
                serial = socket->Request_33_17(Word(*block, 1), Word(*block, 2), Word(*block, 3));
                reply.anParam[0] = block->d[1];
                reply.anParam[1] = block->d[2];
                reply.anParam[2] = block->d[3];
            }
            break;
        default: break;
        }
    }
    if (!RegisterReply(serial, msg, reply))
        AnswerFailed(msg);
}
