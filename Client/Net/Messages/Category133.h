#pragma once
// Category 133: the movement of every actor the client shows. Ids 128 to 130 travel as ordinary
// notices (fields from offset 2); ids 1 to 32 travel only as items of a packed run, where each
// item is its one-byte code (the id) and the fields, with no category byte. Actors are named by
// their 16-bit index; relative positions are whole units added to the actor's reference position.
#include "Client/Net/Messages/RecordCodec.h"

// Index, then one heading byte (1) or one value byte (29, 30).
template <uint8_t I>
struct S_NTF_133_INDEX_BYTE : S_NOTICE_BASE<133, I>
{
    int16_t actorIndex;
    uint8_t heading;
    template <class V> void Fields(V& v) { v.I16(actorIndex); v.U8(heading); }
};
using S_NTF_133_1 = S_NTF_133_INDEX_BYTE<1>;    // turn
using S_NTF_133_29 = S_NTF_133_INDEX_BYTE<29>;  // second flag on
using S_NTF_133_30 = S_NTF_133_INDEX_BYTE<30>;  // second flag off

// Index and an absolute point: 2 the new reference position, 22 a chase.
template <uint8_t I>
struct S_NTF_133_INDEX_POINT : S_NOTICE_BASE<133, I>
{
    int16_t actorIndex;
    int32_t x, y, z;
    template <class V> void Fields(V& v) { v.I16(actorIndex); v.I32(x); v.I32(y); v.I32(z); }
};
using S_NTF_133_2 = S_NTF_133_INDEX_POINT<2>;
using S_NTF_133_22 = S_NTF_133_INDEX_POINT<22>;

// Index, an absolute point and a trailing byte: 3 placement, 7 move, 24 unlink (heading or value).
template <uint8_t I>
struct S_NTF_133_INDEX_POINT_BYTE : S_NOTICE_BASE<133, I>
{
    int16_t actorIndex;
    int32_t x, y, z;
    uint8_t value1;
    template <class V> void Fields(V& v) { v.I16(actorIndex); v.I32(x); v.I32(y); v.I32(z); v.U8(value1); }
};
using S_NTF_133_3 = S_NTF_133_INDEX_POINT_BYTE<3>;
using S_NTF_133_7 = S_NTF_133_INDEX_POINT_BYTE<7>;
using S_NTF_133_24 = S_NTF_133_INDEX_POINT_BYTE<24>;

// The target point of a controller move (x, z) and the heading to take on arrival.
struct S_NTF_133_4 : S_NOTICE_BASE<133, 4>
{
    int32_t x, z;
    uint8_t heading;
    template <class V> void Fields(V& v) { v.I32(x); v.I32(z); v.U8(heading); }
};

// Items with no fields: 5 and 6 hold and release a controller move, 21 a position query.
template <uint8_t I>
struct S_NTF_133_EMPTY : S_NOTICE_BASE<133, I>
{
    template <class V> void Fields(V&) {}
};
using S_NTF_133_5 = S_NTF_133_EMPTY<5>;
using S_NTF_133_6 = S_NTF_133_EMPTY<6>;
using S_NTF_133_21 = S_NTF_133_EMPTY<21>;

struct S_NTF_133_8 : S_NOTICE_BASE<133, 8>
{
    int16_t actorIndex;
    uint8_t value1;
    int32_t x, y, z;
    template <class V> void Fields(V& v) { v.I16(actorIndex); v.U8(value1); v.I32(x); v.I32(y); v.I32(z); }
};

// Bit 15 of the index field selects the faster of two rates; bits 0 to 14 are the index.
struct S_NTF_133_9 : S_NOTICE_BASE<133, 9>
{
    static constexpr uint16_t kFastBit = 0x8000;
    uint16_t actorIndex;
    int32_t x, y, z;
    uint8_t heading;
    uint16_t Index() const { return static_cast<uint16_t>(actorIndex & 0x7FFF); }
    bool IsFast() const { return (actorIndex & kFastBit) != 0; }
    template <class V> void Fields(V& v) { v.U16(actorIndex); v.I32(x); v.I32(y); v.I32(z); v.U8(heading); }
};

// Steps by relative offsets; the speed also picks the walk (below 126) or run motion.
struct S_NTF_133_10 : S_NOTICE_BASE<133, 10>
{
    int16_t actorIndex;
    int16_t dx, dy, dz;
    uint8_t heading;
    uint16_t speed;
    template <class V> void Fields(V& v) { v.I16(actorIndex); v.I16(dx); v.I16(dy); v.I16(dz); v.U8(heading); v.U16(speed); }
};

// 11 and 13 share a layout: heading (or facing), a second byte (step turn or step direction), speed.
template <uint8_t I>
struct S_NTF_133_STEP2 : S_NOTICE_BASE<133, I>
{
    int16_t actorIndex;
    int16_t dx, dy, dz;
    uint8_t value1, value2;
    uint16_t speed;
    template <class V>
    void Fields(V& v)
    {
        v.I16(actorIndex); v.I16(dx); v.I16(dy); v.I16(dz); v.U8(value1); v.U8(value2); v.U16(speed);
    }
};
using S_NTF_133_11 = S_NTF_133_STEP2<11>;
using S_NTF_133_13 = S_NTF_133_STEP2<13>;

// Relative offsets and one byte: 12 a move, 17 a short slide.
template <uint8_t I>
struct S_NTF_133_OFFSET_BYTE : S_NOTICE_BASE<133, I>
{
    int16_t actorIndex;
    int16_t dx, dy, dz;
    uint8_t value1;
    template <class V> void Fields(V& v) { v.I16(actorIndex); v.I16(dx); v.I16(dy); v.I16(dz); v.U8(value1); }
};
using S_NTF_133_12 = S_NTF_133_OFFSET_BYTE<12>;
using S_NTF_133_17 = S_NTF_133_OFFSET_BYTE<17>;

struct S_NTF_133_14 : S_NOTICE_BASE<133, 14>
{
    int16_t actorIndex;
    int16_t dx, dy, dz;
    uint8_t value1, value2, value3;   // facing, step direction, step turn
    uint16_t speed;
    template <class V>
    void Fields(V& v)
    {
        v.I16(actorIndex); v.I16(dx); v.I16(dy); v.I16(dz); v.U8(value1); v.U8(value2); v.U8(value3); v.U16(speed);
    }
};

// Engage toward another actor: range, near range and kind.
struct S_NTF_133_15 : S_NOTICE_BASE<133, 15>
{
    int16_t actorIndex;
    uint16_t secondIndex;
    int16_t value1, value2;
    uint8_t value3;
    template <class V> void Fields(V& v) { v.I16(actorIndex); v.U16(secondIndex); v.I16(value1); v.I16(value2); v.U8(value3); }
};

// Engage toward a point.
struct S_NTF_133_16 : S_NOTICE_BASE<133, 16>
{
    int16_t actorIndex;
    int32_t x, y, z;
    int16_t value1, value2;
    uint8_t value3;
    template <class V>
    void Fields(V& v)
    {
        v.I16(actorIndex); v.I32(x); v.I32(y); v.I32(z); v.I16(value1); v.I16(value2); v.U8(value3);
    }
};

// Accepted, no action.
struct S_NTF_133_18 : S_NOTICE_BASE<133, 18>
{
    int16_t value1;
    int32_t value2, value3, value4;
    uint8_t value5;
    template <class V> void Fields(V& v) { v.I16(value1); v.I32(value2); v.I32(value3); v.I32(value4); v.U8(value5); }
};

// Corrections of the own player; the serial is that of its last move request.
template <uint8_t I>
struct S_NTF_133_CORRECTION : S_NOTICE_BASE<133, I>
{
    int16_t dx, dy, dz;
    uint16_t moveSerial;
    template <class V> void Fields(V& v) { v.I16(dx); v.I16(dy); v.I16(dz); v.U16(moveSerial); }
};
using S_NTF_133_19 = S_NTF_133_CORRECTION<19>;
using S_NTF_133_20 = S_NTF_133_CORRECTION<20>;

// Link to an object at a point in whole units (absolute).
struct S_NTF_133_23 : S_NOTICE_BASE<133, 23>
{
    int16_t actorIndex;
    int32_t objectValue;
    int16_t x, y, z;
    uint8_t heading, mode;
    template <class V>
    void Fields(V& v)
    {
        v.I16(actorIndex); v.I32(objectValue); v.I16(x); v.I16(y); v.I16(z); v.U8(heading); v.U8(mode);
    }
};

struct S_NTF_133_25 : S_NOTICE_BASE<133, 25>
{
    int16_t actorIndex;
    int16_t value1;   // move rate
    template <class V> void Fields(V& v) { v.I16(actorIndex); v.I16(value1); }
};

// Transfer of the own player from one point to another.
struct S_NTF_133_26 : S_NOTICE_BASE<133, 26>
{
    int32_t objectValue;
    int32_t x1, y1, z1, x2, y2, z2;
    uint8_t heading, mode;
    template <class V>
    void Fields(V& v)
    {
        v.I32(objectValue); v.I32(x1); v.I32(y1); v.I32(z1); v.I32(x2); v.I32(y2); v.I32(z2); v.U8(heading); v.U8(mode);
    }
};

// First flag on (27) and off (28) with two values.
template <uint8_t I>
struct S_NTF_133_FLAG_A : S_NOTICE_BASE<133, I>
{
    int16_t actorIndex;
    int16_t value1, value2;
    template <class V> void Fields(V& v) { v.I16(actorIndex); v.I16(value1); v.I16(value2); }
};
using S_NTF_133_27 = S_NTF_133_FLAG_A<27>;
using S_NTF_133_28 = S_NTF_133_FLAG_A<28>;

struct S_NTF_133_31 : S_NOTICE_BASE<133, 31>
{
    int32_t x, y, z;
    template <class V> void Fields(V& v) { v.I32(x); v.I32(y); v.I32(z); }
};
struct S_NTF_133_32 : S_NOTICE_BASE<133, 32>
{
    int32_t x, y, z;
    template <class V> void Fields(V& v) { v.I32(x); v.I32(y); v.I32(z); }
};

// The stand-alone notices.
struct S_NTF_133_128 : S_NOTICE_BASE<133, 128>
{
    int16_t actorIndex;
    uint8_t shape;
    int32_t x, y, z;
    template <class V> void Fields(V& v) { v.I16(actorIndex); v.U8(shape); v.I32(x); v.I32(y); v.I32(z); }
};
struct S_NTF_133_129 : S_NOTICE_BASE<133, 129>
{
    int16_t actorIndex;
    template <class V> void Fields(V& v) { v.I16(actorIndex); }
};
struct S_NTF_133_130 : S_NOTICE_BASE<133, 130>
{
    int16_t actorIndex;
    uint16_t targetIndex;   // 0: none
    template <class V> void Fields(V& v) { v.I16(actorIndex); v.U16(targetIndex); }
};
