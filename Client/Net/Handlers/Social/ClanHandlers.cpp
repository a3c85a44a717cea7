/*
 * Applies clan replies and notices to the clan manager and announces changes on the event bus. A
 * category 9 reply answers a request: status 1 leads to its clan change, and the request is then
 * completed under the reply's serial. Some replies also need the pending record, because the id
 * they act on was kept there when the request was made. A category 136 notice has no request
 * behind it and ends in an event or, for some invitations, in an automatic decline. Where both
 * happen, the manager is updated before the event fires, since the events carry no data.
 */
#include "Client/Net/Handlers/Social/ClanHandlers.h"

#include "Client/Base/ClanRequests.h"
#include "Client/Base/EventBus.h"
#include "Client/Base/EventIds.h"
#include "Client/Base/TaskAddresses.h"
#include "Client/GameState/ClanManager.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/Net/PendingRequests.h"

#include <algorithm>

namespace {

// Null only when there is no game state, so the handlers' checks for a clan manager really test
// for that and not for clan membership.
CClanManager* ClanOf(const S_HANDLER_CONTEXT& context)
{
    return context.pGameState ? &context.pGameState->GetClanManager() : nullptr;
}

// Null when there is no pending table or no request under the serial. Handlers use the record
// before they call Complete, which ends the request.
S_PENDING_REQUEST* PendingOf(const S_HANDLER_CONTEXT& context, uint16_t serial)
{
    return context.pPending ? context.pPending->Find(serial) : nullptr;
}

// The id the request kept: payload word 0 of its reply message.
int32_t KeptId(const S_PENDING_REQUEST& pending)
{
    return static_cast<int32_t>(pending.msg.anParam[0]);
}

// Keeps a length taken from a message within 0 to N before it is passed on with the text pointer.
// With N = 33, a length of 40 becomes 33 and -1 becomes 0.
template <int N>
int32_t LengthOf(const S_UTF8<N>& text)
{
    return std::max(0, std::min(text.length, N));
}

// The status is passed on whatever it is, so a failed request is finished as well.
int Complete(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, uint16_t serial)
{
    context.Complete(serial, received.status);
    return 1;
}

// A reply that applies the kept id only when a request is pending under its serial.
template <class Apply>
int ApplyKeptId(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, uint16_t serial, Apply apply)
{
    // Without a pending record there is no kept id to apply and nothing to complete, so the reply
    // is dropped.
    S_PENDING_REQUEST* pending = PendingOf(context, serial);
    if (!pending)
        return 1;
    CClanManager* clan = ClanOf(context);
    // The kept id is read before Complete ends the record. A failed status or a missing game state
    // skips only the change; the request is still completed.
    if (received.status == 1 && clan)
        apply(*clan, KeptId(*pending));
    return Complete(context, received, serial);
}

// The list replies end the list request when they fail.
void EndListRequestOnFailure(const S_HANDLER_CONTEXT& context, const S_RECEIVED& received)
{
    // Status 1 leaves the flag as it is here; the handler then passes the list data to the
    // manager.
    if (received.status != 1)
        if (CClanManager* clan = ClanOf(context))
            clan->SetListRequestPending(0);
}

// Declines an invitation at once with the client's own answer: request 9/6 with 254, no reply
// context kept. The block lives on this stack; the router reads it before the send returns.
void AutoDecline()
{
    const CRequestBlock block = CRequestBlock().AddWord(kClanAutomaticDecline);
    S_TASK_MESSAGE request(kTaskRequestRouter, TASK_KIND_DATA, kClanRequestDecline, 0, 0, 0, 1,
                           RequestBlockWord(&block));
    SendTaskMessage(request);
}

// pName points into the entry, so the result is valid only as long as the reply it was made from.
S_CLAN_MEMBER_INFO ToMemberInfo(const S_CLAN_MEMBER_ENTRY& e)
{
    S_CLAN_MEMBER_INFO info;
    info.nId = e.memberId;
    info.nValue = e.value1;
    info.nByteValue = e.value2;
    info.nRank = e.rank;
    info.nStatus = e.status;
    info.pName = e.name.text;
    info.nNameLength = LengthOf(e.name);
    return info;
}

// Rank, name and name length are not set from a status entry; they stay as the construction of
// S_CLAN_MEMBER_INFO leaves them.
S_CLAN_MEMBER_INFO ToMemberInfo(const S_CLAN_STATUS_ENTRY& e)
{
    S_CLAN_MEMBER_INFO info;
    info.nId = e.memberId;
    info.nValue = e.value1;
    info.nByteValue = e.value2;
    info.nStatus = e.status;
    return info;
}

void Fire(S_EVENT_ID event)
{
    g_EventBus.Fire(event, 0);
}

} // namespace

// ---------------------------------------------------------------- category 9

int CCategory9Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_9_1& reply)
{
    // The kept word is a mark here, not an id, and only its low byte counts: 0x1FF is passed on as
    // 0xFF. The clan id comes from the reply.
    return ApplyKeptId(context, received, reply.serial, [&](CClanManager& clan, int32_t mark) {
        clan.ApplyCreateReply(reply.clanId, static_cast<uint8_t>(mark & 0xFF));
    });
}

int CCategory9Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_9_2& reply)
{
    CClanManager* clan = ClanOf(context);
    // A failed reply leaves the offer in place. No kept id is needed, so Complete is called even
    // if no request is pending.
    if (received.status == 1 && clan)
        clan->ForgetFoundingOffer();
    return Complete(context, received, reply.serial);
}

int CCategory9Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_9_4& reply)
{
    // The id passed on is the one kept with the request, so a reply without a pending record
    // changes no head.
    return ApplyKeptId(context, received, reply.serial,
                       [](CClanManager& clan, int32_t id) { clan.ApplyHeadChange(id); });
}

int CCategory9Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_9_5& reply)
{
    // Only ends the request; the clan manager is not touched, whatever the status.
    return Complete(context, received, reply.serial);
}

int CCategory9Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_9_6& reply)
{
    // Ends request 9/6, the decline that AutoDecline also sends. The clan manager is not changed
    // by this reply.
    return Complete(context, received, reply.serial);
}

int CCategory9Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_9_7& reply)
{
    CClanManager* clan = ClanOf(context);
    // Both values come from the reply itself, so joining does not depend on a pending record.
    if (received.status == 1 && clan)
        clan->ApplyJoinReply(reply.clanId, reply.value2);
    return Complete(context, received, reply.serial);
}

int CCategory9Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_9_8& reply)
{
    // This reply and 9/9 differ only in the manager method they call; in both, the member is the
    // one kept with the request.
    return ApplyKeptId(context, received, reply.serial,
                       [](CClanManager& clan, int32_t id) { clan.SetMemberRank2(id); });
}

int CCategory9Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_9_9& reply)
{
    return ApplyKeptId(context, received, reply.serial,
                       [](CClanManager& clan, int32_t id) { clan.SetMemberRank3(id); });
}

int CCategory9Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_9_10& reply)
{
    // The member id comes from the pending request. Removals announced by notice 136/10 bring
    // their own value and go through a different manager method.
    return ApplyKeptId(context, received, reply.serial,
                       [](CClanManager& clan, int32_t id) { clan.OnMemberRemovedReply(id); });
}

int CCategory9Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_9_11& reply)
{
    CClanManager* clan = ClanOf(context);
    // Membership ends only on status 1, and before the request is completed.
    if (received.status == 1 && clan)
        clan->LeaveClan();
    return Complete(context, received, reply.serial);
}

int CCategory9Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_9_14& reply)
{
    S_PENDING_REQUEST* pending = PendingOf(context, reply.serial);
    if (!pending)
        return 1;
    // The kept reply points to the name copy the pending record owns: it is delivered at once,
    // before the record and its copy go.
    pending->nSendNow = 1;
    return Complete(context, received, reply.serial);
}

int CCategory9Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_9_18& reply)
{
    S_PENDING_REQUEST* pending = PendingOf(context, reply.serial);
    if (!pending)
        return 1;
    // Unlike ApplyKeptId, this reply also acts on failure: the name held under the kept id is
    // erased. Without a game state neither happens, but the request is still completed.
    if (CClanManager* clan = ClanOf(context)) {
        if (received.status == 1)
            clan->ApplyClanNameReply(KeptId(*pending), reply.clanName.text, LengthOf(reply.clanName));
        else
            clan->EraseClanName(KeptId(*pending));
    }
    return Complete(context, received, reply.serial);
}

int CCategory9Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_9_19& reply)
{
    // Done first, so that the list request is already ended when a failed reply is completed.
    EndListRequestOnFailure(context, received);
    CClanManager* clan = ClanOf(context);
    if (received.status == 1 && clan) {
        // The count comes from the message and is clamped to the array's capacity. A negative
        // count becomes 0, and the manager is then still called, with an empty list.
        const int count = std::max(0, std::min(reply.ids.count, kClanMemberIdCapacity));
        // Both values are cut to their low 16 bits: 65537 would arrive as 1.
        clan->ApplyMemberIds(static_cast<uint16_t>(reply.value1), static_cast<uint16_t>(reply.value2), reply.ids.values,
                             count);
    }
    return Complete(context, received, reply.serial);
}

int CCategory9Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_9_20& reply)
{
    EndListRequestOnFailure(context, received);
    CClanManager* clan = ClanOf(context);
    if (received.status == 1 && clan) {
        // A copy on this stack whose name pointers lead into the reply. The manager must copy
        // whatever it keeps before this handler returns.
        S_CLAN_MEMBER_INFO entries[S_RES_9_20::kCapacity];
        const int count = std::max(0, std::min(reply.count, S_RES_9_20::kCapacity));
        for (int i = 0; i < count; ++i)
            entries[i] = ToMemberInfo(reply.entries[i]);
        clan->ApplyMemberEntries(entries, count);
        // Fired for an empty page too, since a count of 0 with status 1 still reaches this point.
        Fire(kEventClanMemberPage);
    }
    return Complete(context, received, reply.serial);
}

int CCategory9Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_9_21& reply)
{
    EndListRequestOnFailure(context, received);
    CClanManager* clan = ClanOf(context);
    if (received.status == 1 && clan) {
        S_CLAN_MEMBER_INFO entries[S_RES_9_21::kCapacity];
        const int count = std::max(0, std::min(reply.count, S_RES_9_21::kCapacity));
        // Picks the overload for status entries, which brings no name or rank; that is why the
        // page goes to ApplyMemberStatus and not to ApplyMemberEntries.
        for (int i = 0; i < count; ++i)
            entries[i] = ToMemberInfo(reply.entries[i]);
        clan->ApplyMemberStatus(entries, count);
        Fire(kEventClanStatusPage);
    }
    return Complete(context, received, reply.serial);
}

int CCategory9Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_9_22& reply)
{
    EndListRequestOnFailure(context, received);
    CClanManager* clan = ClanOf(context);
    if (received.status == 1 && clan) {
        // This reply passes no member entries, only the changed value and two numbers cut to 16
        // bits. The event fires whatever the changed value is, so a listener has to look at the
        // manager.
        clan->ApplyMemberPageInfo(reply.changed, static_cast<uint16_t>(reply.value1),
                                  static_cast<uint16_t>(reply.value2));
        Fire(kEventClanStatusCheck);
    }
    return Complete(context, received, reply.serial);
}

// ---------------------------------------------------------------- category 136

int CCategory136Handler::Handle(S_HANDLER_CONTEXT&, const S_RECEIVED&, S_NTF_136_2&)
{
    // Nothing is read from the notice or stored, so there is no check for a manager and the event
    // fires even without a game state.
    Fire(kEventClanValue);
    return 1;
}

int CCategory136Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_136_3& notice)
{
    CClanManager* clan = ClanOf(context);
    // A notice has no request to complete, so a missing manager is reported by the refused event
    // in place of the handler's own. The notices below do the same, except the invitation, which
    // is declined.
    if (!clan) {
        Fire(kEventClanRefused);
        return 1;
    }
    clan->OnClanStateNotice(notice.code);
    Fire(kEventClanState);
    return 1;
}

int CCategory136Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_136_4& notice)
{
    CClanManager* clan = ClanOf(context);
    if (!clan) {
        Fire(kEventClanRefused);
        return 1;
    }
    // The value comes with the notice, while reply 9/4 takes the id from the pending request.
    clan->ApplyHeadNotice(notice.value);
    Fire(kEventClanHeadChanged);
    return 1;
}

int CCategory136Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_136_5& notice)
{
    CClanManager* clan = ClanOf(context);
    // An invitation needs a manager to hold it and a message window to show it. If either is
    // missing, the decline goes out at once and no event is fired, not even the refused one.
    if (!clan || !context.Host().HasMessageWindow()) {
        AutoDecline();
        return 1;
    }
    // Both names are stored before the event, which carries no data, so that a listener can read
    // them from the manager.
    clan->SetInvitation(notice.inviterName.text, LengthOf(notice.inviterName), notice.clanName.text,
                        LengthOf(notice.clanName));
    Fire(kEventClanInvited);
    return 1;
}

int CCategory136Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_136_6& notice)
{
    CClanManager* clan = ClanOf(context);
    if (!clan) {
        Fire(kEventClanRefused);
        return 1;
    }
    // Stores the name together with a code; 136/36 passes a name alone through SetInfoName.
    clan->SetInfoNameValue(notice.name.text, LengthOf(notice.name), notice.code);
    Fire(kEventClanNameCode);
    return 1;
}

int CCategory136Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_136_8& notice)
{
    CClanManager* clan = ClanOf(context);
    if (!clan) {
        Fire(kEventClanRefused);
        return 1;
    }
    // Notices 136/8 and 136/9 make the same call with the rank from the notice. Only the event
    // tells a raise from a lowering; the two ranks are not compared here.
    clan->ApplyRankNotice(notice.memberId, notice.rank);
    Fire(kEventClanRankRaised);
    return 1;
}

int CCategory136Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_136_9& notice)
{
    CClanManager* clan = ClanOf(context);
    if (!clan) {
        Fire(kEventClanRefused);
        return 1;
    }
    clan->ApplyRankNotice(notice.memberId, notice.rank);
    Fire(kEventClanRankLowered);
    return 1;
}

int CCategory136Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_136_10& notice)
{
    CClanManager* clan = ClanOf(context);
    if (!clan) {
        Fire(kEventClanRefused);
        return 1;
    }
    clan->OnMemberRemovedNotice(notice.value);
    Fire(kEventClanMemberLeft);
    return 1;
}

int CCategory136Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_136_11& notice)
{
    CClanManager* clan = ClanOf(context);
    if (!clan) {
        Fire(kEventClanRefused);
        return 1;
    }
    clan->OnMemberLeftNotice(notice.value);
    Fire(kEventClanMemberRemoved);
    return 1;
}

int CCategory136Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_136_12& notice)
{
    CClanManager* clan = ClanOf(context);
    if (!clan) {
        Fire(kEventClanRefused);
        return 1;
    }
    // Both numbers must be in the manager before the event, which does not carry them.
    clan->SetCreationOffer(notice.value1, notice.cost);
    Fire(kEventClanFoundingOffer);
    return 1;
}

int CCategory136Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_136_13& notice)
{
    CClanManager* clan = ClanOf(context);
    if (!clan) {
        Fire(kEventClanRefused);
        return 1;
    }
    // Filled field by field from the notice. The rank is not set, so it stays as the construction
    // leaves it.
    S_CLAN_MEMBER_INFO member;
    member.nId = notice.memberId;
    member.nValue = notice.value1;
    member.nByteValue = notice.value2;
    member.nStatus = notice.memberStatus;
    // Points into the notice, so the manager has to copy the name during the call below if it
    // keeps it.
    member.pName = notice.name.text;
    member.nNameLength = LengthOf(notice.name);
    clan->OnMemberJoinedNotice(member);
    Fire(kEventClanMemberJoined);
    return 1;
}

int CCategory136Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_136_36& notice)
{
    CClanManager* clan = ClanOf(context);
    if (!clan) {
        Fire(kEventClanRefused);
        return 1;
    }
    clan->SetInfoName(notice.name.text, LengthOf(notice.name));
    Fire(kEventClanName);
    return 1;
}
