#pragma once
// Category 150: what actors do with skills and plain actions. Every record arrives only as an
// item of a packed run (the one-byte code, equal to the id, then the fields). Actors are named
// by their 16-bit index.
#include "Client/Net/Messages/RecordCodec.h"

struct S_NTF_150_33 : S_NOTICE_BASE<150, 33>
{
    uint16_t skillId;
    template <class V> void Fields(V& v) { v.U16(skillId); }
};

struct S_NTF_150_34 : S_NOTICE_BASE<150, 34>
{
    int16_t value1;
    int32_t value2, value3, value4;
    template <class V> void Fields(V& v) { v.I16(value1); v.I32(value2); v.I32(value3); v.I32(value4); }
};

struct S_NTF_150_35 : S_NOTICE_BASE<150, 35>
{
    uint16_t skillId, targetIndex;
    template <class V> void Fields(V& v) { v.U16(skillId); v.U16(targetIndex); }
};

struct S_NTF_150_36 : S_NOTICE_BASE<150, 36>
{
    uint16_t skillId, casterIndex, targetIndex;
    template <class V> void Fields(V& v) { v.U16(skillId); v.U16(casterIndex); v.U16(targetIndex); }
};

struct S_NTF_150_37 : S_NOTICE_BASE<150, 37>
{
    int16_t value1;
    uint8_t value2;
    template <class V> void Fields(V& v) { v.I16(value1); v.U8(value2); }
};

// A skill level learned (38) or forgotten (72).
template <uint8_t I>
struct S_NTF_150_SKILL_LEVEL : S_NOTICE_BASE<150, I>
{
    uint16_t skillId;
    uint8_t level;
    template <class V> void Fields(V& v) { v.U16(skillId); v.U8(level); }
};
using S_NTF_150_38 = S_NTF_150_SKILL_LEVEL<38>;
using S_NTF_150_72 = S_NTF_150_SKILL_LEVEL<72>;

struct S_NTF_150_39 : S_NOTICE_BASE<150, 39>
{
    uint8_t code, value;
    template <class V> void Fields(V& v) { v.U8(code); v.U8(value); }
};

struct S_NTF_150_40 : S_NOTICE_BASE<150, 40>
{
    uint8_t code;
    int32_t value;
    template <class V> void Fields(V& v) { v.U8(code); v.I32(value); }
};

// A cast begun; the cast time in whole units.
struct S_NTF_150_46 : S_NOTICE_BASE<150, 46>
{
    uint16_t casterIndex, targetIndex, skillId;
    uint8_t castTime, mode;
    template <class V> void Fields(V& v) { v.U16(casterIndex); v.U16(targetIndex); v.U16(skillId); v.U8(castTime); v.U8(mode); }
};

// An action performed; skill id 0 is a plain action.
struct S_NTF_150_47 : S_NOTICE_BASE<150, 47>
{
    uint16_t actorIndex, skillId;
    int16_t value;
    uint16_t targetIndex;
    template <class V> void Fields(V& v) { v.U16(actorIndex); v.U16(skillId); v.I16(value); v.U16(targetIndex); }
};

// An action ended.
struct S_NTF_150_48 : S_NOTICE_BASE<150, 48>
{
    uint16_t actorIndex, skillId;
    int16_t value;
    template <class V> void Fields(V& v) { v.U16(actorIndex); v.U16(skillId); v.I16(value); }
};

// An action's result on its target.
struct S_NTF_150_49 : S_NOTICE_BASE<150, 49>
{
    uint16_t sourceIndex, targetIndex, skillId;
    int16_t value, kind, value2;
    template <class V>
    void Fields(V& v)
    {
        v.U16(sourceIndex); v.U16(targetIndex); v.U16(skillId); v.I16(value); v.I16(kind); v.I16(value2);
    }
};

struct S_NTF_150_50 : S_NOTICE_BASE<150, 50>
{
    int32_t value;
    template <class V> void Fields(V& v) { v.I32(value); }
};

// An effect display chosen by a data-table row.
struct S_NTF_150_64 : S_NOTICE_BASE<150, 64>
{
    uint16_t actorIndex, targetIndex, effectKey;
    int16_t mode;
    template <class V> void Fields(V& v) { v.U16(actorIndex); v.U16(targetIndex); v.U16(effectKey); v.I16(mode); }
};

struct S_NTF_150_65 : S_NOTICE_BASE<150, 65>
{
    int32_t code;
    uint8_t flag;
    template <class V> void Fields(V& v) { v.I32(code); v.U8(flag); }
};

struct S_NTF_150_73 : S_NOTICE_BASE<150, 73>
{
    uint16_t actorIndex, skillId;
    uint8_t subId;
    int16_t value1;
    int32_t value2, value3, value4;
    template <class V>
    void Fields(V& v)
    {
        v.U16(actorIndex); v.U16(skillId); v.U8(subId); v.I16(value1); v.I32(value2); v.I32(value3); v.I32(value4);
    }
};

// Fourteen values handed on unread.
struct S_NTF_150_74 : S_NOTICE_BASE<150, 74>
{
    int16_t values[14];
    template <class V>
    void Fields(V& v)
    {
        for (int16_t& value : values)
            v.I16(value);
    }
};
