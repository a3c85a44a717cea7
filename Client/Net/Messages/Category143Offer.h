#pragma once
// Category 143, the item offer notices: an offer listed (22), listed and taken at once (23),
// ended (29), and the end mark of an actor (30). Fields from offset 2.
#include "Client/Net/Messages/RecordCodec.h"

// Up to eight offered items: item ids, counts and look values, position by position. An array of
// more than eight values fails the decode.
template <uint8_t I>
struct S_NTF_143_OFFER_LIST : S_NOTICE_BASE<143, I>
{
    static constexpr int kEntries = 8;
    int32_t offerId;
    S_I32_ARRAY<kEntries> itemIds;
    S_I32_ARRAY<kEntries> counts;
    S_I32_ARRAY<kEntries> values;
    template <class V>
    void Fields(V& v)
    {
        v.I32(offerId);
        v.Array32(itemIds);
        v.Array32(counts);
        v.Array32(values);
    }
};

struct S_NTF_143_22 : S_NTF_143_OFFER_LIST<22> {};
struct S_NTF_143_23 : S_NTF_143_OFFER_LIST<23> {};

// The offer ended; the offer id only when the notice is longer than its header (else 0, which
// never matches a held offer).
struct S_NTF_143_29 : S_NOTICE_BASE<143, 29>
{
    int32_t offerId;
    template <class V>
    void Fields(V& v)
    {
        if (v.More())
            v.I32(offerId);
    }
};

struct S_NTF_143_30 : S_NOTICE_BASE<143, 30>
{
    int32_t actorId;
    template <class V> void Fields(V& v) { v.I32(actorId); }
};
