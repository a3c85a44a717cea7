// Request senders of category 4, the party requests.
#include "Client/Net/GameClientSocket.h"

#include "Client/Net/Messages/Category4.h"

namespace {

template <class R>
void SetId(R& record, int32_t id)
{
    record.targetId = id;
}

} // namespace

int CGameClientSocket::Request_4_1(int32_t targetId)
{
    S_REQ_4_1 record;
    ConstructRecord(record);
    SetId(record, targetId);
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_4_1>);
}

int CGameClientSocket::Request_4_2(const char* name)
{
    S_REQ_4_2 record;
    ConstructRecord(record);
    SetRequestText(record.name, name);
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_4_2>);
}

int CGameClientSocket::Request_4_3(int32_t inviterId, uint8_t answer)
{
    S_REQ_4_3 record;
    ConstructRecord(record);
    record.inviterId = inviterId;
    record.answer = answer;
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_4_3>);
}

int CGameClientSocket::Request_4_4(int32_t targetId)
{
    S_REQ_4_4 record;
    ConstructRecord(record);
    SetId(record, targetId);
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_4_4>);
}

int CGameClientSocket::Request_4_7(int32_t inviterId)
{
    S_REQ_4_7 record;
    ConstructRecord(record);
    SetId(record, inviterId);
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_4_7>);
}

int CGameClientSocket::Request_4_8()
{
    S_REQ_4_8 record;
    ConstructRecord(record);
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_4_8>);
}

int CGameClientSocket::Request_4_9(int32_t memberId)
{
    S_REQ_4_9 record;
    ConstructRecord(record);
    SetId(record, memberId);
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_4_9>);
}

int CGameClientSocket::Request_4_10(int32_t memberId)
{
    S_REQ_4_10 record;
    ConstructRecord(record);
    SetId(record, memberId);
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_4_10>);
}
