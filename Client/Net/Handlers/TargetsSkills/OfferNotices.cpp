/*
 * Turns the offer notices into one common listing and hands it to the offer state kept among the
 * game state's features. A listing is either stored for the player to take from or stored and
 * taken in the same step. The handlers change the state before they fire their event. The end mark
 * notice is separate from the offer and works on an actor instead.
 */
#include "Client/Net/Handlers/TargetsSkills/OfferNotices.h"

#include "Client/Actor/ActorClasses.h"
#include "Client/Base/EventBus.h"
#include "Client/Base/EventIds.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/SceneEvents/SceneEventTask.h"

#include <algorithm>

namespace {

template <int N>
void CopyValues(const S_I32_ARRAY<N>& from, int32_t (&to)[8])
{
    // The server's count is bounded below by 0 and above by both array sizes: a count of -1 copies
    // nothing, and 12 with N = 10 copies 8.
    const int n = std::min(std::max(from.count, 0), std::min(N, 8));
    for (int i = 0; i < n; ++i)
        to[i] = from.values[i];
}

// An offer's id and its three lists, as a notice or a packed-run item carries them.
template <int N>
void FillListing(int32_t offerId, const S_I32_ARRAY<N>& itemIds, const S_I32_ARRAY<N>& counts,
                 const S_I32_ARRAY<N>& values, S_OFFER_LISTING& out)
{
    // Resetting first leaves 0 in the positions the lists do not fill.
    out = S_OFFER_LISTING();
    out.nSourceId = static_cast<uint32_t>(offerId);
    CopyValues(itemIds, out.anItemIds);
    CopyValues(counts, out.anCounts);
    CopyValues(values, out.anValues);
}

// Lists the offer and takes every entry at once (notice 23 and packed-run item 71).
int TakeOfferAtOnce(CGameStateTask& gameState, const S_OFFER_LISTING& listing)
{
    gameState.GetFeatureStates().m_Category20.SetEntriesAndTakeAll(listing);
    g_EventBus.Fire(kEventOfferTakenAtOnce, 0);
    return 1;
}

} // namespace

template <uint8_t I>
void ToOfferListing(const S_NTF_143_OFFER_LIST<I>& notice, S_OFFER_LISTING& out)
{
    FillListing(notice.offerId, notice.itemIds, notice.counts, notice.values, out);
}

// The template's body is only in this source file, so these instantiations are what other sources
// link against; a further notice id needs its own line.
template void ToOfferListing(const S_NTF_143_OFFER_LIST<22>&, S_OFFER_LISTING&);
template void ToOfferListing(const S_NTF_143_OFFER_LIST<23>&, S_OFFER_LISTING&);

int COfferNotices::Handle(CGameStateTask& gameState, const S_NTF_143_22& notice)
{
    S_OFFER_LISTING listing;
    ToOfferListing(notice, listing);
    gameState.GetFeatureStates().m_Category20.SetEntries(listing);
    g_EventBus.Fire(kEventOfferListed, 0);
    return 1;
}

int COfferNotices::Handle(CGameStateTask& gameState, const S_NTF_143_23& notice)
{
    S_OFFER_LISTING listing;
    ToOfferListing(notice, listing);
    return TakeOfferAtOnce(gameState, listing);
}

int COfferNotices::Handle(CGameStateTask& gameState, const S_NTF_143_71& item)
{
    S_OFFER_LISTING listing;
    // This item carries the offer id in value1.
    FillListing(item.value1, item.itemIds, item.counts, item.values, listing);
    return TakeOfferAtOnce(gameState, listing);
}

// A notice without its offer id (0) ends no offer.
int COfferNotices::Handle(CGameStateTask& gameState, const S_NTF_143_29& notice)
{
    CCategory20State& offer = gameState.GetFeatureStates().m_Category20;
    // An end notice for an offer that is no longer held must not clear the newer one, so it fires
    // no event either.
    if (notice.offerId == 0 || static_cast<uint32_t>(notice.offerId) != offer.GetSourceId())
        return 1;
    offer.ClearEntries();
    g_EventBus.Fire(kEventOfferEnded, 0);
    return 1;
}

int COfferNotices::Handle(CGameStateTask& gameState, const S_NTF_143_30& notice)
{
    // The mapped id serves both the lookup and the scene command, which is scheduled even when no
    // character is found.
    const uint32_t id = gameState.MapId(static_cast<uint32_t>(notice.actorId));
    if (CCharacter* character = gameState.FindCharacter(id))
        character->m_nEndMark = 1;
    g_SceneEventTask.ScheduleEffectCommand31(static_cast<int32_t>(id));
    g_EventBus.Fire(kEventActorEndMarked, 0);
    return 1;
}
