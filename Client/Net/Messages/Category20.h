#pragma once
// Category 20: target selection requests that the request router sends directly. The rest of the
// category comes with its own handling.
#include "Client/Net/Messages/RecordCodec.h"

struct S_REQ_20_1 : S_REQUEST_BASE<20, 1>
{
    static constexpr int kBufferSize = 24;   // 21 bytes on the wire
    uint8_t mode;      // 1: with a position, 2: the actor only (position 0)
    int32_t actorId;
    int32_t x;         // thousandths of a world unit
    int32_t y;
    int32_t z;

    template <class V>
    void Fields(V& v)
    {
        v.U8(mode);
        v.I32(actorId);
        v.I32(x);
        v.I32(y);
        v.I32(z);
    }
};

// Stop attacking; no fields.
struct S_REQ_20_4 : S_REQUEST_BASE<20, 4>
{
    static constexpr int kBufferSize = 8;

    template <class V>
    void Fields(V&)
    {
    }
};

// Start an interaction or attack with an actor.
struct S_REQ_20_38 : S_REQUEST_BASE<20, 38>
{
    static constexpr int kBufferSize = 16;   // 10 bytes on the wire
    int32_t actorId;
    int16_t value1;

    template <class V>
    void Fields(V& v)
    {
        v.I32(actorId);
        v.I16(value1);
    }
};

struct S_REQ_20_16 : S_REQUEST_BASE<20, 16>
{
    static constexpr int kBufferSize = 8;
    uint8_t mode;

    template <class V>
    void Fields(V& v)
    {
        v.U8(mode);
    }
};
