// Request senders of categories 16 and 17.
#include "Client/Net/GameClientSocket.h"

#include "Client/Net/Messages/Category16.h"
#include "Client/Net/Messages/Category17.h"

// Each sender copies its arguments into one request record and returns the result of the send
// call. Most fill the record in a lambda given to SendNew, those without arguments use
// RequestEmpty, and 17_1 builds its record by hand.
int CGameClientSocket::Request_16_1(int32_t value1, const char* text1, const char* text2)
{
    return SendNew<S_REQ_16_1>([&](auto& record) {
        record.value1 = value1;
        SetRequestText(record.text1, text1);
        SetRequestText(record.text2, text2);
    });
}

int CGameClientSocket::Request_16_2()
{
    return RequestEmpty<S_REQ_16_2>();
}

int CGameClientSocket::Request_16_3(const char* text)
{
    return SendNew<S_REQ_16_3>([&](auto& record) { SetRequestText(record.text, text); });
}

int CGameClientSocket::Request_16_4()
{
    return RequestEmpty<S_REQ_16_4>();
}

int CGameClientSocket::Request_16_5(const char* text)
{
    return SendNew<S_REQ_16_5>([&](auto& record) { SetRequestText(record.text, text); });
}

int CGameClientSocket::Request_17_1(const char* text)
{
    // A null text is refused with -1 before a record is built, so nothing is sent; an empty string
    // passes this test.
    if (!text)
        return -1;
    S_REQ_17_1 record;
    ConstructRecord(record);
    record.SetText(text);
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_17_1>);
}
