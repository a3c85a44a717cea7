#pragma once
// Category 140: the server's friend-list notices: an invitation received (from a character in
// view or by name) or withdrawn, the answer to the client's own invitation, a friend removing the
// client, and friends going offline or coming online.
#include "Client/Net/Messages/Category13.h"

struct S_NTF_140_1 : S_NOTICE_BASE<140, 1>
{
    int32_t actorId;
    template <class V> void Fields(V& v) { v.I32(actorId); }
};

struct S_NTF_140_2 : S_NOTICE_BASE<140, 2>
{
    int32_t inviterId;
    S_FRIEND_NAME_TEXT name;
    template <class V> void Fields(V& v) { v.I32(inviterId); v.Text(name); }
};

struct S_NTF_140_3 : S_NOTICE_BASE<140, 3>
{
    template <class V> void Fields(V&) {}
};

struct S_NTF_140_4 : S_NOTICE_BASE<140, 4>
{
    uint8_t answer;
    template <class V> void Fields(V& v) { v.U8(answer); }
};

struct S_NTF_140_5 : S_NOTICE_BASE<140, 5>
{
    int32_t value1;
    uint8_t value2;
    uint8_t value3;
    uint8_t online;
    template <class V> void Fields(V& v) { v.I32(value1); v.U8(value2); v.U8(value3); v.U8(online); }
};

// 6, 9: a friend id alone.
template <uint8_t I>
struct S_NTF_140_FRIEND : S_NOTICE_BASE<140, I>
{
    int32_t friendId;
    template <class V> void Fields(V& v) { v.I32(friendId); }
};

struct S_NTF_140_6 : S_NTF_140_FRIEND<6> {};
struct S_NTF_140_9 : S_NTF_140_FRIEND<9> {};

struct S_NTF_140_10 : S_NOTICE_BASE<140, 10>
{
    int32_t friendId;
    int32_t value1;
    uint8_t value3;
    template <class V> void Fields(V& v) { v.I32(friendId); v.I32(value1); v.U8(value3); }
};
