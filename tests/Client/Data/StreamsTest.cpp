/*
 * Checks the byte sources that share the qel2::IInputStream interface: a minimal source that falls
 * back on the interface defaults, the reference-counted CRefBuffer, the memory block stream and
 * the file stream. Most tests move a cursor with Skip or Read and then compare the returned counts
 * and bytes with a known pattern. The sources differ at the end of their data: CRefBuffer refuses
 * a read it cannot fill, while the others hand over what is left. Handles to one CRefBuffer block
 * share its cursor as well as its bytes, so a read through one handle moves the others.
 */
#include "Client/Data/Files/FileInputStream.h"
#include "Client/Data/Files/MemoryBlockInputStream.h"
#include "Client/Data/Files/RefBuffer.h"
#include "tests/Client/Data/DataTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>

namespace CALYXO_TEST_FILE {

namespace {

// A source that only implements ReadByte, so Skip and Read take the interface defaults.
class CByteSource : public qel2::IInputStream {
public:
    // The argument is how many bytes the source gives before it reports its end.
    explicit CByteSource(std::uint32_t left) : m_nLeft(left) {}
    // Returns 1 for a byte and 0 at the end, where out is left untouched. The count drops before
    // the byte is made, so a source of 3 gives 0xA2, 0xA1, 0xA0.
    int ReadByte(std::uint8_t* out) override
    {
        if (m_nLeft == 0)
            return 0;
        --m_nLeft;
        *out = static_cast<std::uint8_t>(0xA0 + m_nLeft);
        return 1;
    }
    std::uint32_t m_nLeft;
};

// Fills position i with i + 1, so a byte read back tells where the cursor stood; from position 255
// on the values wrap through 0. A failed allocation is reported with EXPECT because the ASSERT
// macros cannot be used in a function that returns a value.
CRefBuffer MakeBuffer(std::uint32_t size)
{
    CRefBuffer buffer;
    EXPECT_TRUE(buffer.Allocate(size));
    for (std::uint32_t i = 0; i < size; ++i)
        buffer.GetData()[i] = static_cast<std::uint8_t>(i + 1);
    return buffer;
}

} // namespace

TEST(InputStreamDefaults, SkipStopsAtFirstFailedByte)
{
    CByteSource source(2);
    // Five bytes are asked for and two exist, so the result is the number really skipped and not
    // the number requested.
    EXPECT_EQ(source.Skip(5), 2u);
    EXPECT_EQ(source.Skip(1), 0u);
}

TEST(InputStreamDefaults, ReadStoresAtOffsetAndStopsAtEnd)
{
    CByteSource source(3);
    std::uint8_t dest[6] = {};
    // The second argument is an offset into dest, not into the source. The three bytes land at 2,
    // 3 and 4, and dest[1] must stay zero.
    EXPECT_EQ(source.Read(dest, 2, 4), 3u);
    EXPECT_EQ(dest[1], 0);
    EXPECT_EQ(dest[2], 0xA2);
    EXPECT_EQ(dest[4], 0xA0);
}

TEST(RefBuffer, EmptyHandleHasSizeZeroAndReadsNothing)
{
    CRefBuffer buffer;
    std::uint8_t byte = 0;
    EXPECT_EQ(buffer.GetSize(), 0u);
    EXPECT_EQ(buffer.ReadByte(&byte), 0);
    EXPECT_EQ(buffer.Read(&byte, 0, 1), 0u);
    EXPECT_EQ(buffer.Skip(1), 0u);
}

TEST(RefBuffer, DataIsSixteenByteAlignedWithTaggedHeader)
{
    CRefBuffer buffer = MakeBuffer(10);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buffer.GetData()) % 16, 0u);
    std::uint32_t tag = 0;
    // The block's header starts 32 bytes before the data and opens with this tag. Code that
    // changes the header size or the alignment has to keep both distances.
    std::memcpy(&tag, buffer.GetData() - 32, 4);
    EXPECT_EQ(tag, 0x46465542u);
    EXPECT_EQ(buffer.GetSize(), 10u);
}

TEST(RefBuffer, ReadIsAllOrNothing)
{
    CRefBuffer buffer = MakeBuffer(10);
    ASSERT_EQ(buffer.Skip(8), 8u);
    std::uint8_t dest[4] = {};
    // Two bytes are left after the skip. A request for three gives nothing and leaves the cursor
    // at 8, so the next request for two still gets 9 and 10.
    EXPECT_EQ(buffer.Read(dest, 0, 3), 0u);
    EXPECT_EQ(buffer.GetReadPosition(), 8u);
    EXPECT_EQ(buffer.Read(dest, 1, 2), 2u);
    EXPECT_EQ(dest[1], 9);
    EXPECT_EQ(dest[2], 10);
    EXPECT_EQ(buffer.Skip(1), 0u);
}

TEST(RefBuffer, HugeCountsDoNotWrapPastTheEnd)
{
    CRefBuffer buffer = MakeBuffer(10);
    ASSERT_EQ(buffer.Skip(4), 4u);
    std::uint8_t dest[4] = {};
    EXPECT_EQ(buffer.Skip(0xFFFFFFFFu), 0u);
    // With the cursor at 4, adding 0xFFFFFFFD in 32 bits gives 1, which looks like a position
    // inside the buffer. The count has to be compared with the bytes left instead of being added
    // to the cursor.
    EXPECT_EQ(buffer.Skip(0xFFFFFFFDu), 0u);
    EXPECT_EQ(buffer.Read(dest, 0, 0xFFFFFFFFu), 0u);
    EXPECT_EQ(buffer.GetReadPosition(), 4u);
}

TEST(RefBuffer, AllocateRefusesSizesBeyondThirtyTwoBits)
{
    CRefBuffer buffer;
    EXPECT_FALSE(buffer.Allocate(0x100000000ull));
    // This size fits in 32 bits by itself, but not once the 32 header bytes in front of the data
    // are added.
    EXPECT_FALSE(buffer.Allocate(0xFFFFFFFFull));
    EXPECT_FALSE(buffer.Allocate(~0ull));
    EXPECT_TRUE(buffer.IsEmpty());
    // A size of zero still creates a block, so the handle is no longer empty and the next Allocate
    // is refused.
    EXPECT_TRUE(buffer.Allocate(0));
    EXPECT_FALSE(buffer.Allocate(4));   // only on an empty handle
}

TEST(RefBuffer, HandlesShareBlockCountAndCursor)
{
    CRefBuffer first = MakeBuffer(8);
    CRefBuffer second;
    second.Assign(first);
    EXPECT_EQ(first.GetRefCount(), 2u);
    EXPECT_EQ(second.GetData(), first.GetData());
    ASSERT_EQ(first.Skip(3), 3u);
    std::uint8_t byte = 0;
    // The skip went through first, yet second reads position 3, which holds 4, because the cursor
    // belongs to the block.
    ASSERT_EQ(second.ReadByte(&byte), 1);
    EXPECT_EQ(byte, 4);
    first.Release();
    EXPECT_TRUE(first.IsEmpty());
    EXPECT_EQ(second.GetRefCount(), 1u);
    EXPECT_EQ(second.GetSize(), 8u);
}

TEST(RefBuffer, CountStaysExactUnderConcurrentCopies)
{
    CRefBuffer shared = MakeBuffer(16);
    auto work = [&shared] {
        for (int i = 0; i < 20000; ++i) {
            // The copy adds a reference and its destructor drops it at the end of each turn. With
            // two threads doing this, a count changed without atomic steps could end at something
            // other than 1.
            CRefBuffer copy(shared);
            (void)copy;
        }
    };
    std::thread a(work), b(work);
    // Both threads use shared by reference, so they must finish before the count is read and
    // before shared is destroyed.
    a.join();
    b.join();
    EXPECT_EQ(shared.GetRefCount(), 1u);
}

TEST(RefBuffer, NestedBufferLivesUntilItsOuterBlockGoes)
{
    CRefBuffer inner = MakeBuffer(4);
    CRefBuffer outer = MakeBuffer(4);
    // The outer block takes its own reference to inner, which raises the count to 2. Releasing the
    // last handle to outer gives that reference back.
    outer.AttachNested(inner);
    EXPECT_EQ(inner.GetRefCount(), 2u);
    outer.Release();
    EXPECT_EQ(inner.GetRefCount(), 1u);
}

TEST(MemoryBlockInputStream, ShortReadAtTheEndReturnsWhatIsLeft)
{
    std::uint8_t block[10];
    for (int i = 0; i < 10; ++i)
        block[i] = static_cast<std::uint8_t>(i);
    CMemoryBlockInputStream stream(block, 10);
    std::uint8_t dest[8] = {};
    ASSERT_EQ(stream.Read(dest, 0, 8), 8u);
    // Unlike CRefBuffer, this stream answers a request for three bytes with the two that remain,
    // stored from the given offset.
    EXPECT_EQ(stream.Read(dest, 0, 3), 2u);
    EXPECT_EQ(dest[0], 8);
    EXPECT_EQ(dest[1], 9);
    EXPECT_EQ(stream.Read(dest, 0, 1), 0u);
    EXPECT_EQ(stream.ReadByte(dest), 0);
    EXPECT_EQ(stream.Read(dest, 0, 0), 0u);
}

TEST(MemoryBlockInputStream, DefaultSkipAndSizeAndClose)
{
    std::uint8_t block[10] = {};
    CMemoryBlockInputStream stream(block, 10);
    EXPECT_EQ(stream.GetSize(), 10u);
    EXPECT_TRUE(stream.IsOpen());
    stream.Read(block, 0, 8);
    EXPECT_EQ(stream.Skip(5), 2u);
    stream.Close();
    EXPECT_FALSE(stream.IsOpen());
    EXPECT_EQ(stream.GetSize(), 0u);
}

TEST(MemoryBlockInputStream, StreamOverRefBufferKeepsBytesAfterOtherHoldersRelease)
{
    CRefBuffer buffer = MakeBuffer(6);
    auto* stream = new CMemoryBlockInputStream(buffer);
    // The stream holds its own reference, so the bytes outlive the handle it was built from.
    buffer.Release();
    std::uint8_t dest[6] = {};
    EXPECT_EQ(stream->Read(dest, 0, 6), 6u);
    EXPECT_EQ(dest[5], 6);
    stream->Close();
    delete stream;
}

TEST(MemoryBlockInputStream, OwningStreamFreesItsHeapBlock)
{
    // The block comes from the process heap and passes to the stream through CreateOwning, so the
    // test must not free it itself.
    void* block = HeapAlloc(GetProcessHeap(), 0, 4);
    ASSERT_NE(block, nullptr);
    std::memset(block, 7, 4);
    CMemoryBlockInputStream* stream = CMemoryBlockInputStream::CreateOwning(block, 4);
    std::uint8_t byte = 0;
    EXPECT_EQ(stream->ReadByte(&byte), 1);
    EXPECT_EQ(byte, 7);
    delete stream;   // frees the block; a leak checker or a heap error would show it
}

TEST(FileInputStream, OpenOfMissingFileFails)
{
    datatest::CTempFolder folder;
    CFileInputStream stream;
    EXPECT_FALSE(stream.Open(folder.File(L"missing.bin").c_str()));
    EXPECT_FALSE(stream.IsOpen());
    EXPECT_EQ(stream.GetSize(), 0u);
}

TEST(FileInputStream, ReadsSizeBytesAndSkips)
{
    datatest::CTempFolder folder;
    const tools::Bytes bytes = datatest::Pattern(300, 3);
    datatest::WriteFile(folder.Path() / "file.bin", bytes);
    CFileInputStream stream;
    ASSERT_TRUE(stream.Open(folder.File(L"file.bin").c_str()));
    EXPECT_TRUE(stream.IsOpen());
    EXPECT_EQ(stream.GetSize(), 300u);
    EXPECT_EQ(stream.Skip(100), 100u);
    std::uint8_t byte = 0;
    ASSERT_EQ(stream.ReadByte(&byte), 1);
    EXPECT_EQ(byte, bytes[100]);
    tools::Bytes rest(300);
    // The skip and the single read used 101 of the 300 bytes, which leaves 199 for a request of
    // 250. They are stored from rest[1] on.
    EXPECT_EQ(stream.Read(rest.data(), 1, 250), 199u);
    EXPECT_EQ(rest[1], bytes[101]);
    EXPECT_EQ(stream.ReadByte(&byte), 0);
    stream.Close();
    EXPECT_FALSE(stream.IsOpen());
}

TEST(InputStreams, SizedStreamsTellTheBytesLeftAndOthersSayTheyCannot)
{
    datatest::CTempFolder folder;
    const tools::Bytes bytes = datatest::Pattern(300, 5);
    datatest::WriteFile(folder.Path() / "file.bin", bytes);
    CFileInputStream file;
    ASSERT_TRUE(file.Open(folder.File(L"file.bin").c_str()));
    CMemoryBlockInputStream block(bytes.data(), 300);
    CRefBuffer buffer = MakeBuffer(300);

    // The casts are needed because a braced list in a range-for must have one element type, and
    // these are pointers to three different classes.
    for (qel2::IInputStream* stream : {static_cast<qel2::IInputStream*>(&file),
                                       static_cast<qel2::IInputStream*>(&block),
                                       static_cast<qel2::IInputStream*>(&buffer)}) {
        std::uint64_t left = 0;
        ASSERT_TRUE(stream->GetBytesLeft(&left));
        EXPECT_EQ(left, 300u);
        std::uint8_t dest[100];
        ASSERT_EQ(stream->Read(dest, 0, 100), 100u);
        ASSERT_EQ(stream->Skip(150), 150u);
        // The bytes left fall with both Read and Skip: 300 - 100 - 150 gives 50, whichever source
        // is behind the interface.
        ASSERT_TRUE(stream->GetBytesLeft(&left));
        EXPECT_EQ(left, 50u);
        ASSERT_EQ(stream->Read(dest, 0, 50), 50u);
        ASSERT_TRUE(stream->GetBytesLeft(&left));
        EXPECT_EQ(left, 0u);
    }
    file.Close();

    // A stream that only reads bytes cannot know how many remain.
    CByteSource source(3);
    std::uint64_t left = 7;
    EXPECT_FALSE(source.GetBytesLeft(&left));
}

}  // namespace CALYXO_TEST_FILE
