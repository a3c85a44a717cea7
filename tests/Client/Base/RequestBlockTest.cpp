// The request parameter block: values go in and come back as every group of the router reads
// them, whatever the width of a word.
#include "Client/Base/RequestBlock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace CALYXO_TEST_FILE {

namespace {

// Copies the bit pattern, where a cast would convert the number: 1.5f gives 0x3FC00000, not 1.
uint32_t Bits(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

} // namespace

TEST(RequestBlock, ParametersFollowTheCountInTheOrderTheyAreAdded)
{
    static const wchar_t kName[] = L"Ulla";
    // Parameters are numbered from 1. AddWords appends one parameter for each value in its list,
    // so -3 and 0x1FE become 3 and 4, and the float becomes 5.
    const CRequestBlock block = CRequestBlock().AddWord(7).AddAddress(kName).AddWords({-3, 0x1FE}).AddFloat(1.5f);
    EXPECT_EQ(5, block.Count());
    EXPECT_EQ(7, block.Word(1));
    EXPECT_EQ(kName, block.Address<wchar_t>(2));
    EXPECT_EQ(-3, block.Word(3));
    EXPECT_EQ(0x1FE, block.Word(4));
    EXPECT_EQ(1.5f, block.Float(5));
}

TEST(RequestBlock, PartsOfAWordAreItsLowBits)
{
    // -3 is 0xFFFFFFFD as 32 bits, so its low byte is 0xFD and its low 16 bits are 0xFFFD, both
    // read without a sign.
    const struct {
        int32_t value;
        uint8_t lowByte;
        uint16_t low16;
    } cases[] = {{0x1FE, 0xFE, 0x1FE}, {-3, 0xFD, 0xFFFD}, {0x12345678, 0x78, 0x5678}, {0, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // The byte at offset 8 of a 32-bit block is the low byte of word 2.
        const CRequestBlock block = CRequestBlock().AddWords({1, c.value});
        EXPECT_EQ(c.value, block.Word(2));
        EXPECT_EQ(c.lowByte, block.LowByte(2));
        EXPECT_EQ(c.low16, block.Low16(2));
    }
}

TEST(RequestBlock, AFloatKeepsItsThirtyTwoBitPattern)
{
    for (float value : {1.5f, -2.0f, 0.0004f, 0.0f}) {
        SCOPED_TRACE(value);
        const CRequestBlock block = CRequestBlock().AddFloat(value);
        EXPECT_EQ(value, block.Float(1));
        // Word returns the stored bits of a float parameter and does not convert its value.
        EXPECT_EQ(Bits(value), static_cast<uint32_t>(block.Word(1)));
    }
}

// An address keeps all its bits, also where it does not fit 32 of them.
TEST(RequestBlock, AnAddressComesBackWhole)
{
    // The 64-bit value needs more than 32 bits, so a shortened address would differ. The pointer
    // is only compared, never dereferenced.
    const uintptr_t wide = sizeof(void*) == 8 ? static_cast<uintptr_t>(0x0000123456789AB0ull) : 0x89ABCDE0u;
    const void* address = reinterpret_cast<const void*>(wide);
    const CRequestBlock block = CRequestBlock().AddAddress(address);
    EXPECT_EQ(address, block.Address<void>(1));
    // Reading an address as a word gives its low 32 bits, 0x56789AB0 for the 64-bit value.
    EXPECT_EQ(static_cast<int32_t>(static_cast<uint32_t>(wide)), block.Word(1));
}

TEST(RequestBlock, AThirteenthParameterIsDroppedAndWordsOutsideTheBlockReadZero)
{
    CRequestBlock block;
    // Adds 10, 20 and so on up to 130; the last one finds the block full and is dropped, so word
    // 12 still holds 120.
    for (int32_t k = 1; k <= 13; ++k)
        block.AddWord(k * 10);
    EXPECT_EQ(CRequestBlock::kMaxParams, block.Count());
    EXPECT_EQ(120, block.Word(12));
    // 0 and 13 lie just outside the valid range of 1 to 12.
    for (int k : {0, 13, -1, 100}) {
        SCOPED_TRACE(k);
        EXPECT_EQ(0, block.Word(k));
        EXPECT_EQ(nullptr, block.Address<char>(k));
    }
}

TEST(RequestBlock, PayloadWordFourCarriesTheBlock)
{
    const CRequestBlock block = CRequestBlock().AddWord(5);
    // The payload words after the sub-id are 0, 0, 0, 1 and the block, which puts the block at
    // index 4. The message carries the block's address, so the block must outlive it.
    S_TASK_MESSAGE msg(kTaskRequestRouter, TASK_KIND_DATA, 3102, 0, 0, 0, 1, RequestBlockWord(&block));
    ASSERT_EQ(&block, RequestBlockOf(msg));
    EXPECT_EQ(5, RequestBlockOf(msg)->Word(1));
    // With no payload given there is no block, and the result is null.
    EXPECT_EQ(nullptr, RequestBlockOf(S_TASK_MESSAGE(kTaskRequestRouter, TASK_KIND_DATA, 3102)));
}

}  // namespace CALYXO_TEST_FILE
