// Request senders of category 11's exchange, list, skill-slot and trade-grid requests.
#include "Client/Net/GameClientSocket.h"

#include "Client/Net/Messages/Category11.h"

// Fills one category 11 record per call through SendNew and returns its result. The simpler types
// have generic fields, so value1 holds a character, requester or partner id in some requests and a
// plain number in others, and value2 varies in the same way; the larger types have fields named
// after the parameters. No number is checked here, so the caller must give values of the right
// range and order.
int CGameClientSocket::Request_11_1(int32_t characterId)
{
    return SendNew<S_REQ_11_1>([&](auto& record) { record.value1 = characterId; });
}

int CGameClientSocket::Request_11_2(int32_t requesterId, uint8_t answer)
{
    return SendNew<S_REQ_11_2>([&](auto& record) {
        record.value1 = requesterId;
        record.value2 = answer;
    });
}

// The money is a signed 32-bit amount and is passed on unchanged, zero and negative values
// included.
int CGameClientSocket::Request_11_3(int32_t partnerId, int32_t money)
{
    return SendNew<S_REQ_11_3>([&](auto& record) {
        record.value1 = partnerId;
        record.value2 = money;
    });
}

int CGameClientSocket::Request_11_6(int32_t partnerId, int32_t offerSlot)
{
    return SendNew<S_REQ_11_6>([&](auto& record) {
        record.value1 = partnerId;
        record.value2 = offerSlot;
    });
}

// The parameter called value1 goes into the field value2, because the partner's id already takes
// the field value1.
int CGameClientSocket::Request_11_7(int32_t partnerId, uint8_t value1)
{
    return SendNew<S_REQ_11_7>([&](auto& record) {
        record.value1 = partnerId;
        record.value2 = value1;
    });
}

int CGameClientSocket::Request_11_8(int32_t partnerId)
{
    return SendNew<S_REQ_11_8>([&](auto& record) { record.value1 = partnerId; });
}

int CGameClientSocket::Request_11_9(int32_t characterId)
{
    return SendNew<S_REQ_11_9>([&](auto& record) { record.value1 = characterId; });
}

int CGameClientSocket::Request_11_10(int32_t partnerId)
{
    return SendNew<S_REQ_11_10>([&](auto& record) { record.value1 = partnerId; });
}

int CGameClientSocket::Request_11_12(int32_t value1)
{
    return SendNew<S_REQ_11_12>([&](auto& record) { record.value1 = value1; });
}

int CGameClientSocket::Request_11_16(int32_t value1)
{
    return SendNew<S_REQ_11_16>([&](auto& record) { record.value1 = value1; });
}

int CGameClientSocket::Request_11_17(int32_t value1)
{
    return SendNew<S_REQ_11_17>([&](auto& record) { record.value1 = value1; });
}

// The sale entry goes into value2, the field that holds the offer slot in Request_11_6.
int CGameClientSocket::Request_11_19(int32_t value1, int32_t saleEntry)
{
    return SendNew<S_REQ_11_19>([&](auto& record) {
        record.value1 = value1;
        record.value2 = saleEntry;
    });
}

int CGameClientSocket::Request_11_20(int32_t value1)
{
    return SendNew<S_REQ_11_20>([&](auto& record) { record.value1 = value1; });
}

int CGameClientSocket::Request_11_21(int32_t value1)
{
    return SendNew<S_REQ_11_21>([&](auto& record) { record.value1 = value1; });
}

int CGameClientSocket::Request_11_41(int32_t value1)
{
    return SendNew<S_REQ_11_41>([&](auto& record) { record.value1 = value1; });
}

int CGameClientSocket::Request_11_46(int32_t characterId)
{
    return SendNew<S_REQ_11_46>([&](auto& record) { record.value1 = characterId; });
}

int CGameClientSocket::Request_11_48(int32_t value1)
{
    return SendNew<S_REQ_11_48>([&](auto& record) { record.value1 = value1; });
}

// The count is 32 bits wide here but 16 in Request_11_14 and Request_11_18, so a count moved
// between these requests may be narrowed.
int CGameClientSocket::Request_11_4(int32_t partnerId, int32_t index, int16_t page, int32_t count, int32_t offerSlot)
{
    return SendNew<S_REQ_11_4>([&](auto& record) {
        record.partnerId = partnerId;
        record.index = index;
        record.page = page;
        record.count = count;
        record.offerSlot = offerSlot;
    });
}

// Sets the same fields as Request_11_4 without the count, so offerSlot directly follows page in
// the arguments.
int CGameClientSocket::Request_11_5(int32_t partnerId, int32_t index, int16_t page, int32_t offerSlot)
{
    return SendNew<S_REQ_11_5>([&](auto& record) {
        record.partnerId = partnerId;
        record.index = index;
        record.page = page;
        record.offerSlot = offerSlot;
    });
}

int CGameClientSocket::Request_11_14(int32_t value1, int32_t listSlot, int16_t count)
{
    return SendNew<S_REQ_11_14>([&](auto& record) {
        record.value1 = value1;
        record.listSlot = listSlot;
        record.count = count;
    });
}

// All three values are int32_t, so only the argument order tells pickEntry from mode.
int CGameClientSocket::Request_11_15(int32_t value1, int32_t pickEntry, int32_t mode)
{
    return SendNew<S_REQ_11_15>([&](auto& record) {
        record.value1 = value1;
        record.pickEntry = pickEntry;
        record.mode = mode;
    });
}

int CGameClientSocket::Request_11_18(int32_t value1, int32_t index, int16_t page, int16_t count)
{
    return SendNew<S_REQ_11_18>([&](auto& record) {
        record.value1 = value1;
        record.index = index;
        record.page = page;
        record.count = count;
    });
}

// The flag is passed on as a whole byte and is not reduced to 0 or 1.
int CGameClientSocket::Request_11_40(int32_t value1, int32_t skillSlot, uint8_t flag)
{
    return SendNew<S_REQ_11_40>([&](auto& record) {
        record.value1 = value1;
        record.skillSlot = skillSlot;
        record.flag = flag;
    });
}

int CGameClientSocket::Request_11_45(uint32_t keyLow, uint32_t keyHigh, int32_t value1)
{
    return SendNew<S_REQ_11_45>([&](auto& record) {
        // The key is given as two 32-bit halves, low first. Both have one type, so swapping them
        // would compile and name another key: low 1 and high 2 must be stored as {1, 2}.
        record.itemKey = {keyLow, keyHigh};
        record.value1 = value1;
    });
}

// Sets the same two fields as Request_11_45 but takes value1 before the key halves; the braces
// still put keyLow first.
int CGameClientSocket::Request_11_47(int32_t value1, uint32_t keyLow, uint32_t keyHigh)
{
    return SendNew<S_REQ_11_47>([&](auto& record) {
        record.value1 = value1;
        record.itemKey = {keyLow, keyHigh};
    });
}

int CGameClientSocket::Request_11_49()
{
    return RequestEmpty<S_REQ_11_49>();
}

// This is the only string among these requests, so it goes through SetRequestText where the others
// use plain assignment.
int CGameClientSocket::Request_11_51(const char* title)
{
    return SendNew<S_REQ_11_51>([&](auto& record) { SetRequestText(record.title, title); });
}
