// Receive dispatch: the first byte picks the receiver; a category parser switches on the id byte,
// builds the record zero-filled, decodes it and delivers it (a failed decode as below).
#include "Client/Net/GameClientSocket.h"

#include "Client/Net/Messages/Category1.h"
#include "Client/Net/Messages/Category129.h"
#include "Client/Net/Messages/Category130.h"
#include "Client/Net/Messages/Category146.h"
#include "Client/Net/Messages/Category2.h"
#include "Client/Net/Messages/Category24.h"
#include "Client/Net/Messages/Category34.h"
#include "Client/Net/Messages/Category3.h"
#include "Client/Net/Messages/Category133.h"
#include "Client/Net/Messages/Category139.h"
#include "Client/Net/Messages/Category143.h"
#include "Client/Net/Messages/Category153.h"
#include "Client/Net/Messages/Category6.h"
#include "Client/Net/NetEventSink.h"

#include <windows.h>

namespace {

enum EReceiver : uint8_t
{
    RECV_REFUSED = 0,
    RECV_CATEGORY,
    RECV_PING,
    RECV_PACKED_RUN,
    RECV_BATCH,
    RECV_CONTROL,
};

struct S_RECEIVER_TABLE
{
    uint8_t target[256];
};

constexpr S_RECEIVER_TABLE MakeReceiverTable()
{
    S_RECEIVER_TABLE t{};
    const uint8_t categories[] = {1,   2,   3,   4,   5,   6,   9,   11,  12,  13,  14,  16,  17,  20,
                                  24,  28,  29,  30,  31,  33,  34,  36,  37,  38,  129, 130, 131, 132,
                                  133, 136, 138, 139, 140, 142, 143, 146, 149, 151, 152, 153, 155, 156, 157};
    for (uint8_t c : categories)
        t.target[c] = RECV_CATEGORY;
    t.target[35] = RECV_PING;
    t.target[253] = RECV_PACKED_RUN;
    t.target[254] = RECV_BATCH;
    t.target[255] = RECV_CONTROL;
    return t;   // 150 and every other byte, 0 included, stay refused
}

constexpr S_RECEIVER_TABLE kReceivers = MakeReceiverTable();

// Delivers a decoded record. A record whose decode failed is not handed on as data: a notice is
// dropped (the stream goes on), a reply goes on as failed with status 0 and no fields, so that
// whoever waits for it gets an answer.
template <class R>
int DeliverDecoded(CGameClientSocket& socket, R& record, const uint8_t* data, int length)
{
    const bool decoded = DecodeRecord(record, data, length) >= 0;
    if (R::kFamily == ERecordFamily::Notice) {
        if (decoded)
            socket.Deliver(NET_EVENT_RECORD, record.category, record.id, 1, reinterpret_cast<intptr_t>(&record));
        return 0;
    }
    if (!decoded)
        ConstructRecord(record, record.serial, 0);
    const int status = record.status;
    const int eventType = status == 1 ? NET_EVENT_RECORD : NET_EVENT_FAILED_REPLY;
    socket.Deliver(eventType, record.category, record.id, status, reinterpret_cast<intptr_t>(&record));
    return 0;
}

// A category's parser: the id byte picks the record type of the category's list; an id the list
// does not know is refused (-1).
template <class List>
int ParseWith(CGameClientSocket& s, const uint8_t* d, int n)
{
    return WithNewRecord(List{}, d[1], [&](auto& record) { return DeliverDecoded(s, record, d, n); });
}

// Builds a record of one type zero-filled on the stack and delivers it decoded.
template <class R>
int DeliverNew(CGameClientSocket& s, const uint8_t* d, int n)
{
    R record;
    ConstructRecord(record);
    return DeliverDecoded(s, record, d, n);
}

int ParseCategory6(CGameClientSocket& s, const uint8_t* d, int n)
{
    switch (d[1]) {
    case 28:
    case 34:
    case 49: return 0;   // accepted, nothing delivered
    default: return ParseWith<Category6Records>(s, d, n);
    }
}

int ParseCategory133(CGameClientSocket& s, const uint8_t* d, int n)
{
    switch (d[1]) {
    case 128: return DeliverNew<S_NTF_133_128>(s, d, n);
    case 129: return DeliverNew<S_NTF_133_129>(s, d, n);
    case 130: return DeliverNew<S_NTF_133_130>(s, d, n);
    default: return -1;   // ids 1 to 32 come only in packed runs
    }
}

int ParseCategory143(CGameClientSocket& s, const uint8_t* d, int n)
{
    switch (d[1]) {
    case 1: return DeliverNew<S_NTF_143_1>(s, d, n);
    case 40: return DeliverNew<S_NTF_143_40>(s, d, n);
    case 41: return DeliverNew<S_NTF_143_41>(s, d, n);
    default: return -1;   // the target notices only, so far
    }
}

int ParseCategory153(CGameClientSocket& s, const uint8_t* d, int n)
{
    switch (d[1]) {
    case 3: return DeliverNew<S_NTF_153_3>(s, d, n);
    case 4: return DeliverNew<S_NTF_153_4>(s, d, n);
    default: return -1;   // 1 and 2 come only in packed runs
    }
}

// Categories whose records come later know no id yet and refuse every record, as an unknown id
// is refused.
int ParseCategory(CGameClientSocket& s, const uint8_t* d, int n)
{
    // A record too short to carry its id byte is refused before the id is read.
    if (!d || n < 2)
        return -1;
    switch (d[0]) {
    case 1: return ParseWith<Category1Records>(s, d, n);
    case 2: return ParseWith<Category2Records>(s, d, n);
    case 3: return ParseWith<Category3Records>(s, d, n);
    case 24: return ParseWith<Category24Records>(s, d, n);
    case 34: return ParseWith<Category34Records>(s, d, n);
    case 129: return ParseWith<Category129Records>(s, d, n);
    case 130: return ParseWith<Category130Records>(s, d, n);
    case 139: return ParseWith<Category139Records>(s, d, n);
    case 146: return ParseWith<Category146Records>(s, d, n);
    case 151: return ParseWith<Category151Records>(s, d, n);
    case 6: return ParseCategory6(s, d, n);
    case 133: return ParseCategory133(s, d, n);
    case 143: return ParseCategory143(s, d, n);
    case 153: return ParseCategory153(s, d, n);
    default: return -1;
    }
}

} // namespace

int CGameClientSocket::Dispatch(const uint8_t* data, int length)
{
    if (!data || length < 1)
        return -1;
    switch (kReceivers.target[data[0]]) {
    case RECV_CATEGORY: return ParseCategory(*this, data, length);
    case RECV_PING: return ParsePing(data, length);
    case RECV_PACKED_RUN: return ParsePackedRun(data, length);
    case RECV_BATCH: return ParseBatch(data, length);
    case RECV_CONTROL: return OnControl(data, length);
    default: return -1;
    }
}
