// The replies of category 30: the open area and the match record's values.
#include "Client/Net/Handlers/Matches/MatchHandlers.h"

#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/MobileActor/GroundProbe.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/Net/Handlers/Matches/MatchWindows.h"
#include "Client/Net/PendingRequests.h"
#include "Shared/UString/UStringConvert.h"

#include <cstring>

namespace {

// The reply sub-ids of the two windows that open the area with a mode of their own.
constexpr int32_t kModeOneRequester = 0x6001F;
// Compared with the whole sub-id kept in the pending request, not just with its low ten bits.
constexpr int32_t kModeZeroRequester = 0x60022;
constexpr int kDetailNameUnits = 15;

// Null without a game state; the replies then skip their changes and only complete the request.
CFeatureStates* Features(const S_HANDLER_CONTEXT& context)
{
    return context.pGameState ? &context.pGameState->GetFeatureStates() : nullptr;
}

} // namespace

int CCategory30Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_30_1& reply)
{
    CFeatureStates* features = Features(context);
    if (received.status == 1 && features && context.pPending) {
        // A reply whose request is gone leaves the area as it was.
        if (const S_PENDING_REQUEST* request = context.pPending->Find(reply.serial)) {
            CCategory30Session& session = features->m_Category30Session;
            const int32_t subId = request->msg.nSubId;
            // The requester decides the mode: 0x6001F gives 1, 0x60022 gives 0, and any other
            // sub-id gives 2.
            session.m_nMode = subId == kModeOneRequester ? 1 : (subId == kModeZeroRequester ? 0 : 2);
            // The key is the request's 16-bit key as written: keys of 0x8000 and above stay positive.
            session.m_nAreaKey = static_cast<int32_t>(request->msg.anParam[0] & 0xFFFF);
            // Mode and key are written before the area opens, so the terrain check that follows
            // works on a fully set session.
            session.Open(reply.width, reply.depth, reply.value3, reply.value4);
            // The opened area changes what the own player's terrain cell means to it.
            if (CCharacter* own = context.OwnCharacter())
                ReapplyTerrainCell(*own);
        }
    }
    // Comes last because the lookup above needs the request to be still pending.
    context.Complete(reply.serial, received.status);
    return 1;
}

int CCategory30Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_30_2& reply)
{
    // A failed reply leaves the session, and with it the open area, unchanged.
    if (CFeatureStates* features = Features(context))
        if (received.status == 1)
            features->m_Category30Session.Reset();
    context.Complete(reply.serial, received.status);
    return 1;
}

int CCategory30Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_30_3& reply)
{
    if (CFeatureStates* features = Features(context)) {
        if (received.status == 1) {
            // The subject is stored along with closing the session, where reply 2 resets the
            // session instead.
            features->m_Category30Session.m_nSubjectId = reply.value;
            features->m_Category30Session.Close();
        }
    }
    context.Complete(reply.serial, received.status);
    return 1;
}

int CCategory30Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_30_7& reply)
{
    if (CFeatureStates* features = Features(context)) {
        CCategory30Manager& match = features->m_Category30;
        // In phase 0 the pair values are ignored, though the request still completes. Notices 13
        // and 17 write the same two fields without looking at the phase.
        if (received.status == 1 && match.m_nPhase != 0) {
            match.m_nPair1 = reply.pair1;
            match.m_nPair2 = reply.pair2;
        }
    }
    context.Complete(reply.serial, received.status);
    return 1;
}

int CCategory30Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_30_18& reply)
{
    // Resets the match record itself; the session is not touched here.
    if (CFeatureStates* features = Features(context))
        if (received.status == 1)
            features->m_Category30.Reset();
    context.Complete(reply.serial, received.status);
    return 1;
}

int CCategory30Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_30_25& reply)
{
    CFeatureStates* features = Features(context);
    int32_t entryId = 0;
    // Without a selected entry the details are dropped and only the request is completed.
    if (received.status == 1 && features && GetMatchWindows().GetSelectedEntry(entryId)) {
        CCategory30Manager& match = features->m_Category30;
        // Old details are cleared before the new block is stored for the same entry.
        match.ClearEntryData(entryId);
        S_MATCH_ENTRY_DETAIL block;
        // Zeroing the block leaves an empty name when the reply has none, and ends a converted
        // name with a zero unit.
        std::memset(&block, 0, sizeof block);
        block.nEntryState = reply.entryState;
        const int16_t d[8] = {reply.d1, reply.d2, reply.d3, reply.d4, reply.d5, reply.d6, reply.d7, reply.d8};
        // Splits the eight values into two rows: for i = 1, d2 goes to the first and d6 to the
        // second.
        for (int i = 0; i < 4; ++i) {
            block.anD1to4[i] = d[i];
            block.anD5to8[i] = d[4 + i];
        }
        const uint8_t t[6] = {reply.t1, reply.t2, reply.t3, reply.t4, reply.t5, reply.t6};
        for (int i = 0; i < 6; ++i)
            block.anT[i] = t[i];
        if (reply.name.length > 0)
            Utf8ToUtf16(block.szName, kDetailNameUnits, reply.name.text, reply.name.length);   // the spare unit after it stays 0
        block.nE1 = reply.e1;
        block.nE2 = reply.e2;
        block.nE3 = reply.e3;
        match.StoreEntryData(entryId, block);
        // The mark is refreshed after the store, so that it can reflect the new details.
        GetMatchWindows().RefreshEntryMark(entryId);
    }
    context.Complete(reply.serial, received.status);
    return 1;
}
