#pragma once
// Category 4: the party requests (invite by id or by name, decline, cancel an invitation, accept,
// leave, hand over the leadership, remove a member) and their replies. Requests 5 and 6 do not
// exist; reply 6 answers no request of this client and is taken like the others.
#include "Client/Net/Messages/RecordCodec.h"

// A request with one actor id.
template <uint8_t I>
struct S_REQ_4_ID : S_REQUEST_BASE<4, I>
{
    static constexpr int kBufferSize = 8;
    int32_t targetId;
    template <class V> void Fields(V& v) { v.I32(targetId); }
};

struct S_REQ_4_1 : S_REQ_4_ID<1> {};    // invite this character
struct S_REQ_4_4 : S_REQ_4_ID<4> {};    // cancel the invitation sent to this character
struct S_REQ_4_7 : S_REQ_4_ID<7> {};    // accept this inviter's invitation
struct S_REQ_4_9 : S_REQ_4_ID<9> {};    // make this member the leader
struct S_REQ_4_10 : S_REQ_4_ID<10> {};  // remove this member

// Invite the character of this name.
struct S_REQ_4_2 : S_REQUEST_BASE<4, 2>
{
    static constexpr int kBufferSize = 76;
    S_UTF8<33> name;
    template <class V> void Fields(V& v) { v.Text(name); }
};

// Decline this inviter's invitation: answer 0 from the player, 254 when the client declines
// by itself.
struct S_REQ_4_3 : S_REQUEST_BASE<4, 3>
{
    static constexpr int kBufferSize = 12;
    static constexpr uint8_t kAnswerByClient = 254;
    int32_t inviterId;
    uint8_t answer;
    template <class V> void Fields(V& v) { v.I32(inviterId); v.U8(answer); }
};

// Leave the party.
struct S_REQ_4_8 : S_REQUEST_BASE<4, 8>
{
    static constexpr int kBufferSize = 4;
    template <class V> void Fields(V&) {}
};

template <uint8_t I>
struct S_RES_4_STATUS : S_REPLY_BASE<4, I>
{
    template <class V> void Fields(V&) {}
};

struct S_RES_4_1 : S_RES_4_STATUS<1> {};
struct S_RES_4_3 : S_RES_4_STATUS<3> {};
struct S_RES_4_4 : S_RES_4_STATUS<4> {};
struct S_RES_4_6 : S_RES_4_STATUS<6> {};
struct S_RES_4_7 : S_RES_4_STATUS<7> {};
struct S_RES_4_8 : S_RES_4_STATUS<8> {};
struct S_RES_4_9 : S_RES_4_STATUS<9> {};
struct S_RES_4_10 : S_RES_4_STATUS<10> {};

// The invited character's id (status 1 only).
struct S_RES_4_2 : S_REPLY_BASE<4, 2>
{
    int32_t invitedId;
    template <class V> void Fields(V& v) { v.I32(invitedId); }
};
