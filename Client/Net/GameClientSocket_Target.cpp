// Request senders of the target, fight and item offer requests that the request router sends.
#include "Client/Net/GameClientSocket.h"

#include "Client/Net/Messages/Category20.h"

#include <cstring>

// Each wrapper here fills a record and has it sent by the Send_ member with the same number, which
// forwards to SendRequest. All but Request_20_14 leave making the record to SendNew; that one
// constructs it itself, because its text is measured and copied by hand, and then goes through
// SendWithSerial. Ids, entries and pages are copied unchecked.
int CGameClientSocket::Request_20_2(int32_t actorId)
{
    return SendNew(&CGameClientSocket::Send_20_2, [&](auto& record) { record.actorId = actorId; });
}

int CGameClientSocket::Send_20_2(S_REQ_20_2& record, int sendFlag)
{
    return SendRequest(record, sendFlag);
}

int CGameClientSocket::Request_20_13(int32_t value1, int32_t value2)
{
    return SendNew(&CGameClientSocket::Send_20_13, [&](auto& record) {
        record.value1 = value1;
        record.value2 = value2;
    });
}

int CGameClientSocket::Send_20_13(S_REQ_20_13& record, int sendFlag)
{
    return SendRequest(record, sendFlag);
}

// The field holds 2049 bytes, yet only a text of at most 1025 bytes is kept; a longer or missing
// one goes out as the empty text.
int CGameClientSocket::Request_20_14(const char* text)
{
    S_REQ_20_14 record;
    ConstructRecord(record);
    if (text) {
        // The scan stops one byte past the limit, which is enough to tell a fitting text from a
        // long one without reading further: 1025 bytes give 1025 and pass, while 1026 or 5000 both
        // give 1026 and fail.
        const size_t n = strnlen(text, S_REQ_20_14::kLongestText + 1);
        if (n <= static_cast<size_t>(S_REQ_20_14::kLongestText)) {
            std::memcpy(record.text.text, text, n);
            // The terminator lands at index 1025 at most, inside the field.
            record.text.text[n] = 0;
            // The length leaves out the terminator, so a text of 5 bytes has length 5 and takes up
            // 6.
            record.text.length = static_cast<int32_t>(n);
        }
    }
    return SendWithSerial(record, &CGameClientSocket::Send_20_14);
}

int CGameClientSocket::Send_20_14(S_REQ_20_14& record, int sendFlag)
{
    return SendRequest(record, sendFlag);
}

int CGameClientSocket::Request_20_25(int32_t offerId, int32_t entry)
{
    return SendNew(&CGameClientSocket::Send_20_25, [&](auto& record) {
        record.offerId = offerId;
        record.entry = entry;
    });
}

int CGameClientSocket::Send_20_25(S_REQ_20_25& record, int sendFlag)
{
    return SendRequest(record, sendFlag);
}

// Names an offer and an entry as Request_20_25 does, and adds an index and a 16-bit page.
int CGameClientSocket::Request_20_26(int32_t offerId, int32_t entry, int32_t index, int16_t page)
{
    return SendNew(&CGameClientSocket::Send_20_26, [&](auto& record) {
        record.offerId = offerId;
        record.entry = entry;
        record.index = index;
        record.page = page;
    });
}

int CGameClientSocket::Send_20_26(S_REQ_20_26& record, int sendFlag)
{
    return SendRequest(record, sendFlag);
}

int CGameClientSocket::Request_20_27(int32_t offerId)
{
    return SendNew(&CGameClientSocket::Send_20_27, [&](auto& record) { record.offerId = offerId; });
}

int CGameClientSocket::Send_20_27(S_REQ_20_27& record, int sendFlag)
{
    return SendRequest(record, sendFlag);
}

// Sets the same single field as Request_20_27, so only the request type separates the two.
int CGameClientSocket::Request_20_28(int32_t offerId)
{
    return SendNew(&CGameClientSocket::Send_20_28, [&](auto& record) { record.offerId = offerId; });
}

int CGameClientSocket::Send_20_28(S_REQ_20_28& record, int sendFlag)
{
    return SendRequest(record, sendFlag);
}

int CGameClientSocket::Request_20_39(int32_t actorId)
{
    return SendNew(&CGameClientSocket::Send_20_39, [&](auto& record) { record.actorId = actorId; });
}

int CGameClientSocket::Send_20_39(S_REQ_20_39& record, int sendFlag)
{
    return SendRequest(record, sendFlag);
}
