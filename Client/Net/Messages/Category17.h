#pragma once
// Category 17: one request with a text of up to 1025 bytes and its status-only reply.
#include "Client/Net/Messages/RecordCodec.h"

struct S_REQ_17_1 : S_REQUEST_BASE<17, 1>
{
    static constexpr int kBufferSize = 2060;
    S_UTF8<1025> text;
    template <class V> void Fields(V& v) { v.Text(text); }
    // A null text or one longer than 1025 bytes leaves the field empty.
    void SetText(const char* utf8) { SetRequestText(text, utf8); }
};

struct S_RES_17_1 : S_REPLY_BASE<17, 1>
{
    template <class V> void Fields(V&) {}
};
