// Request senders of category 11's storage requests.
#include "Client/Net/GameClientSocket.h"

#include "Client/Net/Messages/Category11.h"

#include <cstring>

namespace {

template <class R>
R PairRecord(int32_t value1, int32_t value2)
{
    R record;
    ConstructRecord(record);
    record.value1 = value1;
    record.value2 = value2;
    return record;
}

} // namespace

int CGameClientSocket::Request_11_23(int32_t value1, int32_t amount)
{
    S_REQ_11_23 record = PairRecord<S_REQ_11_23>(value1, amount);
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_11_23>);
}

int CGameClientSocket::Request_11_24(int32_t value1, int32_t amount)
{
    S_REQ_11_24 record = PairRecord<S_REQ_11_24>(value1, amount);
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_11_24>);
}

int CGameClientSocket::Request_11_26(int32_t value1, int32_t index, int16_t page, int32_t storageSlot, int32_t count)
{
    S_REQ_11_26 record;
    ConstructRecord(record);
    record.value1 = value1;
    record.index = index;
    record.page = page;
    record.storageSlot = storageSlot;
    record.count = count;
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_11_26>);
}

int CGameClientSocket::Request_11_27(int32_t value1, int32_t index, int16_t page)
{
    S_REQ_11_27 record;
    ConstructRecord(record);
    record.value1 = value1;
    record.index = index;
    record.page = page;
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_11_27>);
}

int CGameClientSocket::Request_11_28(int32_t value1, int32_t storageSlot, int32_t index, int16_t page, int32_t count)
{
    S_REQ_11_28 record;
    ConstructRecord(record);
    record.value1 = value1;
    record.storageSlot = storageSlot;
    record.index = index;
    record.page = page;
    record.count = count;
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_11_28>);
}

int CGameClientSocket::Request_11_29(int32_t value1, int32_t storageSlot)
{
    S_REQ_11_29 record = PairRecord<S_REQ_11_29>(value1, storageSlot);
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_11_29>);
}

int CGameClientSocket::Request_11_30(int32_t value1, int32_t fromSlot, int32_t toSlot, int32_t count)
{
    S_REQ_11_30 record;
    ConstructRecord(record);
    record.value1 = value1;
    record.fromSlot = fromSlot;
    record.toSlot = toSlot;
    record.count = count;
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_11_30>);
}

int CGameClientSocket::Request_11_31(int32_t value1, int32_t storageSlot)
{
    S_REQ_11_31 record = PairRecord<S_REQ_11_31>(value1, storageSlot);
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_11_31>);
}

int CGameClientSocket::Request_11_32(int32_t value1, int32_t storageSlot)
{
    S_REQ_11_32 record = PairRecord<S_REQ_11_32>(value1, storageSlot);
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_11_32>);
}

int CGameClientSocket::Request_11_33(int32_t value1)
{
    S_REQ_11_33 record;
    ConstructRecord(record);
    record.value1 = value1;
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_11_33>);
}

int CGameClientSocket::Request_11_34(uint8_t count, const uint8_t* bytes)
{
    S_REQ_11_34 record;
    ConstructRecord(record);
    // A list longer than the field, or none, goes out empty.
    if (bytes && count <= kStorageOrderBytes) {
        std::memcpy(record.order.data, bytes, count);
        record.order.length = count;
    }
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_11_34>);
}
