#pragma once
// Category 5: the raid requests (turn the party into a raid, invite, answer an invitation or an
// offer, cancel a reservation, dissolve, leave, hand over the leadership, remove a member or a
// group, move a member, set or clear the formation) and their replies. A position byte is
// group * 5 + slot. Request 14 does not exist.
#include "Client/Net/Messages/RecordCodec.h"

// A request without fields.
template <uint8_t I>
struct S_REQ_5_HEAD : S_REQUEST_BASE<5, I>
{
    static constexpr int kBufferSize = 4;
    template <class V> void Fields(V&) {}
};

struct S_REQ_5_1 : S_REQ_5_HEAD<1> {};    // turn the own party into a raid
struct S_REQ_5_2 : S_REQ_5_HEAD<2> {};
struct S_REQ_5_11 : S_REQ_5_HEAD<11> {};
struct S_REQ_5_13 : S_REQ_5_HEAD<13> {};
struct S_REQ_5_23 : S_REQ_5_HEAD<23> {};  // clear the formation

// A request with one 32-bit value.
template <uint8_t I>
struct S_REQ_5_VALUE : S_REQUEST_BASE<5, I>
{
    static constexpr int kBufferSize = 8;
    int32_t value1;
    template <class V> void Fields(V& v) { v.I32(value1); }
};

struct S_REQ_5_3 : S_REQ_5_VALUE<3> {};    // invite this character
struct S_REQ_5_7 : S_REQ_5_VALUE<7> {};
struct S_REQ_5_9 : S_REQ_5_VALUE<9> {};
struct S_REQ_5_10 : S_REQ_5_VALUE<10> {};
struct S_REQ_5_15 : S_REQ_5_VALUE<15> {};  // accept this inviter's invitation
struct S_REQ_5_22 : S_REQ_5_VALUE<22> {};  // set this formation

// A request with a name.
template <uint8_t I>
struct S_REQ_5_NAME : S_REQUEST_BASE<5, I>
{
    static constexpr int kBufferSize = 76;
    S_UTF8<33> name;
    template <class V> void Fields(V& v) { v.Text(name); }
};

struct S_REQ_5_4 : S_REQ_5_NAME<4> {};    // invite the character of this name
struct S_REQ_5_8 : S_REQ_5_NAME<8> {};

// An id and an answer byte: 254 when the client answers by itself.
template <uint8_t I>
struct S_REQ_5_ANSWER : S_REQUEST_BASE<5, I>
{
    static constexpr int kBufferSize = 12;
    static constexpr uint8_t kAnswerByClient = 254;
    int32_t actorId;
    uint8_t answer;
    template <class V> void Fields(V& v) { v.I32(actorId); v.U8(answer); }
};

struct S_REQ_5_5 : S_REQ_5_ANSWER<5> {};    // decline a raid invitation
struct S_REQ_5_12 : S_REQ_5_ANSWER<12> {};  // answer an offer

// A member id and its position.
template <uint8_t I>
struct S_REQ_5_MEMBER : S_REQUEST_BASE<5, I>
{
    static constexpr int kBufferSize = 12;
    int32_t memberId;
    uint8_t position;
    template <class V> void Fields(V& v) { v.I32(memberId); v.U8(position); }
};

struct S_REQ_5_6 : S_REQ_5_MEMBER<6> {};    // cancel the reservation at the position
struct S_REQ_5_18 : S_REQ_5_MEMBER<18> {};  // make this member the raid leader
struct S_REQ_5_19 : S_REQ_5_MEMBER<19> {};  // remove this member
struct S_REQ_5_20 : S_REQ_5_MEMBER<20> {};  // remove the group this leader heads (its first position)

// The own position.
template <uint8_t I>
struct S_REQ_5_POSITION : S_REQUEST_BASE<5, I>
{
    static constexpr int kBufferSize = 6;
    uint8_t position;
    template <class V> void Fields(V& v) { v.U8(position); }
};

struct S_REQ_5_16 : S_REQ_5_POSITION<16> {};  // dissolve the raid
struct S_REQ_5_17 : S_REQ_5_POSITION<17> {};  // leave the raid

// Move a member to a target position, swapping with its occupant (0 when the place is empty).
struct S_REQ_5_21 : S_REQUEST_BASE<5, 21>
{
    static constexpr int kBufferSize = 20;
    int32_t memberId;
    uint8_t position;
    int32_t otherId;
    uint8_t targetPosition;
    template <class V> void Fields(V& v) { v.I32(memberId); v.U8(position); v.I32(otherId); v.U8(targetPosition); }
};

template <uint8_t I>
struct S_RES_5_STATUS : S_REPLY_BASE<5, I>
{
    template <class V> void Fields(V&) {}
};

// The reserved positions of an invitation by id (status 1 only).
struct S_RES_5_3 : S_REPLY_BASE<5, 3>
{
    uint8_t firstPosition;
    uint8_t count;
    template <class V> void Fields(V& v) { v.U8(firstPosition); v.U8(count); }
};

// The invited character and its reserved positions (status 1 only).
struct S_RES_5_4 : S_REPLY_BASE<5, 4>
{
    int32_t invitedId;
    uint8_t firstPosition;
    uint8_t count;
    template <class V> void Fields(V& v) { v.I32(invitedId); v.U8(firstPosition); v.U8(count); }
};

// A character id and name (status 1 only).
template <uint8_t I>
struct S_RES_5_CHARACTER : S_REPLY_BASE<5, I>
{
    int32_t characterId;
    S_UTF8<33> name;
    template <class V> void Fields(V& v) { v.I32(characterId); v.Text(name); }
};

struct S_RES_5_7 : S_RES_5_CHARACTER<7> {};
struct S_RES_5_8 : S_RES_5_CHARACTER<8> {};
