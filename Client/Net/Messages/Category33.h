#pragma once
// Category 33: the seated objects (carriers of kinds 13 to 15): the requests that move the
// occupied object through its phases and leave it, their replies, and the object detail request
// and its reply.
#include "Client/Net/Messages/RecordCodec.h"

// Requests without fields: 7 and 12 (leave the object).
template <uint8_t I>
struct S_REQ_33_EMPTY : S_REQUEST_BASE<33, I>
{
    static constexpr int kBufferSize = 4;
    template <class V> void Fields(V&) {}
};
struct S_REQ_33_7 : S_REQ_33_EMPTY<7> {};
struct S_REQ_33_12 : S_REQ_33_EMPTY<12> {};

// Requests of one 32-bit value: 8 and 11.
template <uint8_t I>
struct S_REQ_33_VALUE : S_REQUEST_BASE<33, I>
{
    static constexpr int kBufferSize = 8;
    int32_t value;
    template <class V> void Fields(V& v) { v.I32(value); }
};
struct S_REQ_33_8 : S_REQ_33_VALUE<8> {};
struct S_REQ_33_11 : S_REQ_33_VALUE<11> {};

struct S_REQ_33_17 : S_REQUEST_BASE<33, 17>
{
    static constexpr int kBufferSize = 16;
    int32_t value1;
    int32_t value2;
    int32_t value3;
    template <class V> void Fields(V& v) { v.I32(value1); v.I32(value2); v.I32(value3); }
};

// The object's phase value (phase 2).
struct S_RES_33_7 : S_REPLY_BASE<33, 7>
{
    int32_t phaseValue;
    template <class V> void Fields(V& v) { v.I32(phaseValue); }
};

// A value and the phase value (phase 4).
struct S_RES_33_8 : S_REPLY_BASE<33, 8>
{
    int32_t value1;
    int32_t phaseValue;
    template <class V> void Fields(V& v) { v.I32(value1); v.I32(phaseValue); }
};

template <uint8_t I>
struct S_RES_33_STATUS : S_REPLY_BASE<33, I>
{
    template <class V> void Fields(V&) {}
};
struct S_RES_33_11 : S_RES_33_STATUS<11> {};
struct S_RES_33_12 : S_RES_33_STATUS<12> {};

// The point the object sets off to (thousandths), the time it takes (milliseconds) and the phase
// value (phase 4).
struct S_RES_33_17 : S_REPLY_BASE<33, 17>
{
    int32_t x, y, z;
    int32_t t;
    int32_t phaseValue;
    template <class V> void Fields(V& v) { v.I32(x); v.I32(y); v.I32(z); v.I32(t); v.I32(phaseValue); }
};

struct S_REQ_33_19 : S_REQUEST_BASE<33, 19>
{
    static constexpr int kBufferSize = 12;   // 12 bytes on the wire
    int32_t objectId;
    int32_t mask;    // the detail groups wanted

    template <class V>
    void Fields(V& v)
    {
        v.I32(objectId);
        v.I32(mask);
    }
};

// An object's details, selected by the flags word. The condition lists (bit 12) come before the
// relation code (bit 11) on the wire.
struct S_RES_33_19 : S_REPLY_BASE<33, 19>
{
    uint32_t flags;
    int32_t x, y, z;   // bit 0, thousandths
    uint8_t q1;   // bit 1 (heading)
    S_UTF8<33> name;   // bit 2
    int16_t r1, r2;   // bit 3
    uint8_t sideValue;   // bit 4 (variant)
    uint8_t q3;   // bit 5
    uint8_t mode;   // bit 6
    int32_t g1;   // bit 7
    int32_t g2;   // bit 8
    int32_t objectId;   // bit 9 (detail value)
    uint8_t marked;   // bit 10
    S_I16_ARRAY<30> conditionIds;   // bit 12
    S_I16_ARRAY<30> conditionValues;
    S_BYTES<30> conditionBytes;
    uint8_t relation;   // bit 11
    uint8_t seatMask;   // bit 13
    S_I32_ARRAY<10> occupants;
    int32_t phaseA, phaseB;   // bit 14
    uint8_t phase;
    uint8_t sideNumber;   // bit 15 (second variant)
    uint8_t q9;   // bit 16
    uint8_t q10, q11;   // always (q11: the marker byte)
    int16_t r3, r4;   // bit 6 with mode 1
    int32_t w1, w2, w3, w4, w5;   // bit 17

    bool Has(int bit) const { return (flags >> bit) & 1u; }

    template <class V>
    void Fields(V& v)
    {
        v.U32(flags);
        if (Has(0)) { v.I32(x); v.I32(y); v.I32(z); }
        if (Has(1)) v.U8(q1);
        if (Has(2)) v.Text(name);
        if (Has(3)) { v.I16(r1); v.I16(r2); }
        if (Has(4)) v.U8(sideValue);
        if (Has(5)) v.U8(q3);
        if (Has(6)) v.U8(mode);
        if (Has(7)) v.I32(g1);
        if (Has(8)) v.I32(g2);
        if (Has(9)) v.I32(objectId);
        if (Has(10)) v.U8(marked);
        if (Has(12)) { v.Array16(conditionIds); v.Array16(conditionValues); v.Bytes(conditionBytes); }
        if (Has(11)) v.U8(relation);
        if (Has(13)) { v.U8(seatMask); v.Array32(occupants); }
        if (Has(14)) { v.I32(phaseA); v.I32(phaseB); v.U8(phase); }
        if (Has(15)) v.U8(sideNumber);
        if (Has(16)) v.U8(q9);
        v.U8(q10);
        v.U8(q11);
        if (Has(6) && mode == 1) { v.I16(r3); v.I16(r4); }
        if (Has(17)) { v.I32(w1); v.I32(w2); v.I32(w3); v.I32(w4); v.I32(w5); }
    }
};
