#pragma once
// Category 138: what the other party of an exchange does (asks, answers, offers money and items,
// takes an offer back, locks, unlocks, cancels, confirms), another character's offered list and
// its close, the skill slots' list and clear, and the trade grid's title notice.
#include "Client/Net/Messages/RecordCodec.h"

constexpr int kOfferedListPositions = 40;

// A notice naming one character.
template <uint8_t I>
struct S_NTF_138_ONE : S_NOTICE_BASE<138, I>
{
    int32_t characterId;
    template <class V> void Fields(V& v) { v.I32(characterId); }
};

// A notice naming a character and one int32.
template <uint8_t I>
struct S_NTF_138_TWO : S_NOTICE_BASE<138, I>
{
    int32_t characterId;
    int32_t value1;
    template <class V> void Fields(V& v) { v.I32(characterId); v.I32(value1); }
};

template <uint8_t I>
struct S_NTF_138_EMPTY : S_NOTICE_BASE<138, I>
{
    template <class V> void Fields(V&) {}
};

struct S_NTF_138_1 : S_NTF_138_ONE<1> {};   // a character asks the player to trade
struct S_NTF_138_3 : S_NTF_138_TWO<3> {};   // the partner's money offer
struct S_NTF_138_6 : S_NTF_138_TWO<6> {};   // the partner took back an offer slot
struct S_NTF_138_7 : S_NTF_138_ONE<7> {};   // the partner locked
struct S_NTF_138_8 : S_NTF_138_ONE<8> {};   // the partner unlocked
struct S_NTF_138_9 : S_NTF_138_ONE<9> {};   // the other side cancelled
struct S_NTF_138_10 : S_NTF_138_ONE<10> {}; // the partner confirmed
struct S_NTF_138_21 : S_NTF_138_EMPTY<21> {};   // the offered list closed
struct S_NTF_138_41 : S_NTF_138_EMPTY<41> {};   // the skill slots cleared
struct S_NTF_138_48 : S_NTF_138_EMPTY<48> {};

// The answer of the character asked: result 2 accepts, anything else refuses.
struct S_NTF_138_2 : S_NOTICE_BASE<138, 2>
{
    int32_t characterId;
    uint8_t result;
    template <class V> void Fields(V& v) { v.I32(characterId); v.U8(result); }
};

// An item the partner offers, short form: nine values and the text.
struct S_NTF_138_4 : S_NOTICE_BASE<138, 4>
{
    int32_t partnerId;
    int32_t offerSlot;
    int32_t count;
    int32_t itemId;
    int32_t values[9];
    S_UTF8<33> text;
    template <class V>
    void Fields(V& v)
    {
        v.I32(partnerId); v.I32(offerSlot); v.I32(count); v.I32(itemId);
        for (int i = 0; i < 9; ++i)
            v.I32(values[i]);
        v.Text(text);
    }
};

// The long form: 28 values and the text, value 29 while bytes remain.
struct S_NTF_138_5 : S_NOTICE_BASE<138, 5>
{
    int32_t partnerId;
    int32_t offerSlot;
    int32_t count;
    int32_t itemId;
    int32_t values[29];
    S_UTF8<33> text;
    template <class V>
    void Fields(V& v)
    {
        v.I32(partnerId); v.I32(offerSlot); v.I32(count); v.I32(itemId);
        for (int i = 0; i < 28; ++i)
            v.I32(values[i]);
        v.Text(text);
        if (v.More())
            v.I32(values[28]);
    }
};

// Another character's offered list: item ids, counts, total prices and look variants of forty
// positions, each a counted array of at most 40.
struct S_NTF_138_11 : S_NOTICE_BASE<138, 11>
{
    int32_t ownerId;
    S_I32_ARRAY<kOfferedListPositions> itemIds;
    S_I32_ARRAY<kOfferedListPositions> counts;
    S_I32_ARRAY<kOfferedListPositions> totalPrices;
    S_I32_ARRAY<kOfferedListPositions> values;
    template <class V>
    void Fields(V& v)
    {
        v.I32(ownerId);
        v.Array32(itemIds); v.Array32(counts); v.Array32(totalPrices); v.Array32(values);
    }
};

// The skill slots: a value and three lists of 40 (skill ids, slot values, slot levels).
struct S_NTF_138_39 : S_NOTICE_BASE<138, 39>
{
    int32_t value1;
    S_I32_ARRAY<kOfferedListPositions> list1;
    S_I32_ARRAY<kOfferedListPositions> list2;
    S_I32_ARRAY<kOfferedListPositions> list3;
    template <class V>
    void Fields(V& v)
    {
        v.I32(value1);
        v.Array32(list1); v.Array32(list2); v.Array32(list3);
    }
};

// A character's trade-grid title: its 16-bit actor index and the text.
struct S_NTF_138_51 : S_NOTICE_BASE<138, 51>
{
    int16_t value1;
    S_UTF8<41> title;
    template <class V> void Fields(V& v) { v.I16(value1); v.Text(title); }
};

// Notice 50 is accepted and not read.
struct S_NTF_138_50 : S_NTF_138_EMPTY<50> {};
