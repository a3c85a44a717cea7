// Request senders of the match feature (category 30) and of the category-38 registration.
#include "Client/Net/GameClientSocket.h"

#include "Client/Net/Messages/Category30.h"
#include "Client/Net/Messages/Category38.h"

// Sends the match and registration requests and returns the result of each send. Single values are
// copied into the record through SendNew, and requests without arguments use RequestEmpty. Only
// 38_2 constructs its record itself, so that it can check its id list before copying.
int CGameClientSocket::Request_30_1(int16_t areaKey)
{
    return SendNew<S_REQ_30_1>([&](auto& record) { record.areaKey = areaKey; });
}

int CGameClientSocket::Request_30_2()
{
    return RequestEmpty<S_REQ_30_2>();
}

int CGameClientSocket::Request_30_3()
{
    return RequestEmpty<S_REQ_30_3>();
}

int CGameClientSocket::Request_30_5(int32_t value)
{
    return SendNew<S_REQ_30_5>([&](auto& record) { record.value = value; });
}

int CGameClientSocket::Request_30_6(int32_t value)
{
    return SendNew<S_REQ_30_6>([&](auto& record) { record.value = value; });
}

int CGameClientSocket::Request_30_7()
{
    return RequestEmpty<S_REQ_30_7>();
}

int CGameClientSocket::Request_30_18()
{
    return RequestEmpty<S_REQ_30_18>();
}

int CGameClientSocket::Request_30_22()
{
    return RequestEmpty<S_REQ_30_22>();
}

// The entry id is stored in the field named value, as the plain value of 30_26 is.
int CGameClientSocket::Request_30_25(int32_t entryId)
{
    return SendNew<S_REQ_30_25>([&](auto& record) { record.value = entryId; });
}

int CGameClientSocket::Request_30_26(int32_t value)
{
    return SendNew<S_REQ_30_26>([&](auto& record) { record.value = value; });
}

int CGameClientSocket::Request_38_1(uint8_t value)
{
    return SendNew<S_REQ_38_1>([&](auto& record) { record.value = value; });
}

int CGameClientSocket::Request_38_2(const int32_t* ids, int32_t count)
{
    S_REQ_38_2 record;
    ConstructRecord(record);
    // The list is taken whole or not at all: a count above the capacity is not cut down to it, and
    // the ids then stay as constructed. The request is sent in either case, so the return value
    // does not tell the caller that the list was left out.
    if (ids && count >= 0 && count <= S_I32_ARRAY<10>::kCapacity) {
        for (int32_t i = 0; i < count; ++i)
            record.ids.values[i] = ids[i];
        // Set after the copy, so it equals the number of ids written; a count of 0 with a valid
        // pointer stores 0.
        record.ids.count = count;
    }
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_38_2>);
}

int CGameClientSocket::Request_38_3(int16_t value)
{
    return SendNew<S_REQ_38_3>([&](auto& record) { record.value = value; });
}

int CGameClientSocket::Request_38_4()
{
    return RequestEmpty<S_REQ_38_4>();
}

int CGameClientSocket::Request_38_5()
{
    return RequestEmpty<S_REQ_38_5>();
}

int CGameClientSocket::Request_38_14()
{
    return RequestEmpty<S_REQ_38_14>();
}
