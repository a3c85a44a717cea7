/*
 * Writes small data folders with the writer tool, lists them again, and extracts single files by
 * id. The top byte of an id selects the archive: archive 6 keeps loose files found through
 * descriptor files, and the others use index tables that point into packs. Some tests add or
 * overwrite tables and descriptors after Finish, because the writer must first have laid out the
 * folder they alter. Problems inside a folder become warnings while the listing still succeeds; a
 * folder that isn't there makes it fail.
 */
#include "tests/Client/Data/DataTestSupport.h"
#include "tools/DataWriters/DataFolderListing.h"
#include "tools/DataWriters/DataFolderWriter.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace CALYXO_TEST_FILE {

using tools::Bytes;

TEST(DataFolderListing, ListsEveryFileWithItsPlaceAndSize)
{
    datatest::CTempFolder folder;
    tools::CDataFolderWriter writer(folder.Narrow());
    ASSERT_TRUE(writer.AddFile(0x01050011, datatest::Pattern(40, 1)));
    ASSERT_TRUE(writer.AddFile(0x01050012, Bytes{}));
    // The last argument asks for a compressed container. The listing then reports 3000 as the
    // unpacked size, apart from the size stored in the pack.
    ASSERT_TRUE(writer.AddFile(0x04030001, Bytes(3000, 'a'), true));
    ASSERT_TRUE(writer.AddLooseFile(0x06010001, "sub/loose.bin", datatest::Pattern(9, 2)));
    std::string error;
    ASSERT_TRUE(writer.Finish(error)) << error;

    std::vector<tools::S_LISTED_FILE> files;
    std::vector<std::string> warnings;
    ASSERT_TRUE(tools::ListDataFolder(folder.Narrow(), files, warnings, error)) << error;
    EXPECT_TRUE(warnings.empty());
    ASSERT_EQ(files.size(), 4u);
    EXPECT_EQ(files[0].id, 0x01050011u);
    EXPECT_EQ(files[0].location, "Data\\01_05.pak");
    EXPECT_EQ(files[0].entryNumber, 0u);
    EXPECT_EQ(files[0].size, 40u);
    EXPECT_EQ(files[1].size, 0u);
    // An empty file still takes a number in its pack, so the entries after it are not shifted.
    EXPECT_EQ(files[1].entryNumber, 1u);
    EXPECT_TRUE(files[2].container);
    EXPECT_EQ(files[2].unpackedSize, 3000u);
    EXPECT_EQ(files[2].archive, 4);
    EXPECT_TRUE(files[3].loose);
    EXPECT_EQ(files[3].location, "Data/0006/Files/sub/loose.bin");
    EXPECT_EQ(files[3].size, 9u);
    EXPECT_TRUE(files[3].present);

    const std::string text = tools::FormatListing(files);
    // The line holds the id in eight hex digits, the size aligned to the right, the pack and the
    // entry's number in it.
    EXPECT_NE(text.find("01050011         40  Data\\01_05.pak #0"), std::string::npos) << text;

    Bytes bytes;
    ASSERT_TRUE(tools::ExtractDataFile(folder.Narrow(), 0x01050011, bytes, error));
    EXPECT_EQ(bytes, datatest::Pattern(40, 1));
    ASSERT_TRUE(tools::ExtractDataFile(folder.Narrow(), 0x06010001, bytes, error));
    EXPECT_EQ(bytes, datatest::Pattern(9, 2));
    // The listing shows this id with size 0, yet extraction fails, so being listed doesn't promise
    // that a file can be extracted.
    EXPECT_FALSE(tools::ExtractDataFile(folder.Narrow(), 0x01050012, bytes, error));   // empty entry
    EXPECT_FALSE(tools::ExtractDataFile(folder.Narrow(), 0x02000001, bytes, error));
}

TEST(DataFolderListing, ReportsDamageAndMissingPacks)
{
    datatest::CTempFolder folder;
    tools::CDataFolderWriter writer(folder.Narrow());
    // One file in each of two archives, so the missing pack and the damaged table hit different
    // ones and each accounts for one warning.
    ASSERT_TRUE(writer.AddFile(0x02010001, Bytes{1}));
    ASSERT_TRUE(writer.AddFile(0x03010001, Bytes{1}));
    std::string error;
    ASSERT_TRUE(writer.Finish(error));
    std::filesystem::remove(folder.Path() / "Data" / "02_01.pak");
    // Two bytes are too few for an index table, so archive 3 can't be listed at all, but the call
    // must still return true.
    datatest::WriteFile(folder.Path() / "Data" / "0003.tbl", Bytes{0x12, 0x34});

    std::vector<tools::S_LISTED_FILE> files;
    std::vector<std::string> warnings;
    ASSERT_TRUE(tools::ListDataFolder(folder.Narrow(), files, warnings, error));
    EXPECT_EQ(warnings.size(), 2u);
    EXPECT_FALSE(tools::ListDataFolder((folder.Path() / "none").string(), files, warnings, error));
}

namespace {

std::vector<std::uint32_t> ListedIds(const std::string& folder, std::vector<std::string>& warnings)
{
    std::vector<tools::S_LISTED_FILE> files;
    std::string error;
    // EXPECT is used because the ASSERT macros return without a value and can't stand in a
    // function that returns one.
    EXPECT_TRUE(tools::ListDataFolder(folder, files, warnings, error)) << error;
    std::vector<std::uint32_t> ids;
    for (const tools::S_LISTED_FILE& file : files)
        ids.push_back(file.id);
    return ids;
}

} // namespace

TEST(DataFolderListing, ListsExactlyTheIdsTheProgramCanLookUp)
{
    datatest::CTempFolder folder;
    tools::CDataFolderWriter writer(folder.Narrow());
    ASSERT_TRUE(writer.AddFile(0x01050011, datatest::Pattern(5, 1)));
    ASSERT_TRUE(writer.AddLooseFile(0x06010001, "a.bin", datatest::Pattern(3, 2)));
    ASSERT_TRUE(writer.AddLooseFile(0x06010002, "b.bin", datatest::Pattern(4, 3)));
    std::string error;
    ASSERT_TRUE(writer.Finish(error)) << error;
    const std::filesystem::path data = folder.Path() / "Data";
    // Table 2 also names an archive-1 id, which the program only ever looks up in table 1.
    tools::CIndexTableWriter table;
    table.AddGroup(2, "01_05.pak");
    table.AddEntry(0x01050011, 0);
    // Both entries name position 0 of the pack that holds 0x01050011. The archive-2 id therefore
    // extracts to that file's five bytes, although its own digits would suggest another pack.
    table.AddEntry(0x02050001, 0);
    datatest::WriteFile(data / "0002.tbl", table.Build());
    // Descriptors: an upper-case extension is still a descriptor, a name that begins with "."
    // is skipped, and an archive-5 id in the loose map is never looked up there.
    datatest::WriteFile(data / "0006" / "UPPER.DAT", tools::BuildLooseDescriptor(0x06010003, "Data/0006/Files", "a.bin"));
    datatest::WriteFile(data / "0006" / ".hidden.dat", tools::BuildLooseDescriptor(0x06010004, "Data/0006/Files", "a.bin"));
    datatest::WriteFile(data / "0006" / "five.dat", tools::BuildLooseDescriptor(0x05010005, "Data/0006/Files", "a.bin"));

    std::vector<std::string> warnings;
    // The order matters in this comparison: ids come out ascending, and 0x01050011 appears once
    // although two tables name it.
    EXPECT_EQ(ListedIds(folder.Narrow(), warnings),
              (std::vector<std::uint32_t>{0x01050011, 0x02050001, 0x06010001, 0x06010002, 0x06010003}));
    EXPECT_EQ(warnings.size(), 2u);

    Bytes bytes;
    ASSERT_TRUE(tools::ExtractDataFile(folder.Narrow(), 0x06010003, bytes, error)) << error;
    EXPECT_EQ(bytes, datatest::Pattern(3, 2));
    ASSERT_TRUE(tools::ExtractDataFile(folder.Narrow(), 0x02050001, bytes, error)) << error;
    EXPECT_EQ(bytes, datatest::Pattern(5, 1));
    // The ids left out of the list must also fail here, so that listing and extraction agree on
    // what can be looked up.
    EXPECT_FALSE(tools::ExtractDataFile(folder.Narrow(), 0x06010004, bytes, error));
    EXPECT_FALSE(tools::ExtractDataFile(folder.Narrow(), 0x05010005, bytes, error));
}

TEST(DataFolderListing, AnIdMappedToTwoLooseFilesIsListedOnceAndTheFolderIsReportedRefused)
{
    datatest::CTempFolder folder;
    tools::CDataFolderWriter writer(folder.Narrow());
    ASSERT_TRUE(writer.AddLooseFile(0x06010001, "a.bin", datatest::Pattern(3, 2)));
    ASSERT_TRUE(writer.AddLooseFile(0x06010002, "b.bin", datatest::Pattern(4, 3)));
    std::string error;
    ASSERT_TRUE(writer.Finish(error)) << error;
    // The writer has already mapped this id to a.bin, and the extra descriptor maps it to b.bin.
    // Unlike two ids sharing one file, this is a conflict that the warning must report.
    datatest::WriteFile(folder.Path() / "Data" / "0006" / "again.dat",
                        tools::BuildLooseDescriptor(0x06010001, "Data/0006/Files", "b.bin"));

    std::vector<std::string> warnings;
    const std::vector<std::uint32_t> ids = ListedIds(folder.Narrow(), warnings);
    // Counts the one id instead of the whole list, since 0x06010002 is mapped as well and is not
    // part of the conflict.
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 0x06010001u), 1);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("refuses"), std::string::npos) << warnings[0];
}

}  // namespace CALYXO_TEST_FILE
