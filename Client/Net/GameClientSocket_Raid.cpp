// Request senders of category 5, the raid requests: each returns the serial, or -1 when nothing
// went out. A null name or one longer than 33 bytes goes out empty.
#include "Client/Net/GameClientSocket.h"

#include "Client/Net/Messages/Category5.h"

int CGameClientSocket::Request_5_1()
{
    S_REQ_5_1 record;
    ConstructRecord(record);
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_5_1>);
}

int CGameClientSocket::Request_5_2()
{
    S_REQ_5_2 record;
    ConstructRecord(record);
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_5_2>);
}

int CGameClientSocket::Request_5_3(int32_t targetId)
{
    S_REQ_5_3 record;
    ConstructRecord(record);
    record.value1 = targetId;
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_5_3>);
}

int CGameClientSocket::Request_5_4(const char* name)
{
    S_REQ_5_4 record;
    ConstructRecord(record);
    SetRequestText(record.name, name);
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_5_4>);
}

int CGameClientSocket::Request_5_5(int32_t inviterId, uint8_t answer)
{
    S_REQ_5_5 record;
    ConstructRecord(record);
    record.actorId = inviterId;
    record.answer = answer;
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_5_5>);
}

int CGameClientSocket::Request_5_6(int32_t memberId, uint8_t position)
{
    S_REQ_5_6 record;
    ConstructRecord(record);
    record.memberId = memberId;
    record.position = position;
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_5_6>);
}

int CGameClientSocket::Request_5_7(int32_t value1)
{
    S_REQ_5_7 record;
    ConstructRecord(record);
    record.value1 = value1;
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_5_7>);
}

int CGameClientSocket::Request_5_8(const char* name)
{
    S_REQ_5_8 record;
    ConstructRecord(record);
    SetRequestText(record.name, name);
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_5_8>);
}

int CGameClientSocket::Request_5_9(int32_t value1)
{
    S_REQ_5_9 record;
    ConstructRecord(record);
    record.value1 = value1;
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_5_9>);
}

int CGameClientSocket::Request_5_10(int32_t value1)
{
    S_REQ_5_10 record;
    ConstructRecord(record);
    record.value1 = value1;
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_5_10>);
}

int CGameClientSocket::Request_5_11()
{
    S_REQ_5_11 record;
    ConstructRecord(record);
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_5_11>);
}

int CGameClientSocket::Request_5_12(int32_t id, uint8_t answer)
{
    S_REQ_5_12 record;
    ConstructRecord(record);
    record.actorId = id;
    record.answer = answer;
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_5_12>);
}

int CGameClientSocket::Request_5_13()
{
    S_REQ_5_13 record;
    ConstructRecord(record);
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_5_13>);
}

int CGameClientSocket::Request_5_15(int32_t inviterId)
{
    S_REQ_5_15 record;
    ConstructRecord(record);
    record.value1 = inviterId;
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_5_15>);
}

int CGameClientSocket::Request_5_16(uint8_t ownPosition)
{
    S_REQ_5_16 record;
    ConstructRecord(record);
    record.position = ownPosition;
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_5_16>);
}

int CGameClientSocket::Request_5_17(uint8_t ownPosition)
{
    S_REQ_5_17 record;
    ConstructRecord(record);
    record.position = ownPosition;
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_5_17>);
}

int CGameClientSocket::Request_5_18(int32_t memberId, uint8_t position)
{
    S_REQ_5_18 record;
    ConstructRecord(record);
    record.memberId = memberId;
    record.position = position;
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_5_18>);
}

int CGameClientSocket::Request_5_19(int32_t memberId, uint8_t position)
{
    S_REQ_5_19 record;
    ConstructRecord(record);
    record.memberId = memberId;
    record.position = position;
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_5_19>);
}

int CGameClientSocket::Request_5_20(int32_t leaderId, uint8_t firstPosition)
{
    S_REQ_5_20 record;
    ConstructRecord(record);
    record.memberId = leaderId;
    record.position = firstPosition;
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_5_20>);
}

int CGameClientSocket::Request_5_21(int32_t memberId, uint8_t position, int32_t otherId, uint8_t targetPosition)
{
    S_REQ_5_21 record;
    ConstructRecord(record);
    record.memberId = memberId;
    record.position = position;
    record.otherId = otherId;
    record.targetPosition = targetPosition;
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_5_21>);
}

int CGameClientSocket::Request_5_22(int32_t formation)
{
    S_REQ_5_22 record;
    ConstructRecord(record);
    record.value1 = formation;
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_5_22>);
}

int CGameClientSocket::Request_5_23()
{
    S_REQ_5_23 record;
    ConstructRecord(record);
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_5_23>);
}
