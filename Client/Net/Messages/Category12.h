#pragma once
// Category 12: the answers to server dialogs and the marker board's requests, and the server's
// replies to them. Every request's fields follow the header (category, id, serial); a reply's
// fields follow serial and status and are present only when the status is 1.
#include "Client/Net/Messages/RecordCodec.h"

// One marker-board entry on the wire (request 30, reply 48, notice 139/30).
struct S_MARKER_ENTRY
{
    uint8_t entryId;
    int16_t x;
    int16_t y;
    uint8_t kind;
    uint8_t link1;     // entry id of the first linked entry, 0 for none
    uint8_t link2;
    S_UTF8<5> label;   // one character
    S_UTF8<81> name;   // up to 20 characters

    template <class V>
    void Fields(V& v)
    {
        v.U8(entryId);
        v.I16(x);
        v.I16(y);
        v.U8(kind);
        v.U8(link1);
        v.U8(link2);
        v.Text(label);
        v.Text(name);
    }
};

// The boards of requests 30 and 32 and reply 48 hold at most this many entries.
constexpr int kMarkerBoardCapacity = 64;
// Each pair list of reply 8 and notice 139/1 holds at most three pairs.
constexpr int kMarkerPairCapacity = 3;

struct S_MARKER_PAIR
{
    int32_t first;
    int32_t second;
};

// An entry's position on the board (request 32, notice 139/32).
struct S_MARKER_POSITION
{
    uint8_t entryId;
    int16_t x;
    int16_t y;
};

template <class V>
void MarkerPairFields(V& v, S_MARKER_PAIR& p)
{
    v.I32(p.first);
    v.I32(p.second);
}

template <class V>
void MarkerPositionFields(V& v, S_MARKER_POSITION& p)
{
    v.U8(p.entryId);
    v.I16(p.x);
    v.I16(p.y);
}

// One place of the marker board as request 30 takes it from the board window: an empty place
// (used 0) is skipped; the position is truncated toward zero; links name other places (null for
// none); label and name are UTF-16 texts (null for empty).
struct S_MARKER_BOARD_ITEM
{
    int32_t used;
    uint8_t entryId;
    float x;
    float y;
    uint8_t kind;
    const S_MARKER_BOARD_ITEM* link1;
    const S_MARKER_BOARD_ITEM* link2;
    const wchar_t* label;
    const wchar_t* name;
};

// ---- Requests ----

// Requests without fields: 28, 29, 38, 41, 48.
template <uint8_t I>
struct S_REQ_12_EMPTY : S_REQUEST_BASE<12, I>
{
    static constexpr int kBufferSize = 4;
    template <class V>
    void Fields(V&)
    {
    }
};
using S_REQ_12_28 = S_REQ_12_EMPTY<28>;
using S_REQ_12_29 = S_REQ_12_EMPTY<29>;
using S_REQ_12_38 = S_REQ_12_EMPTY<38>;
using S_REQ_12_41 = S_REQ_12_EMPTY<41>;
using S_REQ_12_48 = S_REQ_12_EMPTY<48>;

// The fields of one value, by its type.
template <class V>
void ValueField(V& v, uint8_t& value)
{
    v.U8(value);
}
template <class V>
void ValueField(V& v, int16_t& value)
{
    v.I16(value);
}
template <class V>
void ValueField(V& v, int32_t& value)
{
    v.I32(value);
}

// One value: an int16 (3 and 8: an entry id; 47), an int32 (the dialog answers 9, 11, 12, 40,
// 44, the notice value 15, and 27 and 49) or a uint8 (33, 50, 55).
template <uint8_t I, class T>
struct S_REQ_12_VALUE : S_REQUEST_BASE<12, I>
{
    static constexpr int kBufferSize = 4 + (sizeof(T) < 2 ? 2 : static_cast<int>(sizeof(T)));
    T value1;
    template <class V>
    void Fields(V& v)
    {
        ValueField(v, value1);
    }
};
using S_REQ_12_3 = S_REQ_12_VALUE<3, int16_t>;
using S_REQ_12_8 = S_REQ_12_VALUE<8, int16_t>;
using S_REQ_12_47 = S_REQ_12_VALUE<47, int16_t>;
using S_REQ_12_9 = S_REQ_12_VALUE<9, int32_t>;
using S_REQ_12_11 = S_REQ_12_VALUE<11, int32_t>;
using S_REQ_12_12 = S_REQ_12_VALUE<12, int32_t>;
using S_REQ_12_15 = S_REQ_12_VALUE<15, int32_t>;
using S_REQ_12_27 = S_REQ_12_VALUE<27, int32_t>;
using S_REQ_12_40 = S_REQ_12_VALUE<40, int32_t>;
using S_REQ_12_44 = S_REQ_12_VALUE<44, int32_t>;
using S_REQ_12_49 = S_REQ_12_VALUE<49, int32_t>;
using S_REQ_12_33 = S_REQ_12_VALUE<33, uint8_t>;
using S_REQ_12_50 = S_REQ_12_VALUE<50, uint8_t>;
using S_REQ_12_55 = S_REQ_12_VALUE<55, uint8_t>;

// N int16 values: 19 to 21 (three), 22 (two), 23 to 25 (five), 26 (four).
template <uint8_t I, int N>
struct S_REQ_12_I16S : S_REQUEST_BASE<12, I>
{
    static constexpr int kBufferSize = 4 + 2 * N;
    static constexpr int kCount = N;
    int16_t values[N];
    template <class V>
    void Fields(V& v)
    {
        for (int16_t& value : values)
            v.I16(value);
    }
};
using S_REQ_12_19 = S_REQ_12_I16S<19, 3>;
using S_REQ_12_20 = S_REQ_12_I16S<20, 3>;
using S_REQ_12_21 = S_REQ_12_I16S<21, 3>;
using S_REQ_12_22 = S_REQ_12_I16S<22, 2>;
using S_REQ_12_23 = S_REQ_12_I16S<23, 5>;
using S_REQ_12_24 = S_REQ_12_I16S<24, 5>;
using S_REQ_12_25 = S_REQ_12_I16S<25, 5>;
using S_REQ_12_26 = S_REQ_12_I16S<26, 4>;

// uint8 and two int16: 31 and 35.
// A byte and two int16 (requests 31 and 35, notices 139/31 and 139/35).
struct S_MARKER_BYTE_POINT
{
    uint8_t value1;
    int16_t value2;
    int16_t value3;
    template <class V>
    void PointFields(V& v)
    {
        v.U8(value1);
        v.I16(value2);
        v.I16(value3);
    }
};

template <uint8_t I>
struct S_REQ_12_U8_I16_I16 : S_REQUEST_BASE<12, I>, S_MARKER_BYTE_POINT
{
    static constexpr int kBufferSize = 10;
    template <class V>
    void Fields(V& v)
    {
        PointFields(v);
    }
};
using S_REQ_12_31 = S_REQ_12_U8_I16_I16<31>;
using S_REQ_12_35 = S_REQ_12_U8_I16_I16<35>;

// A typed answer.
struct S_REQ_12_10 : S_REQUEST_BASE<12, 10>
{
    static constexpr int kBufferSize = 8204;
    S_UTF8<4097> answer;
    template <class V>
    void Fields(V& v)
    {
        v.Text(answer);
    }
};

// The whole board.
struct S_REQ_12_30 : S_REQUEST_BASE<12, 30>
{
    static constexpr int kBufferSize = 12556;
    int16_t value1;
    int32_t count;
    S_MARKER_ENTRY entries[kMarkerBoardCapacity];
    template <class V>
    void Fields(V& v)
    {
        v.I16(value1);
        v.Group(count, entries, [](auto& f, S_MARKER_ENTRY& e) { e.Fields(f); });
    }
};

// The entries' positions.
struct S_REQ_12_32 : S_REQUEST_BASE<12, 32>
{
    static constexpr int kBufferSize = 396;
    int32_t count;
    S_MARKER_POSITION positions[kMarkerBoardCapacity];
    uint8_t value1;
    template <class V>
    void Fields(V& v)
    {
        v.Group(count, positions, [](auto& f, S_MARKER_POSITION& p) { MarkerPositionFields(f, p); });
        v.U8(value1);
    }
};

struct S_REQ_12_34 : S_REQUEST_BASE<12, 34>
{
    static constexpr int kBufferSize = 136;
    S_BYTES<64> block;
    template <class V>
    void Fields(V& v)
    {
        v.Bytes(block);
    }
};

// An entry's kind, label and name (request 36, notice 139/36).
struct S_MARKER_LABEL
{
    uint8_t entryId;
    uint8_t value2;
    S_UTF8<5> label;
    S_UTF8<81> name;
    template <class V>
    void LabelFields(V& v)
    {
        v.U8(entryId);
        v.U8(value2);
        v.Text(label);
        v.Text(name);
    }
};

struct S_REQ_12_36 : S_REQUEST_BASE<12, 36>, S_MARKER_LABEL
{
    static constexpr int kBufferSize = 192;
    template <class V>
    void Fields(V& v)
    {
        LabelFields(v);
    }
};

struct S_REQ_12_37 : S_REQUEST_BASE<12, 37>
{
    static constexpr int kBufferSize = 324;
    S_BYTES<64> block;
    uint8_t value1;
    S_UTF8<5> label;
    S_UTF8<81> name;
    template <class V>
    void Fields(V& v)
    {
        v.Bytes(block);
        v.U8(value1);
        v.Text(label);
        v.Text(name);
    }
};

// ---- Replies ----

// The replies that carry only serial and status.
template <uint8_t I>
struct S_RES_12_STATUS : S_REPLY_BASE<12, I>
{
    template <class V>
    void Fields(V&)
    {
    }
};

// An entry's details (reply 8, notice 139/1): three texts, two values and two pair lists that
// follow only when the record's rule on value2 and value3 holds.
struct S_MARKER_DETAIL
{
    int16_t entryId;
    int32_t value2;
    int32_t value3;
    S_UTF8<513> text1;
    S_UTF8<4097> text2;
    S_UTF8<4097> text3;
    int32_t countA;
    S_MARKER_PAIR pairsA[kMarkerPairCapacity];
    int32_t countB;
    S_MARKER_PAIR pairsB[kMarkerPairCapacity];

    template <class V>
    void DetailFields(V& v, bool (*withPairs)(int32_t value2, int32_t value3))
    {
        v.I16(entryId);
        v.I32(value2);
        v.I32(value3);
        v.Text(text1);
        v.Text(text2);
        v.Text(text3);
        if (!withPairs(value2, value3))
            return;
        v.Group(countA, pairsA, [](auto& f, S_MARKER_PAIR& p) { MarkerPairFields(f, p); });
        v.Group(countB, pairsB, [](auto& f, S_MARKER_PAIR& p) { MarkerPairFields(f, p); });
    }
};

// The whole board (reply 48, notice 139/30).
struct S_MARKER_BOARD
{
    int32_t value1;
    int16_t value2;
    int32_t count;
    S_MARKER_ENTRY entries[kMarkerBoardCapacity];

    template <class V>
    void BoardFields(V& v)
    {
        v.I32(value1);
        v.I16(value2);
        v.Group(count, entries, [](auto& f, S_MARKER_ENTRY& e) { e.Fields(f); });
    }
};

// Reply 8's lists follow when value2 is at least value3, compared as unsigned values.
struct S_RES_12_8 : S_REPLY_BASE<12, 8>, S_MARKER_DETAIL
{
    static bool WithPairs(int32_t value2, int32_t value3)
    {
        return static_cast<uint32_t>(value2) >= static_cast<uint32_t>(value3);
    }
    template <class V>
    void Fields(V& v)
    {
        DetailFields(v, &WithPairs);
    }
};

struct S_RES_12_48 : S_REPLY_BASE<12, 48>, S_MARKER_BOARD
{
    template <class V>
    void Fields(V& v)
    {
        BoardFields(v);
    }
};
