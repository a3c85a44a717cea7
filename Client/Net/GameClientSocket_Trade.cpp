// Request senders of category 11's exchange, list, skill-slot and trade-grid requests.
#include "Client/Net/GameClientSocket.h"

#include "Client/Net/Messages/Category11.h"

namespace {

template <class R>
R One(int32_t value1)
{
    R record;
    ConstructRecord(record);
    record.value1 = value1;
    return record;
}

template <class R>
R Two(int32_t value1, int32_t value2)
{
    R record;
    ConstructRecord(record);
    record.value1 = value1;
    record.value2 = value2;
    return record;
}

template <class R>
R OneByte(int32_t value1, uint8_t value2)
{
    R record;
    ConstructRecord(record);
    record.value1 = value1;
    record.value2 = value2;
    return record;
}

} // namespace

#define CALYXO_TRADE_SEND(R, make)                                   \
    R record = make;                                                 \
    return SendWithSerial(record, &CGameClientSocket::SendRequest<R>)

int CGameClientSocket::Request_11_1(int32_t characterId) { CALYXO_TRADE_SEND(S_REQ_11_1, One<S_REQ_11_1>(characterId)); }
int CGameClientSocket::Request_11_2(int32_t requesterId, uint8_t answer)
{
    CALYXO_TRADE_SEND(S_REQ_11_2, OneByte<S_REQ_11_2>(requesterId, answer));
}
int CGameClientSocket::Request_11_3(int32_t partnerId, int32_t money)
{
    CALYXO_TRADE_SEND(S_REQ_11_3, Two<S_REQ_11_3>(partnerId, money));
}
int CGameClientSocket::Request_11_6(int32_t partnerId, int32_t offerSlot)
{
    CALYXO_TRADE_SEND(S_REQ_11_6, Two<S_REQ_11_6>(partnerId, offerSlot));
}
int CGameClientSocket::Request_11_7(int32_t partnerId, uint8_t value1)
{
    CALYXO_TRADE_SEND(S_REQ_11_7, OneByte<S_REQ_11_7>(partnerId, value1));
}
int CGameClientSocket::Request_11_8(int32_t partnerId) { CALYXO_TRADE_SEND(S_REQ_11_8, One<S_REQ_11_8>(partnerId)); }
int CGameClientSocket::Request_11_9(int32_t characterId) { CALYXO_TRADE_SEND(S_REQ_11_9, One<S_REQ_11_9>(characterId)); }
int CGameClientSocket::Request_11_10(int32_t partnerId) { CALYXO_TRADE_SEND(S_REQ_11_10, One<S_REQ_11_10>(partnerId)); }
int CGameClientSocket::Request_11_12(int32_t value1) { CALYXO_TRADE_SEND(S_REQ_11_12, One<S_REQ_11_12>(value1)); }
int CGameClientSocket::Request_11_16(int32_t value1) { CALYXO_TRADE_SEND(S_REQ_11_16, One<S_REQ_11_16>(value1)); }
int CGameClientSocket::Request_11_17(int32_t value1) { CALYXO_TRADE_SEND(S_REQ_11_17, One<S_REQ_11_17>(value1)); }
int CGameClientSocket::Request_11_19(int32_t value1, int32_t saleEntry)
{
    CALYXO_TRADE_SEND(S_REQ_11_19, Two<S_REQ_11_19>(value1, saleEntry));
}
int CGameClientSocket::Request_11_20(int32_t value1) { CALYXO_TRADE_SEND(S_REQ_11_20, One<S_REQ_11_20>(value1)); }
int CGameClientSocket::Request_11_21(int32_t value1) { CALYXO_TRADE_SEND(S_REQ_11_21, One<S_REQ_11_21>(value1)); }
int CGameClientSocket::Request_11_41(int32_t value1) { CALYXO_TRADE_SEND(S_REQ_11_41, One<S_REQ_11_41>(value1)); }
int CGameClientSocket::Request_11_46(int32_t characterId) { CALYXO_TRADE_SEND(S_REQ_11_46, One<S_REQ_11_46>(characterId)); }
int CGameClientSocket::Request_11_48(int32_t value1) { CALYXO_TRADE_SEND(S_REQ_11_48, One<S_REQ_11_48>(value1)); }

#undef CALYXO_TRADE_SEND

int CGameClientSocket::Request_11_4(int32_t partnerId, int32_t index, int16_t page, int32_t count, int32_t offerSlot)
{
    S_REQ_11_4 record;
    ConstructRecord(record);
    record.partnerId = partnerId;
    record.index = index;
    record.page = page;
    record.count = count;
    record.offerSlot = offerSlot;
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_11_4>);
}

int CGameClientSocket::Request_11_5(int32_t partnerId, int32_t index, int16_t page, int32_t offerSlot)
{
    S_REQ_11_5 record;
    ConstructRecord(record);
    record.partnerId = partnerId;
    record.index = index;
    record.page = page;
    record.offerSlot = offerSlot;
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_11_5>);
}

int CGameClientSocket::Request_11_14(int32_t value1, int32_t listSlot, int16_t count)
{
    S_REQ_11_14 record;
    ConstructRecord(record);
    record.value1 = value1;
    record.listSlot = listSlot;
    record.count = count;
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_11_14>);
}

int CGameClientSocket::Request_11_15(int32_t value1, int32_t pickEntry, int32_t mode)
{
    S_REQ_11_15 record;
    ConstructRecord(record);
    record.value1 = value1;
    record.pickEntry = pickEntry;
    record.mode = mode;
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_11_15>);
}

int CGameClientSocket::Request_11_18(int32_t value1, int32_t index, int16_t page, int16_t count)
{
    S_REQ_11_18 record;
    ConstructRecord(record);
    record.value1 = value1;
    record.index = index;
    record.page = page;
    record.count = count;
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_11_18>);
}

int CGameClientSocket::Request_11_40(int32_t value1, int32_t skillSlot, uint8_t flag)
{
    S_REQ_11_40 record;
    ConstructRecord(record);
    record.value1 = value1;
    record.skillSlot = skillSlot;
    record.flag = flag;
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_11_40>);
}

int CGameClientSocket::Request_11_45(uint32_t keyLow, uint32_t keyHigh, int32_t value1)
{
    S_REQ_11_45 record;
    ConstructRecord(record);
    record.itemKey = {keyLow, keyHigh};
    record.value1 = value1;
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_11_45>);
}

int CGameClientSocket::Request_11_47(int32_t value1, uint32_t keyLow, uint32_t keyHigh)
{
    S_REQ_11_47 record;
    ConstructRecord(record);
    record.value1 = value1;
    record.itemKey = {keyLow, keyHigh};
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_11_47>);
}

int CGameClientSocket::Request_11_49()
{
    S_REQ_11_49 record;
    ConstructRecord(record);
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_11_49>);
}

int CGameClientSocket::Request_11_51(const char* title)
{
    S_REQ_11_51 record;
    ConstructRecord(record);
    SetRequestText(record.title, title);
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_11_51>);
}
