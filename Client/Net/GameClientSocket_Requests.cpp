// Request senders: one wrapper (or two) and one inner sender per request type.
#include "Client/Net/GameClientSocket.h"

#include "Client/Net/Messages/Category1.h"
#include "Client/Net/Messages/Category20.h"

int CGameClientSocket::Request_1_1(int32_t worldId, int32_t loginKind, const char* accountId, const char* password,
                                   int32_t clientValue)
{
    S_REQ_1_1 record;
    ConstructRecord(record);
    record.worldId = worldId;
    record.loginKind = loginKind;
    SetRequestText(record.accountId, accountId);
    SetRequestText(record.password, password);
    record.clientValue = clientValue;
    return SendWithSerial(record, &CGameClientSocket::Send_1_1);
}

int CGameClientSocket::Send_1_1(S_REQ_1_1& record, int sendFlag)
{
    return SendRequest(record, sendFlag);
}

int CGameClientSocket::Request_20_1(int32_t actorId, int32_t x, int32_t y, int32_t z)
{
    S_REQ_20_1 record;
    ConstructRecord(record);
    record.mode = 1;
    record.actorId = actorId;
    record.x = x;
    record.y = y;
    record.z = z;
    return SendWithSerial(record, &CGameClientSocket::Send_20_1);
}

int CGameClientSocket::Request_20_1_Secondary(int32_t actorId)
{
    S_REQ_20_1 record;
    ConstructRecord(record);
    record.mode = 2;
    record.actorId = actorId;
    return SendWithSerial(record, &CGameClientSocket::Send_20_1);
}

int CGameClientSocket::Send_20_1(S_REQ_20_1& record, int sendFlag)
{
    return SendRequest(record, sendFlag);
}

int CGameClientSocket::Request_20_16()
{
    S_REQ_20_16 record;
    ConstructRecord(record);
    record.mode = 1;
    return SendWithSerial(record, &CGameClientSocket::Send_20_16);
}

int CGameClientSocket::Request_20_16_Secondary()
{
    S_REQ_20_16 record;
    ConstructRecord(record);
    record.mode = 2;
    return SendWithSerial(record, &CGameClientSocket::Send_20_16);
}

int CGameClientSocket::Send_20_16(S_REQ_20_16& record, int sendFlag)
{
    return SendRequest(record, sendFlag);
}
