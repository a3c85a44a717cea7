// Request senders of category 14, the ignore list.
#include "Client/Net/GameClientSocket.h"

#include "Client/Net/Messages/Category14.h"

int CGameClientSocket::Request_14_1()
{
    S_REQ_14_1 record;
    ConstructRecord(record);
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_14_1>);
}

int CGameClientSocket::Request_14_2(int32_t characterId, uint8_t value)
{
    S_REQ_14_2 record;
    ConstructRecord(record);
    record.characterId = characterId;
    record.value = value;
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_14_2>);
}

int CGameClientSocket::Request_14_3(const char* name, uint8_t value)
{
    S_REQ_14_3 record;
    ConstructRecord(record);
    SetRequestText(record.name, name);
    record.value = value;
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_14_3>);
}

int CGameClientSocket::Request_14_4(int32_t characterId)
{
    S_REQ_14_4 record;
    ConstructRecord(record);
    record.characterId = characterId;
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_14_4>);
}

int CGameClientSocket::Request_14_5(int32_t characterId, uint8_t value)
{
    S_REQ_14_5 record;
    ConstructRecord(record);
    record.characterId = characterId;
    record.value = value;
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_14_5>);
}
