// Request senders: one wrapper and one inner sender per request type.
#include "Client/Net/GameClientSocket.h"

#include "Client/Net/Messages/Category1.h"

int CGameClientSocket::Request_1_1(int32_t worldId, int32_t loginKind, const char* accountId, const char* password,
                                   int32_t clientValue)
{
    S_REQ_1_1 record;
    ConstructRecord(record);
    const int16_t serial = NextSerial();
    record.serial = static_cast<uint16_t>(serial);
    record.worldId = worldId;
    record.loginKind = loginKind;
    SetRequestText(record.accountId, accountId);
    SetRequestText(record.password, password);
    record.clientValue = clientValue;
    return Send_1_1(record, 0) != 0 ? serial : -1;
}

int CGameClientSocket::Send_1_1(S_REQ_1_1& record, int sendFlag)
{
    return SendRequest(record, sendFlag);
}
