#pragma once
// The game connection: request serials, mode-2 batching once per network step, the ping ring,
// the receive dispatch by first byte and the request senders. One global object in the program.
#include "Client/Net/Messages/RecordCodec.h"
#include "Client/Net/PingRing.h"
#include "Client/Net/WemiDizizoGameBaseSocket.h"

class INetEventSink;
struct S_MARKER_BOARD_ITEM;
struct S_REQ_1_1;
struct S_REQ_3_1;
struct S_REQ_3_2;
struct S_REQ_3_3;
struct S_REQ_3_4;
struct S_REQ_3_5;
struct S_REQ_3_6;
struct S_REQ_3_7;
struct S_REQ_3_8;
struct S_REQ_3_9;
struct S_REQ_3_12;
struct S_REQ_20_1;
struct S_REQ_20_16;
struct S_REQ_20_4;
struct S_REQ_20_38;
struct S_REQ_20_2;
struct S_REQ_20_13;
struct S_REQ_20_14;
struct S_REQ_20_25;
struct S_REQ_20_26;
struct S_REQ_20_27;
struct S_REQ_20_28;
struct S_REQ_20_39;
struct S_REQ_24_1;
struct S_REQ_2_75;
struct S_REQ_2_2;
struct S_REQ_2_3;
struct S_REQ_2_4;
struct S_REQ_2_5;
struct S_REQ_2_6;
struct S_REQ_2_7;
struct S_REQ_2_27;
struct S_REQ_2_34;
struct S_REQ_2_37;
struct S_REQ_2_41;
struct S_REQ_2_42;
struct S_REQ_2_43;
struct S_REQ_2_44;
struct S_REQ_2_45;
struct S_REQ_2_46;
struct S_REQ_2_49;
struct S_REQ_2_52;
struct S_REQ_2_58;
struct S_REQ_2_61;
struct S_REQ_2_62;
struct S_REQ_2_63;
struct S_REQ_34_1;
struct S_REQ_29_1;
struct S_REQ_29_2;
struct S_REQ_29_3;
struct S_REQ_29_4;
struct S_REQ_29_5;
struct S_REQ_29_6;
struct S_REQ_29_7;
struct S_REQ_29_10;
struct S_REQ_29_24;
struct S_REQ_29_25;
struct S_REQ_29_26;
struct S_REQ_29_27;
struct S_REQ_29_28;
struct S_REQ_29_30;
struct S_REQ_29_31;
struct S_REQ_29_35;
struct S_REQ_31_2;
struct S_REQ_33_19;
template <uint8_t I>
struct S_REQ_6_ACTOR_QUERY;

class CGameClientSocket : public CWemiDizizoGameBaseSocket
{
public:
    static constexpr int kBatchCapacity = 1024;
    static constexpr uint8_t kBatchMarker = 254;
    static constexpr uint8_t kPingByte = 35;   // '#'
    // Batches may hold batches; deeper nesting than this is refused so that a crafted record
    // cannot exhaust the stack.
    static constexpr int kMaxBatchDepth = 8;

    CGameClientSocket();

    int GetParseCount() override { return 10; }
    int Send(const uint8_t* data, int length) override;
    int Flush() override;
    int Deliver(int eventType, int category, int id, int statusOrCode, intptr_t payload) override;
    int Dispatch(const uint8_t* data, int length) override;
    int SendPing() override { return CGameClientSocket::SendPingProbe() >= 0 ? 1 : 0; }
    int GetMode2CipherKind() override { return 2; }
    int GetMode2KeyLength() override { return 16; }
    int GetBatchCapacity() override { return kBatchCapacity; }
    int StartBatch() override;
    int AppendToBatch(const uint8_t* data, int length) override;

    int16_t NextSerial();
    int SendRecord(const uint8_t* data, int length, int sendFlag);
    // 0 when the ping went out, -1 when not (the probe stays in the ring either way).
    int SendPingProbe();
    int ParsePing(const uint8_t* data, int length);
    int ParseBatch(const uint8_t* data, int length);
    int ParsePackedRun(const uint8_t* data, int length);

    void SetEventSink(INetEventSink* sink) { m_pSink = sink; }
    const S_PING_RING& GetPingRing() const { return m_Ping; }
    S_PING_RING& GetPingRing() { return m_Ping; }
    int GetBatchFill() const { return m_nBatchFill; }

    // Request senders: the wrapper takes a serial and returns it (or -1); the inner sender hands
    // the request to the packet player while a stream plays, else encodes and sends it.
    int Request_1_1(int32_t worldId, int32_t loginKind, const char* accountId, const char* password,
                    int32_t clientValue);
    int Send_1_1(S_REQ_1_1& record, int sendFlag);
    // Chat lines: texts are zero-terminated UTF-8; a text longer than 1025 bytes (a name longer
    // than 33) goes out empty.
    int Request_3_1(const char* text);
    int Request_3_2(const char* text);
    int Request_3_3(int32_t targetActorId, const char* text);
    int Request_3_4(const char* targetName, const char* text);
    int Request_3_5(const char* text);
    int Request_3_6(const char* text);
    int Request_3_7(const char* text);
    int Request_3_8(const char* text);
    int Request_3_9(const char* text);
    int Request_3_12(const char* text);
    int Send_3_1(S_REQ_3_1& record, int sendFlag);
    int Send_3_2(S_REQ_3_2& record, int sendFlag);
    int Send_3_3(S_REQ_3_3& record, int sendFlag);
    int Send_3_4(S_REQ_3_4& record, int sendFlag);
    int Send_3_5(S_REQ_3_5& record, int sendFlag);
    int Send_3_6(S_REQ_3_6& record, int sendFlag);
    int Send_3_7(S_REQ_3_7& record, int sendFlag);
    int Send_3_8(S_REQ_3_8& record, int sendFlag);
    int Send_3_9(S_REQ_3_9& record, int sendFlag);
    int Send_3_12(S_REQ_3_12& record, int sendFlag);
    int Request_20_1(int32_t actorId, int32_t x, int32_t y, int32_t z);
    int Request_20_1_Secondary(int32_t actorId);
    int Send_20_1(S_REQ_20_1& record, int sendFlag);
    int Request_20_16();
    int Request_20_16_Secondary();
    int Send_20_16(S_REQ_20_16& record, int sendFlag);
    // The player controller's attack stop and start.
    int Request_20_4();
    int Send_20_4(S_REQ_20_4& record, int sendFlag);
    int Request_20_38(int32_t actorId, int16_t value1);
    int Send_20_38(S_REQ_20_38& record, int sendFlag);
    // Status values, the text request (kept only up to 1025 bytes, else sent empty), the item
    // offer (take one, take one into an inventory slot, take all, end) and the target call.
    int Request_20_2(int32_t actorId);
    int Send_20_2(S_REQ_20_2& record, int sendFlag);
    int Request_20_13(int32_t value1, int32_t value2);
    int Send_20_13(S_REQ_20_13& record, int sendFlag);
    int Request_20_14(const char* text);
    int Send_20_14(S_REQ_20_14& record, int sendFlag);
    int Request_20_25(int32_t offerId, int32_t entry);
    int Send_20_25(S_REQ_20_25& record, int sendFlag);
    int Request_20_26(int32_t offerId, int32_t entry, int32_t index, int16_t page);
    int Send_20_26(S_REQ_20_26& record, int sendFlag);
    int Request_20_27(int32_t offerId);
    int Send_20_27(S_REQ_20_27& record, int sendFlag);
    int Request_20_28(int32_t offerId);
    int Send_20_28(S_REQ_20_28& record, int sendFlag);
    int Request_20_39(int32_t actorId);
    int Send_20_39(S_REQ_20_39& record, int sendFlag);
    // The dialog answers and the marker board's requests (category 12). A text that does not
    // fit its field, a block of more than 64 bytes or more than 64 positions go out empty.
    int Request_12_3(int16_t entryId);
    int Request_12_8(int16_t entryId);
    int Request_12_9(int32_t answer);
    int Request_12_10(const char* text);
    int Request_12_11(int32_t answer);
    int Request_12_12(int32_t answer);
    int Request_12_15(int32_t value);
    int Request_12_19(int16_t value1, int16_t value2, int16_t value3);
    int Request_12_20(int16_t value1, int16_t value2, int16_t value3);
    int Request_12_21(int16_t value1, int16_t value2, int16_t value3);
    int Request_12_22(int16_t value1, int16_t value2);
    int Request_12_23(const int16_t (&values)[5]);
    int Request_12_24(const int16_t (&values)[5]);
    int Request_12_25(const int16_t (&values)[5]);
    int Request_12_26(const int16_t (&values)[4]);
    int Request_12_27(int32_t value);
    int Request_12_28();
    int Request_12_29();
    int Request_12_30(int16_t value1, const S_MARKER_BOARD_ITEM* items, int count);
    int Request_12_31(uint8_t value1, int16_t value2, int16_t value3);
    int Request_12_32(uint32_t count, const uint8_t* ids, const int16_t* xs, const int16_t* ys, uint8_t value1);
    int Request_12_33(uint8_t value);
    int Request_12_34(const uint8_t* block, int length);
    int Request_12_35(uint8_t value1, int16_t value2, int16_t value3);
    int Request_12_36(uint8_t entryId, uint8_t value2, const char* label, const char* name);
    int Request_12_37(const uint8_t* block, int length, uint8_t value1, const char* label, const char* name);
    int Request_12_38();
    int Request_12_40(int32_t answer);
    int Request_12_41();
    int Request_12_44(int32_t answer);
    int Request_12_47(int16_t value);
    int Request_12_48();
    int Request_12_49(int32_t value);
    int Request_12_50(uint8_t value);
    int Request_12_55(uint8_t value);
    // The inner sender of every category-12 request.
    template <class R>
    int Send_12(R& record, int sendFlag)
    {
        return SendRequest(record, sendFlag);
    }
    // The own player's item requests (category 28, GameClientSocket_Inventory.cpp). Slots go as
    // (index, page); arguments are stored at the field widths.
    int Request_28_1(int32_t index, int32_t page, int32_t equipmentSlot);
    int Request_28_2(int32_t equipmentSlot, int32_t index, int32_t page);
    int Request_28_3(int32_t index, int32_t page, int32_t count);
    int Request_28_4(int32_t index1, int32_t page1, int32_t index2, int32_t page2, int32_t count);
    int Request_28_5(int32_t index, int32_t page, int32_t targetId);
    int Request_28_9(int32_t index, int32_t page, int32_t quickSlot);
    int Request_28_10(int32_t quickSlot);
    int Request_28_11(int32_t quickSlotA, int32_t quickSlotB);
    int Request_28_12(int32_t index, int32_t page);
    int Request_28_13(int32_t index, int32_t page);
    int Request_28_16(int32_t page1, int32_t index1, int32_t page2, int32_t index2, int32_t value1);
    // The list only when the low byte of length is at most 20 and list is not null, else empty.
    int Request_28_17(int32_t page, int32_t length, const uint8_t* list);
    // The text only when it is at most 69 bytes long, else empty.
    int Request_28_18(const char* text);
    int Request_28_19(uint32_t low, uint32_t high);
    // The inner sender of every category-28 request.
    template <class R>
    int Send_28(R& record, int sendFlag)
    {
        return SendRequest(record, sendFlag);
    }
    int Request_24_1();
    int Send_24_1(S_REQ_24_1& record, int sendFlag);
    // Category 4, the party requests (GameClientSocket_Party.cpp): each returns the serial, or
    // -1 when nothing went out. 4/2 takes a zero-terminated UTF-8 name (may be null); a null name
    // or one longer than 33 bytes goes out empty. Their inner sender is SendRequest.
    int Request_4_1(int32_t targetId);
    int Request_4_2(const char* name);
    int Request_4_3(int32_t inviterId, uint8_t answer);
    int Request_4_4(int32_t targetId);
    int Request_4_7(int32_t inviterId);
    int Request_4_8();
    int Request_4_9(int32_t memberId);
    int Request_4_10(int32_t memberId);
    // Category 5: the raid requests (GameClientSocket_Raid.cpp).
    int Request_5_1();
    int Request_5_2();
    int Request_5_3(int32_t targetId);
    int Request_5_4(const char* name);
    int Request_5_5(int32_t inviterId, uint8_t answer);
    int Request_5_6(int32_t memberId, uint8_t position);
    int Request_5_7(int32_t value1);
    int Request_5_8(const char* name);
    int Request_5_9(int32_t value1);
    int Request_5_10(int32_t value1);
    int Request_5_11();
    int Request_5_12(int32_t id, uint8_t answer);
    int Request_5_13();
    int Request_5_15(int32_t inviterId);
    int Request_5_16(uint8_t ownPosition);
    int Request_5_17(uint8_t ownPosition);
    int Request_5_18(int32_t memberId, uint8_t position);
    int Request_5_19(int32_t memberId, uint8_t position);
    int Request_5_20(int32_t leaderId, uint8_t firstPosition);
    int Request_5_21(int32_t memberId, uint8_t position, int32_t otherId, uint8_t targetPosition);
    int Request_5_22(int32_t formation);
    int Request_5_23();
    // Category 9, the clan requests (GameClientSocket_Clan.cpp): each returns the serial, or -1
    // when nothing went out. Names are zero-terminated UTF-8 (may be null): a clan name longer than
    // 41 bytes and a character name longer than 33 go out empty. The id lists go out only with a
    // non-null pointer and at most 10 (9/20) or 20 (9/21) ids, else empty. Their inner sender is
    // SendRequest.
    int Request_9_1(int32_t value1, uint8_t value2, const char* clanName);
    int Request_9_2(int32_t value1);
    int Request_9_4(int32_t memberId);
    int Request_9_5(int32_t targetId);
    int Request_9_6(uint8_t answer);
    int Request_9_7();
    int Request_9_8(int32_t memberId);
    int Request_9_9(int32_t memberId);
    int Request_9_10(int32_t memberId);
    int Request_9_11();
    int Request_9_14(const char* name);
    int Request_9_18(int32_t clanId);
    int Request_9_19();
    int Request_9_20(const int32_t* ids, int count);
    int Request_9_21(const int32_t* ids, int count);
    int Request_9_22();
    // Categories 16 and 17 (GameClientSocket_Category16.cpp): texts are zero-terminated UTF-8; a
    // null text or one longer than its field (4096, 512 or 1025 bytes) goes out empty. 17/1
    // sends nothing for a null text. Their inner sender is SendRequest.
    int Request_16_1(int32_t value1, const char* text1, const char* text2);
    int Request_16_2();
    int Request_16_3(const char* text);
    int Request_16_4();
    int Request_16_5(const char* text);
    int Request_17_1(const char* text);
    // Category 11, the storage requests (GameClientSocket_Storage.cpp): each returns the serial,
    // or -1 when nothing went out. 11/34 takes at most 50 order bytes; a longer list or a null
    // pointer goes out empty. Their inner sender is SendRequest.
    int Request_11_23(int32_t value1, int32_t amount);
    int Request_11_24(int32_t value1, int32_t amount);
    int Request_11_26(int32_t value1, int32_t index, int16_t page, int32_t storageSlot, int32_t count);
    int Request_11_27(int32_t value1, int32_t index, int16_t page);
    int Request_11_28(int32_t value1, int32_t storageSlot, int32_t index, int16_t page, int32_t count);
    int Request_11_29(int32_t value1, int32_t storageSlot);
    int Request_11_30(int32_t value1, int32_t fromSlot, int32_t toSlot, int32_t count);
    int Request_11_31(int32_t value1, int32_t storageSlot);
    int Request_11_32(int32_t value1, int32_t storageSlot);
    int Request_11_33(int32_t value1);
    int Request_11_34(uint8_t count, const uint8_t* bytes);
    // Category 11, the exchange, the lists, the skill slots and the trade grid
    // (GameClientSocket_Trade.cpp). 11/45 and 11/47 take the item key as its low and high words;
    // 11/51 takes a zero-terminated UTF-8 title of at most 41 bytes (a longer or null one goes out
    // empty).
    int Request_11_1(int32_t characterId);
    int Request_11_2(int32_t requesterId, uint8_t answer);
    int Request_11_3(int32_t partnerId, int32_t money);
    int Request_11_4(int32_t partnerId, int32_t index, int16_t page, int32_t count, int32_t offerSlot);
    int Request_11_5(int32_t partnerId, int32_t index, int16_t page, int32_t offerSlot);
    int Request_11_6(int32_t partnerId, int32_t offerSlot);
    int Request_11_7(int32_t partnerId, uint8_t value1);
    int Request_11_8(int32_t partnerId);
    int Request_11_9(int32_t characterId);
    int Request_11_10(int32_t partnerId);
    int Request_11_12(int32_t value1);
    int Request_11_14(int32_t value1, int32_t listSlot, int16_t count);
    int Request_11_15(int32_t value1, int32_t pickEntry, int32_t mode);
    int Request_11_16(int32_t value1);
    int Request_11_17(int32_t value1);
    int Request_11_18(int32_t value1, int32_t index, int16_t page, int16_t count);
    int Request_11_19(int32_t value1, int32_t saleEntry);
    int Request_11_20(int32_t value1);
    int Request_11_21(int32_t value1);
    int Request_11_40(int32_t value1, int32_t skillSlot, uint8_t flag);
    int Request_11_41(int32_t value1);
    int Request_11_45(uint32_t keyLow, uint32_t keyHigh, int32_t value1);
    int Request_11_46(int32_t characterId);
    int Request_11_47(int32_t value1, uint32_t keyLow, uint32_t keyHigh);
    int Request_11_48(int32_t value1);
    int Request_11_49();
    int Request_11_51(const char* title);
    // Category 13, the friend list (GameClientSocket_Friends.cpp): names are zero-terminated
    // UTF-8 of at most 33 bytes (a longer or null one goes out empty); 13/8 takes at most 4
    // renames, 13/12 at most 10 ids and 13/13 at most 20 (more: the array goes out empty).
    int Request_13_1(int32_t actorId);
    int Request_13_2(const char* name);
    int Request_13_3();
    int Request_13_4(uint8_t answer);
    int Request_13_5();
    int Request_13_6(int32_t friendId);
    int Request_13_7(uint8_t group, int32_t friendId);
    int Request_13_8(const uint8_t* groups, const char* const* names, int count);
    int Request_13_11();
    int Request_13_12(const int32_t* ids, int count);
    int Request_13_13(const int32_t* ids, int count);
    int Request_13_14();
    // Category 14, the ignore list (GameClientSocket_Ignore.cpp): the name of 14/3 as 13/2's
    // (a null one or one longer than 33 bytes goes out empty); the value byte goes in any case.
    int Request_14_1();
    int Request_14_2(int32_t characterId, uint8_t value);
    int Request_14_3(const char* name, uint8_t value);
    int Request_14_4(int32_t characterId);
    int Request_14_5(int32_t characterId, uint8_t value);
    // Category 36, the clan relation (GameClientSocket_ClanRelation.cpp): the texts of 36/3 and
    // 36/12 as 14/3's (at most 81 and 41 bytes, else empty); 36/10 sends its ids only for a
    // count of at most 10, else none. RequestDisabled sends nothing and returns -1.
    int Request_36_1();
    int Request_36_3(const char* name);
    int Request_36_4();
    int Request_36_5();
    int Request_36_7();
    int Request_36_9(uint8_t value1);
    int Request_36_10(const int32_t* ids, int32_t count);
    int Request_36_11(int32_t clanId, int16_t value1, int16_t value2, uint8_t value3);
    int Request_36_12(const char* clanName, int32_t value1, int16_t value2, uint8_t value3);
    int Request_36_13();
    int Request_36_18();
    int Request_36_19();
    int RequestDisabled(uint8_t value, const char* text);
    // The characters of the account and the own character's data. 2/2 and 2/3 send a record
    // the caller filled; the wrapper only takes the serial.
    int Request_2_2(S_REQ_2_2& record);
    int Request_2_3(S_REQ_2_3& record);
    int Request_2_4(int32_t characterId);
    int Request_2_5();
    int Request_2_6();
    int Request_2_7();
    int Request_2_27(const char* firstPart, const char* secondPart, const char* text3);
    int Request_2_34();
    int Request_2_37(int16_t flags);
    int Request_2_41(const char* text);
    int Request_2_42(const char* text);
    int Request_2_43();
    int Request_2_44();
    int Request_2_45();
    int Request_2_46();
    int Request_2_49(const char* text);
    int Request_2_52();
    int Request_2_58(int32_t value);
    int Request_2_61();
    int Request_2_62();
    int Request_2_63();
    int Send_2_2(S_REQ_2_2& record, int sendFlag);
    int Send_2_3(S_REQ_2_3& record, int sendFlag);
    int Send_2_4(S_REQ_2_4& record, int sendFlag);
    int Send_2_5(S_REQ_2_5& record, int sendFlag);
    int Send_2_6(S_REQ_2_6& record, int sendFlag);
    int Send_2_7(S_REQ_2_7& record, int sendFlag);
    int Send_2_27(S_REQ_2_27& record, int sendFlag);
    int Send_2_34(S_REQ_2_34& record, int sendFlag);
    int Send_2_37(S_REQ_2_37& record, int sendFlag);
    int Send_2_41(S_REQ_2_41& record, int sendFlag);
    int Send_2_42(S_REQ_2_42& record, int sendFlag);
    int Send_2_43(S_REQ_2_43& record, int sendFlag);
    int Send_2_44(S_REQ_2_44& record, int sendFlag);
    int Send_2_45(S_REQ_2_45& record, int sendFlag);
    int Send_2_46(S_REQ_2_46& record, int sendFlag);
    int Send_2_49(S_REQ_2_49& record, int sendFlag);
    int Send_2_52(S_REQ_2_52& record, int sendFlag);
    int Send_2_58(S_REQ_2_58& record, int sendFlag);
    int Send_2_61(S_REQ_2_61& record, int sendFlag);
    int Send_2_62(S_REQ_2_62& record, int sendFlag);
    int Send_2_63(S_REQ_2_63& record, int sendFlag);
    // The weather value.
    int Request_34_1();
    // The match feature (category 30) and the category-38 registration; every wrapper returns
    // the serial or -1.
    int Request_30_1(int16_t areaKey);
    int Request_30_2();
    int Request_30_3();
    int Request_30_5(int32_t value);
    int Request_30_6(int32_t value);
    int Request_30_7();
    int Request_30_18();
    int Request_30_22();
    int Request_30_25(int32_t entryId);
    int Request_30_26(int32_t value);
    // The location list (category 31). 31/2 sends a record the caller filled; 31/3's codes go
    // out only when the list is there and holds 0 to 10, else the array is empty.
    int Request_31_1();
    int Request_31_2(S_REQ_31_2& record);
    int Request_31_3(uint8_t kind, const int32_t* ids, int32_t count);
    int Request_31_4(uint8_t kind, int32_t entryId);
    // The seated object's requests (category 33).
    int Request_33_7();
    int Request_33_8(int32_t value);
    int Request_33_11(int32_t value);
    int Request_33_12();
    int Request_33_17(int32_t value1, int32_t value2, int32_t value3);
    // The timer's start and stop (category 37).
    int Request_37_1(int32_t value1, int16_t value2, int32_t value3);
    int Request_37_3();
    int Request_38_1(uint8_t value);
    // The ids go out only when the list is there and holds 0 to 10; else the array is empty.
    int Request_38_2(const int32_t* ids, int32_t count);
    int Request_38_3(int16_t value);
    int Request_38_4();
    int Request_38_5();
    int Request_38_14();
    int Send_34_1(S_REQ_34_1& record, int sendFlag);
    // The skill uses and slot set edits (GameClientSocket_Skills.cpp). Arguments are stored as
    // given, cut to the field's width; the request router checks them before the call. Slots,
    // indices and 16-bit values go out as their low 16 bits, levels as their low byte; points
    // in thousandths.
    int Request_29_1(int32_t slot);
    int Request_29_2(int32_t slot, int32_t target);
    int Request_29_3(int32_t slot, int32_t x, int32_t y, int32_t z);
    int Request_29_4(int32_t value1);
    int Request_29_5(int32_t skillId, int32_t level, int32_t slot);
    int Request_29_6(int32_t slot);
    int Request_29_7(int32_t set);
    int Request_29_10(int32_t slotA, int32_t slotB);
    int Request_29_24(int32_t index, int32_t target);
    int Request_29_25(int32_t index, int32_t x, int32_t y, int32_t z);
    int Request_29_26(int32_t skillId);
    int Request_29_27(int32_t skillId, int32_t target);
    int Request_29_28(int32_t skillId, int32_t x, int32_t y, int32_t z);
    int Request_29_30(int32_t skillId, int32_t target);
    int Request_29_31(int32_t skillId, int32_t x, int32_t y, int32_t z);
    int Request_29_35(int32_t skillId, int32_t level);
    int Send_29_1(S_REQ_29_1& record, int sendFlag);
    int Send_29_2(S_REQ_29_2& record, int sendFlag);
    int Send_29_3(S_REQ_29_3& record, int sendFlag);
    int Send_29_4(S_REQ_29_4& record, int sendFlag);
    int Send_29_5(S_REQ_29_5& record, int sendFlag);
    int Send_29_6(S_REQ_29_6& record, int sendFlag);
    int Send_29_7(S_REQ_29_7& record, int sendFlag);
    int Send_29_10(S_REQ_29_10& record, int sendFlag);
    int Send_29_24(S_REQ_29_24& record, int sendFlag);
    int Send_29_25(S_REQ_29_25& record, int sendFlag);
    int Send_29_26(S_REQ_29_26& record, int sendFlag);
    int Send_29_27(S_REQ_29_27& record, int sendFlag);
    int Send_29_28(S_REQ_29_28& record, int sendFlag);
    int Send_29_30(S_REQ_29_30& record, int sendFlag);
    int Send_29_31(S_REQ_29_31& record, int sendFlag);
    int Send_29_35(S_REQ_29_35& record, int sendFlag);
    // The actor and object detail requests: (actor id, mask of the detail groups wanted).
    int Request_2_75(int32_t actorId, int32_t mask);
    int Send_2_75(S_REQ_2_75& record, int sendFlag);
    int Request_33_19(int32_t objectId, int32_t mask);
    int Send_33_19(S_REQ_33_19& record, int sendFlag);
    // The queries of an actor's relative position, absolute position and path.
    int Request_6_26(int32_t actorId);
    int Request_6_48(int32_t actorId);
    int Request_6_128(int32_t actorId);
    template <uint8_t I>
    int Send_6_Query(S_REQ_6_ACTOR_QUERY<I>& record, int sendFlag);
    // The own player's movement requests (category 6), fields in wire order. The walks copy
    // their steps only for a count of at most 10; above that both lists go out empty.
    int Request_6_1(uint8_t heading);
    int Request_6_3();
    int Request_6_10();
    int Request_6_12();
    int Request_6_13();
    int Request_6_14(int32_t x, int32_t y, int32_t z, uint8_t heading);
    int Request_6_15(uint8_t direction, int16_t distance, uint8_t keptHeading, int16_t value1, int16_t dy);
    int Request_6_16(uint8_t direction, int16_t distance, uint8_t keptHeading, uint8_t value2, int16_t value1,
                     int16_t dy);
    int Request_6_17(int16_t dy);
    int Request_6_18(uint8_t direction, int16_t distance, uint8_t heading, int16_t dy);
    int Request_6_19(uint8_t direction, int16_t distance, uint8_t heading, uint8_t keptHeading, int16_t value1,
                     int16_t dy);
    int Request_6_20(uint8_t direction, int16_t distance, uint8_t heading, uint8_t keptHeading, uint8_t value2,
                     int16_t value1, int16_t dy);
    int Request_6_21(int32_t actorId, int16_t value1, int16_t value2, int32_t x, int32_t z, uint8_t flag);
    int Request_6_22(int32_t x, int32_t y, int32_t z, uint8_t heading);
    int Request_6_34();
    int Request_6_36();
    int Request_6_37();
    int Request_6_38();
    int Request_6_39();
    int Request_6_40();
    int Request_6_41(int32_t x, int32_t y, int32_t z, int16_t value1, int16_t value2, int32_t x2, int32_t z2,
                     uint8_t flag);
    int Request_6_42(int count, const uint8_t* directions, const int16_t* distances, uint8_t keptHeading,
                     int16_t value1, int16_t dy);
    int Request_6_43(int count, const uint8_t* directions, const int16_t* distances, uint8_t keptHeading,
                     uint8_t value2, int16_t value1, int16_t dy);
    int Request_6_45(int count, const uint8_t* directions, const int16_t* distances, uint8_t heading, int16_t dy);
    int Request_6_46(int count, const uint8_t* directions, const int16_t* distances, uint8_t heading,
                     uint8_t keptHeading, int16_t value1, int16_t dy);
    int Request_6_47(int count, const uint8_t* directions, const int16_t* distances, uint8_t heading,
                     uint8_t keptHeading, uint8_t value2, int16_t value1, int16_t dy);
    int Request_6_49(uint8_t mode, int32_t value);
    // The inner sender of every movement request.
    template <class R>
    int Send_6(R& record, int sendFlag)
    {
        return SendRequest(record, sendFlag);
    }

    // The shared inner-sender body for a request type.
    template <class R>
    int SendRequest(R& record, int sendFlag);

private:
    // Hands the batch to the connection and wipes it: 1, or 0 when the connection has no room
    // (the batch is kept for the next try).
    int SendBatch();
    // Builds the request zero-filled, lets fill set its fields and sends it with the next serial
    // through inner: the serial, or -1.
    template <class R, class Fill>
    int SendNew(int (CGameClientSocket::*inner)(R&, int), Fill fill)
    {
        R record;
        ConstructRecord(record);
        fill(record);
        return SendWithSerial(record, inner);
    }
    // The same through the shared inner sender.
    template <class R, class Fill>
    int SendNew(Fill fill)
    {
        return SendNew(&CGameClientSocket::SendRequest<R>, fill);
    }
    // A request without fields.
    template <class R>
    int RequestEmpty(int (CGameClientSocket::*inner)(R&, int) = &CGameClientSocket::SendRequest<R>)
    {
        return SendNew(inner, [](R&) {});
    }
    template <class R>
    int RequestText(const char* text, int (CGameClientSocket::*inner)(R&, int));
    template <class R>
    int SendWithSerial12(R& record)
    {
        return SendWithSerial(record, &CGameClientSocket::Send_12<R>);
    }
    // Takes the next serial, stores it in the record and runs the inner sender: the serial, or -1.
    template <class R>
    int SendWithSerial(R& record, int (CGameClientSocket::*inner)(R&, int));
    int ReplayIntercept(uint16_t serial, uint8_t category, uint8_t id);

    int16_t m_nSerial = 1;
    int m_nBatchDepth = 0;
    S_PING_RING m_Ping;
    INetEventSink* m_pSink = nullptr;
};

template <class R>
int CGameClientSocket::SendWithSerial(R& record, int (CGameClientSocket::*inner)(R&, int))
{
    const int16_t serial = NextSerial();
    record.serial = static_cast<uint16_t>(serial);
    return (this->*inner)(record, 0) != 0 ? serial : -1;
}

template <class R>
int CGameClientSocket::SendRequest(R& record, int sendFlag)
{
    if (int taken = ReplayIntercept(record.serial, R::kCategory, record.id))
        return taken;
    uint8_t buffer[R::kBufferSize];
    int length = 0;
    if (EncodeRecord(record, buffer, R::kBufferSize, &length) < 0)
        return 0;
    return SendRecord(buffer, length, sendFlag);
}
