// Request senders of category 9, the clan requests.
#include "Client/Net/GameClientSocket.h"

#include "Client/Net/Messages/Category9.h"
#include "Client/Net/Messages/RequestIds.h"

// Turns the arguments of each clan request into a record and returns the result of the send.
// Requests with arguments go through SendNew, whose lambda fills the record it is handed; those
// without go through RequestEmpty, where only the record type differs. No state is kept here
// between calls.
int CGameClientSocket::Request_9_1(int32_t value1, uint8_t value2, const char* clanName)
{
    return SendNew<S_REQ_9_1>([&](auto& record) {
        record.value1 = value1;
        record.value2 = value2;
        SetRequestText(record.clanName, clanName);
    });
}

int CGameClientSocket::Request_9_2(int32_t value1)
{
    return SendNew<S_REQ_9_2>([&](auto& record) { record.value1 = value1; });
}

int CGameClientSocket::Request_9_6(uint8_t answer)
{
    return SendNew<S_REQ_9_6>([&](auto& record) { record.answer = answer; });
}

int CGameClientSocket::Request_9_14(const char* name)
{
    return SendNew<S_REQ_9_14>([&](auto& record) { SetRequestText(record.name, name); });
}

// SetRequestIds gets the pointer and the count together, so count has to describe the array behind
// ids.
int CGameClientSocket::Request_9_20(const int32_t* ids, int count)
{
    return SendNew<S_REQ_9_20>([&](auto& record) { SetRequestIds(record.ids, ids, count); });
}

// Takes the same arguments as 9_20 and fills them the same way; only the record type differs.
int CGameClientSocket::Request_9_21(const int32_t* ids, int count)
{
    return SendNew<S_REQ_9_21>([&](auto& record) { SetRequestIds(record.ids, ids, count); });
}

// The member id goes into targetId, the field 9_5, 9_8, 9_9 and 9_10 fill too, so the record type
// alone tells these requests apart.
int CGameClientSocket::Request_9_4(int32_t memberId)
{
    return SendNew<S_REQ_9_4>([&](auto& record) { record.targetId = memberId; });
}

int CGameClientSocket::Request_9_5(int32_t targetId)
{
    return SendNew<S_REQ_9_5>([&](auto& record) { record.targetId = targetId; });
}

int CGameClientSocket::Request_9_8(int32_t memberId)
{
    return SendNew<S_REQ_9_8>([&](auto& record) { record.targetId = memberId; });
}

int CGameClientSocket::Request_9_9(int32_t memberId)
{
    return SendNew<S_REQ_9_9>([&](auto& record) { record.targetId = memberId; });
}

int CGameClientSocket::Request_9_10(int32_t memberId)
{
    return SendNew<S_REQ_9_10>([&](auto& record) { record.targetId = memberId; });
}

// Here targetId takes a clan id; it is an int32_t like a member id, so the compiler does not catch
// a mix-up.
int CGameClientSocket::Request_9_18(int32_t clanId)
{
    return SendNew<S_REQ_9_18>([&](auto& record) { record.targetId = clanId; });
}

int CGameClientSocket::Request_9_7()
{
    return RequestEmpty<S_REQ_9_7>();
}

int CGameClientSocket::Request_9_11()
{
    return RequestEmpty<S_REQ_9_11>();
}

int CGameClientSocket::Request_9_19()
{
    return RequestEmpty<S_REQ_9_19>();
}

int CGameClientSocket::Request_9_22()
{
    return RequestEmpty<S_REQ_9_22>();
}
