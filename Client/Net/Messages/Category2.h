#pragma once
// Category 2: the characters of the account, the own character's data while playing, the
// actor index table and the per-actor detail queries.
#include "Client/Net/Messages/RecordCodec.h"

// A new character from the creation preview.
struct S_REQ_2_2 : S_REQUEST_BASE<2, 2>
{
    static constexpr int kBufferSize = 192;
    S_UTF8<29> nameFirst, nameSecond;
    S_UTF8<17> text3;
    int32_t sex;
    int16_t lookWord;
    int16_t value23;
    uint8_t look3, look4;
    uint8_t equip9Id, equip9Value, equip8Value, equip8Id;
    uint8_t look5, look6;
    uint8_t equip10Value;
    uint8_t bodyType;
    uint8_t look7;
    uint8_t option;

    void SetNameFirstPart(const char* utf8) { SetRequestText(nameFirst, utf8); }
    void SetNameSecondPart(const char* utf8) { SetRequestText(nameSecond, utf8); }
    void SetText3(const char* utf8) { SetRequestText(text3, utf8); }

    template <class V>
    void Fields(V& v)
    {
        v.Text(nameFirst); v.Text(nameSecond); v.Text(text3);
        v.I32(sex); v.I16(lookWord); v.I16(value23);
        v.U8(look3); v.U8(look4); v.U8(equip9Id); v.U8(equip9Value); v.U8(equip8Value); v.U8(equip8Id);
        v.U8(look5); v.U8(look6); v.U8(equip10Value); v.U8(bodyType); v.U8(look7); v.U8(option);
    }
};

// A character given by a number and its name.
struct S_REQ_2_3 : S_REQUEST_BASE<2, 3>
{
    static constexpr int kBufferSize = 80;
    int32_t value1;
    S_UTF8<33> name;

    void SetName(const char* utf8) { SetRequestText(name, utf8); }

    template <class V> void Fields(V& v) { v.I32(value1); v.Text(name); }
};

// Requests that carry nothing but the header.
template <uint8_t I>
struct S_REQ_2_EMPTY : S_REQUEST_BASE<2, I>
{
    static constexpr int kBufferSize = 4;
    template <class V> void Fields(V&) {}
};
struct S_REQ_2_5 : S_REQ_2_EMPTY<5> {};
struct S_REQ_2_6 : S_REQ_2_EMPTY<6> {};
struct S_REQ_2_7 : S_REQ_2_EMPTY<7> {};
struct S_REQ_2_34 : S_REQ_2_EMPTY<34> {};
struct S_REQ_2_43 : S_REQ_2_EMPTY<43> {};
struct S_REQ_2_44 : S_REQ_2_EMPTY<44> {};
struct S_REQ_2_45 : S_REQ_2_EMPTY<45> {};
struct S_REQ_2_46 : S_REQ_2_EMPTY<46> {};
struct S_REQ_2_52 : S_REQ_2_EMPTY<52> {};
struct S_REQ_2_61 : S_REQ_2_EMPTY<61> {};
struct S_REQ_2_62 : S_REQ_2_EMPTY<62> {};
struct S_REQ_2_63 : S_REQ_2_EMPTY<63> {};

// The character to play.
struct S_REQ_2_4 : S_REQUEST_BASE<2, 4>
{
    static constexpr int kBufferSize = 8;
    int32_t characterId;
    template <class V> void Fields(V& v) { v.I32(characterId); }
};

// A character name (the third text goes out empty).
struct S_REQ_2_27 : S_REQUEST_BASE<2, 27>
{
    static constexpr int kBufferSize = 172;
    S_UTF8<29> nameFirst, nameSecond;
    S_UTF8<17> text3;
    template <class V> void Fields(V& v) { v.Text(nameFirst); v.Text(nameSecond); v.Text(text3); }
};

// The own character's flags word.
struct S_REQ_2_37 : S_REQUEST_BASE<2, 37>
{
    static constexpr int kBufferSize = 6;
    int16_t flags;
    template <class V> void Fields(V& v) { v.I16(flags); }
};

// Requests that carry one text.
template <uint8_t I, int N, int Buffer>
struct S_REQ_2_TEXT : S_REQUEST_BASE<2, I>
{
    static constexpr int kBufferSize = Buffer;
    S_UTF8<N> text;
    template <class V> void Fields(V& v) { v.Text(text); }
};
struct S_REQ_2_41 : S_REQ_2_TEXT<41, 41, 92> {};
struct S_REQ_2_42 : S_REQ_2_TEXT<42, 161, 332> {};
struct S_REQ_2_49 : S_REQ_2_TEXT<49, 161, 332> {};

struct S_REQ_2_58 : S_REQUEST_BASE<2, 58>
{
    static constexpr int kBufferSize = 8;
    int32_t value;
    template <class V> void Fields(V& v) { v.I32(value); }
};

// Replies that are serial and status only.
template <uint8_t I>
struct S_RES_2_STATUS : S_REPLY_BASE<2, I>
{
    template <class V> void Fields(V&) {}
};
struct S_RES_2_2 : S_RES_2_STATUS<2> {};
struct S_RES_2_3 : S_RES_2_STATUS<3> {};
struct S_RES_2_6 : S_RES_2_STATUS<6> {};
struct S_RES_2_27 : S_RES_2_STATUS<27> {};
struct S_RES_2_37 : S_RES_2_STATUS<37> {};
struct S_RES_2_41 : S_RES_2_STATUS<41> {};
struct S_RES_2_42 : S_RES_2_STATUS<42> {};
struct S_RES_2_49 : S_RES_2_STATUS<49> {};
struct S_RES_2_58 : S_RES_2_STATUS<58> {};
struct S_RES_2_61 : S_RES_2_STATUS<61> {};
struct S_RES_2_62 : S_RES_2_STATUS<62> {};
struct S_RES_2_63 : S_RES_2_STATUS<63> {};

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

// The own character's full data when play begins.
struct S_RES_2_4 : S_REPLY_BASE<2, 4>
{
    int32_t value1;   // the detail value
    int32_t value2;
    int32_t gauges[4];   // gauge 1, gauge 2, gauge 1 maximum, gauge 2 maximum
    int32_t clanId;
    int32_t worldStamp;   // the location code
    int32_t x, y, z;      // thousandths
    int32_t money;
    int32_t moveSpeed;
    int32_t stateWord;
    int32_t value15, value16;
    S_I32_ARRAY<18> codeValues;
    S_I32_ARRAY<5> list5;
    S_I32_ARRAY<4> list4;
    int16_t shapeWord;
    int16_t bodyWord;
    int16_t titleWord;
    int16_t levelWords[3];
    S_I16_ARRAY<30> conditionIds;
    S_I16_ARRAY<30> conditionValues;
    uint8_t sex;
    uint8_t look3, look4;
    uint8_t lookBytes[7];
    uint8_t bodyType;
    uint8_t levelByte;
    uint8_t showFlagA;
    uint8_t direction;
    uint8_t showFlagB;
    uint8_t clanMark;
    uint8_t clanRank;
    S_BYTES<18> codeBytes;
    S_BYTES<30> conditionBytes;
    S_BYTES<30> bytes47;
    S_BYTES<25> block25;   // 24 bytes kept by the own player, then its variant byte
    int32_t listCount;
    int16_t list[20];
    uint8_t value50;
    S_UTF8<29> nameFirst, nameSecond;
    S_UTF8<17> text53;
    S_UTF8<41> text11;    // 11 units into the own player
    S_UTF8<161> text41;   // 41 units into the own player
    S_UTF8<161> ownText;  // 41 units: the player character's text (request 2/49 replaces it)
    S_UTF8<41> clanName;
    S_UTF8<41> titleText;
    S_BYTES<50> bytes59;
    int16_t ownIndex;   // only when bytes remain; 0 when absent

    template <class V>
    void Fields(V& v)
    {
        v.I32(value1); v.I32(value2);
        for (int32_t& g : gauges)
            v.I32(g);
        v.I32(clanId); v.I32(worldStamp); v.I32(x); v.I32(y); v.I32(z);
        v.I32(money); v.I32(moveSpeed); v.I32(stateWord); v.I32(value15); v.I32(value16);
        v.Array32(codeValues); v.Array32(list5); v.Array32(list4);
        v.I16(shapeWord); v.I16(bodyWord); v.I16(titleWord);
        for (int16_t& w : levelWords)
            v.I16(w);
        v.Array16(conditionIds); v.Array16(conditionValues);
        v.U8(sex); v.U8(look3); v.U8(look4);
        for (uint8_t& b : lookBytes)
            v.U8(b);
        v.U8(bodyType); v.U8(levelByte); v.U8(showFlagA); v.U8(direction); v.U8(showFlagB);
        v.U8(clanMark); v.U8(clanRank);
        v.Bytes(codeBytes); v.Bytes(conditionBytes); v.Bytes(bytes47); v.Bytes(block25);
        v.Group(listCount, list, [](auto& f, int16_t& e) { f.I16(e); });
        v.U8(value50);
        v.Text(nameFirst); v.Text(nameSecond); v.Text(text53); v.Text(text11); v.Text(text41); v.Text(ownText);
        v.Text(clanName); v.Text(titleText);
        v.Bytes(bytes59);
        if (v.More())
            v.I16(ownIndex);
    }
};

// The own state value.
struct S_RES_2_5 : S_REPLY_BASE<2, 5>
{
    int16_t value;
    template <class V> void Fields(V& v) { v.I16(value); }
};

// One character of the account's list.
struct S_CHARACTER_LIST_ENTRY
{
    int32_t characterId;
    int32_t detailValue;
    int32_t locationCode;
    int32_t equipment[8];
    int32_t value;
    int16_t shapeWord;
    int16_t bodyWord;
    uint8_t lookBytes[9];   // sex, six look bytes, body type, look byte B
    uint8_t slot;           // 1 to 3; others are ignored
    S_UTF8<29> nameFirst, nameSecond;
    S_UTF8<17> text3;
};

// The account's character list: the three character-select places. The client uses the first
// three entries of a longer list; the rest are read and dropped.
struct S_RES_2_7 : S_REPLY_BASE<2, 7>
{
    static constexpr int kMaxEntries = 3;
    int32_t count;
    S_CHARACTER_LIST_ENTRY entries[kMaxEntries];

    template <class V>
    void Fields(V& v)
    {
        v.GroupKeepingFirst(count, entries, [](auto& f, S_CHARACTER_LIST_ENTRY& e) {
            f.I32(e.characterId); f.I32(e.detailValue); f.I32(e.locationCode);
            for (int32_t& id : e.equipment)
                f.I32(id);
            f.I32(e.value); f.I16(e.shapeWord); f.I16(e.bodyWord);
            for (uint8_t& b : e.lookBytes)
                f.U8(b);
            f.U8(e.slot);
            f.Text(e.nameFirst); f.Text(e.nameSecond); f.Text(e.text3);
        });
    }
};

// One skill mark of reply 2/34.
struct S_SKILL_MARK
{
    int32_t skillId;
    int32_t value2;
    int32_t value3;
    uint8_t level;
};

// The own character's eight 15-slot pages and skill marks.
struct S_RES_2_34 : S_REPLY_BASE<2, 34>
{
    static constexpr int kMaxMarks = 200;
    int32_t page;
    S_I32_ARRAY<15> pageSkills[8];
    S_BYTES<15> pageLevels[8];
    S_I32_ARRAY<10> slotValues;
    int32_t markCount;
    S_SKILL_MARK marks[kMaxMarks];
    S_BYTES<7> bytes7;   // only when bytes remain
    S_BYTES<5> bytes5;

    template <class V>
    void Fields(V& v)
    {
        v.I32(page);
        for (auto& p : pageSkills)
            v.Array32(p);
        for (auto& p : pageLevels)
            v.Bytes(p);
        v.Array32(slotValues);
        v.Group(markCount, marks, [](auto& f, S_SKILL_MARK& m) {
            f.I32(m.skillId); f.I32(m.value2); f.I32(m.value3); f.U8(m.level);
        });
        if (v.More()) {
            v.Bytes(bytes7);
            v.Bytes(bytes5);
        }
    }
};

// One item of an inventory list.
struct S_INVENTORY_ENTRY
{
    S_INT64 value0;
    int16_t value1;
    uint8_t slot;   // 0..70
    int32_t itemId;
    int32_t value3, value4, value5, value6;
    uint8_t value7;
    int32_t value8, value9;   // only while bytes remain; 0 when absent
};

template <class V>
void InventoryEntryFields(V& f, S_INVENTORY_ENTRY& e)
{
    f.I64(e.value0); f.I16(e.value1); f.U8(e.slot); f.I32(e.itemId);
    f.I32(e.value3); f.I32(e.value4); f.I32(e.value5); f.I32(e.value6); f.U8(e.value7);
    if (f.More()) {
        f.I32(e.value8);
        f.I32(e.value9);
    }
}

// Inventory list 0: two inventory words, then the entries of every slot (71 at most).
struct S_RES_2_43 : S_REPLY_BASE<2, 43>
{
    static constexpr int kMaxEntries = 71;
    int32_t inventoryWord1, inventoryWord2;
    int32_t count;
    S_INVENTORY_ENTRY entries[kMaxEntries];

    template <class V>
    void Fields(V& v)
    {
        v.I32(inventoryWord1);
        v.I32(inventoryWord2);
        v.Group(count, entries, [](auto& f, S_INVENTORY_ENTRY& e) { InventoryEntryFields(f, e); });
    }
};

// Inventory lists 1 to 3: one bag page of 20 entries at most.
template <uint8_t I>
struct S_RES_2_BAG_PAGE : S_REPLY_BASE<2, I>
{
    static constexpr int kMaxEntries = 20;
    int32_t count;
    S_INVENTORY_ENTRY entries[kMaxEntries];

    template <class V>
    void Fields(V& v)
    {
        v.Group(count, entries, [](auto& f, S_INVENTORY_ENTRY& e) { InventoryEntryFields(f, e); });
    }
};
struct S_RES_2_44 : S_RES_2_BAG_PAGE<44> {};
struct S_RES_2_45 : S_RES_2_BAG_PAGE<45> {};
struct S_RES_2_46 : S_RES_2_BAG_PAGE<46> {};

// The actor index table: entry i of both arrays is one (id, index) pair.
struct S_RES_2_52 : S_REPLY_BASE<2, 52>
{
    static constexpr int kMaxPairs = 4000;
    S_I32_ARRAY<kMaxPairs> actorIds;
    S_I16_ARRAY<kMaxPairs> indices;

    template <class V> void Fields(V& v) { v.Array32(actorIds); v.Array16(indices); }
};
