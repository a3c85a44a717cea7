// Request senders of the own player's item requests (category 28).
#include "Client/Net/GameClientSocket.h"

#include "Client/Net/Messages/Category28.h"

#include <cstring>

// Packs item positions, slots and counts into category-28 records and returns the result of the
// send. Unlike senders that name only a record type, these hand SendNew or SendWithSerial the
// member Send_28, so each record leaves through that function. The int32_t arguments are narrowed
// to the width of their fields without a range check, so callers must pass values that fit. 28_17
// and 28_18 construct their records themselves, since they copy data of variable length.
int CGameClientSocket::Request_28_1(int32_t index, int32_t page, int32_t equipmentSlot)
{
    return SendNew(&CGameClientSocket::Send_28<S_REQ_28_1>, [&](auto& record) {
        record.index = index;
        record.page = static_cast<int16_t>(page);
        record.value = equipmentSlot;
    });
}

// The slot comes first here but last in 28_1; all three arguments are int32_t, so a swapped order
// still compiles.
int CGameClientSocket::Request_28_2(int32_t equipmentSlot, int32_t index, int32_t page)
{
    return SendNew(&CGameClientSocket::Send_28<S_REQ_28_2>, [&](auto& record) {
        record.equipmentSlot = equipmentSlot;
        record.index = index;
        record.page = static_cast<int16_t>(page);
    });
}

int CGameClientSocket::Request_28_3(int32_t index, int32_t page, int32_t count)
{
    // The count travels in the field named value, which 28_1 fills with an equipment slot, 28_5
    // with a target id and 28_9 with a quick slot.
    return SendNew(&CGameClientSocket::Send_28<S_REQ_28_3>, [&](auto& record) {
        record.index = index;
        record.page = static_cast<int16_t>(page);
        record.value = count;
    });
}

int CGameClientSocket::Request_28_4(int32_t index1, int32_t page1, int32_t index2, int32_t page2, int32_t count)
{
    return SendNew(&CGameClientSocket::Send_28<S_REQ_28_4>, [&](auto& record) {
        record.index1 = index1;
        // Only the page is narrowed to 16 bits, the index keeps all 32: page 65537 would be stored
        // as 1.
        record.page1 = static_cast<int16_t>(page1);
        record.index2 = index2;
        record.page2 = static_cast<int16_t>(page2);
        record.count = count;
    });
}

int CGameClientSocket::Request_28_5(int32_t index, int32_t page, int32_t targetId)
{
    return SendNew(&CGameClientSocket::Send_28<S_REQ_28_5>, [&](auto& record) {
        record.index = index;
        record.page = static_cast<int16_t>(page);
        record.value = targetId;
    });
}

int CGameClientSocket::Request_28_9(int32_t index, int32_t page, int32_t quickSlot)
{
    return SendNew(&CGameClientSocket::Send_28<S_REQ_28_9>, [&](auto& record) {
        record.index = index;
        record.page = static_cast<int16_t>(page);
        record.value = quickSlot;
    });
}

int CGameClientSocket::Request_28_10(int32_t quickSlot)
{
    return SendNew(&CGameClientSocket::Send_28<S_REQ_28_10>, [&](auto& record) { record.quickSlot = quickSlot; });
}

int CGameClientSocket::Request_28_11(int32_t quickSlotA, int32_t quickSlotB)
{
    return SendNew(&CGameClientSocket::Send_28<S_REQ_28_11>, [&](auto& record) {
        record.quickSlotA = quickSlotA;
        record.quickSlotB = quickSlotB;
    });
}

int CGameClientSocket::Request_28_12(int32_t index, int32_t page)
{
    return SendNew(&CGameClientSocket::Send_28<S_REQ_28_12>, [&](auto& record) {
        record.index = index;
        record.page = static_cast<int16_t>(page);
    });
}

int CGameClientSocket::Request_28_13(int32_t index, int32_t page)
{
    return SendNew(&CGameClientSocket::Send_28<S_REQ_28_13>, [&](auto& record) {
        record.index = index;
        record.page = static_cast<int16_t>(page);
    });
}

// Page comes before index in each pair, the reverse of 28_4.
int CGameClientSocket::Request_28_16(int32_t page1, int32_t index1, int32_t page2, int32_t index2, int32_t value1)
{
    return SendNew(&CGameClientSocket::Send_28<S_REQ_28_16>, [&](auto& record) {
        // All five values are cut to their low byte, so 0 to 255 survive unchanged, while 256
        // becomes 0.
        record.page1 = static_cast<uint8_t>(page1);
        record.index1 = static_cast<uint8_t>(index1);
        record.page2 = static_cast<uint8_t>(page2);
        record.index2 = static_cast<uint8_t>(index2);
        record.value1 = static_cast<uint8_t>(value1);
    });
}

int CGameClientSocket::Request_28_17(int32_t page, int32_t length, const uint8_t* list)
{
    S_REQ_28_17 record;
    ConstructRecord(record);
    record.page = static_cast<uint8_t>(page);
    // The length is reduced to its low byte before the check below, so n lies between 0 and 255
    // and is never negative.
    const int n = static_cast<uint8_t>(length);
    // A null list or one above the limit is not copied in part; the list stays as ConstructRecord
    // left it and the request still goes out with its page.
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
        // Looking one character past the limit tells a text of exactly the longest length from a
        // longer one, without scanning the rest of a long string.
        const size_t n = strnlen(text, S_REQ_28_18::kLongestText + 1);
        if (n <= static_cast<size_t>(S_REQ_28_18::kLongestText)) {
            std::memcpy(record.text.text, text, n);
            // The terminator is written separately because n leaves it out: "abc" gives n = 3, a
            // zero at position 3 and a length of 3.
            record.text.text[n] = 0;
            record.text.length = static_cast<int32_t>(n);
        }
    }
    return SendWithSerial(record, &CGameClientSocket::Send_28<S_REQ_28_18>);
}

// The caller splits the value into two 32-bit halves: 0x0000000100000002 is passed as low 2 and
// high 1.
int CGameClientSocket::Request_28_19(uint32_t low, uint32_t high)
{
    return SendNew(&CGameClientSocket::Send_28<S_REQ_28_19>, [&](auto& record) {
        record.value1.low = low;
        record.value1.high = high;
    });
}
