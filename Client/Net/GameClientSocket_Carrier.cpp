// Request senders of the seated objects (category 33): their phases and leaving them.
#include "Client/Net/GameClientSocket.h"

#include "Client/Net/Messages/Category33.h"

// Sends category 33 requests through RequestEmpty when there are no arguments, or through SendNew
// with a lambda that fills the record, and returns that call's result unchanged.
int CGameClientSocket::Request_33_7()
{
    return RequestEmpty<S_REQ_33_7>();
}

int CGameClientSocket::Request_33_8(int32_t value)
{
    return SendNew<S_REQ_33_8>([&](auto& record) { record.value = value; });
}

int CGameClientSocket::Request_33_11(int32_t value)
{
    return SendNew<S_REQ_33_11>([&](auto& record) { record.value = value; });
}

int CGameClientSocket::Request_33_12()
{
    return RequestEmpty<S_REQ_33_12>();
}

int CGameClientSocket::Request_33_17(int32_t value1, int32_t value2, int32_t value3)
{
    // The lambda refers to the parameters themselves, so it must not be kept beyond this call.
    return SendNew<S_REQ_33_17>([&](auto& record) {
        record.value1 = value1;
        record.value2 = value2;
        record.value3 = value3;
    });
}
