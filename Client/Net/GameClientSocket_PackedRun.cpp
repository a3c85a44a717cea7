// The packed run (first byte 253): items back to back, each a one-byte item code and its fields,
// delivered one by one as ordinary notices (two codes as category-6 replies).
#include "Client/Net/GameClientSocket.h"

#include "Client/Net/Messages/Category129.h"
#include "Client/Net/Messages/Category133.h"
#include "Client/Net/Messages/Category143Items.h"
#include "Client/Net/Messages/Category150.h"
#include "Client/Net/Messages/Category153.h"
#include "Client/Net/Messages/Category6.h"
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

// Items 66 and 70: the serial, then the fields of the category-6 reply, delivered as that reply
// with status 1.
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

int DeliverPackedItem(CGameClientSocket& s, const uint8_t* item, int n)
{
    switch (item[0]) {
    case 1: return DeliverItem<S_NTF_133_1>(s, item, n);
    case 2: return DeliverItem<S_NTF_133_2>(s, item, n);
    case 3: return DeliverItem<S_NTF_133_3>(s, item, n);
    case 4: return DeliverItem<S_NTF_133_4>(s, item, n);
    case 5: return DeliverItem<S_NTF_133_5>(s, item, n);
    case 6: return DeliverItem<S_NTF_133_6>(s, item, n);
    case 7: return DeliverItem<S_NTF_133_7>(s, item, n);
    case 8: return DeliverItem<S_NTF_133_8>(s, item, n);
    case 9: return DeliverItem<S_NTF_133_9>(s, item, n);
    case 10: return DeliverItem<S_NTF_133_10>(s, item, n);
    case 11: return DeliverItem<S_NTF_133_11>(s, item, n);
    case 12: return DeliverItem<S_NTF_133_12>(s, item, n);
    case 13: return DeliverItem<S_NTF_133_13>(s, item, n);
    case 14: return DeliverItem<S_NTF_133_14>(s, item, n);
    case 15: return DeliverItem<S_NTF_133_15>(s, item, n);
    case 16: return DeliverItem<S_NTF_133_16>(s, item, n);
    case 17: return DeliverItem<S_NTF_133_17>(s, item, n);
    case 18: return DeliverItem<S_NTF_133_18>(s, item, n);
    case 19: return DeliverItem<S_NTF_133_19>(s, item, n);
    case 20: return DeliverItem<S_NTF_133_20>(s, item, n);
    case 21: return DeliverItem<S_NTF_133_21>(s, item, n);
    case 22: return DeliverItem<S_NTF_133_22>(s, item, n);
    case 23: return DeliverItem<S_NTF_133_23>(s, item, n);
    case 24: return DeliverItem<S_NTF_133_24>(s, item, n);
    case 25: return DeliverItem<S_NTF_133_25>(s, item, n);
    case 26: return DeliverItem<S_NTF_133_26>(s, item, n);
    case 27: return DeliverItem<S_NTF_133_27>(s, item, n);
    case 28: return DeliverItem<S_NTF_133_28>(s, item, n);
    case 29: return DeliverItem<S_NTF_133_29>(s, item, n);
    case 30: return DeliverItem<S_NTF_133_30>(s, item, n);
    case 31: return DeliverItem<S_NTF_133_31>(s, item, n);
    case 32: return DeliverItem<S_NTF_133_32>(s, item, n);
    case 33: return DeliverItem<S_NTF_150_33>(s, item, n);
    case 34: return DeliverItem<S_NTF_150_34>(s, item, n);
    case 35: return DeliverItem<S_NTF_150_35>(s, item, n);
    case 36: return DeliverItem<S_NTF_150_36>(s, item, n);
    case 37: return DeliverItem<S_NTF_150_37>(s, item, n);
    case 38: return DeliverItem<S_NTF_150_38>(s, item, n);
    case 39: return DeliverItem<S_NTF_150_39>(s, item, n);
    case 40: return DeliverItem<S_NTF_150_40>(s, item, n);
    case 46: return DeliverItem<S_NTF_150_46>(s, item, n);
    case 47: return DeliverItem<S_NTF_150_47>(s, item, n);
    case 48: return DeliverItem<S_NTF_150_48>(s, item, n);
    case 49: return DeliverItem<S_NTF_150_49>(s, item, n);
    case 50: return DeliverItem<S_NTF_150_50>(s, item, n);
    case 51: return DeliverItem<S_NTF_143_51>(s, item, n);
    case 52: return DeliverItem<S_NTF_143_52>(s, item, n);
    case 53: return DeliverItem<S_NTF_143_53>(s, item, n);
    case 54: return DeliverItem<S_NTF_143_54>(s, item, n);
    case 55: return DeliverItem<S_NTF_143_55>(s, item, n);
    case 56: return DeliverItem<S_NTF_143_56>(s, item, n);
    case 57: return DeliverItem<S_NTF_143_57>(s, item, n);
    case 58: return DeliverItem<S_NTF_143_58>(s, item, n);
    case 59: return DeliverItem<S_NTF_143_59>(s, item, n);
    case 60: return DeliverItem<S_NTF_143_60>(s, item, n);
    case 61: return DeliverItem<S_NTF_143_61>(s, item, n);
    case 62: return DeliverItem<S_NTF_143_62>(s, item, n);
    case 63: return DeliverItem<S_NTF_143_63>(s, item, n);
    case 64: return DeliverItem<S_NTF_150_64>(s, item, n);
    case 65: return DeliverItem<S_NTF_150_65>(s, item, n);
    case 66: return DeliverCompactReply<S_RES_6_26>(s, item, n);
    case 67: return DeliverItem<S_NTF_153_2>(s, item, n);
    case 68: return DeliverItem<S_NTF_153_1>(s, item, n);
    case 69: return DeliverItem<S_NTF_129_33>(s, item, n);
    case 70: return DeliverCompactReply<S_RES_6_48>(s, item, n);
    case 71: return DeliverItem<S_NTF_143_71>(s, item, n);
    case 72: return DeliverItem<S_NTF_150_72>(s, item, n);
    case 73: return DeliverItem<S_NTF_150_73>(s, item, n);
    case 74: return DeliverItem<S_NTF_150_74>(s, item, n);
    default: return -1;   // 0, 41 to 45 and 75 and above
    }
}

} // namespace

bool IsPackedItemCode(uint8_t code)
{
    return code >= 1 && code <= 74 && !(code >= 41 && code <= 45);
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
        if (!IsPackedItemCode(data[position]))
            return -1;
        const int itemLength = DeliverPackedItem(*this, data + position, length - position);
        if (itemLength < 1)
            return -1;
        position += itemLength;
    }
    return 0;
}
