// Request senders of the own player's item requests (category 28).
#include "Client/Net/GameClientSocket.h"

#include "Client/Net/Messages/Category28.h"

#include <cstring>

namespace {

template <class R>
R SlotValueRecord(int32_t index, int32_t page, int32_t value)
{
    R record;
    ConstructRecord(record);
    record.index = index;
    record.page = static_cast<int16_t>(page);
    record.value = value;
    return record;
}

} // namespace

int CGameClientSocket::Request_28_1(int32_t index, int32_t page, int32_t equipmentSlot)
{
    S_REQ_28_1 record = SlotValueRecord<S_REQ_28_1>(index, page, equipmentSlot);
    return SendWithSerial(record, &CGameClientSocket::Send_28<S_REQ_28_1>);
}

int CGameClientSocket::Request_28_2(int32_t equipmentSlot, int32_t index, int32_t page)
{
    S_REQ_28_2 record;
    ConstructRecord(record);
    record.equipmentSlot = equipmentSlot;
    record.index = index;
    record.page = static_cast<int16_t>(page);
    return SendWithSerial(record, &CGameClientSocket::Send_28<S_REQ_28_2>);
}

int CGameClientSocket::Request_28_3(int32_t index, int32_t page, int32_t count)
{
    S_REQ_28_3 record = SlotValueRecord<S_REQ_28_3>(index, page, count);
    return SendWithSerial(record, &CGameClientSocket::Send_28<S_REQ_28_3>);
}

int CGameClientSocket::Request_28_4(int32_t index1, int32_t page1, int32_t index2, int32_t page2, int32_t count)
{
    S_REQ_28_4 record;
    ConstructRecord(record);
    record.index1 = index1;
    record.page1 = static_cast<int16_t>(page1);
    record.index2 = index2;
    record.page2 = static_cast<int16_t>(page2);
    record.count = count;
    return SendWithSerial(record, &CGameClientSocket::Send_28<S_REQ_28_4>);
}

int CGameClientSocket::Request_28_5(int32_t index, int32_t page, int32_t targetId)
{
    S_REQ_28_5 record = SlotValueRecord<S_REQ_28_5>(index, page, targetId);
    return SendWithSerial(record, &CGameClientSocket::Send_28<S_REQ_28_5>);
}

int CGameClientSocket::Request_28_9(int32_t index, int32_t page, int32_t quickSlot)
{
    S_REQ_28_9 record = SlotValueRecord<S_REQ_28_9>(index, page, quickSlot);
    return SendWithSerial(record, &CGameClientSocket::Send_28<S_REQ_28_9>);
}

int CGameClientSocket::Request_28_10(int32_t quickSlot)
{
    S_REQ_28_10 record;
    ConstructRecord(record);
    record.quickSlot = quickSlot;
    return SendWithSerial(record, &CGameClientSocket::Send_28<S_REQ_28_10>);
}

int CGameClientSocket::Request_28_11(int32_t quickSlotA, int32_t quickSlotB)
{
    S_REQ_28_11 record;
    ConstructRecord(record);
    record.quickSlotA = quickSlotA;
    record.quickSlotB = quickSlotB;
    return SendWithSerial(record, &CGameClientSocket::Send_28<S_REQ_28_11>);
}

int CGameClientSocket::Request_28_12(int32_t index, int32_t page)
{
    S_REQ_28_12 record;
    ConstructRecord(record);
    record.index = index;
    record.page = static_cast<int16_t>(page);
    return SendWithSerial(record, &CGameClientSocket::Send_28<S_REQ_28_12>);
}

int CGameClientSocket::Request_28_13(int32_t index, int32_t page)
{
    S_REQ_28_13 record;
    ConstructRecord(record);
    record.index = index;
    record.page = static_cast<int16_t>(page);
    return SendWithSerial(record, &CGameClientSocket::Send_28<S_REQ_28_13>);
}

int CGameClientSocket::Request_28_16(int32_t page1, int32_t index1, int32_t page2, int32_t index2, int32_t value1)
{
    S_REQ_28_16 record;
    ConstructRecord(record);
    record.page1 = static_cast<uint8_t>(page1);
    record.index1 = static_cast<uint8_t>(index1);
    record.page2 = static_cast<uint8_t>(page2);
    record.index2 = static_cast<uint8_t>(index2);
    record.value1 = static_cast<uint8_t>(value1);
    return SendWithSerial(record, &CGameClientSocket::Send_28<S_REQ_28_16>);
}

int CGameClientSocket::Request_28_17(int32_t page, int32_t length, const uint8_t* list)
{
    S_REQ_28_17 record;
    ConstructRecord(record);
    record.page = static_cast<uint8_t>(page);
    const int n = static_cast<uint8_t>(length);
    if (list && n <= S_REQ_28_17::kLongestList) {
        std::memcpy(record.list.data, list, static_cast<size_t>(n));
        record.list.length = n;
    }
    return SendWithSerial(record, &CGameClientSocket::Send_28<S_REQ_28_17>);
}

int CGameClientSocket::Request_28_18(const char* text)
{
    S_REQ_28_18 record;
    ConstructRecord(record);
    if (text) {
        const size_t n = strnlen(text, S_REQ_28_18::kLongestText + 1);
        if (n <= static_cast<size_t>(S_REQ_28_18::kLongestText)) {
            std::memcpy(record.text.text, text, n);
            record.text.text[n] = 0;
            record.text.length = static_cast<int32_t>(n);
        }
    }
    return SendWithSerial(record, &CGameClientSocket::Send_28<S_REQ_28_18>);
}

int CGameClientSocket::Request_28_19(uint32_t low, uint32_t high)
{
    S_REQ_28_19 record;
    ConstructRecord(record);
    record.value1.low = low;
    record.value1.high = high;
    return SendWithSerial(record, &CGameClientSocket::Send_28<S_REQ_28_19>);
}
