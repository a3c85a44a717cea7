#pragma once
// Category 24: the client's query of the world time.
#include "Client/Net/Messages/RecordCodec.h"

struct S_REQ_24_1 : S_REQUEST_BASE<24, 1>
{
    static constexpr int kBufferSize = 4;
    template <class V> void Fields(V&) {}
};

// value1 comes before the day here; notice 146/2 has them the other way round.
struct S_RES_24_1 : S_REPLY_BASE<24, 1>
{
    int32_t value1;
    int32_t day;
    int16_t minute;
    int16_t hour;
    template <class V> void Fields(V& v) { v.I32(value1); v.I32(day); v.I16(minute); v.I16(hour); }
};
