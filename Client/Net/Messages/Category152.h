#pragma once
// Category 152: the match feature's notices (scores, phase, the match record, countdowns, the
// side changes and events, the entry table) and those that fill the category-38 state (37 to 42).
#include "Client/Net/Messages/RecordCodec.h"

// Two 16-bit values: 11 the scores, 15 the values 3 and 4, 37 the category-38 pair.
template <uint8_t I>
struct S_NTF_152_PAIR16 : S_NOTICE_BASE<152, I>
{
    int16_t value1;
    int16_t value2;
    template <class V> void Fields(V& v) { v.I16(value1); v.I16(value2); }
};
struct S_NTF_152_11 : S_NTF_152_PAIR16<11> {};
struct S_NTF_152_15 : S_NTF_152_PAIR16<15> {};
struct S_NTF_152_37 : S_NTF_152_PAIR16<37> {};

struct S_NTF_152_12 : S_NOTICE_BASE<152, 12>
{
    uint8_t phase;
    template <class V> void Fields(V& v) { v.U8(phase); }
};

// The match record; the kind byte selects the fields of each side and the tail.
struct S_NTF_152_13 : S_NOTICE_BASE<152, 13>
{
    uint32_t countdown;   // tenths of a second
    int32_t pair1, pair2;
    int16_t a1, b1, a2, b2;
    uint8_t kind;
    uint8_t ownValue;
    uint8_t am;
    uint8_t ak1;   // kind 1
    uint8_t bm;
    uint8_t bk1;   // kind 1
    int32_t ak2, bk2;   // kind 2
    S_BYTES<7> tag1;
    S_BYTES<7> tag2;
    uint32_t time2;   // tenths of a second
    // The record may end before these.
    uint8_t f1, f2;   // kind 1
    S_UTF8<61> name;   // kind 1
    uint8_t k3a, k3b, k3c;   // kind 3
    int16_t k3d, k3e;   // kind 3
    int16_t tail;

    template <class V>
    void Fields(V& v)
    {
        v.U32(countdown);
        v.I32(pair1); v.I32(pair2);
        v.I16(a1); v.I16(b1); v.I16(a2); v.I16(b2);
        v.U8(kind); v.U8(ownValue); v.U8(am);
        if (kind == 1) v.U8(ak1);
        v.U8(bm);
        if (kind == 1) v.U8(bk1);
        if (kind == 2) { v.I32(ak2); v.I32(bk2); }
        v.Bytes(tag1); v.Bytes(tag2);
        v.U32(time2);
        if (!v.More())
            return;
        if (kind == 1) { v.U8(f1); v.U8(f2); v.Text(name); }
        if (kind == 3) { v.U8(k3a); v.U8(k3b); v.U8(k3c); v.I16(k3d); v.I16(k3e); }
        v.I16(tail);
    }
};

struct S_NTF_152_14 : S_NOTICE_BASE<152, 14>
{
    uint32_t countdown;   // tenths of a second
    template <class V> void Fields(V& v) { v.U32(countdown); }
};

struct S_NTF_152_17 : S_NOTICE_BASE<152, 17>
{
    int32_t value1;
    int32_t pair1;
    int32_t pair2;
    template <class V> void Fields(V& v) { v.I32(value1); v.I32(pair1); v.I32(pair2); }
};

// The result.
struct S_NTF_152_19 : S_NOTICE_BASE<152, 19>
{
    int32_t value1;
    int32_t value2;
    template <class V> void Fields(V& v) { v.I32(value1); v.I32(value2); }
};

// Second counts; the kind byte comes only when bytes remain.
struct S_NTF_152_20 : S_NOTICE_BASE<152, 20>
{
    int16_t value1;
    int16_t value2;
    uint8_t kind;
    template <class V>
    void Fields(V& v)
    {
        v.I16(value1);
        v.I16(value2);
        if (v.More())
            v.U8(kind);
    }
};

// A side change or an event; the kind byte selects the fields.
struct S_NTF_152_21 : S_NOTICE_BASE<152, 21>
{
    uint8_t kind;
    int32_t value;
    int32_t x, y, z;
    uint8_t extra;
    int32_t k5;
    S_UTF8<33> name1;
    S_UTF8<33> name2;

    template <class V>
    void Fields(V& v)
    {
        v.U8(kind);
        v.I32(value);
        if (kind == 4 || kind == 20) v.I32(x);
        if (kind == 4) v.I32(y);
        if (kind == 4 || kind == 20) v.I32(z);
        if (kind == 4) v.U8(extra);
        if (kind == 5) v.I32(k5);
        v.Text(name1);
        v.Text(name2);
    }
};

struct S_NTF_152_23 : S_NOTICE_BASE<152, 23>
{
    template <class V> void Fields(V&) {}
};

struct S_MATCH_ENTRY_ITEM
{
    int32_t entryId;
    uint8_t b1, b2, b3;
};

// The entry table. More than 20 entries: the first 20 are kept.
struct S_NTF_152_24 : S_NOTICE_BASE<152, 24>
{
    static constexpr int kMaxEntries = 20;
    int32_t count;
    S_MATCH_ENTRY_ITEM entries[kMaxEntries];
    template <class V>
    void Fields(V& v)
    {
        v.GroupKeepingFirst(count, entries, [](auto& f, S_MATCH_ENTRY_ITEM& e) {
            f.I32(e.entryId); f.U8(e.b1); f.U8(e.b2); f.U8(e.b3);
        });
    }
};

struct S_CAT38_NOTICE_ENTRY
{
    uint8_t b0;
    int32_t id;
    uint8_t value;
    int16_t value2;
    int16_t w1, w2;
};

// Member entries of the category-38 state. More than 20 entries: the first 20 are kept.
struct S_NTF_152_38 : S_NOTICE_BASE<152, 38>
{
    static constexpr int kMaxEntries = 20;
    int32_t count;
    S_CAT38_NOTICE_ENTRY entries[kMaxEntries];
    template <class V>
    void Fields(V& v)
    {
        v.GroupKeepingFirst(count, entries, [](auto& f, S_CAT38_NOTICE_ENTRY& e) {
            f.U8(e.b0); f.I32(e.id); f.U8(e.value); f.I16(e.value2); f.I16(e.w1); f.I16(e.w2);
        });
    }
};

// The member entry's id has a name of its own: a field named `id` would hide the header's
// record id, and the record would then be built and dispatched as id 0.
struct S_NTF_152_39 : S_NOTICE_BASE<152, 39>
{
    int32_t memberId;
    uint8_t value;
    template <class V> void Fields(V& v) { v.I32(memberId); v.U8(value); }
};

// The category-38 block: a value, up to 20 values, six 16-bit and six byte values, and a last
// 16-bit value only when bytes remain.
struct S_NTF_152_40 : S_NOTICE_BASE<152, 40>
{
    int32_t value;
    S_I32_ARRAY<20> values;
    int16_t h[7];
    uint8_t c[6];
    template <class V>
    void Fields(V& v)
    {
        v.I32(value);
        v.Array32(values);
        for (int i = 0; i < 6; ++i)
            v.I16(h[i]);
        for (int i = 0; i < 6; ++i)
            v.U8(c[i]);
        if (v.More())
            v.I16(h[6]);
    }
};

struct S_NTF_152_42 : S_NOTICE_BASE<152, 42>
{
    int32_t value;
    int16_t value2;
    int16_t value3;
    template <class V> void Fields(V& v) { v.I32(value); v.I16(value2); v.I16(value3); }
};

// An entry's line: the kind byte and the sub-kind select the fields.
struct S_NTF_152_45 : S_NOTICE_BASE<152, 45>
{
    uint8_t kind;
    int32_t entryId;   // kind 1
    uint8_t subKind;
    uint8_t b2, b3;   // kind 1
    int16_t number;   // sub-kind 1
    uint8_t rowKey;   // sub-kind 4
    S_UTF8<61> name;   // kind 1

    template <class V>
    void Fields(V& v)
    {
        v.U8(kind);
        if (kind == 1) v.I32(entryId);
        v.U8(subKind);
        if (kind == 1) { v.U8(b2); v.U8(b3); }
        if (subKind == 1) v.I16(number);
        if (subKind == 4) v.U8(rowKey);
        if (kind == 1) v.Text(name);
    }
};
