#pragma once
// Category 31: the location list. 31/1 asks for the location codes, 31/2 starts a fetch and
// answers with the codes to fetch, 31/3 fetches the records of up to ten codes, 31/4 the detail
// texts of one record.
#include "Client/Net/Messages/RecordCodec.h"

struct S_REQ_31_1 : S_REQUEST_BASE<31, 1>
{
    static constexpr int kBufferSize = 4;
    template <class V> void Fields(V&) {}
};

// The fetch's filter: three values and five bytes.
struct S_REQ_31_2 : S_REQUEST_BASE<31, 2>
{
    static constexpr int kBufferSize = 20;
    int32_t value1;
    int16_t value2;
    int16_t value3;
    uint8_t b1;
    uint8_t b2;
    uint8_t b3;
    uint8_t b4;
    uint8_t b5;
    template <class V>
    void Fields(V& v)
    {
        v.I32(value1); v.I16(value2); v.I16(value3);
        v.U8(b1); v.U8(b2); v.U8(b3); v.U8(b4); v.U8(b5);
    }
};

// A batch of up to ten codes of the fetch's kind.
struct S_REQ_31_3 : S_REQUEST_BASE<31, 3>
{
    static constexpr int kBufferSize = 92;
    uint8_t kind;
    S_I32_ARRAY<10> ids;
    template <class V> void Fields(V& v) { v.U8(kind); v.Array32(ids); }
};

// The detail texts of one record, named by its first value.
struct S_REQ_31_4 : S_REQUEST_BASE<31, 4>
{
    static constexpr int kBufferSize = 12;
    uint8_t kind;
    int32_t entryId;
    template <class V> void Fields(V& v) { v.U8(kind); v.I32(entryId); }
};

// The location codes (at most 100).
struct S_RES_31_1 : S_REPLY_BASE<31, 1>
{
    S_I32_ARRAY<100> ids;
    template <class V> void Fields(V& v) { v.Array32(ids); }
};

// The codes to fetch (at most 200) and the fetch's kind.
struct S_RES_31_2 : S_REPLY_BASE<31, 2>
{
    S_I32_ARRAY<200> values;
    uint8_t kind;
    template <class V> void Fields(V& v) { v.Array32(values); v.U8(kind); }
};

struct S_CAT31_ENTRY
{
    int32_t e1;
    int32_t e2;
    int32_t e3;
    int16_t e4;
    uint8_t c1;
    uint8_t c2;
    uint8_t c3;
    uint8_t c4;
    uint8_t c5;
    uint8_t c6;
    S_UTF8<33> name1;
    S_UTF8<41> name2;
};

// One batch's records: at most 10 entries (more is a decode failure, as for every kept group).
struct S_RES_31_3 : S_REPLY_BASE<31, 3>
{
    static constexpr int kMaxEntries = 10;
    int32_t value;
    int32_t count;
    S_CAT31_ENTRY entries[kMaxEntries];
    template <class V>
    void Fields(V& v)
    {
        v.I32(value);
        v.Group(count, entries, [](auto& f, S_CAT31_ENTRY& e) {
            f.I32(e.e1); f.I32(e.e2); f.I32(e.e3); f.I16(e.e4);
            f.U8(e.c1); f.U8(e.c2); f.U8(e.c3); f.U8(e.c4); f.U8(e.c5); f.U8(e.c6);
            f.Text(e.name1); f.Text(e.name2);
        });
    }
};

// One record's detail texts.
struct S_RES_31_4 : S_REPLY_BASE<31, 4>
{
    S_UTF8<33> name;
    S_UTF8<161> text;
    template <class V> void Fields(V& v) { v.Text(name); v.Text(text); }
};
