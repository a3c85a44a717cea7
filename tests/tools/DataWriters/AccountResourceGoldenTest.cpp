// Golden image of the account resource (file 0x0403000A before packing), written by hand, made
// byte for byte by the writer and read back by the account data.
#include "GoldenRecords.h"

#include "Client/GameState/AccountData.h"
#include "tools/DataWriters/AccountResourceWriter.h"

namespace CALYXO_TEST_FILE {

using golden::Bytes;
using golden::SameBytes;

namespace {

const Bytes kAccountResource = {
    'S', 'A', 'M', 'P', 'L', 'E', 0x00,   // +0 account text and its zero byte
    0x02, 0x00, 0x00, 0x00,               // +7 count 2
    0x4A, 0x00,                           // +11 'H' (0x48) XOR 2
    0x6A, 0x00,                           // +13 'i' (0x69) XOR 3
};

} // namespace

TEST(AccountResourceGolden, MatchesTheHandMadeImageAndReadsBack)
{
    EXPECT_TRUE(SameBytes(kAccountResource, tools::WriteAccountResource("SAMPLE", u"Hi")));
    CAccountData data;
    ASSERT_EQ(data.LoadFromBytes(kAccountResource.data(), static_cast<uint32_t>(kAccountResource.size()), "abc", 7), 1);
    EXPECT_EQ(data.GetAccountText(), "SAMPLE");
    EXPECT_EQ(data.GetDisplayText(), L"Hi");
}

}  // namespace CALYXO_TEST_FILE
