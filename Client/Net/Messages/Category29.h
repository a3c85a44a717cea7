#pragma once
// Category 29: the own player's skill uses (by slot, by index of the three-entry skill table or by
// skill id; on the player itself, a target actor or a point) and the edits of the skill slot sets.
// Every field is a fixed-size integer. Requests that go out with the same field layout share one
// field list, so they share one encoder.
#include "Client/Net/Messages/RecordCodec.h"

// One 16-bit value: a slot (requests 1 and 6) or request 4's value.
template <uint8_t I>
struct S_REQ_29_ONE_I16 : S_REQUEST_BASE<29, I>
{
    static constexpr int kBufferSize = 6;   // 6 bytes on the wire
    int16_t value;

    template <class V>
    void Fields(V& v)
    {
        v.I16(value);
    }
};

// One 32-bit value: a set (request 7) or a skill id (request 26).
template <uint8_t I>
struct S_REQ_29_ONE_I32 : S_REQUEST_BASE<29, I>
{
    static constexpr int kBufferSize = 8;   // 8 bytes on the wire
    int32_t value;

    template <class V>
    void Fields(V& v)
    {
        v.I32(value);
    }
};

// Two 32-bit values: skill id then target (request 27), target then skill id (request 30).
template <uint8_t I>
struct S_REQ_29_TWO_I32 : S_REQUEST_BASE<29, I>
{
    static constexpr int kBufferSize = 12;   // 12 bytes on the wire
    int32_t first;
    int32_t second;

    template <class V>
    void Fields(V& v)
    {
        v.I32(first);
        v.I32(second);
    }
};

// Four 32-bit values: skill id, x, y, z (request 28) or x, y, z, skill id (request 31); points in
// thousandths of a world unit.
template <uint8_t I>
struct S_REQ_29_FOUR_I32 : S_REQUEST_BASE<29, I>
{
    static constexpr int kBufferSize = 20;   // 20 bytes on the wire
    int32_t values[4];

    template <class V>
    void Fields(V& v)
    {
        for (int32_t& value : values)
            v.I32(value);
    }
};

struct S_REQ_29_1 : S_REQ_29_ONE_I16<1> {};     // use the slot's skill on the player itself
struct S_REQ_29_4 : S_REQ_29_ONE_I16<4> {};     // one value; changes nothing on the client
struct S_REQ_29_6 : S_REQ_29_ONE_I16<6> {};     // clear a slot
struct S_REQ_29_7 : S_REQ_29_ONE_I32<7> {};     // switch to another slot set
struct S_REQ_29_26 : S_REQ_29_ONE_I32<26> {};   // use a skill by id on the player itself
struct S_REQ_29_27 : S_REQ_29_TWO_I32<27> {};   // a skill by id on a target: skill id, target
struct S_REQ_29_30 : S_REQ_29_TWO_I32<30> {};   // a skill by id on an actor: target, skill id
struct S_REQ_29_28 : S_REQ_29_FOUR_I32<28> {};  // a skill by id at a point: skill id, x, y, z
struct S_REQ_29_31 : S_REQ_29_FOUR_I32<31> {};  // a skill by id at a point: x, y, z, skill id

// The slot's skill on a target actor.
struct S_REQ_29_2 : S_REQUEST_BASE<29, 2>
{
    static constexpr int kBufferSize = 12;   // 10 bytes on the wire
    int16_t slot;
    int32_t target;

    template <class V>
    void Fields(V& v)
    {
        v.I16(slot);
        v.I32(target);
    }
};

// The slot's skill at a point (thousandths).
struct S_REQ_29_3 : S_REQUEST_BASE<29, 3>
{
    static constexpr int kBufferSize = 20;   // 18 bytes on the wire
    int16_t slot;
    int32_t x, y, z;

    template <class V>
    void Fields(V& v)
    {
        v.I16(slot);
        v.I32(x);
        v.I32(y);
        v.I32(z);
    }
};

// Puts a skill level into a slot of the current set.
struct S_REQ_29_5 : S_REQUEST_BASE<29, 5>
{
    static constexpr int kBufferSize = 12;   // 11 bytes on the wire
    int32_t skillId;
    int16_t slot;
    uint8_t level;

    template <class V>
    void Fields(V& v)
    {
        v.I32(skillId);
        v.I16(slot);
        v.U8(level);
    }
};

// Swaps two slots of the current set.
struct S_REQ_29_10 : S_REQUEST_BASE<29, 10>
{
    static constexpr int kBufferSize = 8;   // 8 bytes on the wire
    int16_t slotA;
    int16_t slotB;

    template <class V>
    void Fields(V& v)
    {
        v.I16(slotA);
        v.I16(slotB);
    }
};

// The skill at an index (0..2) of the three-entry skill table on an actor.
struct S_REQ_29_24 : S_REQUEST_BASE<29, 24>
{
    static constexpr int kBufferSize = 12;   // 10 bytes on the wire
    int32_t target;
    int16_t index;

    template <class V>
    void Fields(V& v)
    {
        v.I32(target);
        v.I16(index);
    }
};

// The skill at an index of the three-entry skill table at a point (thousandths).
struct S_REQ_29_25 : S_REQUEST_BASE<29, 25>
{
    static constexpr int kBufferSize = 20;   // 18 bytes on the wire
    int32_t x, y, z;
    int16_t index;

    template <class V>
    void Fields(V& v)
    {
        v.I32(x);
        v.I32(y);
        v.I32(z);
        v.I16(index);
    }
};

// Unlearns a skill level.
struct S_REQ_29_35 : S_REQUEST_BASE<29, 35>
{
    static constexpr int kBufferSize = 12;   // 9 bytes on the wire
    int32_t skillId;
    uint8_t level;

    template <class V>
    void Fields(V& v)
    {
        v.I32(skillId);
        v.U8(level);
    }
};

// A skill use's reply: the action time in tenths of a second and the used level's wait time.
template <uint8_t I>
struct S_RES_29_TWO_I32 : S_REPLY_BASE<29, I>
{
    int32_t value1;
    int32_t value2;

    template <class V>
    void Fields(V& v)
    {
        v.I32(value1);
        v.I32(value2);
    }
};

// The replies that carry only serial and status.
template <uint8_t I>
struct S_RES_29_STATUS : S_REPLY_BASE<29, I>
{
    template <class V>
    void Fields(V&)
    {
    }
};

struct S_RES_29_1 : S_RES_29_TWO_I32<1> {};
struct S_RES_29_2 : S_RES_29_TWO_I32<2> {};
struct S_RES_29_3 : S_RES_29_TWO_I32<3> {};
struct S_RES_29_24 : S_RES_29_TWO_I32<24> {};
struct S_RES_29_25 : S_RES_29_TWO_I32<25> {};
struct S_RES_29_26 : S_RES_29_TWO_I32<26> {};
struct S_RES_29_27 : S_RES_29_TWO_I32<27> {};
struct S_RES_29_28 : S_RES_29_TWO_I32<28> {};
struct S_RES_29_29 : S_RES_29_TWO_I32<29> {};
struct S_RES_29_30 : S_RES_29_TWO_I32<30> {};
struct S_RES_29_31 : S_RES_29_TWO_I32<31> {};
struct S_RES_29_4 : S_RES_29_STATUS<4> {};
struct S_RES_29_5 : S_RES_29_STATUS<5> {};
struct S_RES_29_6 : S_RES_29_STATUS<6> {};
struct S_RES_29_7 : S_RES_29_STATUS<7> {};
struct S_RES_29_10 : S_RES_29_STATUS<10> {};
struct S_RES_29_35 : S_RES_29_STATUS<35> {};

// Answers no request the client sends; one value.
struct S_RES_29_19 : S_REPLY_BASE<29, 19>
{
    int32_t value1;

    template <class V>
    void Fields(V& v)
    {
        v.I32(value1);
    }
};
