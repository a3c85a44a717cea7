#include "tests/Client/Data/DataTestSupport.h"
#include "tools/DataWriters/DataFolderListing.h"
#include "tools/DataWriters/DataFolderWriter.h"

#include <gtest/gtest.h>

using tools::Bytes;

TEST(DataFolderListing, ListsEveryFileWithItsPlaceAndSize)
{
    datatest::CTempFolder folder;
    tools::CDataFolderWriter writer(folder.Narrow());
    ASSERT_TRUE(writer.AddFile(0x01050011, datatest::Pattern(40, 1)));
    ASSERT_TRUE(writer.AddFile(0x01050012, Bytes{}));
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
    EXPECT_EQ(files[1].entryNumber, 1u);
    EXPECT_TRUE(files[2].container);
    EXPECT_EQ(files[2].unpackedSize, 3000u);
    EXPECT_EQ(files[2].archive, 4);
    EXPECT_TRUE(files[3].loose);
    EXPECT_EQ(files[3].location, "Data/0006/Files/sub/loose.bin");
    EXPECT_EQ(files[3].size, 9u);
    EXPECT_TRUE(files[3].present);

    const std::string text = tools::FormatListing(files);
    EXPECT_NE(text.find("01050011         40  Data\\01_05.pak #0"), std::string::npos) << text;

    Bytes bytes;
    ASSERT_TRUE(tools::ExtractDataFile(folder.Narrow(), 0x01050011, bytes, error));
    EXPECT_EQ(bytes, datatest::Pattern(40, 1));
    ASSERT_TRUE(tools::ExtractDataFile(folder.Narrow(), 0x06010001, bytes, error));
    EXPECT_EQ(bytes, datatest::Pattern(9, 2));
    EXPECT_FALSE(tools::ExtractDataFile(folder.Narrow(), 0x01050012, bytes, error));   // empty entry
    EXPECT_FALSE(tools::ExtractDataFile(folder.Narrow(), 0x02000001, bytes, error));
}

TEST(DataFolderListing, ReportsDamageAndMissingPacks)
{
    datatest::CTempFolder folder;
    tools::CDataFolderWriter writer(folder.Narrow());
    ASSERT_TRUE(writer.AddFile(0x02010001, Bytes{1}));
    ASSERT_TRUE(writer.AddFile(0x03010001, Bytes{1}));
    std::string error;
    ASSERT_TRUE(writer.Finish(error));
    std::filesystem::remove(folder.Path() / "Data" / "02_01.pak");
    datatest::WriteFile(folder.Path() / "Data" / "0003.tbl", Bytes{0x12, 0x34});

    std::vector<tools::S_LISTED_FILE> files;
    std::vector<std::string> warnings;
    ASSERT_TRUE(tools::ListDataFolder(folder.Narrow(), files, warnings, error));
    EXPECT_EQ(warnings.size(), 2u);
    EXPECT_FALSE(tools::ListDataFolder((folder.Path() / "none").string(), files, warnings, error));
}
