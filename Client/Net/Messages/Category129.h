#pragma once
// Category 129: notices about the world session and the own character. The mask-driven stat
// notices (47, 48, 57, 58, 76) come with the category's own handling.
#include "Client/Net/Messages/RecordCodec.h"

struct S_NTF_129_1 : S_NOTICE_BASE<129, 1>
{
    int32_t code;
    template <class V> void Fields(V& v) { v.I32(code); }
};

struct S_NTF_129_6 : S_NOTICE_BASE<129, 6>
{
    template <class V> void Fields(V&) {}
};

struct S_NTF_129_29 : S_NOTICE_BASE<129, 29>
{
    int32_t actorId;
    uint32_t stateWord;
    template <class V> void Fields(V& v) { v.I32(actorId); v.U32(stateWord); }
};

struct S_NTF_129_35 : S_NOTICE_BASE<129, 35>
{
    int32_t amount;
    uint8_t mode;      // 1..5
    uint8_t value;
    template <class V> void Fields(V& v) { v.I32(amount); v.U8(mode); v.U8(value); }
};

struct S_NTF_129_37 : S_NOTICE_BASE<129, 37>
{
    int32_t actorId;
    uint16_t flagsWord;
    template <class V> void Fields(V& v) { v.I32(actorId); v.U16(flagsWord); }
};

struct S_NTF_129_50 : S_NOTICE_BASE<129, 50>
{
    template <class V> void Fields(V&) {}
};

struct S_NTF_129_51 : S_NOTICE_BASE<129, 51>
{
    int32_t worldStamp;
    int32_t x;   // thousandths of a world unit
    int32_t y;
    int32_t z;
    uint8_t direction;
    template <class V> void Fields(V& v) { v.I32(worldStamp); v.I32(x); v.I32(y); v.I32(z); v.U8(direction); }
};

struct S_NTF_129_54 : S_NOTICE_BASE<129, 54>
{
    int32_t actorId;
    uint8_t relationCode;
    uint8_t value;
    template <class V> void Fields(V& v) { v.I32(actorId); v.U8(relationCode); v.U8(value); }
};

struct S_NTF_129_59 : S_NOTICE_BASE<129, 59>
{
    int32_t markerValue;
    int32_t x;
    int32_t value3;
    int32_t z;
    template <class V> void Fields(V& v) { v.I32(markerValue); v.I32(x); v.I32(value3); v.I32(z); }
};

struct S_NTF_129_60 : S_NOTICE_BASE<129, 60>
{
    int32_t value;
    template <class V> void Fields(V& v) { v.I32(value); }
};

struct S_NTF_129_61 : S_NOTICE_BASE<129, 61>
{
    int16_t actorIndex;
    template <class V> void Fields(V& v) { v.I16(actorIndex); }
};

struct S_NTF_129_64 : S_NOTICE_BASE<129, 64>
{
    int32_t actorId;
    S_UTF8<29> nameFirst;
    S_UTF8<29> nameSecond;
    template <class V> void Fields(V& v) { v.I32(actorId); v.Text(nameFirst); v.Text(nameSecond); }
};

struct S_NTF_129_65 : S_NOTICE_BASE<129, 65>
{
    int32_t value;
    template <class V> void Fields(V& v) { v.I32(value); }
};

struct S_NTF_129_66 : S_NOTICE_BASE<129, 66>
{
    int32_t actorId;
    int32_t clanId;
    uint8_t clanValue;   // 0 when the record ends before it
    template <class V>
    void Fields(V& v)
    {
        v.I32(actorId);
        v.I32(clanId);
        if (v.More())
            v.U8(clanValue);
    }
};

struct S_NTF_129_67 : S_NOTICE_BASE<129, 67>
{
    template <class V> void Fields(V&) {}
};

struct S_NTF_129_70 : S_NOTICE_BASE<129, 70>
{
    template <class V> void Fields(V&) {}
};

struct S_NTF_129_71 : S_NOTICE_BASE<129, 71>
{
    S_UTF8<1025> text;
    template <class V> void Fields(V& v) { v.Text(text); }
};

struct S_NTF_129_74 : S_NOTICE_BASE<129, 74>
{
    int32_t actorId;
    uint8_t flag;
    int32_t value1;   // value1..value4 only when flag is 1
    int32_t value2;
    int32_t value3;
    uint8_t value4;
    template <class V>
    void Fields(V& v)
    {
        v.I32(actorId);
        v.U8(flag);
        if (flag == 1) {
            v.I32(value1);
            v.I32(value2);
            v.I32(value3);
            v.U8(value4);
        }
    }
};
