// The request router's group 6: the raid requests of category 5. Each is sent with the reply the
// asking task waits for filed under its serial (the request's arguments as payload words 0 to 3);
// the requests that may be outstanding only once are refused while their flag is set, and the
// flag is set once a serial came back.
#include "Client/Actor/ActorClasses.h"
#include "Client/Base/RequestBlock.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/GameState/PartyManager.h"
#include "Client/Net/GameClientSocket.h"
#include "Client/Net/Handlers/PartyRaid/RaidHandlers.h"
#include "Client/Net/NetRequestTask.h"
#include "Client/Net/PendingRequests.h"
#include "Shared/UString/UStringConvert.h"

#include <memory>
#include <new>

namespace {

constexpr int kNameBytes = 33;
constexpr int kKeptNameUnits = CPartyManager::kNoticeNameUnits;
constexpr int kSlotsPerRow = 5;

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

bool HasFlag(int32_t subId)
{
    switch (subId) {
    case 2: case 6: case 7: case 10: case 11: case 13: case 14: case 15:
        return true;
    default:
        return false;
    }
}

// The id of the member at (row, place), or 0 when no character stands there.
int32_t MemberAt(const CPartyManager& party, int row, int place, bool& found)
{
    const bool inGrid = row >= 0 && row < CPartyManager::kGroups && place >= 0 && place < kSlotsPerRow;
    const CPlayerCharacter* member = inGrid ? party.FindRaidMember(0, row, place) : nullptr;
    found = member != nullptr;
    return member ? member->GetId() : 0;
}

uint8_t Position(int row, int place)
{
    return static_cast<uint8_t>(row * kSlotsPerRow + place);
}

} // namespace

void CNetRequestTask::HandleGroup6(const S_TASK_MESSAGE& msg)
{
    if (!RequireConnection())
        return;
    CGameClientSocket& socket = *GetSocket();
    CPartyManager& party = g_GameStateTask.GetPartyManager();
    const int32_t subId = msg.nSubId & 1023;
    if (HasFlag(subId) && party.IsRequestPending(subId))
        return;
    const CRequestBlock* block = RequestBlockOf(msg);
    // d[k] is the block's word k; the answer byte (offset 8) is the low byte of word 2.
    static const CRequestBlock kNoBlock;
    const CRequestBlock& b = block ? *block : kNoBlock;
    const int32_t words[5] = {0, b.Word(1), b.Word(2), b.Word(3), b.Word(4)};
    const int32_t* d = block ? words : nullptr;
    TaskPayloadWord context[4] = {};
    int serial = -1;
    bool found = false;
    switch (subId) {
    case 2: serial = socket.Request_5_1(); break;
    case 7: serial = socket.Request_5_2(); break;
    case 10: case 11: {
        int row = -1;
        int place = -1;
        if (!party.GetOwnRaidPosition(row, place))
            return;
        serial = subId == 10 ? socket.Request_5_16(Position(row, place)) : socket.Request_5_17(Position(row, place));
        break;
    }
    case 19: serial = socket.Request_5_23(); break;
    case 24: serial = socket.Request_5_11(); break;
    case 26: serial = socket.Request_5_13(); break;
    case 3: case 5: case 8: case 18: case 20: case 22: case 23: case 25:
        if (!d)
            return;
        context[0] = d[1];
        switch (subId) {
        case 3: serial = socket.Request_5_3(d[1]); break;
        case 5: serial = socket.Request_5_5(d[1], block->LowByte(2)); break;
        case 8: serial = socket.Request_5_15(d[1]); break;
        case 18: serial = socket.Request_5_22(d[1]); break;
        case 20: serial = socket.Request_5_7(d[1]); break;
        case 22: serial = socket.Request_5_9(d[1]); break;
        case 23: serial = socket.Request_5_10(d[1]); break;
        default: serial = socket.Request_5_12(d[1], block->LowByte(2)); break;
        }
        break;
    case 6: case 13: case 14: {
        if (!d)
            return;
        const int32_t id = MemberAt(party, d[1], d[2], found);
        if (!found)
            return;
        const uint8_t position = Position(d[1], d[2]);
        serial = subId == 6 ? socket.Request_5_6(id, position)
                 : subId == 13 ? socket.Request_5_18(id, position) : socket.Request_5_19(id, position);
        context[0] = d[1];
        context[1] = d[2];
        break;
    }
    case 15: {
        if (!d)
            return;
        const int32_t id = MemberAt(party, d[1], 0, found);
        if (!found)
            return;
        serial = socket.Request_5_20(id, Position(d[1], 0));
        context[0] = d[1];
        break;
    }
    case 16: {
        if (!d)
            return;
        const int32_t id = MemberAt(party, d[1], d[2], found);
        if (!found)
            return;
        bool other = false;
        const int32_t otherId = MemberAt(party, d[3], d[4], other);
        serial = socket.Request_5_21(id, Position(d[1], d[2]), otherId, Position(d[3], d[4]));
        for (int i = 0; i < 4; ++i)
            context[i] = d[i + 1];
        break;
    }
    case 4: case 21: {
        const wchar_t* named = block ? block->Address<wchar_t>(1) : nullptr;
        if (!named)
            return;
        char name[kNameBytes + 1] = {};
        // The last byte stays the terminator: a character that does not fit whole ends the name.
        Utf16ToUtf8(name, kNameBytes, named, -1);
        serial = subId == 4 ? socket.Request_5_4(name) : socket.Request_5_8(name);
        S_TASK_MESSAGE reply = MakeReplyMessage(msg);
        CPendingRequests* pending = GetPendingRequests();
        if (pending && serial >= 1 && reply.nSubId >= 1) {
            // The kept name belongs to the pending record: freed with it however it ends.
            if (std::unique_ptr<wchar_t[]> kept = CopyKeptName(named))
                pending->AddWithOwnedText(static_cast<uint16_t>(serial), static_cast<uint32_t>(msg.nSubId), reply,
                                          static_cast<uint32_t>(msg.anParam[3]), std::move(kept));
        }
        return;
    }
    default:
        return;
    }
    // A request that never went out leaves its kind free to be asked again.
    if (HasFlag(subId) && serial >= 1)
        party.SetRequestPending(subId);
    S_TASK_MESSAGE reply = MakeReplyMessage(msg);
    for (int i = 0; i < 4; ++i)
        reply.anParam[i] = context[i];
    RegisterReply(serial, msg, reply);
}
