/*
 * Checks how CPackFile opens a pack, hands out its entries and caches them. The tests build pack
 * bytes in memory, write them to a temporary folder and open them from there. Open reads a count
 * and a table of one offset more than that count; entry i then runs from offset i to offset i + 1.
 * GetEntry fills a handle that keeps the entry in use until it is released, and the number given
 * to the constructor limits how many entries not in use stay cached.
 */
#include "Client/Data/Files/MemoryBlockInputStream.h"
#include "Client/Data/PackFile.h"
#include "tests/Client/Data/DataTestSupport.h"
#include "tools/DataWriters/DataFileWriters.h"

#include <gtest/gtest.h>

#include <cstring>

namespace CALYXO_TEST_FILE {

using tools::Bytes;

namespace {

class PackFileTest : public ::testing::Test {
protected:
    std::wstring WritePack(const Bytes& bytes, const wchar_t* name = L"test.pak")
    {
        datatest::WriteFile(m_Folder.Path() / name, bytes);
        return m_Folder.File(name);
    }
    // Entry i is filled with Pattern(size, i), so a test can rebuild the expected bytes from the
    // entry number alone. The check is an EXPECT because gtest's ASSERT macros cannot be used in a
    // function that returns a value.
    std::wstring WriteEntries(int count, std::size_t size)
    {
        std::vector<Bytes> entries;
        for (int i = 0; i < count; ++i)
            entries.push_back(datatest::Pattern(size, static_cast<std::uint32_t>(i)));
        Bytes pack;
        EXPECT_TRUE(tools::BuildPack(entries, pack));
        return WritePack(pack);
    }
    datatest::CTempFolder m_Folder;
};

} // namespace

TEST_F(PackFileTest, RoundTripReadsEveryEntry)
{
    std::vector<Bytes> entries = {datatest::Pattern(10, 1), {}, datatest::Pattern(70000, 2), datatest::Pattern(1, 3)};
    Bytes bytes;
    ASSERT_TRUE(tools::BuildPack(entries, bytes));
    CPackFile pack(20);
    ASSERT_TRUE(pack.Open(WritePack(bytes).c_str()));
    ASSERT_EQ(pack.GetEntryCount(), 4u);
    for (std::uint32_t i = 0; i < 4; ++i) {
        CPackEntryHandle handle;
        ASSERT_TRUE(pack.GetEntry(i, handle)) << i;
        ASSERT_EQ(handle.size, entries[i].size()) << i;
        if (handle.size)
            EXPECT_EQ(std::memcmp(handle.bytes, entries[i].data(), handle.size), 0) << i;
        else
            EXPECT_EQ(handle.bytes, nullptr);
    }
}

// A count of 300 does not fit in one byte, so the header needs its longer form, and the last entry
// is read to show that the table was found behind it.
TEST_F(PackFileTest, ManyEntriesUseTheEscapedCount)
{
    CPackFile pack(0);
    ASSERT_TRUE(pack.Open(WriteEntries(300, 3).c_str()));
    EXPECT_EQ(pack.GetEntryCount(), 300u);
    CPackEntryHandle handle;
    ASSERT_TRUE(pack.GetEntry(299, handle));
    EXPECT_EQ(std::memcmp(handle.bytes, datatest::Pattern(3, 299).data(), 3), 0);
}

// A single offset encloses no entry, so the pack is valid but even entry 0 is refused.
TEST_F(PackFileTest, HeaderWithCountZeroOpensWithNoEntries)
{
    CPackFile pack(0);
    ASSERT_TRUE(pack.Open(WritePack(tools::BuildPackHeader({5})).c_str()));
    EXPECT_EQ(pack.GetEntryCount(), 0u);
    CPackEntryHandle handle;
    EXPECT_FALSE(pack.GetEntry(0, handle));
}

// Entry 0 spans 20 to 20, no bytes, and entry 1 spans 20 to 30, ten bytes of the 0x5A filling. The
// limit of 0 lets the empty entry be dropped once it is released, so entry 1 is alone in the
// cache.
TEST_F(PackFileTest, EqualOffsetsGiveAnEmptyEntry)
{
    Bytes bytes = tools::BuildPackHeader({20, 20, 30});
    bytes.resize(30, 0x5A);
    CPackFile pack(0);
    ASSERT_TRUE(pack.Open(WritePack(bytes).c_str()));
    CPackEntryHandle handle;
    ASSERT_TRUE(pack.GetEntry(0, handle));
    EXPECT_EQ(handle.size, 0u);
    handle.Release();
    ASSERT_TRUE(pack.GetEntry(1, handle));
    EXPECT_EQ(handle.size, 10u);
    EXPECT_EQ(handle.bytes[0], 0x5A);
    // A released empty entry is no longer in use, so it goes like any other.
    EXPECT_EQ(pack.GetEntryCache().GetOrder(), std::vector<std::int32_t>({1}));
}

// Entry 1 would run from 30 back to 25, a negative size. A failed Open must leave neither a count
// nor a path behind.
TEST_F(PackFileTest, DecreasingOffsetMakesOpenFail)
{
    Bytes bytes = tools::BuildPackHeader({20, 30, 25});
    bytes.resize(30, 0);
    CPackFile pack(0);
    EXPECT_FALSE(pack.Open(WritePack(bytes).c_str()));
    EXPECT_EQ(pack.GetEntryCount(), 0u);
    EXPECT_TRUE(pack.GetPath().empty());
}

TEST_F(PackFileTest, HeadersTheFileCannotHoldMakeOpenFail)
{
    // The last case has a count of 2, which calls for 1 + 3 * 4 = 13 bytes, and holds 12. In the
    // case before it, adding one to the count gives 0, so a table of no bytes would seem to fit if
    // the sum were not guarded.
    struct SCase {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"empty file", {}},
        {"count escape cut short", {0xFF, 0x01}},
        {"huge count, few bytes", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3, 4}},
        {"count wraps when one is added", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}},
        {"offset table one byte short", {2, 11, 0, 0, 0, 11, 0, 0, 0, 11, 0, 0}},
    };
    for (const SCase& c : cases) {
        CPackFile pack(0);
        EXPECT_FALSE(pack.Open(WritePack(c.bytes).c_str())) << c.name;
        EXPECT_EQ(pack.GetEntryCount(), 0u) << c.name;
    }
    CPackFile missing(0);
    EXPECT_FALSE(missing.Open(m_Folder.File(L"none.pak").c_str()));
}

TEST_F(PackFileTest, EntriesInsideTheTableReadWhereTheyPointAndOnesPastTheEndFailAlone)
{
    // Two entries: the offset table ends at byte 13; the files are 20 bytes long. Every pack
    // opens; each entry reads the file's bytes where its offsets point, or fails on its own when
    // it runs past the end of the file.
    struct SCase {
        const char* name;
        std::vector<std::uint32_t> offsets;
        // Whether entry 0 and entry 1 can be read. With offsets 13, 30, 30 in a 20-byte file,
        // entry 0 needs bytes past the end and fails, while entry 1 is empty, reads nothing and
        // succeeds.
        bool reads[2];
    } cases[] = {
        {"entries fill the body", {13, 20, 20}, {true, true}},
        {"first entry starts inside the offset table", {12, 20, 20}, {true, true}},
        {"first entry starts at byte 0", {0, 20, 20}, {true, true}},
        {"last entry ends one byte past the end", {13, 20, 21}, {true, false}},
        {"last entry reaches far past the end", {13, 20, 0x7FFFFFF0}, {true, false}},
        {"empty entry placed past the end", {13, 30, 30}, {false, true}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes = tools::BuildPackHeader(c.offsets);
        ASSERT_EQ(bytes.size(), 13u);
        bytes.resize(20, 1);
        CPackFile pack(0);
        ASSERT_TRUE(pack.Open(WritePack(bytes).c_str()));
        EXPECT_EQ(pack.GetEntryCount(), 2u);
        // The later entry first, so that a failure there is seen to leave the earlier one whole.
        for (std::uint32_t i : {1u, 0u}) {
            CPackEntryHandle handle;
            ASSERT_EQ(pack.GetEntry(i, handle), c.reads[i]) << "entry " << i;
            if (!c.reads[i])
                continue;
            const std::uint32_t begin = c.offsets[i];
            ASSERT_EQ(handle.size, c.offsets[i + 1] - begin) << "entry " << i;
            if (handle.size) {
                // Compared with the whole file image, header included, since an entry that begins
                // at byte 0 or 12 takes in bytes of the count or the table.
                EXPECT_EQ(std::memcmp(handle.bytes, bytes.data() + begin, handle.size), 0) << "entry " << i;
            }
        }
    }
}

// As an unsigned number -1 is 0xFFFFFFFF, which adding one would wrap to 0. The last valid number,
// 2, must still work after both refusals.
TEST_F(PackFileTest, EntryNumberAtCountOrNegativeFails)
{
    CPackFile pack(0);
    ASSERT_TRUE(pack.Open(WriteEntries(3, 4).c_str()));
    CPackEntryHandle handle;
    EXPECT_FALSE(pack.GetEntry(3, handle));
    EXPECT_FALSE(pack.GetEntry(static_cast<std::uint32_t>(-1), handle));
    EXPECT_TRUE(pack.GetEntry(2, handle));
}

// The order lists the newest entry first. Entry 0 is released and disappears when entry 1 is
// fetched; entry 1 is still held when entry 2 arrives, so the cache goes over its limit and keeps
// both.
TEST_F(PackFileTest, LimitZeroDropsReleasedEntriesButKeepsOnesInUse)
{
    CPackFile pack(0);
    ASSERT_TRUE(pack.Open(WriteEntries(3, 8).c_str()));
    CPackEntryHandle first;
    ASSERT_TRUE(pack.GetEntry(0, first));
    first.Release();
    CPackEntryHandle second;
    ASSERT_TRUE(pack.GetEntry(1, second));
    EXPECT_EQ(pack.GetEntryCache().GetOrder(), std::vector<std::int32_t>({1}));

    // Entry 1 is still held: fetching entry 2 keeps it.
    CPackEntryHandle third;
    ASSERT_TRUE(pack.GetEntry(2, third));
    EXPECT_EQ(pack.GetEntryCache().GetOrder(), std::vector<std::int32_t>({2, 1}));
}

// Entries 0 to 19 fill the cache exactly. Fetching 0 again moves it to the front, so when 20
// arrives the oldest is 1 and goes, leaving 20, 0 and then the rest.
TEST_F(PackFileTest, LimitTwentyEvictsTheLeastRecentlyUsed)
{
    CPackFile pack(20);
    ASSERT_TRUE(pack.Open(WriteEntries(25, 4).c_str()));
    CPackEntryHandle handle;
    for (std::uint32_t i = 0; i < 20; ++i)
        ASSERT_TRUE(pack.GetEntry(i, handle));
    handle.Release();
    ASSERT_TRUE(pack.GetEntry(0, handle));   // touch 0: now 1 is the oldest
    handle.Release();
    ASSERT_TRUE(pack.GetEntry(20, handle));
    handle.Release();
    const std::vector<std::int32_t> order = pack.GetEntryCache().GetOrder();
    EXPECT_EQ(order.size(), 20u);
    EXPECT_EQ(order.front(), 20);
    EXPECT_EQ(order[1], 0);
    EXPECT_EQ(std::count(order.begin(), order.end(), 1), 0);
}

TEST_F(PackFileTest, CachedEntryIsServedWithoutRereading)
{
    CPackFile pack(20);
    ASSERT_TRUE(pack.Open(WriteEntries(2, 16).c_str()));
    CPackEntryHandle a, b;
    ASSERT_TRUE(pack.GetEntry(1, a));
    ASSERT_TRUE(pack.GetEntry(1, b));
    // Equal addresses mean that both handles share one buffer and nothing was read a second time.
    EXPECT_EQ(a.bytes, b.bytes);
}

TEST_F(PackFileTest, StreamOverAnEntryOutlivesItsEviction)
{
    CPackFile pack(0);
    ASSERT_TRUE(pack.Open(WriteEntries(2, 64).c_str()));
    CPackEntryHandle handle;
    ASSERT_TRUE(pack.GetEntry(0, handle));
    // The stream takes its own share of the buffer, so the bytes live on after the handle is
    // released and the cache has dropped the entry.
    CMemoryBlockInputStream stream(handle.buffer);
    handle.Release();
    ASSERT_TRUE(pack.GetEntry(1, handle));   // evicts entry 0 from the cache
    handle.Release();
    EXPECT_EQ(pack.GetEntryCache().GetOrder(), std::vector<std::int32_t>({1}));
    Bytes read(64);
    EXPECT_EQ(stream.Read(read.data(), 0, 64), 64u);
    EXPECT_EQ(read, datatest::Pattern(64, 0));
}

TEST_F(PackFileTest, ResetForgetsTheTable)
{
    CPackFile pack(20);
    ASSERT_TRUE(pack.Open(WriteEntries(2, 4).c_str()));
    CPackEntryHandle handle;
    ASSERT_TRUE(pack.GetEntry(0, handle));
    // Released before the reset, so that no handle keeps the entry in use while the cache is
    // emptied.
    handle.Release();
    pack.Reset();
    EXPECT_EQ(pack.GetEntryCount(), 0u);
    EXPECT_EQ(pack.GetEntryCache().GetCount(), 0u);
    EXPECT_FALSE(pack.GetEntry(0, handle));
}

TEST(PackFileList, FindsPacksByPathWithoutRegardToCase)
{
    datatest::CTempFolder folder;
    Bytes bytes;
    ASSERT_TRUE(tools::BuildPack({{1, 2}}, bytes));
    datatest::WriteFile(folder.Path() / "Some.pak", bytes);
    std::unique_ptr<CPackFile> pack(new CPackFile(0));
    ASSERT_TRUE(pack->Open(folder.File(L"Some.pak").c_str()));
    // The list takes over the pack, so its address is noted beforehand to compare with what Find
    // answers.
    CPackFile* raw = pack.get();
    CPackFileList list;
    list.Add(std::move(pack));
    std::wstring upper = folder.File(L"SOME.PAK");
    EXPECT_EQ(list.Find(upper), raw);
    EXPECT_EQ(list.Find(folder.File(L"other.pak")), nullptr);
}

}  // namespace CALYXO_TEST_FILE
