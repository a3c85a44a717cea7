#pragma once
// Category 139, the server's side of category 12: the prompts of server dialogs (texts, choice
// lists and values the info popup shows), the marker board's changes, point and area values and a
// few single values for other windows. A notice's fields start at offset 2; a field the decoder
// does not reach stays 0.
#include "Client/Net/Messages/Category12.h"

// Single-value notices: 2, 3, 18 (an entry id), 16, 33, 51 to 54 (a byte), 28 and 38 (an int32).
template <uint8_t I, class T>
struct S_NTF_139_VALUE : S_NOTICE_BASE<139, I>
{
    T value;
    template <class V>
    void Fields(V& v)
    {
        ValueField(v, value);
    }
};
using S_NTF_139_2 = S_NTF_139_VALUE<2, int16_t>;
using S_NTF_139_3 = S_NTF_139_VALUE<3, int16_t>;
using S_NTF_139_18 = S_NTF_139_VALUE<18, int16_t>;
using S_NTF_139_16 = S_NTF_139_VALUE<16, uint8_t>;
using S_NTF_139_33 = S_NTF_139_VALUE<33, uint8_t>;
using S_NTF_139_51 = S_NTF_139_VALUE<51, uint8_t>;
using S_NTF_139_52 = S_NTF_139_VALUE<52, uint8_t>;
using S_NTF_139_53 = S_NTF_139_VALUE<53, uint8_t>;
using S_NTF_139_54 = S_NTF_139_VALUE<54, uint8_t>;
using S_NTF_139_28 = S_NTF_139_VALUE<28, int32_t>;
using S_NTF_139_38 = S_NTF_139_VALUE<38, int32_t>;

// Notices without fields: 15 closes the open prompt, 29.
template <uint8_t I>
struct S_NTF_139_EMPTY : S_NOTICE_BASE<139, I>
{
    template <class V> void Fields(V&) {}
};
using S_NTF_139_15 = S_NTF_139_EMPTY<15>;
using S_NTF_139_29 = S_NTF_139_EMPTY<29>;

// An entry's details, as reply 12/8 without serial and status; the pair lists follow only when
// value2 equals value3.
struct S_NTF_139_1 : S_NOTICE_BASE<139, 1>, S_MARKER_DETAIL
{
    static bool WithPairs(int32_t value2, int32_t value3) { return value2 == value3; }
    template <class V>
    void Fields(V& v)
    {
        DetailFields(v, &WithPairs);
    }
};

// Prompts with two texts (9: a message, 12: a choice prompt whose second text lists the choices
// separated by '|').
template <uint8_t I>
struct S_NTF_139_TWO_TEXTS : S_NOTICE_BASE<139, I>
{
    S_UTF8<1025> text1;
    S_UTF8<1025> text2;
    template <class V>
    void Fields(V& v)
    {
        v.Text(text1);
        v.Text(text2);
    }
};
using S_NTF_139_9 = S_NTF_139_TWO_TEXTS<9>;
using S_NTF_139_12 = S_NTF_139_TWO_TEXTS<12>;

template <uint8_t I>
struct S_NTF_139_TEXT : S_NOTICE_BASE<139, I>
{
    S_UTF8<1025> text;
    template <class V> void Fields(V& v) { v.Text(text); }
};
using S_NTF_139_10 = S_NTF_139_TEXT<10>;
using S_NTF_139_11 = S_NTF_139_TEXT<11>;

// A plain message; bit 0 of the value set: shown at once, clear: waits its turn.
struct S_NTF_139_13 : S_NOTICE_BASE<139, 13>
{
    S_UTF8<1025> text1;
    S_UTF8<1025> text2;
    uint8_t value;
    template <class V>
    void Fields(V& v)
    {
        v.Text(text1);
        v.Text(text2);
        v.U8(value);
    }
};

struct S_NTF_139_14 : S_NOTICE_BASE<139, 14>
{
    int32_t value;
    S_UTF8<1025> text;
    template <class V>
    void Fields(V& v)
    {
        v.I32(value);
        v.Text(text);
    }
};

struct S_NTF_139_17 : S_NOTICE_BASE<139, 17>
{
    uint8_t value1;
    int32_t value2;
    template <class V>
    void Fields(V& v)
    {
        v.U8(value1);
        v.I32(value2);
    }
};

// A point: 19 to 21 carry a third value only when bytes remain; 22 has two values.
template <uint8_t I>
struct S_NTF_139_POINT : S_NOTICE_BASE<139, I>
{
    int16_t value1;
    int16_t value2;
    int16_t value3;
    template <class V>
    void Fields(V& v)
    {
        v.I16(value1);
        v.I16(value2);
        if (I != 22 && v.More())
            v.I16(value3);
    }
};
using S_NTF_139_19 = S_NTF_139_POINT<19>;
using S_NTF_139_20 = S_NTF_139_POINT<20>;
using S_NTF_139_21 = S_NTF_139_POINT<21>;
using S_NTF_139_22 = S_NTF_139_POINT<22>;

// An area: 23 to 25 carry a fifth value only when bytes remain; 26 has four values.
template <uint8_t I>
struct S_NTF_139_AREA : S_NOTICE_BASE<139, I>
{
    int16_t value1;
    int16_t value2;
    int16_t value3;
    int16_t value4;
    int16_t value5;
    template <class V>
    void Fields(V& v)
    {
        v.I16(value1);
        v.I16(value2);
        v.I16(value3);
        v.I16(value4);
        if (I != 26 && v.More())
            v.I16(value5);
    }
};
using S_NTF_139_23 = S_NTF_139_AREA<23>;
using S_NTF_139_24 = S_NTF_139_AREA<24>;
using S_NTF_139_25 = S_NTF_139_AREA<25>;
using S_NTF_139_26 = S_NTF_139_AREA<26>;

struct S_NTF_139_27 : S_NOTICE_BASE<139, 27>
{
    int32_t value1;
    int32_t value2;
    int32_t value3;
    template <class V>
    void Fields(V& v)
    {
        v.I32(value1);
        v.I32(value2);
        v.I32(value3);
    }
};

// The whole board, as reply 12/48.
struct S_NTF_139_30 : S_NOTICE_BASE<139, 30>, S_MARKER_BOARD
{
    template <class V>
    void Fields(V& v)
    {
        BoardFields(v);
    }
};

template <uint8_t I>
struct S_NTF_139_U8_I16_I16 : S_NOTICE_BASE<139, I>, S_MARKER_BYTE_POINT
{
    template <class V>
    void Fields(V& v)
    {
        PointFields(v);
    }
};
using S_NTF_139_31 = S_NTF_139_U8_I16_I16<31>;
using S_NTF_139_35 = S_NTF_139_U8_I16_I16<35>;

// The entries' positions; the trailing byte only when bytes remain.
struct S_NTF_139_32 : S_NOTICE_BASE<139, 32>
{
    int32_t count;
    S_MARKER_POSITION positions[kMarkerBoardCapacity];
    uint8_t value;
    template <class V>
    void Fields(V& v)
    {
        v.Group(count, positions, [](auto& f, S_MARKER_POSITION& p) { MarkerPositionFields(f, p); });
        if (v.More())
            v.U8(value);
    }
};

struct S_NTF_139_34 : S_NOTICE_BASE<139, 34>
{
    S_BYTES<64> block;
    template <class V> void Fields(V& v) { v.Bytes(block); }
};

struct S_NTF_139_36 : S_NOTICE_BASE<139, 36>, S_MARKER_LABEL
{
    template <class V>
    void Fields(V& v)
    {
        LabelFields(v);
    }
};

struct S_NTF_139_37 : S_NOTICE_BASE<139, 37>
{
    int32_t value1;
    S_BYTES<64> block;
    uint8_t value2;
    S_UTF8<5> label;
    S_UTF8<81> name;
    template <class V>
    void Fields(V& v)
    {
        v.I32(value1);
        v.Bytes(block);
        v.U8(value2);
        v.Text(label);
        v.Text(name);
    }
};

// A scene event: an actor (value1) and a second id, a text for the notice window, the kind of
// event (value3), a flags byte (value4; bit 0: the notice waits for the player) and up to ten
// values whose meaning the kind gives.
struct S_NTF_139_39 : S_NOTICE_BASE<139, 39>
{
    int32_t value1;
    int32_t value2;
    S_UTF8<1025> text;
    uint8_t value3;
    uint8_t value4;
    S_I32_ARRAY<10> values;
    template <class V>
    void Fields(V& v)
    {
        v.I32(value1);
        v.I32(value2);
        v.Text(text);
        v.U8(value3);
        v.U8(value4);
        v.Array32(values);
    }
};

// A text list prompt: the header text, a sort mode and up to 256 items.
struct S_DIALOG_LIST_ITEM
{
    S_UTF8<513> text;
    int32_t value;
};
constexpr int kDialogListCapacity = 256;

struct S_NTF_139_40 : S_NOTICE_BASE<139, 40>
{
    S_UTF8<4097> text;
    int32_t value1;
    int32_t count;
    S_DIALOG_LIST_ITEM items[kDialogListCapacity];
    template <class V>
    void Fields(V& v)
    {
        v.Text(text);
        v.I32(value1);
        v.Group(count, items, [](auto& f, S_DIALOG_LIST_ITEM& e) {
            f.Text(e.text);
            f.I32(e.value);
        });
    }
};

struct S_NTF_139_42 : S_NOTICE_BASE<139, 42>
{
    S_UTF8<4097> text1;
    S_UTF8<4097> text2;
    uint8_t value;
    template <class V>
    void Fields(V& v)
    {
        v.Text(text1);
        v.Text(text2);
        v.U8(value);
    }
};

struct S_NTF_139_43 : S_NOTICE_BASE<139, 43>
{
    int16_t value1;
    S_UTF8<1025> text;
    S_I32_ARRAY<8> values;
    int32_t count;
    S_MARKER_PAIR pairs[kMarkerPairCapacity];
    int32_t value2;
    int32_t value3;
    template <class V>
    void Fields(V& v)
    {
        v.I16(value1);
        v.Text(text);
        v.Array32(values);
        v.Group(count, pairs, [](auto& f, S_MARKER_PAIR& p) { MarkerPairFields(f, p); });
        v.I32(value2);
        v.I32(value3);
    }
};

constexpr int kDialogPairCapacity = 6;

struct S_NTF_139_44 : S_NOTICE_BASE<139, 44>
{
    S_UTF8<1025> text;
    int32_t count;
    S_MARKER_PAIR pairs[kDialogPairCapacity];
    template <class V>
    void Fields(V& v)
    {
        v.Text(text);
        v.Group(count, pairs, [](auto& f, S_MARKER_PAIR& p) { MarkerPairFields(f, p); });
    }
};

// An entry's slot value; the fields are present only in a record of at least 3 bytes.
struct S_NTF_139_45 : S_NOTICE_BASE<139, 45>
{
    int16_t entryId;
    uint8_t value2;
    uint8_t value3;
    uint8_t value4;
    template <class V>
    void Fields(V& v)
    {
        if (!v.More())
            return;
        v.I16(entryId);
        v.U8(value2);
        v.U8(value3);
        v.U8(value4);
    }
};

// An entry's sub-list; present only in a record of at least 3 bytes. The list has no bound of its
// own on the wire; the handler uses at most eight rows, so the first eight are held and the rest
// are read and dropped.
struct S_ENTRY_SUB_ROW
{
    S_UTF8<161> text;
    uint8_t value1;
    int32_t value2;
    uint8_t value3;
};
constexpr int kEntrySubRowCapacity = 8;

struct S_NTF_139_46 : S_NOTICE_BASE<139, 46>
{
    int16_t entryId;
    int32_t count;
    S_ENTRY_SUB_ROW rows[kEntrySubRowCapacity];
    template <class V>
    void Fields(V& v)
    {
        if (!v.More())
            return;
        v.I16(entryId);
        v.GroupKeepingFirst(count, rows, [](auto& f, S_ENTRY_SUB_ROW& r) {
            f.Text(r.text);
            f.U8(r.value1);
            f.I32(r.value2);
            f.U8(r.value3);
        });
    }
};

// A group key and the finished ids of that group.
struct S_NTF_139_49 : S_NOTICE_BASE<139, 49>
{
    int32_t value;
    S_I16_ARRAY<100> values;
    template <class V>
    void Fields(V& v)
    {
        v.I32(value);
        v.Array16(values);
    }
};
