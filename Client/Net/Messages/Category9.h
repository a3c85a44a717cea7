#pragma once
// Category 9: the clan requests (found, withdraw the founding offer, hand over the leadership,
// invite by id or by name, answer and accept an invitation, set a member's rank, remove a member,
// leave, ask for a clan's name, the member ids, the members' details and their status) and their
// replies. Requests 3, 12, 13 and 15 to 17 do not exist; reply 3 answers no request of this
// client and is taken like the status-only replies.
#include "Client/Net/Messages/RecordCodec.h"

constexpr int kClanMemberIdCapacity = 50;
constexpr int kClanDetailPageIds = 10;
constexpr int kClanStatusPageIds = 20;

// One member of reply 9/20.
struct S_CLAN_MEMBER_ENTRY
{
    int32_t memberId;
    int32_t value1;
    uint8_t value2;
    uint8_t rank;     // 1 the clan's head, 2 and 3 lower ranks
    uint8_t status;   // 2 counts the member as online
    S_UTF8<33> name;
    template <class V>
    void Fields(V& v)
    {
        v.I32(memberId); v.I32(value1); v.U8(value2); v.U8(rank); v.U8(status);
        v.Text(name);
    }
};

// One member of reply 9/21.
struct S_CLAN_STATUS_ENTRY
{
    int32_t memberId;
    int32_t value1;
    uint8_t value2;
    uint8_t status;
    template <class V>
    void Fields(V& v) { v.I32(memberId); v.I32(value1); v.U8(value2); v.U8(status); }
};

// Found a clan: the offer's value from notice 136/12, the mark byte and the clan name.
struct S_REQ_9_1 : S_REQUEST_BASE<9, 1>
{
    static constexpr int kBufferSize = 100;
    int32_t value1;
    uint8_t value2;
    S_UTF8<41> clanName;
    template <class V> void Fields(V& v) { v.I32(value1); v.U8(value2); v.Text(clanName); }
};

// Withdraw the founding offer.
struct S_REQ_9_2 : S_REQUEST_BASE<9, 2>
{
    static constexpr int kBufferSize = 8;
    int32_t value1;
    template <class V> void Fields(V& v) { v.I32(value1); }
};

// A request with one actor id.
template <uint8_t I>
struct S_REQ_9_ID : S_REQUEST_BASE<9, I>
{
    static constexpr int kBufferSize = 8;
    int32_t targetId;
    template <class V> void Fields(V& v) { v.I32(targetId); }
};

struct S_REQ_9_4 : S_REQ_9_ID<4> {};     // hand the leadership to this member
struct S_REQ_9_5 : S_REQ_9_ID<5> {};     // invite this character
struct S_REQ_9_8 : S_REQ_9_ID<8> {};     // give the member rank 2
struct S_REQ_9_9 : S_REQ_9_ID<9> {};     // give the member rank 3
struct S_REQ_9_10 : S_REQ_9_ID<10> {};   // remove the member
struct S_REQ_9_18 : S_REQ_9_ID<18> {};   // ask for the name of this clan id

// Answer an invitation negatively: 254 when the client answers by itself.
struct S_REQ_9_6 : S_REQUEST_BASE<9, 6>
{
    static constexpr int kBufferSize = 6;
    static constexpr uint8_t kAnswerByClient = 254;
    uint8_t answer;
    template <class V> void Fields(V& v) { v.U8(answer); }
};

// Requests with nothing after the serial.
template <uint8_t I>
struct S_REQ_9_EMPTY : S_REQUEST_BASE<9, I>
{
    static constexpr int kBufferSize = 4;
    template <class V> void Fields(V&) {}
};

struct S_REQ_9_7 : S_REQ_9_EMPTY<7> {};     // accept the invitation
struct S_REQ_9_11 : S_REQ_9_EMPTY<11> {};   // leave the clan
struct S_REQ_9_19 : S_REQ_9_EMPTY<19> {};   // the own clan's information and member ids
struct S_REQ_9_22 : S_REQ_9_EMPTY<22> {};   // whether the member statuses changed

// Invite the character of this name.
struct S_REQ_9_14 : S_REQUEST_BASE<9, 14>
{
    static constexpr int kBufferSize = 76;
    S_UTF8<33> name;
    template <class V> void Fields(V& v) { v.Text(name); }
};

// The details of up to ten members.
struct S_REQ_9_20 : S_REQUEST_BASE<9, 20>
{
    static constexpr int kBufferSize = 88;
    S_I32_ARRAY<kClanDetailPageIds> ids;
    template <class V> void Fields(V& v) { v.Array32(ids); }
};

// The status of up to twenty members.
struct S_REQ_9_21 : S_REQUEST_BASE<9, 21>
{
    static constexpr int kBufferSize = 168;
    S_I32_ARRAY<kClanStatusPageIds> ids;
    template <class V> void Fields(V& v) { v.Array32(ids); }
};

template <uint8_t I>
struct S_RES_9_STATUS : S_REPLY_BASE<9, I>
{
    template <class V> void Fields(V&) {}
};

struct S_RES_9_2 : S_RES_9_STATUS<2> {};
struct S_RES_9_3 : S_RES_9_STATUS<3> {};
struct S_RES_9_4 : S_RES_9_STATUS<4> {};
struct S_RES_9_5 : S_RES_9_STATUS<5> {};
struct S_RES_9_6 : S_RES_9_STATUS<6> {};
struct S_RES_9_8 : S_RES_9_STATUS<8> {};
struct S_RES_9_9 : S_RES_9_STATUS<9> {};
struct S_RES_9_10 : S_RES_9_STATUS<10> {};
struct S_RES_9_11 : S_RES_9_STATUS<11> {};
struct S_RES_9_14 : S_RES_9_STATUS<14> {};

// The id of the new clan.
struct S_RES_9_1 : S_REPLY_BASE<9, 1>
{
    int32_t clanId;
    template <class V> void Fields(V& v) { v.I32(clanId); }
};

// The joined clan's id and mark byte.
struct S_RES_9_7 : S_REPLY_BASE<9, 7>
{
    int32_t clanId;
    uint8_t value2;
    template <class V> void Fields(V& v) { v.I32(clanId); v.U8(value2); }
};

// A clan's name.
struct S_RES_9_18 : S_REPLY_BASE<9, 18>
{
    S_UTF8<41> clanName;
    template <class V> void Fields(V& v) { v.Text(clanName); }
};

// The own clan's page values and member ids, and a text only when bytes remain.
struct S_RES_9_19 : S_REPLY_BASE<9, 19>
{
    int16_t value1;
    int16_t value2;
    S_I32_ARRAY<kClanMemberIdCapacity> ids;
    S_UTF8<257> text;
    template <class V>
    void Fields(V& v)
    {
        v.I16(value1); v.I16(value2); v.Array32(ids);
        // Absent when the record ends after the ids; written only when there is one.
        if (V::kDecoding ? v.More() : text.length > 0)
            v.Text(text);
    }
};

// A page of member details. The record holds a detail page (ten members); a longer list is
// refused by the decoder before any entry is read.
struct S_RES_9_20 : S_REPLY_BASE<9, 20>
{
    static constexpr int kCapacity = kClanDetailPageIds;
    int32_t count;
    S_CLAN_MEMBER_ENTRY entries[kCapacity];
    template <class V>
    void Fields(V& v)
    {
        v.Group(count, entries, [](auto& f, S_CLAN_MEMBER_ENTRY& e) { e.Fields(f); });
    }
};

// A page of member states, at most twenty.
struct S_RES_9_21 : S_REPLY_BASE<9, 21>
{
    static constexpr int kCapacity = kClanStatusPageIds;
    int32_t count;
    S_CLAN_STATUS_ENTRY entries[kCapacity];
    template <class V>
    void Fields(V& v)
    {
        v.Group(count, entries, [](auto& f, S_CLAN_STATUS_ENTRY& e) { e.Fields(f); });
    }
};

// Whether the statuses changed (0: nothing to refresh) and the page values.
struct S_RES_9_22 : S_REPLY_BASE<9, 22>
{
    uint8_t changed;
    int16_t value1;
    int16_t value2;
    template <class V> void Fields(V& v) { v.U8(changed); v.I16(value1); v.I16(value2); }
};
