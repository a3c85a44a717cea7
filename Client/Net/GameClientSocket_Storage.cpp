// Request senders of category 11's storage requests.
#include "Client/Net/GameClientSocket.h"

#include "Client/Net/Messages/Category11.h"

#include <cstring>

// Copies the arguments into a new category 11 record inside the SendNew lambda and returns the
// result of the send. Several requests use the generic fields value1 and value2, where value2
// holds an amount in some and a storage slot in others. Only Request_11_34 builds its record by
// hand, since it has to check a byte list against the field size first.
int CGameClientSocket::Request_11_23(int32_t value1, int32_t amount)
{
    return SendNew<S_REQ_11_23>([&](auto& record) {
        record.value1 = value1;
        record.value2 = amount;
    });
}

int CGameClientSocket::Request_11_24(int32_t value1, int32_t amount)
{
    return SendNew<S_REQ_11_24>([&](auto& record) {
        record.value1 = value1;
        record.value2 = amount;
    });
}

// Request_11_28 fills the same five fields but takes storageSlot before index and page. All are
// integers, so a mix-up of the two orders can still compile.
int CGameClientSocket::Request_11_26(int32_t value1, int32_t index, int16_t page, int32_t storageSlot, int32_t count)
{
    return SendNew<S_REQ_11_26>([&](auto& record) {
        record.value1 = value1;
        record.index = index;
        record.page = page;
        record.storageSlot = storageSlot;
        record.count = count;
    });
}

int CGameClientSocket::Request_11_27(int32_t value1, int32_t index, int16_t page)
{
    return SendNew<S_REQ_11_27>([&](auto& record) {
        record.value1 = value1;
        record.index = index;
        record.page = page;
    });
}

int CGameClientSocket::Request_11_28(int32_t value1, int32_t storageSlot, int32_t index, int16_t page, int32_t count)
{
    return SendNew<S_REQ_11_28>([&](auto& record) {
        record.value1 = value1;
        record.storageSlot = storageSlot;
        record.index = index;
        record.page = page;
        record.count = count;
    });
}

int CGameClientSocket::Request_11_29(int32_t value1, int32_t storageSlot)
{
    return SendNew<S_REQ_11_29>([&](auto& record) {
        record.value1 = value1;
        record.value2 = storageSlot;
    });
}

// Both slots have one type, so only the argument order tells the source from the destination.
int CGameClientSocket::Request_11_30(int32_t value1, int32_t fromSlot, int32_t toSlot, int32_t count)
{
    return SendNew<S_REQ_11_30>([&](auto& record) {
        record.value1 = value1;
        record.fromSlot = fromSlot;
        record.toSlot = toSlot;
        record.count = count;
    });
}

int CGameClientSocket::Request_11_31(int32_t value1, int32_t storageSlot)
{
    return SendNew<S_REQ_11_31>([&](auto& record) {
        record.value1 = value1;
        record.value2 = storageSlot;
    });
}

int CGameClientSocket::Request_11_32(int32_t value1, int32_t storageSlot)
{
    return SendNew<S_REQ_11_32>([&](auto& record) {
        record.value1 = value1;
        record.value2 = storageSlot;
    });
}

int CGameClientSocket::Request_11_33(int32_t value1)
{
    return SendNew<S_REQ_11_33>([&](auto& record) { record.value1 = value1; });
}

int CGameClientSocket::Request_11_34(uint8_t count, const uint8_t* bytes)
{
    S_REQ_11_34 record;
    // Puts the record in its starting state, which is what goes out if the list below is refused.
    ConstructRecord(record);
    // A list longer than the field, or none, goes out empty.
    if (bytes && count <= kStorageOrderBytes) {
        std::memcpy(record.order.data, bytes, count);
        // The length is set only together with the copied bytes, so the two agree.
        record.order.length = count;
    }
    // The SendRequest instance for this type serves as the inner sender, with no Send_ member of
    // its own.
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_11_34>);
}
