#pragma once
// The head of every protocol record and the in-memory field kinds the records are made of.
// Records are plain, trivially copyable structures: they are zero-filled before use, so no
// uninitialised byte can reach the wire and a field the wire does not carry reads as 0.
#include <cstdint>
#include <type_traits>

// Result codes of the record codec (the field operations' own codes come through unchanged).
enum : int
{
    MSG_OK = 0,
    MSG_E_SPACE = -2,        // does not fit / record ends inside a field / count above capacity
    MSG_E_NEGATIVE = -6,     // negative byte or element count on encoding
    MSG_E_NULL = -7,         // null or empty buffer
};

struct S_MSG_HEADER
{
    uint8_t category;   // +0
    uint8_t id;         // +1
    uint16_t serial;    // +2 requests and replies (int16 on the wire)
    int16_t status;     // +4 replies; 1 means success
};
static_assert(sizeof(S_MSG_HEADER) == 6, "record header is six bytes in memory");

enum class ERecordFamily : uint8_t
{
    Request,
    Reply,
    Notice,
};

// Bases that fix a record type's family and (category, id). A record lists its fields in wire
// order in a member template Fields(V&), which drives encoding, decoding and sizing alike.
template <uint8_t C, uint8_t I>
struct S_REQUEST_BASE : S_MSG_HEADER
{
    static constexpr ERecordFamily kFamily = ERecordFamily::Request;
    static constexpr uint8_t kCategory = C;
    static constexpr uint8_t kId = I;
};

template <uint8_t C, uint8_t I>
struct S_REPLY_BASE : S_MSG_HEADER
{
    static constexpr ERecordFamily kFamily = ERecordFamily::Reply;
    static constexpr uint8_t kCategory = C;
    static constexpr uint8_t kId = I;
};

template <uint8_t C, uint8_t I>
struct S_NOTICE_BASE : S_MSG_HEADER
{
    static constexpr ERecordFamily kFamily = ERecordFamily::Notice;
    static constexpr uint8_t kCategory = C;
    static constexpr uint8_t kId = I;
};

// int64 on the wire (high word first); in memory two words, low word first.
struct S_INT64
{
    uint32_t low;    // +0
    uint32_t high;   // +4
};
static_assert(sizeof(S_INT64) == 8, "two 32-bit words");

// utf8(n): the UTF-8 bytes, a terminating zero, and the length before the first zero.
template <int N>
struct S_UTF8
{
    static constexpr int kCapacity = N;
    int32_t length;
    char text[N + 1];
};

// bytes(n): a byte string of at most n bytes.
template <int N>
struct S_BYTES
{
    static constexpr int kCapacity = N;
    int32_t length;
    uint8_t data[N];
};

// int16[n] and int32[n]: count-prefixed arrays of at most n elements.
template <int N>
struct S_I16_ARRAY
{
    static constexpr int kCapacity = N;
    int32_t count;
    int16_t values[N];
};

template <int N>
struct S_I32_ARRAY
{
    static constexpr int kCapacity = N;
    int32_t count;
    int32_t values[N];
};
