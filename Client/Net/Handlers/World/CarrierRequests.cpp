/*
 * Turns the group's task messages into category-33 socket requests and files the prepared reply
 * under the serial the socket returns. When the reply cannot be registered, the requester is told
 * at once that the request failed. The detail request goes its own way, with its arguments in the
 * message itself and no failure answer.
 */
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

} // namespace

void CNetRequestTask::HandleGroup31(const S_TASK_MESSAGE& msg)
{
    CGameClientSocket* socket = GetSocket();
    // The low ten bits choose the request: 0x7C08 gives 8.
    const int sub = msg.nSubId & 0x3FF;
    if (sub == kDetailRequest) {
        // The reply takes the object id from the record and removes it undelivered.
        const int32_t objectId = static_cast<int32_t>(msg.anParam[0]);
        // Words 0 and 1 are arguments here, not the reply address that AnswerFailed reads, so a
        // failure on this path ends silently.
        const int serial = socket ? socket->Request_33_19(objectId, static_cast<int32_t>(msg.anParam[1])) : -1;
        if (serial >= 1 && GetPendingRequests())
            GetPendingRequests()->AddWithMessage(static_cast<uint16_t>(serial), static_cast<uint32_t>(objectId), msg, 1);
        return;
    }
    const CRequestBlock* block = RequestBlockOf(msg);
    S_TASK_MESSAGE reply = MakeReplyMessage(msg);
    // Stays -1 without a socket, for an unhandled sub-id or when a needed block is absent;
    // RegisterReply below then gets that -1.
    int serial = -1;
    if (socket) {
        switch (sub) {
        case 4: serial = socket->Request_33_12(); break;
        case 5:
            if (block) {
                serial = socket->Request_33_11(block->Word(1));
                // The argument travels in the reply message, so its receiver can tell what was
                // asked.
                reply.anParam[0] = block->Word(1);
            }
            break;
        case 6: serial = socket->Request_33_7(); break;
        case 8:
            if (block) {
                serial = socket->Request_33_8(block->Word(1));
                reply.anParam[0] = block->Word(1);
            }
            break;
        case 10:
            if (block) {
                serial = socket->Request_33_17(block->Word(1), block->Word(2), block->Word(3));
                reply.anParam[0] = block->Word(1);
                reply.anParam[1] = block->Word(2);
                reply.anParam[2] = block->Word(3);
            }
            break;
        default: break;
        }
    }
    if (!RegisterReply(serial, msg, reply))
        AnswerFailed(msg);
}
