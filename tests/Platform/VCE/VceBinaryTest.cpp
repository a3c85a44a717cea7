// Field pack and unpack: golden bytes per field kind and every error code.
#include "Platform/VCE/VceBinary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

using Bytes = std::vector<uint8_t>;

// Copies n bytes into a vector so that a mismatch is printed byte by byte. The caller must make
// sure that n bytes are there.
Bytes Slice(const uint8_t* p, int n)
{
    return Bytes(p, p + n);
}

} // namespace

TEST(VceBinary, PushesIntegersBigEndian)
{
    uint8_t buf[16] = {};
    // Every push returns the position after its field, which is the start for the next. Only the
    // low byte of 0x1AB is stored, so 1 + 2 + 4 bytes end at 7.
    int pos = vce_binary_push_i1(buf, 0, sizeof buf, 0x1AB);
    pos = vce_binary_push_i2(buf, pos, sizeof buf, 0x1234);
    pos = vce_binary_push_i4(buf, pos, sizeof buf, 0xA1B2C3D4u);
    ASSERT_EQ(pos, 7);
    EXPECT_EQ(Slice(buf, 7), (Bytes{0xAB, 0x12, 0x34, 0xA1, 0xB2, 0xC3, 0xD4}));
}

TEST(VceBinary, PushesInt64HighWordFirst)
{
    uint8_t buf[8] = {};
    // The arguments are the low word, then the high word, but the high word comes first in the
    // bytes. Popping gives back the argument order, with the low word in words[0].
    ASSERT_EQ(vce_binary_push_i8(buf, 0, 8, 2, 1), 8);
    EXPECT_EQ(Slice(buf, 8), (Bytes{0, 0, 0, 1, 0, 0, 0, 2}));
    uint32_t words[2] = {};
    ASSERT_EQ(vce_binary_pop_i8(buf, 8, 0, words), 8);
    EXPECT_EQ(words[0], 2u);
    EXPECT_EQ(words[1], 1u);
}

TEST(VceBinary, PushFailsWithoutWritingWhenFieldDoesNotFit)
{
    uint8_t buf[10];
    // The filler shows up any byte that a refused push wrote after all.
    std::memset(buf, 0xEE, sizeof buf);
    EXPECT_EQ(vce_binary_push_i2(buf, 9, 10, 0x1234), -2);
    EXPECT_EQ(buf[9], 0xEE);
    EXPECT_EQ(vce_binary_push_i1(buf, 10, 10, 1), -2);
    EXPECT_EQ(vce_binary_push_i4(buf, 7, 10, 1), -2);
    EXPECT_EQ(vce_binary_push_i8(buf, 3, 10, 1, 1), -2);
    const uint8_t src[5] = {1, 2, 3, 4, 5};
    // Five bytes would fit exactly, but the count prefix needs a sixth. The prefix must not be
    // written either, which the check of buf[5] confirms.
    EXPECT_EQ(vce_binary_push_bytes(buf, 5, 10, src, 5), -2);
    EXPECT_EQ(buf[5], 0xEE);
}

TEST(VceBinary, CountPrefixUsesOneByteUpTo252AndFiveBytesAbove)
{
    struct Case { int count; Bytes prefix; };
    // 253 is the first count that needs the long form, since 0xFD as a first byte announces a
    // four-byte big-endian count. For 300 that is 0x0000012C.
    const Case cases[] = {
        {0, {0x00}},
        {1, {0x01}},
        {252, {0xFC}},
        {253, {0xFD, 0x00, 0x00, 0x00, 0xFD}},
        {300, {0xFD, 0x00, 0x00, 0x01, 0x2C}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> buf(400, 0);
        std::vector<uint8_t> src(static_cast<size_t>(c.count), 0x5A);
        const int end = vce_binary_push_bytes(buf.data(), 0, 400, src.data(), c.count);
        // The end position covers prefix and data: 252 ends at 253, while 253 ends at 258.
        ASSERT_EQ(end, static_cast<int>(c.prefix.size()) + c.count) << c.count;
        EXPECT_EQ(Slice(buf.data(), static_cast<int>(c.prefix.size())), c.prefix) << c.count;
    }
}

TEST(VceBinary, NegativeCountsAreRefused)
{
    uint8_t buf[16] = {};
    const int16_t a2[1] = {1};
    const int32_t a4[1] = {1};
    // A negative count has its own code, -6, apart from the -2 for lack of room.
    EXPECT_EQ(vce_binary_push_bytes(buf, 0, 16, buf, -1), -6);
    EXPECT_EQ(vce_binary_push_i2_array(buf, 0, 16, a2, -1), -6);
    EXPECT_EQ(vce_binary_push_i4_array(buf, 0, 16, a4, -1), -6);
}

TEST(VceBinary, ArraysRoundTrip)
{
    uint8_t buf[32] = {};
    const int16_t a2[3] = {1, -2, 0x1234};
    const int32_t a4[2] = {-1, 0x01020304};
    int pos = vce_binary_push_i2_array(buf, 0, 32, a2, 3);
    // The prefix counts elements, not bytes: 1 + 3 * 2 gives 7, and the second array adds 1 + 2 *
    // 4 to reach 16.
    ASSERT_EQ(pos, 7);
    EXPECT_EQ(Slice(buf, 7), (Bytes{3, 0x00, 0x01, 0xFF, 0xFE, 0x12, 0x34}));
    pos = vce_binary_push_i4_array(buf, pos, 32, a4, 2);
    ASSERT_EQ(pos, 16);
    EXPECT_EQ(Slice(buf + 7, 9), (Bytes{2, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4}));

    int16_t got2[3] = {};
    // Goes in as the room in the destination, in elements, and comes back as the number read.
    int cap2 = 3;
    int p = vce_binary_pop_i2_array(buf, pos, 0, got2, &cap2);
    ASSERT_EQ(p, 7);
    EXPECT_EQ(cap2, 3);
    EXPECT_EQ(got2[1], -2);
    EXPECT_EQ(got2[2], 0x1234);
    int32_t got4[2] = {};
    int cap4 = 2;
    ASSERT_EQ(vce_binary_pop_i4_array(buf, pos, p, got4, &cap4), 16);
    EXPECT_EQ(cap4, 2);
    EXPECT_EQ(got4[0], -1);
    EXPECT_EQ(got4[1], 0x01020304);
}

TEST(VceBinary, PopsFixedFieldsAndRefusesShortRecords)
{
    const uint8_t data[] = {0x81, 0x12, 0x34, 0x01, 0x02, 0x03, 0x04};
    uint8_t b = 0;
    uint16_t w = 0;
    uint32_t d = 0;
    EXPECT_EQ(vce_binary_pop_i1(data, 7, 0, &b), 1);
    EXPECT_EQ(b, 0x81);
    EXPECT_EQ(vce_binary_pop_i2(data, 7, 1, &w), 3);
    EXPECT_EQ(w, 0x1234);
    EXPECT_EQ(vce_binary_pop_i4(data, 7, 3, &d), 7);
    EXPECT_EQ(d, 0x01020304u);
    // Position 7 is the end of the record, so even one byte is too many. Fixed fields report a
    // short record as -2, where counted fields use -46.
    EXPECT_EQ(vce_binary_pop_i1(data, 7, 7, &b), -2);
    EXPECT_EQ(vce_binary_pop_i2(data, 7, 6, &w), -2);
    EXPECT_EQ(vce_binary_pop_i4(data, 7, 4, &d), -2);
    uint32_t q[2];
    EXPECT_EQ(vce_binary_pop_i8(data, 7, 0, q), -2);
}

// Each row: received bytes, capacity, expected result, expected count after success.
TEST(VceBinary, CountedPopResultsFollowPrefixThenRoomThenCapacity)
{
    struct Case { const char* what; Bytes data; int capacity; int result; };
    // The rows fix the order of the checks. A prefix of 0xFF or a non-zero high word gives -26; a
    // cut-off prefix or missing data gives -46; only then is the capacity compared, giving -2. In
    // the last row 9 bytes are announced, 1 is present and 2 would fit, and the answer is -46.
    const Case cases[] = {
        {"long prefix with small count", {0xFD, 0, 0, 0, 5, 1, 2, 3, 4, 5}, 8, 10},
        {"prefix 0xFF", {0xFF, 1, 2}, 8, -26},
        {"64-bit count with high word", {0xFE, 0, 0, 0, 1, 0, 0, 0, 0}, 8, -26},
        {"64-bit count with zero high word", {0xFE, 0, 0, 0, 0, 0, 0, 0, 2, 7, 8}, 8, 11},
        {"0xFD with three bytes", {0xFD, 0, 0, 0}, 8, -46},
        {"0xFE cut short", {0xFE, 0, 0, 0, 0, 0}, 8, -46},
        {"no prefix at all", {}, 8, -46},
        {"count 10 with 9 bytes", {10, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 20, -46},
        {"count above capacity", {3, 1, 2, 3}, 2, -2},
        {"short data wins over capacity", {9, 1}, 2, -46},
    };
    for (const Case& c : cases) {
        uint8_t dest[16];
        std::memset(dest, 0xEE, sizeof dest);
        // A fresh copy for each row, because a successful pop overwrites it with the count.
        int cap = c.capacity;
        const int r = vce_binary_pop_bytes(c.data.data(), static_cast<int>(c.data.size()), 0, dest, &cap);
        EXPECT_EQ(r, c.result) << c.what;
        // A failed pop must leave both the capacity and the destination as they were.
        if (r < 0) {
            EXPECT_EQ(cap, c.capacity) << c.what;
            EXPECT_EQ(dest[0], 0xEE) << c.what;
        }
    }
}

TEST(VceBinary, ReadsFiveByteCountAsFive)
{
    // The reader accepts the long form even for a count that the writer would put in one byte. The
    // field ends at 1 + 4 + 5 = 10.
    const uint8_t data[] = {0xFD, 0, 0, 0, 5, 'a', 'b', 'c', 'd', 'e'};
    char dest[8] = {};
    int cap = 8;
    ASSERT_EQ(vce_binary_pop_bytes(data, 10, 0, dest, &cap), 10);
    EXPECT_EQ(cap, 5);
    EXPECT_EQ(std::memcmp(dest, "abcde", 5), 0);
}

TEST(VceBinary, ArrayPopChecksElementBytesAgainstRecord)
{
    const uint8_t data[] = {2, 0, 1, 0};   // two int16 announced, three bytes present
    int16_t dest[4] = {};
    int cap = 4;
    EXPECT_EQ(vce_binary_pop_i2_array(data, 4, 0, dest, &cap), -46);
    const uint8_t big[] = {0xFD, 0x40, 0, 0, 0};  // a count whose byte size would overflow 32 bits
    // 0x40000000 elements of 4 bytes make 2^32, which wraps to 0 in 32 bits and would seem to fit.
    // The result is -46 although the capacity of 1 is exceeded too, because the record is checked
    // first.
    int32_t d4[1];
    cap = 1;
    EXPECT_EQ(vce_binary_pop_i4_array(big, 5, 0, d4, &cap), -46);
}

}  // namespace CALYXO_TEST_FILE
