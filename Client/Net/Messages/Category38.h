/*
 * Describes each record by a Fields method that hands its members to a visitor V, one by one, in
 * wire order. The list comes in two steps: reply 1 gives up to 100 ids, and request 2 names up to
 * ten of them for reply 2 to describe. A full list therefore takes ten pages.
 */
#pragma once
// Category 38 (the registration, its id list and member pages) and its notices, category 157.
#include "Client/Net/Messages/RecordCodec.h"

struct S_REQ_38_1 : S_REQUEST_BASE<38, 1>
{
    static constexpr int kBufferSize = 6;
    uint8_t value;
    template <class V> void Fields(V& v) { v.U8(value); }
};

// A page of up to 10 ids.
struct S_REQ_38_2 : S_REQUEST_BASE<38, 2>
{
    static constexpr int kBufferSize = 88;
    S_I32_ARRAY<10> ids;
    template <class V> void Fields(V& v) { v.Array32(ids); }
};

struct S_REQ_38_3 : S_REQUEST_BASE<38, 3>
{
    static constexpr int kBufferSize = 6;
    int16_t value;
    template <class V> void Fields(V& v) { v.I16(value); }
};

// The message id is the template parameter, so each derived request is its own type while sharing
// one empty field list.
template <uint8_t I>
struct S_REQ_38_EMPTY : S_REQUEST_BASE<38, I>
{
    static constexpr int kBufferSize = 4;
    template <class V> void Fields(V&) {}
};
struct S_REQ_38_4 : S_REQ_38_EMPTY<4> {};
struct S_REQ_38_5 : S_REQ_38_EMPTY<5> {};
struct S_REQ_38_14 : S_REQ_38_EMPTY<14> {};

// The id list (at most 100).
struct S_RES_38_1 : S_REPLY_BASE<38, 1>
{
    S_I32_ARRAY<100> ids;
    template <class V> void Fields(V& v) { v.Array32(ids); }
};

struct S_CAT38_PAGE_ENTRY
{
    int32_t id;
    int16_t key;
    S_UTF8<33> name;
    uint8_t value;
};

// A page of the list: at most 10 entries (more is a decode failure).
struct S_RES_38_2 : S_REPLY_BASE<38, 2>
{
    static constexpr int kMaxEntries = 10;
    int32_t count;
    S_CAT38_PAGE_ENTRY entries[kMaxEntries];
    template <class V>
    void Fields(V& v)
    {
        // The lambda runs once per entry and sets the wire order, which must match the sender's.
        v.Group(count, entries, [](auto& f, S_CAT38_PAGE_ENTRY& e) {
            f.I32(e.id); f.I16(e.key); f.Text(e.name); f.U8(e.value);
        });
    }
};

struct S_RES_38_3 : S_REPLY_BASE<38, 3>
{
    int32_t value;
    template <class V> void Fields(V& v) { v.I32(value); }
};

template <uint8_t I>
struct S_RES_38_STATUS : S_REPLY_BASE<38, I>
{
    template <class V> void Fields(V&) {}
};
struct S_RES_38_4 : S_RES_38_STATUS<4> {};
struct S_RES_38_5 : S_RES_38_STATUS<5> {};

// Fields are visited singly, so padding between state and value in memory does not shift the wire
// layout.
struct S_RES_38_14 : S_REPLY_BASE<38, 14>
{
    uint8_t state;
    int16_t value;
    uint8_t value2;
    template <class V> void Fields(V& v) { v.U8(state); v.I16(value); v.U8(value2); }
};

// The registration's value, present only when the record is longer than its head.
struct S_NTF_157_3 : S_NOTICE_BASE<157, 3>
{
    int16_t value;
    template <class V>
    void Fields(V& v)
    {
        // With no bytes left, Fields does not touch value, which keeps whatever it held before.
        if (v.More())
            v.I16(value);
    }
};

// Unlike notice 3, this one reads its value unconditionally.
struct S_NTF_157_4 : S_NOTICE_BASE<157, 4>
{
    int16_t value;
    template <class V> void Fields(V& v) { v.I16(value); }
};

struct S_NTF_157_5 : S_NOTICE_BASE<157, 5>
{
    template <class V> void Fields(V&) {}
};

struct S_NTF_157_6 : S_NOTICE_BASE<157, 6>
{
    int32_t value;
    template <class V> void Fields(V& v) { v.I32(value); }
};

struct S_NTF_157_15 : S_NOTICE_BASE<157, 15>
{
    uint8_t state;
    template <class V> void Fields(V& v) { v.U8(state); }
};
