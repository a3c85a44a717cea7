#pragma once
// Category 13: the client's friend-list requests and the server's replies. Requests invite a
// character (by actor id or by name), withdraw the invitation, answer one received, remove a
// friend, move one into a group, rename groups and load the list in passes (the ids, then names
// and details by 10, then online states by 20, and the group names).
#include "Client/Net/Messages/RecordCodec.h"

// A friend's name or a group name on the wire.
using S_FRIEND_NAME_TEXT = S_UTF8<33>;

struct S_REQ_13_1 : S_REQUEST_BASE<13, 1>
{
    static constexpr int kBufferSize = 8;
    int32_t actorId;
    template <class V> void Fields(V& v) { v.I32(actorId); }
};

struct S_REQ_13_2 : S_REQUEST_BASE<13, 2>
{
    static constexpr int kBufferSize = 48;
    S_FRIEND_NAME_TEXT name;
    template <class V> void Fields(V& v) { v.Text(name); }
};

template <uint8_t I>
struct S_REQ_13_EMPTY : S_REQUEST_BASE<13, I>
{
    static constexpr int kBufferSize = 4;
    template <class V> void Fields(V&) {}
};

struct S_REQ_13_3 : S_REQ_13_EMPTY<3> {};
struct S_REQ_13_5 : S_REQ_13_EMPTY<5> {};
struct S_REQ_13_11 : S_REQ_13_EMPTY<11> {};
struct S_REQ_13_14 : S_REQ_13_EMPTY<14> {};

struct S_REQ_13_4 : S_REQUEST_BASE<13, 4>
{
    static constexpr int kBufferSize = 5;
    uint8_t answer;
    template <class V> void Fields(V& v) { v.U8(answer); }
};

struct S_REQ_13_6 : S_REQUEST_BASE<13, 6>
{
    static constexpr int kBufferSize = 8;
    int32_t friendId;
    template <class V> void Fields(V& v) { v.I32(friendId); }
};

struct S_REQ_13_7 : S_REQUEST_BASE<13, 7>
{
    static constexpr int kBufferSize = 9;
    uint8_t group;
    int32_t friendId;
    template <class V> void Fields(V& v) { v.U8(group); v.I32(friendId); }
};

// One group rename: the group and its new name.
struct S_FRIEND_GROUP_RENAME
{
    uint8_t group;
    S_FRIEND_NAME_TEXT name;
    template <class V> void Fields(V& v) { v.U8(group); v.Text(name); }
};

struct S_REQ_13_8 : S_REQUEST_BASE<13, 8>
{
    static constexpr int kMaxEntries = 4;
    static constexpr int kBufferSize = 8 + kMaxEntries * 40;
    int32_t count;
    S_FRIEND_GROUP_RENAME entries[kMaxEntries];
    template <class V> void Fields(V& v)
    {
        v.Group(count, entries, [](auto& f, S_FRIEND_GROUP_RENAME& e) { e.Fields(f); });
    }
};

struct S_REQ_13_12 : S_REQUEST_BASE<13, 12>
{
    static constexpr int kBufferSize = 4 + 5 + 10 * 4;
    S_I32_ARRAY<10> ids;
    template <class V> void Fields(V& v) { v.Array32(ids); }
};

struct S_REQ_13_13 : S_REQUEST_BASE<13, 13>
{
    static constexpr int kBufferSize = 4 + 5 + 20 * 4;
    S_I32_ARRAY<20> ids;
    template <class V> void Fields(V& v) { v.Array32(ids); }
};

// ---- replies

template <uint8_t I>
struct S_RES_13_STATUS : S_REPLY_BASE<13, I>
{
    template <class V> void Fields(V&) {}
};

struct S_RES_13_1 : S_RES_13_STATUS<1> {};
struct S_RES_13_3 : S_RES_13_STATUS<3> {};
struct S_RES_13_4 : S_RES_13_STATUS<4> {};
struct S_RES_13_6 : S_RES_13_STATUS<6> {};
struct S_RES_13_7 : S_RES_13_STATUS<7> {};
struct S_RES_13_8 : S_RES_13_STATUS<8> {};

struct S_RES_13_2 : S_REPLY_BASE<13, 2>
{
    int32_t friendId;
    template <class V> void Fields(V& v) { v.I32(friendId); }
};

// The values that follow an online byte of 1.
struct S_FRIEND_ONLINE_VALUES
{
    int32_t value1;
    uint8_t value3;
    uint8_t value2;
    template <class V> void Fields(V& v) { v.I32(value1); v.U8(value3); v.U8(value2); }
};

struct S_RES_13_5 : S_REPLY_BASE<13, 5>
{
    uint8_t online;
    int32_t value1;
    uint8_t value2;
    uint8_t value3;
    template <class V> void Fields(V& v)
    {
        v.U8(online);
        if (online == 1) {
            v.I32(value1);
            v.U8(value2);
            v.U8(value3);
        }
    }
};

struct S_RES_13_11 : S_REPLY_BASE<13, 11>
{
    S_I32_ARRAY<100> ids;
    template <class V> void Fields(V& v) { v.Array32(ids); }
};

struct S_FRIEND_DETAIL
{
    int32_t friendId;
    uint8_t online;
    uint8_t group;
    S_FRIEND_ONLINE_VALUES values;
    S_FRIEND_NAME_TEXT name;
    template <class V> void Fields(V& v)
    {
        v.I32(friendId);
        v.U8(online);
        v.U8(group);
        if (online == 1)
            values.Fields(v);
        v.Text(name);
    }
};

// A count above 10 is refused by the decoder (-2), as every group beyond its capacity.
struct S_RES_13_12 : S_REPLY_BASE<13, 12>
{
    static constexpr int kCapacity = 10;
    int32_t count;
    S_FRIEND_DETAIL entries[kCapacity];
    template <class V> void Fields(V& v)
    {
        v.Group(count, entries, [](auto& f, S_FRIEND_DETAIL& e) { e.Fields(f); });
    }
};

struct S_FRIEND_STATUS
{
    int32_t friendId;
    uint8_t online;
    S_FRIEND_ONLINE_VALUES values;
    template <class V> void Fields(V& v)
    {
        v.I32(friendId);
        v.U8(online);
        if (online == 1)
            values.Fields(v);
    }
};

struct S_RES_13_13 : S_REPLY_BASE<13, 13>
{
    static constexpr int kCapacity = 20;
    int32_t count;
    S_FRIEND_STATUS entries[kCapacity];
    template <class V> void Fields(V& v)
    {
        v.Group(count, entries, [](auto& f, S_FRIEND_STATUS& e) { e.Fields(f); });
    }
};

struct S_FRIEND_GROUP_NAME
{
    S_FRIEND_NAME_TEXT name;
};

struct S_RES_13_14 : S_REPLY_BASE<13, 14>
{
    static constexpr int kCapacity = 5;
    int32_t count;
    S_FRIEND_GROUP_NAME entries[kCapacity];
    template <class V> void Fields(V& v)
    {
        v.Group(count, entries, [](auto& f, S_FRIEND_GROUP_NAME& e) { f.Text(e.name); });
    }
};
