// Request senders of the skill uses and the slot set edits: each wrapper fills its record, takes a
// serial and runs its inner sender. The values were checked by the request router; here they are
// only cut to their fields' widths.
#include "Client/Net/GameClientSocket.h"

#include "Client/Net/Messages/Category29.h"

namespace {

int16_t Low16(int32_t value)
{
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(value) & 0xFFFFu));
}

uint8_t LowByte(int32_t value)
{
    return static_cast<uint8_t>(static_cast<uint32_t>(value) & 0xFFu);
}

template <class R>
R NewRecord()
{
    R record;
    ConstructRecord(record);
    return record;
}

} // namespace

int CGameClientSocket::Request_29_1(int32_t slot)
{
    S_REQ_29_1 record = NewRecord<S_REQ_29_1>();
    record.value = Low16(slot);
    return SendWithSerial(record, &CGameClientSocket::Send_29_1);
}

int CGameClientSocket::Request_29_2(int32_t slot, int32_t target)
{
    S_REQ_29_2 record = NewRecord<S_REQ_29_2>();
    record.slot = Low16(slot);
    record.target = target;
    return SendWithSerial(record, &CGameClientSocket::Send_29_2);
}

int CGameClientSocket::Request_29_3(int32_t slot, int32_t x, int32_t y, int32_t z)
{
    S_REQ_29_3 record = NewRecord<S_REQ_29_3>();
    record.slot = Low16(slot);
    record.x = x;
    record.y = y;
    record.z = z;
    return SendWithSerial(record, &CGameClientSocket::Send_29_3);
}

int CGameClientSocket::Request_29_4(int32_t value1)
{
    S_REQ_29_4 record = NewRecord<S_REQ_29_4>();
    record.value = Low16(value1);
    return SendWithSerial(record, &CGameClientSocket::Send_29_4);
}

int CGameClientSocket::Request_29_5(int32_t skillId, int32_t level, int32_t slot)
{
    S_REQ_29_5 record = NewRecord<S_REQ_29_5>();
    record.skillId = skillId;
    record.slot = Low16(slot);
    record.level = LowByte(level);
    return SendWithSerial(record, &CGameClientSocket::Send_29_5);
}

int CGameClientSocket::Request_29_6(int32_t slot)
{
    S_REQ_29_6 record = NewRecord<S_REQ_29_6>();
    record.value = Low16(slot);
    return SendWithSerial(record, &CGameClientSocket::Send_29_6);
}

int CGameClientSocket::Request_29_7(int32_t set)
{
    S_REQ_29_7 record = NewRecord<S_REQ_29_7>();
    record.value = set;
    return SendWithSerial(record, &CGameClientSocket::Send_29_7);
}

int CGameClientSocket::Request_29_10(int32_t slotA, int32_t slotB)
{
    S_REQ_29_10 record = NewRecord<S_REQ_29_10>();
    record.slotA = Low16(slotA);
    record.slotB = Low16(slotB);
    return SendWithSerial(record, &CGameClientSocket::Send_29_10);
}

int CGameClientSocket::Request_29_24(int32_t index, int32_t target)
{
    S_REQ_29_24 record = NewRecord<S_REQ_29_24>();
    record.target = target;
    record.index = Low16(index);
    return SendWithSerial(record, &CGameClientSocket::Send_29_24);
}

int CGameClientSocket::Request_29_25(int32_t index, int32_t x, int32_t y, int32_t z)
{
    S_REQ_29_25 record = NewRecord<S_REQ_29_25>();
    record.x = x;
    record.y = y;
    record.z = z;
    record.index = Low16(index);
    return SendWithSerial(record, &CGameClientSocket::Send_29_25);
}

int CGameClientSocket::Request_29_26(int32_t skillId)
{
    S_REQ_29_26 record = NewRecord<S_REQ_29_26>();
    record.value = skillId;
    return SendWithSerial(record, &CGameClientSocket::Send_29_26);
}

int CGameClientSocket::Request_29_27(int32_t skillId, int32_t target)
{
    S_REQ_29_27 record = NewRecord<S_REQ_29_27>();
    record.first = skillId;
    record.second = target;
    return SendWithSerial(record, &CGameClientSocket::Send_29_27);
}

int CGameClientSocket::Request_29_28(int32_t skillId, int32_t x, int32_t y, int32_t z)
{
    S_REQ_29_28 record = NewRecord<S_REQ_29_28>();
    record.values[0] = skillId;
    record.values[1] = x;
    record.values[2] = y;
    record.values[3] = z;
    return SendWithSerial(record, &CGameClientSocket::Send_29_28);
}

// The target goes first on the wire.
int CGameClientSocket::Request_29_30(int32_t skillId, int32_t target)
{
    S_REQ_29_30 record = NewRecord<S_REQ_29_30>();
    record.first = target;
    record.second = skillId;
    return SendWithSerial(record, &CGameClientSocket::Send_29_30);
}

// The point goes first on the wire.
int CGameClientSocket::Request_29_31(int32_t skillId, int32_t x, int32_t y, int32_t z)
{
    S_REQ_29_31 record = NewRecord<S_REQ_29_31>();
    record.values[0] = x;
    record.values[1] = y;
    record.values[2] = z;
    record.values[3] = skillId;
    return SendWithSerial(record, &CGameClientSocket::Send_29_31);
}

int CGameClientSocket::Request_29_35(int32_t skillId, int32_t level)
{
    S_REQ_29_35 record = NewRecord<S_REQ_29_35>();
    record.skillId = skillId;
    record.level = LowByte(level);
    return SendWithSerial(record, &CGameClientSocket::Send_29_35);
}

int CGameClientSocket::Send_29_1(S_REQ_29_1& record, int sendFlag) { return SendRequest(record, sendFlag); }
int CGameClientSocket::Send_29_2(S_REQ_29_2& record, int sendFlag) { return SendRequest(record, sendFlag); }
int CGameClientSocket::Send_29_3(S_REQ_29_3& record, int sendFlag) { return SendRequest(record, sendFlag); }
int CGameClientSocket::Send_29_4(S_REQ_29_4& record, int sendFlag) { return SendRequest(record, sendFlag); }
int CGameClientSocket::Send_29_5(S_REQ_29_5& record, int sendFlag) { return SendRequest(record, sendFlag); }
int CGameClientSocket::Send_29_6(S_REQ_29_6& record, int sendFlag) { return SendRequest(record, sendFlag); }
int CGameClientSocket::Send_29_7(S_REQ_29_7& record, int sendFlag) { return SendRequest(record, sendFlag); }
int CGameClientSocket::Send_29_10(S_REQ_29_10& record, int sendFlag) { return SendRequest(record, sendFlag); }
int CGameClientSocket::Send_29_24(S_REQ_29_24& record, int sendFlag) { return SendRequest(record, sendFlag); }
int CGameClientSocket::Send_29_25(S_REQ_29_25& record, int sendFlag) { return SendRequest(record, sendFlag); }
int CGameClientSocket::Send_29_26(S_REQ_29_26& record, int sendFlag) { return SendRequest(record, sendFlag); }
int CGameClientSocket::Send_29_27(S_REQ_29_27& record, int sendFlag) { return SendRequest(record, sendFlag); }
int CGameClientSocket::Send_29_28(S_REQ_29_28& record, int sendFlag) { return SendRequest(record, sendFlag); }
int CGameClientSocket::Send_29_30(S_REQ_29_30& record, int sendFlag) { return SendRequest(record, sendFlag); }
int CGameClientSocket::Send_29_31(S_REQ_29_31& record, int sendFlag) { return SendRequest(record, sendFlag); }
int CGameClientSocket::Send_29_35(S_REQ_29_35& record, int sendFlag) { return SendRequest(record, sendFlag); }
