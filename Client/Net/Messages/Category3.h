#pragma once
// Category 3: chat lines the user sends, and their status-only replies.
#include "Client/Net/Messages/RecordCodec.h"

// Requests that carry one chat text.
template <uint8_t I>
struct S_REQ_3_TEXT : S_REQUEST_BASE<3, I>
{
    static constexpr int kBufferSize = 2060;
    S_UTF8<1025> text;
    template <class V> void Fields(V& v) { v.Text(text); }
};

struct S_REQ_3_1 : S_REQ_3_TEXT<1> {};
struct S_REQ_3_2 : S_REQ_3_TEXT<2> {};
struct S_REQ_3_5 : S_REQ_3_TEXT<5> {};
struct S_REQ_3_6 : S_REQ_3_TEXT<6> {};
struct S_REQ_3_7 : S_REQ_3_TEXT<7> {};
struct S_REQ_3_8 : S_REQ_3_TEXT<8> {};
struct S_REQ_3_9 : S_REQ_3_TEXT<9> {};
struct S_REQ_3_12 : S_REQ_3_TEXT<12> {};

// A line to one actor by id.
struct S_REQ_3_3 : S_REQUEST_BASE<3, 3>
{
    static constexpr int kBufferSize = 2064;
    int32_t targetActorId;
    S_UTF8<1025> text;
    template <class V> void Fields(V& v) { v.I32(targetActorId); v.Text(text); }
};

// A line to a character by name.
struct S_REQ_3_4 : S_REQUEST_BASE<3, 4>
{
    static constexpr int kBufferSize = 2132;
    S_UTF8<33> targetName;
    S_UTF8<1025> text;
    template <class V> void Fields(V& v) { v.Text(targetName); v.Text(text); }
};

// Every reply of the category is serial and status only.
template <uint8_t I>
struct S_RES_3_STATUS : S_REPLY_BASE<3, I>
{
    template <class V> void Fields(V&) {}
};

struct S_RES_3_1 : S_RES_3_STATUS<1> {};
struct S_RES_3_2 : S_RES_3_STATUS<2> {};
struct S_RES_3_3 : S_RES_3_STATUS<3> {};
struct S_RES_3_4 : S_RES_3_STATUS<4> {};
struct S_RES_3_5 : S_RES_3_STATUS<5> {};
struct S_RES_3_6 : S_RES_3_STATUS<6> {};
struct S_RES_3_7 : S_RES_3_STATUS<7> {};
struct S_RES_3_8 : S_RES_3_STATUS<8> {};
struct S_RES_3_9 : S_RES_3_STATUS<9> {};
struct S_RES_3_10 : S_RES_3_STATUS<10> {};
struct S_RES_3_12 : S_RES_3_STATUS<12> {};
