#pragma once
// Category 1: the login to the game server.
#include "Client/Net/Messages/RecordCodec.h"

struct S_REQ_1_1 : S_REQUEST_BASE<1, 1>
{
    static constexpr int kBufferSize = 160;   // 84 bytes at most on the wire
    int32_t worldId;
    int32_t loginKind;        // always 2
    S_UTF8<33> accountId;
    S_UTF8<33> password;
    int32_t clientValue;

    template <class V>
    void Fields(V& v)
    {
        v.I32(worldId);
        v.I32(loginKind);
        v.Text(accountId);
        v.Text(password);
        v.I32(clientValue);
    }
};

struct S_RES_1_1 : S_REPLY_BASE<1, 1>
{
    uint8_t accountValue;

    template <class V>
    void Fields(V& v)
    {
        v.U8(accountValue);
    }
};
