// The request router's group 30: the clan relation requests of category 36. A sent request keeps
// the requester's reply message under its serial until the reply completes it (with a copy of
// the text it named, owned by the pending record); a request that sends nothing, is refused by a
// check, or wants no reply answers its requester at once with an all-zero message.
#include "Client/Base/ClanRelationRequests.h"
#include "Client/GameState/ClanRelationState.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/Net/GameClientSocket.h"
#include "Client/Net/NetRequestTask.h"
#include "Client/Net/PendingRequests.h"
#include "Shared/UString/UStringConvert.h"

#include <memory>
#include <new>

namespace {

constexpr int kTextBytes = 81;
constexpr int kClanNameBytes = 41;

// A UTF-16 text converted into a zeroed buffer of N bytes: at most N - 1 bytes of text and the
// terminator.
template <int N>
struct S_RELATION_UTF8
{
    char text[N] = {};
    explicit S_RELATION_UTF8(const wchar_t* source)
    {
        if (source)
            Utf16ToUtf8(text, N, source, -1);
        text[N - 1] = 0;
    }
};

// What one request came to: the serial of what was sent (or -1), the reply context and the
// text copy the pending record will own.
struct S_GROUP30_OUTCOME
{
    int serial = -1;
    TaskPayloadWord context[5] = {};
    std::unique_ptr<wchar_t[]> keptText;
};

// The first units of a text in a buffer of units + 1, terminated; null when no memory is left.
std::unique_ptr<wchar_t[]> CopyText(const wchar_t* text, int units)
{
    std::unique_ptr<wchar_t[]> copy(new (std::nothrow) wchar_t[static_cast<size_t>(units) + 1]());
    if (!copy)
        return copy;
    for (int i = 0; text && i < units && text[i] != 0; ++i)
        copy[i] = text[i];
    return copy;
}

const wchar_t* TextAt(const CRequestBlock* block, int k)
{
    return block ? block->Address<wchar_t>(k) : nullptr;
}

void SendGroup30(CGameClientSocket& socket, CGameStateTask& gameState, const S_TASK_MESSAGE& msg,
                 S_GROUP30_OUTCOME& out)
{
    CClanRelationState& state = gameState.GetFeatureStates().m_ClanRelation;
    const CRequestBlock* block = RequestBlockOf(msg);
    switch (msg.nSubId) {
    case kRelationRequestOverview:
        out.serial = socket.Request_36_1();
        return;
    case kRelationRequestDisabled: {
        if (!block || !TextAt(block, 2))
            return;
        const S_RELATION_UTF8<kTextBytes> utf8(TextAt(block, 2));
        out.serial = socket.RequestDisabled(block->LowByte(1), utf8.text);
        return;
    }
    case kRelationRequestSetText: {
        const wchar_t* text = TextAt(block, 1);
        if (!text)
            return;
        const S_RELATION_UTF8<kTextBytes> utf8(text);
        out.serial = socket.Request_36_3(utf8.text);
        out.keptText = CopyText(text, CClanRelationState::kTextUnits);
        return;
    }
    case kRelationRequestClearText:
        out.serial = socket.Request_36_4();
        return;
    case kRelationRequestText:
        out.serial = socket.Request_36_5();
        return;
    case kRelationRequestRelation:
        out.serial = socket.Request_36_7();
        return;
    case kRelationRequestList:
        if (!block || state.IsListRequestPending() != 0)
            return;
        state.ClearList();
        state.SetListRequestPending(1);
        out.serial = socket.Request_36_9(block->LowByte(1));
        // A request that did not go out leaves no flag behind, so a later one tries again.
        if (out.serial < 1)
            state.SetListRequestPending(0);
        return;
    case kRelationRequestPage:
        if (block)
            out.serial = socket.Request_36_10(block->Address<int32_t>(1), block->Word(2));
        return;
    case kRelationRequestByName: {
        const wchar_t* name = TextAt(block, 1);
        if (!name)
            return;
        const S_RELATION_UTF8<kClanNameBytes> utf8(name);
        const int32_t value1 = block->Word(2);
        const auto value2 = static_cast<int16_t>(block->Low16(3));
        const uint8_t value3 = block->LowByte(4);
        out.serial = socket.Request_36_12(utf8.text, value1, value2, value3);
        out.keptText = CopyText(name, CClanRelationState::kClanNameUnits);
        out.context[1] = value1;
        out.context[2] = block->Low16(3);
        out.context[3] = value3;
        return;
    }
    case kRelationRequestById: {
        const wchar_t* name = TextAt(block, 2);
        if (!name)
            return;
        const int32_t clanId = block->Word(1);
        if (state.CheckTarget(gameState.GetClanManager(), clanId) != 1)
            return;
        out.serial = socket.Request_36_11(clanId, static_cast<int16_t>(block->Low16(3)),
                                          static_cast<int16_t>(block->Low16(4)), block->LowByte(5));
        out.keptText = CopyText(name, CClanRelationState::kClanNameUnits);
        out.context[1] = clanId;
        out.context[2] = block->Word(3);
        out.context[3] = block->Low16(4);
        out.context[4] = block->LowByte(5);
        return;
    }
    case kRelationRequestEnd:
        out.serial = socket.Request_36_13();
        return;
    case kRelationRequestAnswer:
        out.serial = socket.Request_36_18();
        return;
    case kRelationRequestWithdraw:
        out.serial = socket.Request_36_19();
        return;
    default:
        return;
    }
}

} // namespace

void CNetRequestTask::HandleGroup30(const S_TASK_MESSAGE& msg)
{
    if (!RequireConnection())
        return;
    S_GROUP30_OUTCOME out;
    SendGroup30(*GetSocket(), g_GameStateTask, msg, out);

    S_TASK_MESSAGE reply = MakeReplyMessage(msg);
    CPendingRequests* pending = GetPendingRequests();
    if (out.serial >= 1 && msg.anParam[2] >= 1 && pending) {
        for (int i = 1; i < 5; ++i)
            reply.anParam[i] = out.context[i];
        const auto sendNow = static_cast<uint32_t>(msg.anParam[3]);
        const auto serial = static_cast<uint16_t>(out.serial);
        const auto value = static_cast<uint32_t>(msg.nSubId);
        // The text copy belongs to the pending record: freed with it however it ends.
        if (out.keptText)
            pending->AddWithOwnedText(serial, value, reply, sendNow, std::move(out.keptText));
        else
            pending->AddWithMessage(serial, value, reply, sendNow);
        return;
    }
    // Nothing went out, a check refused, or no reply is wanted: the requester hears 0 at once.
    for (TaskPayloadWord& word : reply.anParam)
        word = 0;
    SendTaskMessage(reply);
}
