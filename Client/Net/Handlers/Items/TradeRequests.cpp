// The request router's group 13 beside the storage: the exchange, the offered and sale lists, the
// skill slots and the trade grid. Each request goes out through its category-11 sender and its
// reply context (payload words 0 to 2) is filed under the serial for the reply handler.
#include "Client/Base/RequestBlock.h"
#include "Client/Base/TradeRequests.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/Net/GameClientSocket.h"
#include "Client/Net/NetRequestTask.h"
#include "Client/Net/PendingRequests.h"
#include "Shared/UString/UStringConvert.h"

#include <cstdlib>
#include <cstring>

namespace {

// The title buffer holds at most 40 bytes of UTF-8 and a closing zero. Characters outside ASCII
// take two bytes or more, so fewer than 40 of them fit.
constexpr int kTitleBytes = 41;

int16_t PageOf(int32_t slot)
{
    return static_cast<int16_t>(InventoryPageOfSlot(slot));
}

// The 64-bit item key a requester points to, as its low and high words; false for no pointer.
bool ReadKey(const uint32_t* key, uint32_t& low, uint32_t& high)
{
    // On a null pointer the outputs stay as they were, and the caller leaves without sending.
    if (!key)
        return false;
    low = key[0];
    high = key[1];
    return true;
}

// Sub-ids whose cases take nothing from the block: they work from the trade state, the notice
// value or nothing at all. The switch dereferences the block without a further check, so a case
// that starts to read it must not be listed here.
bool ReadsNoBlock(int32_t subId)
{
    return subId == 9 || subId == 10 || subId == 11 || subId == 44 || subId == 45;
}

} // namespace

// The switch picks the sender and fills the context, then the common tail files the reply under
// the serial the sender returned. A case that returns early skips that tail, so it leaves no
// pending entry behind.
void CNetRequestTask::HandleTradeRequest(const S_TASK_MESSAGE& msg, int32_t subId)
{
    // This comes first because the socket is dereferenced a few lines below without a null check.
    if (!RequireConnection())
        return;
    const CRequestBlock* block = RequestBlockOf(msg);
    if (!block && !ReadsNoBlock(subId))
        return;
    CGameClientSocket& socket = *GetSocket();
    const CCategory11State& trade = g_GameStateTask.GetCategory11State();
    const int32_t partner = static_cast<int32_t>(trade.GetPartnerId());
    TaskPayloadWord context[3] = {0, 0, 0};
    uint32_t keyLow = 0;
    uint32_t keyHigh = 0;
    bool keepKey = false;
    int serial = -1;
    switch (subId) {
    case 2:
        serial = socket.Request_11_1(block->Word(1));
        context[0] = block->Word(1);
        break;
    case 3: {
        const uint8_t answer = block->LowByte(1);
        // The answer goes to the inviter's id, not to the partner's as in the cases below.
        serial = socket.Request_11_2(static_cast<int32_t>(trade.GetInviterId()), answer);
        context[0] = answer;
        break;
    }
    case 4:
        serial = socket.Request_11_3(partner, block->Word(1));
        context[0] = block->Word(1);
        break;
    case 5:
        // The sender takes the slot as an index on its page plus the page number, while the
        // context keeps the undivided slot number for the reply.
        serial = socket.Request_11_4(partner, InventoryIndexOnPage(block->Word(1)), PageOf(block->Word(1)),
                                     block->Word(2), block->Word(3));
        context[0] = block->Word(1);
        context[1] = block->Word(2);
        context[2] = block->Word(3);
        break;
    case 6:
        serial = socket.Request_11_5(partner, InventoryIndexOnPage(block->Word(1)), PageOf(block->Word(1)),
                                     block->Word(2));
        context[0] = block->Word(1);
        // Here -1 fills the word where sub-id 5 files its block word 2. This request's own word 2
        // goes to the third place.
        context[1] = -1;
        context[2] = block->Word(2);
        break;
    case 7:
        serial = socket.Request_11_6(partner, block->Word(1));
        context[0] = block->Word(1);
        break;
    // Cases that set no context, like this one, file three zeros.
    case 8: serial = socket.Request_11_7(partner, block->LowByte(1)); break;
    case 9: serial = socket.Request_11_8(partner); break;
    case 10:
        // The partner is used only while a trade is active; before that the request goes to the id
        // the player's own request was aimed at.
        serial = socket.Request_11_9(trade.IsActive() ? partner : static_cast<int32_t>(trade.GetRequestTargetId()));
        break;
    case 11: serial = socket.Request_11_10(partner); break;
    case 13: serial = socket.Request_11_12(block->Word(1)); break;
    case 14: {
        // Only the low 16 bits count and they are read as signed, so 0xFFFF becomes -1. The
        // context below files the same bits unsigned, as 65535.
        const int16_t count = static_cast<int16_t>(block->Low16(3));
        serial = socket.Request_11_14(block->Word(1), block->Word(2), count);
        context[0] = block->Word(2);
        context[1] = static_cast<uint16_t>(count);
        break;
    }
    case 15:
        serial = socket.Request_11_15(block->Word(1), block->Word(2), block->Word(3));
        context[0] = block->Word(2);
        context[1] = block->Word(3);
        break;
    case 16: serial = socket.Request_11_16(block->Word(1)); break;
    case 17: serial = socket.Request_11_17(block->Word(1)); break;
    case 18: {
        const int16_t count = static_cast<int16_t>(block->Low16(3));
        // The sender gets the magnitude and the context keeps the sign: low bits 0xFFFB give a
        // count of -5, so 5 is sent and -5 is filed.
        serial = socket.Request_11_18(block->Word(1), InventoryIndexOnPage(block->Word(2)), PageOf(block->Word(2)),
                                      static_cast<int16_t>(std::abs(static_cast<int32_t>(count))));
        context[0] = block->Word(2);
        context[1] = count;
        break;
    }
    case 19:
        serial = socket.Request_11_19(block->Word(1), block->Word(2));
        context[0] = block->Word(2);
        break;
    case 20: serial = socket.Request_11_20(block->Word(1)); break;
    case 21: serial = socket.Request_11_21(block->Word(1)); break;
    case 38:
        serial = socket.Request_11_40(block->Word(1), block->Word(2), block->LowByte(3));
        context[0] = block->Word(1);
        context[1] = block->Word(2);
        context[2] = block->LowByte(3);
        break;
    case 39:
        serial = socket.Request_11_41(block->Word(1));
        context[0] = block->Word(1);
        break;
    case 40:
        if (!ReadKey(block->Address<uint32_t>(1), keyLow, keyHigh))
            return;
        serial = socket.Request_11_45(keyLow, keyHigh, block->Word(2));
        // The context carries the requester's pointer, not the key behind it. The key itself is
        // saved in the pending entry at the end, which is why keepKey is set.
        context[0] = reinterpret_cast<TaskPayloadWord>(block->Address<uint32_t>(1));
        context[1] = block->Word(2);
        keepKey = true;
        break;
    case 41:
        serial = socket.Request_11_46(block->Word(1));
        context[0] = block->Word(1);
        break;
    case 42:
        if (!ReadKey(block->Address<uint32_t>(1), keyLow, keyHigh))
            return;
        // The block word comes before the key here, the reverse of sub-id 40, though both file
        // their context in the same order.
        serial = socket.Request_11_47(block->Word(2), keyLow, keyHigh);
        context[0] = reinterpret_cast<TaskPayloadWord>(block->Address<uint32_t>(1));
        context[1] = block->Word(2);
        keepKey = true;
        break;
    case 44:
        serial = socket.Request_11_48(g_GameStateTask.m_nNoticeValue);
        break;
    case 45: serial = socket.Request_11_49(); break;
    case 48: {
        char title[kTitleBytes] = {};
        // With no text pointer the buffer stays zeroed and an empty title is sent.
        if (const wchar_t* text = block->Address<wchar_t>(1))
            ustring::Utf16ToUtf8(title, kTitleBytes, text, -1);
        // Forces an end inside the buffer, whatever length the conversion wrote.
        title[kTitleBytes - 1] = 0;
        serial = socket.Request_11_51(title);
        break;
    }
    default: return;   // no request of the trade under this sub-id
    }
    // The reply message is built from the request, and its first three words are then replaced by
    // the context.
    S_TASK_MESSAGE reply = MakeReplyMessage(msg);
    for (int k = 0; k < 3; ++k)
        reply.anParam[k] = context[k];
    bool registered = false;
    // A serial below 1 is not filed on this path; it falls through to RegisterReply like the other
    // sub-ids.
    if (subId == 3 && serial >= 1 && GetPendingRequests()) {
        // The answer is kept also when no reply is wanted: its reply reads it.
        GetPendingRequests()->AddWithMessage(static_cast<uint16_t>(serial), static_cast<uint32_t>(msg.nSubId), reply,
                                            static_cast<uint32_t>(msg.anParam[3]));
        registered = true;
    } else {
        registered = RegisterReply(serial, msg, reply);
    }
    // The entry must exist before the key can be stored in it, so this runs only after a
    // successful registration.
    if (registered && keepKey) {
        // The reply applies this copy of the key, whatever the requester's memory holds by then.
        if (S_PENDING_REQUEST* kept = GetPendingRequests()->Find(static_cast<uint16_t>(serial))) {
            // Low word first, then high word, the same order in which ReadKey took them from the
            // requester.
            std::memcpy(kept->anList, &keyLow, sizeof(keyLow));
            std::memcpy(kept->anList + sizeof(keyLow), &keyHigh, sizeof(keyHigh));
        }
    }
}
