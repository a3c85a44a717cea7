// Request senders of category 13, the friend list.
#include "Client/Net/GameClientSocket.h"

#include "Client/Net/Messages/Category13.h"
#include "Client/Net/Messages/RequestIds.h"

// Builds the friend-list requests and returns the result of each send. Single values, names and id
// lists are filled in through SendNew, and requests without arguments use RequestEmpty. Only 13_8
// constructs its record itself, because it fills a variable number of entries before sending.
int CGameClientSocket::Request_13_1(int32_t actorId)
{
    return SendNew<S_REQ_13_1>([&](auto& record) { record.actorId = actorId; });
}

int CGameClientSocket::Request_13_2(const char* name)
{
    return SendNew<S_REQ_13_2>([&](auto& record) { SetRequestText(record.name, name); });
}

int CGameClientSocket::Request_13_3()
{
    return RequestEmpty<S_REQ_13_3>();
}

int CGameClientSocket::Request_13_4(uint8_t answer)
{
    return SendNew<S_REQ_13_4>([&](auto& record) { record.answer = answer; });
}

int CGameClientSocket::Request_13_5()
{
    return RequestEmpty<S_REQ_13_5>();
}

int CGameClientSocket::Request_13_6(int32_t friendId)
{
    return SendNew<S_REQ_13_6>([&](auto& record) { record.friendId = friendId; });
}

int CGameClientSocket::Request_13_7(uint8_t group, int32_t friendId)
{
    return SendNew<S_REQ_13_7>([&](auto& record) {
        record.group = group;
        record.friendId = friendId;
    });
}

// groups and names are parallel arrays: entry i takes groups[i] and names[i], so both must be at
// least as long as the number of entries used.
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
    // Stores the clamped number, not the caller's: a count of 6 fills entries 0 to 3 and stores 4.
    // A negative count or a null array stores 0, and the request still goes out.
    record.count = n;
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_13_8>);
}

int CGameClientSocket::Request_13_11()
{
    return RequestEmpty<S_REQ_13_11>();
}

int CGameClientSocket::Request_13_12(const int32_t* ids, int count)
{
    return SendNew<S_REQ_13_12>([&](auto& record) { SetRequestIds(record.ids, ids, count); });
}

// Filled exactly as 13_12 is; the record type is the only difference.
int CGameClientSocket::Request_13_13(const int32_t* ids, int count)
{
    return SendNew<S_REQ_13_13>([&](auto& record) { SetRequestIds(record.ids, ids, count); });
}

int CGameClientSocket::Request_13_14()
{
    return RequestEmpty<S_REQ_13_14>();
}
