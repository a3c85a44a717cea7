#pragma once
// Category 16: five requests (a value with two long texts, a long text, a short text and two
// without fields) and their replies; the client keeps their outcome in its category-16 state.
#include "Client/Net/Messages/RecordCodec.h"

// A value and two texts of up to 4096 bytes.
struct S_REQ_16_1 : S_REQUEST_BASE<16, 1>
{
    static constexpr int kBufferSize = 16400;
    int32_t value1;
    S_UTF8<4096> text1;
    S_UTF8<4096> text2;
    template <class V> void Fields(V& v) { v.I32(value1); v.Text(text1); v.Text(text2); }
};

// Requests without fields: the header alone.
template <uint8_t I>
struct S_REQ_16_EMPTY : S_REQUEST_BASE<16, I>
{
    static constexpr int kBufferSize = 4;
    template <class V> void Fields(V&) {}
};

struct S_REQ_16_2 : S_REQ_16_EMPTY<2> {};
struct S_REQ_16_4 : S_REQ_16_EMPTY<4> {};

struct S_REQ_16_3 : S_REQUEST_BASE<16, 3>
{
    static constexpr int kBufferSize = 8200;
    S_UTF8<4096> text;
    template <class V> void Fields(V& v) { v.Text(text); }
};

struct S_REQ_16_5 : S_REQUEST_BASE<16, 5>
{
    static constexpr int kBufferSize = 1032;
    S_UTF8<512> text;
    template <class V> void Fields(V& v) { v.Text(text); }
};

// Three values and a text.
struct S_RES_16_1 : S_REPLY_BASE<16, 1>
{
    int32_t value1;
    int32_t value2;
    int32_t value3;
    S_UTF8<512> text;
    template <class V> void Fields(V& v) { v.I32(value1); v.I32(value2); v.I32(value3); v.Text(text); }
};

template <uint8_t I>
struct S_RES_16_STATUS : S_REPLY_BASE<16, I>
{
    template <class V> void Fields(V&) {}
};

struct S_RES_16_2 : S_RES_16_STATUS<2> {};
struct S_RES_16_3 : S_RES_16_STATUS<3> {};
struct S_RES_16_5 : S_RES_16_STATUS<5> {};

struct S_RES_16_4 : S_REPLY_BASE<16, 4>
{
    int32_t value;
    template <class V> void Fields(V& v) { v.I32(value); }
};
