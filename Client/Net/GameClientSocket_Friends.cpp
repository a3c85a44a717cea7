// Request senders of category 13, the friend list.
#include "Client/Net/GameClientSocket.h"

#include "Client/Net/Messages/Category13.h"
#include "Client/Net/Messages/RequestIds.h"

int CGameClientSocket::Request_13_1(int32_t actorId)
{
    S_REQ_13_1 record;
    ConstructRecord(record);
    record.actorId = actorId;
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_13_1>);
}

int CGameClientSocket::Request_13_2(const char* name)
{
    S_REQ_13_2 record;
    ConstructRecord(record);
    SetRequestText(record.name, name);
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_13_2>);
}

int CGameClientSocket::Request_13_3()
{
    S_REQ_13_3 record;
    ConstructRecord(record);
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_13_3>);
}

int CGameClientSocket::Request_13_4(uint8_t answer)
{
    S_REQ_13_4 record;
    ConstructRecord(record);
    record.answer = answer;
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_13_4>);
}

int CGameClientSocket::Request_13_5()
{
    S_REQ_13_5 record;
    ConstructRecord(record);
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_13_5>);
}

int CGameClientSocket::Request_13_6(int32_t friendId)
{
    S_REQ_13_6 record;
    ConstructRecord(record);
    record.friendId = friendId;
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_13_6>);
}

int CGameClientSocket::Request_13_7(uint8_t group, int32_t friendId)
{
    S_REQ_13_7 record;
    ConstructRecord(record);
    record.group = group;
    record.friendId = friendId;
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_13_7>);
}

int CGameClientSocket::Request_13_8(const uint8_t* groups, const char* const* names, int count)
{
    S_REQ_13_8 record;
    ConstructRecord(record);
    // The record holds four renames: more are not sent.
    const int n = count < 0 || !groups || !names ? 0 : (count > S_REQ_13_8::kMaxEntries ? S_REQ_13_8::kMaxEntries : count);
    for (int i = 0; i < n; ++i) {
        record.entries[i].group = groups[i];
        SetRequestText(record.entries[i].name, names[i]);
    }
    record.count = n;
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_13_8>);
}

int CGameClientSocket::Request_13_11()
{
    S_REQ_13_11 record;
    ConstructRecord(record);
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_13_11>);
}

int CGameClientSocket::Request_13_12(const int32_t* ids, int count)
{
    S_REQ_13_12 record;
    ConstructRecord(record);
    SetRequestIds(record.ids, ids, count);
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_13_12>);
}

int CGameClientSocket::Request_13_13(const int32_t* ids, int count)
{
    S_REQ_13_13 record;
    ConstructRecord(record);
    SetRequestIds(record.ids, ids, count);
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_13_13>);
}

int CGameClientSocket::Request_13_14()
{
    S_REQ_13_14 record;
    ConstructRecord(record);
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_13_14>);
}
