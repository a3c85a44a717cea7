/*
 * Turns decoded clan relation messages into calls on the CClanRelationState that lives in the game
 * state. Most overloads only choose and clamp arguments and wrap them in a lambda; Complete,
 * CompleteKept and Notice decide whether it runs and what is reported afterwards. Replies 3, 11
 * and 12 also depend on HandleGroup30, which stored the text copy and the payload words under the
 * same serial. The state is changed before a request is completed or a notice's event is fired, so
 * whoever hears of the change finds it already made.
 */
#include "Client/Net/Handlers/Social/ClanRelationHandlers.h"

#include "Client/Base/ClanRelationRequests.h"
#include "Client/Base/EventBus.h"
#include "Client/Base/EventIds.h"
#include "Client/GameState/ClanManager.h"
#include "Client/GameState/ClanRelationState.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/Net/PendingRequests.h"

#include <algorithm>

namespace {

// Gives a borrowed pointer into the game state, or null when the context has none. A non-null
// result therefore also proves that context.pGameState is set, which Notice relies on.
CClanRelationState* StateOf(const S_HANDLER_CONTEXT& context)
{
    return context.pGameState ? &context.pGameState->GetFeatureStates().m_ClanRelation : nullptr;
}

template <int N>
int32_t LengthOf(const S_UTF8<N>& text)
{
    // The length comes from the message, so it is forced into 0..N before anyone reads that many
    // units: with N = 40, a length of 50 gives 40 and -3 gives 0.
    return std::max(0, std::min(text.length, N));
}

void Fire(S_EVENT_ID event)
{
    g_EventBus.Fire(event, 0);
}

// Runs the operation on status 1 (no state: not applied), then completes the request with the
// status, or with 5400 when a successful reply could not be applied.
template <class Operation>
int Complete(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, uint16_t serial, Operation operation)
{
    int32_t result = received.status;
    // Any other status skips the operation and reaches the requester unchanged, even when there is
    // no state; only a success can turn into 5400.
    if (received.status == 1) {
        CClanRelationState* state = StateOf(context);
        if (!state)
            result = CCategory36Handler::kNotApplied;
        else
            operation(*state);
    }
    context.Complete(serial, result);
    return 1;
}

// Replies 3, 11 and 12 apply what their request kept: the text copy the pending record owns and
// the payload words of the kept reply message; without a pending request nothing happens. The
// serial is the server's: a record that another request left under it (whose words are not
// these) is not applied, and the requester hears 5400. Completing the record delivers the kept
// message when it has a target and frees the copy.
template <class Operation>
int CompleteKept(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, uint16_t serial, int32_t request,
                 Operation operation)
{
    // The record is looked up before anything else because the operation reads its words and text,
    // and completing it ends their life. A request whose requester wanted no reply left no record,
    // so its reply stops here.
    S_PENDING_REQUEST* pending = context.pPending ? context.pPending->Find(serial) : nullptr;
    if (!pending)
        return 1;
    int32_t result = received.status;
    if (received.status == 1) {
        CClanRelationState* state = StateOf(context);
        // HandleGroup30 stores the request's sub id as the record's value, which is what is
        // compared here. The text is missing when CopyText found no memory: the request still went
        // out, with a record that owns no text, so a success from the server ends as 5400.
        if (!state || pending->nValue != static_cast<uint32_t>(request) || !pending->pOwnedText)
            result = CCategory36Handler::kNotApplied;
        else
            operation(*state, pending->msg.anParam, static_cast<const wchar_t*>(pending->pOwnedText.get()));
    }
    // This must stay after the operation, since the words and the text passed to it belong to the
    // record that is completed here.
    context.Complete(serial, result);
    return 1;
}

// A notice: the operation when there is a state (else (31, 1)), then its event.
template <class Operation>
int Notice(S_HANDLER_CONTEXT& context, S_EVENT_ID event, Operation operation)
{
    CClanRelationState* state = StateOf(context);
    if (!state) {
        Fire(kEventRelationRefused);
        return 1;
    }
    // The operation gives nothing back, so the event below fires whatever it did with the notice.
    // The dereference needs no check of its own because a state was found.
    operation(*state, context.pGameState->GetClanManager());
    Fire(event);
    return 1;
}

} // namespace

// ---------------------------------------------------------------- category 36

int CCategory36Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_36_1& reply)
{
    // The lambda may capture the reply by reference because Complete runs it before returning and
    // does not keep it.
    return Complete(context, received, reply.serial, [&](CClanRelationState& state) {
        const int32_t values[4] = {reply.value1, reply.value2, reply.value3, reply.value4};
        state.ApplyInfoReply(values, reply.state, reply.name.text, LengthOf(reply.name));
    });
}

int CCategory36Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_36_3& reply)
{
    // This handler takes only the serial from the reply, so the new text has to come from the copy
    // made when the request was sent, cut to kTextUnits.
    return CompleteKept(context, received, reply.serial, kRelationRequestSetText,
                        [&](CClanRelationState& state, const TaskPayloadWord*, const wchar_t* text) { state.SetText(text); });
}

int CCategory36Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_36_4& reply)
{
    // Clearing needs no kept text, so the plain Complete is enough and the reply is applied even
    // without a pending record.
    return Complete(context, received, reply.serial, [](CClanRelationState& state) { state.ResetTextFlags(); });
}

int CCategory36Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_36_5& reply)
{
    return Complete(context, received, reply.serial, [&](CClanRelationState& state) {
        state.ApplyTextReply(reply.flag, reply.name.text, LengthOf(reply.name));
    });
}

int CCategory36Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_36_7& reply)
{
    // The relation's event goes out before the requester hears the result.
    return Complete(context, received, reply.serial, [&](CClanRelationState& state) {
        // The arguments do not follow the numbering of the reply's fields: value3 and value1 come
        // before value2. The cast keeps the low 16 bits of value2, so 70000 would arrive as 4464.
        state.ApplyRelationReply(reply.relationState, reply.clanName.text, LengthOf(reply.clanName), reply.clanId,
                                 reply.value3, reply.value1, static_cast<uint16_t>(reply.value2), reply.value4);
        // Being inside the operation, the event fires only when the reply was successful and a
        // state was there to take it.
        Fire(kEventRelationLoaded);
    });
}

int CCategory36Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_36_9& reply)
{
    return Complete(context, received, reply.serial, [&](CClanRelationState& state) {
        state.ApplyListIds(reply.clanIds.values, std::min(reply.clanIds.count, kRelationListIds));
    });
}

// Sent by the relation state itself without a reply target: it completes nothing.
int CCategory36Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_36_10& reply)
{
    CClanRelationState* state = StateOf(context);
    if (!state)
        return 1;
    if (received.status != 1) {
        // While this flag is set, HandleGroup30 refuses a new list request, so a failed page has
        // to clear it or the list could not be asked for again.
        state->SetListRequestPending(0);
        return 1;
    }
    S_CLAN_RELATION_SUMMARY summaries[S_RES_36_10::kCapacity];
    // A negative count becomes 0 and one above the capacity becomes the capacity. Only the first n
    // summaries are filled, so n must go along with the array; with n = 0 the state is still
    // called and the event still fires.
    const int n = std::max(0, std::min(reply.count, S_RES_36_10::kCapacity));
    for (int i = 0; i < n; ++i) {
        const S_CLAN_SUMMARY& e = reply.entries[i];
        S_CLAN_RELATION_SUMMARY& s = summaries[i];
        s.nId = e.clanId;
        // The name and text pointers borrow the reply's own buffers, so a summary is good only as
        // long as the reply is. The lengths passed beside them are already clamped.
        s.pClanName = e.clanName.text;
        s.nClanNameLength = LengthOf(e.clanName);
        s.nValue1 = e.value1;
        s.nValue2 = e.value2;
        s.nValue3 = e.value3;
        s.nValue4 = e.value4;
        s.pText = e.text.text;
        s.nTextLength = LengthOf(e.text);
    }
    state->ApplyListEntries(summaries, n);
    Fire(kEventRelationSummaries);
    return 1;
}

int CCategory36Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_36_11& reply)
{
    return CompleteKept(context, received, reply.serial, kRelationRequestById,
                        [&](CClanRelationState& state, const TaskPayloadWord* words, const wchar_t* name) {
        // The indexes mirror HandleGroup30's context for kRelationRequestById: word 1 is the clan
        // id, word 2 comes from block word 3, word 3 from block word 4 and word 4 from block word
        // 5. Changing the order there means changing it here; the masks bring the last two back to
        // 16 and 8 bits.
        state.ApplyRelationByIdReply(name, static_cast<int32_t>(words[1]),
                                     static_cast<int32_t>(words[4] & 0xFF), static_cast<int32_t>(words[2]),
                                     static_cast<uint16_t>(words[3] & 0xFFFF), reply.value1);
    });
}

int CCategory36Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_36_12& reply)
{
    return CompleteKept(context, received, reply.serial, kRelationRequestByName,
                        [&](CClanRelationState& state, const TaskPayloadWord* words, const wchar_t* name) {
        // The requester knew only the name, so the clan manager learns here which id it belongs
        // to: reply.value1 is the key. The entry is stored before the relation is applied.
        if (CClanManager* clan = context.pGameState ? &context.pGameState->GetClanManager() : nullptr) {
            S_CLAN_NAME_ENTRY entry;
            for (int i = 0; name && i < S_CLAN_NAME_ENTRY::kNameUnits && name[i] != 0; ++i)
                entry.szName[i] = name[i];
            entry.nKnown = 1;
            clan->UpdateMember(reply.value1, entry);
        }
        // The layout differs from reply 11: here word 1 is the request's value1, word 2 its 16-bit
        // value and word 3 its byte, as kRelationRequestByName stored them.
        state.ApplyRelationByNameReply(name, static_cast<int32_t>(words[3] & 0xFF), static_cast<int32_t>(words[1]),
                                       static_cast<uint16_t>(words[2] & 0xFFFF), reply.value2);
    });
}

int CCategory36Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_36_13& reply)
{
    return Complete(context, received, reply.serial, [](CClanRelationState& state) { state.EndRelation(); });
}

int CCategory36Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_36_18& reply)
{
    return Complete(context, received, reply.serial, [](CClanRelationState& state) { state.SetState3(); });
}

int CCategory36Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_36_19& reply)
{
    // Withdrawing ends in the same state call as reply 13, so a change to EndRelation affects
    // both.
    return Complete(context, received, reply.serial, [](CClanRelationState& state) { state.EndRelation(); });
}

// ---------------------------------------------------------------- category 155

int CCategory155Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_155_2& n)
{
    return Notice(context, kEventRelationCounts, [&](CClanRelationState& state, const CClanManager&) {
        const int32_t values[4] = {n.value1, n.value2, n.value3, n.value4};
        state.ApplyNotice2(values);
    });
}

int CCategory155Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_155_3& n)
{
    return Notice(context, kEventRelationMemberKey,
                  [&](CClanRelationState& state, const CClanManager& clan) { state.ApplyNotice3(clan, n.value); });
}

int CCategory155Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_155_6&)
{
    return Notice(context, kEventRelationTextCleared,
                  [](CClanRelationState& state, const CClanManager&) { state.ApplyNotice6(); });
}

int CCategory155Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_155_8& n)
{
    return Notice(context, kEventRelationState,
                  [&](CClanRelationState& state, const CClanManager&) { state.ApplyNotice8(n.relationState); });
}

int CCategory155Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_155_11& n)
{
    return Notice(context, kEventRelationDeclared, [&](CClanRelationState& state, const CClanManager& clan) {
        state.ApplyNotice11(clan, n.key, n.clanName.text, LengthOf(n.clanName));
    });
}

int CCategory155Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_155_13& n)
{
    return Notice(context, kEventRelationCancelled, [&](CClanRelationState& state, const CClanManager& clan) {
        state.ApplyNotice13(clan, n.key, n.clanName.text, LengthOf(n.clanName));
    });
}

int CCategory155Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_155_14& n)
{
    return Notice(context, kEventRelationNamedState3, [&](CClanRelationState& state, const CClanManager&) {
        state.ApplyNotice14(n.name1.text, LengthOf(n.name1), n.clanName.text, LengthOf(n.clanName));
    });
}

int CCategory155Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_155_15& n)
{
    return Notice(context, kEventRelationCleared, [&](CClanRelationState& state, const CClanManager&) {
        state.ApplyNotice15(n.clanName.text, LengthOf(n.clanName));
    });
}

int CCategory155Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_155_16& n)
{
    return Notice(context, kEventRelationNamed, [&](CClanRelationState& state, const CClanManager&) {
        state.ApplyNotice16(n.name1.text, LengthOf(n.name1), n.clanName.text, LengthOf(n.clanName));
    });
}

int CCategory155Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_155_17& n)
{
    return Notice(context, kEventRelationRefusedBy, [&](CClanRelationState& state, const CClanManager&) {
        // Shares ApplyNotice15 with notice 15; only the event tells listeners which of the two
        // arrived.
        state.ApplyNotice15(n.clanName.text, LengthOf(n.clanName));
    });
}

int CCategory155Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_155_18& n)
{
    return Notice(context, kEventRelationAnswered, [&](CClanRelationState& state, const CClanManager& clan) {
        state.ApplyNotice18(clan, n.key, n.clanName.text, LengthOf(n.clanName));
    });
}

int CCategory155Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_155_19& n)
{
    return Notice(context, kEventRelationWithdrawn, [&](CClanRelationState& state, const CClanManager& clan) {
        // Applied exactly like notice 13, but announced with its own event.
        state.ApplyNotice13(clan, n.key, n.clanName.text, LengthOf(n.clanName));
    });
}

int CCategory155Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_155_20& n)
{
    return Notice(context, kEventRelationValue,
                  [&](CClanRelationState& state, const CClanManager&) { state.ApplyNotice20(n.value); });
}

int CCategory155Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_155_21& n)
{
    return Notice(context, kEventRelationEnded, [&](CClanRelationState& state, const CClanManager&) {
        state.ApplyNotice21(n.clanName.text, LengthOf(n.clanName), n.value1);
    });
}
