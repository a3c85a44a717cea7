#pragma once
// Category 6: the queries of another actor's position and path, each naming the actor. The
// movement reports of the own player come with the player control.
#include "Client/Net/Messages/RecordCodec.h"

template <uint8_t I>
struct S_REQ_6_ACTOR_QUERY : S_REQUEST_BASE<6, I>
{
    static constexpr int kBufferSize = 8;   // 8 bytes on the wire
    int32_t actorId;

    template <class V>
    void Fields(V& v)
    {
        v.I32(actorId);
    }
};

using S_REQ_6_26 = S_REQ_6_ACTOR_QUERY<26>;    // relative position
using S_REQ_6_48 = S_REQ_6_ACTOR_QUERY<48>;    // absolute position
using S_REQ_6_128 = S_REQ_6_ACTOR_QUERY<128>;  // path

// The replies of category 6. All but three carry only the header; fields follow only with
// status 1.
template <uint8_t I>
struct S_RES_6_HEADER : S_REPLY_BASE<6, I>
{
    template <class V>
    void Fields(V&)
    {
    }
};

// Replies 28, 34 and 49: accepted and not read; nothing is delivered for them.
template <uint8_t I>
struct S_RES_6_UNREAD : S_REPLY_BASE<6, I>
{
    template <class V>
    void Fields(V&)
    {
    }
};

// Reply 6/26: an actor's position relative to its reference position, in whole units.
struct S_RES_6_26 : S_REPLY_BASE<6, 26>
{
    int16_t dx, dy, dz;
    uint8_t value1;   // heading

    template <class V>
    void Fields(V& v)
    {
        v.I16(dx);
        v.I16(dy);
        v.I16(dz);
        v.U8(value1);
    }
};

// Reply 6/48: an actor's absolute position, thousandths.
struct S_RES_6_48 : S_REPLY_BASE<6, 48>
{
    int32_t x, y, z;
    uint8_t value1;   // heading

    template <class V>
    void Fields(V& v)
    {
        v.I32(x);
        v.I32(y);
        v.I32(z);
        v.U8(value1);
    }
};

// Reply 6/128: up to five path points (index i of each array is point i), the two segments'
// curve flags, four curve values and the speed in tenths.
struct S_RES_6_128 : S_REPLY_BASE<6, 128>
{
    S_I32_ARRAY<5> x, y, z;
    uint8_t curveFlags;
    int16_t value1, value2, value3, value4;
    uint16_t speedTenths;

    template <class V>
    void Fields(V& v)
    {
        v.Array32(x);
        v.Array32(y);
        v.Array32(z);
        v.U8(curveFlags);
        v.I16(value1);
        v.I16(value2);
        v.I16(value3);
        v.I16(value4);
        v.U16(speedTenths);
    }
};

// The own player's movement requests. A direction is a heading byte, a distance the horizontal
// length of one step in whole units, dy the change of height since the last report; the kept
// heading is the one the player controller keeps, value1 and value2 what it computes for a step.
template <uint8_t I>
struct S_REQ_6_EMPTY : S_REQUEST_BASE<6, I>
{
    static constexpr int kBufferSize = 4;
    template <class V> void Fields(V&) {}
};
using S_REQ_6_3 = S_REQ_6_EMPTY<3>;
using S_REQ_6_10 = S_REQ_6_EMPTY<10>;
using S_REQ_6_12 = S_REQ_6_EMPTY<12>;
using S_REQ_6_13 = S_REQ_6_EMPTY<13>;
using S_REQ_6_34 = S_REQ_6_EMPTY<34>;
using S_REQ_6_36 = S_REQ_6_EMPTY<36>;
using S_REQ_6_37 = S_REQ_6_EMPTY<37>;
using S_REQ_6_38 = S_REQ_6_EMPTY<38>;
using S_REQ_6_39 = S_REQ_6_EMPTY<39>;
using S_REQ_6_40 = S_REQ_6_EMPTY<40>;

struct S_REQ_6_1 : S_REQUEST_BASE<6, 1>
{
    static constexpr int kBufferSize = 5;
    uint8_t heading;
    template <class V> void Fields(V& v) { v.U8(heading); }
};

// 14: the ground-snapped position (value1 is not filled by the sender and goes out as 0); 22 the
// position and heading.
template <uint8_t I>
struct S_REQ_6_POSITION : S_REQUEST_BASE<6, I>
{
    static constexpr int kBufferSize = 21;
    int32_t value1;
    int32_t x, y, z;
    uint8_t heading;
    template <class V>
    void Fields(V& v)
    {
        if (I == 14)
            v.I32(value1);
        v.I32(x); v.I32(y); v.I32(z); v.U8(heading);
    }
};
using S_REQ_6_14 = S_REQ_6_POSITION<14>;
using S_REQ_6_22 = S_REQ_6_POSITION<22>;

// Single steps 15, 16, 18, 19 and 20: which optional fields a form carries is fixed by its id.
template <uint8_t I>
struct S_REQ_6_STEP : S_REQUEST_BASE<6, I>
{
    static constexpr bool kHeading = I == 18 || I == 19 || I == 20;
    static constexpr bool kKept = I != 18;
    static constexpr bool kValue2 = I == 16 || I == 20;
    static constexpr bool kValue1 = I != 18;
    static constexpr int kBufferSize = 16;
    uint8_t direction;
    int16_t distance;
    uint8_t heading;
    uint8_t keptHeading;
    uint8_t value2;
    int16_t value1;
    int16_t dy;
    template <class V>
    void Fields(V& v)
    {
        v.U8(direction);
        v.I16(distance);
        if (kHeading) v.U8(heading);
        if (kKept) v.U8(keptHeading);
        if (kValue2) v.U8(value2);
        if (kValue1) v.I16(value1);
        v.I16(dy);
    }
};
using S_REQ_6_15 = S_REQ_6_STEP<15>;
using S_REQ_6_16 = S_REQ_6_STEP<16>;
using S_REQ_6_18 = S_REQ_6_STEP<18>;
using S_REQ_6_19 = S_REQ_6_STEP<19>;
using S_REQ_6_20 = S_REQ_6_STEP<20>;

struct S_REQ_6_17 : S_REQUEST_BASE<6, 17>
{
    static constexpr int kBufferSize = 6;
    int16_t dy;
    template <class V> void Fields(V& v) { v.I16(dy); }
};

// 21 a move toward another actor, 41 toward a ground point.
struct S_REQ_6_21 : S_REQUEST_BASE<6, 21>
{
    static constexpr int kBufferSize = 24;
    int32_t actorId;
    int16_t value1, value2;
    int32_t x, z;
    uint8_t flag;
    template <class V> void Fields(V& v) { v.I32(actorId); v.I16(value1); v.I16(value2); v.I32(x); v.I32(z); v.U8(flag); }
};

struct S_REQ_6_41 : S_REQUEST_BASE<6, 41>
{
    static constexpr int kBufferSize = 32;
    int32_t x, y, z;
    int16_t value1, value2;
    int32_t x2, z2;
    uint8_t flag;
    template <class V>
    void Fields(V& v)
    {
        v.I32(x); v.I32(y); v.I32(z); v.I16(value1); v.I16(value2); v.I32(x2); v.I32(z2); v.U8(flag);
    }
};

// Walks 42, 43, 45, 46 and 47: at most ten steps, directions in the byte string and distances in
// the array, both with the same count.
template <uint8_t I>
struct S_REQ_6_WALK : S_REQUEST_BASE<6, I>
{
    static constexpr int kMaxSteps = 10;
    static constexpr bool kHeading = I == 45 || I == 46 || I == 47;
    static constexpr bool kKept = I != 45;
    static constexpr bool kValue2 = I == 43 || I == 47;
    static constexpr bool kValue1 = I != 45;
    static constexpr int kBufferSize = 48;
    S_BYTES<kMaxSteps> directions;
    S_I16_ARRAY<kMaxSteps> distances;
    uint8_t heading;
    uint8_t keptHeading;
    uint8_t value2;
    int16_t value1;
    int16_t dy;
    template <class V>
    void Fields(V& v)
    {
        v.Bytes(directions);
        v.Array16(distances);
        if (kHeading) v.U8(heading);
        if (kKept) v.U8(keptHeading);
        if (kValue2) v.U8(value2);
        if (kValue1) v.I16(value1);
        v.I16(dy);
    }
};
using S_REQ_6_42 = S_REQ_6_WALK<42>;
using S_REQ_6_43 = S_REQ_6_WALK<43>;
using S_REQ_6_45 = S_REQ_6_WALK<45>;
using S_REQ_6_46 = S_REQ_6_WALK<46>;
using S_REQ_6_47 = S_REQ_6_WALK<47>;

// A link of the own player to an object (mode, value), or its end (both 0).
struct S_REQ_6_49 : S_REQUEST_BASE<6, 49>
{
    static constexpr int kBufferSize = 9;
    uint8_t mode;
    int32_t value;
    template <class V> void Fields(V& v) { v.U8(mode); v.I32(value); }
};
