// Request senders of category 4, the party requests.
#include "Client/Net/GameClientSocket.h"

#include "Client/Net/Messages/Category4.h"

// Each sender hands SendNew a lambda that fills the fields of a new record of the named type, and
// returns what SendNew gives back. Request_4_8 has nothing to fill and uses RequestEmpty instead.
// Ids and answers are not checked here, so they go out as the caller gave them.
int CGameClientSocket::Request_4_1(int32_t targetId)
{
    return SendNew<S_REQ_4_1>([&](auto& record) { record.targetId = targetId; });
}

int CGameClientSocket::Request_4_2(const char* name)
{
    return SendNew<S_REQ_4_2>([&](auto& record) { SetRequestText(record.name, name); });
}

int CGameClientSocket::Request_4_3(int32_t inviterId, uint8_t answer)
{
    return SendNew<S_REQ_4_3>([&](auto& record) {
        record.inviterId = inviterId;
        record.answer = answer;
    });
}

int CGameClientSocket::Request_4_4(int32_t targetId)
{
    return SendNew<S_REQ_4_4>([&](auto& record) { record.targetId = targetId; });
}

int CGameClientSocket::Request_4_7(int32_t inviterId)
{
    // The inviter's id goes into the field named targetId here, whereas Request_4_3 puts it into
    // inviterId.
    return SendNew<S_REQ_4_7>([&](auto& record) { record.targetId = inviterId; });
}

int CGameClientSocket::Request_4_8()
{
    return RequestEmpty<S_REQ_4_8>();
}

int CGameClientSocket::Request_4_9(int32_t memberId)
{
    return SendNew<S_REQ_4_9>([&](auto& record) { record.targetId = memberId; });
}

int CGameClientSocket::Request_4_10(int32_t memberId)
{
    return SendNew<S_REQ_4_10>([&](auto& record) { record.targetId = memberId; });
}
