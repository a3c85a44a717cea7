/*
 * Describes the payload of each category 129 notice as a struct whose Fields template hands the
 * members, one call at a time, to a codec V. The order of those calls is the wire order, whatever
 * the order of declaration, so moving a call changes the format. Optional parts are chosen by a
 * value handled earlier in the same pass (a mask, a flag or a kind byte) or by More(), which asks
 * whether the record goes on. Fields leaves skipped members untouched, so a receiver has to check
 * the selector before using them.
 */
#pragma once
// Category 129: notices about the world session and the own character. Several notices carry a
// mask whose bits select the fields that follow, in a fixed wire order.
#include "Client/Net/Messages/RecordCodec.h"

struct S_NTF_129_1 : S_NOTICE_BASE<129, 1>
{
    int32_t code;
    template <class V> void Fields(V& v) { v.I32(code); }
};

// Has no payload: the category and id are the whole message. Fields still exists, with an empty
// body, so that generic code can call it as on the other notices. Ids 50, 67 and 70 have the same
// form.
struct S_NTF_129_6 : S_NOTICE_BASE<129, 6>
{
    template <class V> void Fields(V&) {}
};

struct S_NTF_129_29 : S_NOTICE_BASE<129, 29>
{
    int32_t actorId;
    uint32_t stateWord;
    template <class V> void Fields(V& v) { v.I32(actorId); v.U32(stateWord); }
};

// Arrives only as an item of a packed run.
struct S_NTF_129_33 : S_NOTICE_BASE<129, 33>
{
    int32_t actorId;
    int32_t value;
    template <class V> void Fields(V& v) { v.I32(actorId); v.I32(value); }
};

struct S_NTF_129_35 : S_NOTICE_BASE<129, 35>
{
    int32_t amount;
    uint8_t mode;      // 1..5
    uint8_t value;
    template <class V> void Fields(V& v) { v.I32(amount); v.U8(mode); v.U8(value); }
};

struct S_NTF_129_37 : S_NOTICE_BASE<129, 37>
{
    int32_t actorId;
    uint16_t flagsWord;
    template <class V> void Fields(V& v) { v.I32(actorId); v.U16(flagsWord); }
};

struct S_NTF_129_50 : S_NOTICE_BASE<129, 50>
{
    template <class V> void Fields(V&) {}
};

struct S_NTF_129_51 : S_NOTICE_BASE<129, 51>
{
    int32_t worldStamp;
    // For example, 12500 stands for 12.5 world units.
    int32_t x;   // thousandths of a world unit
    int32_t y;
    int32_t z;
    uint8_t direction;
    template <class V> void Fields(V& v) { v.I32(worldStamp); v.I32(x); v.I32(y); v.I32(z); v.U8(direction); }
};

struct S_NTF_129_54 : S_NOTICE_BASE<129, 54>
{
    int32_t actorId;
    uint8_t relationCode;
    uint8_t value;
    template <class V> void Fields(V& v) { v.I32(actorId); v.U8(relationCode); v.U8(value); }
};

struct S_NTF_129_59 : S_NOTICE_BASE<129, 59>
{
    int32_t markerValue;
    int32_t x;
    int32_t value3;
    int32_t z;
    template <class V> void Fields(V& v) { v.I32(markerValue); v.I32(x); v.I32(value3); v.I32(z); }
};

struct S_NTF_129_60 : S_NOTICE_BASE<129, 60>
{
    int32_t value;
    template <class V> void Fields(V& v) { v.I32(value); }
};

struct S_NTF_129_61 : S_NOTICE_BASE<129, 61>
{
    // A 16-bit index, not the 32-bit actorId that other notices here carry; the two are not
    // interchangeable.
    int16_t actorIndex;
    template <class V> void Fields(V& v) { v.I16(actorIndex); }
};

struct S_NTF_129_64 : S_NOTICE_BASE<129, 64>
{
    int32_t actorId;
    S_UTF8<29> nameFirst;
    S_UTF8<29> nameSecond;
    template <class V> void Fields(V& v) { v.I32(actorId); v.Text(nameFirst); v.Text(nameSecond); }
};

struct S_NTF_129_65 : S_NOTICE_BASE<129, 65>
{
    int32_t value;
    template <class V> void Fields(V& v) { v.I32(value); }
};

struct S_NTF_129_66 : S_NOTICE_BASE<129, 66>
{
    int32_t actorId;
    int32_t clanId;
    uint8_t clanValue;   // 0 when the record ends before it
    template <class V>
    void Fields(V& v)
    {
        v.I32(actorId);
        v.I32(clanId);
        // Fields assigns nothing when the record is used up, so the 0 promised for clanValue
        // depends on the member being zero beforehand. A receiver cannot tell a missing byte from
        // a 0 that was sent.
        if (v.More())
            v.U8(clanValue);
    }
};

struct S_NTF_129_67 : S_NOTICE_BASE<129, 67>
{
    template <class V> void Fields(V&) {}
};

struct S_NTF_129_70 : S_NOTICE_BASE<129, 70>
{
    template <class V> void Fields(V&) {}
};

struct S_NTF_129_71 : S_NOTICE_BASE<129, 71>
{
    S_UTF8<1025> text;
    template <class V> void Fields(V& v) { v.Text(text); }
};

struct S_NTF_129_74 : S_NOTICE_BASE<129, 74>
{
    int32_t actorId;
    uint8_t flag;
    int32_t value1;   // value1..value4 only when flag is 1
    int32_t value2;
    int32_t value3;
    uint8_t value4;
    template <class V>
    void Fields(V& v)
    {
        v.I32(actorId);
        v.U8(flag);
        // The test is for exactly 1, not for nonzero: any other flag ends the payload after 5
        // bytes, while 1 adds 4 + 4 + 4 + 1 = 13 more.
        if (flag == 1) {
            v.I32(value1);
            v.I32(value2);
            v.I32(value3);
            v.U8(value4);
        }
    }
};

// Own-character value words; each present only when its bit is set.
struct S_NTF_129_47 : S_NOTICE_BASE<129, 47>
{
    int32_t actorId;
    uint32_t mask;
    int32_t value1;
    int32_t value3;
    int32_t value4;
    int32_t value5;
    int32_t value6;
    int32_t value12;
    template <class V>
    void Fields(V& v)
    {
        v.I32(actorId);
        v.U32(mask);
        // The tests follow the wire, not the bit numbers. With mask 0x20011 (bits 0, 4 and 17) the
        // record holds value6, value1 and value12 in that order, 12 bytes after the mask.
        if (mask & (1u << 2)) v.I32(value4);
        if (mask & (1u << 1)) v.I32(value3);
        if (mask & (1u << 4)) v.I32(value6);
        if (mask & (1u << 3)) v.I32(value5);
        if (mask & (1u << 0)) v.I32(value1);
        if (mask & (1u << 17)) v.I32(value12);
    }
};

// The own character's stats: value words, stat words (stat[1]..stat[14]) and the stat-bonus
// entries (bonus0 and bonus1 as 32-bit words, bonus[2]..bonus[13] as 16-bit words). Several bits
// select two fields each, in two places of the record.
struct S_NTF_129_48 : S_NOTICE_BASE<129, 48>
{
    uint32_t mask;
    int32_t value1;
    int32_t value3;
    int32_t value4;
    int32_t value5;
    int32_t value6;
    int32_t value12;
    int16_t stat[15];      // index 1..14
    int32_t bonus0;
    int32_t bonus1;
    int16_t bonus[14];     // index 2..13
    uint8_t tailRead;      // 1 when stat[11] and bonus[9] came with the record
    template <class V>
    void Fields(V& v)
    {
        // Looks at mask through this at each call, so it may be defined before the mask has been
        // read; the tests below must still come after v.U32(mask).
        auto bit = [this](int b) { return (mask & (1u << b)) != 0; };
        v.U32(mask);
        if (bit(2)) v.I32(value4);
        if (bit(1)) v.I32(value3);
        if (bit(4)) v.I32(value6);
        if (bit(3)) v.I32(value5);
        if (bit(0)) v.I32(value1);
        // First run of stat words. Neither bit numbers nor stat indexes ascend: bits 9, 10 and 8
        // bring stat[1], stat[2] and stat[4].
        if (bit(9)) v.I16(stat[1]);
        if (bit(10)) v.I16(stat[2]);
        if (bit(8)) v.I16(stat[4]);
        if (bit(12)) v.I16(stat[8]);
        if (bit(13)) v.I16(stat[10]);
        if (bit(14)) v.I16(stat[7]);
        if (bit(15)) v.I16(stat[9]);
        if (bit(18)) v.I16(stat[12]);
        if (bit(19)) v.I16(stat[13]);
        if (bit(11)) v.I16(stat[6]);
        if (bit(16)) v.I16(stat[14]);
        if (bit(17)) v.I32(value12);
        if (bit(7)) v.I16(stat[3]);
        if (bit(23)) v.I16(stat[5]);
        // From here, bits already tested above select their second field. With mask 0x1010 (bits 4
        // and 12) the record holds value6, stat[8], bonus0 and bonus[5], 4 + 2 + 4 + 2 = 12 bytes
        // after the mask. One bit's stat and bonus indexes can differ, as 8 and 5 do here.
        if (bit(4)) v.I32(bonus0);
        if (bit(3)) v.I32(bonus1);
        if (bit(9)) v.I16(bonus[2]);
        if (bit(10)) v.I16(bonus[3]);
        if (bit(8)) v.I16(bonus[4]);
        if (bit(12)) v.I16(bonus[5]);
        if (bit(13)) v.I16(bonus[6]);
        if (bit(14)) v.I16(bonus[7]);
        if (bit(15)) v.I16(bonus[8]);
        if (bit(18)) v.I16(bonus[10]);
        if (bit(19)) v.I16(bonus[11]);
        if (bit(11)) v.I16(bonus[12]);
        if (bit(16)) v.I16(bonus[13]);
        // Cleared on every pass because bit 22 alone does not promise the pair: if the bit is set
        // but the record has ended, tailRead stays 0 and stat[11] and bonus[9] hold nothing from
        // it. Check tailRead, not the mask, before using them.
        tailRead = 0;
        if (bit(22) && v.More()) {
            v.I16(stat[11]);
            v.I16(bonus[9]);
            tailRead = 1;
        }
    }
};

struct S_NTF_129_57 : S_NOTICE_BASE<129, 57>
{
    uint32_t mask;
    int16_t value23;
    int16_t value24;
    int16_t value25;
    uint8_t value40;
    uint8_t value42;
    uint8_t value57;
    uint8_t code;
    uint8_t codeValue;
    template <class V>
    void Fields(V& v)
    {
        v.U32(mask);
        // The 16-bit words precede the bytes although bits 0 and 1 are lower. Mask 0x45 (bits 0, 2
        // and 6) gives value23, value40, code and codeValue, 5 bytes in all.
        if (mask & (1u << 2)) v.I16(value23);
        if (mask & (1u << 3)) v.I16(value24);
        if (mask & (1u << 4)) v.I16(value25);
        if (mask & (1u << 0)) v.U8(value40);
        if (mask & (1u << 1)) v.U8(value42);
        if (mask & (1u << 5)) v.U8(value57);
        if (mask & (1u << 6)) {
            v.U8(code);
            v.U8(codeValue);
        }
    }
};

// One equipment entry of an inspected character.
struct S_INSPECT_EQUIP_ENTRY
{
    int32_t slot;          // 0..10
    int32_t count;
    int32_t itemId;
    int32_t itemValues[26];
    S_UTF8<33> name;
    int32_t value30;       // 0 when the record ends before it
};

// An inspected character: looks, texts and up to 11 equipment entries.
struct S_NTF_129_58 : S_NOTICE_BASE<129, 58>
{
    // One entry for each slot 0..10. A larger count is refused by the decoder, as for every group
    // beyond its capacity.
    static constexpr int kMaxEquip = 11;
    int32_t actorId;
    int32_t value2;
    int32_t value3;
    uint8_t look3;
    uint8_t look4;
    uint8_t value42;
    uint8_t valueB;
    uint8_t valueC;
    S_UTF8<17> text1;
    S_UTF8<41> text2;
    S_UTF8<161> text3;
    // Number of entries filled in equip. Each entry names its own slot, so a position in the array
    // need not equal the slot.
    int32_t equipCount;
    S_INSPECT_EQUIP_ENTRY equip[kMaxEquip];
    uint8_t sex;           // 0 when the record ends after the list
    template <class V>
    void Fields(V& v)
    {
        v.I32(actorId);
        v.I32(value2);
        v.I32(value3);
        v.U8(look3);
        v.U8(look4);
        v.U8(value42);
        v.U8(valueB);
        v.U8(valueC);
        v.Text(text1);
        v.Text(text2);
        v.Text(text3);
        // The lambda captures nothing and works only through f, the codec that Group passes to it;
        // v cannot be used inside.
        v.Group(equipCount, equip, [](auto& f, S_INSPECT_EQUIP_ENTRY& e) {
            f.I32(e.slot);
            f.I32(e.count);
            f.I32(e.itemId);
            for (int32_t& value : e.itemValues)
                f.I32(value);
            f.Text(e.name);
            if (f.More())
                f.I32(e.value30);
        });
        if (v.More())
            v.U8(sex);
    }
};

// The own character's appearance; bit 0's block depends on its kind byte.
struct S_NTF_129_76 : S_NOTICE_BASE<129, 76>
{
    // Bits 1 and 8 select nothing in Fields.
    uint32_t mask;
    int16_t value1;
    int16_t value2;
    int16_t value3;
    // Comes only with bit 0; without that bit it says nothing about the look members.
    uint8_t kind;
    int16_t lookA;          // kinds 1, 2 and 4
    uint8_t lookBytes[10];  // kind 1 and 4: [0]; kind 2: [0..8]; kind 3: [0..9]
    int16_t lookC;          // kinds 1, 2 and 4
    int16_t lookD;
    S_I16_ARRAY<8> lookArray;   // kind 3
    S_UTF8<29> nameFirst;
    S_UTF8<29> nameSecond;
    uint8_t value8;         // bit 3
    int32_t bitValues[4];   // bits 4..7, in bit order
    int32_t value9;         // bit 9
    template <class V>
    void Fields(V& v)
    {
        v.U32(mask);
        if (mask & 1u) {
            v.I16(value1);
            v.I16(value2);
            v.I16(value3);
            v.U8(kind);
            // The layouts differ in length: kinds 1 and 4 take 7 bytes after the kind byte, kind 2
            // takes 15, and kind 3 takes 10 plus the array. Any other kind adds nothing, and the
            // bit 2 part follows at once.
            if (kind == 1 || kind == 4) {
                v.I16(lookA);
                v.U8(lookBytes[0]);
                v.I16(lookC);
                v.I16(lookD);
            } else if (kind == 2) {
                v.I16(lookA);
                for (int i = 0; i < 9; ++i)
                    v.U8(lookBytes[i]);
                v.I16(lookC);
                v.I16(lookD);
            } else if (kind == 3) {
                for (uint8_t& b : lookBytes)
                    v.U8(b);
                v.Array16(lookArray);
            }
        }
        if (mask & (1u << 2)) {
            v.Text(nameFirst);
            v.Text(nameSecond);
        }
        if (mask & (1u << 3))
            v.U8(value8);
        // The bit number minus 4 is the index, so absent words leave gaps and are not closed up:
        // mask 0x50 (bits 4 and 6) fills bitValues[0] and bitValues[2] and leaves bitValues[1]
        // alone.
        for (int b = 4; b <= 7; ++b)
            if (mask & (1u << b))
                v.I32(bitValues[b - 4]);
        if (mask & (1u << 9))
            v.I32(value9);
    }
};
