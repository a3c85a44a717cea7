#pragma once
// Category 11: the item storage's requests (money in and out, items in and out, moves inside, item
// details, closing and reordering) and their replies. The storage uses ids 23 to 34; the other
// features of the category keep their own ranges.
#include "Client/Net/Messages/Category28.h"
#include "Client/Net/Messages/RecordCodec.h"

constexpr int kStorageOrderBytes = 50;

// A storage request with two int32 fields: value1 (the keeper id) and an amount or a slot.
template <uint8_t I>
struct S_REQ_11_PAIR : S_REQUEST_BASE<11, I>
{
    static constexpr int kBufferSize = 12;
    int32_t value1;
    int32_t value2;
    template <class V> void Fields(V& v) { v.I32(value1); v.I32(value2); }
};

struct S_REQ_11_23 : S_REQ_11_PAIR<23> {};   // money put into the storage
struct S_REQ_11_24 : S_REQ_11_PAIR<24> {};   // money taken out of the storage
struct S_REQ_11_29 : S_REQ_11_PAIR<29> {};   // a storage slot taken out whole
struct S_REQ_11_31 : S_REQ_11_PAIR<31> {};   // the short details of a storage slot's item
struct S_REQ_11_32 : S_REQ_11_PAIR<32> {};   // the long details of a storage slot's item

// Items of a bag position put into a storage slot.
struct S_REQ_11_26 : S_REQUEST_BASE<11, 26>
{
    static constexpr int kBufferSize = 24;
    int32_t value1;
    int32_t index;
    int16_t page;
    int32_t storageSlot;
    int32_t count;
    template <class V> void Fields(V& v) { v.I32(value1); v.I32(index); v.I16(page); v.I32(storageSlot); v.I32(count); }
};

// A bag position put into the storage whole.
struct S_REQ_11_27 : S_REQUEST_BASE<11, 27>
{
    static constexpr int kBufferSize = 16;
    int32_t value1;
    int32_t index;
    int16_t page;
    template <class V> void Fields(V& v) { v.I32(value1); v.I32(index); v.I16(page); }
};

// Items of a storage slot taken to a bag position.
struct S_REQ_11_28 : S_REQUEST_BASE<11, 28>
{
    static constexpr int kBufferSize = 24;
    int32_t value1;
    int32_t storageSlot;
    int32_t index;
    int16_t page;
    int32_t count;
    template <class V> void Fields(V& v) { v.I32(value1); v.I32(storageSlot); v.I32(index); v.I16(page); v.I32(count); }
};

// Items moved from one storage slot to another.
struct S_REQ_11_30 : S_REQUEST_BASE<11, 30>
{
    static constexpr int kBufferSize = 20;
    int32_t value1;
    int32_t fromSlot;
    int32_t toSlot;
    int32_t count;
    template <class V> void Fields(V& v) { v.I32(value1); v.I32(fromSlot); v.I32(toSlot); v.I32(count); }
};

// Closing the storage.
struct S_REQ_11_33 : S_REQUEST_BASE<11, 33>
{
    static constexpr int kBufferSize = 8;
    int32_t value1;
    template <class V> void Fields(V& v) { v.I32(value1); }
};

// The new order of the storage: one slot offset per slot.
struct S_REQ_11_34 : S_REQUEST_BASE<11, 34>
{
    static constexpr int kBufferSize = 108;
    S_BYTES<kStorageOrderBytes> order;
    template <class V> void Fields(V& v) { v.Bytes(order); }
};

template <uint8_t I>
struct S_RES_11_STATUS : S_REPLY_BASE<11, I>
{
    template <class V> void Fields(V&) {}
};

struct S_RES_11_23 : S_RES_11_STATUS<23> {};
struct S_RES_11_24 : S_RES_11_STATUS<24> {};
struct S_RES_11_26 : S_RES_11_STATUS<26> {};
struct S_RES_11_27 : S_RES_11_STATUS<27> {};
struct S_RES_11_28 : S_RES_11_STATUS<28> {};
struct S_RES_11_29 : S_RES_11_STATUS<29> {};
struct S_RES_11_30 : S_RES_11_STATUS<30> {};
struct S_RES_11_33 : S_RES_11_STATUS<33> {};
struct S_RES_11_34 : S_RES_11_STATUS<34> {};

// The details of a storage slot's item, in the bag's short and long layouts.
struct S_RES_11_31 : S_RES_ITEM_SHORT_DETAILS<11, 31> {};
struct S_RES_11_32 : S_RES_ITEM_LONG_DETAILS<11, 32> {};
#include "Client/Net/Messages/Category11Trade.h"
