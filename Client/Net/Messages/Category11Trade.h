#pragma once
// Category 11: the requests and replies of the exchange with another character (asking, answering,
// offers, money, lock, confirm, cancel), of the offered list and the sale list (ids 12 to 21), of
// the skill slots (40, 41) and of the trade grid (45 to 51).
#include "Client/Net/Messages/RecordCodec.h"

constexpr int kTradeTitleBytes = 41;
constexpr int kTradeGridEntries = 60;
constexpr int kTradeCountPairs = 50;

// A request whose only field is one int32 (a character id or value1).
template <uint8_t I>
struct S_REQ_11_ONE : S_REQUEST_BASE<11, I>
{
    static constexpr int kBufferSize = 8;
    int32_t value1;
    template <class V> void Fields(V& v) { v.I32(value1); }
};

// A request of two int32 fields.
template <uint8_t I>
struct S_REQ_11_TWO : S_REQUEST_BASE<11, I>
{
    static constexpr int kBufferSize = 12;
    int32_t value1;
    int32_t value2;
    template <class V> void Fields(V& v) { v.I32(value1); v.I32(value2); }
};

// A request of one int32 and a byte.
template <uint8_t I>
struct S_REQ_11_ONE_BYTE : S_REQUEST_BASE<11, I>
{
    static constexpr int kBufferSize = 12;
    int32_t value1;
    uint8_t value2;
    template <class V> void Fields(V& v) { v.I32(value1); v.U8(value2); }
};

struct S_REQ_11_1 : S_REQ_11_ONE<1> {};        // the character asked to trade
struct S_REQ_11_2 : S_REQ_11_ONE_BYTE<2> {};   // the asking character; the answer (0 refuses)
struct S_REQ_11_3 : S_REQ_11_TWO<3> {};        // partner; money offered
struct S_REQ_11_6 : S_REQ_11_TWO<6> {};        // partner; offer slot taken back
struct S_REQ_11_7 : S_REQ_11_ONE_BYTE<7> {};   // partner; lock value
struct S_REQ_11_8 : S_REQ_11_ONE<8> {};        // partner (unlock)
struct S_REQ_11_9 : S_REQ_11_ONE<9> {};        // partner or the character asked (cancel)
struct S_REQ_11_10 : S_REQ_11_ONE<10> {};      // partner (confirm)
struct S_REQ_11_12 : S_REQ_11_ONE<12> {};
struct S_REQ_11_16 : S_REQ_11_ONE<16> {};      // buy the purchase list
struct S_REQ_11_17 : S_REQ_11_ONE<17> {};
struct S_REQ_11_19 : S_REQ_11_TWO<19> {};      // value1; sale entry taken back
struct S_REQ_11_20 : S_REQ_11_ONE<20> {};      // settle the sale list
struct S_REQ_11_21 : S_REQ_11_ONE<21> {};      // close the list
struct S_REQ_11_41 : S_REQ_11_ONE<41> {};      // clear the skill slots
struct S_REQ_11_46 : S_REQ_11_ONE<46> {};      // whose trade grid
struct S_REQ_11_48 : S_REQ_11_ONE<48> {};

// An item of a bag position offered in an offer slot.
struct S_REQ_11_4 : S_REQUEST_BASE<11, 4>
{
    static constexpr int kBufferSize = 24;
    int32_t partnerId;
    int32_t index;
    int16_t page;
    int32_t count;
    int32_t offerSlot;
    template <class V> void Fields(V& v) { v.I32(partnerId); v.I32(index); v.I16(page); v.I32(count); v.I32(offerSlot); }
};

// A whole bag position offered in an offer slot.
struct S_REQ_11_5 : S_REQUEST_BASE<11, 5>
{
    static constexpr int kBufferSize = 20;
    int32_t partnerId;
    int32_t index;
    int16_t page;
    int32_t offerSlot;
    template <class V> void Fields(V& v) { v.I32(partnerId); v.I32(index); v.I16(page); v.I32(offerSlot); }
};

// A count of an offered-list position picked for purchase.
struct S_REQ_11_14 : S_REQUEST_BASE<11, 14>
{
    static constexpr int kBufferSize = 16;
    int32_t value1;
    int32_t listSlot;
    int16_t count;
    template <class V> void Fields(V& v) { v.I32(value1); v.I32(listSlot); v.I16(count); }
};

// A purchase entry taken back: one unit (mode non-zero) or the whole entry (mode 0).
struct S_REQ_11_15 : S_REQUEST_BASE<11, 15>
{
    static constexpr int kBufferSize = 16;
    int32_t value1;
    int32_t pickEntry;
    int32_t mode;
    template <class V> void Fields(V& v) { v.I32(value1); v.I32(pickEntry); v.I32(mode); }
};

// A bag position put on the sale list with a count.
struct S_REQ_11_18 : S_REQUEST_BASE<11, 18>
{
    static constexpr int kBufferSize = 16;
    int32_t value1;
    int32_t index;
    int16_t page;
    int16_t count;
    template <class V> void Fields(V& v) { v.I32(value1); v.I32(index); v.I16(page); v.I16(count); }
};

// A skill slot learned.
struct S_REQ_11_40 : S_REQUEST_BASE<11, 40>
{
    static constexpr int kBufferSize = 16;
    int32_t value1;
    int32_t skillSlot;
    uint8_t flag;
    template <class V> void Fields(V& v) { v.I32(value1); v.I32(skillSlot); v.U8(flag); }
};

// The price of a trade-grid item.
struct S_REQ_11_45 : S_REQUEST_BASE<11, 45>
{
    static constexpr int kBufferSize = 24;
    S_INT64 itemKey;
    int32_t value1;
    template <class V> void Fields(V& v) { v.I64(itemKey); v.I32(value1); }
};

// The details of a trade-grid item.
struct S_REQ_11_47 : S_REQUEST_BASE<11, 47>
{
    static constexpr int kBufferSize = 16;
    int32_t value1;
    S_INT64 itemKey;
    template <class V> void Fields(V& v) { v.I32(value1); v.I64(itemKey); }
};

struct S_REQ_11_49 : S_REQUEST_BASE<11, 49>
{
    static constexpr int kBufferSize = 4;
    template <class V> void Fields(V&) {}
};

// The own trade grid's title.
struct S_REQ_11_51 : S_REQUEST_BASE<11, 51>
{
    static constexpr int kBufferSize = 92;
    S_UTF8<kTradeTitleBytes> title;
    template <class V> void Fields(V& v) { v.Text(title); }
};

struct S_RES_11_1 : S_RES_11_STATUS<1> {};
struct S_RES_11_2 : S_RES_11_STATUS<2> {};
struct S_RES_11_3 : S_RES_11_STATUS<3> {};
struct S_RES_11_4 : S_RES_11_STATUS<4> {};
struct S_RES_11_5 : S_RES_11_STATUS<5> {};
struct S_RES_11_6 : S_RES_11_STATUS<6> {};
struct S_RES_11_7 : S_RES_11_STATUS<7> {};
struct S_RES_11_8 : S_RES_11_STATUS<8> {};
struct S_RES_11_9 : S_RES_11_STATUS<9> {};
struct S_RES_11_10 : S_RES_11_STATUS<10> {};
struct S_RES_11_12 : S_RES_11_STATUS<12> {};
struct S_RES_11_14 : S_RES_11_STATUS<14> {};
struct S_RES_11_15 : S_RES_11_STATUS<15> {};
struct S_RES_11_16 : S_RES_11_STATUS<16> {};
struct S_RES_11_17 : S_RES_11_STATUS<17> {};
struct S_RES_11_19 : S_RES_11_STATUS<19> {};
struct S_RES_11_20 : S_RES_11_STATUS<20> {};
struct S_RES_11_21 : S_RES_11_STATUS<21> {};
struct S_RES_11_40 : S_RES_11_STATUS<40> {};
struct S_RES_11_41 : S_RES_11_STATUS<41> {};
struct S_RES_11_43 : S_RES_11_STATUS<43> {};
struct S_RES_11_44 : S_RES_11_STATUS<44> {};
struct S_RES_11_45 : S_RES_11_STATUS<45> {};
struct S_RES_11_48 : S_RES_11_STATUS<48> {};
struct S_RES_11_49 : S_RES_11_STATUS<49> {};
struct S_RES_11_51 : S_RES_11_STATUS<51> {};

// The price a sale entry was listed at.
struct S_RES_11_18 : S_REPLY_BASE<11, 18>
{
    int32_t value1;
    template <class V> void Fields(V& v) { v.I32(value1); }
};

// A value and pairs of 16-bit values; a count outside 0..50 ends the decode.
struct S_TRADE_COUNT_PAIR
{
    int16_t value1;
    int16_t value2;
};

struct S_RES_11_42 : S_REPLY_BASE<11, 42>
{
    int32_t value1;
    int32_t count;
    S_TRADE_COUNT_PAIR entries[kTradeCountPairs];
    template <class V>
    void Fields(V& v)
    {
        v.I32(value1);
        v.Group(count, entries, [](V& f, S_TRADE_COUNT_PAIR& e) { f.I16(e.value1); f.I16(e.value2); });
    }
};

// One entry of a trade grid: the item key, the item id and count (16 bits each) and the price.
struct S_TRADE_GRID_ENTRY
{
    S_INT64 itemKey;
    int16_t itemId;
    int16_t count;
    int32_t price;
};

// A character's trade grid: its title and up to 60 entries; a count outside 0..60 ends the decode.
struct S_RES_11_46 : S_REPLY_BASE<11, 46>
{
    S_UTF8<kTradeTitleBytes> title;
    int32_t count;
    S_TRADE_GRID_ENTRY entries[kTradeGridEntries];
    template <class V>
    void Fields(V& v)
    {
        v.Text(title);
        v.Group(count, entries, [](V& f, S_TRADE_GRID_ENTRY& e) {
            f.I64(e.itemKey); f.I16(e.itemId); f.I16(e.count); f.I32(e.price);
        });
    }
};

// The long details of a trade-grid item: 29 values and the text, value 30 while bytes remain.
struct S_RES_11_47 : S_REPLY_BASE<11, 47>
{
    int32_t values[30];
    S_UTF8<33> text;
    template <class V>
    void Fields(V& v)
    {
        for (int i = 0; i < 29; ++i)
            v.I32(values[i]);
        v.Text(text);
        if (v.More())
            v.I32(values[29]);
    }
};
