// Request senders of the location list (category 31).
#include "Client/Net/GameClientSocket.h"

#include "Client/Net/Messages/Category31.h"

// Sends the location-list requests; 31_2 forwards a record the caller has filled, while the others
// build theirs from arguments.
int CGameClientSocket::Request_31_1()
{
    return RequestEmpty<S_REQ_31_1>();
}

// Nothing is constructed here, so the record must arrive constructed and filled.
int CGameClientSocket::Request_31_2(S_REQ_31_2& record)
{
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_31_2>);
}

int CGameClientSocket::Request_31_3(uint8_t kind, const int32_t* ids, int32_t count)
{
    S_REQ_31_3 record;
    ConstructRecord(record);
    record.kind = kind;
    // A null array or a count outside 0 to the capacity leaves the ids as constructed; the request
    // still goes out with its kind.
    if (ids && count >= 0 && count <= S_I32_ARRAY<10>::kCapacity) {
        for (int32_t i = 0; i < count; ++i)
            record.ids.values[i] = ids[i];
        record.ids.count = count;
    }
    return SendWithSerial(record, &CGameClientSocket::SendRequest<S_REQ_31_3>);
}

int CGameClientSocket::Request_31_4(uint8_t kind, int32_t entryId)
{
    return SendNew<S_REQ_31_4>([&](auto& record) {
        record.kind = kind;
        record.entryId = entryId;
    });
}
