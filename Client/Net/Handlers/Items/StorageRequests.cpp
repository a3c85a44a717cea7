// The request router's group 13: the storage requests of category 11, each sent with the reply the
// storage controller waits for filed under its serial. The other sub-ids of the group belong to
// the trade (TradeRequests.cpp).
#include "Client/Base/RequestBlock.h"
#include "Client/Base/StorageRequests.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/GameState/Items/ItemStorage.h"
#include "Client/Net/GameClientSocket.h"
#include "Client/Net/Messages/Category11.h"
#include "Client/Net/NetRequestTask.h"
#include "Client/Net/PendingRequests.h"

#include <cstring>

namespace {

// The refusal the requester gets for a storage slot outside 0..49.
constexpr int32_t kSlotOutOfRange = 3080;

bool IsStorageSubId(int32_t subId)
{
    return (subId >= 23 && subId <= 31) || subId == 35 || subId == 36;
}

// The reply sent back at once when a request is refused before it goes out.
void Refuse(const S_TASK_MESSAGE& msg, int32_t code)
{
    if (msg.anParam[2] <= 0)
        return;
    S_TASK_MESSAGE reply = CNetRequestTask::MakeReplyMessage(msg);
    reply.anParam[kPendingResultParam] = code;
    SendTaskMessage(reply);
}

} // namespace

void CNetRequestTask::HandleGroup13(const S_TASK_MESSAGE& msg)
{
    const int32_t subId = msg.nSubId & 1023;
    if (!IsStorageSubId(subId)) {
        HandleTradeRequest(msg, subId);
        return;
    }
    if (!RequireConnection())
        return;
    const CRequestBlock* block = RequestBlockOf(msg);
    if (!block)
        return;
    CGameClientSocket& socket = *GetSocket();
    TaskPayloadWord context[3] = {block->Word(2), 0, 0};
    int serial = -1;
    switch (subId) {
    case 23: serial = socket.Request_11_23(block->Word(1), block->Word(2)); break;
    case 24: serial = socket.Request_11_24(block->Word(1), block->Word(2)); break;
    case 25:
    case 26: {
        // The slot comes from the caller: one outside the storage is refused, not marked.
        const uint32_t slot = static_cast<uint32_t>(block->Word(2));
        if (slot >= static_cast<uint32_t>(CItemStorage::kSlots)) {
            Refuse(msg, kSlotOutOfRange);
            return;
        }
        S_ITEM_SLOT* kept = g_GameStateTask.GetItemStorage().EditSlot(static_cast<int32_t>(slot));
        if (!kept || kept->nMark != 0)
            return;
        serial = subId == 25 ? socket.Request_11_31(block->Word(1), static_cast<int32_t>(slot))
                             : socket.Request_11_32(block->Word(1), static_cast<int32_t>(slot));
        // Marked as asked only when the request went out, so a failed send can be retried.
        if (serial >= 1)
            kept->nMark = 2;
        break;
    }
    case 27:
        serial = socket.Request_11_26(block->Word(1), InventoryIndexOnPage(block->Word(2)),
                                      static_cast<int16_t>(InventoryPageOfSlot(block->Word(2))), block->Word(3),
                                      block->Word(4));
        context[1] = block->Word(3);
        context[2] = block->Word(4);
        break;
    case 28:
        serial = socket.Request_11_27(block->Word(1), InventoryIndexOnPage(block->Word(2)),
                                      static_cast<int16_t>(InventoryPageOfSlot(block->Word(2))));
        break;
    case 29:
        serial = socket.Request_11_28(block->Word(1), block->Word(2), InventoryIndexOnPage(block->Word(3)),
                                      static_cast<int16_t>(InventoryPageOfSlot(block->Word(3))), block->Word(4));
        context[1] = block->Word(3);
        context[2] = block->Word(4);
        break;
    case 30: serial = socket.Request_11_29(block->Word(1), block->Word(2)); break;
    case 31:
        serial = socket.Request_11_30(block->Word(1), block->Word(2), block->Word(3), block->Word(4));
        context[1] = block->Word(3);
        context[2] = block->Word(4);
        break;
    case 35:
        serial = socket.Request_11_33(block->Word(1));
        context[0] = 0;
        break;
    default: {   // 36: the new order
        const uint8_t* order = block->Address<uint8_t>(3);
        const uint8_t count = static_cast<uint8_t>(block->Word(2) - block->Word(1));
        serial = socket.Request_11_34(count, order);
        context[0] = block->Word(1);
        context[1] = block->Word(2);
        context[2] = reinterpret_cast<TaskPayloadWord>(order);
        S_TASK_MESSAGE reply = MakeReplyMessage(msg);
        for (int k = 0; k < 3; ++k)
            reply.anParam[k] = context[k];
        if (RegisterReply(serial, msg, reply) && order && count <= kStorageOrderBytes) {
            // The reply applies this copy, whatever the requester's buffer holds by then.
            if (S_PENDING_REQUEST* kept = GetPendingRequests()->Find(static_cast<uint16_t>(serial))) {
                static_assert(sizeof(kept->anList) >= kStorageOrderBytes, "the kept list holds a whole order");
                std::memcpy(kept->anList, order, count);
            }
        }
        return;
    }
    }
    S_TASK_MESSAGE reply = MakeReplyMessage(msg);
    for (int k = 0; k < 3; ++k)
        reply.anParam[k] = context[k];
    RegisterReply(serial, msg, reply);
}
