#pragma once
// The item offer notices of category 143: an offer listed (22), an offer listed and taken at once
// (23, and packed-run item 71 with the same fields), the held offer ended (29), and an actor's
// end mark (30). Each announces itself on the
// event bus, group 23.
#include "Client/Net/Messages/Category143Items.h"
#include "Client/Net/Messages/Category143Offer.h"

class CGameStateTask;
struct S_OFFER_LISTING;

struct COfferNotices
{
    static int Handle(CGameStateTask& gameState, const S_NTF_143_22& notice);
    static int Handle(CGameStateTask& gameState, const S_NTF_143_23& notice);
    static int Handle(CGameStateTask& gameState, const S_NTF_143_29& notice);
    static int Handle(CGameStateTask& gameState, const S_NTF_143_30& notice);
    static int Handle(CGameStateTask& gameState, const S_NTF_143_71& item);
};

// The listing a notice carries: each array gives the positions it holds values for, the others
// stay 0.
template <uint8_t I>
void ToOfferListing(const S_NTF_143_OFFER_LIST<I>& notice, S_OFFER_LISTING& out);
