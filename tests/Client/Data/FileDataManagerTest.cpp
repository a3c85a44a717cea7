/*
 * Writes small data folders to a temporary directory, opens them through CFileDataManager and
 * compares the bytes that come back with those put in. The folder writer turns added files into
 * packs and numbered .tbl index tables on Finish; OpenIndexTables loads the tables and loose-file
 * descriptors, and Open then maps an id to a stream. The top byte of an id is the archive, 1 to 6,
 * the next byte the group and the low 16 bits the index. Tables and descriptors have to be on disk
 * before OpenIndexTables runs, and streams from Open go back through Close.
 */
#include "Client/Data/CompressedContainer.h"
#include "Client/Data/Formats/DataFileFormat.h"
#include "Client/Data/FileDataManager.h"
#include "Client/Data/Files/MemoryBlockInputStream.h"
#include "tests/Client/Data/DataTestSupport.h"
#include "tools/DataWriters/DataFolderWriter.h"

#include <gtest/gtest.h>

namespace CALYXO_TEST_FILE {

using tools::Bytes;

namespace {

Bytes ReadAll(CSizedInputStream* stream)
{
    Bytes bytes(stream->GetSize());
    if (!bytes.empty()) {
        EXPECT_EQ(stream->Read(bytes.data(), 0, stream->GetSize()), stream->GetSize());
    }
    return bytes;
}

class FileDataManagerTest : public ::testing::Test {
protected:
    std::filesystem::path DataPath() const { return m_Folder.Path() / "Data"; }
    // ASSERT_TRUE needs a void function and returns only from this helper, so the calling test
    // goes on after a failure here.
    void Finish(tools::CDataFolderWriter& writer)
    {
        std::string error;
        ASSERT_TRUE(writer.Finish(error)) << error;
    }
    Bytes OpenAndRead(std::uint32_t id)
    {
        CSizedInputStream* stream = m_Manager.Open(id);
        // A failed open yields two marker bytes instead of an empty vector, so it cannot pass for
        // an empty file.
        if (!stream)
            return Bytes{0xDE, 0xAD};
        Bytes bytes = ReadAll(stream);
        m_Manager.Close(stream);
        return bytes;
    }
    // Members are destroyed in reverse order, so the manager goes before the folder is deleted;
    // keep this order.
    datatest::CTempFolder m_Folder;
    CFileDataManager m_Manager;
};

} // namespace

TEST_F(FileDataManagerTest, BuilderFolderRoundTripOpensEveryId)
{
    tools::CDataFolderWriter writer(m_Folder.Narrow());
    std::map<std::uint32_t, Bytes> files;
    std::uint32_t seed = 1;
    for (std::uint32_t archive = 1; archive <= 6; ++archive) {
        for (std::uint32_t group = 1; group <= 2; ++group) {
            for (std::uint32_t index = 1; index <= 5; ++index) {
                const std::uint32_t id = (archive << 24) | (group << 16) | index;
                // Sizes run from 107 to 980 bytes, so each file fits under the limit of 1000 set
                // below, while the five files of group 1 already total 1505. The changing seed
                // gives each file its own contents, so a mixed-up id shows.
                files[id] = datatest::Pattern(10 + 97 * index * group, seed++);
                ASSERT_TRUE(writer.AddFile(id, files[id]));
            }
        }
    }
    writer.SetPackSizeLimit(1000);   // splits some groups over several packs
    Finish(writer);
    for (const char* table : {"0001.tbl", "0002.tbl", "0003.tbl", "0004.tbl", "0005.tbl", "0006.tbl"})
        EXPECT_TRUE(std::filesystem::exists(DataPath() / table)) << table;

    ASSERT_TRUE(m_Manager.OpenIndexTables(m_Folder.Wide()));
    for (const auto& file : files)
        EXPECT_EQ(OpenAndRead(file.first), file.second) << std::hex << file.first;
}

// Open hands out the stored bytes still compressed; inflating them is a separate step for the
// caller. InflateContainer returns 0 on success and allocates the buffer, which has to go back
// through FreeContainerBuffer.
TEST_F(FileDataManagerTest, CompressedFileRoundTripsThroughTheContainer)
{
    tools::CDataFolderWriter writer(m_Folder.Narrow());
    const Bytes original(5000, 'z');
    ASSERT_TRUE(writer.AddFile(0x04030001, original, true));
    Finish(writer);
    ASSERT_TRUE(m_Manager.OpenIndexTables(m_Folder.Wide()));
    const Bytes stored = OpenAndRead(0x04030001);
    ASSERT_LT(stored.size(), original.size());
    void* buffer = nullptr;
    std::uint32_t size = 0;
    ASSERT_EQ(InflateContainer(stored.data(), static_cast<std::uint32_t>(stored.size()), &buffer, &size,
                               datafile::kMaxWholeFileSize),
              0);
    EXPECT_EQ(Bytes(static_cast<std::uint8_t*>(buffer), static_cast<std::uint8_t*>(buffer) + size), original);
    FreeContainerBuffer(buffer);
}

TEST_F(FileDataManagerTest, WriterRefusesIdsOutsideTheArchives)
{
    tools::CDataFolderWriter writer(m_Folder.Narrow());
    EXPECT_FALSE(writer.AddFile(0x07000001, Bytes{1}));
    std::string error;
    // The refused AddFile is remembered: Finish fails too, with a message, so a caller that
    // ignored the first result still learns of it.
    EXPECT_FALSE(writer.Finish(error));
    EXPECT_FALSE(error.empty());
}

// All three ids point at entry 0 of the same pack, and only the one with archive byte 1 may open.
// Being listed in a table is therefore not enough; the archive byte has to be in range as well.
// The last check shows that the pack itself is readable.
TEST_F(FileDataManagerTest, ArchiveByteZeroOrSevenNeverResolves)
{
    // A hand-made table 1 that maps raw ids with archive bytes 0 and 7.
    Bytes pack;
    ASSERT_TRUE(tools::BuildPack({{1, 2, 3}}, pack));
    datatest::WriteFile(DataPath() / "p.pak", pack);
    tools::CIndexTableWriter table;
    table.AddGroup(3, "p.pak");
    table.AddEntry(0x00050001, 0);
    table.AddEntry(0x07050001, 0);
    table.AddEntry(0x01050001, 0);
    datatest::WriteFile(DataPath() / "0001.tbl", table.Build());
    ASSERT_TRUE(m_Manager.OpenIndexTables(m_Folder.Wide()));
    EXPECT_EQ(m_Manager.Open(0x00050001), nullptr);
    EXPECT_EQ(m_Manager.Open(0x07050001), nullptr);
    EXPECT_EQ(m_Manager.GetIndexTable(0x07050001), nullptr);
    EXPECT_EQ(m_Manager.GetLooseFileMap(0x00050001), nullptr);
    EXPECT_EQ(OpenAndRead(0x01050001), (Bytes{1, 2, 3}));
}

// The refused calls get a writer of their own, which is never finished, so they cannot spoil the
// folder built by clean. One refusal is for archive 5, the other for a path that climbs out with
// "..". Id 0x06010002 then exists both packed as {1, 1, 1} and loose as {7, 7}, and the packed
// bytes must win.
TEST_F(FileDataManagerTest, LooseFilesServeArchiveSixOnlyAndPacksWin)
{
    tools::CDataFolderWriter refusing(m_Folder.Narrow());
    EXPECT_FALSE(refusing.AddLooseFile(0x05010001, "other.bin", Bytes{1}));
    EXPECT_FALSE(refusing.AddLooseFile(0x06010009, "../other.bin", Bytes{1}));
    tools::CDataFolderWriter clean(m_Folder.Narrow());
    ASSERT_TRUE(clean.AddLooseFile(0x06010001, "loose.bin", Bytes{7, 7}));
    ASSERT_TRUE(clean.AddFile(0x06010002, Bytes{1, 1, 1}));
    Finish(clean);
    // A descriptor for the packed id as well: the pack still serves it.
    datatest::WriteFile(DataPath() / "0006" / "extra.dat",
                        tools::BuildLooseDescriptor(0x06010002, "Data/0006/Files", "loose.bin"));
    // A descriptor file elsewhere names an archive-5 id: no scan reads it.
    datatest::WriteFile(DataPath() / "0005" / "x.dat",
                        tools::BuildLooseDescriptor(0x05010001, "Data/0006/Files", "loose.bin"));

    ASSERT_TRUE(m_Manager.OpenIndexTables(m_Folder.Wide()));
    EXPECT_EQ(OpenAndRead(0x06010001), (Bytes{7, 7}));
    EXPECT_EQ(OpenAndRead(0x06010002), (Bytes{1, 1, 1}));
    EXPECT_EQ(m_Manager.Open(0x05010001), nullptr);
}

TEST_F(FileDataManagerTest, EmptyPackEntryFallsBackToTheLooseFile)
{
    tools::CDataFolderWriter writer(m_Folder.Narrow());
    ASSERT_TRUE(writer.AddFile(0x06020001, Bytes{}));
    // This second id is there to put b.bin on disk; the descriptor below points the empty id at
    // the same file, so two ids share it.
    ASSERT_TRUE(writer.AddLooseFile(0x06020002, "b.bin", Bytes{4, 5}));
    Finish(writer);
    datatest::WriteFile(DataPath() / "0006" / "a.dat",
                        tools::BuildLooseDescriptor(0x06020001, "Data/0006/Files", "b.bin"));
    ASSERT_TRUE(m_Manager.OpenIndexTables(m_Folder.Wide()));
    EXPECT_EQ(OpenAndRead(0x06020001), (Bytes{4, 5}));
}

// The files vanish after the tables were written, and OpenIndexTables still succeeds: absence
// shows up only when an id is opened. The pack 02_01.pak holds archive 2, group 1. Id 0x02010002
// was never added at all.
TEST_F(FileDataManagerTest, MissingLooseFileAndMissingPackOpenNothing)
{
    tools::CDataFolderWriter writer(m_Folder.Narrow());
    ASSERT_TRUE(writer.AddFile(0x02010001, Bytes{1}));
    ASSERT_TRUE(writer.AddLooseFile(0x06010001, "gone.bin", Bytes{1}));
    Finish(writer);
    std::filesystem::remove(DataPath() / "0006" / "Files" / "gone.bin");
    std::filesystem::remove(DataPath() / "02_01.pak");
    ASSERT_TRUE(m_Manager.OpenIndexTables(m_Folder.Wide()));
    EXPECT_EQ(m_Manager.Open(0x06010001), nullptr);
    EXPECT_EQ(m_Manager.Open(0x02010001), nullptr);
    EXPECT_EQ(m_Manager.Open(0x02010002), nullptr);
}

// The two ids are in different groups and so in different packs. The list count stays at 1 after
// each Open, and looking up the second file's path shows which pack remained.
TEST_F(FileDataManagerTest, OpeningAnotherPackClosesTheFirstAndStreamsStayValid)
{
    tools::CDataFolderWriter writer(m_Folder.Narrow());
    const Bytes a = datatest::Pattern(1000, 1), b = datatest::Pattern(1000, 2);
    ASSERT_TRUE(writer.AddFile(0x01010001, a));
    ASSERT_TRUE(writer.AddFile(0x01020001, b));
    Finish(writer);
    ASSERT_TRUE(m_Manager.OpenIndexTables(m_Folder.Wide()));

    CSizedInputStream* first = m_Manager.Open(0x01010001);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(m_Manager.GetMainPackList().GetCount(), 1u);
    CSizedInputStream* second = m_Manager.Open(0x01020001);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(m_Manager.GetMainPackList().GetCount(), 1u);
    std::wstring path;
    std::uint32_t entry = 0;
    ASSERT_TRUE(m_Manager.FindPackedFile(0x01020001, path, entry));
    EXPECT_NE(m_Manager.GetMainPackList().Find(path), nullptr);
    // The first stream's pack is closed and its cache gone, yet its bytes are intact.
    EXPECT_EQ(ReadAll(first), a);
    EXPECT_EQ(ReadAll(second), b);
    m_Manager.Close(first);
    m_Manager.Close(second);
}

// Damage costs only what comes after it: OpenIndexTables still returns true, the first group of
// archive 3 still opens, and archives 2 and 4 are untouched.
TEST_F(FileDataManagerTest, DamagedTableLeavesOnlyItsLaterIdsUnresolved)
{
    tools::CDataFolderWriter writer(m_Folder.Narrow());
    ASSERT_TRUE(writer.AddFile(0x02010001, Bytes{2}));
    ASSERT_TRUE(writer.AddFile(0x03010001, Bytes{3}));
    ASSERT_TRUE(writer.AddFile(0x03020001, Bytes{4}));
    ASSERT_TRUE(writer.AddFile(0x04010001, Bytes{5}));
    Finish(writer);
    // Flip a byte in the last record of 0003.tbl (the second group's entry).
    const std::filesystem::path table = DataPath() / "0003.tbl";
    std::vector<std::uint8_t> bytes(std::filesystem::file_size(table));
    {
        // The inner scope closes the input before WriteFile truncates and rewrites the same file.
        std::ifstream in(table, std::ios::binary);
        in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    bytes[bytes.size() - 2] ^= 0x40;
    datatest::WriteFile(table, bytes);

    ASSERT_TRUE(m_Manager.OpenIndexTables(m_Folder.Wide()));
    EXPECT_EQ(OpenAndRead(0x02010001), Bytes{2});
    EXPECT_EQ(OpenAndRead(0x03010001), Bytes{3});
    EXPECT_EQ(m_Manager.Open(0x03020001), nullptr);
    EXPECT_EQ(OpenAndRead(0x04010001), Bytes{5});
}

// Having no descriptors is fine, but two descriptors that claim the same id make the whole call
// return false.
TEST_F(FileDataManagerTest, DescriptorFolderRulesDecideTheResult)
{
    tools::CDataFolderWriter writer(m_Folder.Narrow());
    Finish(writer);
    ASSERT_TRUE(m_Manager.OpenIndexTables(m_Folder.Wide()));   // no "dat" file at all

    datatest::WriteFile(DataPath() / "0006" / "a.dat", tools::BuildLooseDescriptor(0x06000001, "Data", "a.bin"));
    datatest::WriteFile(DataPath() / "0006" / "b.dat", tools::BuildLooseDescriptor(0x06000001, "Data", "b.bin"));
    EXPECT_FALSE(m_Manager.OpenIndexTables(m_Folder.Wide()));
}

TEST_F(FileDataManagerTest, LaterOpenIndexTablesClearsAndReloads)
{
    {
        tools::CDataFolderWriter writer(m_Folder.Narrow());
        ASSERT_TRUE(writer.AddFile(0x01010001, Bytes{1}));
        Finish(writer);
    }
    ASSERT_TRUE(m_Manager.OpenIndexTables(m_Folder.Wide()));
    std::filesystem::remove(DataPath() / "0001.tbl");
    ASSERT_TRUE(m_Manager.OpenIndexTables(m_Folder.Wide()));
    // A missing table file is no error and leaves an empty table, not a null one. The count of 0
    // also proves that the id from the first load is gone.
    EXPECT_EQ(m_Manager.GetIndexTable(0x01010001)->GetIdCount(), 0u);
}

// No tables are loaded, so the id cannot resolve. A live request gets OnFailed with code 1, and
// Load passes on the 42 from its Finish. An abandoned one gets neither call, and Load returns its
// nonzero IsAbandoned value, 5. Since failedCode starts at -1, a call that never came can be told
// from any code expected here.
TEST_F(FileDataManagerTest, LoadFailsAtOnceForAnUnknownId)
{
    struct CRequest : IFileRequest {
        int Finish(std::uint32_t) override { ++finished; return 42; }
        bool Read(std::uint32_t, CSizedInputStream*, CRefBuffer&) override { return false; }
        void OnLoaded(std::uint32_t, CRefBuffer&) override { ++loaded; }
        void OnFailed(std::uint32_t, int code) override { failedCode = code; }
        int IsAbandoned(std::uint32_t) override { return abandoned; }
        int finished = 0, loaded = 0, failedCode = -1, abandoned = 0;
    } request;
    EXPECT_EQ(m_Manager.Load(0x01999999, &request), 42);
    EXPECT_EQ(request.failedCode, 1);
    EXPECT_EQ(request.finished, 1);

    CRequest gone;
    gone.abandoned = 5;
    EXPECT_EQ(m_Manager.Load(0x01999999, &gone), 5);
    EXPECT_EQ(gone.finished, 0);
    EXPECT_EQ(gone.failedCode, -1);
}

}  // namespace CALYXO_TEST_FILE
