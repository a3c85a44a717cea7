#pragma once
// Category 138: the item storage's notices: the stored list when the storage opens, an item that
// arrives in a storage slot (short or long form), an emptied slot, and the close.
#include "Client/Net/Messages/RecordCodec.h"

constexpr int kStoredItemCapacity = 50;

// One entry of notice 22. Values 6 and 7 follow only while bytes remain after value 5, so only the
// last entry of a notice can go without them.
struct S_STORED_ITEM
{
    S_INT64 itemKey;
    int16_t count;
    uint8_t storageSlot;
    int32_t itemId;
    int32_t value1;   // condition
    int32_t value2;   // maximum condition
    int32_t value3;   // look id
    int32_t value4;   // the value after the look id
    uint8_t value5;   // look variant
    int32_t value6;   // filled count
    int32_t value7;   // capacity
    template <class V>
    void Fields(V& v)
    {
        v.I64(itemKey); v.I16(count); v.U8(storageSlot); v.I32(itemId);
        v.I32(value1); v.I32(value2); v.I32(value3); v.I32(value4); v.U8(value5);
        if (v.More()) {
            v.I32(value6);
            v.I32(value7);
        }
    }
};

// The storage's contents as it opens: the keeper value, the stored money, a second value and the
// entries. The count is a plain int32; one outside 0..50 ends the decode.
struct S_NTF_138_22 : S_NOTICE_BASE<138, 22>
{
    int32_t value1;
    int32_t money;
    int32_t value2;
    int32_t count;
    S_STORED_ITEM entries[kStoredItemCapacity];
    template <class V>
    void Fields(V& v)
    {
        v.I32(value1); v.I32(money); v.I32(value2);
        v.Group(count, entries, [](V& f, S_STORED_ITEM& e) { e.Fields(f); });
    }
};

// The storage closed.
struct S_NTF_138_33 : S_NOTICE_BASE<138, 33>
{
    template <class V> void Fields(V&) {}
};

// An item in a storage slot, short form: nine values and the text, value 10 while bytes remain.
struct S_NTF_138_36 : S_NOTICE_BASE<138, 36>
{
    int32_t storageSlot;
    int32_t count;
    int32_t itemId;
    int32_t values[9];
    S_UTF8<33> text;
    int16_t value10;
    template <class V>
    void Fields(V& v)
    {
        v.I32(storageSlot); v.I32(count); v.I32(itemId);
        for (int i = 0; i < 9; ++i)
            v.I32(values[i]);
        v.Text(text);
        if (v.More())
            v.I16(value10);
    }
};

// The long form: 28 values and the text, value 29 and then value 30 while bytes remain.
struct S_NTF_138_37 : S_NOTICE_BASE<138, 37>
{
    int32_t storageSlot;
    int32_t count;
    int32_t itemId;
    int32_t values[29];
    S_UTF8<33> text;
    int16_t value30;
    template <class V>
    void Fields(V& v)
    {
        v.I32(storageSlot); v.I32(count); v.I32(itemId);
        for (int i = 0; i < 28; ++i)
            v.I32(values[i]);
        v.Text(text);
        if (v.More())
            v.I32(values[28]);
        if (v.More())
            v.I16(value30);
    }
};

// A storage slot emptied; value 1 only while bytes remain.
struct S_NTF_138_38 : S_NOTICE_BASE<138, 38>
{
    int32_t storageSlot;
    int16_t value1;
    template <class V>
    void Fields(V& v)
    {
        v.I32(storageSlot);
        if (v.More())
            v.I16(value1);
    }
};
#include "Client/Net/Messages/Category138Trade.h"
