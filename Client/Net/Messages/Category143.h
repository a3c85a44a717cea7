#pragma once
// Category 143, the target notices: the server sets the current target (1), fixes it so that the
// player can neither change nor clear it (40), and lets it go again (41). Fields from offset 2.
#include "Client/Net/Messages/RecordCodec.h"

// The current target's id and its status values; the second group only when bytes remain.
struct S_NTF_143_1 : S_NOTICE_BASE<143, 1>
{
    int32_t actorId;
    int32_t status1, status3;
    int32_t status2, status4, value6, value7, value8;
    template <class V> void Fields(V& v)
    {
        v.I32(actorId);
        v.I32(status1);
        v.I32(status3);
        if (v.More()) {
            v.I32(status2);
            v.I32(status4);
            v.I32(value6);
            v.I32(value7);
            v.I32(value8);
        }
    }
};

struct S_NTF_143_40 : S_NOTICE_BASE<143, 40>
{
    int32_t actorId;
    template <class V> void Fields(V& v) { v.I32(actorId); }
};

struct S_NTF_143_41 : S_NOTICE_BASE<143, 41>
{
    template <class V> void Fields(V&) {}
};
