// Request senders of category 36, the own clan's relation with another clan.
#include "Client/Net/GameClientSocket.h"

#include "Client/Net/Messages/Category36.h"
#include "Client/Net/Messages/RequestIds.h"

int CGameClientSocket::Request_36_1()
{
    return RequestEmpty<S_REQ_36_1>();
}

int CGameClientSocket::Request_36_4()
{
    return RequestEmpty<S_REQ_36_4>();
}

int CGameClientSocket::Request_36_5()
{
    return RequestEmpty<S_REQ_36_5>();
}

int CGameClientSocket::Request_36_7()
{
    return RequestEmpty<S_REQ_36_7>();
}

int CGameClientSocket::Request_36_13()
{
    return RequestEmpty<S_REQ_36_13>();
}

int CGameClientSocket::Request_36_18()
{
    return RequestEmpty<S_REQ_36_18>();
}

int CGameClientSocket::Request_36_19()
{
    return RequestEmpty<S_REQ_36_19>();
}

int CGameClientSocket::Request_36_3(const char* name)
{
    return SendNew<S_REQ_36_3>([&](auto& record) { SetRequestText(record.name, name); });
}

int CGameClientSocket::Request_36_9(uint8_t value1)
{
    return SendNew<S_REQ_36_9>([&](auto& record) { record.value1 = value1; });
}

int CGameClientSocket::Request_36_10(const int32_t* ids, int32_t count)
{
    return SendNew<S_REQ_36_10>([&](auto& record) { SetRequestIds(record.clanIds, ids, count); });
}

int CGameClientSocket::Request_36_11(int32_t clanId, int16_t value1, int16_t value2, uint8_t value3)
{
    return SendNew<S_REQ_36_11>([&](auto& record) {
        record.clanId = clanId;
        record.value1 = value1;   // sign-extended into the 32-bit field
        record.value2 = value2;
        record.value3 = value3;
    });
}

int CGameClientSocket::Request_36_12(const char* clanName, int32_t value1, int16_t value2, uint8_t value3)
{
    return SendNew<S_REQ_36_12>([&](auto& record) {
        SetRequestText(record.clanName, clanName);
        record.value1 = value1;
        record.value2 = value2;
        record.value3 = value3;
    });
}

// The relation-text request of the older protocol: the server no longer takes it, so nothing
// goes out and the caller answers its requester at once.
int CGameClientSocket::RequestDisabled(uint8_t, const char*)
{
    return -1;
}
