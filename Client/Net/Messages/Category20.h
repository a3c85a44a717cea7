#pragma once
// Category 20: requests about targets, fights and the item offer, and their replies.
#include "Client/Net/Messages/RecordCodec.h"

struct S_REQ_20_1 : S_REQUEST_BASE<20, 1>
{
    static constexpr int kBufferSize = 24;   // 21 bytes on the wire
    uint8_t mode;      // 1: with a position, 2: the actor only (position 0)
    int32_t actorId;
    int32_t x;         // thousandths of a world unit
    int32_t y;
    int32_t z;

    template <class V>
    void Fields(V& v)
    {
        v.U8(mode);
        v.I32(actorId);
        v.I32(x);
        v.I32(y);
        v.I32(z);
    }
};

// Stop attacking; no fields.
struct S_REQ_20_4 : S_REQUEST_BASE<20, 4>
{
    static constexpr int kBufferSize = 8;

    template <class V>
    void Fields(V&)
    {
    }
};

// Start an interaction or attack with an actor.
struct S_REQ_20_38 : S_REQUEST_BASE<20, 38>
{
    static constexpr int kBufferSize = 16;   // 10 bytes on the wire
    int32_t actorId;
    int16_t value1;

    template <class V>
    void Fields(V& v)
    {
        v.I32(actorId);
        v.I16(value1);
    }
};

struct S_REQ_20_16 : S_REQUEST_BASE<20, 16>
{
    static constexpr int kBufferSize = 8;
    uint8_t mode;

    template <class V>
    void Fields(V& v)
    {
        v.U8(mode);
    }
};

// Asks for an actor's status values.
struct S_REQ_20_2 : S_REQUEST_BASE<20, 2>
{
    static constexpr int kBufferSize = 8;
    int32_t actorId;
    template <class V> void Fields(V& v) { v.I32(actorId); }
};

struct S_REQ_20_13 : S_REQUEST_BASE<20, 13>
{
    static constexpr int kBufferSize = 12;
    int32_t value1;
    int32_t value2;
    template <class V>
    void Fields(V& v)
    {
        v.I32(value1);
        v.I32(value2);
    }
};

// A text request: the field holds up to 2049 bytes, but the wrapper keeps a text only up to
// 1025 bytes (a longer one goes out empty).
struct S_REQ_20_14 : S_REQUEST_BASE<20, 14>
{
    static constexpr int kBufferSize = 2060;
    static constexpr int kLongestText = 1025;
    S_UTF8<2049> text;
    template <class V> void Fields(V& v) { v.Text(text); }
};

// Take one offered entry into the bag.
struct S_REQ_20_25 : S_REQUEST_BASE<20, 25>
{
    static constexpr int kBufferSize = 12;
    int32_t offerId;
    int32_t entry;
    template <class V>
    void Fields(V& v)
    {
        v.I32(offerId);
        v.I32(entry);
    }
};

// Take one offered entry into a chosen inventory slot, named by its index and page.
struct S_REQ_20_26 : S_REQUEST_BASE<20, 26>
{
    static constexpr int kBufferSize = 24;   // 18 bytes on the wire
    int32_t offerId;
    int32_t entry;
    int32_t index;
    int16_t page;
    template <class V>
    void Fields(V& v)
    {
        v.I32(offerId);
        v.I32(entry);
        v.I32(index);
        v.I16(page);
    }
};

// Take every offered entry (27) and end the offer (28).
template <uint8_t I>
struct S_REQ_20_OFFER : S_REQUEST_BASE<20, I>
{
    static constexpr int kBufferSize = 8;
    int32_t offerId;
    template <class V> void Fields(V& v) { v.I32(offerId); }
};

struct S_REQ_20_27 : S_REQ_20_OFFER<27> {};
struct S_REQ_20_28 : S_REQ_20_OFFER<28> {};

// A party member's target call.
struct S_REQ_20_39 : S_REQUEST_BASE<20, 39>
{
    static constexpr int kBufferSize = 8;
    int32_t actorId;
    template <class V> void Fields(V& v) { v.I32(actorId); }
};

// Replies. Status values 2 and 4 come in an optional tail: a reply that ends before them keeps
// them at 0, one that ends between them fails.
struct S_RES_20_1 : S_REPLY_BASE<20, 1>
{
    uint8_t mode;
    int32_t status1;
    int32_t status3;
    int32_t actorId;
    int32_t status2;
    int32_t status4;
    template <class V>
    void Fields(V& v)
    {
        v.U8(mode);
        v.I32(status1);
        v.I32(status3);
        v.I32(actorId);
        if (v.More()) {
            v.I32(status2);
            v.I32(status4);
        }
    }
};

// The server's own selection of a target (value1: 1 main, 2 secondary) with its status values.
struct S_RES_20_15 : S_REPLY_BASE<20, 15>
{
    int32_t actorId;
    uint8_t value1;
    int32_t status1;
    int32_t status3;
    int32_t status2;
    int32_t status4;
    template <class V>
    void Fields(V& v)
    {
        v.I32(actorId);
        v.U8(value1);
        v.I32(status1);
        v.I32(status3);
        if (v.More()) {
            v.I32(status2);
            v.I32(status4);
        }
    }
};

struct S_RES_20_16 : S_REPLY_BASE<20, 16>
{
    uint8_t mode;
    template <class V> void Fields(V& v) { v.U8(mode); }
};

// The offer replies: the offer id only when bytes remain (0 when it is missing, which never
// matches a held offer).
template <uint8_t I>
struct S_RES_20_OFFER : S_REPLY_BASE<20, I>
{
    int32_t offerId;
    template <class V>
    void Fields(V& v)
    {
        if (v.More())
            v.I32(offerId);
    }
};

struct S_RES_20_25 : S_RES_20_OFFER<25> {};
struct S_RES_20_26 : S_RES_20_OFFER<26> {};
struct S_RES_20_27 : S_RES_20_OFFER<27> {};
struct S_RES_20_28 : S_RES_20_OFFER<28> {};

// Serial and status only.
template <uint8_t I>
struct S_RES_20_STATUS : S_REPLY_BASE<20, I>
{
    template <class V> void Fields(V&) {}
};

struct S_RES_20_2 : S_RES_20_STATUS<2> {};
struct S_RES_20_4 : S_RES_20_STATUS<4> {};
struct S_RES_20_13 : S_RES_20_STATUS<13> {};
struct S_RES_20_14 : S_RES_20_STATUS<14> {};
struct S_RES_20_38 : S_RES_20_STATUS<38> {};
struct S_RES_20_39 : S_RES_20_STATUS<39> {};
