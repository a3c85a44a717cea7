// The request router's group 14: the own player's item requests go out as category 28 requests,
// each slot as its (index, page), and the reply message is kept with the context words its reply
// handler reads.
#include "Client/Net/Handlers/Items/InventoryGroup.h"

#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/ActorIds.h"
#include "Client/Base/RequestBlock.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/Net/GameClientSocket.h"
#include "Client/Net/NetRequestTask.h"
#include "Client/Net/PendingRequests.h"
#include "Shared/UString/UStringConvert.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int32_t kGroupFirstId = 14 * 1024;
constexpr int32_t kLastSlot = 70;
constexpr int32_t kDetailsRequested = 2;
constexpr int32_t kBadSlotResult = 2033;
constexpr int kTextBytes = 69;
constexpr int kLongestOrder = 20;
// Items of this kind (the item's own kind word) carry no skill that a use on a target starts.
constexpr int32_t kNoSkillKind = 57;

uint8_t Low8(int32_t word)
{
    return static_cast<uint8_t>(static_cast<uint32_t>(word) & 0xFFu);
}

// The length of a page order: the low byte of (low byte of d[3] minus low byte of d[2]).
int32_t OrderLength(const CRequestBlock& block)
{
    return Low8(block.LowByte(3) - block.LowByte(2));
}

void StartItemSkill(int32_t skillId, int32_t level, int32_t targetId)
{
    CLocalPlayer* player = AsLocalPlayer(g_GameStateTask.GetPlayer());
    if (!player)
        return;
    S_ACTION_COMMAND command;
    command.Clear();
    player->StartCast(command.SetType2(skillId, static_cast<uint8_t>(level), targetId));
}

} // namespace

void CNetRequestTask::HandleGroup14(const S_TASK_MESSAGE& msg)
{
    if (!RequireConnection())
        return;
    const CRequestBlock* block = RequestBlockOf(msg);
    if (!block)
        return;
    CGameClientSocket* socket = GetSocket();
    if (!socket)
        return;
    CInventory& inventory = g_GameStateTask.GetInventory();
    const int32_t d[4] = {0, block->Word(1), block->Word(2), block->Word(3)};
    const int32_t subId = msg.nSubId - kGroupFirstId;
    TaskPayloadWord context[4] = {};
    const uint8_t* order = nullptr;
    int32_t itemSkill = 0;
    int32_t itemSkillLevel = 0;
    int serial = -1;
    switch (subId) {
    case INVENTORY_REQ_EQUIP:
        serial = socket->Request_28_1(InventoryIndexOnPage(d[1]), InventoryPageOfSlot(d[1]), d[2]);
        context[0] = d[1], context[1] = d[2], context[2] = inventory.m_nEquipmentMode;
        break;
    case INVENTORY_REQ_UNEQUIP:
        serial = socket->Request_28_2(d[1], InventoryIndexOnPage(d[2]), InventoryPageOfSlot(d[2]));
        context[0] = d[1], context[1] = d[2], context[2] = inventory.m_nEquipmentMode;
        break;
    case INVENTORY_REQ_USE:
        serial = socket->Request_28_3(InventoryIndexOnPage(d[1]), InventoryPageOfSlot(d[1]), d[2]);
        context[0] = d[1], context[1] = d[2];
        break;
    case INVENTORY_REQ_MOVE:
        serial = socket->Request_28_4(InventoryIndexOnPage(d[1]), InventoryPageOfSlot(d[1]), InventoryIndexOnPage(d[2]),
                                      InventoryPageOfSlot(d[2]), d[3]);
        context[0] = d[1], context[1] = d[2], context[2] = d[3];
        break;
    case INVENTORY_REQ_USE_ON: {
        serial = socket->Request_28_5(InventoryIndexOnPage(d[1]), InventoryPageOfSlot(d[1]), d[2]);
        const S_ITEM_INFO* item = inventory.GetSlotItem(d[1]);
        if (item && item->GetKindId() != kNoSkillKind) {
            itemSkill = item->GetSkillId();
            itemSkillLevel = item->GetSkillLevel();
        }
        inventory.SetPendingUse(itemSkill);
        context[0] = d[1], context[1] = d[2], context[2] = itemSkill, context[3] = itemSkillLevel;
        break;
    }
    case INVENTORY_REQ_QUICK_SET:
        serial = socket->Request_28_9(InventoryIndexOnPage(d[1]), InventoryPageOfSlot(d[1]), d[2]);
        context[0] = d[1], context[1] = d[2];
        break;
    case INVENTORY_REQ_QUICK_CLEAR:
        serial = socket->Request_28_10(d[1]);
        context[0] = d[1];
        break;
    case INVENTORY_REQ_QUICK_SWAP:
        serial = socket->Request_28_11(d[1], d[2]);
        context[0] = d[1], context[1] = d[2];
        break;
    case INVENTORY_REQ_DETAILS:
    case INVENTORY_REQ_LONG_DETAILS: {
        // A slot outside the inventory addresses nothing: the asker hears 2033 at once.
        S_ITEM_SLOT* slot = inventory.EditSlot(d[1]);
        if (!slot || d[1] > kLastSlot) {
            S_TASK_MESSAGE reply = MakeReplyMessage(msg);
            reply.anParam[kPendingResultParam] = kBadSlotResult;
            if (reply.nSubId > 0)
                SendTaskMessage(reply);
            return;
        }
        if (slot->nMark != 0)
            return;
        serial = subId == INVENTORY_REQ_DETAILS
                     ? socket->Request_28_12(InventoryIndexOnPage(d[1]), InventoryPageOfSlot(d[1]))
                     : socket->Request_28_13(InventoryIndexOnPage(d[1]), InventoryPageOfSlot(d[1]));
        // The slot waits for its details only when the request went out.
        if (serial > 0)
            slot->nMark = kDetailsRequested;
        context[0] = d[1];
        break;
    }
    case INVENTORY_REQ_COMBINE:
        serial = socket->Request_28_16(InventoryPageOfSlot(d[1]), InventoryIndexOnPage(d[1]), InventoryPageOfSlot(d[2]),
                                       InventoryIndexOnPage(d[2]), Low8(d[3]));
        context[0] = d[1], context[1] = d[2], context[2] = Low8(d[3]);
        break;
    case INVENTORY_REQ_TEXT: {
        const wchar_t* text = block->Address<wchar_t>(1);
        if (!text)
            return;
        // At most 69 bytes, cut on a character boundary, terminated.
        char bytes[kTextBytes + 1] = {};
        Utf16ToUtf8(bytes, kTextBytes + 1, text, -1);
        bytes[kTextBytes] = 0;
        serial = socket->Request_28_18(bytes);
        break;
    }
    case INVENTORY_REQ_ORDER: {
        order = block->Address<uint8_t>(4);
        serial = socket->Request_28_17(block->LowByte(1), OrderLength(*block), order);
        context[0] = block->LowByte(1), context[1] = block->LowByte(2), context[2] = block->LowByte(3);
        // The list's address goes back as word 3; the reply itself applies the copy kept below.
        context[3] = reinterpret_cast<TaskPayloadWord>(order);
        break;
    }
    case INVENTORY_REQ_VALUE: {
        // A block without the value's address has nothing to read, and reading through null
        // would crash: the request then goes out with the value 0.
        const uint8_t* value = block->Address<uint8_t>(1);
        uint32_t words[2] = {};
        if (value)
            std::memcpy(words, value, sizeof words);
        serial = socket->Request_28_19(words[0], words[1]);
        break;
    }
    default: return;
    }
    S_TASK_MESSAGE reply = MakeReplyMessage(msg);
    for (int k = 0; k < 4; ++k)
        reply.anParam[k] = context[k];
    S_PENDING_REQUEST* kept = nullptr;
    if (RegisterReply(serial, msg, reply)) {
        kept = GetPendingRequests()->Find(static_cast<uint16_t>(serial));
        // An item used on a target casts its skill: the own player starts it at once.
        if (itemSkill != 0)
            StartItemSkill(itemSkill, itemSkillLevel, d[2]);
    }
    // The order that went out travels with the request; its reply applies this copy.
    if (kept && order) {
        const int32_t length = std::min<int32_t>(OrderLength(*block), kLongestOrder);
        std::memcpy(kept->anList, order, static_cast<size_t>(length));
    }
}
