// Request senders of the dialog answers and the marker board (category 12).
#include "Client/Net/GameClientSocket.h"

#include "Client/Net/Messages/Category12.h"
#include "Shared/UString/UStringConvert.h"

#include <cstring>
#include <memory>
#include <new>

namespace {

// Builds category 12 request records and hands them to SendWithSerial12, whose result the senders
// return. Records start in ConstructRecord, which has to run before any field is filled;
// NewRequest pairs the two steps for records on the stack, and WithValue and WithValues build on
// it. Two senders allocate their record on the heap instead and return -1, with nothing sent, when
// that fails. Blocks and wide texts pass through helpers that check them against the field's
// capacity, so input that does not fit empties its field while the rest of the request still goes
// out.
template <class R>
R NewRequest()
{
    R record;
    ConstructRecord(record);
    return record;
}

// A block of at most the field's capacity is copied with its length; a longer or null one goes
// out with count 0.
template <int N>
void SetBlock(S_BYTES<N>& field, const uint8_t* block, int length)
{
    // Cleared before the checks, so a rejected block leaves a length of 0; the data bytes are not
    // touched in that case.
    field.length = 0;
    // A negative length has to be caught here, because the cast to size_t below would turn -1 into
    // a huge copy size. A length of exactly N is accepted.
    if (!block || length < 0 || length > N)
        return;
    std::memcpy(field.data, block, static_cast<size_t>(length));
    field.length = length;
}

// A UTF-16 text converted into a zeroed buffer of N bytes; a text whose UTF-8 form does not fit
// whole leaves the field empty.
template <int N>
void SetConvertedText(S_UTF8<N>& field, const wchar_t* text)
{
    // Emptied up front so that both early returns leave a valid empty text.
    field.length = 0;
    field.text[0] = 0;
    if (!text)
        return;
    // The call without a buffer only asks for the converted size. A result of N passes the next
    // test, while N + 1 drops the whole text rather than cutting it, possibly in the middle of a
    // character.
    const int needed = Utf16ToUtf8(nullptr, 0, text, -1);
    if (needed > N)
        return;
    // The extra byte leaves room for a zero after N bytes of text, and the zero fill makes the
    // buffer an empty string if the conversion writes nothing.
    char buffer[N + 1] = {};
    Utf16ToUtf8(buffer, N + 1, text, -1);
    SetRequestText(field, buffer);
}

} // namespace

int CGameClientSocket::Request_12_3(int16_t entryId)
{
    auto record = NewRequest<S_REQ_12_3>();
    record.value1 = entryId;
    return SendWithSerial12(record);
}

int CGameClientSocket::Request_12_8(int16_t entryId)
{
    auto record = NewRequest<S_REQ_12_8>();
    record.value1 = entryId;
    return SendWithSerial12(record);
}

int CGameClientSocket::Request_12_47(int16_t value)
{
    auto record = NewRequest<S_REQ_12_47>();
    record.value1 = value;
    return SendWithSerial12(record);
}

namespace {

// R is named by the caller and T is deduced from the argument, so one helper serves both the
// int32_t and the uint8_t senders.
template <class R, class T>
R WithValue(T value)
{
    R record = NewRequest<R>();
    record.value1 = value;
    return record;
}

template <class R, int N>
R WithValues(const int16_t (&values)[N])
{
    // N is deduced from the array or braced list, so a wrong number of values fails to compile:
    // {value1, value2} gives N = 2 and only suits a record whose kCount is 2.
    static_assert(R::kCount == N, "the request's value count");
    R record = NewRequest<R>();
    for (int i = 0; i < N; ++i)
        record.values[i] = values[i];
    return record;
}

} // namespace

int CGameClientSocket::Request_12_9(int32_t answer)
{
    auto record = WithValue<S_REQ_12_9>(answer);
    return SendWithSerial12(record);
}

int CGameClientSocket::Request_12_11(int32_t answer)
{
    auto record = WithValue<S_REQ_12_11>(answer);
    return SendWithSerial12(record);
}

int CGameClientSocket::Request_12_12(int32_t answer)
{
    auto record = WithValue<S_REQ_12_12>(answer);
    return SendWithSerial12(record);
}

int CGameClientSocket::Request_12_15(int32_t value)
{
    auto record = WithValue<S_REQ_12_15>(value);
    return SendWithSerial12(record);
}

int CGameClientSocket::Request_12_27(int32_t value)
{
    auto record = WithValue<S_REQ_12_27>(value);
    return SendWithSerial12(record);
}

int CGameClientSocket::Request_12_40(int32_t answer)
{
    auto record = WithValue<S_REQ_12_40>(answer);
    return SendWithSerial12(record);
}

int CGameClientSocket::Request_12_44(int32_t answer)
{
    auto record = WithValue<S_REQ_12_44>(answer);
    return SendWithSerial12(record);
}

int CGameClientSocket::Request_12_49(int32_t value)
{
    auto record = WithValue<S_REQ_12_49>(value);
    return SendWithSerial12(record);
}

int CGameClientSocket::Request_12_33(uint8_t value)
{
    auto record = WithValue<S_REQ_12_33>(value);
    return SendWithSerial12(record);
}

int CGameClientSocket::Request_12_50(uint8_t value)
{
    auto record = WithValue<S_REQ_12_50>(value);
    return SendWithSerial12(record);
}

int CGameClientSocket::Request_12_55(uint8_t value)
{
    auto record = WithValue<S_REQ_12_55>(value);
    return SendWithSerial12(record);
}

int CGameClientSocket::Request_12_10(const char* text)
{
    // 8 KB of record: built on the heap rather than on the caller's stack.
    std::unique_ptr<S_REQ_12_10> record(new (std::nothrow) S_REQ_12_10);
    // The nothrow form of new reports failure as null instead of an exception, which lets callers
    // see it as an ordinary -1.
    if (!record)
        return -1;
    ConstructRecord(*record);
    SetRequestText(record->answer, text);
    return SendWithSerial12(*record);
}

int CGameClientSocket::Request_12_19(int16_t value1, int16_t value2, int16_t value3)
{
    auto record = WithValues<S_REQ_12_19>({value1, value2, value3});
    return SendWithSerial12(record);
}

int CGameClientSocket::Request_12_20(int16_t value1, int16_t value2, int16_t value3)
{
    auto record = WithValues<S_REQ_12_20>({value1, value2, value3});
    return SendWithSerial12(record);
}

int CGameClientSocket::Request_12_21(int16_t value1, int16_t value2, int16_t value3)
{
    auto record = WithValues<S_REQ_12_21>({value1, value2, value3});
    return SendWithSerial12(record);
}

int CGameClientSocket::Request_12_22(int16_t value1, int16_t value2)
{
    auto record = WithValues<S_REQ_12_22>({value1, value2});
    return SendWithSerial12(record);
}

int CGameClientSocket::Request_12_23(const int16_t (&values)[5])
{
    // The parameter is a reference to an array, which keeps the extent 5 in its type; a plain
    // pointer would give WithValues no N to deduce.
    auto record = WithValues<S_REQ_12_23>(values);
    return SendWithSerial12(record);
}

int CGameClientSocket::Request_12_24(const int16_t (&values)[5])
{
    auto record = WithValues<S_REQ_12_24>(values);
    return SendWithSerial12(record);
}

int CGameClientSocket::Request_12_25(const int16_t (&values)[5])
{
    auto record = WithValues<S_REQ_12_25>(values);
    return SendWithSerial12(record);
}

int CGameClientSocket::Request_12_26(const int16_t (&values)[4])
{
    auto record = WithValues<S_REQ_12_26>(values);
    return SendWithSerial12(record);
}

int CGameClientSocket::Request_12_28()
{
    auto record = NewRequest<S_REQ_12_28>();
    return SendWithSerial12(record);
}

int CGameClientSocket::Request_12_29()
{
    auto record = NewRequest<S_REQ_12_29>();
    return SendWithSerial12(record);
}

int CGameClientSocket::Request_12_38()
{
    auto record = NewRequest<S_REQ_12_38>();
    return SendWithSerial12(record);
}

int CGameClientSocket::Request_12_41()
{
    auto record = NewRequest<S_REQ_12_41>();
    return SendWithSerial12(record);
}

int CGameClientSocket::Request_12_48()
{
    auto record = NewRequest<S_REQ_12_48>();
    return SendWithSerial12(record);
}

int CGameClientSocket::Request_12_31(uint8_t value1, int16_t value2, int16_t value3)
{
    auto record = NewRequest<S_REQ_12_31>();
    record.value1 = value1;
    record.value2 = value2;
    record.value3 = value3;
    return SendWithSerial12(record);
}

int CGameClientSocket::Request_12_35(uint8_t value1, int16_t value2, int16_t value3)
{
    auto record = NewRequest<S_REQ_12_35>();
    record.value1 = value1;
    record.value2 = value2;
    record.value3 = value3;
    return SendWithSerial12(record);
}

// The board's places in order, one entry per place that holds one; at most the board's 64.
int CGameClientSocket::Request_12_30(int16_t value1, const S_MARKER_BOARD_ITEM* items, int count)
{
    std::unique_ptr<S_REQ_12_30> record(new (std::nothrow) S_REQ_12_30);
    if (!record)
        return -1;
    ConstructRecord(*record);
    record->value1 = value1;
    // Null items or a count of zero or less give no places, and a count above the capacity is cut
    // to it. This bound also keeps the entries index below inside the array.
    const int places = items && count > 0 ? (count < kMarkerBoardCapacity ? count : kMarkerBoardCapacity) : 0;
    for (int i = 0; i < places; ++i) {
        const S_MARKER_BOARD_ITEM& item = items[i];
        // Unused places are skipped, so entries are packed: used, unused, used fills entries 0 and
        // 1 and leaves count at 2. An entry's index is therefore not its place on the board.
        if (!item.used)
            continue;
        // Takes the next free entry and advances count in one step, relying on count being 0 after
        // ConstructRecord.
        S_MARKER_ENTRY& e = record->entries[record->count++];
        e.entryId = item.entryId;
        // The casts narrow to 16 bits, so coordinates must lie within -32768 to 32767 to arrive
        // unchanged.
        e.x = static_cast<int16_t>(item.x);
        e.y = static_cast<int16_t>(item.y);
        e.kind = item.kind;
        // Links go out as the linked item's entryId, which stays meaningful after the packing
        // above. 0 stands for no link, and a non-null link must point to a live item.
        e.link1 = item.link1 ? item.link1->entryId : 0;
        e.link2 = item.link2 ? item.link2->entryId : 0;
        SetConvertedText(e.label, item.label);
        SetConvertedText(e.name, item.name);
    }
    return SendWithSerial12(*record);
}

// More positions than the board holds go out as an empty list rather than past the record's array.
int CGameClientSocket::Request_12_32(uint32_t count, const uint8_t* ids, const int16_t* xs, const int16_t* ys,
                                     uint8_t value1)
{
    auto record = NewRequest<S_REQ_12_32>();
    record.value1 = value1;
    // The list is all or nothing: 65 positions send none, whereas Request_12_30 cuts its list at
    // the capacity. The comparison is unsigned, so a -1 converted by a caller becomes a huge count
    // and is refused too. The request is sent with value1 either way.
    if (count <= static_cast<uint32_t>(kMarkerBoardCapacity) && ids && xs && ys) {
        record.count = static_cast<int32_t>(count);
        // The three arrays run in parallel and must each hold at least count elements.
        for (uint32_t i = 0; i < count; ++i)
            record.positions[i] = {ids[i], xs[i], ys[i]};
    }
    return SendWithSerial12(record);
}

int CGameClientSocket::Request_12_34(const uint8_t* block, int length)
{
    auto record = NewRequest<S_REQ_12_34>();
    // A refused block does not stop the request, and the return value does not reveal that it went
    // out empty.
    SetBlock(record.block, block, length);
    return SendWithSerial12(record);
}

int CGameClientSocket::Request_12_36(uint8_t entryId, uint8_t value2, const char* label, const char* name)
{
    auto record = NewRequest<S_REQ_12_36>();
    // The id is 8 bits wide here but 16 bits in Request_12_3, so a caller passing 256 would send
    // 0.
    record.entryId = entryId;
    record.value2 = value2;
    SetRequestText(record.label, label);
    SetRequestText(record.name, name);
    return SendWithSerial12(record);
}

int CGameClientSocket::Request_12_37(const uint8_t* block, int length, uint8_t value1, const char* label,
                                     const char* name)
{
    auto record = NewRequest<S_REQ_12_37>();
    // The block is checked on its own: if it is refused, value1 and both texts are still sent
    // beside an empty block.
    SetBlock(record.block, block, length);
    record.value1 = value1;
    SetRequestText(record.label, label);
    SetRequestText(record.name, name);
    return SendWithSerial12(record);
}
