// The packed run (first byte 253): items back to back, each a one-byte item code and its fields,
// delivered one by one as ordinary notices (two codes as category-6 replies).
#include "Client/Net/GameClientSocket.h"

#include "Client/Net/Messages/ReceivedRecordTable.h"
#include "Client/Net/NetEventSink.h"
#include "Client/Net/PackedRun.h"

namespace {

// Decodes one item from the byte after its code; the item's length (the position its decoder
// reached), or -1 when a field does not fit in what is left of the run.
template <class R>
int DeliverItem(CGameClientSocket& socket, const uint8_t* item, int available)
{
    R record;
    ConstructRecord(record);
    CFieldDecoder dec(item, available, 1);
    record.Fields(dec);
    if (dec.Failed())
        return -1;
    socket.Deliver(NET_EVENT_RECORD, record.category, record.id, 1, reinterpret_cast<intptr_t>(&record));
    return dec.Result();
}

// A compact reply item (66, 70): the serial, then the fields of the category-6 reply, delivered
// as that reply with status 1.
template <class R>
int DeliverCompactReply(CGameClientSocket& socket, const uint8_t* item, int available)
{
    R record;
    ConstructRecord(record, 0, 1);
    CFieldDecoder dec(item, available, 1);
    dec.U16(record.serial);
    record.Fields(dec);
    if (dec.Failed())
        return -1;
    socket.Deliver(NET_EVENT_RECORD, record.category, record.id, 1, reinterpret_cast<intptr_t>(&record));
    return dec.Result();
}

using ItemDeliverer = int (*)(CGameClientSocket& socket, const uint8_t* item, int available);

// The items by their code: every row of the received-record table with an item code, in its
// item form; null for a refused code.
struct S_ITEM_TABLE
{
    ItemDeliverer deliver[256];
};

template <class Row>
constexpr void AddItem(S_ITEM_TABLE& table)
{
    if constexpr ((Row::kArrival & ARRIVES_COMPACT) != 0)
        table.deliver[Row::kItemCode] = &DeliverCompactReply<typename Row::Record>;
    else if constexpr ((Row::kArrival & ARRIVES_IN_RUN) != 0)
        table.deliver[Row::kItemCode] = &DeliverItem<typename Row::Record>;
}

template <class... Rows>
constexpr S_ITEM_TABLE MakeItemTable(ReceivedRecordRows<Rows...>)
{
    S_ITEM_TABLE table{};
    (AddItem<Rows>(table), ...);
    return table;
}

constexpr S_ITEM_TABLE kItems = MakeItemTable(ReceivedRecordTable{});

} // namespace

bool IsPackedItemCode(uint8_t code)
{
    return kItems.deliver[code] != nullptr;
}

// The position moves on by what each item's decoder read, so an item whose lists carry long count
// prefixes is stepped over whole; an item cut short by the end of the run ends it with -1 and
// nothing is read past the record.
int CGameClientSocket::ParsePackedRun(const uint8_t* data, int length)
{
    if (!data)
        return -1;
    int position = 1;
    while (position < length) {
        const ItemDeliverer deliver = kItems.deliver[data[position]];
        if (!deliver)
            return -1;
        const int itemLength = deliver(*this, data + position, length - position);
        if (itemLength < 1)
            return -1;
        position += itemLength;
    }
    return 0;
}
