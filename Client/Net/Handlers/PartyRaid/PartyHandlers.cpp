/*
 * Applies the answers to party requests, and party notices that nobody asked for, to the
 * CPartyManager in the game state. A reply is matched by its serial to a pending request, whose
 * kept message supplies what the reply leaves out, such as the member id in payload word 0;
 * completing the request hands the result to the waiting task. A notice has no serial, so its
 * outcome goes out as an event, fired after the manager has been changed. Completing frees the
 * pending record, so whatever a handler needs from it must be read first.
 */
#include "Client/Net/Handlers/PartyRaid/PartyHandlers.h"

#include "Client/Actor/ActorClasses.h"
#include "Client/Base/EventBus.h"
#include "Client/Base/EventIds.h"
#include "Client/Base/RequestBlock.h"
#include "Client/Base/TaskAddresses.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/GameState/PartyManager.h"
#include "Client/Net/PendingRequests.h"

#include <algorithm>

namespace {

// Upper limit of the copy into a character's name. The kept text ends after at most nine units
// (CopyKeptName in PartyRequests.cpp), so the loop meets the terminator before this limit.
constexpr int kKeptNameUnits = 24;

// Null when the context has no game state, so callers test the result before they use it.
CPartyManager* PartyOf(const S_HANDLER_CONTEXT& context)
{
    return context.pGameState ? &context.pGameState->GetPartyManager() : nullptr;
}

// Callers pass the manager test and the change as one condition, so a missing manager and a
// refused change both end in kEventPartyRefused.
void Fire(S_EVENT_ID event, bool applied)
{
    g_EventBus.Fire(applied ? event : kEventPartyRefused, 0);
}

// Declines an invitation at once with the client's own answer: request 4/3 with 254, no reply
// context kept. The block lives on this stack; the router reads it before the send returns.
void AutoDecline(int32_t inviterId)
{
    // {2, inviter, answer}: the answer is the byte at offset 8, the low byte of word 2.
    const CRequestBlock block = CRequestBlock().AddWord(inviterId).AddWord(S_REQ_4_3::kAnswerByClient);
    // The four numbers before the block fill payload words 0 to 3, which puts the block's address
    // in word 4, where the router looks for it.
    S_TASK_MESSAGE request(kTaskRequestRouter, TASK_KIND_DATA, PARTY_REQUEST_DECLINE, 0, 0, 0, 1,
                           RequestBlockWord(&block));
    SendTaskMessage(request);
}

// The kept reply of a pending request carries a name's address: it is delivered at once, so the
// receiver reads the name before the record that owns it goes.
void CompleteAtOnce(const S_HANDLER_CONTEXT& context, S_PENDING_REQUEST& pending, int32_t result)
{
    pending.nSendNow = 1;
    context.Complete(pending.nSerial, result);
}

// Null when there is no pending table or it has no record for the serial. The pointer is good only
// until that request is completed.
S_PENDING_REQUEST* PendingOf(const S_HANDLER_CONTEXT& context, uint16_t serial)
{
    return context.pPending ? context.pPending->Find(serial) : nullptr;
}

// For replies with nothing to look up in the pending record: the received status becomes the
// result unchanged, so a refusal code reaches the asking task as it came.
int CompleteWithStatus(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, uint16_t serial)
{
    context.Complete(serial, received.status);
    return 1;
}

} // namespace

// The result borrows the name: pName points into entry, so the entry must outlive every use of the
// result. The length is clamped to the text array: -1 becomes 0, and anything above kCapacity
// becomes kCapacity.
S_PARTY_MEMBER_INFO ToPartyMemberInfo(const S_PARTY_MEMBER_ENTRY& entry)
{
    S_PARTY_MEMBER_INFO info;
    info.nId = entry.memberId;
    info.nNumber = entry.value1;
    info.nLocation = entry.value2;
    info.nGauge1 = entry.value3;
    info.nGauge2 = entry.value4;
    info.nGauge1Max = entry.value5;
    info.nGauge2Max = entry.value6;
    info.nClassCode = entry.value7;
    info.pName = entry.name.text;
    info.nNameLength = std::max(0, std::min(entry.name.length, S_UTF8<33>::kCapacity));
    return info;
}

// No name or location is taken from a status entry: nLocation, pName and nNameLength stay as the
// struct initialises them.
S_PARTY_MEMBER_INFO ToPartyMemberInfo(const S_PARTY_STATUS_ENTRY& entry)
{
    S_PARTY_MEMBER_INFO info;
    info.nId = entry.memberId;
    info.nNumber = entry.value1;
    info.nGauge1 = entry.value3;
    info.nGauge2 = entry.value4;
    info.nGauge1Max = entry.value5;
    info.nGauge2Max = entry.value6;
    info.nClassCode = entry.value7;
    return info;
}

// ---------------------------------------------------------------- category 4

int CCategory4Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_4_1& reply)
{
    return CompleteWithStatus(context, received, reply.serial);
}

// Answers an invitation by name. The request was sent with the name alone and the reply brings the
// id, so this is where the two meet: the id goes into payload word 1 for the receiver, and a
// character already known under that id gets the kept name.
int CCategory4Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_4_2& reply)
{
    S_PENDING_REQUEST* pending = PendingOf(context, reply.serial);
    if (!pending)
        return 1;
    if (received.status == 1) {
        pending->msg.anParam[1] = reply.invitedId;
        // The text belongs to the pending record, so it has to be copied before CompleteAtOnce
        // below releases it.
        const wchar_t* kept = pending->pOwnedText.get();
        CCharacter* character =
            context.pGameState ? context.pGameState->FindCharacter(static_cast<uint32_t>(reply.invitedId)) : nullptr;
        if (character && kept) {
            S_CHAR_NAME& name = character->m_Name;
            int n = 0;
            while (n < kKeptNameUnits && kept[n] != 0) {
                name.text[n] = kept[n];
                ++n;
            }
            // Clears the rest of the field so that no tail of a longer earlier name remains: a
            // three-unit name written over a seven-unit one leaves units 3 onward zero.
            std::fill(name.text + n, name.text + S_CHAR_NAME::kUnits, L'\0');
            name.firstCount = 0;
        }
    }
    // Completing delivers the kept reply (when it has a target) and frees the kept name with
    // the record.
    CompleteAtOnce(context, *pending, received.status);
    return 1;
}

int CCategory4Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_4_3& reply)
{
    return CompleteWithStatus(context, received, reply.serial);
}

int CCategory4Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_4_4& reply)
{
    return CompleteWithStatus(context, received, reply.serial);
}

namespace {

// Does nothing unless the status is 1, so a refused request leaves the party as it was. The
// dissolve notice (131, 6) makes the same two calls in the same order; keep them in step.
void EndParty(const S_HANDLER_CONTEXT& context, int status)
{
    CPartyManager* party = PartyOf(context);
    if (status != 1 || !party)
        return;
    party->ReleasePartyMembers();
    party->ResetParty();
}

} // namespace

// The party is ended before the request is completed, so it is already gone when the result is
// delivered.
int CCategory4Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_4_6& reply)
{
    EndParty(context, received.status);
    return CompleteWithStatus(context, received, reply.serial);
}

int CCategory4Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_4_7& reply)
{
    return CompleteWithStatus(context, received, reply.serial);
}

int CCategory4Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_4_8& reply)
{
    EndParty(context, received.status);
    return CompleteWithStatus(context, received, reply.serial);
}

// The reply does not name the new leader; the id is payload word 0 of the kept message, filed
// there by HandleGroup5. If SetPartyLeader refuses it, status 1 turns into kNotApplied (2400).
// Without a pending record or a manager nothing changes and the received status is passed on.
int CCategory4Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_4_9& reply)
{
    int32_t result = received.status;
    S_PENDING_REQUEST* pending = PendingOf(context, reply.serial);
    CPartyManager* party = PartyOf(context);
    if (received.status == 1 && pending && party) {
        // The leader must be set before NotifyLeadership, because IsPlayerLeader has to answer for
        // the new leader.
        if (party->SetPartyLeader(static_cast<int32_t>(pending->msg.anParam[0])))
            party->NotifyLeadership(party->IsPlayerLeader());
        else
            result = kNotApplied;
    }
    context.Complete(reply.serial, result);
    return 1;
}

int CCategory4Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_4_10& reply)
{
    S_PENDING_REQUEST* pending = PendingOf(context, reply.serial);
    if (!pending)
        return 1;
    int32_t result = received.status;
    // The removed member's name travels in payload word 1; the reply is delivered at once below,
    // so a buffer on this stack outlives every reader.
    wchar_t name[CPartyManager::kNoticeNameUnits + 1] = {};
    if (received.status == 1) {
        const int32_t memberId = static_cast<int32_t>(pending->msg.anParam[0]);
        CPartyManager* party = PartyOf(context);
        // Taken while the member is still in the party, since RemovePartyMember below drops it.
        // Without an actor the name stays empty. The copy fills kNoticeNameUnits units and the
        // extra last unit stays zero as the terminator.
        if (const CPlayerCharacter* member = party ? party->FindMemberActor(memberId) : nullptr)
            std::copy(member->m_Name.text, member->m_Name.text + CPartyManager::kNoticeNameUnits, name);
        // Word 0 keeps the member id, so the receiver gets both id and name.
        pending->msg.anParam[1] = reinterpret_cast<TaskPayloadWord>(name);
        if (!party || !party->RemovePartyMember(memberId))
            result = kNotApplied;
    }
    CompleteAtOnce(context, *pending, result);
    return 1;
}

// ---------------------------------------------------------------- category 131

int CCategory131Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_131_1& notice)
{
    CPartyManager* party = PartyOf(context);
    // The tests run left to right: while the window is missing SetInfoFromActor is not called, so
    // an invitation declined for that reason leaves the manager untouched.
    if (context.Host().HasMessageWindow() && party && party->SetInfoFromActor(notice.actorId))
        g_EventBus.Fire(kEventPartyInvited, 0);
    else
        AutoDecline(notice.actorId);
    return 1;
}

// Runs like (131, 1), but this notice carries the inviter's name, which is handed to the manager
// together with the id.
int CCategory131Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_131_2& notice)
{
    CPartyManager* party = PartyOf(context);
    const int32_t length = std::max(0, std::min(notice.name.length, S_UTF8<33>::kCapacity));
    if (context.Host().HasMessageWindow() && party && party->SetPartyInfoIdName(&notice.actorId, notice.name.text, length))
        g_EventBus.Fire(kEventPartyInvited, 0);
    else
        AutoDecline(notice.actorId);
    return 1;
}

// The event goes out even when there is no manager to take the id and code; no refusal event
// replaces it.
int CCategory131Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_131_3& notice)
{
    if (CPartyManager* party = PartyOf(context))
        party->SetPartyInfoIdByte(&notice.actorId, notice.code);
    g_EventBus.Fire(kEventPartyInviteRefused, 0);
    return 1;
}

int CCategory131Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_131_4& notice)
{
    if (CPartyManager* party = PartyOf(context))
        party->SetPartyInfoIdByte(&notice.actorId, notice.code);
    g_EventBus.Fire(kEventPartyInviteWithdrawn, 0);
    return 1;
}

int CCategory131Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_131_5& notice)
{
    CPartyManager* party = PartyOf(context);
    // The decoder keeps the count within the five entries it holds.
    const int count = std::max(0, std::min(notice.count, kPartyListCapacity));
    // Each pName filled in below points into the notice, so this array is usable only while the
    // notice lives.
    S_PARTY_MEMBER_INFO members[kPartyListCapacity];
    for (int i = 0; i < count; ++i)
        members[i] = ToPartyMemberInfo(notice.entries[i]);
    Fire(kEventPartyFormed, party && party->ApplyPartyList(members, count));
    return 1;
}

// Clears the party as a successful leave does, and announces the end whether or not a manager was
// there.
int CCategory131Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_131_6&)
{
    if (CPartyManager* party = PartyOf(context)) {
        party->ReleasePartyMembers();
        party->ResetParty();
    }
    g_EventBus.Fire(kEventPartyDissolved, 0);
    return 1;
}

int CCategory131Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_131_7& notice)
{
    CPartyManager* party = PartyOf(context);
    const S_PARTY_MEMBER_INFO member = ToPartyMemberInfo(notice.member);
    Fire(kEventPartyMemberJoined, party && party->OnPartyJoinNotice(&member, notice.slot));
    return 1;
}

// Makes the same manager call as (131, 10); only the event differs, so listeners can tell a member
// who left from one who was removed.
int CCategory131Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_131_8& notice)
{
    CPartyManager* party = PartyOf(context);
    Fire(kEventPartyMemberLeft, party && party->OnPartyLeaveNotice(&notice.actorId));
    return 1;
}

int CCategory131Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_131_9& notice)
{
    CPartyManager* party = PartyOf(context);
    Fire(kEventPartyLeaderChanged, party && party->OnPartyLeaderNotice(&notice.actorId));
    return 1;
}

int CCategory131Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_131_10& notice)
{
    CPartyManager* party = PartyOf(context);
    Fire(kEventPartyMemberRemoved, party && party->OnPartyLeaveNotice(&notice.actorId));
    return 1;
}

int CCategory131Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_131_11& notice)
{
    CPartyManager* party = PartyOf(context);
    Fire(kEventPartyMemberMoved, party && party->SetPartyMemberLocation(notice.actorId, notice.location));
    return 1;
}

int CCategory131Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_131_12& notice)
{
    CPartyManager* party = PartyOf(context);
    // Keeps the loop inside both arrays: a count of -1 gives 0, and 7 gives the five entries there
    // are.
    const int count = std::max(0, std::min(notice.count, kPartyListCapacity));
    S_PARTY_MEMBER_INFO members[kPartyListCapacity];
    for (int i = 0; i < count; ++i)
        members[i] = ToPartyMemberInfo(notice.entries[i]);
    Fire(kEventPartyStatus, party && party->ApplyPartyMemberStatus(members, count));
    return 1;
}
