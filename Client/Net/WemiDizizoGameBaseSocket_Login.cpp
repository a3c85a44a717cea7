// The login server's records (connection mode 1) and the third server's (mode 3): parsers that
// raise events 6 and 8 with their payload objects, and the senders.
#include "Client/Net/WemiDizizoGameBaseSocket.h"

#include "Client/Net/LoginRecords.h"
#include "Client/Net/Messages/RecordCodec.h"
#include "Client/Net/NetEventSink.h"
#include "Shared/UString/UStringConvert.h"

#include <cstring>
#include <vector>

namespace {

// The largest record built here is type 21 with 42 pairs: 1 + 4 + 42 x 12 = 509 bytes.
constexpr int kSendBuffer = 512;

// Takes the bytes as they are, with the length given, so the field needs no terminating zero and
// no code page conversion happens here.
CStringA NarrowText(const uint8_t* bytes, int length)
{
    return CStringA(reinterpret_cast<const char*>(bytes), length);
}

// The zeroed array ends the text and makes a length of 0 an empty string. UTF-8 never yields more
// UTF-16 units than it has bytes, so the capacity of a 64-byte field plus one is enough; a longer
// field type would need a larger array.
CStringW WideText(const uint8_t* bytes, int length)
{
    wchar_t text[S_BYTES<64>::kCapacity + 1] = {};
    if (length > 0)
        Utf8ToUtf16(text, S_BYTES<64>::kCapacity + 1, reinterpret_cast<const char*>(bytes), length);
    return CStringW(text);
}

} // namespace

// The first byte is the record type. The parsers get the whole record, type included, which is why
// their decoders start at offset 1. An empty record or an unknown type gives -1 and raises no
// event.
int CWemiDizizoGameBaseSocket::ParseLogin(const uint8_t* data, int length)
{
    if (!data || length < 1)
        return -1;
    switch (data[0]) {
    case 30: return ParseWorldEntry(data, length);
    case 31: return ParseWorldCount(data, length);
    case 32: return ParseWorldListEnd(data, length);
    case 34: return ParseLoginResult(data, length);
    case 38: return ParseLoginFlag(data, length);
    default: return -1;
    }
}

// The fields have no tags, so they must be decoded in exactly this order. value3 and value4 are
// read to move past them and are not put in the payload.
int CWemiDizizoGameBaseSocket::ParseWorldEntry(const uint8_t* data, int length)
{
    int16_t id = 0, value2 = 0, value5 = 0, value8 = 0, value9 = 0;
    int32_t value3 = 0;
    uint8_t value4 = 0, value6 = 0, value7 = 0;
    S_BYTES<64> name{};
    S_BYTES<64> text2{};
    S_BYTES<1024> value10{};
    CFieldDecoder dec(data, length, 1);
    dec.I16(id);
    dec.I16(value2);
    dec.I32(value3);
    dec.Bytes(name);
    dec.U8(value4);
    dec.Bytes(text2);
    dec.I16(value5);
    dec.U8(value7);
    dec.I16(value8);
    dec.Bytes(value10);
    // The required part is checked first, so the optional tail is looked for only after a complete
    // record body.
    if (dec.Failed())
        return dec.Result();
    // The tail is positional: value6 comes first, and value9 can only follow it. A record that
    // ends after value10 has neither.
    const bool hasValue6 = dec.More();
    if (hasValue6)
        dec.U8(value6);
    const bool hasValue9 = dec.More();
    if (hasValue9)
        dec.I16(value9);
    if (dec.Failed())
        return dec.Result();

    CWorldNotifyObj obj;
    S_WORLD_ENTRY& e = obj.entry;
    e.inUse = 1;
    // The decoder reads a signed word; the cast takes the id as unsigned before value6's default
    // is derived from it.
    e.id = static_cast<uint16_t>(id);
    e.value2 = value2;
    e.name = WideText(name.data, name.length);
    e.text2 = NarrowText(text2.data, text2.length);
    e.value5 = value5;
    // Without a value6 in the record, each id gets its own negative number: id 0 gives -1, id 5
    // gives -6.
    e.value6 = hasValue6 ? static_cast<int8_t>(value6) : -1 - static_cast<int32_t>(e.id);
    e.value7 = static_cast<int8_t>(value7);
    e.value8 = value8;
    e.value9 = hasValue9 ? value9 : 5000;
    // The payload is a local object, so whatever Deliver needs after it returns must be copied
    // during the call.
    Deliver(NET_EVENT_LOGIN_RECORD, 30, 0, 0, reinterpret_cast<intptr_t>(&obj));
    return 0;
}

// The count is a signed word, so the bytes FF FF read as -1 and are refused, while 0 and 1024 both
// pass.
int CWemiDizizoGameBaseSocket::ParseWorldCount(const uint8_t* data, int length)
{
    int16_t count = 0;
    CFieldDecoder dec(data, length, 1);
    dec.I16(count);
    if (dec.Failed())
        return dec.Result();
    // The count sizes the application's world list: a count it cannot hold is refused.
    if (count < 0 || count > kMaxWorlds)
        return -1;
    CWorldNotifyObj obj;
    obj.value = count;
    Deliver(NET_EVENT_LOGIN_RECORD, 31, 0, 0, reinterpret_cast<intptr_t>(&obj));
    return 0;
}

// The type byte is the whole message: further bytes are ignored and the event carries a null
// payload.
int CWemiDizizoGameBaseSocket::ParseWorldListEnd(const uint8_t*, int)
{
    Deliver(NET_EVENT_LOGIN_RECORD, 32, 0, 0, 0);
    return 0;
}

// Nothing is delivered unless all eight fields decode. The result code travels as the event's
// status argument, the rest in the payload object.
int CWemiDizizoGameBaseSocket::ParseLoginResult(const uint8_t* data, int length)
{
    int32_t value1 = 0, value2 = 0, result = 0;
    uint8_t value4 = 0, value5 = 0;
    // The 8 KB field lives on the heap to keep it off the stack, and the vector zeroes it, as the
    // braces do for the smaller fields.
    std::vector<uint8_t> block(sizeof(S_BYTES<8192>));
    auto& bytes = *reinterpret_cast<S_BYTES<8192>*>(block.data());
    S_BYTES<256> text1{};
    S_BYTES<259> text2{};
    CFieldDecoder dec(data, length, 1);
    dec.I32(value1);
    dec.I32(value2);
    dec.I32(result);
    dec.U8(value4);
    dec.U8(value5);
    dec.Bytes(bytes);
    dec.Bytes(text1);
    dec.Bytes(text2);
    if (dec.Failed())
        return dec.Result();
    CVersionNotifyObj obj;
    obj.value1 = value1;
    obj.value2 = value2;
    // Piece counts are bytes: taken as 0..255, never as negative sizes.
    obj.value4 = value4;
    obj.value5 = value5;
    // The array is sized before the copy so that GetData has room for it; an empty block skips the
    // copy.
    obj.data.SetSize(bytes.length);
    if (bytes.length > 0)
        std::memcpy(obj.data.GetData(), bytes.data, static_cast<size_t>(bytes.length));
    obj.text1 = NarrowText(text1.data, text1.length);
    obj.text2 = NarrowText(text2.data, text2.length);
    Deliver(NET_EVENT_LOGIN_RECORD, 34, 0, result, reinterpret_cast<intptr_t>(&obj));
    return 0;
}

int CWemiDizizoGameBaseSocket::ParseLoginFlag(const uint8_t* data, int length)
{
    uint8_t flag = 0;
    CFieldDecoder dec(data, length, 1);
    dec.U8(flag);
    if (dec.Failed())
        return dec.Result();
    // The payload is the address of the flag byte itself, not of a notify object, and is valid
    // only during the call.
    Deliver(NET_EVENT_LOGIN_RECORD, 38, 0, 0, reinterpret_cast<intptr_t>(&flag));
    return 0;
}

int CWemiDizizoGameBaseSocket::ParseMode3(const uint8_t* data, int length)
{
    int32_t value1 = 0;
    int32_t value2 = 0;
    switch (GetMode3Kind(data, length)) {
    case 10: {
        if (DecodeMode3Record10(value1, value2, data, length) < 0)
            return -1;
        // 0 and 1 change places and everything else becomes 2: a received 0 is delivered as 1, a 1
        // as 0, and a 7 or a -1 as 2.
        int32_t converted = value2 == 0 ? 1 : (value2 == 1 ? 0 : 2);
        Deliver(NET_EVENT_MODE3_RECORD, 10, 0, 0, reinterpret_cast<intptr_t>(&converted));
        return 0;
    }
    case 11:
        if (DecodeMode3Record11(value1, value2, data, length) < 0)
            return -1;
        // Only value2 reaches the application, as a pointer to this local.
        Deliver(NET_EVENT_MODE3_RECORD, 11, 0, 0, reinterpret_cast<intptr_t>(&value2));
        return 0;
    default:
        return -1;
    }
}

int CWemiDizizoGameBaseSocket::SendLoginRecord20(int32_t value1, int32_t value2)
{
    uint8_t buffer[kSendBuffer];
    CFieldEncoder enc(buffer, kSendBuffer, 0);
    uint8_t type = 20;
    enc.U8(type);
    enc.I32(value1);
    // A zero value2 is left out rather than sent as 0, so the record is 5 bytes long without it
    // and 9 with it.
    if (value2 != 0)
        enc.I32(value2);
    return enc.Failed() ? 0 : Send(buffer, enc.Result());
}

int CWemiDizizoGameBaseSocket::SendLoginRecord21(int32_t value, const S_LOGIN_PAIR* pairs, int count)
{
    // 1 + 4 + 12 x count bytes must fit the 512-byte buffer: at most 42 pairs.
    if (!pairs || count < 1 || count > 42)
        return 0;
    uint8_t buffer[kSendBuffer];
    CFieldEncoder enc(buffer, kSendBuffer, 0);
    uint8_t type = 21;
    enc.U8(type);
    int32_t n = count;
    enc.I32(n);
    // The same value is repeated in front of every pair, which makes 12 bytes per entry: two pairs
    // give 1 + 4 + 24 = 29 bytes.
    for (int i = 0; i < count; ++i) {
        int32_t v = value, first = pairs[i].first, second = pairs[i].second;
        enc.I32(v);
        enc.I32(first);
        enc.I32(second);
    }
    return enc.Failed() ? 0 : Send(buffer, enc.Result());
}

int CWemiDizizoGameBaseSocket::SendLoginRecord25(int32_t value)
{
    // Built by hand, highest byte first: value 258 becomes 25, 0, 0, 1, 2. The cast to unsigned
    // keeps the shifts well defined for negative values.
    uint8_t buffer[5] = {25, uint8_t(uint32_t(value) >> 24), uint8_t(uint32_t(value) >> 16),
                         uint8_t(uint32_t(value) >> 8), uint8_t(value)};
    return Send(buffer, 5);
}

int CWemiDizizoGameBaseSocket::SendMode3Record10(int32_t value1, int32_t value2)
{
    uint8_t buffer[kSendBuffer];
    const int n = EncodeMode3Record10(1, value1, value2, buffer, kSendBuffer);
    // A negative length means the encoder failed; it is turned into 0 here and never reaches Send
    // as a length.
    return n < 0 ? 0 : Send(buffer, n);
}

int CWemiDizizoGameBaseSocket::SendMode3Record11(int32_t value1, int32_t value2)
{
    uint8_t buffer[kSendBuffer];
    const int n = EncodeMode3Record11(1, value1, value2, buffer, kSendBuffer);
    return n < 0 ? 0 : Send(buffer, n);
}
