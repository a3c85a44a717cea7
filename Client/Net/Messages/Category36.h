#pragma once
// Category 36: the own clan's relation with another clan: the client asks for the overview, sets
// or clears the relation text, asks for the relation, for the list of clans with a relation and
// their summaries ten at a time, declares a relation by clan id or by name, and ends or answers
// one. The server's unasked changes come as notices of category 155.
#include "Client/Net/Messages/RecordCodec.h"

constexpr int kRelationTextBytes = 81;
constexpr int kRelationClanNameBytes = 41;
constexpr int kRelationListIds = 100;
constexpr int kRelationPageIds = 10;

using S_RELATION_TEXT = S_UTF8<kRelationTextBytes>;
using S_RELATION_CLAN_NAME = S_UTF8<kRelationClanNameBytes>;

// ---- requests

// Requests with nothing after the serial.
template <uint8_t I>
struct S_REQ_36_EMPTY : S_REQUEST_BASE<36, I>
{
    static constexpr int kBufferSize = 4;
    template <class V> void Fields(V&) {}
};

struct S_REQ_36_1 : S_REQ_36_EMPTY<1> {};
struct S_REQ_36_4 : S_REQ_36_EMPTY<4> {};
struct S_REQ_36_5 : S_REQ_36_EMPTY<5> {};
struct S_REQ_36_7 : S_REQ_36_EMPTY<7> {};
struct S_REQ_36_13 : S_REQ_36_EMPTY<13> {};
struct S_REQ_36_18 : S_REQ_36_EMPTY<18> {};
struct S_REQ_36_19 : S_REQ_36_EMPTY<19> {};

// The relation text.
struct S_REQ_36_3 : S_REQUEST_BASE<36, 3>
{
    static constexpr int kBufferSize = 172;
    S_RELATION_TEXT name;
    template <class V> void Fields(V& v) { v.Text(name); }
};

// Asks for the ids of the clans with a relation.
struct S_REQ_36_9 : S_REQUEST_BASE<36, 9>
{
    static constexpr int kBufferSize = 6;
    uint8_t value1;
    template <class V> void Fields(V& v) { v.U8(value1); }
};

// Asks for the summaries of up to ten clans.
struct S_REQ_36_10 : S_REQUEST_BASE<36, 10>
{
    static constexpr int kBufferSize = 88;
    S_I32_ARRAY<kRelationPageIds> clanIds;
    template <class V> void Fields(V& v) { v.Array32(clanIds); }
};

// Declares a relation with a clan named by its id.
struct S_REQ_36_11 : S_REQUEST_BASE<36, 11>
{
    static constexpr int kBufferSize = 16;
    int32_t clanId;
    int32_t value1;
    int16_t value2;
    uint8_t value3;
    template <class V> void Fields(V& v) { v.I32(clanId); v.I32(value1); v.I16(value2); v.U8(value3); }
};

// Declares a relation with a clan named by its name.
struct S_REQ_36_12 : S_REQUEST_BASE<36, 12>
{
    static constexpr int kBufferSize = 100;
    S_RELATION_CLAN_NAME clanName;
    int32_t value1;
    int16_t value2;
    uint8_t value3;
    template <class V> void Fields(V& v) { v.Text(clanName); v.I32(value1); v.I16(value2); v.U8(value3); }
};

// ---- replies

// Replies 3, 4, 13, 18 and 19 carry nothing after the status.
template <uint8_t I>
struct S_RES_36_STATUS : S_REPLY_BASE<36, I>
{
    template <class V> void Fields(V&) {}
};

struct S_RES_36_3 : S_RES_36_STATUS<3> {};
struct S_RES_36_4 : S_RES_36_STATUS<4> {};
struct S_RES_36_13 : S_RES_36_STATUS<13> {};
struct S_RES_36_18 : S_RES_36_STATUS<18> {};
struct S_RES_36_19 : S_RES_36_STATUS<19> {};

// The overview: four values, the state byte (low 7 bits the relation state, bit 7 the text
// flag) and the relation text.
struct S_RES_36_1 : S_REPLY_BASE<36, 1>
{
    int32_t value1;
    int32_t value2;
    int32_t value3;
    int32_t value4;
    uint8_t state;
    S_RELATION_TEXT name;
    template <class V>
    void Fields(V& v) { v.I32(value1); v.I32(value2); v.I32(value3); v.I32(value4); v.U8(state); v.Text(name); }
};

// The relation text and its flag.
struct S_RES_36_5 : S_REPLY_BASE<36, 5>
{
    uint8_t flag;
    S_RELATION_TEXT name;
    template <class V> void Fields(V& v) { v.U8(flag); v.Text(name); }
};

// The relation: its state, the other clan and three values; a fourth byte only when it came.
struct S_RES_36_7 : S_REPLY_BASE<36, 7>
{
    uint8_t relationState;
    S_RELATION_CLAN_NAME clanName;
    int32_t clanId;
    int32_t value1;
    int16_t value2;
    uint8_t value3;
    uint8_t value4;
    template <class V>
    void Fields(V& v)
    {
        v.U8(relationState); v.Text(clanName); v.I32(clanId); v.I32(value1); v.I16(value2); v.U8(value3);
        if (V::kDecoding ? v.More() : true)
            v.U8(value4);
    }
};

// The ids of the clans with a relation (at most 100).
struct S_RES_36_9 : S_REPLY_BASE<36, 9>
{
    S_I32_ARRAY<kRelationListIds> clanIds;
    template <class V> void Fields(V& v) { v.Array32(clanIds); }
};

// One clan's summary in reply 10.
struct S_CLAN_SUMMARY
{
    int32_t clanId;
    S_RELATION_CLAN_NAME clanName;
    int32_t value1;
    int32_t value2;
    uint8_t value3;
    uint8_t value4;
    S_RELATION_TEXT text;
    template <class V>
    void Fields(V& v) { v.I32(clanId); v.Text(clanName); v.I32(value1); v.I32(value2); v.U8(value3); v.U8(value4); v.Text(text); }
};

// Up to ten summaries. A count above ten is refused as a decoding error before any entry is read,
// so the reply arrives as failed and nothing of it is stored.
struct S_RES_36_10 : S_REPLY_BASE<36, 10>
{
    static constexpr int kCapacity = kRelationPageIds;
    int32_t count;
    S_CLAN_SUMMARY entries[kCapacity];
    template <class V>
    void Fields(V& v) { v.Group(count, entries, [](auto& w, S_CLAN_SUMMARY& e) { e.Fields(w); }); }
};

// The answer to a declaration by id: a byte only when it came.
struct S_RES_36_11 : S_REPLY_BASE<36, 11>
{
    uint8_t value1;
    template <class V>
    void Fields(V& v)
    {
        if (V::kDecoding ? v.More() : true)
            v.U8(value1);
    }
};

// The answer to a declaration by name: the clan's id, then a byte only when it came.
struct S_RES_36_12 : S_REPLY_BASE<36, 12>
{
    int32_t value1;
    uint8_t value2;
    template <class V>
    void Fields(V& v)
    {
        v.I32(value1);
        if (V::kDecoding ? v.More() : true)
            v.U8(value2);
    }
};
