// Request senders of category 9, the clan requests.
#include "Client/Net/GameClientSocket.h"

#include "Client/Net/Messages/Category9.h"
#include "Client/Net/Messages/RequestIds.h"

int CGameClientSocket::Request_9_1(int32_t value1, uint8_t value2, const char* clanName)
{
    S_REQ_9_1 record;
    ConstructRecord(record);
    record.value1 = value1;
    record.value2 = value2;
    SetRequestText(record.clanName, clanName);
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_9_1>);
}

int CGameClientSocket::Request_9_2(int32_t value1)
{
    S_REQ_9_2 record;
    ConstructRecord(record);
    record.value1 = value1;
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_9_2>);
}

int CGameClientSocket::Request_9_6(uint8_t answer)
{
    S_REQ_9_6 record;
    ConstructRecord(record);
    record.answer = answer;
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_9_6>);
}

int CGameClientSocket::Request_9_14(const char* name)
{
    S_REQ_9_14 record;
    ConstructRecord(record);
    SetRequestText(record.name, name);
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_9_14>);
}

int CGameClientSocket::Request_9_20(const int32_t* ids, int count)
{
    S_REQ_9_20 record;
    ConstructRecord(record);
    SetRequestIds(record.ids, ids, count);
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_9_20>);
}

int CGameClientSocket::Request_9_21(const int32_t* ids, int count)
{
    S_REQ_9_21 record;
    ConstructRecord(record);
    SetRequestIds(record.ids, ids, count);
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_9_21>);
}

int CGameClientSocket::Request_9_4(int32_t memberId)
{
    S_REQ_9_4 record;
    ConstructRecord(record);
    record.targetId = memberId;
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_9_4>);
}

int CGameClientSocket::Request_9_5(int32_t targetId)
{
    S_REQ_9_5 record;
    ConstructRecord(record);
    record.targetId = targetId;
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_9_5>);
}

int CGameClientSocket::Request_9_8(int32_t memberId)
{
    S_REQ_9_8 record;
    ConstructRecord(record);
    record.targetId = memberId;
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_9_8>);
}

int CGameClientSocket::Request_9_9(int32_t memberId)
{
    S_REQ_9_9 record;
    ConstructRecord(record);
    record.targetId = memberId;
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_9_9>);
}

int CGameClientSocket::Request_9_10(int32_t memberId)
{
    S_REQ_9_10 record;
    ConstructRecord(record);
    record.targetId = memberId;
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_9_10>);
}

int CGameClientSocket::Request_9_18(int32_t clanId)
{
    S_REQ_9_18 record;
    ConstructRecord(record);
    record.targetId = clanId;
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_9_18>);
}

int CGameClientSocket::Request_9_7()
{
    S_REQ_9_7 record;
    ConstructRecord(record);
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_9_7>);
}

int CGameClientSocket::Request_9_11()
{
    S_REQ_9_11 record;
    ConstructRecord(record);
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_9_11>);
}

int CGameClientSocket::Request_9_19()
{
    S_REQ_9_19 record;
    ConstructRecord(record);
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_9_19>);
}

int CGameClientSocket::Request_9_22()
{
    S_REQ_9_22 record;
    ConstructRecord(record);
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_9_22>);
}
