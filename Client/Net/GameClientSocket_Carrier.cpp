// Request senders of the seated objects (category 33): their phases and leaving them.
#include "Client/Net/GameClientSocket.h"

#include "Client/Net/Messages/Category33.h"

int CGameClientSocket::Request_33_7()
{
    S_REQ_33_7 record;
    ConstructRecord(record);
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_33_7>);
}

int CGameClientSocket::Request_33_8(int32_t value)
{
    S_REQ_33_8 record;
    ConstructRecord(record);
    record.value = value;
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_33_8>);
}

int CGameClientSocket::Request_33_11(int32_t value)
{
    S_REQ_33_11 record;
    ConstructRecord(record);
    record.value = value;
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_33_11>);
}

int CGameClientSocket::Request_33_12()
{
    S_REQ_33_12 record;
    ConstructRecord(record);
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_33_12>);
}

int CGameClientSocket::Request_33_17(int32_t value1, int32_t value2, int32_t value3)
{
    S_REQ_33_17 record;
    ConstructRecord(record);
    record.value1 = value1;
    record.value2 = value2;
    record.value3 = value3;
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_33_17>);
}
