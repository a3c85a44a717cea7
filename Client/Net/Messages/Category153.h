#pragma once
// Category 153: actors registered under an index (1) and removed (2), both only as packed-run
// items, the lists of actors shown (3) and hidden (4), an actor's flag value (5), an object's
// state (6), the seated objects' seats and phases (8 to 17) and an actor's side (18).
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

// An actor's flag value: the flag is set and the value taken.
struct S_NTF_153_5 : S_NOTICE_BASE<153, 5>
{
    int32_t actorId;
    int32_t value;
    template <class V> void Fields(V& v) { v.I32(actorId); v.I32(value); }
};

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

// A seated object enters phase 4 with the phase value.
struct S_NTF_153_8 : S_NOTICE_BASE<153, 8>
{
    int32_t objectId;
    int32_t value1;
    int32_t value2;
    int32_t phaseValue;
    template <class V> void Fields(V& v) { v.I32(objectId); v.I32(value1); v.I32(value2); v.I32(phaseValue); }
};

// The own player takes a seat of an object; the times and value4 only when bytes remain.
struct S_NTF_153_9 : S_NOTICE_BASE<153, 9>
{
    int32_t objectId;
    int32_t value1;
    int32_t value2;
    uint8_t slot;
    uint8_t seat;
    int16_t value3;
    int32_t time1;
    int32_t time2;
    uint8_t value4;
    template <class V>
    void Fields(V& v)
    {
        v.I32(objectId);
        v.I32(value1);
        v.I32(value2);
        v.U8(slot);
        v.U8(seat);
        v.I16(value3);
        if (v.More()) {
            v.I32(time1);
            v.I32(time2);
            v.U8(value4);
        }
    }
};

// Another actor takes a seat of an object.
struct S_NTF_153_10 : S_NOTICE_BASE<153, 10>
{
    int32_t objectId;
    int32_t actorId;
    uint8_t seat;
    template <class V> void Fields(V& v) { v.I32(objectId); v.I32(actorId); v.U8(seat); }
};

// The occupant the own player's object now follows.
struct S_NTF_153_11 : S_NOTICE_BASE<153, 11>
{
    int32_t occupantId;
    template <class V> void Fields(V& v) { v.I32(occupantId); }
};

// An actor leaves its seat of an object.
struct S_NTF_153_12 : S_NOTICE_BASE<153, 12>
{
    int32_t objectId;
    int32_t actorId;
    int32_t value1;
    int32_t value2;
    int32_t value3;
    uint8_t value4;
    template <class V>
    void Fields(V& v)
    {
        v.I32(objectId);
        v.I32(actorId);
        v.I32(value1);
        v.I32(value2);
        v.I32(value3);
        v.U8(value4);
    }
};

// An object enters phase 2 with the phase value.
struct S_NTF_153_13 : S_NOTICE_BASE<153, 13>
{
    int32_t objectId;
    int32_t phaseValue;
    template <class V> void Fields(V& v) { v.I32(objectId); v.I32(phaseValue); }
};

// An object enters phase 3 (14) or phase 1 (15).
template <uint8_t I>
struct S_NTF_153_OBJECT : S_NOTICE_BASE<153, I>
{
    int32_t objectId;
    template <class V> void Fields(V& v) { v.I32(objectId); }
};
struct S_NTF_153_14 : S_NTF_153_OBJECT<14> {};
struct S_NTF_153_15 : S_NTF_153_OBJECT<15> {};

// Two values for the effect that marks a hit by an object.
struct S_NTF_153_16 : S_NOTICE_BASE<153, 16>
{
    int32_t value1;
    int32_t value2;
    template <class V> void Fields(V& v) { v.I32(value1); v.I32(value2); }
};

// An object sets off to a point (thousandths) in t milliseconds and enters phase 4.
struct S_NTF_153_17 : S_NOTICE_BASE<153, 17>
{
    int32_t objectId;
    int32_t x, y, z;
    int32_t t;
    int32_t phaseValue;
    template <class V>
    void Fields(V& v)
    {
        v.I32(objectId);
        v.I32(x);
        v.I32(y);
        v.I32(z);
        v.I32(t);
        v.I32(phaseValue);
    }
};
