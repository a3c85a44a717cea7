/*
 * Tests the table cipher from its parts, the block permutation, word mask and checksum, up to
 * sealing and opening whole byte runs. A caller sizes the output with TableCipherSealedSize before
 * sealing; opening takes the output capacity in its size argument and returns the data length
 * there. The nonce counter outlives a single call, so a test that depends on its value sets it
 * first.
 */
#include "Client/Data/Formats/TableCipher.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

std::vector<uint8_t> Seal(const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> out(TableCipherSealedSize(static_cast<uint32_t>(data.size())));
    TableCipherSeal(out.data(), data.data(), static_cast<uint32_t>(data.size()));
    return out;
}

TEST(TableCipher, BlockPermutationIsInvertedByTheDecryptBlock)
{
    const uint32_t samples[][2] = {{0, 0}, {1, 0}, {0xFFFFFFFF, 0xFFFFFFFF}, {0x12345678, 0x9ABCDEF0}};
    for (const auto& s : samples) {
        uint32_t a = s[0], b = s[1];
        TableCipherEncryptBlock(a, b);
        // At least one word must change, even for an all-zero block, so a permutation that does
        // nothing cannot pass the round trip.
        EXPECT_FALSE(a == s[0] && b == s[1]);
        TableCipherDecryptBlock(a, b);
        EXPECT_EQ(s[0], a);
        EXPECT_EQ(s[1], b);
    }
}

TEST(TableCipher, WordMaskIsInvertedByUnmask)
{
    for (uint32_t v : {0u, 1u, 0x80000000u, 0xDEADBEEFu})
        EXPECT_EQ(v, TableCipherUnmaskWord(TableCipherMaskWord(v, 77, 0x1234), 77, 0x1234));
}

TEST(TableCipher, ChecksumPacksTheTailFromTheLowestByte)
{
    const uint8_t abc[] = {0x61, 0x62, 0x63};
    EXPECT_EQ(0x00636261u, TableCipherChecksum(abc, 3));
    // A null pointer is allowed with length 0, so nothing may be read in that case.
    EXPECT_EQ(0u, TableCipherChecksum(nullptr, 0));
    const uint8_t five[] = {1, 2, 3, 4, 5};
    // The first four bytes form one word and the fifth starts another at its lowest byte; the two
    // are joined by XOR, giving 0x04030204.
    EXPECT_EQ(0x04030201u ^ 0x05u, TableCipherChecksum(five, 5));
}

TEST(TableCipher, SealedSizesFollowTheWordCount)
{
    // A seal costs 16 bytes plus 4 for each started word of data: five bytes need two words, so 16
    // + 8 = 24.
    EXPECT_EQ(16u, Seal({}).size());
    EXPECT_EQ(24u, Seal({1, 2, 3, 4, 5}).size());
    EXPECT_EQ(20u, Seal({1, 2, 3, 4}).size());
}

TEST(TableCipher, OpensWhatItSealedForEveryTailLength)
{
    TableCipherSetCounter(0, 0);
    // Lengths 0 to 10 cover empty data and every remainder of a 4-byte word, with up to two full
    // words before it.
    for (uint32_t n = 0; n < 11; ++n) {
        std::vector<uint8_t> data(n);
        for (uint32_t i = 0; i < n; ++i)
            data[i] = static_cast<uint8_t>(0xA0 + i);
        const std::vector<uint8_t> sealed = Seal(data);
        std::vector<uint8_t> out(16, 0xEE);
        uint32_t size = static_cast<uint32_t>(out.size());
        ASSERT_TRUE(TableCipherOpen(sealed.data(), sealed.size(), out.data(), size)) << n;
        EXPECT_EQ(n, size);
        EXPECT_TRUE(std::equal(data.begin(), data.end(), out.begin()));
    }
}

TEST(TableCipher, RefusesACapacityOneByteTooSmallWithoutWriting)
{
    const std::vector<uint8_t> sealed = Seal({1, 2, 3, 4, 5});
    std::vector<uint8_t> out(8, 0xEE);
    // The claimed capacity is 4 although the vector has 8 bytes, so a write inside or just past
    // the capacity would show as a changed 0xEE.
    uint32_t size = 4;
    EXPECT_FALSE(TableCipherOpen(sealed.data(), sealed.size(), out.data(), size));
    EXPECT_EQ(4u, size);
    for (uint8_t b : out)
        EXPECT_EQ(0xEE, b);
}

TEST(TableCipher, RefusesInputShorterThanItsClaimedLength)
{
    const std::vector<uint8_t> sealed = Seal({1, 2, 3, 4, 5});
    uint8_t out[16];
    // 0 and 15 are below the fixed 16 bytes. 16 would be a whole seal of empty data, but this one
    // claims five bytes and needs 24.
    for (size_t len : {size_t(0), size_t(15), size_t(16), sealed.size() - 1}) {
        uint32_t size = sizeof(out);
        EXPECT_FALSE(TableCipherOpen(sealed.data(), len, out, size)) << len;
    }
}

TEST(TableCipher, AnyFlippedBitIsDetected)
{
    const std::vector<uint8_t> data = {'h', 'e', 'l', 'l', 'o', '!', '?'};
    const std::vector<uint8_t> sealed = Seal(data);
    int accepted = 0;
    // Seven data bytes make a 24-byte seal, so 192 single-bit changes are tried, including those
    // in the padding byte of the last word.
    for (size_t bit = 0; bit < sealed.size() * 8; ++bit) {
        std::vector<uint8_t> bad = sealed;
        bad[bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
        uint8_t out[64];
        uint32_t size = sizeof(out);
        if (TableCipherOpen(bad.data(), bad.size(), out, size))
            ++accepted;
    }
    EXPECT_EQ(0, accepted);
}

TEST(TableCipher, TwoSealsOfTheSameBytesDiffer)
{
    const std::vector<uint8_t> a = Seal({9, 9, 9});
    const std::vector<uint8_t> b = Seal({9, 9, 9});
    EXPECT_NE(0, std::memcmp(a.data(), b.data(), 8));
}

TEST(TableCipher, CounterCarriesIntoTheHighWord)
{
    TableCipherSetCounter(0xFFFFFFFF, 0);
    uint32_t lo, hi;
    TableCipherNextNonce(lo, hi);
    // Decrypting a nonce gives back the counter it was made from. The first one shows the value
    // that was set, so the counter advances after use, and the second shows the carry.
    uint32_t a = lo, b = hi;
    TableCipherDecryptBlock(a, b);
    EXPECT_EQ(0xFFFFFFFFu, a);
    EXPECT_EQ(0u, b);
    TableCipherNextNonce(lo, hi);
    TableCipherDecryptBlock(lo, hi);
    EXPECT_EQ(0u, lo);
    EXPECT_EQ(1u, hi);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
