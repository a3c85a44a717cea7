/*
 * Turns chat notices into the current chat line in context.chatLine and then fires an event for
 * it. Notices with a sender id first look up a name, in the member directory or among the
 * characters; notices with a sender name bring it along. The line is filled before the event
 * fires, because the group chat event carries only a number and no text. Whispers (ids 3 and 4)
 * may be answered with a decline request instead, and then neither the line nor an event is
 * touched.
 */
#include "Client/Net/Handlers/Social/ChatHandlers.h"

#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/ActorIds.h"
#include "Client/Base/EventBus.h"
#include "Client/Base/RequestBlock.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/Base/TaskMessage.h"
#include "Client/Net/Handlers/Social/ChatMemberDirectory.h"

const wchar_t kChatDeclineText[] = L"D!E#C@L%I*N&E~";

namespace {

constexpr int kRecordNameUnits = 9;
// The clan name buffer adds one unit for the terminator, so the directory is told 12 units and may
// write 11.
constexpr int kClanNameUnits = 11;
constexpr int32_t kPartyModeParty = 1;
constexpr int32_t kPartyModeRaid = 2;
constexpr int32_t kWhisperById = 4100;
constexpr int32_t kWhisperByName = 4101;

// Kind stored and event fired, by notice id.
struct S_CHAT_KIND
{
    int32_t kind;
    uint32_t event;
};

// Kind and event are the same number except for id 13, stored as kind 4 but fired as 15, and for
// unlisted ids, stored as 0 and fired as 1. Ids 3 and 4 share kind 4, so the kind alone does not
// tell which whisper form came in.
S_CHAT_KIND KindOf(int id)
{
    switch (id) {
    case 1: return {3, 3};
    case 2: return {2, 2};
    case 3: return {4, 4};
    case 4: return {4, 4};
    case 5: return {8, 8};
    case 6: return {9, 9};
    case 7: return {6, 6};
    case 8: return {7, 7};
    case 9: return {11, 11};
    case 12: return {10, 10};
    case 13: return {4, 15};
    default: return {0, 1};
    }
}

// The sender's character, the replayed player's id standing for the own one.
CCharacter* SenderCharacter(const S_HANDLER_CONTEXT& context, int32_t senderId)
{
    // Null without a game state, which the caller treats like a sender that was not found.
    return context.pGameState ? context.pGameState->FindCharacter(static_cast<uint32_t>(senderId)) : nullptr;
}

// The own character's party mode: 1 party, 2 raid, 0 none (also without an own character).
int32_t OwnPartyMode(const S_HANDLER_CONTEXT& context)
{
    const CLocalPlayer* own = context.OwnLocalPlayer();
    return own ? own->m_nPartyMode : 0;
}

// Party, raid and clan lookups take this mapped id, while SenderCharacter passes the raw one.
// Without a game state the id goes through unchanged.
int32_t MappedId(const S_HANDLER_CONTEXT& context, int32_t senderId)
{
    if (!context.pGameState)
        return senderId;
    return static_cast<int32_t>(context.pGameState->MapId(static_cast<uint32_t>(senderId)));
}

// The number travels as the argument of one shared event. A line without an accepted sender gets
// the refused number in place of its own.
void FireLine(uint32_t event, bool filled)
{
    g_EventBus.Fire(kEventGroupChatLine, filled ? event : kEventChatLineRefused.nEvent, 0);
}

// The decline goes out through the router with the block {2, the sender, the decline text}.
void SendDecline(int32_t requestId, const CRequestBlock& block)
{
    // The message carries the address of the caller's temporary block, which lives only until the
    // calling statement ends, so it has to be read during the send.
    S_TASK_MESSAGE request(kTaskRequestRouter, TASK_KIND_DATA, requestId, 0, 0, 0, 1, RequestBlockWord(&block));
    SendTaskMessage(request);
}

} // namespace

int CCategory130Handler::OnSenderIdLine(S_HANDLER_CONTEXT& context, int id, int32_t senderId,
                                        const S_UTF8<1025>& text)
{
    const S_CHAT_KIND kind = KindOf(id);
    // The sender's name: an actor's whole name, or empty when no sender is found.
    S_CHAR_NAME name;
    // Says that the sender was accepted, not that the name has text: case 9 sets it with an empty
    // name too.
    bool filled = false;
    IChatMemberDirectory& members = GetChatMemberDirectory();
    switch (id) {
    case 7: {
        // A member of the own party, or of the raid's groups while the party is a raid.
        const int32_t mode = OwnPartyMode(context);
        // Mode 0 skips the lookup, so a party line that arrives outside a party ends up refused.
        if (mode == kPartyModeParty || mode == kPartyModeRaid)
            filled = members.FindPartyMemberName(mode, MappedId(context, senderId), name);
        break;
    }
    case 8:
        // Raid chat needs mode 2; in a plain party (mode 1) the line is refused without asking the
        // directory.
        if (OwnPartyMode(context) == kPartyModeRaid)
            filled = members.FindRaidMemberName(MappedId(context, senderId), name);
        break;
    case 9: {
        // A clan that does not list the sender still shows the line, with an empty name.
        wchar_t clanName[kClanNameUnits + 1] = {};
        if (members.FindClanMemberName(MappedId(context, senderId), clanName, kClanNameUnits + 1))
            name.Set(clanName, L"");
        filled = true;
        break;
    }
    default:
        if (CCharacter* sender = SenderCharacter(context, senderId)) {
            name = sender->m_Name;
            filled = true;
        }
        break;
    }
    // An id whisper needs both a message window and a found sender. If either is missing, the
    // decline goes out and the return comes before the chat line changes. Other ids carry on even
    // without a sender.
    if (id == 3 && !(context.Host().HasMessageWindow() && filled)) {
        SendDecline(kWhisperById, CRequestBlock().AddWord(senderId).AddAddress(kChatDeclineText));
        return 1;
    }
    // The line is overwritten even when it is refused: a party line received in mode 0 stores kind
    // 6, but the refused number is fired instead of 6.
    S_CHAT_LINE& line = context.chatLine;
    line.kind = kind.kind;
    line.senderId = senderId;
    line.senderName = name;
    line.SetText(text.text, text.length);
    FireLine(kind.event, filled);
    return 1;
}

int CCategory130Handler::OnSenderNameLine(S_HANDLER_CONTEXT& context, int id, const S_UTF8<33>& name,
                                          const S_UTF8<1025>& text)
{
    S_CHAT_LINE& line = context.chatLine;
    // No lookup can fail here, so only a missing window leads to a decline.
    if (id == 4 && !context.Host().HasMessageWindow()) {
        // A scratch line converts the name without disturbing the current chat line. It must
        // outlive the send, because the block is given the address of its name.
        S_CHAT_LINE decline;
        decline.SetPlainNameUtf8(name.text, name.length, kRecordNameUnits);
        SendDecline(kWhisperByName,
                    CRequestBlock().AddAddress(decline.senderName.text).AddAddress(kChatDeclineText));
        return 1;
    }
    const S_CHAT_KIND kind = KindOf(id);
    line.kind = kind.kind;
    // This form has no sender id; 0 replaces the one left by the previous line.
    line.senderId = 0;
    line.SetPlainNameUtf8(name.text, name.length, kRecordNameUnits);
    line.SetText(text.text, text.length);
    FireLine(kind.event, true);
    return 1;
}

int CCategory130Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_130_11& notice)
{
    S_CHAT_LINE& line = context.chatLine;
    line.kind = 14;
    // The id field holds the notice's line code here, not a character id.
    line.senderId = notice.lineCode;
    line.SetPlainName(L"System", kRecordNameUnits);
    line.SetText(notice.text.text, notice.text.length);
    g_EventBus.Fire(kEventChatSystemLine, reinterpret_cast<TaskPayloadWord>(&notice));
    return 1;
}

int CCategory130Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_130_12& notice)
{
    S_CHAT_LINE& line = context.chatLine;
    // The same kind that KindOf gives for 12, but the line has its own event and cannot be
    // refused.
    line.kind = 10;
    line.senderId = notice.senderId;
    line.SetPlainNameUtf8(notice.senderName.text, notice.senderName.length, kRecordNameUnits);
    line.SetText(notice.text.text, notice.text.length);
    g_EventBus.Fire(kEventChatNamedLine, 0);
    return 1;
}

int CCategory130Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_130_14& notice)
{
    S_CHAT_LINE& line = context.chatLine;
    // Kind 14 is shared with the system line of 130/11; the fixed sender name and the event tell
    // the two apart.
    line.kind = 14;
    line.SetPlainName(L"WorldMsg", kRecordNameUnits);
    line.SetText(notice.text.text, notice.text.length);
    g_EventBus.Fire(kEventChatWorldLine, reinterpret_cast<TaskPayloadWord>(&notice));
    return 1;
}
