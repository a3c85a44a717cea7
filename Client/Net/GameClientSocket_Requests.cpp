// Request senders: one wrapper (or two) and one inner sender per request type.
#include "Client/Net/GameClientSocket.h"

#include "Client/Net/Messages/Category1.h"
#include "Client/Net/Messages/Category2.h"
#include "Client/Net/Messages/Category20.h"
#include "Client/Net/Messages/Category24.h"
#include "Client/Net/Messages/Category3.h"
#include "Client/Net/Messages/Category33.h"

template <class R>
int CGameClientSocket::RequestText(const char* text, int (CGameClientSocket::*inner)(R&, int))
{
    R record;
    ConstructRecord(record);
    SetRequestText(record.text, text);
    return SendWithSerial(record, inner);
}

int CGameClientSocket::Request_1_1(int32_t worldId, int32_t loginKind, const char* accountId, const char* password,
                                   int32_t clientValue)
{
    S_REQ_1_1 record;
    ConstructRecord(record);
    record.worldId = worldId;
    record.loginKind = loginKind;
    SetRequestText(record.accountId, accountId);
    SetRequestText(record.password, password);
    record.clientValue = clientValue;
    return SendWithSerial(record, &CGameClientSocket::Send_1_1);
}

int CGameClientSocket::Send_1_1(S_REQ_1_1& record, int sendFlag)
{
    return SendRequest(record, sendFlag);
}

int CGameClientSocket::Request_20_1(int32_t actorId, int32_t x, int32_t y, int32_t z)
{
    S_REQ_20_1 record;
    ConstructRecord(record);
    record.mode = 1;
    record.actorId = actorId;
    record.x = x;
    record.y = y;
    record.z = z;
    return SendWithSerial(record, &CGameClientSocket::Send_20_1);
}

int CGameClientSocket::Request_20_1_Secondary(int32_t actorId)
{
    S_REQ_20_1 record;
    ConstructRecord(record);
    record.mode = 2;
    record.actorId = actorId;
    return SendWithSerial(record, &CGameClientSocket::Send_20_1);
}

int CGameClientSocket::Send_20_1(S_REQ_20_1& record, int sendFlag)
{
    return SendRequest(record, sendFlag);
}

int CGameClientSocket::Request_20_16()
{
    S_REQ_20_16 record;
    ConstructRecord(record);
    record.mode = 1;
    return SendWithSerial(record, &CGameClientSocket::Send_20_16);
}

int CGameClientSocket::Request_20_16_Secondary()
{
    S_REQ_20_16 record;
    ConstructRecord(record);
    record.mode = 2;
    return SendWithSerial(record, &CGameClientSocket::Send_20_16);
}

int CGameClientSocket::Send_20_16(S_REQ_20_16& record, int sendFlag)
{
    return SendRequest(record, sendFlag);
}

int CGameClientSocket::Request_3_1(const char* text) { return RequestText<S_REQ_3_1>(text, &CGameClientSocket::Send_3_1); }
int CGameClientSocket::Request_3_2(const char* text) { return RequestText<S_REQ_3_2>(text, &CGameClientSocket::Send_3_2); }
int CGameClientSocket::Request_3_5(const char* text) { return RequestText<S_REQ_3_5>(text, &CGameClientSocket::Send_3_5); }
int CGameClientSocket::Request_3_6(const char* text) { return RequestText<S_REQ_3_6>(text, &CGameClientSocket::Send_3_6); }
int CGameClientSocket::Request_3_7(const char* text) { return RequestText<S_REQ_3_7>(text, &CGameClientSocket::Send_3_7); }
int CGameClientSocket::Request_3_8(const char* text) { return RequestText<S_REQ_3_8>(text, &CGameClientSocket::Send_3_8); }
int CGameClientSocket::Request_3_9(const char* text) { return RequestText<S_REQ_3_9>(text, &CGameClientSocket::Send_3_9); }
int CGameClientSocket::Request_3_12(const char* text) { return RequestText<S_REQ_3_12>(text, &CGameClientSocket::Send_3_12); }

int CGameClientSocket::Request_3_3(int32_t targetActorId, const char* text)
{
    S_REQ_3_3 record;
    ConstructRecord(record);
    record.targetActorId = targetActorId;
    SetRequestText(record.text, text);
    return SendWithSerial(record, &CGameClientSocket::Send_3_3);
}

int CGameClientSocket::Request_3_4(const char* targetName, const char* text)
{
    S_REQ_3_4 record;
    ConstructRecord(record);
    SetRequestText(record.targetName, targetName);
    SetRequestText(record.text, text);
    return SendWithSerial(record, &CGameClientSocket::Send_3_4);
}

int CGameClientSocket::Send_3_1(S_REQ_3_1& record, int sendFlag) { return SendRequest(record, sendFlag); }
int CGameClientSocket::Send_3_2(S_REQ_3_2& record, int sendFlag) { return SendRequest(record, sendFlag); }
int CGameClientSocket::Send_3_3(S_REQ_3_3& record, int sendFlag) { return SendRequest(record, sendFlag); }
int CGameClientSocket::Send_3_4(S_REQ_3_4& record, int sendFlag) { return SendRequest(record, sendFlag); }
int CGameClientSocket::Send_3_5(S_REQ_3_5& record, int sendFlag) { return SendRequest(record, sendFlag); }
int CGameClientSocket::Send_3_6(S_REQ_3_6& record, int sendFlag) { return SendRequest(record, sendFlag); }
int CGameClientSocket::Send_3_7(S_REQ_3_7& record, int sendFlag) { return SendRequest(record, sendFlag); }
int CGameClientSocket::Send_3_8(S_REQ_3_8& record, int sendFlag) { return SendRequest(record, sendFlag); }
int CGameClientSocket::Send_3_9(S_REQ_3_9& record, int sendFlag) { return SendRequest(record, sendFlag); }
int CGameClientSocket::Send_3_12(S_REQ_3_12& record, int sendFlag) { return SendRequest(record, sendFlag); }

int CGameClientSocket::Request_24_1()
{
    S_REQ_24_1 record;
    ConstructRecord(record);
    return SendWithSerial(record, &CGameClientSocket::Send_24_1);
}

int CGameClientSocket::Send_24_1(S_REQ_24_1& record, int sendFlag)
{
    return SendRequest(record, sendFlag);
}

int CGameClientSocket::Request_2_75(int32_t actorId, int32_t mask)
{
    S_REQ_2_75 record;
    ConstructRecord(record);
    record.actorId = actorId;
    record.mask = mask;
    return SendWithSerial(record, &CGameClientSocket::Send_2_75);
}

int CGameClientSocket::Send_2_75(S_REQ_2_75& record, int sendFlag)
{
    return SendRequest(record, sendFlag);
}

int CGameClientSocket::Request_33_19(int32_t objectId, int32_t mask)
{
    S_REQ_33_19 record;
    ConstructRecord(record);
    record.objectId = objectId;
    record.mask = mask;
    return SendWithSerial(record, &CGameClientSocket::Send_33_19);
}

int CGameClientSocket::Send_33_19(S_REQ_33_19& record, int sendFlag)
{
    return SendRequest(record, sendFlag);
}
