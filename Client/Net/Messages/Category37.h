#pragma once
// Category 37: the timed state's start and stop requests and their replies; its notices are
// category 156 (start or restart, clear, and two bare notices).
#include "Client/Net/Messages/RecordCodec.h"

struct S_REQ_37_1 : S_REQUEST_BASE<37, 1>
{
    static constexpr int kBufferSize = 16;
    int32_t value1;
    int16_t value2;
    int32_t value3;
    template <class V> void Fields(V& v) { v.I32(value1); v.I16(value2); v.I32(value3); }
};

struct S_REQ_37_3 : S_REQUEST_BASE<37, 3>
{
    static constexpr int kBufferSize = 4;
    template <class V> void Fields(V&) {}
};

// The duration in seconds.
struct S_RES_37_1 : S_REPLY_BASE<37, 1>
{
    uint32_t duration;
    template <class V> void Fields(V& v) { v.U32(duration); }
};

struct S_RES_37_3 : S_REPLY_BASE<37, 3>
{
    template <class V> void Fields(V&) {}
};

// The timer's ids and value; value4 (the timer id) only when bytes remain.
struct S_NTF_156_2 : S_NOTICE_BASE<156, 2>
{
    int32_t value1;
    int32_t value2;
    uint8_t value3;
    int32_t value4;
    template <class V>
    void Fields(V& v)
    {
        v.I32(value1);
        v.I32(value2);
        v.U8(value3);
        if (v.More())
            v.I32(value4);
    }
};

// The last value, present only when the record is longer than its head.
struct S_NTF_156_3 : S_NOTICE_BASE<156, 3>
{
    int16_t value;
    template <class V>
    void Fields(V& v)
    {
        if (v.More())
            v.I16(value);
    }
};

template <uint8_t I>
struct S_NTF_156_BARE : S_NOTICE_BASE<156, I>
{
    template <class V> void Fields(V&) {}
};
struct S_NTF_156_4 : S_NTF_156_BARE<4> {};
struct S_NTF_156_5 : S_NTF_156_BARE<5> {};
