/*
 * Carries raid replies (category 5) and raid notices (category 132) into the CPartyManager, which
 * holds the raid as well as the party. A reply finds its pending request by serial, takes the row,
 * place or other values it concerns from the kept payload words, changes the manager and then
 * completes the request; several also clear the request's pending flag. A notice changes the
 * manager and then fires an event, with kEventRaidRefused in its place where a checked change
 * failed. Names passed by address live on a handler's stack or in the pending record, so those
 * replies have to be delivered before the handler returns.
 */
#include "Client/Net/Handlers/PartyRaid/RaidHandlers.h"

#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/LocalPlayer/GroupSkills.h"
#include "Client/Base/EventBus.h"
#include "Client/Base/EventIds.h"
#include "Client/Base/RequestBlock.h"
#include "Client/Base/TaskAddresses.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/GameState/PartyManager.h"
#include "Client/Net/Handlers/PartyRaid/PartyHandlers.h"
#include "Client/Net/PendingRequests.h"
#include "Shared/UString/UStringConvert.h"

#include <algorithm>

namespace {

constexpr int kPositionsPerRow = 5;
// Name buffers are declared one unit longer than this, so a name that fills every unit still ends
// in a zero.
constexpr int kKeptNameUnits = CPartyManager::kNoticeNameUnits;

// Null when the context has no game state. Handlers that go through Fire report that as a refusal.
CPartyManager* PartyOf(const S_HANDLER_CONTEXT& context)
{
    return context.pGameState ? &context.pGameState->GetPartyManager() : nullptr;
}

// A false applied stands for a missing manager as well as for a change the manager turned down;
// listeners cannot tell the two apart.
void Fire(S_EVENT_ID event, bool applied)
{
    g_EventBus.Fire(applied ? event : kEventRaidRefused, 0);
}

// A notice that only names a character: the raid keeps its id as the notice information, and
// the event tells whether a raid took it.
int NoteInfoId(const S_HANDLER_CONTEXT& context, int32_t actorId, S_EVENT_ID event)
{
    CPartyManager* party = PartyOf(context);
    if (party)
        party->SetInfoId(actorId);
    Fire(event, party != nullptr);
    return 1;
}

// The record goes when its request is completed, so kept words and text must be read before that
// call.
S_PENDING_REQUEST* PendingOf(const S_HANDLER_CONTEXT& context, uint16_t serial)
{
    return context.pPending ? context.pPending->Find(serial) : nullptr;
}

// A payload word is wide enough for an address; the rows, places and ids kept in it are 32-bit
// values, which the cast gives back.
int32_t Kept(const S_PENDING_REQUEST& pending, int word)
{
    return static_cast<int32_t>(pending.msg.anParam[word]);
}

// Clears the once-only flag of the request the reply answers.
void ClearFlag(const S_HANDLER_CONTEXT& context, int32_t subId)
{
    if (CPartyManager* party = PartyOf(context))
        party->ClearRequestPending(subId);
}

// The name of the raid member at (row, place) in a 10-unit buffer, empty when none stands there.
void KeepMemberName(const CPartyManager* party, int row, int place, wchar_t (&name)[kKeptNameUnits + 1])
{
    std::fill(std::begin(name), std::end(name), L'\0');
    // The id 0 names nobody, so the member is picked by row and place.
    const CPlayerCharacter* member = party ? party->FindRaidMember(0, row, place) : nullptr;
    // Copies the full fixed width, whatever the name's length; the last unit of the buffer keeps
    // the zero from the fill above.
    if (member)
        std::copy(member->m_Name.text, member->m_Name.text + kKeptNameUnits, name);
}

// A kept reply that carries the address of a name on this stack is delivered at once, so the
// receiver reads the name before the buffer goes.
void CompleteAtOnce(const S_HANDLER_CONTEXT& context, S_PENDING_REQUEST& pending, int32_t result)
{
    pending.nSendNow = 1;
    context.Complete(pending.nSerial, result);
}

// Only a success can be turned into kNotApplied: status 1 with applied false gives kNotApplied,
// status 1 with applied true gives 1, and a failure such as 7 stays 7 whatever applied says.
int32_t ResultOf(const S_RECEIVED& received, bool applied)
{
    return received.status == 1 && !applied ? CCategory5Handler::kNotApplied : received.status;
}

// A reply to the removal of the raid member at the request's (row, place): the member's name goes
// with the reply in payload word 2, taken before remove drops the member, and the request's flag
// (flagSubId) is cleared whether or not the request is still pending.
template <class Remove>
int RemoveNamedMember(const S_HANDLER_CONTEXT& context, const S_RECEIVED& received, uint16_t serial,
                      int32_t flagSubId, Remove remove)
{
    S_PENDING_REQUEST* pending = PendingOf(context, serial);
    if (pending) {
        bool applied = true;
        wchar_t name[kKeptNameUnits + 1] = {};
        if (received.status == 1) {
            CPartyManager* party = PartyOf(context);
            const int row = Kept(*pending, 0);
            const int place = Kept(*pending, 1);
            KeepMemberName(party, row, place, name);
            // Words 0 and 1 still hold the row and place, so the name takes word 2. After a failed
            // status the word is left as the request filed it.
            pending->msg.anParam[2] = reinterpret_cast<TaskPayloadWord>(name);
            applied = party && remove(*party, row, place);
        }
        CompleteAtOnce(context, *pending, ResultOf(received, applied));
    }
    ClearFlag(context, flagSubId);
    return 1;
}

// Sends an answer at once, keeping no reply: the block {2, id, answer} lives on this stack and
// the router reads it before the send returns; the answer is the byte at offset 8, the low byte
// of word 2.
void SendAnswer(int32_t requestId, int32_t id, uint8_t answer)
{
    const CRequestBlock block = CRequestBlock().AddWord(id).AddWord(answer);
    S_TASK_MESSAGE request(kTaskRequestRouter, TASK_KIND_DATA, requestId, 0, 0, 0, 1, RequestBlockWord(&block));
    SendTaskMessage(request);
}

// Declines an invitation at once with the client's own answer: request 5/5 with 254.
void AutoDecline(int32_t inviterId)
{
    SendAnswer(RAID_REQUEST_DECLINE, inviterId, S_REQ_5_5::kAnswerByClient);
}

// Brings a received length into the range of the text array: a negative one counts as empty, and
// one above kCapacity as kCapacity.
int NameLength(const S_UTF8<33>& name)
{
    return std::max(0, std::min(name.length, S_UTF8<33>::kCapacity));
}

} // namespace

// Gives code outside this file the same path as the offer notice (132, 7) below. No reply is kept,
// so the caller does not learn whether the answer was accepted.
void SendRaidOfferAnswer(int32_t id, uint8_t answer)
{
    SendAnswer(RAID_REQUEST_OFFER_ANSWER, id, answer);
}

// ---------------------------------------------------------------- category 5

int CCategory5Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_5_STATUS<1>& reply)
{
    CPartyManager* party = PartyOf(context);
    // A status other than 1 counts as applied, which skips the manager and lets ResultOf pass the
    // refusal on. Status 1 without a manager, or with CreateRaidFromParty failing, gives
    // kNotApplied.
    const bool applied = received.status != 1 || (party && party->CreateRaidFromParty());
    context.Complete(reply.serial, ResultOf(received, applied));
    // Cleared after a failure too; otherwise a refused request would stay marked as pending.
    ClearFlag(context, 2);
    return 1;
}

// Nothing changes in the manager here: the task gets its result and the flag of request 7 is
// released.
int CCategory5Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_5_STATUS<2>& reply)
{
    context.Complete(reply.serial, received.status);
    ClearFlag(context, 7);
    return 1;
}

// The reply gives the first position and the count, and kept word 0 supplies the rest. If the
// request is no longer pending, the manager is left alone and the received status is the result.
int CCategory5Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_5_3& reply)
{
    S_PENDING_REQUEST* pending = PendingOf(context, reply.serial);
    CPartyManager* party = PartyOf(context);
    bool applied = true;
    if (received.status == 1 && pending)
        applied = party && party->ApplyInvite(reply.firstPosition, reply.count, Kept(*pending, 0));
    context.Complete(reply.serial, ResultOf(received, applied));
    return 1;
}

// Unlike (5, 3), the reply brings the invited id itself, while the name comes from the pending
// record. Without that record there is nobody to answer, and the raid is not changed.
int CCategory5Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_5_4& reply)
{
    S_PENDING_REQUEST* pending = PendingOf(context, reply.serial);
    if (!pending)
        return 1;
    bool applied = true;
    if (received.status == 1) {
        // The kept name is the copy the request made; the record owns it.
        const wchar_t* name = pending->pOwnedText.get();
        // Lets the receiver know the id, which the request by name could not file in advance.
        pending->msg.anParam[1] = reply.invitedId;
        CPartyManager* party = PartyOf(context);
        applied = party && party->ApplyInviteByName(reply.invitedId, reply.firstPosition, reply.count, name);
    }
    CompleteAtOnce(context, *pending, ResultOf(received, applied));
    return 1;
}

int CCategory5Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_5_STATUS<6>& reply)
{
    // The lambda is the only thing, besides the flag number, that sets this apart from the removal
    // of a raid member in S_RES_5_STATUS<19>: it takes back an invitation at (row, place).
    return RemoveNamedMember(context, received, reply.serial, 6, [](CPartyManager& party, int row, int place) {
        return party.RemoveInvitation(row, place);
    });
}

namespace {

// Shared by (5, 7) and (5, 8), which hand a character's id and name to the asking task and leave
// the manager alone. On success word 1 gets the id and word 2 the address of the converted name;
// on failure both stay as filed. The buffer is on this stack, hence the delivery at once.
int DeliverCharacter(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, uint16_t serial, int32_t id,
                     const S_UTF8<33>& name)
{
    S_PENDING_REQUEST* pending = PendingOf(context, serial);
    if (!pending)
        return 1;
    wchar_t converted[kKeptNameUnits + 1] = {};
    if (received.status == 1) {
        pending->msg.anParam[1] = id;
        // An empty name skips the conversion and leaves the zeroed buffer, so word 2 then points
        // to an empty string, not to null.
        if (NameLength(name) > 0)
            Utf8ToUtf16(converted, kKeptNameUnits, name.text, NameLength(name));
        // Ends the text in the extra unit even when the conversion fills all the units it was
        // given.
        converted[kKeptNameUnits] = 0;
        pending->msg.anParam[2] = reinterpret_cast<TaskPayloadWord>(converted);
    }
    CompleteAtOnce(context, *pending, received.status);
    return 1;
}

} // namespace

int CCategory5Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_5_7& reply)
{
    return DeliverCharacter(context, received, reply.serial, reply.characterId, reply.name);
}

int CCategory5Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_5_8& reply)
{
    return DeliverCharacter(context, received, reply.serial, reply.characterId, reply.name);
}

// The raid is disbanded before the task hears of it. A missing manager does not alter the result,
// which is the received status in every case.
int CCategory5Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_5_STATUS<16>& reply)
{
    if (received.status == 1)
        if (CPartyManager* party = PartyOf(context))
            party->DisbandRaid();
    context.Complete(reply.serial, received.status);
    ClearFlag(context, 10);
    return 1;
}

// Same pattern as raid creation: a refusal skips LeaveRaid and goes through unchanged, while a
// success that the manager cannot follow becomes kNotApplied.
int CCategory5Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_5_STATUS<17>& reply)
{
    CPartyManager* party = PartyOf(context);
    const bool applied = received.status != 1 || (party && party->LeaveRaid());
    context.Complete(reply.serial, ResultOf(received, applied));
    ClearFlag(context, 11);
    return 1;
}

// Kept words 0 and 1 are read before Complete, as the record does not outlast it. The outcome of
// ApplyRaidLeaderChange is not looked at, so the task gets the received status.
int CCategory5Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_5_STATUS<18>& reply)
{
    S_PENDING_REQUEST* pending = PendingOf(context, reply.serial);
    CPartyManager* party = PartyOf(context);
    if (received.status == 1 && pending && party)
        party->ApplyRaidLeaderChange(Kept(*pending, 0), Kept(*pending, 1));
    context.Complete(reply.serial, received.status);
    ClearFlag(context, 13);
    return 1;
}

int CCategory5Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_5_STATUS<19>& reply)
{
    return RemoveNamedMember(context, received, reply.serial, 14, [](CPartyManager& party, int row, int place) {
        return party.RemoveRaidSlot(row, place, true);
    });
}

// The group form of RemoveNamedMember. The request concerns a whole row, so word 1 is free to
// carry the name, and the flag of request 15 is cleared even when the request is no longer
// pending.
int CCategory5Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_5_STATUS<20>& reply)
{
    S_PENDING_REQUEST* pending = PendingOf(context, reply.serial);
    if (pending) {
        bool applied = true;
        wchar_t name[kKeptNameUnits + 1] = {};
        if (received.status == 1) {
            CPartyManager* party = PartyOf(context);
            const int row = Kept(*pending, 0);
            // The group is named by the member at its place 0, read before RemoveGroup empties the
            // row.
            KeepMemberName(party, row, 0, name);
            pending->msg.anParam[1] = reinterpret_cast<TaskPayloadWord>(name);
            applied = party && party->RemoveGroup(row);
        }
        CompleteAtOnce(context, *pending, ResultOf(received, applied));
    }
    ClearFlag(context, 15);
    return 1;
}

// Kept words 0 to 3 go to MoveRaidMember in the order in which the request filed them. There is no
// request flag to clear for a move.
int CCategory5Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_5_STATUS<21>& reply)
{
    S_PENDING_REQUEST* pending = PendingOf(context, reply.serial);
    CPartyManager* party = PartyOf(context);
    bool applied = true;
    if (received.status == 1 && pending)
        applied = party && party->MoveRaidMember(Kept(*pending, 0), Kept(*pending, 1), Kept(*pending, 2),
                                                 Kept(*pending, 3));
    context.Complete(reply.serial, ResultOf(received, applied));
    return 1;
}

// Loads the skills chosen by kept word 0 for the own player, so both a pending record and a local
// player are needed; without either one only the result is delivered.
int CCategory5Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_5_STATUS<22>& reply)
{
    S_PENDING_REQUEST* pending = PendingOf(context, reply.serial);
    if (received.status == 1 && pending)
        if (CLocalPlayer* player = context.OwnLocalPlayer())
            LoadGroupSkills(*player, Kept(*pending, 0));
    context.Complete(reply.serial, received.status);
    return 1;
}

// Clearing needs nothing from the request, so it is done on status 1 even when the record is gone.
int CCategory5Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_5_STATUS<23>& reply)
{
    if (received.status == 1)
        if (CLocalPlayer* player = context.OwnLocalPlayer())
            ClearGroupSkills(*player);
    context.Complete(reply.serial, received.status);
    return 1;
}

// ---------------------------------------------------------------- category 132

int CCategory132Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_132_1&)
{
    CPartyManager* party = PartyOf(context);
    // The same manager call as the success reply in category 5, but with no request behind it, so
    // the outcome is told by an event.
    Fire(kEventRaidCreated, party && party->CreateRaidFromParty());
    return 1;
}

int CCategory132Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_132_2&)
{
    CPartyManager* party = PartyOf(context);
    Fire(kEventRaidLeft, party && party->LeaveRaid());
    return 1;
}

int CCategory132Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_132_3& notice)
{
    CPartyManager* party = PartyOf(context);
    // With the window missing the manager is not asked at all. Either a missing window, a missing
    // manager or its refusal leads to the automatic decline.
    if (context.Host().HasMessageWindow() && party && party->SetInfoFromActor(notice.actorId))
        g_EventBus.Fire(kEventRaidInvited, 0);
    else
        AutoDecline(notice.actorId);
    return 1;
}

// Brings the inviter's name along. Here only the window and the manager decide between showing and
// declining; what SetInfoIdName makes of the data is not tested.
int CCategory132Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_132_4& notice)
{
    CPartyManager* party = PartyOf(context);
    if (context.Host().HasMessageWindow() && party) {
        party->SetInfoIdName(notice.actorId, notice.name.text, NameLength(notice.name));
        g_EventBus.Fire(kEventRaidInvited, 0);
    } else {
        AutoDecline(notice.actorId);
    }
    return 1;
}

int CCategory132Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_132_5& notice)
{
    CPartyManager* party = PartyOf(context);
    Fire(kEventRaidInviteEnded, party && party->OnInvitationEndedNotice(notice.memberId, notice.code, notice.position));
    return 1;
}

// Fires its event with or without a manager; no refusal event is sent for this notice.
int CCategory132Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_132_6& notice)
{
    if (CPartyManager* party = PartyOf(context))
        party->SetInfoIdValue(notice.actorId, notice.value);
    g_EventBus.Fire(kEventRaidInviteInfo, 0);
    return 1;
}

// An offer has three outcomes, tested in this order: a manager set to refuse invitations answers
// 0, a client without its message window answers kAnswerByClient, and otherwise the offer is
// stored and announced. The refusal setting comes first, so it decides the answer even while the
// window is missing.
int CCategory132Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_132_7& notice)
{
    CPartyManager* party = PartyOf(context);
    if (party && party->GetRefuseInvitations() != 0) {
        SendRaidOfferAnswer(notice.actorId, 0);
    } else if (!context.Host().HasMessageWindow()) {
        SendRaidOfferAnswer(notice.actorId, S_REQ_5_12::kAnswerByClient);
    } else {
        // The details must be in the manager before the event, which carries no data of its own:
        // its second argument is 0.
        if (party)
            party->SetInfoInvite(notice.actorId, notice.name.text, NameLength(notice.name), notice.value1,
                                 notice.value2);
        Fire(kEventRaidOffer, party != nullptr);
    }
    return 1;
}

int CCategory132Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_132_9& notice)
{
    return NoteInfoId(context, notice.actorId, kEventRaidNotice9);
}

int CCategory132Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_132_10& notice)
{
    return NoteInfoId(context, notice.actorId, kEventRaidNotice10);
}

// Stores an id with a value, where the two notices above store an id alone; otherwise the course
// is the same.
int CCategory132Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_132_12& notice)
{
    CPartyManager* party = PartyOf(context);
    if (party)
        party->SetInfoIdValue(notice.actorId, notice.value);
    Fire(kEventRaidNotice12, party != nullptr);
    return 1;
}

// The clamped length goes with the name, so the manager is never given a count beyond the text
// array.
int CCategory132Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_132_14& notice)
{
    CPartyManager* party = PartyOf(context);
    if (party)
        party->SetInfoNameValues(notice.value1, notice.value2, notice.name.text, NameLength(notice.name));
    Fire(kEventRaidNotice14, party != nullptr);
    return 1;
}

int CCategory132Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_132_15& notice)
{
    CPartyManager* party = PartyOf(context);
    // The decoder keeps the count within the 25 entries it holds.
    const int count = std::max(0, std::min(notice.count, kRaidListCapacity));
    // Holds pointers to the names inside the notice, so it serves only for the call below.
    S_PARTY_MEMBER_INFO members[kRaidListCapacity];
    for (int i = 0; i < count; ++i)
        members[i] = ToPartyMemberInfo(notice.entries[i]);
    // The notice gives one position for the whole list, so the order of the entries has to be kept
    // when they are copied.
    Fire(kEventRaidMembersJoined, party && party->OnGroupJoinedNotice(notice.firstPosition, members, count));
    return 1;
}

int CCategory132Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_132_16& notice)
{
    CPartyManager* party = PartyOf(context);
    Fire(kEventRaidMemberRemoved, party && party->RemoveRaidMember(notice.actorId, notice.value));
    return 1;
}

// Makes the same manager call as (132, 20); the separate events tell a group that left from one
// that was removed.
int CCategory132Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_132_17& notice)
{
    CPartyManager* party = PartyOf(context);
    Fire(kEventRaidGroupLeft, party && party->OnGroupLeftNotice(notice.actorId, notice.value));
    return 1;
}

int CCategory132Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_132_18& notice)
{
    CPartyManager* party = PartyOf(context);
    Fire(kEventRaidLeaderChanged, party && party->OnRaidLeaderNotice(notice.actorId, notice.value));
    return 1;
}

// A departure that may be the own player's. In that case the whole raid is dropped on this client,
// instead of one member being removed from it.
int CCategory132Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_132_19& notice)
{
    CPartyManager* party = PartyOf(context);
    // The notice's id is mapped first, since the own player's id is compared in its mapped form.
    const bool own = context.pGameState &&
                     context.pGameState->MapId(static_cast<uint32_t>(notice.actorId)) == context.pGameState->GetOwnPlayerId();
    // Without a manager an own departure falls through to the Fire below and ends as
    // kEventRaidRefused.
    if (own && party) {
        party->DisbandRaid();
        g_EventBus.Fire(kEventRaidMemberLeft, 0);
        return 1;
    }
    Fire(kEventRaidMemberLeft, party && party->RemoveRaidMember(notice.actorId, notice.value));
    return 1;
}

int CCategory132Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_132_20& notice)
{
    CPartyManager* party = PartyOf(context);
    Fire(kEventRaidGroupRemoved, party && party->OnGroupLeftNotice(notice.actorId, notice.value));
    return 1;
}

// Passes both ids and both positions on, so the manager can settle the two ends of the move in one
// call.
int CCategory132Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_132_21& notice)
{
    CPartyManager* party = PartyOf(context);
    Fire(kEventRaidMemberMoved, party && party->OnMemberMovedNotice(notice.memberId, notice.otherId, notice.position,
                                                                    notice.targetPosition));
    return 1;
}

// The field is stored as a plain value, not as a character's id, and fires the counting event that
// (132, 23) ends.
int CCategory132Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_132_22& notice)
{
    CPartyManager* party = PartyOf(context);
    if (party)
        party->SetInfoValue(notice.actorId);
    Fire(kEventPartyCountOn, party != nullptr);
    return 1;
}

int CCategory132Handler::Handle(S_HANDLER_CONTEXT&, const S_RECEIVED&, S_NTF_132_23&)
{
    g_EventBus.Fire(kEventPartyCountOff, 0);
    return 1;
}

// Rebuilds the raid from a full description: the leader's position, the members and the formations
// go to the manager in one call. Each member carries its own position, so the list may leave
// places out.
int CCategory132Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_132_24& notice)
{
    CPartyManager* party = PartyOf(context);
    const int count = std::max(0, std::min(notice.count, kRaidListCapacity));
    S_RAID_MEMBER_INFO members[kRaidListCapacity];
    for (int i = 0; i < count; ++i) {
        const S_RAID_MEMBER_ENTRY& e = notice.entries[i];
        members[i].nPosition = e.position;
        members[i].nId = e.memberId;
        members[i].nLocation = e.location;
        members[i].nNumber = e.value1;
        members[i].pName = e.name.text;
        members[i].nNameLength = NameLength(e.name);
    }
    // The formation list has its own count and its own capacity, so it is clamped apart from the
    // members.
    const int formations = std::max(0, std::min(notice.formations.count, kRaidFormationCapacity));
    Fire(kEventRaidState,
         party && party->ApplyRaidState(notice.leaderPosition, members, count, notice.formations.values, formations));
    return 1;
}

// Drops the raid if there is a manager, and fires the event in either case.
int CCategory132Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_132_25&)
{
    if (CPartyManager* party = PartyOf(context))
        party->DisbandRaid();
    g_EventBus.Fire(kEventRaidDissolved, 0);
    return 1;
}

int CCategory132Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_132_26& notice)
{
    CPartyManager* party = PartyOf(context);
    Fire(kEventRaidMemberLocation, party && party->SetRaidMemberLocation(notice.actorId, notice.location));
    return 1;
}

// Updates the members' status. The shared conversion has no field for a raid position, so
// positions travel in a second array with the same index: positions[i] belongs to members[i].
int CCategory132Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_132_29& notice)
{
    CPartyManager* party = PartyOf(context);
    const int count = std::max(0, std::min(notice.count, kRaidListCapacity));
    S_PARTY_MEMBER_INFO members[kRaidListCapacity];
    int positions[kRaidListCapacity] = {};
    for (int i = 0; i < count; ++i) {
        members[i] = ToPartyMemberInfo(notice.entries[i].status);
        positions[i] = notice.entries[i].position;
    }
    Fire(kEventRaidStatus, party && party->ApplyRaidMemberStatus(members, positions, count));
    return 1;
}

int CCategory132Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_132_41& notice)
{
    CPartyManager* party = PartyOf(context);
    // The cast keeps the low 16 bits and drops the sign, so a value of -1 is passed on as 65535.
    if (party)
        party->SetInfoValue(static_cast<uint16_t>(notice.value1));
    Fire(kEventRaidNotice41, party != nullptr);
    return 1;
}

int CCategory132Handler::Handle(S_HANDLER_CONTEXT&, const S_RECEIVED&, S_NTF_132_42&)
{
    g_EventBus.Fire(kEventRaidNotice42, 0);
    return 1;
}

// The manager's answer decides the event: a formation it does not accept is reported as
// kEventRaidRefused.
int CCategory132Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_132_43& notice)
{
    CPartyManager* party = PartyOf(context);
    Fire(kEventRaidFormationSet, party && party->SetGroupFormation(notice.actorId, notice.value));
    return 1;
}

// The counterpart of (132, 43), addressed by the group alone.
int CCategory132Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_132_44& notice)
{
    CPartyManager* party = PartyOf(context);
    Fire(kEventRaidFormationCleared, party && party->ClearGroupFormation(notice.group));
    return 1;
}
