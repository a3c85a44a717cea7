#pragma once
// The record codec: three visitors walk a record's field list (its Fields member template) to
// encode, decode or size it, so each record type is declared once. The first failing field ends
// the walk; its code is the result. Conditional layouts are written in the field list itself with
// plain if statements on fields already walked, and More() for fields present only while bytes
// remain in a received record.
#include "Client/Net/Messages/MsgHeader.h"
#include "Platform/VCE/VceBinary.h"

#include <cstring>
#include <type_traits>

class CFieldEncoder
{
public:
    CFieldEncoder(uint8_t* buffer, int size, int position) : m_pBuf(buffer), m_nSize(size), m_nPos(position) {}

    int Result() const { return m_nPos; }
    bool Failed() const { return m_nPos < 0; }
    static constexpr bool kDecoding = false;
    bool More() const { return true; }

    void U8(uint8_t& v) { Step(vce_binary_push_i1(m_pBuf, m_nPos, m_nSize, v)); }
    void I8(int8_t& v) { Step(vce_binary_push_i1(m_pBuf, m_nPos, m_nSize, v)); }
    void I16(int16_t& v) { Step(vce_binary_push_i2(m_pBuf, m_nPos, m_nSize, v)); }
    void U16(uint16_t& v) { Step(vce_binary_push_i2(m_pBuf, m_nPos, m_nSize, v)); }
    void I32(int32_t& v) { Step(vce_binary_push_i4(m_pBuf, m_nPos, m_nSize, static_cast<uint32_t>(v))); }
    void U32(uint32_t& v) { Step(vce_binary_push_i4(m_pBuf, m_nPos, m_nSize, v)); }
    void I64(S_INT64& v) { Step(vce_binary_push_i8(m_pBuf, m_nPos, m_nSize, v.low, v.high)); }

    template <int N>
    void Text(S_UTF8<N>& t)
    {
        if (Failed())
            return;
        if (t.length < 1) {
            Step(vce_binary_push_i1(m_pBuf, m_nPos, m_nSize, 0));
            return;
        }
        const int n = static_cast<int>(strnlen(t.text, N));
        Step(vce_binary_push_bytes(m_pBuf, m_nPos, m_nSize, t.text, n));
    }

    template <int N>
    void Bytes(S_BYTES<N>& b)
    {
        if (Failed())
            return;
        if (b.length > N) {
            m_nPos = MSG_E_SPACE;   // a stored length beyond the buffer is never read past
            return;
        }
        Step(vce_binary_push_bytes(m_pBuf, m_nPos, m_nSize, b.data, b.length));
    }

    template <int N>
    void Array16(S_I16_ARRAY<N>& a)
    {
        if (Failed())
            return;
        if (a.count > N) {
            m_nPos = MSG_E_SPACE;
            return;
        }
        Step(vce_binary_push_i2_array(m_pBuf, m_nPos, m_nSize, a.values, a.count));
    }

    template <int N>
    void Array32(S_I32_ARRAY<N>& a)
    {
        if (Failed())
            return;
        if (a.count > N) {
            m_nPos = MSG_E_SPACE;
            return;
        }
        Step(vce_binary_push_i4_array(m_pBuf, m_nPos, m_nSize, a.values, a.count));
    }

    // A repeated group: its count field (written with the count's own type) and each entry.
    template <class Count, class Entry, int N, class Each>
    void Group(Count& count, Entry (&entries)[N], Each each)
    {
        WriteCount(count);
        if (Failed())
            return;
        if (count < 0 || count > N) {
            m_nPos = MSG_E_SPACE;
            return;
        }
        for (int i = 0; i < static_cast<int>(count) && !Failed(); ++i)
            each(*this, entries[i]);
    }

    // A group of which only the first N entries are kept when more arrive: on the way out it is
    // an ordinary group of at most N entries.
    template <class Count, class Entry, int N, class Each>
    void GroupKeepingFirst(Count& count, Entry (&entries)[N], Each each)
    {
        Group(count, entries, each);
    }

private:
    void Step(int r)
    {
        if (!Failed())
            m_nPos = r;
    }
    void WriteCount(uint8_t& c) { U8(c); }
    void WriteCount(int8_t& c) { I8(c); }
    void WriteCount(int16_t& c) { I16(c); }
    void WriteCount(uint16_t& c) { U16(c); }
    void WriteCount(int32_t& c) { I32(c); }

    uint8_t* m_pBuf;
    int m_nSize;
    int m_nPos;
};

class CFieldDecoder
{
public:
    CFieldDecoder(const uint8_t* data, int length, int position) : m_pData(data), m_nLen(length), m_nPos(position) {}

    int Result() const { return m_nPos; }
    bool Failed() const { return m_nPos < 0; }
    static constexpr bool kDecoding = true;
    bool More() const { return !Failed() && m_nPos < m_nLen; }

    void U8(uint8_t& v) { Pop1(&v); }
    void I8(int8_t& v) { Pop1(reinterpret_cast<uint8_t*>(&v)); }
    void I16(int16_t& v) { Pop2(reinterpret_cast<uint16_t*>(&v)); }
    void U16(uint16_t& v) { Pop2(&v); }
    void I32(int32_t& v) { Pop4(reinterpret_cast<uint32_t*>(&v)); }
    void U32(uint32_t& v) { Pop4(&v); }
    void I64(S_INT64& v)
    {
        if (Failed())
            return;
        uint32_t w[2];
        const int r = vce_binary_pop_i8(m_pData, m_nLen, m_nPos, w);
        if (r >= 0) {
            v.low = w[0];
            v.high = w[1];
        }
        m_nPos = r;
    }

    template <int N>
    void Text(S_UTF8<N>& t)
    {
        if (Failed())
            return;
        char tmp[N + 1];
        int cap = N;
        const int r = vce_binary_pop_bytes(m_pData, m_nLen, m_nPos, tmp, &cap);
        m_nPos = r;
        if (r < 0)
            return;   // the record keeps its earlier text
        std::memcpy(t.text, tmp, static_cast<size_t>(cap));
        t.text[cap] = 0;
        t.length = static_cast<int32_t>(strnlen(t.text, static_cast<size_t>(cap)));
    }

    template <int N>
    void Bytes(S_BYTES<N>& b) { PopCounted(vce_binary_pop_bytes, b.data, N, b.length); }

    template <int N>
    void Array16(S_I16_ARRAY<N>& a) { PopCounted(vce_binary_pop_i2_array, a.values, N, a.count); }

    template <int N>
    void Array32(S_I32_ARRAY<N>& a) { PopCounted(vce_binary_pop_i4_array, a.values, N, a.count); }

    // A received group count outside 0..capacity ends the decode with -2 before any entry is
    // read, and the count field is left at 0 (the entries read), so nothing that walks the record
    // later can go past its array.
    template <class Count, class Entry, int N, class Each>
    void Group(Count& count, Entry (&entries)[N], Each each)
    {
        ReadCount(count);
        if (Failed())
            return;
        if (count < 0 || count > N) {
            count = 0;
            m_nPos = MSG_E_SPACE;
            return;
        }
        // The loop runs to the value just checked, not to the count field, which lives in the
        // same record the entries are decoded into, so the compiler sees the bound too.
        const int n = static_cast<int>(count);
        for (int i = 0; i < n && !Failed(); ++i)
            each(*this, entries[i]);
    }

    // A group of which the first N entries are kept: the entries past N are read and dropped,
    // so the record still comes whole, and the count field holds the entries kept. A negative
    // count ends the decode with -2 before any entry is read. Each dropped entry takes at least
    // one byte, so a huge count ends where the bytes do.
    template <class Count, class Entry, int N, class Each>
    void GroupKeepingFirst(Count& count, Entry (&entries)[N], Each each)
    {
        ReadCount(count);
        if (Failed())
            return;
        if (count < 0) {
            count = 0;
            m_nPos = MSG_E_SPACE;
            return;
        }
        const int64_t received = static_cast<int64_t>(count);
        const int kept = received > N ? N : static_cast<int>(received);
        count = static_cast<Count>(kept);
        for (int i = 0; i < kept && !Failed(); ++i)
            each(*this, entries[i]);
        for (int64_t i = kept; i < received && !Failed(); ++i) {
            Entry dropped;
            std::memset(static_cast<void*>(&dropped), 0, sizeof dropped);
            each(*this, dropped);
        }
    }

private:
    void Pop1(uint8_t* d)
    {
        if (!Failed())
            m_nPos = vce_binary_pop_i1(m_pData, m_nLen, m_nPos, d);
    }
    void Pop2(uint16_t* d)
    {
        if (!Failed())
            m_nPos = vce_binary_pop_i2(m_pData, m_nLen, m_nPos, d);
    }
    void Pop4(uint32_t* d)
    {
        if (!Failed())
            m_nPos = vce_binary_pop_i4(m_pData, m_nLen, m_nPos, d);
    }
    // A counted field of at most capacity values; the stored count is what came.
    template <class Pop, class Value, class Count>
    void PopCounted(Pop pop, Value* values, int capacity, Count& stored)
    {
        if (Failed())
            return;
        int cap = capacity;
        m_nPos = pop(m_pData, m_nLen, m_nPos, values, &cap);
        if (m_nPos >= 0)
            stored = static_cast<Count>(cap);
    }
    void ReadCount(uint8_t& c) { U8(c); }
    void ReadCount(int8_t& c) { I8(c); }
    void ReadCount(int16_t& c) { I16(c); }
    void ReadCount(uint16_t& c) { U16(c); }
    void ReadCount(int32_t& c) { I32(c); }

    const uint8_t* m_pData;
    int m_nLen;
    int m_nPos;
};

// Wire size of a record as it stands (the packed-run items' GetSize).
class CFieldSizer
{
public:
    int Result() const { return m_nSize; }
    bool Failed() const { return false; }
    static constexpr bool kDecoding = false;
    bool More() const { return true; }

    void U8(uint8_t&) { m_nSize += 1; }
    void I8(int8_t&) { m_nSize += 1; }
    void I16(int16_t&) { m_nSize += 2; }
    void U16(uint16_t&) { m_nSize += 2; }
    void I32(int32_t&) { m_nSize += 4; }
    void U32(uint32_t&) { m_nSize += 4; }
    void I64(S_INT64&) { m_nSize += 8; }

    template <int N>
    void Text(S_UTF8<N>& t)
    {
        const int n = t.length < 1 ? 0 : static_cast<int>(strnlen(t.text, N));
        m_nSize += n == 0 ? 1 : vce_binary_count_prefix_size(static_cast<uint32_t>(n)) + n;
    }
    template <int N>
    void Bytes(S_BYTES<N>& b) { Counted(b.length, 1, N); }
    template <int N>
    void Array16(S_I16_ARRAY<N>& a) { Counted(a.count, 2, N); }
    template <int N>
    void Array32(S_I32_ARRAY<N>& a) { Counted(a.count, 4, N); }

    template <class Count, class Entry, int N, class Each>
    void Group(Count& count, Entry (&entries)[N], Each each)
    {
        m_nSize += static_cast<int>(sizeof(Count));
        const int n = count < 0 ? 0 : (count > N ? N : static_cast<int>(count));
        for (int i = 0; i < n; ++i)
            each(*this, entries[i]);
    }

    template <class Count, class Entry, int N, class Each>
    void GroupKeepingFirst(Count& count, Entry (&entries)[N], Each each)
    {
        Group(count, entries, each);
    }

private:
    void Counted(int32_t count, int elem, int cap)
    {
        const int n = count < 0 ? 0 : (count > cap ? cap : count);
        m_nSize += vce_binary_count_prefix_size(static_cast<uint32_t>(n)) + n * elem;
    }
    int m_nSize = 0;
};

// Builds a record as its constructor would: zero-filled, with category, id, serial and status.
template <class R>
void ConstructRecord(R& rec, uint16_t serial = 0, int16_t status = 0)
{
    static_assert(std::is_trivially_copyable<R>::value, "records are plain data");
    // A record field named like a header field would take the header's values here and leave
    // the header's own at zero, so the record could never be dispatched.
    static_assert(std::is_same<decltype(&R::category), uint8_t S_MSG_HEADER::*>::value &&
                      std::is_same<decltype(&R::id), uint8_t S_MSG_HEADER::*>::value &&
                      std::is_same<decltype(&R::serial), uint16_t S_MSG_HEADER::*>::value &&
                      std::is_same<decltype(&R::status), int16_t S_MSG_HEADER::*>::value,
                  "a record field hides a header field");
    std::memset(static_cast<void*>(&rec), 0, sizeof(R));
    rec.category = R::kCategory;
    rec.id = R::kId;
    rec.serial = serial;
    rec.status = status;
}

// Encodes a request: header (category, id, serial) then the fields. 0 or a negative code; the out
// length receives the bytes written (or the code).
template <class R>
int EncodeRecord(R& rec, uint8_t* buffer, int size, int* outLength)
{
    static_assert(R::kFamily == ERecordFamily::Request, "only requests are encoded");
    if (!buffer || size < 1) {
        if (outLength)
            *outLength = MSG_E_NULL;
        return MSG_E_NULL;
    }
    CFieldEncoder enc(buffer, size, 0);
    uint8_t cat = R::kCategory;
    uint8_t id = rec.id;
    enc.U8(cat);
    enc.U8(id);
    enc.U16(rec.serial);
    if (!enc.Failed())
        rec.Fields(enc);
    if (outLength)
        *outLength = enc.Result();
    return enc.Failed() ? enc.Result() : MSG_OK;
}

// Decodes a reply or a notice from offset 2 (the constructor set category and id). A reply reads
// serial and status and stops at a status other than 1.
template <class R>
int DecodeRecord(R& rec, const uint8_t* data, int length)
{
    static_assert(R::kFamily != ERecordFamily::Request, "requests are not decoded");
    if (!data || length < 1)
        return MSG_E_NULL;
    CFieldDecoder dec(data, length, 2);
    if (R::kFamily == ERecordFamily::Reply) {
        dec.U16(rec.serial);
        dec.I16(rec.status);
        if (dec.Failed())
            return dec.Result();
        if (rec.status != 1)
            return MSG_OK;
    }
    rec.Fields(dec);
    return dec.Failed() ? dec.Result() : MSG_OK;
}

// Wire size of the record including its header.
template <class R>
int GetRecordSize(R& rec)
{
    CFieldSizer sizer;
    rec.Fields(sizer);
    const int head = R::kFamily == ERecordFamily::Request ? 4 : (R::kFamily == ERecordFamily::Reply ? 6 : 2);
    return head + sizer.Result();
}

// Fills a request's text field by the request rule: a string that fits the capacity is stored
// whole, a longer or missing one leaves the field empty (it goes out as the single byte 0).
template <int N>
void SetRequestText(S_UTF8<N>& field, const char* utf8)
{
    field.length = 0;
    field.text[0] = 0;
    if (!utf8)
        return;
    const size_t n = strnlen(utf8, N + 1);
    if (n > static_cast<size_t>(N))
        return;
    std::memcpy(field.text, utf8, n);
    field.text[n] = 0;
    field.length = static_cast<int32_t>(n);
}
