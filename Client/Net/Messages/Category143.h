#pragma once
// Category 143, the target notices that arrive on their own: the server sets the current target
// (1), fixes it so that the player can neither change nor clear it (40) and lets it go again (41);
// it stops an attack (3), clears the own action target (4), sends an actor's line (14) and a
// server text (45), an actor's item gain (32), a plain signal (37) and a call on a target (39).
// Fields from offset 2.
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

// The attack on this actor was stopped.
struct S_NTF_143_3 : S_NOTICE_BASE<143, 3>
{
    int32_t actorId;
    template <class V> void Fields(V& v) { v.I32(actorId); }
};

struct S_NTF_143_4 : S_NOTICE_BASE<143, 4>
{
    template <class V> void Fields(V&) {}
};

// A line an actor says, by its index in the actor index table.
struct S_NTF_143_14 : S_NOTICE_BASE<143, 14>
{
    int16_t actorIndex;
    S_UTF8<1025> text;
    template <class V> void Fields(V& v) { v.I16(actorIndex); v.Text(text); }
};

struct S_NTF_143_32 : S_NOTICE_BASE<143, 32>
{
    int32_t actorId, itemId, count;
    template <class V> void Fields(V& v) { v.I32(actorId); v.I32(itemId); v.I32(count); }
};

struct S_NTF_143_37 : S_NOTICE_BASE<143, 37>
{
    int16_t value1;
    template <class V> void Fields(V& v) { v.I16(value1); }
};

struct S_NTF_143_39 : S_NOTICE_BASE<143, 39>
{
    int32_t actorId, value2;
    template <class V> void Fields(V& v) { v.I32(actorId); v.I32(value2); }
};

// A server text for the HUD.
struct S_NTF_143_45 : S_NOTICE_BASE<143, 45>
{
    S_UTF8<256> text;
    template <class V> void Fields(V& v) { v.Text(text); }
};
