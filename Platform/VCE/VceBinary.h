#pragma once
// Field pack and unpack of the network kit: big-endian integers, count-prefixed byte strings and
// arrays. Every push gets (buffer, position, buffer size, value) and returns the position after the
// field; every pop gets (data, length, position, destination) and returns the position after the
// field. A negative result is an error code and nothing has been written.
#include <cstdint>

enum : int
{
    VCE_BIN_OK = 0,
    VCE_BIN_E_SPACE = -2,         // push: no room; pop: record ends inside a field or count above capacity
    VCE_BIN_E_NEGATIVE = -6,      // push: negative byte or element count
    VCE_BIN_E_NULL = -7,          // codec's own code for a null or empty buffer (never produced here)
    VCE_BIN_E_BADPREFIX = -26,    // pop: count prefix 0xFF or a 64-bit count with a high word
    VCE_BIN_E_SHORT = -46,        // pop: prefix cut short or counted data past the end
};

int vce_binary_push_i1(uint8_t* buf, int pos, int size, int value);
int vce_binary_push_i2(uint8_t* buf, int pos, int size, int value);
int vce_binary_push_i4(uint8_t* buf, int pos, int size, uint32_t value);
int vce_binary_push_i8(uint8_t* buf, int pos, int size, uint32_t low, uint32_t high);
int vce_binary_push_bytes(uint8_t* buf, int pos, int size, const void* src, int count);
int vce_binary_push_i2_array(uint8_t* buf, int pos, int size, const int16_t* values, int count);
int vce_binary_push_i4_array(uint8_t* buf, int pos, int size, const int32_t* values, int count);

int vce_binary_pop_i1(const uint8_t* data, int len, int pos, uint8_t* dest);
int vce_binary_pop_i2(const uint8_t* data, int len, int pos, uint16_t* dest);
int vce_binary_pop_i4(const uint8_t* data, int len, int pos, uint32_t* dest);
// dest[0] receives the low word, dest[1] the high word.
int vce_binary_pop_i8(const uint8_t* data, int len, int pos, uint32_t* dest);
// capacity: in bytes / elements on entry, the received count on success.
int vce_binary_pop_bytes(const uint8_t* data, int len, int pos, void* dest, int* capacity);
int vce_binary_pop_i2_array(const uint8_t* data, int len, int pos, int16_t* dest, int* capacity);
int vce_binary_pop_i4_array(const uint8_t* data, int len, int pos, int32_t* dest, int* capacity);

// Number of bytes the count prefix of a count takes (1 or 5).
int vce_binary_count_prefix_size(uint32_t count);
