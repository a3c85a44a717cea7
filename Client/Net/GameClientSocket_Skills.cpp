// Request senders of the skill uses and the slot set edits: each wrapper fills its record, takes a
// serial and runs its inner sender. The values were checked by the request router; here they are
// only cut to their fields' widths.
#include "Client/Net/GameClientSocket.h"

#include "Client/Net/Messages/Category29.h"

namespace {

// Turns skill and slot arguments, all passed as int32_t, into records whose fields may be
// narrower: slots and indexes are cut to 16 bits by Low16 and levels to 8 by LowByte, while skill
// ids, targets and coordinates keep all 32. Each lambda stores the values, and the Send_29_ member
// given beside it forwards the record to SendRequest. The two helpers drop high bits without
// reporting it, so the range check has to come before these calls.
int16_t Low16(int32_t value)
{
    // The mask works on the unsigned form so that negative input has a plain bit pattern: -1 stays
    // -1, 65537 becomes 1 and 40000 becomes -25536.
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(value) & 0xFFFFu));
}

uint8_t LowByte(int32_t value)
{
    // Keeps the low 8 bits: 10 stays 10, 300 becomes 44 and -1 becomes 255.
    return static_cast<uint8_t>(static_cast<uint32_t>(value) & 0xFFu);
}

} // namespace

int CGameClientSocket::Request_29_1(int32_t slot)
{
    return SendNew(&CGameClientSocket::Send_29_1, [&](auto& record) { record.value = Low16(slot); });
}

int CGameClientSocket::Request_29_2(int32_t slot, int32_t target)
{
    return SendNew(&CGameClientSocket::Send_29_2, [&](auto& record) {
        record.slot = Low16(slot);
        record.target = target;
    });
}

int CGameClientSocket::Request_29_3(int32_t slot, int32_t x, int32_t y, int32_t z)
{
    return SendNew(&CGameClientSocket::Send_29_3, [&](auto& record) {
        record.slot = Low16(slot);
        record.x = x;
        record.y = y;
        record.z = z;
    });
}

int CGameClientSocket::Request_29_4(int32_t value1)
{
    return SendNew(&CGameClientSocket::Send_29_4, [&](auto& record) { record.value = Low16(value1); });
}

int CGameClientSocket::Request_29_5(int32_t skillId, int32_t level, int32_t slot)
{
    return SendNew(&CGameClientSocket::Send_29_5, [&](auto& record) {
        record.skillId = skillId;
        record.slot = Low16(slot);
        record.level = LowByte(level);
    });
}

int CGameClientSocket::Request_29_6(int32_t slot)
{
    return SendNew(&CGameClientSocket::Send_29_6, [&](auto& record) { record.value = Low16(slot); });
}

// The set number is stored whole, unlike the slot in Request_29_6, though both fields are called
// value.
int CGameClientSocket::Request_29_7(int32_t set)
{
    return SendNew(&CGameClientSocket::Send_29_7, [&](auto& record) { record.value = set; });
}

int CGameClientSocket::Request_29_10(int32_t slotA, int32_t slotB)
{
    return SendNew(&CGameClientSocket::Send_29_10, [&](auto& record) {
        record.slotA = Low16(slotA);
        record.slotB = Low16(slotB);
    });
}

int CGameClientSocket::Request_29_24(int32_t index, int32_t target)
{
    // The order of these assignments has no effect on the record, since the fields are named; only
    // the values arrays further down depend on position.
    return SendNew(&CGameClientSocket::Send_29_24, [&](auto& record) {
        record.target = target;
        record.index = Low16(index);
    });
}

int CGameClientSocket::Request_29_25(int32_t index, int32_t x, int32_t y, int32_t z)
{
    return SendNew(&CGameClientSocket::Send_29_25, [&](auto& record) {
        record.x = x;
        record.y = y;
        record.z = z;
        record.index = Low16(index);
    });
}

int CGameClientSocket::Request_29_26(int32_t skillId)
{
    return SendNew(&CGameClientSocket::Send_29_26, [&](auto& record) { record.value = skillId; });
}

// The field first holds the skill and second the target here; Request_29_30 fills fields of the
// same names the other way round.
int CGameClientSocket::Request_29_27(int32_t skillId, int32_t target)
{
    return SendNew(&CGameClientSocket::Send_29_27, [&](auto& record) {
        record.first = skillId;
        record.second = target;
    });
}

int CGameClientSocket::Request_29_28(int32_t skillId, int32_t x, int32_t y, int32_t z)
{
    // The array position carries the meaning: skill 7 at point (10, 20, 30) gives 7, 10, 20, 30.
    return SendNew(&CGameClientSocket::Send_29_28, [&](auto& record) {
        record.values[0] = skillId;
        record.values[1] = x;
        record.values[2] = y;
        record.values[3] = z;
    });
}

// The target goes first on the wire.
int CGameClientSocket::Request_29_30(int32_t skillId, int32_t target)
{
    return SendNew(&CGameClientSocket::Send_29_30, [&](auto& record) {
        record.first = target;
        record.second = skillId;
    });
}

// The point goes first on the wire.
int CGameClientSocket::Request_29_31(int32_t skillId, int32_t x, int32_t y, int32_t z)
{
    // The same skill 7 at (10, 20, 30) gives 10, 20, 30, 7, so this lambda cannot be shared with
    // Request_29_28.
    return SendNew(&CGameClientSocket::Send_29_31, [&](auto& record) {
        record.values[0] = x;
        record.values[1] = y;
        record.values[2] = z;
        record.values[3] = skillId;
    });
}

// No slot is sent here; the level is cut to a byte as in Request_29_5.
int CGameClientSocket::Request_29_35(int32_t skillId, int32_t level)
{
    return SendNew(&CGameClientSocket::Send_29_35, [&](auto& record) {
        record.skillId = skillId;
        record.level = LowByte(level);
    });
}

// Each wrapper above passes one of these by address, which is why they exist as members although
// they only forward the record and flag.
int CGameClientSocket::Send_29_1(S_REQ_29_1& record, int sendFlag) { return SendRequest(record, sendFlag); }
int CGameClientSocket::Send_29_2(S_REQ_29_2& record, int sendFlag) { return SendRequest(record, sendFlag); }
int CGameClientSocket::Send_29_3(S_REQ_29_3& record, int sendFlag) { return SendRequest(record, sendFlag); }
int CGameClientSocket::Send_29_4(S_REQ_29_4& record, int sendFlag) { return SendRequest(record, sendFlag); }
int CGameClientSocket::Send_29_5(S_REQ_29_5& record, int sendFlag) { return SendRequest(record, sendFlag); }
int CGameClientSocket::Send_29_6(S_REQ_29_6& record, int sendFlag) { return SendRequest(record, sendFlag); }
int CGameClientSocket::Send_29_7(S_REQ_29_7& record, int sendFlag) { return SendRequest(record, sendFlag); }
int CGameClientSocket::Send_29_10(S_REQ_29_10& record, int sendFlag) { return SendRequest(record, sendFlag); }
int CGameClientSocket::Send_29_24(S_REQ_29_24& record, int sendFlag) { return SendRequest(record, sendFlag); }
int CGameClientSocket::Send_29_25(S_REQ_29_25& record, int sendFlag) { return SendRequest(record, sendFlag); }
int CGameClientSocket::Send_29_26(S_REQ_29_26& record, int sendFlag) { return SendRequest(record, sendFlag); }
int CGameClientSocket::Send_29_27(S_REQ_29_27& record, int sendFlag) { return SendRequest(record, sendFlag); }
int CGameClientSocket::Send_29_28(S_REQ_29_28& record, int sendFlag) { return SendRequest(record, sendFlag); }
int CGameClientSocket::Send_29_30(S_REQ_29_30& record, int sendFlag) { return SendRequest(record, sendFlag); }
int CGameClientSocket::Send_29_31(S_REQ_29_31& record, int sendFlag) { return SendRequest(record, sendFlag); }
int CGameClientSocket::Send_29_35(S_REQ_29_35& record, int sendFlag) { return SendRequest(record, sendFlag); }
