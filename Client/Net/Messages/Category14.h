#pragma once
// Category 14: the client's ignore-list requests (fetch the list, add a character by id or by
// name, remove one, change an entry's value byte) and the server's replies. There is no notice
// category: the list changes only through replies.
#include "Client/Net/Messages/RecordCodec.h"

// A character's name on the wire.
using S_IGNORE_NAME_TEXT = S_UTF8<33>;

// One listed character as it travels: id, name, value byte.
struct S_IGNORE_LISTED
{
    int32_t characterId;
    S_IGNORE_NAME_TEXT name;
    uint8_t value;
    template <class V> void Fields(V& v) { v.I32(characterId); v.Text(name); v.U8(value); }
};

struct S_REQ_14_1 : S_REQUEST_BASE<14, 1>
{
    static constexpr int kBufferSize = 4;
    template <class V> void Fields(V&) {}
};

// Requests 2 and 5 carry a character id and a value byte.
template <uint8_t I>
struct S_REQ_14_ID_VALUE : S_REQUEST_BASE<14, I>
{
    static constexpr int kBufferSize = 12;
    int32_t characterId;
    uint8_t value;
    template <class V> void Fields(V& v) { v.I32(characterId); v.U8(value); }
};

struct S_REQ_14_2 : S_REQ_14_ID_VALUE<2> {};
struct S_REQ_14_5 : S_REQ_14_ID_VALUE<5> {};

struct S_REQ_14_3 : S_REQUEST_BASE<14, 3>
{
    static constexpr int kBufferSize = 76;
    S_IGNORE_NAME_TEXT name;
    uint8_t value;
    template <class V> void Fields(V& v) { v.Text(name); v.U8(value); }
};

struct S_REQ_14_4 : S_REQUEST_BASE<14, 4>
{
    static constexpr int kBufferSize = 8;
    int32_t characterId;
    template <class V> void Fields(V& v) { v.I32(characterId); }
};

// ---- replies

// The list holds at most 50 characters. A longer list keeps its first 50: the entries past them
// are read and dropped, and the count becomes the entries kept. A negative count refuses the
// record (-2), so it cannot pass for an empty list and wipe the one shown.
struct S_RES_14_1 : S_REPLY_BASE<14, 1>
{
    static constexpr int kCapacity = 50;
    int32_t count;
    S_IGNORE_LISTED entries[kCapacity];
    template <class V> void Fields(V& v)
    {
        v.GroupKeepingFirst(count, entries, [](auto& f, S_IGNORE_LISTED& e) { e.Fields(f); });
    }
};

// Replies 2, 3 and 5 carry one listed character.
template <uint8_t I>
struct S_RES_14_LISTED : S_REPLY_BASE<14, I>
{
    S_IGNORE_LISTED entry;
    template <class V> void Fields(V& v) { entry.Fields(v); }
};

struct S_RES_14_2 : S_RES_14_LISTED<2> {};
struct S_RES_14_3 : S_RES_14_LISTED<3> {};
struct S_RES_14_5 : S_RES_14_LISTED<5> {};

struct S_RES_14_4 : S_REPLY_BASE<14, 4>
{
    int32_t characterId;
    template <class V> void Fields(V& v) { v.I32(characterId); }
};
