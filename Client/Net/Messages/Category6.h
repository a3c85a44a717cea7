#pragma once
// Category 6: the queries of another actor's position and path, each naming the actor. The
// movement reports of the own player come with the player control.
#include "Client/Net/Messages/RecordCodec.h"

template <uint8_t I>
struct S_REQ_6_ACTOR_QUERY : S_REQUEST_BASE<6, I>
{
    static constexpr int kBufferSize = 8;   // 8 bytes on the wire
    int32_t actorId;

    template <class V>
    void Fields(V& v)
    {
        v.I32(actorId);
    }
};

using S_REQ_6_26 = S_REQ_6_ACTOR_QUERY<26>;    // relative position
using S_REQ_6_48 = S_REQ_6_ACTOR_QUERY<48>;    // absolute position
using S_REQ_6_128 = S_REQ_6_ACTOR_QUERY<128>;  // path
