// The notices of category 152: the match record and its entries, and the notices that fill the
// category-38 state.
#include "Client/Net/Handlers/Matches/MatchHandlers.h"

#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/ActorVisual.h"
#include "Client/Actor/ActorIds.h"
#include "Client/Base/EventBus.h"
#include "Client/Base/EventIds.h"
#include "Client/Base/TaskAddresses.h"
#include "Client/Base/TaskMessage.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/Net/Handlers/DeferredNotices.h"
#include "Client/Net/Handlers/Matches/MatchWindows.h"

#include <cstring>

namespace {

// Sub-id and first parameter of the message that kind 7 of notice 21 sends to the UI manager.
constexpr int32_t kSystemMessageCommand = 0x1001D;
constexpr int32_t kMatchRefusedText = 3446;

// Null without a game state. A non-null result therefore also proves that context.pGameState is
// set, and the handlers below use it without another check.
CCategory30Manager* Match(const S_HANDLER_CONTEXT& context)
{
    return context.pGameState ? &context.pGameState->GetFeatureStates().m_Category30 : nullptr;
}

CCategory38State* State38(const S_HANDLER_CONTEXT& context)
{
    return context.pGameState ? &context.pGameState->GetFeatureStates().m_Category38 : nullptr;
}

// Converts a count of tenths to whole units: 125 becomes 12.5.
float Tenths(uint32_t tenths)
{
    return static_cast<float>(tenths) * 0.1f;
}

// Replaces the whole event record, so that values set by an earlier kind do not linger in one that
// sets fewer.
void ResetEvent(CCategory30Manager& match, uint8_t kind)
{
    match.m_Event = S_MATCH_EVENT{};
    match.m_Event.nKind = kind;
}

} // namespace

int CCategory152Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_152_11& notice)
{
    if (CCategory30Manager* match = Match(context)) {
        match->m_aSides[0].nS1 = notice.value1;
        match->m_aSides[1].nS1 = notice.value2;
        g_EventBus.Fire(kEventMatchScores, 0);
    }
    return 1;
}

int CCategory152Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_152_12& notice)
{
    if (CCategory30Manager* match = Match(context)) {
        // The old phase must be saved before it is overwritten. A repeated notice makes both
        // equal: after phases 2, 3, 3 the previous phase is 3.
        match->m_nPreviousPhase = match->m_nPhase;
        match->m_nPhase = notice.phase;
        g_EventBus.Fire(kEventMatchPhase, 0);
    }
    return 1;
}

// Fills the whole match record. The two events come last, so their listeners see every field of
// the notice.
int CCategory152Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_152_13& n)
{
    CCategory30Manager* match = Match(context);
    if (!match)
        return 1;
    match->m_nFlag1 = n.f1;
    match->m_nFlag2 = n.f2;
    match->m_fCountdown = Tenths(n.countdown);
    match->m_fTime2 = Tenths(n.time2);
    match->m_nPair1 = n.pair1;
    match->m_nPair2 = n.pair2;
    // The own player may be absent. The value lands in the field that kind 2 of notice 21 switches
    // between 1 and 2.
    if (CActor* own = context.pGameState->GetPlayer())
        own->m_nSecondVariant = n.ownValue;
    S_MATCH_SIDE& a = match->m_aSides[0];
    S_MATCH_SIDE& b = match->m_aSides[1];
    a.nValue = n.am;
    b.nValue = n.bm;
    match->m_nKind = n.kind;
    // The kind decides which further fields are taken over. Fields of the other kinds keep their
    // earlier values, and a kind outside 1 to 3 sets none of them.
    if (n.kind == 1) {
        a.nK1 = n.ak1;
        b.nK1 = n.bk1;
    } else if (n.kind == 2) {
        a.nK2 = n.ak2;
        b.nK2 = n.bk2;
    } else if (n.kind == 3) {
        // Kind 3 keeps its values in the category-38 state. Slot 3 receives a2, which also becomes
        // nS2 of the first side below; notice 20 later updates the same slot.
        CCategory38State& state = context.pGameState->GetFeatureStates().m_Category38;
        state.m_anWords[0] = n.k3a;
        state.m_anWords[1] = n.k3b;
        state.m_anWords[2] = n.k3c;
        state.m_anNoticeValues[0] = n.bm;
        state.m_anNoticeValues[1] = n.k3e;
        state.m_anNoticeValues[2] = n.k3d;
        state.m_anNoticeValues[3] = n.a2;
        // Only the low 16 bits are kept here, while m_nTail below takes the field without this
        // cast.
        state.m_nValue = static_cast<uint16_t>(n.tail);
    }
    a.nS1 = n.a1;
    a.nS2 = n.a2;
    b.nS1 = n.b1;
    b.nS2 = n.b2;
    match->m_nTail = n.tail;
    match->SetName(n.name.text, n.name.length);
    g_EventBus.Fire(kEventMatchRecord, 0);
    // Fires after the record event, so a listener of this one can count on the other having been
    // fired first.
    g_EventBus.Fire(kEventMatchRecordDone, 0);
    return 1;
}

int CCategory152Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_152_14& notice)
{
    if (CCategory30Manager* match = Match(context)) {
        match->m_fCountdown = Tenths(notice.countdown);
        g_EventBus.Fire(kEventMatchCountdown, 0);
    }
    return 1;
}

int CCategory152Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_152_15& notice)
{
    if (CCategory30Manager* match = Match(context)) {
        match->m_nValue3 = notice.value1;
        match->m_nValue4 = notice.value2;
        g_EventBus.Fire(kEventMatchValues34, 0);
    }
    return 1;
}

int CCategory152Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_152_17& notice)
{
    if (CCategory30Manager* match = Match(context)) {
        match->m_nPair1 = notice.pair1;
        match->m_nPair2 = notice.pair2;
        g_EventBus.Fire(kEventMatchPairs, 0);
    }
    return 1;
}

int CCategory152Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_152_19& notice)
{
    if (CCategory30Manager* match = Match(context)) {
        match->m_fCountdown = 0.0f;
        // Phase 4 is set directly: m_nPreviousPhase keeps its value and no phase event fires, so
        // listeners learn of the end from the result event.
        match->m_nPhase = 4;
        match->m_nValue1 = notice.value1;
        match->m_nValue2 = notice.value2;
        // Only the session is reset. The match record stays readable for the result until reply 18
        // of category 30 resets it.
        context.pGameState->GetFeatureStates().m_Category30Session.Reset();
        g_EventBus.Fire(kEventMatchResult, 0);
    }
    return 1;
}

int CCategory152Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_152_20& notice)
{
    if (CCategory30Manager* match = Match(context)) {
        // For kind 3 only value1 counts, and it goes to the category-38 slot that notice 13 filled
        // from a2. The other kinds set nS2 of both sides. The same event serves both cases.
        if (notice.kind == 3) {
            context.pGameState->GetFeatureStates().m_Category38.m_anNoticeValues[3] = static_cast<uint16_t>(notice.value1);
        } else {
            match->m_aSides[0].nS2 = notice.value1;
            match->m_aSides[1].nS2 = notice.value2;
        }
        g_EventBus.Fire(kEventMatchSeconds, 0);
    }
    return 1;
}

int CCategory152Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_152_21& n)
{
    CCategory30Manager* match = Match(context);
    if (!match)
        return 1;
    // The side names are taken over for every kind, even one the switch below ignores.
    match->SetSideNames(n.name1.text, n.name1.length, n.name2.text, n.name2.length);
    CGameStateTask& game = *context.pGameState;
    // The kind also decides what n.value means: an actor id for kinds 2 and 3, a plain number kept
    // in the match record or event for others.
    switch (n.kind) {
    case 1:
        match->m_nSubjectId = n.value;
        g_EventBus.Fire(kEventMatchSubject, 0);
        break;
    case 2: {
        // The named actor may be unknown here: the casts take only a present actor.
        CActor* found = game.FindActor(static_cast<uint32_t>(n.value));
        // An actor of another class gives null here and is left unchanged.
        if (CActorKind4* actor = found ? AsActorKind4(found) : nullptr) {
            // Switches the side: 1 becomes 2, and anything else, 0 included, becomes 1.
            actor->m_nSecondVariant = actor->m_nSecondVariant == 1 ? 2 : 1;
            // Uses the side just set, so it must follow the switch. An actor that was on 1 is now
            // on 2 and takes nValue of m_aSides[1].
            actor->m_nVariant = match->m_aSides[actor->m_nSecondVariant == 1 ? 0 : 1].nValue;
            // The object's holder shows the new side.
            if (actor->m_pVisual)
                static_cast<CObjectVisual*>(actor->m_pVisual)->ApplyVariant(*actor, *actor);
        }
        // The subject is stored and the event fired even if no actor was found, so listeners must
        // not assume that the id resolves.
        match->m_nSubjectId = n.value;
        g_EventBus.Fire(kEventMatchSideChanged, 0);
        break;
    }
    case 3: {
        CActor* found = game.FindActor(static_cast<uint32_t>(n.value));
        // Adds the mark to the object's flags and leaves its other flags alone.
        if (CObjectActor* object = found ? AsObjectActor(found) : nullptr)
            object->m_nFlags |= ACTOR_FLAG_MARKED;
        match->m_nSubjectId = n.value;
        g_EventBus.Fire(kEventMatchObjectMarked, 0);
        break;
    }
    case 4:
        // The coordinates arrive in thousandths: 12500 becomes 12.5. The fourth component is
        // always 1.
        match->m_afPosition[0] = static_cast<float>(n.x) / 1000.0f;
        match->m_afPosition[1] = static_cast<float>(n.y) / 1000.0f;
        match->m_afPosition[2] = static_cast<float>(n.z) / 1000.0f;
        match->m_afPosition[3] = 1.0f;
        match->m_nExtra = n.extra;
        g_EventBus.Fire(kEventMatchPlace, 0);
        break;
    case 6:
        match->m_nSubjectId = n.value;
        g_EventBus.Fire(kEventMatchKind6, 0);
        break;
    case 7: {
        // Only shows a text through the UI manager; no match event is fired.
        S_TASK_MESSAGE msg(kTaskUIManager, TASK_KIND_DATA, kSystemMessageCommand, kMatchRefusedText);
        SendTaskMessage(msg);
        break;
    }
    default:
        // Kinds 8 to 18 carry nothing but the kind. Kinds 19 to 21 add n.value, and kind 20 also x
        // and z. For example, kind 20 fills nE1, nE2 and nE4, while kind 9 leaves them at their
        // reset values. Kind 5 and kinds outside the range do nothing here.
        if ((n.kind >= 8 && n.kind <= 21)) {
            ResetEvent(*match, n.kind);
            if (n.kind >= 19)
                match->m_Event.nE1 = n.value;
            if (n.kind == 20) {
                match->m_Event.nE2 = n.x;
                match->m_Event.nE4 = n.z;
            }
            g_EventBus.Fire(kEventMatchEvent, 0);
        }
        break;
    }
    return 1;
}

int CCategory152Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_152_23&)
{
    // The notice's content is not read; its arrival alone is the signal.
    if (Match(context))
        g_EventBus.Fire(kEventMatchNotice23, 0);
    return 1;
}

int CCategory152Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_152_24& notice)
{
    CCategory30Manager* match = Match(context);
    if (!match)
        return 1;
    // When the notice is held back, the handler ends before BeginEntries, so the present table
    // stays as it is and no event fires.
    if (HoldBack(context.pGameState->GetFeatureStates().m_NoticeQueue, received, notice))
        return 1;
    match->BeginEntries();
    // The notice's first n entries from the n-th down: the table holds them in reverse order.
    const int32_t n = notice.count < 0 ? 0 : (notice.count > S_NTF_152_24::kMaxEntries ? S_NTF_152_24::kMaxEntries : notice.count);
    // With a count of 3 the entries are added as 2, 1, 0. A count of 0 or less adds none, but the
    // event still fires.
    for (int32_t i = n - 1; i >= 0; --i) {
        const S_MATCH_ENTRY_ITEM& e = notice.entries[i];
        match->AddEntry(e.entryId, e.b1, e.b2, e.b3);
    }
    g_EventBus.Fire(kEventMatchEntries, 0);
    return 1;
}

int CCategory152Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_152_37& notice)
{
    // No event is fired in this handler; the state alone receives the values.
    if (CCategory38State* state = State38(context))
        state->ApplyNotice37(notice.value1, notice.value2);
    return 1;
}

int CCategory152Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_152_38& notice)
{
    CCategory38State* state = State38(context);
    if (!state)
        return 1;
    CCategory38State::S_NOTICE_MEMBER members[S_NTF_152_38::kMaxEntries] = {};
    // The count is held to 0..kMaxEntries, the size of both local arrays.
    const int32_t n = notice.count < 0 ? 0 : (notice.count > S_NTF_152_38::kMaxEntries ? S_NTF_152_38::kMaxEntries : notice.count);
    // The entry's value2 goes before its value, narrowed to 16 bits; the order of the braces must
    // follow the fields of S_NOTICE_MEMBER.
    for (int32_t i = 0; i < n; ++i)
        members[i] = {notice.entries[i].id, static_cast<uint16_t>(notice.entries[i].value2), notice.entries[i].value};
    // Receives the ids that the state reports as added. Only these are passed on to the windows,
    // so addedCount and not n bounds the loop below.
    int32_t added[S_NTF_152_38::kMaxEntries] = {};
    const int32_t addedCount = state->ApplyNotice38(members, n, added);
    // The board controller hears of each entry at once.
    for (int32_t i = 0; i < addedCount; ++i)
        GetMatchWindows().OnMemberAdded(added[i]);
    return 1;
}

int CCategory152Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_152_39& notice)
{
    if (CCategory38State* state = State38(context))
        state->ApplyNotice39(notice.memberId, notice.value);
    return 1;
}

int CCategory152Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_152_40& notice)
{
    if (CCategory38State* state = State38(context)) {
        // The count is held to 0..20 before the state reads the array: -1 becomes 0 and 25 becomes
        // 20.
        const int32_t count = notice.values.count < 0 ? 0 : (notice.values.count > 20 ? 20 : notice.values.count);
        state->ApplyNotice40(notice.value, notice.values.values, count, notice.h, notice.c);
    }
    return 1;
}

int CCategory152Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_152_42& notice)
{
    if (CCategory38State* state = State38(context))
        state->ApplyNotice42(notice.value, notice.value2, notice.value3);
    return 1;
}

int CCategory152Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_152_45& notice)
{
    CCategory30Manager* match = Match(context);
    if (!match)
        return 1;
    // The line is posted before the table changes, so it appears also for an entry that is removed
    // right after.
    GetMatchWindows().PostEntryLine(notice.name.text, notice.name.length, notice.subKind, notice.number,
                                       notice.rowKey);
    // The result tells whether the table already had the entry; if not, the entry is added below.
    const bool updated = match->UpdateEntry(notice.entryId, notice.subKind, notice.b2, notice.b3);
    if (!updated) {
        match->AddEntry(notice.entryId, notice.subKind, notice.b2, notice.b3);
        // -1 stands for a table that gained or lost an entry, as opposed to one entry changed in
        // place. It is set before the event, so listeners can tell the cases apart.
        match->m_nLastChangedEntry = -1;
    } else if (notice.subKind == 6) {
        // A known entry of sub-kind 6 is updated first and then taken out.
        match->RemoveEntry(notice.entryId);
        match->m_nLastChangedEntry = -1;
    } else {
        match->m_nLastChangedEntry = notice.entryId;
    }
    g_EventBus.Fire(kEventMatchEntryLine, 0);
    return 1;
}
