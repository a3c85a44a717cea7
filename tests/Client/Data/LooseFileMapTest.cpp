/*
 * Checks how CLooseFileMap turns descriptors, small checksummed records that tie an id to two
 * names, into paths of single files below Data. Most tests build the bytes with a writer and pass
 * them through Add, which gives back the result code; the last ones let ScanFolder find descriptor
 * files on disk. A refused descriptor must leave the map as it was.
 */
#include "Client/Data/Formats/FileIndexTable.h"
#include "Client/Data/LooseFileMap.h"
#include "tests/Client/Data/DataTestSupport.h"
#include "tools/DataWriters/DataFileWriters.h"

#include <gtest/gtest.h>

namespace CALYXO_TEST_FILE {

using tools::Bytes;

namespace {

int Add(CLooseFileMap& map, const Bytes& descriptor, bool compact = false)
{
    return map.AddDescriptor(descriptor.data(), descriptor.size(), compact);
}

// A descriptor of exactly the given total size (full form), path "Data/<padding>".
Bytes DescriptorOfSize(std::size_t size)
{
    // Takes off the 4 bytes of the checksum, the 4 of the id, the first name and the two NULs. For
    // 529 that leaves 529 - 14 = 515 letters.
    const std::size_t second = size - 4 - 4 - std::string("Data").size() - 2;
    return tools::BuildLooseDescriptor(0x06010001, "Data", std::string(second, 'n'));
}

} // namespace

TEST(LooseFileMap, DescriptorRoundTripJoinsTheNames)
{
    CLooseFileMap map;
    EXPECT_EQ(Add(map, tools::BuildLooseDescriptor(0x06010001, "Data/0006/Files", "intro.ogg")), DATAFILE_OK);
    ASSERT_NE(map.Find(0x06010001), nullptr);
    EXPECT_EQ(*map.Find(0x06010001), "Data/0006/Files/intro.ogg");
}

TEST(LooseFileMap, EmptyFirstNameGivesTheSecondNameAlone)
{
    CLooseFileMap map;
    // An empty first name adds no separator, or the path would begin with a slash and be refused.
    EXPECT_EQ(Add(map, tools::BuildLooseDescriptor(0x06010002, "", "Data/x.bin")), DATAFILE_OK);
    EXPECT_EQ(*map.Find(0x06010002), "Data/x.bin");
}

TEST(LooseFileMap, SizeLimitsOfTheFullForm)
{
    CLooseFileMap map;
    EXPECT_EQ(Add(map, DescriptorOfSize(529)), DATAFILE_OK);
    CLooseFileMap other;
    EXPECT_EQ(Add(other, DescriptorOfSize(530)), DATAFILE_MALFORMED);
    // Eight bytes hold a checksum and an id but no names. The checksum is wrong as well, yet the
    // code is DATAFILE_MALFORMED, so the size is tested before the checksum.
    const Bytes eight = {0, 0, 0, 0, 1, 0, 1, 0};
    EXPECT_EQ(Add(other, eight), DATAFILE_MALFORMED);
}

TEST(LooseFileMap, CompactFormLeavesOutTheHighWord)
{
    CLooseFileMap map;
    // The compact form stores just the low word 0x0003, so the id is found without its 0x0601.
    EXPECT_EQ(Add(map, tools::BuildLooseDescriptor(0x06010003, "Data", "c.bin", true), true), DATAFILE_OK);
    EXPECT_NE(map.Find(0x00000003), nullptr);
}

TEST(LooseFileMap, DamagedDescriptorsGiveTheirCodes)
{
    struct SCase {
        const char* name;
        Bytes bytes;
        int code;
    };
    std::vector<SCase> cases;
    {
        Bytes d = tools::BuildLooseDescriptor(0x06010001, "Data", "a.bin");
        d[0] ^= 1;
        cases.push_back({"crc", d, DATAFILE_CRC_MISMATCH});
    }
    {
        // Text without a second NUL at the last byte: rebuild the CRC so only that is wrong.
        Bytes rest;
        tools::AppendU16(rest, 0x0601);
        tools::AppendU16(rest, 0x0001);
        // The length is given because the literal has a NUL inside it: 4 + 1 + 6 = 11 bytes, the
        // last one an X where the NUL belongs.
        tools::AppendBytes(rest, "Data\0a.binX", 11);
        Bytes d;
        tools::AppendU32(d, tools::Crc32(rest.data(), rest.size()));
        d.insert(d.end(), rest.begin(), rest.end());
        cases.push_back({"no second NUL", d, DATAFILE_MALFORMED});
    }
    {
        Bytes rest;
        tools::AppendU16(rest, 0x0601);
        tools::AppendU16(rest, 0x0001);
        // The text does end in a NUL, but none separates a first name from a second.
        tools::AppendBytes(rest, "Data/a.bin", 10);
        rest.push_back(0);
        Bytes d;
        tools::AppendU32(d, tools::Crc32(rest.data(), rest.size()));
        d.insert(d.end(), rest.begin(), rest.end());
        cases.push_back({"only one NUL", d, DATAFILE_MALFORMED});
    }
    // The rules apply to the joined path: "Data/" and "x.bin" give an empty part between two
    // slashes, and "Data" alone names no file below the folder.
    const std::pair<const char*, const char*> outside[] = {
        {"Data", "../../windows/x.dll"}, {"", "C:/x.bin"}, {"", "/etc/x"}, {"Other", "x.bin"},
        {"", "Data"}, {"Data:", "x"}, {"Data/../..", "x.bin"}, {"Data/", "x.bin"}, {"Data//0006", "x.bin"},
        {"Data", "sub\\\\x.bin"}, {"Data", "x?.bin"}, {"Data", "*.bin"}, {"Data", "a\tb.bin"},
        {"Data", "a\x1F.bin"}, {"Data", "dir/"}};
    for (const auto& names : outside)
        cases.push_back({names.second, tools::BuildLooseDescriptor(0x06010001, names.first, names.second),
                         DATAFILE_MALFORMED});
    for (const SCase& c : cases) {
        // A new map for each case, so a count of 0 shows that this very descriptor stored nothing.
        CLooseFileMap map;
        EXPECT_EQ(Add(map, c.bytes), c.code) << c.name;
        EXPECT_EQ(map.GetCount(), 0u) << c.name;
    }
}

TEST(LooseFileMap, SameIdToAnotherPathConflictsAndKeepsTheFirst)
{
    CLooseFileMap map;
    ASSERT_EQ(Add(map, tools::BuildLooseDescriptor(0x06010001, "Data", "a.bin")), DATAFILE_OK);
    EXPECT_EQ(Add(map, tools::BuildLooseDescriptor(0x06010001, "Data", "a.bin")), DATAFILE_OK);
    // Paths are compared exactly, so a different case is a conflict even though Windows would open
    // the same file.
    EXPECT_EQ(Add(map, tools::BuildLooseDescriptor(0x06010001, "Data", "A.bin")), DATAFILE_CONFLICTING_ID);
    EXPECT_EQ(*map.Find(0x06010001), "Data/a.bin");
}

TEST(LooseFileMap, ScanFolderReadsOnlyDescriptorFiles)
{
    datatest::CTempFolder folder;
    datatest::WriteFile(folder.Path() / "a.dat", tools::BuildLooseDescriptor(0x06000001, "Data", "a.bin"));
    datatest::WriteFile(folder.Path() / "b.dat", tools::BuildLooseDescriptor(0x06000002, "Data", "b.bin"));
    // Three bytes are no valid descriptor, so the scan can succeed only by passing this file over.
    // The folder sub.dat has the right extension and must be passed over too.
    datatest::WriteFile(folder.Path() / "c.txt", {1, 2, 3});
    std::filesystem::create_directories(folder.Path() / "sub.dat");
    CLooseFileMap map;
    int error = -1;
    EXPECT_TRUE(map.ScanFolder(folder.Wide().c_str(), L"dat", false, true, &error));
    EXPECT_EQ(error, DATAFILE_OK);
    EXPECT_EQ(map.GetCount(), 2u);
}

TEST(LooseFileMap, ScanFolderStopsAtTheFirstBadDescriptor)
{
    datatest::CTempFolder folder;
    datatest::WriteFile(folder.Path() / "a.dat", {1, 2, 3});
    CLooseFileMap map;
    int error = -1;
    EXPECT_FALSE(map.ScanFolder(folder.Wide().c_str(), L"dat", false, true, &error));
    EXPECT_EQ(error, DATAFILE_MALFORMED);
}

TEST(LooseFileMap, ScanOfEmptyOrMissingFolderSucceeds)
{
    datatest::CTempFolder folder;
    CLooseFileMap map;
    int error = -1;
    EXPECT_TRUE(map.ScanFolder(folder.Wide().c_str(), L"dat", false, true, &error));
    // A missing folder counts as an empty one, so an installation without loose files is no error.
    EXPECT_TRUE(map.ScanFolder(folder.File(L"none").c_str(), L"dat", false, true, &error));
    EXPECT_EQ(error, DATAFILE_OK);
}

}  // namespace CALYXO_TEST_FILE
