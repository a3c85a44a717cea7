// Receive dispatch: the first byte picks the receiver; a category parser picks the record type of
// the id byte from the received-record table, builds the record zero-filled, decodes it and
// delivers it (a failed decode as below).
#include "Client/Net/GameClientSocket.h"

#include "Client/Net/Messages/ReceivedRecordTable.h"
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

// Category C's parser: the id byte picks the record type of the category's row in the received-
// record table (ids accepted unread give 0 and deliver nothing); an id without a row is refused
// (-1).
template <uint8_t C>
int ParseCategory(CGameClientSocket& s, const uint8_t* d, int n)
{
    return WithNewReceivedRecord<C>(d[1], [&](auto& record) { return DeliverDecoded(s, record, d, n); });
}

using CategoryParser = int (*)(CGameClientSocket& s, const uint8_t* d, int n);

// The parsers by category byte: one for every category with records that arrive on their own.
struct S_PARSER_TABLE
{
    CategoryParser parse[256];
};

template <class Row>
constexpr void AddParser(S_PARSER_TABLE& table)
{
    if constexpr (Row::kAlone)
        table.parse[Row::kCategory] = &ParseCategory<Row::kCategory>;
}

template <class... Rows>
constexpr S_PARSER_TABLE MakeParserTable(ReceivedRecordRows<Rows...>)
{
    S_PARSER_TABLE table{};
    (AddParser<Rows>(table), ...);
    return table;
}

constexpr S_PARSER_TABLE kParsers = MakeParserTable(ReceivedRecordTable{});

struct S_RECEIVER_TABLE
{
    uint8_t target[256];
};

constexpr S_RECEIVER_TABLE MakeReceiverTable()
{
    S_RECEIVER_TABLE t{};
    // The categories the game server sends.
    const uint8_t categories[] = {1,   2,   3,   4,   5,   6,   9,   11,  12,  13,  14,  16,  17,  20,
                                  24,  28,  29,  30,  31,  33,  34,  36,  37,  38,  129, 130, 131, 132,
                                  133, 136, 138, 139, 140, 142, 143, 146, 149, 151, 152, 153, 155, 156, 157};
    for (uint8_t c : categories)
        t.target[c] = RECV_CATEGORY;
    // Every category with a parser is routed to it, listed above or not.
    for (int c = 0; c < 256; ++c)
        if (kParsers.parse[c])
            t.target[c] = RECV_CATEGORY;
    t.target[35] = RECV_PING;
    t.target[253] = RECV_PACKED_RUN;
    t.target[254] = RECV_BATCH;
    t.target[255] = RECV_CONTROL;
    return t;   // 150 and every other byte, 0 included, stay refused
}

constexpr S_RECEIVER_TABLE kReceivers = MakeReceiverTable();

// Categories the game server uses whose records come with their features refuse every record, as
// an unknown id is refused.
int ParseCategoryRecord(CGameClientSocket& s, const uint8_t* d, int n)
{
    // A record too short to carry its id byte is refused before the id is read.
    if (!d || n < 2)
        return -1;
    const CategoryParser parse = kParsers.parse[d[0]];
    return parse ? parse(s, d, n) : -1;
}

} // namespace

int CGameClientSocket::Dispatch(const uint8_t* data, int length)
{
    if (!data || length < 1)
        return -1;
    switch (kReceivers.target[data[0]]) {
    case RECV_CATEGORY: return ParseCategoryRecord(*this, data, length);
    case RECV_PING: return ParsePing(data, length);
    case RECV_PACKED_RUN: return ParsePackedRun(data, length);
    case RECV_BATCH: return ParseBatch(data, length);
    case RECV_CONTROL: return OnControl(data, length);
    default: return -1;
    }
}
