/*
 * Turns the task messages of groups 29 and 34 into requests of categories 30 and 38. The low ten
 * bits of the sub-id select the request, the block supplies its arguments, and the returned serial
 * is registered with a prepared reply message that the reply handlers complete later. The groups
 * differ on failure: group 29 answers the requester at once, while group 34 sends no such answer.
 */
#include "Client/Net/Handlers/Matches/MatchRequests.h"

#include "Client/GameState/GameStateTask.h"
#include "Client/Net/GameClientSocket.h"
#include "Client/Net/NetRequestTask.h"
#include "Client/Net/PendingRequests.h"

namespace {

// The first argument of a block is word 1. Callers check the block for null beforehand.
int32_t ArgumentOf(const CRequestBlock& block)
{
    return block.Word(1);
}

// The requester's answer when nothing could be sent: kind 3 with its reply sub-id and the
// result in payload word 6, at once.
void AnswerFailed(const S_TASK_MESSAGE& msg)
{
    // The requester's address comes from the message itself: payload words 0 and 1 name the
    // target, word 2 the sub-id it expects.
    S_TASK_MESSAGE answer(static_cast<int32_t>(msg.anParam[0]), static_cast<int32_t>(msg.anParam[1]), TASK_KIND_DATA,
                          static_cast<int32_t>(msg.anParam[2]));
    answer.anParam[6] = static_cast<TaskPayloadWord>(kMatchRequestFailed);
    SendTaskMessage(answer);
}

} // namespace

void CNetRequestTask::HandleGroup29(const S_TASK_MESSAGE& msg)
{
    CGameClientSocket* socket = GetSocket();
    const CRequestBlock* block = RequestBlockOf(msg);
    // Stays -1 when there is no socket, a needed block is absent or the sub-id is unknown. All
    // these cases run on to RegisterReply below, whose refusal triggers the failure answer.
    int serial = -1;
    TaskPayloadWord first = 0;
    if (socket) {
        switch (msg.nSubId & 0x3FF) {
        case 12: serial = socket->Request_30_18(); break;
        case 20:
            if (block) {
                const int16_t key = static_cast<int16_t>(block->Low16(1));
                serial = socket->Request_30_1(key);
                // The key is sent signed but stored unsigned: 0x8001 goes out as -32767 and is
                // kept as 32769, the form in which reply 1 reads it.
                first = static_cast<TaskPayloadWord>(static_cast<uint16_t>(key));
            }
            break;
        case 21: serial = socket->Request_30_2(); break;
        case 22: serial = socket->Request_30_3(); break;
        case 23:
            if (block) {
                serial = socket->Request_30_5(ArgumentOf(*block));
                first = static_cast<TaskPayloadWord>(ArgumentOf(*block));
            }
            break;
        case 24:
            if (block) {
                serial = socket->Request_30_6(ArgumentOf(*block));
                first = static_cast<TaskPayloadWord>(ArgumentOf(*block));
            }
            break;
        case 25: serial = socket->Request_30_7(); break;
        case 28: serial = socket->Request_30_22(); break;
        case 29:
            if (block) {
                serial = socket->Request_30_25(ArgumentOf(*block));
                first = static_cast<TaskPayloadWord>(ArgumentOf(*block));
            }
            break;
        case 30:
            if (block)
                serial = socket->Request_30_26(ArgumentOf(*block));
            break;
        default: break;
        }
    }
    S_TASK_MESSAGE reply = MakeReplyMessage(msg);
    reply.anParam[0] = first;
    if (!RegisterReply(serial, msg, reply))
        AnswerFailed(msg);
}

void CNetRequestTask::HandleGroup34(const S_TASK_MESSAGE& msg)
{
    // Without a connection the request ends here, before the socket is used.
    if (!RequireConnection())
        return;
    CGameClientSocket* socket = GetSocket();
    const CRequestBlock* block = RequestBlockOf(msg);
    S_TASK_MESSAGE reply = MakeReplyMessage(msg);
    int serial = -1;
    switch (msg.nSubId & 0x3FF) {
    case 2:
        if (!block)
            return;
        serial = socket->Request_38_3(static_cast<int16_t>(block->Low16(1)));
        // Unlike the area key of group 29, this value keeps its sign: 0xFFFF is stored as -1.
        reply.anParam[0] = static_cast<int16_t>(block->Low16(1));
        break;
    case 3:
        if (!block)
            return;
        serial = socket->Request_38_1(block->LowByte(1));
        // Marked together with the new request, so the list held so far no longer counts as
        // complete.
        g_GameStateTask.GetFeatureStates().m_Category38.m_nListComplete = 0;
        break;
    case 4:
        // A page goes out without a pending request: its reply is not matched to it.
        if (block)
            socket->Request_38_2(block->Address<int32_t>(1), block->Word(2));
        return;
    case 5: serial = socket->Request_38_4(); break;
    case 6: serial = socket->Request_38_5(); break;
    case 8: serial = socket->Request_38_14(); break;
    default: return;
    }
    // The result is not checked, so the requester gets no immediate failure answer from this
    // group.
    RegisterReply(serial, msg, reply);
}
