#pragma once
// Category 139, the server's dialog, marker-board and scene notices. Only the scene-event notice
// (id 39) is read so far; the parser refuses the other ids.
#include "Client/Net/Messages/RecordCodec.h"

// A scene event: an actor (value1) and a second id, a text for the notice window, the kind of
// event (value3), a flags byte (value4; bit 0: the notice waits for the player) and up to ten
// values whose meaning the kind gives.
struct S_NTF_139_39 : S_NOTICE_BASE<139, 39>
{
    int32_t value1;
    int32_t value2;
    S_UTF8<1025> text;
    uint8_t value3;
    uint8_t value4;
    S_I32_ARRAY<10> values;
    template <class V> void Fields(V& v)
    {
        v.I32(value1);
        v.I32(value2);
        v.Text(text);
        v.U8(value3);
        v.U8(value4);
        v.Array32(values);
    }
};
