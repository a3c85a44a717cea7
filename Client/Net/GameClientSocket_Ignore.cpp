// Request senders of category 14, the ignore list.
#include "Client/Net/GameClientSocket.h"

#include "Client/Net/Messages/Category14.h"

// Sends the ignore-list requests, each as one record whose send result is returned to the caller.
// An entry is addressed by character id in 14_2, 14_4 and 14_5, and by name in 14_3.
int CGameClientSocket::Request_14_1()
{
    return RequestEmpty<S_REQ_14_1>();
}

int CGameClientSocket::Request_14_2(int32_t characterId, uint8_t value)
{
    return SendNew<S_REQ_14_2>([&](auto& record) {
        record.characterId = characterId;
        record.value = value;
    });
}

int CGameClientSocket::Request_14_3(const char* name, uint8_t value)
{
    return SendNew<S_REQ_14_3>([&](auto& record) {
        SetRequestText(record.name, name);
        record.value = value;
    });
}

int CGameClientSocket::Request_14_4(int32_t characterId)
{
    return SendNew<S_REQ_14_4>([&](auto& record) { record.characterId = characterId; });
}

// Carries the same two fields as 14_2, so only the record type separates the two requests.
int CGameClientSocket::Request_14_5(int32_t characterId, uint8_t value)
{
    return SendNew<S_REQ_14_5>([&](auto& record) {
        record.characterId = characterId;
        record.value = value;
    });
}
