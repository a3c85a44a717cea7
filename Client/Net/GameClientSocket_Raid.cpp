// Request senders of category 5, the raid requests: each returns the serial, or -1 when nothing
// went out. A null name or one longer than 33 bytes goes out empty.
#include "Client/Net/GameClientSocket.h"

#include "Client/Net/Messages/Category5.h"

// Builds and sends one record per call: SendNew runs the given lambda on a new record, and
// RequestEmpty serves the types for which nothing is set. The record type in the template argument
// picks the request, so the field names follow that type and can differ from the parameter names.
// Ids, positions and answers are copied without a range check, which leaves their validity to the
// caller.
int CGameClientSocket::Request_5_1()
{
    return RequestEmpty<S_REQ_5_1>();
}

int CGameClientSocket::Request_5_2()
{
    return RequestEmpty<S_REQ_5_2>();
}

int CGameClientSocket::Request_5_3(int32_t targetId)
{
    return SendNew<S_REQ_5_3>([&](auto& record) { record.value1 = targetId; });
}

int CGameClientSocket::Request_5_4(const char* name)
{
    return SendNew<S_REQ_5_4>([&](auto& record) { SetRequestText(record.name, name); });
}

// The inviter's id is stored as actorId; Request_5_12 fills the same two fields from its plain id.
int CGameClientSocket::Request_5_5(int32_t inviterId, uint8_t answer)
{
    return SendNew<S_REQ_5_5>([&](auto& record) {
        record.actorId = inviterId;
        record.answer = answer;
    });
}

int CGameClientSocket::Request_5_6(int32_t memberId, uint8_t position)
{
    return SendNew<S_REQ_5_6>([&](auto& record) {
        record.memberId = memberId;
        record.position = position;
    });
}

int CGameClientSocket::Request_5_7(int32_t value1)
{
    return SendNew<S_REQ_5_7>([&](auto& record) { record.value1 = value1; });
}

int CGameClientSocket::Request_5_8(const char* name)
{
    return SendNew<S_REQ_5_8>([&](auto& record) { SetRequestText(record.name, name); });
}

int CGameClientSocket::Request_5_9(int32_t value1)
{
    return SendNew<S_REQ_5_9>([&](auto& record) { record.value1 = value1; });
}

int CGameClientSocket::Request_5_10(int32_t value1)
{
    return SendNew<S_REQ_5_10>([&](auto& record) { record.value1 = value1; });
}

int CGameClientSocket::Request_5_11()
{
    return RequestEmpty<S_REQ_5_11>();
}

int CGameClientSocket::Request_5_12(int32_t id, uint8_t answer)
{
    return SendNew<S_REQ_5_12>([&](auto& record) {
        record.actorId = id;
        record.answer = answer;
    });
}

int CGameClientSocket::Request_5_13()
{
    return RequestEmpty<S_REQ_5_13>();
}

int CGameClientSocket::Request_5_15(int32_t inviterId)
{
    // The inviter goes into the generic value1 here, not into an actorId as in Request_5_5.
    return SendNew<S_REQ_5_15>([&](auto& record) { record.value1 = inviterId; });
}

// Only a position is sent, with no member id. Request_5_17 fills its record the same way, so the
// request type alone tells the two apart.
int CGameClientSocket::Request_5_16(uint8_t ownPosition)
{
    return SendNew<S_REQ_5_16>([&](auto& record) { record.position = ownPosition; });
}

int CGameClientSocket::Request_5_17(uint8_t ownPosition)
{
    return SendNew<S_REQ_5_17>([&](auto& record) { record.position = ownPosition; });
}

int CGameClientSocket::Request_5_18(int32_t memberId, uint8_t position)
{
    return SendNew<S_REQ_5_18>([&](auto& record) {
        record.memberId = memberId;
        record.position = position;
    });
}

int CGameClientSocket::Request_5_19(int32_t memberId, uint8_t position)
{
    return SendNew<S_REQ_5_19>([&](auto& record) {
        record.memberId = memberId;
        record.position = position;
    });
}

// The leader and the first position travel as memberId and position, the same field names that
// Request_5_18 and Request_5_19 fill.
int CGameClientSocket::Request_5_20(int32_t leaderId, uint8_t firstPosition)
{
    return SendNew<S_REQ_5_20>([&](auto& record) {
        record.memberId = leaderId;
        record.position = firstPosition;
    });
}

// Carries two pairs of id and position: the arguments (7, 2, 9, 5) put 7 and 2 into memberId and
// position, and 9 and 5 into otherId and targetPosition. Both ids have one type, so swapped
// arguments still compile.
int CGameClientSocket::Request_5_21(int32_t memberId, uint8_t position, int32_t otherId, uint8_t targetPosition)
{
    return SendNew<S_REQ_5_21>([&](auto& record) {
        record.memberId = memberId;
        record.position = position;
        record.otherId = otherId;
        record.targetPosition = targetPosition;
    });
}

int CGameClientSocket::Request_5_22(int32_t formation)
{
    return SendNew<S_REQ_5_22>([&](auto& record) { record.value1 = formation; });
}

int CGameClientSocket::Request_5_23()
{
    return RequestEmpty<S_REQ_5_23>();
}
