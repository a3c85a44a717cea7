// Request senders of the category-37 timer.
#include "Client/Net/GameClientSocket.h"

#include "Client/Net/Messages/Category37.h"

int CGameClientSocket::Request_37_1(int32_t value1, int16_t value2, int32_t value3)
{
    S_REQ_37_1 record;
    ConstructRecord(record);
    record.value1 = value1;
    record.value2 = value2;
    record.value3 = value3;
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_37_1>);
}

int CGameClientSocket::Request_37_3()
{
    S_REQ_37_3 record;
    ConstructRecord(record);
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_37_3>);
}
