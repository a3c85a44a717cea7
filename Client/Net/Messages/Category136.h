#pragma once
// Category 136: the clan notices: the founding offer and its cost, the clan's state code, a new
// head, an invitation, a name with a code, rank changes, members who left, were removed or
// joined, and a name the clan windows show.
#include "Client/Net/Messages/RecordCodec.h"

// Notices with one 32-bit value: a value (2), the new head (4), the member who left (10) or was
// removed (11).
template <uint8_t I>
struct S_NTF_136_I32 : S_NOTICE_BASE<136, I>
{
    int32_t value;
    template <class V> void Fields(V& v) { v.I32(value); }
};

struct S_NTF_136_2 : S_NTF_136_I32<2> {};
struct S_NTF_136_4 : S_NTF_136_I32<4> {};
struct S_NTF_136_10 : S_NTF_136_I32<10> {};
struct S_NTF_136_11 : S_NTF_136_I32<11> {};

// The clan's state code (1: the clan was dissolved).
struct S_NTF_136_3 : S_NOTICE_BASE<136, 3>
{
    int16_t code;
    template <class V> void Fields(V& v) { v.I16(code); }
};

// An invitation: the inviter's name and the clan's name.
struct S_NTF_136_5 : S_NOTICE_BASE<136, 5>
{
    S_UTF8<33> inviterName;
    S_UTF8<41> clanName;
    template <class V> void Fields(V& v) { v.Text(inviterName); v.Text(clanName); }
};

// A name and a code.
struct S_NTF_136_6 : S_NOTICE_BASE<136, 6>
{
    S_UTF8<33> name;
    uint8_t code;
    template <class V> void Fields(V& v) { v.Text(name); v.U8(code); }
};

// A member's new rank: raised (8) or lowered (9).
template <uint8_t I>
struct S_NTF_136_RANK : S_NOTICE_BASE<136, I>
{
    int32_t memberId;
    uint8_t rank;
    template <class V> void Fields(V& v) { v.I32(memberId); v.U8(rank); }
};

struct S_NTF_136_8 : S_NTF_136_RANK<8> {};
struct S_NTF_136_9 : S_NTF_136_RANK<9> {};

// The founding offer: its value (sent back with requests 9/1 and 9/2) and the cost.
struct S_NTF_136_12 : S_NOTICE_BASE<136, 12>
{
    int32_t value1;
    int32_t cost;
    template <class V> void Fields(V& v) { v.I32(value1); v.I32(cost); }
};

// A member joined.
struct S_NTF_136_13 : S_NOTICE_BASE<136, 13>
{
    int32_t memberId;
    int32_t value1;
    uint8_t value2;
    S_UTF8<33> name;
    uint8_t memberStatus;   // 2 counts the member as online
    template <class V>
    void Fields(V& v) { v.I32(memberId); v.I32(value1); v.U8(value2); v.Text(name); v.U8(memberStatus); }
};

// A name the clan windows show.
struct S_NTF_136_36 : S_NOTICE_BASE<136, 36>
{
    S_UTF8<33> name;
    template <class V> void Fields(V& v) { v.Text(name); }
};
