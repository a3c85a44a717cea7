// Request senders: one wrapper (or two) and one inner sender per request type.
#include "Client/Net/GameClientSocket.h"

#include "Client/Net/Messages/Category1.h"
#include "Client/Net/Messages/Category2.h"
#include "Client/Net/Messages/Category20.h"
#include "Client/Net/Messages/Category24.h"
#include "Client/Net/Messages/Category3.h"
#include "Client/Net/Messages/Category34.h"
#include "Client/Net/Messages/Category6.h"

#include <windows.h>
#include "Client/Net/Messages/Category33.h"

// Most requests run in two stages: a wrapper gives SendNew a lambda that fills the record and the
// address of the Send_ member that puts it out, and that member passes record and flag to
// SendRequest. The member's parameter type fixes the record type, so the lambdas can take auto&.
// Send_1_1 encodes and sends by itself in order to wipe the password, and Request_2_2 and
// Request_2_3 take a record the caller has filled. RequestText holds the shared body of the
// one-text requests and needs a record with a field named text.
template <class R>
int CGameClientSocket::RequestText(const char* text, int (CGameClientSocket::*inner)(R&, int))
{
    return SendNew(inner, [&](R& record) { SetRequestText(record.text, text); });
}

// Numbers are copied as given and both strings go through SetRequestText into the record. The wipe
// in Send_1_1 covers the record's copy, not the string passed in, which stays the caller's.
int CGameClientSocket::Request_1_1(int32_t worldId, int32_t loginKind, const char* accountId, const char* password,
                                   int32_t clientValue)
{
    return SendNew(&CGameClientSocket::Send_1_1, [&](auto& record) {
        record.worldId = worldId;
        record.loginKind = loginKind;
        SetRequestText(record.accountId, accountId);
        SetRequestText(record.password, password);
        record.clientValue = clientValue;
    });
}

// The password does not outlive the send: the encode buffer and the record's copy are wiped
// whatever the send gave.
int CGameClientSocket::Send_1_1(S_REQ_1_1& record, int sendFlag)
{
    // A non-zero result from ReplayIntercept ends the request: nothing is encoded or sent and that
    // value is returned. Zero lets the normal send go on. The password wipe stands outside this
    // branch so that both paths reach it.
    int result = ReplayIntercept(record.serial, S_REQ_1_1::kCategory, record.id);
    if (result == 0) {
        // The buffer is local and sized by the record type, and the same size is given to
        // EncodeRecord as its limit. Its wipe has to sit inside this block, because the buffer is
        // out of scope after the brace.
        uint8_t buffer[S_REQ_1_1::kBufferSize];
        int length = 0;
        // A negative return means there is no finished encoding, so SendRecord is skipped;
        // otherwise length, set by the encoder, says how many bytes of the buffer to send.
        if (EncodeRecord(record, buffer, S_REQ_1_1::kBufferSize, &length) >= 0)
            result = SendRecord(buffer, length, sendFlag);
        ::SecureZeroMemory(buffer, sizeof buffer);
    }
    ::SecureZeroMemory(&record.password, sizeof record.password);
    // SecureZeroMemory is used because a compiler may drop a plain memset on memory that is not
    // read again. By now record.password is blank, so the same record cannot be sent a second time
    // with its password.
    return result;
}

// Mode 1 of the request carries the actor and a point; Request_20_1_Secondary sends the same
// record type with mode 2.
int CGameClientSocket::Request_20_1(int32_t actorId, int32_t x, int32_t y, int32_t z)
{
    return SendNew(&CGameClientSocket::Send_20_1, [&](auto& record) {
        record.mode = 1;
        record.actorId = actorId;
        record.x = x;
        record.y = y;
        record.z = z;
    });
}

// x, y and z are not assigned in this mode, so they keep whatever a new record starts with.
int CGameClientSocket::Request_20_1_Secondary(int32_t actorId)
{
    return SendNew(&CGameClientSocket::Send_20_1, [&](auto& record) {
        record.mode = 2;
        record.actorId = actorId;
    });
}

int CGameClientSocket::Send_20_1(S_REQ_20_1& record, int sendFlag)
{
    return SendRequest(record, sendFlag);
}

// The mode is the only field set, and it is the only difference from Request_20_16_Secondary,
// which sends 2 through the same sender.
int CGameClientSocket::Request_20_16()
{
    return SendNew(&CGameClientSocket::Send_20_16, [&](auto& record) { record.mode = 1; });
}

int CGameClientSocket::Request_20_16_Secondary()
{
    return SendNew(&CGameClientSocket::Send_20_16, [&](auto& record) { record.mode = 2; });
}

int CGameClientSocket::Send_20_16(S_REQ_20_16& record, int sendFlag)
{
    return SendRequest(record, sendFlag);
}

int CGameClientSocket::Request_20_4()
{
    return RequestEmpty(&CGameClientSocket::Send_20_4);
}

int CGameClientSocket::Send_20_4(S_REQ_20_4& record, int sendFlag)
{
    return SendRequest(record, sendFlag);
}

int CGameClientSocket::Request_20_38(int32_t actorId, int16_t value1)
{
    return SendNew(&CGameClientSocket::Send_20_38, [&](auto& record) {
        record.actorId = actorId;
        record.value1 = value1;
    });
}

int CGameClientSocket::Send_20_38(S_REQ_20_38& record, int sendFlag)
{
    return SendRequest(record, sendFlag);
}

// The template argument and the sender must name the same record type. With distinct types a
// pairing such as S_REQ_3_1 with Send_3_2 does not compile, which guards this block against
// copying slips. Requests 3_3 and 3_4 have a second field and cannot use RequestText, since it
// sets text alone.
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
    return SendNew(&CGameClientSocket::Send_3_3, [&](auto& record) {
        record.targetActorId = targetActorId;
        SetRequestText(record.text, text);
    });
}

// Name and text are both plain strings, so swapped arguments would compile and send the text as
// the name.
int CGameClientSocket::Request_3_4(const char* targetName, const char* text)
{
    return SendNew(&CGameClientSocket::Send_3_4, [&](auto& record) {
        SetRequestText(record.targetName, targetName);
        SetRequestText(record.text, text);
    });
}

// These members do no work of their own, but the wrappers pass their addresses, so each must keep
// the form that takes a record reference and an int flag and returns int.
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
    return RequestEmpty(&CGameClientSocket::Send_24_1);
}

int CGameClientSocket::Send_24_1(S_REQ_24_1& record, int sendFlag)
{
    return SendRequest(record, sendFlag);
}

int CGameClientSocket::Request_2_75(int32_t actorId, int32_t mask)
{
    return SendNew(&CGameClientSocket::Send_2_75, [&](auto& record) {
        record.actorId = actorId;
        record.mask = mask;
    });
}

int CGameClientSocket::Send_2_75(S_REQ_2_75& record, int sendFlag)
{
    return SendRequest(record, sendFlag);
}

int CGameClientSocket::Request_33_19(int32_t objectId, int32_t mask)
{
    return SendNew(&CGameClientSocket::Send_33_19, [&](auto& record) {
        record.objectId = objectId;
        record.mask = mask;
    });
}

int CGameClientSocket::Send_33_19(S_REQ_33_19& record, int sendFlag)
{
    return SendRequest(record, sendFlag);
}

template <uint8_t I>
int CGameClientSocket::Send_6_Query(S_REQ_6_ACTOR_QUERY<I>& record, int sendFlag)
{
    return SendRequest(record, sendFlag);
}

// Taking the address of Send_6_Query<26> both instantiates that sender and selects
// S_REQ_6_ACTOR_QUERY<26> for the lambda, so the number must match the one in the wrapper's name.
int CGameClientSocket::Request_6_26(int32_t actorId)
{
    return SendNew(&CGameClientSocket::Send_6_Query<26>, [&](auto& record) { record.actorId = actorId; });
}

int CGameClientSocket::Request_6_48(int32_t actorId)
{
    return SendNew(&CGameClientSocket::Send_6_Query<48>, [&](auto& record) { record.actorId = actorId; });
}

int CGameClientSocket::Request_6_128(int32_t actorId)
{
    return SendNew(&CGameClientSocket::Send_6_Query<128>, [&](auto& record) { record.actorId = actorId; });
}

// The caller owns and fills the record, so no lambda is needed. It goes on to SendWithSerial as a
// non-const reference, so the caller must allow for the send changing it.
int CGameClientSocket::Request_2_2(S_REQ_2_2& record) { return SendWithSerial(record, &CGameClientSocket::Send_2_2); }
int CGameClientSocket::Request_2_3(S_REQ_2_3& record) { return SendWithSerial(record, &CGameClientSocket::Send_2_3); }

int CGameClientSocket::Request_2_4(int32_t characterId)
{
    return SendNew(&CGameClientSocket::Send_2_4, [&](auto& record) { record.characterId = characterId; });
}

// The record type is spelled out beside the sender in this block, whereas Request_20_4 leaves it
// to be deduced from the sender's parameter. Either way the two must agree.
int CGameClientSocket::Request_2_5() { return RequestEmpty<S_REQ_2_5>(&CGameClientSocket::Send_2_5); }
int CGameClientSocket::Request_2_6() { return RequestEmpty<S_REQ_2_6>(&CGameClientSocket::Send_2_6); }
int CGameClientSocket::Request_2_7() { return RequestEmpty<S_REQ_2_7>(&CGameClientSocket::Send_2_7); }
int CGameClientSocket::Request_2_34() { return RequestEmpty<S_REQ_2_34>(&CGameClientSocket::Send_2_34); }
int CGameClientSocket::Request_2_43() { return RequestEmpty<S_REQ_2_43>(&CGameClientSocket::Send_2_43); }
int CGameClientSocket::Request_2_44() { return RequestEmpty<S_REQ_2_44>(&CGameClientSocket::Send_2_44); }
int CGameClientSocket::Request_2_45() { return RequestEmpty<S_REQ_2_45>(&CGameClientSocket::Send_2_45); }
int CGameClientSocket::Request_2_46() { return RequestEmpty<S_REQ_2_46>(&CGameClientSocket::Send_2_46); }
int CGameClientSocket::Request_2_52() { return RequestEmpty<S_REQ_2_52>(&CGameClientSocket::Send_2_52); }
int CGameClientSocket::Request_2_61() { return RequestEmpty<S_REQ_2_61>(&CGameClientSocket::Send_2_61); }
int CGameClientSocket::Request_2_62() { return RequestEmpty<S_REQ_2_62>(&CGameClientSocket::Send_2_62); }
int CGameClientSocket::Request_2_63() { return RequestEmpty<S_REQ_2_63>(&CGameClientSocket::Send_2_63); }
int CGameClientSocket::Request_34_1() { return RequestEmpty<S_REQ_34_1>(&CGameClientSocket::Send_34_1); }

// The three strings go into separate fields, each set on its own, so one that ends up empty does
// not affect the others.
int CGameClientSocket::Request_2_27(const char* firstPart, const char* secondPart, const char* text3)
{
    return SendNew(&CGameClientSocket::Send_2_27, [&](auto& record) {
        SetRequestText(record.nameFirst, firstPart);
        SetRequestText(record.nameSecond, secondPart);
        SetRequestText(record.text3, text3);
    });
}

int CGameClientSocket::Request_2_37(int16_t flags)
{
    return SendNew(&CGameClientSocket::Send_2_37, [&](auto& record) { record.flags = flags; });
}

// These take the same RequestText path as category 3, so a change to that helper reaches both
// categories.
int CGameClientSocket::Request_2_41(const char* text) { return RequestText<S_REQ_2_41>(text, &CGameClientSocket::Send_2_41); }
int CGameClientSocket::Request_2_42(const char* text) { return RequestText<S_REQ_2_42>(text, &CGameClientSocket::Send_2_42); }
int CGameClientSocket::Request_2_49(const char* text) { return RequestText<S_REQ_2_49>(text, &CGameClientSocket::Send_2_49); }

int CGameClientSocket::Request_2_58(int32_t value)
{
    return SendNew(&CGameClientSocket::Send_2_58, [&](auto& record) { record.value = value; });
}

// Send_2_2 and Send_2_3 are reached through SendWithSerial, the others through SendNew,
// RequestText or RequestEmpty; one signature has to fit all these routes.
int CGameClientSocket::Send_2_2(S_REQ_2_2& record, int sendFlag) { return SendRequest(record, sendFlag); }
int CGameClientSocket::Send_2_3(S_REQ_2_3& record, int sendFlag) { return SendRequest(record, sendFlag); }
int CGameClientSocket::Send_2_4(S_REQ_2_4& record, int sendFlag) { return SendRequest(record, sendFlag); }
int CGameClientSocket::Send_2_5(S_REQ_2_5& record, int sendFlag) { return SendRequest(record, sendFlag); }
int CGameClientSocket::Send_2_6(S_REQ_2_6& record, int sendFlag) { return SendRequest(record, sendFlag); }
int CGameClientSocket::Send_2_7(S_REQ_2_7& record, int sendFlag) { return SendRequest(record, sendFlag); }
int CGameClientSocket::Send_2_27(S_REQ_2_27& record, int sendFlag) { return SendRequest(record, sendFlag); }
int CGameClientSocket::Send_2_34(S_REQ_2_34& record, int sendFlag) { return SendRequest(record, sendFlag); }
int CGameClientSocket::Send_2_37(S_REQ_2_37& record, int sendFlag) { return SendRequest(record, sendFlag); }
int CGameClientSocket::Send_2_41(S_REQ_2_41& record, int sendFlag) { return SendRequest(record, sendFlag); }
int CGameClientSocket::Send_2_42(S_REQ_2_42& record, int sendFlag) { return SendRequest(record, sendFlag); }
int CGameClientSocket::Send_2_43(S_REQ_2_43& record, int sendFlag) { return SendRequest(record, sendFlag); }
int CGameClientSocket::Send_2_44(S_REQ_2_44& record, int sendFlag) { return SendRequest(record, sendFlag); }
int CGameClientSocket::Send_2_45(S_REQ_2_45& record, int sendFlag) { return SendRequest(record, sendFlag); }
int CGameClientSocket::Send_2_46(S_REQ_2_46& record, int sendFlag) { return SendRequest(record, sendFlag); }
int CGameClientSocket::Send_2_49(S_REQ_2_49& record, int sendFlag) { return SendRequest(record, sendFlag); }
int CGameClientSocket::Send_2_52(S_REQ_2_52& record, int sendFlag) { return SendRequest(record, sendFlag); }
int CGameClientSocket::Send_2_58(S_REQ_2_58& record, int sendFlag) { return SendRequest(record, sendFlag); }
int CGameClientSocket::Send_2_61(S_REQ_2_61& record, int sendFlag) { return SendRequest(record, sendFlag); }
int CGameClientSocket::Send_2_62(S_REQ_2_62& record, int sendFlag) { return SendRequest(record, sendFlag); }
int CGameClientSocket::Send_2_63(S_REQ_2_63& record, int sendFlag) { return SendRequest(record, sendFlag); }
int CGameClientSocket::Send_34_1(S_REQ_34_1& record, int sendFlag) { return SendRequest(record, sendFlag); }
