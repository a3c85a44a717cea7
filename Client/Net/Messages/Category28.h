#pragma once
// Category 28: the own player's item requests (equip and unequip, use, move and split, use on a
// target, the quick slots, item details, a page's new order, a text and a 64-bit value) and the
// server's replies. A request names an inventory slot by (index, page); fields from offset 4.
#include "Client/Net/Messages/RecordCodec.h"

// Requests whose fields are (index, page) followed by one int32.
template <uint8_t I, int Size>
struct S_REQ_28_SLOT_VALUE : S_REQUEST_BASE<28, I>
{
    static constexpr int kBufferSize = Size;
    int32_t index;
    int16_t page;
    int32_t value;
    template <class V>
    void Fields(V& v)
    {
        v.I32(index);
        v.I16(page);
        v.I32(value);
    }
};

// Equip: the bag slot, then the equipment slot.
struct S_REQ_28_1 : S_REQ_28_SLOT_VALUE<1, 16> {};

// Unequip: the equipment slot, then the bag slot.
struct S_REQ_28_2 : S_REQUEST_BASE<28, 2>
{
    static constexpr int kBufferSize = 16;
    int32_t equipmentSlot;
    int32_t index;
    int16_t page;
    template <class V>
    void Fields(V& v)
    {
        v.I32(equipmentSlot);
        v.I32(index);
        v.I16(page);
    }
};

// Use (count), use on a target (target id), put into a quick slot (quick slot).
struct S_REQ_28_3 : S_REQ_28_SLOT_VALUE<3, 16> {};
struct S_REQ_28_5 : S_REQ_28_SLOT_VALUE<5, 16> {};
struct S_REQ_28_9 : S_REQ_28_SLOT_VALUE<9, 16> {};

// Move or split count items from one slot to another.
struct S_REQ_28_4 : S_REQUEST_BASE<28, 4>
{
    static constexpr int kBufferSize = 24;
    int32_t index1;
    int16_t page1;
    int32_t index2;
    int16_t page2;
    int32_t count;
    template <class V>
    void Fields(V& v)
    {
        v.I32(index1);
        v.I16(page1);
        v.I32(index2);
        v.I16(page2);
        v.I32(count);
    }
};

struct S_REQ_28_10 : S_REQUEST_BASE<28, 10>
{
    static constexpr int kBufferSize = 8;
    int32_t quickSlot;
    template <class V> void Fields(V& v) { v.I32(quickSlot); }
};

struct S_REQ_28_11 : S_REQUEST_BASE<28, 11>
{
    static constexpr int kBufferSize = 12;
    int32_t quickSlotA;
    int32_t quickSlotB;
    template <class V>
    void Fields(V& v)
    {
        v.I32(quickSlotA);
        v.I32(quickSlotB);
    }
};

// The details of an item in the short (12) or long (13) form.
template <uint8_t I>
struct S_REQ_28_DETAILS : S_REQUEST_BASE<28, I>
{
    static constexpr int kBufferSize = 12;
    int32_t index;
    int16_t page;
    template <class V>
    void Fields(V& v)
    {
        v.I32(index);
        v.I16(page);
    }
};
struct S_REQ_28_12 : S_REQ_28_DETAILS<12> {};
struct S_REQ_28_13 : S_REQ_28_DETAILS<13> {};

struct S_REQ_28_16 : S_REQUEST_BASE<28, 16>
{
    static constexpr int kBufferSize = 10;
    uint8_t page1, index1, page2, index2, value1;
    template <class V>
    void Fields(V& v)
    {
        v.U8(page1);
        v.U8(index1);
        v.U8(page2);
        v.U8(index2);
        v.U8(value1);
    }
};

// A bag page's new order as a swap list of at most 20 bytes.
struct S_REQ_28_17 : S_REQUEST_BASE<28, 17>
{
    static constexpr int kBufferSize = 52;
    static constexpr int kLongestList = 20;
    uint8_t page;
    S_BYTES<kLongestList> list;
    template <class V>
    void Fields(V& v)
    {
        v.U8(page);
        v.Bytes(list);
    }
};

// A text of at most 69 bytes (the field holds 137).
struct S_REQ_28_18 : S_REQUEST_BASE<28, 18>
{
    static constexpr int kBufferSize = 148;
    static constexpr int kLongestText = 69;
    S_UTF8<137> text;
    template <class V> void Fields(V& v) { v.Text(text); }
};

struct S_REQ_28_19 : S_REQUEST_BASE<28, 19>
{
    static constexpr int kBufferSize = 16;
    S_INT64 value1;
    template <class V> void Fields(V& v) { v.I64(value1); }
};

// Replies that carry only the serial and the status.
template <uint8_t I>
struct S_RES_28_STATUS : S_REPLY_BASE<28, I>
{
    template <class V>
    void Fields(V&)
    {
    }
};
struct S_RES_28_1 : S_RES_28_STATUS<1> {};
struct S_RES_28_2 : S_RES_28_STATUS<2> {};
struct S_RES_28_3 : S_RES_28_STATUS<3> {};
struct S_RES_28_4 : S_RES_28_STATUS<4> {};
struct S_RES_28_5 : S_RES_28_STATUS<5> {};
struct S_RES_28_9 : S_RES_28_STATUS<9> {};
struct S_RES_28_10 : S_RES_28_STATUS<10> {};
struct S_RES_28_11 : S_RES_28_STATUS<11> {};
struct S_RES_28_16 : S_RES_28_STATUS<16> {};
struct S_RES_28_17 : S_RES_28_STATUS<17> {};
struct S_RES_28_18 : S_RES_28_STATUS<18> {};

// An item's details in the short form: five values and the short text; two more values only
// while bytes remain. The storage's detail replies share the layout.
template <uint8_t C, uint8_t I>
struct S_RES_ITEM_SHORT_DETAILS : S_REPLY_BASE<C, I>
{
    int32_t values[7];
    S_UTF8<33> text;
    template <class V>
    void Fields(V& v)
    {
        for (int i = 0; i < 5; ++i)
            v.I32(values[i]);
        v.Text(text);
        if (v.More()) {
            v.I32(values[5]);
            v.I32(values[6]);
        }
    }
};

// The long form: 24 values and the short text; three more values only while bytes remain.
template <uint8_t C, uint8_t I>
struct S_RES_ITEM_LONG_DETAILS : S_REPLY_BASE<C, I>
{
    int32_t values[27];
    S_UTF8<33> text;
    template <class V>
    void Fields(V& v)
    {
        for (int i = 0; i < 24; ++i)
            v.I32(values[i]);
        v.Text(text);
        if (v.More())
            for (int i = 24; i < 27; ++i)
                v.I32(values[i]);
    }
};

struct S_RES_28_12 : S_RES_ITEM_SHORT_DETAILS<28, 12> {};
struct S_RES_28_13 : S_RES_ITEM_LONG_DETAILS<28, 13> {};

struct S_RES_28_19 : S_REPLY_BASE<28, 19>
{
    uint8_t value1;
    uint8_t value2;
    template <class V>
    void Fields(V& v)
    {
        v.U8(value1);
        v.U8(value2);
    }
};
