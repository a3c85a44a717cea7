#pragma once
// Category 155: the server's notices about the own clan's relation with another clan: the four
// counts, a member's key, the text flag cleared, a new relation state, the clans and characters
// named by a relation step, the relation value, and the end of the relation.
#include "Client/Net/Messages/Category36.h"

constexpr int kRelationPlayerNameBytes = 33;

using S_RELATION_PLAYER_NAME = S_UTF8<kRelationPlayerNameBytes>;

// The four counts.
struct S_NTF_155_2 : S_NOTICE_BASE<155, 2>
{
    int32_t value1;
    int32_t value2;
    int32_t value3;
    int32_t value4;
    template <class V> void Fields(V& v) { v.I32(value1); v.I32(value2); v.I32(value3); v.I32(value4); }
};

// Notices with one 32-bit value: a member's key (3), the relation value (20).
template <uint8_t I>
struct S_NTF_155_I32 : S_NOTICE_BASE<155, I>
{
    int32_t value;
    template <class V> void Fields(V& v) { v.I32(value); }
};

struct S_NTF_155_3 : S_NTF_155_I32<3> {};
struct S_NTF_155_20 : S_NTF_155_I32<20> {};

// The text flag was cleared.
struct S_NTF_155_6 : S_NOTICE_BASE<155, 6>
{
    template <class V> void Fields(V&) {}
};

// A new relation state.
struct S_NTF_155_8 : S_NOTICE_BASE<155, 8>
{
    uint8_t relationState;
    template <class V> void Fields(V& v) { v.U8(relationState); }
};

// A member's key and a clan name: 11, 13, 18 and 19.
template <uint8_t I>
struct S_NTF_155_KEY_CLAN : S_NOTICE_BASE<155, I>
{
    int32_t key;
    S_RELATION_CLAN_NAME clanName;
    template <class V> void Fields(V& v) { v.I32(key); v.Text(clanName); }
};

struct S_NTF_155_11 : S_NTF_155_KEY_CLAN<11> {};
struct S_NTF_155_13 : S_NTF_155_KEY_CLAN<13> {};
struct S_NTF_155_18 : S_NTF_155_KEY_CLAN<18> {};
struct S_NTF_155_19 : S_NTF_155_KEY_CLAN<19> {};

// A character's name and a clan name: 14 and 16.
template <uint8_t I>
struct S_NTF_155_NAMES : S_NOTICE_BASE<155, I>
{
    S_RELATION_PLAYER_NAME name1;
    S_RELATION_CLAN_NAME clanName;
    template <class V> void Fields(V& v) { v.Text(name1); v.Text(clanName); }
};

struct S_NTF_155_14 : S_NTF_155_NAMES<14> {};
struct S_NTF_155_16 : S_NTF_155_NAMES<16> {};

// A clan name alone: 15 and 17.
template <uint8_t I>
struct S_NTF_155_CLAN : S_NOTICE_BASE<155, I>
{
    S_RELATION_CLAN_NAME clanName;
    template <class V> void Fields(V& v) { v.Text(clanName); }
};

struct S_NTF_155_15 : S_NTF_155_CLAN<15> {};
struct S_NTF_155_17 : S_NTF_155_CLAN<17> {};

// The relation ended: the other clan's name, then a 16-bit value only when it came.
struct S_NTF_155_21 : S_NOTICE_BASE<155, 21>
{
    S_RELATION_CLAN_NAME clanName;
    int16_t value1;
    template <class V>
    void Fields(V& v)
    {
        v.Text(clanName);
        if (V::kDecoding ? v.More() : true)
            v.I16(value1);
    }
};
