#pragma once
// Category 30: the requests of the match feature (the open area, the side values, the entry
// details) and their replies. The notices of the feature are category 152.
#include "Client/Net/Messages/RecordCodec.h"

// The area key of the area to open.
struct S_REQ_30_1 : S_REQUEST_BASE<30, 1>
{
    static constexpr int kBufferSize = 6;
    int16_t areaKey;
    template <class V> void Fields(V& v) { v.I16(areaKey); }
};

// Requests without fields: the header alone.
template <uint8_t I>
struct S_REQ_30_EMPTY : S_REQUEST_BASE<30, I>
{
    static constexpr int kBufferSize = 4;
    template <class V> void Fields(V&) {}
};
struct S_REQ_30_2 : S_REQ_30_EMPTY<2> {};
struct S_REQ_30_3 : S_REQ_30_EMPTY<3> {};
struct S_REQ_30_7 : S_REQ_30_EMPTY<7> {};
struct S_REQ_30_18 : S_REQ_30_EMPTY<18> {};
struct S_REQ_30_22 : S_REQ_30_EMPTY<22> {};

// Requests of one 32-bit value (25: the entry id).
template <uint8_t I>
struct S_REQ_30_VALUE : S_REQUEST_BASE<30, I>
{
    static constexpr int kBufferSize = 8;
    int32_t value;
    template <class V> void Fields(V& v) { v.I32(value); }
};
struct S_REQ_30_5 : S_REQ_30_VALUE<5> {};
struct S_REQ_30_6 : S_REQ_30_VALUE<6> {};
struct S_REQ_30_25 : S_REQ_30_VALUE<25> {};
struct S_REQ_30_26 : S_REQ_30_VALUE<26> {};

// The opened area: width and depth (unsigned) and the two values the area's drawing takes.
struct S_RES_30_1 : S_REPLY_BASE<30, 1>
{
    uint16_t width;
    uint16_t depth;
    int16_t value3;
    int16_t value4;
    template <class V> void Fields(V& v) { v.U16(width); v.U16(depth); v.I16(value3); v.I16(value4); }
};

template <uint8_t I>
struct S_RES_30_STATUS : S_REPLY_BASE<30, I>
{
    template <class V> void Fields(V&) {}
};
struct S_RES_30_2 : S_RES_30_STATUS<2> {};
struct S_RES_30_5 : S_RES_30_STATUS<5> {};
struct S_RES_30_6 : S_RES_30_STATUS<6> {};
struct S_RES_30_18 : S_RES_30_STATUS<18> {};
struct S_RES_30_22 : S_RES_30_STATUS<22> {};
struct S_RES_30_26 : S_RES_30_STATUS<26> {};

// The closing value.
struct S_RES_30_3 : S_REPLY_BASE<30, 3>
{
    int32_t value;
    template <class V> void Fields(V& v) { v.I32(value); }
};

struct S_RES_30_7 : S_REPLY_BASE<30, 7>
{
    int32_t value1;
    int32_t pair1;
    int32_t pair2;
    template <class V> void Fields(V& v) { v.I32(value1); v.I32(pair1); v.I32(pair2); }
};

// An entry's details, in the order the entry's detail block keeps them.
struct S_RES_30_25 : S_REPLY_BASE<30, 25>
{
    uint8_t entryState;
    int16_t d1, d2, d3, d4;
    uint8_t t1, t2, t3, t4, t5, t6;
    int16_t d5, d6, d7, d8;
    S_UTF8<61> name;
    uint8_t e1, e2, e3;
    template <class V>
    void Fields(V& v)
    {
        v.U8(entryState);
        v.I16(d1); v.I16(d2); v.I16(d3); v.I16(d4);
        v.U8(t1); v.U8(t2); v.U8(t3); v.U8(t4); v.U8(t5); v.U8(t6);
        v.I16(d5); v.I16(d6); v.I16(d7); v.I16(d8);
        v.Text(name);
        v.U8(e1); v.U8(e2); v.U8(e3);
    }
};
