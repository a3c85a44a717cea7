#pragma once
// Category 2: the actor detail request and its reply. The other records of the category come
// with their own handling.
#include "Client/Net/Messages/RecordCodec.h"

struct S_REQ_2_75 : S_REQUEST_BASE<2, 75>
{
    static constexpr int kBufferSize = 12;   // 12 bytes on the wire
    int32_t actorId;
    int32_t mask;    // the detail groups wanted

    template <class V>
    void Fields(V& v)
    {
        v.I32(actorId);
        v.I32(mask);
    }
};

// An actor's details: each group follows only when its mask bit (or the value just read) asks.
struct S_RES_2_75 : S_REPLY_BASE<2, 75>
{
    uint32_t mask;
    // bit 0: the appearance, then one of four forms by its kind
    int16_t lookValue1, lookValue2, lookValue3;
    uint8_t appearanceKind;
    int16_t form1A; uint8_t form1B; int16_t form1C, form1D;   // kind 1
    int16_t form4A; uint8_t form4B; int16_t form4C, form4D;   // kind 4
    int16_t form2A; uint8_t form2Bytes[9]; int16_t form2Equip1, form2Equip2;   // kind 2
    uint8_t form3Bytes[9];   // kind 3: sex, look bytes, body type
    uint8_t value1A, value1B;   // bit 1
    S_UTF8<29> nameFirst, nameSecond;   // bit 2
    uint8_t valueA;   // bit 3
    int32_t value5, value3, value6, value4, worldStamp, value9;   // bits 4 to 9
    S_I16_ARRAY<8> equipment;   // bit 10
    int32_t clanId;   // bit 11; name and value only for a clan id other than 0
    S_UTF8<41> clanName;
    uint8_t clanValue;
    uint8_t relation, value13, value14;   // bits 12 to 14
    uint16_t flagsWord;   // bit 15; the text only when the flags word has bit 4
    S_UTF8<41> flagsText;
    int32_t value16;   // bit 16
    uint8_t value17;   // bit 17
    int32_t stateWord;   // bit 18
    S_I16_ARRAY<30> conditionIds;   // bit 19
    S_I16_ARRAY<30> conditionValues;
    S_BYTES<30> conditionBytes;
    int32_t x, y, z;   // bit 20: position in thousandths, then whole-unit deltas
    int16_t dx, dy, dz;
    uint8_t moveKind;
    int16_t value20;
    uint8_t direction;
    int32_t pathValue;
    int32_t kind3Value; int16_t kind3A, kind3B;   // movement kind 3
    uint8_t kind2Byte;   // movement kind 2
    int16_t moveValue; uint8_t moveByte;   // movement kinds 1 and 2
    int32_t x2, y2, z2;   // movement kinds 4 and 5
    int16_t px, py, pz; uint8_t pathByte1, pathByte2;   // path value other than 0
    uint8_t actionFlag;   // bit 21
    int32_t actionValue; uint8_t actionByte;
    uint8_t linkFlag;
    int32_t linkValue, linkedIndex;

    bool Has(int bit) const { return (mask >> bit) & 1u; }

    template <class V>
    void Fields(V& v)
    {
        v.U32(mask);
        if (Has(0)) {
            v.I16(lookValue1); v.I16(lookValue2); v.I16(lookValue3); v.U8(appearanceKind);
            if (appearanceKind == 1) { v.I16(form1A); v.U8(form1B); v.I16(form1C); v.I16(form1D); }
            if (appearanceKind == 4) { v.I16(form4A); v.U8(form4B); v.I16(form4C); v.I16(form4D); }
            if (appearanceKind == 2) {
                v.I16(form2A);
                for (uint8_t& b : form2Bytes)
                    v.U8(b);
                v.I16(form2Equip1); v.I16(form2Equip2);
            }
            if (appearanceKind == 3)
                for (uint8_t& b : form3Bytes)
                    v.U8(b);
        }
        if (Has(1)) { v.U8(value1A); v.U8(value1B); }
        if (Has(2)) { v.Text(nameFirst); v.Text(nameSecond); }
        if (Has(3)) v.U8(valueA);
        if (Has(4)) v.I32(value5);
        if (Has(5)) v.I32(value3);
        if (Has(6)) v.I32(value6);
        if (Has(7)) v.I32(value4);
        if (Has(8)) v.I32(worldStamp);
        if (Has(9)) v.I32(value9);
        if (Has(10)) v.Array16(equipment);
        if (Has(11)) {
            v.I32(clanId);
            if (clanId != 0) { v.Text(clanName); v.U8(clanValue); }
        }
        if (Has(12)) v.U8(relation);
        if (Has(13)) v.U8(value13);
        if (Has(14)) v.U8(value14);
        if (Has(15)) {
            v.U16(flagsWord);
            if (flagsWord & 0x10) v.Text(flagsText);
        }
        if (Has(16)) v.I32(value16);
        if (Has(17)) v.U8(value17);
        if (Has(18)) v.I32(stateWord);
        if (Has(19)) { v.Array16(conditionIds); v.Array16(conditionValues); v.Bytes(conditionBytes); }
        if (Has(20)) {
            v.I32(x); v.I32(y); v.I32(z); v.I16(dx); v.I16(dy); v.I16(dz);
            v.U8(moveKind); v.I16(value20); v.U8(direction); v.I32(pathValue);
            if (moveKind == 3) { v.I32(kind3Value); v.I16(kind3A); v.I16(kind3B); }
            if (moveKind == 2) v.U8(kind2Byte);
            if (moveKind == 1 || moveKind == 2) { v.I16(moveValue); v.U8(moveByte); }
            if (moveKind == 4 || moveKind == 5) { v.I32(x2); v.I32(y2); v.I32(z2); }
            if (pathValue != 0) { v.I16(px); v.I16(py); v.I16(pz); v.U8(pathByte1); v.U8(pathByte2); }
        }
        if (Has(21)) {
            v.U8(actionFlag);
            if (actionFlag != 0) { v.I32(actionValue); v.U8(actionByte); }
            v.U8(linkFlag);
            if (linkFlag != 0) { v.I32(linkValue); v.I32(linkedIndex); }
        }
    }
};
