// Receive dispatch: the first byte picks the receiver; a category parser switches on the id byte,
// builds the record zero-filled, decodes it and delivers it whatever the decode result.
#include "Client/Net/GameClientSocket.h"

#include "Client/Net/Messages/Category1.h"
#include "Client/Net/Messages/Category129.h"
#include "Client/Net/Messages/Category130.h"
#include "Client/Net/Messages/Category146.h"
#include "Client/Net/Messages/Category24.h"
#include "Client/Net/Messages/Category3.h"
#include "Client/Net/Messages/Category133.h"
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

template <class R>
int DeliverDecoded(CGameClientSocket& socket, const uint8_t* data, int length)
{
    R record;
    ConstructRecord(record);
    DecodeRecord(record, data, length);   // a record that fails part-way is still delivered
    int eventType = NET_EVENT_RECORD;
    int status = 1;
    if (R::kFamily == ERecordFamily::Reply) {
        status = record.status;
        eventType = status == 1 ? NET_EVENT_RECORD : NET_EVENT_FAILED_REPLY;
    }
    socket.Deliver(eventType, record.category, record.id, status, reinterpret_cast<intptr_t>(&record));
    return 0;
}

int ParseCategory1(CGameClientSocket& s, const uint8_t* d, int n)
{
    switch (d[1]) {
    case 1: return DeliverDecoded<S_RES_1_1>(s, d, n);
    default: return -1;
    }
}

int ParseCategory3(CGameClientSocket& s, const uint8_t* d, int n)
{
    switch (d[1]) {
    case 1: return DeliverDecoded<S_RES_3_1>(s, d, n);
    case 2: return DeliverDecoded<S_RES_3_2>(s, d, n);
    case 3: return DeliverDecoded<S_RES_3_3>(s, d, n);
    case 4: return DeliverDecoded<S_RES_3_4>(s, d, n);
    case 5: return DeliverDecoded<S_RES_3_5>(s, d, n);
    case 6: return DeliverDecoded<S_RES_3_6>(s, d, n);
    case 7: return DeliverDecoded<S_RES_3_7>(s, d, n);
    case 8: return DeliverDecoded<S_RES_3_8>(s, d, n);
    case 9: return DeliverDecoded<S_RES_3_9>(s, d, n);
    case 10: return DeliverDecoded<S_RES_3_10>(s, d, n);
    case 12: return DeliverDecoded<S_RES_3_12>(s, d, n);
    default: return -1;
    }
}

int ParseCategory24(CGameClientSocket& s, const uint8_t* d, int n)
{
    switch (d[1]) {
    case 1: return DeliverDecoded<S_RES_24_1>(s, d, n);
    default: return -1;
    }
}

int ParseCategory130(CGameClientSocket& s, const uint8_t* d, int n)
{
    switch (d[1]) {
    case 1: return DeliverDecoded<S_NTF_130_1>(s, d, n);
    case 2: return DeliverDecoded<S_NTF_130_2>(s, d, n);
    case 3: return DeliverDecoded<S_NTF_130_3>(s, d, n);
    case 4: return DeliverDecoded<S_NTF_130_4>(s, d, n);
    case 5: return DeliverDecoded<S_NTF_130_5>(s, d, n);
    case 6: return DeliverDecoded<S_NTF_130_6>(s, d, n);
    case 7: return DeliverDecoded<S_NTF_130_7>(s, d, n);
    case 8: return DeliverDecoded<S_NTF_130_8>(s, d, n);
    case 9: return DeliverDecoded<S_NTF_130_9>(s, d, n);
    case 11: return DeliverDecoded<S_NTF_130_11>(s, d, n);
    case 12: return DeliverDecoded<S_NTF_130_12>(s, d, n);
    case 13: return DeliverDecoded<S_NTF_130_13>(s, d, n);
    case 14: return DeliverDecoded<S_NTF_130_14>(s, d, n);
    default: return -1;
    }
}

int ParseCategory146(CGameClientSocket& s, const uint8_t* d, int n)
{
    switch (d[1]) {
    case 1: return DeliverDecoded<S_NTF_146_1>(s, d, n);
    case 2: return DeliverDecoded<S_NTF_146_2>(s, d, n);
    default: return -1;
    }
}

int ParseCategory129(CGameClientSocket& s, const uint8_t* d, int n)
{
    switch (d[1]) {
    case 1: return DeliverDecoded<S_NTF_129_1>(s, d, n);
    case 6: return DeliverDecoded<S_NTF_129_6>(s, d, n);
    case 29: return DeliverDecoded<S_NTF_129_29>(s, d, n);
    case 35: return DeliverDecoded<S_NTF_129_35>(s, d, n);
    case 37: return DeliverDecoded<S_NTF_129_37>(s, d, n);
    case 47: return DeliverDecoded<S_NTF_129_47>(s, d, n);
    case 48: return DeliverDecoded<S_NTF_129_48>(s, d, n);
    case 50: return DeliverDecoded<S_NTF_129_50>(s, d, n);
    case 51: return DeliverDecoded<S_NTF_129_51>(s, d, n);
    case 54: return DeliverDecoded<S_NTF_129_54>(s, d, n);
    case 57: return DeliverDecoded<S_NTF_129_57>(s, d, n);
    case 58: return DeliverDecoded<S_NTF_129_58>(s, d, n);
    case 59: return DeliverDecoded<S_NTF_129_59>(s, d, n);
    case 60: return DeliverDecoded<S_NTF_129_60>(s, d, n);
    case 61: return DeliverDecoded<S_NTF_129_61>(s, d, n);
    case 64: return DeliverDecoded<S_NTF_129_64>(s, d, n);
    case 65: return DeliverDecoded<S_NTF_129_65>(s, d, n);
    case 66: return DeliverDecoded<S_NTF_129_66>(s, d, n);
    case 67: return DeliverDecoded<S_NTF_129_67>(s, d, n);
    case 70: return DeliverDecoded<S_NTF_129_70>(s, d, n);
    case 71: return DeliverDecoded<S_NTF_129_71>(s, d, n);
    case 74: return DeliverDecoded<S_NTF_129_74>(s, d, n);
    case 76: return DeliverDecoded<S_NTF_129_76>(s, d, n);
    default: return -1;
    }
}

// Category-6 replies that carry only the header: one record shape, the id taken from the record.
int DeliverHeaderReply(CGameClientSocket& s, const uint8_t* d, int n)
{
    S_RES_6_HEADER<0> record;
    ConstructRecord(record);
    record.id = d[1];
    DecodeRecord(record, d, n);
    const int eventType = record.status == 1 ? NET_EVENT_RECORD : NET_EVENT_FAILED_REPLY;
    s.Deliver(eventType, record.category, record.id, record.status, reinterpret_cast<intptr_t>(&record));
    return 0;
}

int ParseCategory6(CGameClientSocket& s, const uint8_t* d, int n)
{
    const uint8_t id = d[1];
    switch (id) {
    case 26: return DeliverDecoded<S_RES_6_26>(s, d, n);
    case 48: return DeliverDecoded<S_RES_6_48>(s, d, n);
    case 128: return DeliverDecoded<S_RES_6_128>(s, d, n);
    case 28:
    case 34:
    case 49: return 0;   // accepted, nothing delivered
    default: break;
    }
    const bool headerOnly = id == 1 || id == 2 || id == 3 || id == 10 || (id >= 12 && id <= 22) || id == 30 ||
                            (id >= 36 && id <= 47);
    return headerOnly ? DeliverHeaderReply(s, d, n) : -1;
}

int ParseCategory133(CGameClientSocket& s, const uint8_t* d, int n)
{
    switch (d[1]) {
    case 128: return DeliverDecoded<S_NTF_133_128>(s, d, n);
    case 129: return DeliverDecoded<S_NTF_133_129>(s, d, n);
    case 130: return DeliverDecoded<S_NTF_133_130>(s, d, n);
    default: return -1;   // ids 1 to 32 come only in packed runs
    }
}

int ParseCategory153(CGameClientSocket& s, const uint8_t* d, int n)
{
    switch (d[1]) {
    case 3: return DeliverDecoded<S_NTF_153_3>(s, d, n);
    case 4: return DeliverDecoded<S_NTF_153_4>(s, d, n);
    default: return -1;   // 1 and 2 come only in packed runs
    }
}

// A category's parser. Categories whose records come later know no id yet and refuse every record,
// as an unknown id is refused.
int ParseCategory(CGameClientSocket& s, const uint8_t* d, int n)
{
    // A record too short to carry its id byte is refused before the id is read.
    if (!d || n < 2)
        return -1;
    switch (d[0]) {
    case 1: return ParseCategory1(s, d, n);
    case 3: return ParseCategory3(s, d, n);
    case 6: return ParseCategory6(s, d, n);
    case 24: return ParseCategory24(s, d, n);
    case 129: return ParseCategory129(s, d, n);
    case 130: return ParseCategory130(s, d, n);
    case 133: return ParseCategory133(s, d, n);
    case 146: return ParseCategory146(s, d, n);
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
