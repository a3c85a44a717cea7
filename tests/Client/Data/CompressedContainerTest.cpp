/*
 * Builds containers with the writer tool, damages or relabels them, and checks what
 * InflateContainer returns and hands out. A container is a 12-byte header, with the unpacked size
 * at byte 4 and the packed size at byte 8, followed by a zlib stream. Errors found in the header
 * leave the buffer null, whereas errors in the stream come after the allocation and leave a buffer
 * that the caller must still release. For that reason the tests pass the buffer to
 * FreeContainerBuffer after failed inflations too.
 */
#include "Client/Data/CompressedContainer.h"
#include "Client/Data/Formats/DataFileFormat.h"
#include "tests/Client/Data/DataTestSupport.h"
#include "tools/DataWriters/DataFileWriters.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>

namespace CALYXO_TEST_FILE {

using tools::Bytes;

namespace {

struct SInflated {
    int result;
    void* buffer;
    std::uint32_t size;
};

SInflated Inflate(const Bytes& container, std::uint32_t limit = datafile::kMaxWholeFileSize,
                  const ContainerProgressFn& progress = {})
{
    // Preset to values that no expected result uses, so a result or size that was not written is
    // noticed. The caller owns the returned buffer.
    SInflated out{-100, nullptr, 0xDEADu};
    out.result = InflateContainer(container.data(), static_cast<std::uint32_t>(container.size()), &out.buffer,
                                  &out.size, limit, progress);
    return out;
}

void SetU32(Bytes& bytes, std::size_t at, std::uint32_t value)
{
    // The header words are stored low byte first: 20001, which is 0x4E21, is written as 21 4E 00
    // 00.
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

} // namespace

TEST(CompressedContainer, RoundTripGivesTheSameBytes)
{
    // One byte, exactly one inflate step of 8196 bytes, and a size that needs 13 steps with the
    // last one partly filled.
    for (std::size_t size : {std::size_t(1), std::size_t(8196), std::size_t(100000)}) {
        const Bytes original = datatest::Pattern(size, 9);
        Bytes container;
        ASSERT_TRUE(tools::BuildContainer(original.data(), original.size(), container));
        const SInflated r = Inflate(container);
        EXPECT_EQ(r.result, 0) << size;
        ASSERT_EQ(r.size, size);
        ASSERT_NE(r.buffer, nullptr);
        EXPECT_EQ(std::memcmp(r.buffer, original.data(), size), 0);
        EXPECT_EQ(FreeContainerBuffer(r.buffer), 0);
    }
}

TEST(CompressedContainer, EmptyFileInflatesToAnEmptyBuffer)
{
    Bytes container;
    ASSERT_TRUE(tools::BuildContainer(nullptr, 0, container));
    const SInflated r = Inflate(container);
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.size, 0u);
    // An empty file still gets a real buffer, so a null buffer marks a refusal and not a size of
    // zero. It has to be released like any other.
    EXPECT_NE(r.buffer, nullptr);
    EXPECT_EQ(FreeContainerBuffer(r.buffer), 0);
}

TEST(CompressedContainer, HeaderErrorsAllocateNothing)
{
    Bytes good;
    const Bytes original = datatest::Pattern(50, 1);
    ASSERT_TRUE(tools::BuildContainer(original.data(), original.size(), good));

    Bytes shortPacked = good;
    // The packed size is declared one byte smaller than what follows the header; the two must
    // match exactly.
    SetU32(shortPacked, 8, static_cast<std::uint32_t>(good.size() - 12 - 1));
    SInflated r = Inflate(shortPacked);
    EXPECT_EQ(r.result, 6);
    EXPECT_EQ(r.buffer, nullptr);

    Bytes badMagic = good;
    badMagic[3] = 0x1B;   // 4D 57 43 1B
    r = Inflate(badMagic);
    EXPECT_EQ(r.result, 3);
    EXPECT_EQ(r.buffer, nullptr);

    void* buffer = nullptr;
    std::uint32_t size = 0;
    EXPECT_EQ(InflateContainer(nullptr, 10, &buffer, &size, datafile::kMaxWholeFileSize), 6);
    EXPECT_EQ(InflateContainer(good.data(), 0, &buffer, &size, datafile::kMaxWholeFileSize), 6);
    // Eight bytes are fewer than the header's 12, so the size words must not be read at all.
    EXPECT_EQ(InflateContainer(good.data(), 8, &buffer, &size, datafile::kMaxWholeFileSize), 6);
    EXPECT_EQ(InflateContainer(good.data(), static_cast<std::uint32_t>(good.size()), nullptr, &size, datafile::kMaxWholeFileSize), 6);
    EXPECT_EQ(InflateContainer(good.data(), static_cast<std::uint32_t>(good.size()), &buffer, nullptr, datafile::kMaxWholeFileSize), 6);
}

TEST(CompressedContainer, DamagedStreamsFailAndStillHandOutTheBuffer)
{
    const Bytes original = datatest::Pattern(20000, 4);
    Bytes good;
    ASSERT_TRUE(tools::BuildContainer(original.data(), original.size(), good));

    struct SCase {
        const char* name;
        Bytes bytes;
        int expected;   // 1: any negative zlib code
    };
    std::vector<SCase> cases;
    {
        Bytes corrupt = good;
        // Byte 12 is the first one after the header, so the container's own checks pass and zlib
        // is the one to fail.
        corrupt[12] ^= 0xFF;   // zlib header
        cases.push_back({"corrupt header", corrupt, Z_DATA_ERROR});
    }
    {
        Bytes corrupt = good;
        // The checksum is the last thing read, so this fails only after all the data has been
        // unpacked.
        corrupt[corrupt.size() - 2] ^= 0xFF;   // Adler-32 trailer
        cases.push_back({"corrupt checksum", corrupt, Z_DATA_ERROR});
    }
    {
        Bytes truncated(good.begin(), good.end() - 100);
        // The packed size is lowered to match the shorter data. Otherwise the header check would
        // refuse it with 6 and the early end of the stream would not be tested.
        SetU32(truncated, 8, static_cast<std::uint32_t>(truncated.size() - 12));
        cases.push_back({"stream ends early", truncated, 1});
    }
    {
        Bytes declaredLarger = good;
        SetU32(declaredLarger, 4, 20001);
        cases.push_back({"fewer bytes than declared", declaredLarger, 1});
    }
    {
        Bytes declaredSmaller = good;
        // The stream still holds 20000 bytes, so output room runs out one byte before the stream
        // ends. This must count as an error and not as a shortened success.
        SetU32(declaredSmaller, 4, 19999);
        cases.push_back({"more bytes than declared", declaredSmaller, 1});
    }
    for (const SCase& c : cases) {
        const SInflated r = Inflate(c.bytes);
        if (c.expected == 1)
            EXPECT_LT(r.result, 0) << c.name;
        else
            EXPECT_EQ(r.result, c.expected) << c.name;
        EXPECT_NE(r.buffer, nullptr) << c.name;
        EXPECT_EQ(FreeContainerBuffer(r.buffer), 0) << c.name;
    }
}

TEST(CompressedContainer, FreeOfNullIsFine)
{
    EXPECT_EQ(FreeContainerBuffer(nullptr), 0);
}

TEST(CompressedContainer, UnpackedSizesBeyondTheLimitAreRefusedBeforeAllocating)
{
    const Bytes original = datatest::Pattern(1000, 3);
    Bytes good;
    ASSERT_TRUE(tools::BuildContainer(original.data(), original.size(), good));
    Bytes tiny;
    ASSERT_TRUE(tools::BuildContainer(nullptr, 0, tiny));   // a header and an 8-byte stream

    struct SCase {
        const char* name;
        const Bytes* container;
        std::uint32_t declared;   // unpacked size written into the header
        std::uint32_t limit;
        int expected;
    };
    // Deflate can't expand data by more than about 1032 to 1, so 8 packed bytes can't yield 8 *
    // 1032 + 1 = 8257. That row sets the limit to the maximum, so only the ratio check can refuse
    // it. The rows with 999 and 1000 show that the limit itself is still allowed.
    const SCase cases[] = {
        {"4 GB declared by a tiny file", &tiny, 0xFFFFFFFFu, 0xFFFFFFFFu, CONTAINER_NO_MEMORY},
        {"above the program's largest file", &good, datafile::kMaxWholeFileSize + 1, datafile::kMaxWholeFileSize,
         CONTAINER_NO_MEMORY},
        {"one byte above the caller's limit", &good, 1000, 999, CONTAINER_NO_MEMORY},
        {"more than the packed bytes can hold", &tiny, 8 * 1032 + 1, 0xFFFFFFFFu, CONTAINER_NO_MEMORY},
        {"exactly the caller's limit", &good, 1000, 1000, CONTAINER_OK},
    };
    for (const SCase& c : cases) {
        Bytes bytes = *c.container;
        SetU32(bytes, 4, c.declared);
        const SInflated r = Inflate(bytes, c.limit);
        EXPECT_EQ(r.result, c.expected) << c.name;
        if (c.expected == CONTAINER_OK) {
            ASSERT_EQ(r.size, original.size()) << c.name;
            EXPECT_EQ(std::memcmp(r.buffer, original.data(), original.size()), 0) << c.name;
        } else {
            EXPECT_EQ(r.buffer, nullptr) << c.name;
        }
        // Refused rows pass a null buffer here, which is accepted and gives 0 as well.
        EXPECT_EQ(FreeContainerBuffer(r.buffer), 0) << c.name;
    }
}

TEST(CompressedContainer, ProgressCallbackHearsEveryStepAndTheEnd)
{
    Bytes stored;
    const Bytes original = datatest::Pattern(40000, 2);   // random bytes barely compress
    ASSERT_TRUE(tools::BuildContainer(original.data(), original.size(), stored, 0));
    int calls = 0;
    const SInflated r = Inflate(stored, datafile::kMaxWholeFileSize, [&calls] { ++calls; });
    EXPECT_EQ(r.result, 0);
    // 40000 bytes in steps of 8196 take at least 5 steps, plus the closing call.
    EXPECT_GE(calls, 6);
    FreeContainerBuffer(r.buffer);
}

}  // namespace CALYXO_TEST_FILE
