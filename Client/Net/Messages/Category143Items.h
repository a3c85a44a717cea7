/*
 * Each struct describes one notice through a Fields template that hands its members to a visitor
 * v, one typed call per value. The order and width of those calls define the item's layout, so
 * swapping two calls or changing a width shifts every value behind it. No record here asks
 * v.More(), so all its fields are expected to be present.
 */
#pragma once
// The category-143 notices that arrive only as packed-run items (51 to 63 and 71). a is the first
// and b the second actor index.
#include "Client/Net/Messages/RecordCodec.h"

struct S_NTF_143_51 : S_NOTICE_BASE<143, 51>
{
    int16_t a, b, value;
    uint8_t value2;
    template <class V> void Fields(V& v) { v.I16(a); v.I16(b); v.I16(value); v.U8(value2); }
};
struct S_NTF_143_52 : S_NOTICE_BASE<143, 52>
{
    int16_t a, b;
    template <class V> void Fields(V& v) { v.I16(a); v.I16(b); }
};
struct S_NTF_143_53 : S_NOTICE_BASE<143, 53>
{
    int16_t value1;
    int32_t value2;   // signed money change of the own player
    template <class V> void Fields(V& v) { v.I16(value1); v.I32(value2); }
};
// The id is a template parameter, so the three aliases share one layout yet remain distinct types
// that code can overload on.
template <uint8_t I>
struct S_NTF_143_ONE_INDEX : S_NOTICE_BASE<143, I>
{
    int16_t a;
    template <class V> void Fields(V& v) { v.I16(a); }
};
using S_NTF_143_54 = S_NTF_143_ONE_INDEX<54>;
using S_NTF_143_55 = S_NTF_143_ONE_INDEX<55>;
using S_NTF_143_61 = S_NTF_143_ONE_INDEX<61>;
// 56 and 62 share a layout.
template <uint8_t I>
struct S_NTF_143_HIT : S_NOTICE_BASE<143, I>
{
    int16_t a, b, value, value2;
    uint8_t value3;
    template <class V> void Fields(V& v) { v.I16(a); v.I16(b); v.I16(value); v.I16(value2); v.U8(value3); }
};
using S_NTF_143_56 = S_NTF_143_HIT<56>;
using S_NTF_143_62 = S_NTF_143_HIT<62>;
struct S_NTF_143_57 : S_NOTICE_BASE<143, 57>
{
    int16_t a, b;
    uint8_t value;
    int32_t value2;
    int16_t value3;
    // The calls add up to 2 + 2 + 1 + 4 + 2 = 11 bytes, with value2 at offset 5; the struct is
    // padded in memory, so it can't be filled by one block copy.
    template <class V> void Fields(V& v) { v.I16(a); v.I16(b); v.U8(value); v.I32(value2); v.I16(value3); }
};
struct S_NTF_143_58 : S_NOTICE_BASE<143, 58>
{
    int16_t a, b, value, value2;
    uint8_t value3, value4, value5;
    template <class V>
    void Fields(V& v)
    {
        v.I16(a); v.I16(b); v.I16(value); v.I16(value2); v.U8(value3); v.U8(value4); v.U8(value5);
    }
};
struct S_NTF_143_59 : S_NOTICE_BASE<143, 59>
{
    int16_t a, b, skillId;
    uint8_t level, value;
    template <class V> void Fields(V& v) { v.I16(a); v.I16(b); v.I16(skillId); v.U8(level); v.U8(value); }
};
struct S_NTF_143_60 : S_NOTICE_BASE<143, 60>
{
    int16_t a, b;
    int32_t value;
    template <class V> void Fields(V& v) { v.I16(a); v.I16(b); v.I32(value); }
};
struct S_NTF_143_63 : S_NOTICE_BASE<143, 63>
{
    int16_t value1, value2, value3, value4;
    uint8_t value5;
    int16_t value6;
    template <class V>
    void Fields(V& v)
    {
        v.I16(value1); v.I16(value2); v.I16(value3); v.I16(value4); v.U8(value5); v.I16(value6);
    }
};
// Three counted lists of at most eight values each; the item's length follows from the counts.
struct S_NTF_143_71 : S_NOTICE_BASE<143, 71>
{
    int32_t value1;
    S_I32_ARRAY<8> itemIds, counts, values;
    // Each list brings its own count, and nothing here compares the three, so compare them before
    // pairing entries by position.
    template <class V> void Fields(V& v) { v.I32(value1); v.Array32(itemIds); v.Array32(counts); v.Array32(values); }
};
