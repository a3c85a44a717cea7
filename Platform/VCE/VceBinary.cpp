/*
 * Packs and unpacks the fields of a binary record: big-endian integers, and byte strings or
 * integer arrays led by a count prefix. Callers chain the calls by feeding the position one
 * returns into the next; a negative position is refused, so an error code passed on as a position
 * fails again. Pushes test the room for the whole field before its first byte goes out. The
 * counted pops share one checking routine and then only copy or convert elements. No state is kept
 * between calls.
 */
#include "Platform/VCE/VceBinary.h"

#include <cstring>

namespace {

// Room test done in 64 bits so that a position near INT_MAX cannot wrap.
bool Fits(int pos, int64_t need, int size)
{
    // A field may end exactly at size: position 10 with 4 bytes fits a size of 14 but not of 13.
    return pos >= 0 && size >= 0 && static_cast<int64_t>(pos) + need <= static_cast<int64_t>(size);
}

void PutU16(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}

void PutU32(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

uint32_t GetU32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// Writes the count prefix at buf + pos (room already checked); returns its size.
int PutPrefix(uint8_t* p, uint32_t count)
{
    // Counts up to 252 are their own prefix; larger ones take the marker 0xFD and four big-endian
    // bytes, so 300 (0x12C) goes out as FD 00 00 01 2C. The sizes must stay equal to
    // vce_binary_count_prefix_size, which the pushes use for their room test.
    if (count <= 252) {
        p[0] = static_cast<uint8_t>(count);
        return 1;
    }
    p[0] = 0xFD;
    PutU32(p + 1, count);
    return 5;
}

// Reads a count prefix. Returns the prefix size, or a negative code.
int GetPrefix(const uint8_t* data, int len, int pos, uint32_t* count)
{
    if (pos < 0 || pos >= len)
        return VCE_BIN_E_SHORT;
    const int left = len - pos;
    const uint8_t first = data[pos];
    if (first <= 252) {
        *count = first;
        return 1;
    }
    if (first == 0xFD) {
        if (left < 5)
            return VCE_BIN_E_SHORT;
        *count = GetU32(data + pos + 1);
        return 5;
    }
    // A 64-bit count is accepted only when its upper four bytes are zero, since counts are held in
    // 32 bits here. PutPrefix does not produce this form.
    if (first == 0xFE) {
        if (left < 9)
            return VCE_BIN_E_SHORT;
        if (GetU32(data + pos + 1) != 0)
            return VCE_BIN_E_BADPREFIX;
        *count = GetU32(data + pos + 5);
        return 9;
    }
    return VCE_BIN_E_BADPREFIX;
}

// Common body of the three counted pops: prefix, then room in the record, then capacity.
int PopCounted(const uint8_t* data, int len, int pos, int elemSize, uint32_t* count, int* capacity,
               int* dataPos)
{
    if (!data || !capacity)
        return VCE_BIN_E_SHORT;
    const int prefix = GetPrefix(data, len, pos, count);
    if (prefix < 0)
        return prefix;
    // A count of up to 4294967295 times an element size of 4 needs more than 32 bits; the product
    // is taken in 64 so that it cannot wrap to a small number that passes the room test.
    const int64_t bytes = static_cast<int64_t>(*count) * elemSize;
    if (static_cast<int64_t>(pos) + prefix + bytes > static_cast<int64_t>(len))
        return VCE_BIN_E_SHORT;
    // The negative test comes first because the cast would turn -1 into 4294967295 and let any
    // count through.
    if (*capacity < 0 || *count > static_cast<uint32_t>(*capacity))
        return VCE_BIN_E_SPACE;
    *dataPos = pos + prefix;
    return static_cast<int>(pos + prefix + bytes);
}

} // namespace

int vce_binary_count_prefix_size(uint32_t count)
{
    return count <= 252 ? 1 : 5;
}

int vce_binary_push_i1(uint8_t* buf, int pos, int size, int value)
{
    if (!buf || !Fits(pos, 1, size))
        return VCE_BIN_E_SPACE;
    buf[pos] = static_cast<uint8_t>(value);
    return pos + 1;
}

int vce_binary_push_i2(uint8_t* buf, int pos, int size, int value)
{
    if (!buf || !Fits(pos, 2, size))
        return VCE_BIN_E_SPACE;
    PutU16(buf + pos, static_cast<uint32_t>(value));
    return pos + 2;
}

int vce_binary_push_i4(uint8_t* buf, int pos, int size, uint32_t value)
{
    if (!buf || !Fits(pos, 4, size))
        return VCE_BIN_E_SPACE;
    PutU32(buf + pos, value);
    return pos + 4;
}

int vce_binary_push_i8(uint8_t* buf, int pos, int size, uint32_t low, uint32_t high)
{
    if (!buf || !Fits(pos, 8, size))
        return VCE_BIN_E_SPACE;
    // High word first makes the eight bytes one big-endian 64-bit number, although the arguments
    // come low word first.
    PutU32(buf + pos, high);
    PutU32(buf + pos + 4, low);
    return pos + 8;
}

int vce_binary_push_bytes(uint8_t* buf, int pos, int size, const void* src, int count)
{
    if (count < 0)
        return VCE_BIN_E_NEGATIVE;
    const int prefix = vce_binary_count_prefix_size(static_cast<uint32_t>(count));
    // A null source is allowed with a count of 0, which still writes a one-byte prefix.
    if (!buf || (count > 0 && !src) || !Fits(pos, int64_t(prefix) + count, size))
        return VCE_BIN_E_SPACE;
    const int p = pos + PutPrefix(buf + pos, static_cast<uint32_t>(count));
    if (count > 0)
        std::memcpy(buf + p, src, static_cast<size_t>(count));
    return p + count;
}

int vce_binary_push_i2_array(uint8_t* buf, int pos, int size, const int16_t* values, int count)
{
    if (count < 0)
        return VCE_BIN_E_NEGATIVE;
    const int prefix = vce_binary_count_prefix_size(static_cast<uint32_t>(count));
    if (!buf || (count > 0 && !values) || !Fits(pos, int64_t(prefix) + int64_t(count) * 2, size))
        return VCE_BIN_E_SPACE;
    int p = pos + PutPrefix(buf + pos, static_cast<uint32_t>(count));
    for (int i = 0; i < count; ++i, p += 2)
        PutU16(buf + p, static_cast<uint16_t>(values[i]));
    return p;
}

int vce_binary_push_i4_array(uint8_t* buf, int pos, int size, const int32_t* values, int count)
{
    if (count < 0)
        return VCE_BIN_E_NEGATIVE;
    const int prefix = vce_binary_count_prefix_size(static_cast<uint32_t>(count));
    if (!buf || (count > 0 && !values) || !Fits(pos, int64_t(prefix) + int64_t(count) * 4, size))
        return VCE_BIN_E_SPACE;
    int p = pos + PutPrefix(buf + pos, static_cast<uint32_t>(count));
    for (int i = 0; i < count; ++i, p += 4)
        PutU32(buf + p, static_cast<uint32_t>(values[i]));
    return p;
}

int vce_binary_pop_i1(const uint8_t* data, int len, int pos, uint8_t* dest)
{
    if (!data || pos < 0 || pos >= len)
        return VCE_BIN_E_SPACE;
    *dest = data[pos];
    return pos + 1;
}

int vce_binary_pop_i2(const uint8_t* data, int len, int pos, uint16_t* dest)
{
    // Subtracting from len avoids adding to a position near INT_MAX; with a len of 0 or 1 the
    // right side is negative and no position passes.
    if (!data || pos < 0 || pos > len - 2)
        return VCE_BIN_E_SPACE;
    *dest = static_cast<uint16_t>((data[pos] << 8) | data[pos + 1]);
    return pos + 2;
}

int vce_binary_pop_i4(const uint8_t* data, int len, int pos, uint32_t* dest)
{
    if (!data || pos < 0 || pos > len - 4)
        return VCE_BIN_E_SPACE;
    *dest = GetU32(data + pos);
    return pos + 4;
}

int vce_binary_pop_i8(const uint8_t* data, int len, int pos, uint32_t* dest)
{
    if (!data || pos < 0 || pos > len - 8)
        return VCE_BIN_E_SPACE;
    dest[1] = GetU32(data + pos);
    dest[0] = GetU32(data + pos + 4);
    return pos + 8;
}

int vce_binary_pop_bytes(const uint8_t* data, int len, int pos, void* dest, int* capacity)
{
    uint32_t count = 0;
    int at = 0;
    // at receives the index of the first data byte past the prefix. On failure dest and *capacity
    // are both left unchanged.
    const int end = PopCounted(data, len, pos, 1, &count, capacity, &at);
    if (end < 0)
        return end;
    if (count > 0)
        std::memcpy(dest, data + at, count);
    *capacity = static_cast<int>(count);
    return end;
}

int vce_binary_pop_i2_array(const uint8_t* data, int len, int pos, int16_t* dest, int* capacity)
{
    uint32_t count = 0;
    int at = 0;
    const int end = PopCounted(data, len, pos, 2, &count, capacity, &at);
    if (end < 0)
        return end;
    // PopCounted has checked that count elements fit both the record and the stated capacity, so
    // the loop needs no test of its own. Each value is rebuilt from single bytes because the data
    // need not be aligned; FF FE becomes -2.
    for (uint32_t i = 0; i < count; ++i, at += 2)
        dest[i] = static_cast<int16_t>((data[at] << 8) | data[at + 1]);
    *capacity = static_cast<int>(count);
    return end;
}

int vce_binary_pop_i4_array(const uint8_t* data, int len, int pos, int32_t* dest, int* capacity)
{
    uint32_t count = 0;
    int at = 0;
    const int end = PopCounted(data, len, pos, 4, &count, capacity, &at);
    if (end < 0)
        return end;
    for (uint32_t i = 0; i < count; ++i, at += 4)
        dest[i] = static_cast<int32_t>(GetU32(data + at));
    *capacity = static_cast<int>(count);
    return end;
}
