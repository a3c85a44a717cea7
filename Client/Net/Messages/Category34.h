/*
 * Fetches one 32-bit value by a request without fields, and takes the same single field from
 * either the reply or an unasked notice.
 */
#pragma once
// Category 34 and its notice category 151: the weather value.
#include "Client/Net/Messages/RecordCodec.h"

struct S_REQ_34_1 : S_REQUEST_BASE<34, 1>
{
    static constexpr int kBufferSize = 4;
    template <class V> void Fields(V&) {}
};

struct S_RES_34_1 : S_REPLY_BASE<34, 1>
{
    int32_t weather;
    template <class V> void Fields(V& v) { v.I32(weather); }
};

struct S_NTF_151_1 : S_NOTICE_BASE<151, 1>
{
    int32_t weather;
    template <class V> void Fields(V& v) { v.I32(weather); }
};
