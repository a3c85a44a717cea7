#pragma once
// Category 149, the item notices: a character's equipment change (1), an item entering a bag
// slot in the short (6) and long (7) form, items used up or removed (8), a group of items (14)
// and an item's condition (15). Fields from offset 2; slots by (index, page).
#include "Client/Net/Messages/RecordCodec.h"

struct S_NTF_149_1 : S_NOTICE_BASE<149, 1>
{
    int32_t actorId;
    int32_t itemId;
    int32_t value1;   // the look variant
    int32_t removeFlag;
    int32_t equipmentSlot;
    template <class V>
    void Fields(V& v)
    {
        v.I32(actorId);
        v.I32(itemId);
        v.I32(value1);
        v.I32(removeFlag);
        v.I32(equipmentSlot);
    }
};

// One item of notices 6 and 14: its instance key, slot, count, id, nine short-form values and
// its short text.
struct S_BAG_ITEM
{
    S_INT64 itemKey;
    uint8_t index;
    uint8_t page;
    int16_t count;
    int32_t itemId;
    int32_t values[9];
    S_UTF8<33> text;
};

template <class V>
void BagItemFields(V& v, S_BAG_ITEM& e)
{
    v.I64(e.itemKey);
    v.U8(e.index);
    v.U8(e.page);
    v.I16(e.count);
    v.I32(e.itemId);
    for (int32_t& value : e.values)
        v.I32(value);
    v.Text(e.text);
}

// Short form; the source kind (value10) only while bytes remain.
struct S_NTF_149_6 : S_NOTICE_BASE<149, 6>
{
    S_BAG_ITEM item;
    int16_t value10;
    template <class V>
    void Fields(V& v)
    {
        BagItemFields(v, item);
        if (v.More())
            v.I16(value10);
    }
};

// Long form: 28 values; value29 and then the source kind (value30) only while bytes remain.
struct S_NTF_149_7 : S_NOTICE_BASE<149, 7>
{
    S_INT64 itemKey;
    uint8_t index;
    uint8_t page;
    int16_t count;
    int32_t itemId;
    int32_t values[29];
    S_UTF8<33> text;
    int16_t value30;
    template <class V>
    void Fields(V& v)
    {
        v.I64(itemKey);
        v.U8(index);
        v.U8(page);
        v.I16(count);
        v.I32(itemId);
        for (int i = 0; i < 28; ++i)
            v.I32(values[i]);
        v.Text(text);
        if (v.More())
            v.I32(values[28]);
        if (v.More())
            v.I16(value30);
    }
};

struct S_NTF_149_8 : S_NOTICE_BASE<149, 8>
{
    int32_t index;
    int16_t page;
    int16_t count;
    int16_t kind;   // the reason
    template <class V>
    void Fields(V& v)
    {
        v.I32(index);
        v.I16(page);
        v.I16(count);
        v.I16(kind);
    }
};

// Up to eight items after a plain int32 count; a count below 0 or above 8 fails the decode.
struct S_NTF_149_14 : S_NOTICE_BASE<149, 14>
{
    static constexpr int kMaxItems = 8;
    int32_t count;
    S_BAG_ITEM items[kMaxItems];
    int16_t value1;   // the source kind
    template <class V>
    void Fields(V& v)
    {
        v.Group(count, items, [](auto& f, S_BAG_ITEM& e) { BagItemFields(f, e); });
        v.I16(value1);
    }
};

struct S_NTF_149_15 : S_NOTICE_BASE<149, 15>
{
    int32_t page;
    int32_t index;
    int32_t value1;   // the condition
    int32_t value2;   // the maximum condition
    template <class V>
    void Fields(V& v)
    {
        v.I32(page);
        v.I32(index);
        v.I32(value1);
        v.I32(value2);
    }
};
