#pragma once
// Category 153: actors registered under an index (1) and removed (2), both only as packed-run
// items, the lists of actors shown (3) and hidden (4), an object's state (6) and an actor's side (18).
#include "Client/Net/Messages/RecordCodec.h"

struct S_NTF_153_1 : S_NOTICE_BASE<153, 1>
{
    int32_t actorId;
    int16_t index;
    template <class V> void Fields(V& v) { v.I32(actorId); v.I16(index); }
};

struct S_NTF_153_2 : S_NOTICE_BASE<153, 2>
{
    int32_t actorId;
    template <class V> void Fields(V& v) { v.I32(actorId); }
};

template <uint8_t I>
struct S_NTF_153_ID_LIST : S_NOTICE_BASE<153, I>
{
    S_I32_ARRAY<4000> actorIds;
    template <class V> void Fields(V& v) { v.Array32(actorIds); }
};
using S_NTF_153_3 = S_NTF_153_ID_LIST<3>;
using S_NTF_153_4 = S_NTF_153_ID_LIST<4>;

// An object actor's new state and variant.
struct S_NTF_153_6 : S_NOTICE_BASE<153, 6>
{
    int32_t actorId;
    uint8_t state;
    uint8_t variant;
    template <class V> void Fields(V& v) { v.I32(actorId); v.U8(state); v.U8(variant); }
};

// An actor's side value and relation code; its side number only when bytes remain.
struct S_NTF_153_18 : S_NOTICE_BASE<153, 18>
{
    int32_t actorId;
    uint8_t sideValue;
    uint8_t relation;
    uint8_t sideNumber;
    template <class V>
    void Fields(V& v)
    {
        v.I32(actorId);
        v.U8(sideValue);
        v.U8(relation);
        if (v.More())
            v.U8(sideNumber);
    }
};
