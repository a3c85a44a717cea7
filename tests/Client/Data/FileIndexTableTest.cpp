/*
 * Checks how CFileIndexTable turns a scrambled index file into a map from ids to a pack path and
 * an entry number, and also the checksum and packed counts used in that format. Most tests build
 * records with CIndexTableWriter, where a group header names a pack and the entries added after it
 * belong to that pack, so the order of the calls decides what an id maps to. Build gives the
 * scrambled bytes a loader expects and Plain the readable ones. Damaged files are therefore made
 * from plain bytes and scrambled just before loading.
 */
#include "Client/Data/Formats/Crc32.h"
#include "Client/Data/Formats/DataFileFormat.h"
#include "Client/Data/Formats/FileIndexTable.h"
#include "tests/Client/Data/DataTestSupport.h"
#include "tools/DataWriters/DataFileWriters.h"

#include <gtest/gtest.h>

#include <cstring>

namespace CALYXO_TEST_FILE {

using tools::Bytes;
using tools::CIndexTableWriter;

namespace {

struct SLoadResult {
    bool ok;
    int error;
};

// Loads from memory with "Data" as the folder, which is why the expected pack paths start with it.
// The error code is returned next to the result, because a failed load is checked for its exact
// code.
SLoadResult LoadBytes(CFileIndexTable& table, const Bytes& file, bool compact = false)
{
    int error = -1;
    const bool ok = table.LoadFromBytes(file.data(), file.size(), "Data", compact, true, &error);
    return {ok, error};
}

} // namespace

TEST(Crc32, NineDigitsGiveTheStandardCheckValue)
{
    // The nine digits go in as five and four, so the check value comes out right only if the state
    // carries over from one Update to the next.
    CCrc32 crc;
    crc.Update("12345", 5);
    crc.Update("6789", 4);
    EXPECT_EQ(crc.GetValue(), 0xCBF43926u);
}

TEST(PackedCount, DecodesOneThreeAndSevenByteForms)
{
    // The values sit on both sides of the switches between forms. 0xFE is the last that fits one
    // byte, since 0xFF is the escape to a 16-bit value. 0xFFFE is the last of the three-byte form,
    // and 0xFFFF already takes seven bytes: 1 + 2 + 4.
    struct SCase {
        std::uint32_t value;
        std::uint32_t bytes;
    } cases[] = {{0, 1}, {0xFE, 1}, {0xFF, 3}, {0x1234, 3}, {0xFFFE, 3}, {0xFFFF, 7}, {0x12345678, 7}};
    for (const SCase& c : cases) {
        Bytes encoded;
        tools::AppendPackedCount(encoded, c.value);
        ASSERT_EQ(encoded.size(), c.bytes) << c.value;
        std::uint32_t remaining = static_cast<std::uint32_t>(encoded.size());
        std::uint32_t value = 0;
        // ReadPackedCount moves two things together: it returns the position after the count and
        // lowers remaining by the bytes it used, so both are checked.
        const std::uint8_t* next = ReadPackedCount(encoded.data(), remaining, value);
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(next, encoded.data() + c.bytes);
        EXPECT_EQ(remaining, 0u);
        // One byte short never decodes.
        remaining = c.bytes - 1;
        EXPECT_EQ(ReadPackedCount(encoded.data(), remaining, value), nullptr) << c.value;
    }
}

TEST(PackedCount, EscapeAllowsSmallValues)
{
    // The escape byte is followed by 05 00, low byte first, which gives 5. One byte would have
    // been enough for that, so the reader must not insist on the shortest form. The 99 shows that
    // value was really written.
    const std::uint8_t bytes[] = {0xFF, 0x05, 0x00};
    std::uint32_t remaining = 3, value = 99;
    ASSERT_NE(ReadPackedCount(bytes, remaining, value), nullptr);
    EXPECT_EQ(value, 5u);
}

TEST(FileIndexTable, RoundTripMapsEveryIdToItsPackAndEntry)
{
    CIndexTableWriter writer;
    writer.AddGroup(3, "01_05.pak");
    writer.AddEntry(0x01050011, 0);
    writer.AddEntry(0x01050012, 1);
    writer.AddEntry(0x01050013, 2);
    writer.AddGroup(2, "01_06.pak");
    writer.AddEntry(0x01060001, 1);
    writer.AddEntry(0x01060002, 0);

    CFileIndexTable table;
    const SLoadResult r = LoadBytes(table, writer.Build());
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.error, DATAFILE_OK);
    ASSERT_EQ(table.GetGroups().size(), 2u);
    EXPECT_EQ(table.GetGroups()[0]->path, "Data\\01_05.pak");
    EXPECT_EQ(table.GetIdCount(), 5u);
    const S_PACK_ENTRY_REF* ref = table.Find(0x01060001);
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(ref->entryNumber, 1u);
    EXPECT_EQ(*ref->packPath, "Data\\01_06.pak");
    // Comparing addresses ties the reference to the string inside the group, so a reference must
    // not be used after the table's groups are gone.
    EXPECT_EQ(ref->packPath, &table.GetGroups()[1]->path);   // shared, not copied
    EXPECT_EQ(table.Find(0x01050013)->entryNumber, 2u);
    EXPECT_EQ(table.Find(0x01050014), nullptr);
}

TEST(FileIndexTable, LargeEntryCountsAndLongRecordsUseEscapedLengths)
{
    CIndexTableWriter writer;
    // 300 is above 0xFE, so the name's length takes the three-byte form; the entry number 70000
    // below is above 0xFFFE and takes seven.
    const std::string longName(300, 'p');
    writer.AddGroup(2, longName);
    writer.AddEntry(0x02000001, 70000);
    Bytes body = CIndexTableWriter::EntryBody(0x02000002, 300);
    body.resize(70000, 0xEE);   // the ignored rest makes the length take 7 bytes
    writer.AddRecord(body);
    CFileIndexTable table;
    ASSERT_TRUE(LoadBytes(table, writer.Build()).ok);
    EXPECT_EQ(table.Find(0x02000001)->entryNumber, 70000u);
    EXPECT_EQ(table.Find(0x02000002)->entryNumber, 300u);
    EXPECT_EQ(*table.Find(0x02000002)->packPath, "Data\\" + longName);
}

TEST(FileIndexTable, KeystreamRunsOnAcrossRecordsAndRestartsPerFile)
{
    CIndexTableWriter one;
    one.AddGroup(1, "a.pak");
    CIndexTableWriter two;
    two.AddGroup(1, "a.pak");
    two.AddEntry(0x01000001, 0);
    const Bytes first = one.Build();
    const Bytes second = two.Build();
    // The size is checked first because std::equal with three iterators reads as many bytes from
    // second as first holds, without looking for its end.
    ASSERT_GE(second.size(), first.size());
    EXPECT_TRUE(std::equal(first.begin(), first.end(), second.begin()));

    CIndexTableWriter three;
    three.AddGroup(1, "a.pak");
    three.AddGroup(1, "a.pak");
    const Bytes twice = three.Build();
    // The second group record has the same plain bytes as the first but starts at offset
    // first.size(). Its scrambled bytes would be equal if the keystream restarted with each
    // record.
    EXPECT_FALSE(std::equal(first.begin(), first.end(), twice.begin() + first.size()));
    // The plain bytes show what the keystream hides.
    EXPECT_NE(first[0], one.Plain()[0]);
    EXPECT_EQ(first[0], one.Plain()[0] ^ static_cast<std::uint8_t>(datafile::kIndexKeystreamText[0]));
}

TEST(FileIndexTable, RecordFailuresGiveTheirCodes)
{
    struct SCase {
        const char* name;
        Bytes plain;
        int code;
    };
    std::vector<SCase> cases;
    {
        CIndexTableWriter w;   // 0xFF then u16 0: a record of length 0
        w.AddPlainBytes({0xFF, 0x00, 0x00});
        cases.push_back({"zero length through the escape", w.Plain(), DATAFILE_MALFORMED});
    }
    {
        CIndexTableWriter w;
        // The four bytes that the length promises are all there, so the record is refused for its
        // length and not for being cut short, which gives DATAFILE_READ_ERROR.
        w.AddPlainBytes({0x04, 0, 0, 0, 0});
        cases.push_back({"length of 4", w.Plain(), DATAFILE_MALFORMED});
    }
    {
        CIndexTableWriter w;
        w.AddPlainBytes({0xFF, 0x10});
        cases.push_back({"length prefix cut short", w.Plain(), DATAFILE_MALFORMED});
    }
    {
        CIndexTableWriter w;
        w.AddGroup(1, "a.pak");
        Bytes plain = w.Plain();
        // The length prefix stays whole and the body loses a byte. That is a read error, while a
        // cut inside the prefix, as in the case above, is malformed.
        plain.pop_back();
        cases.push_back({"record cut short", plain, DATAFILE_READ_ERROR});
    }
    {
        CIndexTableWriter w;
        w.AddRecordWithCrc(0x12345678, CIndexTableWriter::GroupHeaderBody(1, "a.pak"));
        cases.push_back({"crc mismatch", w.Plain(), DATAFILE_CRC_MISMATCH});
    }
    {
        CIndexTableWriter w;
        Bytes body;
        tools::AppendPackedCount(body, 1);
        tools::AppendPackedCount(body, 40);   // name longer than the record
        tools::AppendBytes(body, "abc", 3);
        w.AddRecord(body);
        cases.push_back({"name past the record", w.Plain(), DATAFILE_MALFORMED});
    }
    {
        CIndexTableWriter w;
        w.AddGroup(1, "a.pak");
        w.AddRecord({0x01, 0x00, 0x05});   // id low cut short
        cases.push_back({"entry too short", w.Plain(), DATAFILE_MALFORMED});
    }
    {
        CIndexTableWriter w;
        w.AddGroup(1, "a.pak");
        // An entry is the high word, the low word and a packed count. Here 01 00 and 05 00 form
        // the id 0x00010005, then 0xFF announces two bytes and one follows.
        w.AddRecord({0x01, 0x00, 0x05, 0x00, 0xFF, 0x01});   // entry number cut short
        cases.push_back({"entry number cut short", w.Plain(), DATAFILE_MALFORMED});
    }
    {
        CIndexTableWriter w;
        w.AddGroup(1, "a.pak");
        w.AddEntry(0x01000001, 0);
        w.AddGroup(1, "b.pak");
        w.AddEntry(0x01000001, 0);
        cases.push_back({"same id in two groups", w.Plain(), DATAFILE_CONFLICTING_ID});
    }
    {
        CIndexTableWriter w;
        w.AddGroup(1, "a.pak");
        w.AddEntry(0x01000001, 0);
        // The path and the entry number are the same in both groups, yet the id still conflicts:
        // the groups are compared, not the paths.
        w.AddGroup(1, "a.pak");
        w.AddEntry(0x01000001, 0);
        cases.push_back({"same id in two groups of one pack", w.Plain(), DATAFILE_CONFLICTING_ID});
    }
    {
        CIndexTableWriter w;
        w.AddGroup(2, "a.pak");
        w.AddEntry(0x01000001, 0);
        w.AddEntry(0x01000001, 1);
        cases.push_back({"same id, other entry", w.Plain(), DATAFILE_CONFLICTING_ID});
    }
    // These names would leave the data folder, have an empty part, or use characters that are not
    // allowed in a file name. The literals also serve as case names, which is sound because SCase
    // keeps just the pointer and literals last for the whole run.
    for (const char* bad : {"..\\x.pak", "../x.pak", "sub/../../x.pak", "C:x.pak", "\\x.pak", "/x.pak", "",
                            "a//x.pak", "a\\\\x.pak", "sub/", "x?.pak", "*.pak", "x\x01.pak", "x\t.pak", "x\x7F.pak",
                            "x|y.pak", "x<y.pak"}) {
        CIndexTableWriter w;
        w.AddGroup(1, bad);
        cases.push_back({bad, w.Plain(), DATAFILE_MALFORMED});
    }
    for (const SCase& c : cases) {
        Bytes file = c.plain;
        // The cases hold plain bytes, and the loader removes the keystream from whatever it gets.
        // Without this step it would see noise and fail for other reasons.
        tools::ScrambleIndexBytes(0, file.data(), file.size());
        CFileIndexTable table;
        const SLoadResult r = LoadBytes(table, file);
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_EQ(r.error, c.code) << c.name;
    }
}

TEST(FileIndexTable, SameIdRepeatedWithSameGroupAndEntryIsAccepted)
{
    CIndexTableWriter w;
    w.AddGroup(2, "a.pak");
    w.AddEntry(0x01000001, 0);
    w.AddEntry(0x01000001, 0);
    CFileIndexTable table;
    EXPECT_TRUE(LoadBytes(table, w.Build()).ok);
    EXPECT_EQ(table.GetIdCount(), 1u);
}

TEST(FileIndexTable, RecordsBeforeAFailureStay)
{
    CIndexTableWriter w;
    w.AddGroup(1, "a.pak");
    w.AddEntry(0x01000001, 0);
    // The body is a valid group header, but the given checksum of 0 does not match it. Loading
    // stops there, so the id before it can be found and the one after it cannot.
    w.AddRecordWithCrc(0, CIndexTableWriter::GroupHeaderBody(1, "b.pak"));
    w.AddEntry(0x01000002, 0);
    CFileIndexTable table;
    const SLoadResult r = LoadBytes(table, w.Build());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, DATAFILE_CRC_MISMATCH);
    EXPECT_NE(table.Find(0x01000001), nullptr);
    EXPECT_EQ(table.Find(0x01000002), nullptr);
}

TEST(FileIndexTable, GroupCutShortByEndOfFileKeepsItsEntries)
{
    CIndexTableWriter w;
    // Three entries are declared and two follow. A file that ends between records ends normally,
    // and declaredCount keeps the header's number, so it must not be used as the size of entries.
    w.AddGroup(3, "a.pak");
    w.AddEntry(0x01000001, 0);
    w.AddEntry(0x01000002, 1);
    CFileIndexTable table;
    ASSERT_TRUE(LoadBytes(table, w.Build()).ok);
    EXPECT_EQ(table.GetIdCount(), 2u);
    EXPECT_EQ(table.GetGroups()[0]->declaredCount, 3u);
}

TEST(FileIndexTable, HugeDeclaredCountIsNotAllocatedBeyondTheFile)
{
    CIndexTableWriter w;
    w.AddGroup(0xFFFFFFF0u, "a.pak");
    w.AddEntry(0x01000001, 7);
    CFileIndexTable table;
    ASSERT_TRUE(LoadBytes(table, w.Build()).ok);
    // The header asks for almost 2^32 entries in a tiny file. Room must be bounded by what the
    // file can hold, or the load would try to allocate gigabytes.
    EXPECT_LE(table.GetGroups()[0]->entries.size(), 4u);
    EXPECT_EQ(table.Find(0x01000001)->entryNumber, 7u);
}

TEST(FileIndexTable, CompactRecordsLeaveOutTheHighWord)
{
    CIndexTableWriter w;
    w.AddGroup(1, "a.pak");
    Bytes body;
    // A compact entry starts with the low word 0x0042 and has no high word, so the id is found as
    // 0x00000042.
    tools::AppendU16(body, 0x0042);
    tools::AppendPackedCount(body, 3);
    w.AddRecord(body);
    CFileIndexTable table;
    ASSERT_TRUE(LoadBytes(table, w.Build(), true).ok);
    EXPECT_EQ(table.Find(0x00000042)->entryNumber, 3u);
}

TEST(FileIndexTable, LoadFromFileAndMissingFile)
{
    datatest::CTempFolder folder;
    CIndexTableWriter w;
    w.AddGroup(1, "x.pak");
    w.AddEntry(0x03000001, 0);
    datatest::WriteFile(folder.Path() / "0003.tbl", w.Build());
    CFileIndexTable table;
    int error = -1;
    // The folder has a trailing separator here, and the joined path must still have a single one.
    EXPECT_TRUE(table.Load(folder.File(L"0003.tbl").c_str(), "Data\\", false, true, &error));
    EXPECT_EQ(error, DATAFILE_OK);
    EXPECT_EQ(*table.Find(0x03000001)->packPath, "Data\\x.pak");
    // The same table is used again on purpose: a load that cannot open its file also leaves none
    // of the earlier ids behind.
    EXPECT_FALSE(table.Load(folder.File(L"0004.tbl").c_str(), "Data", false, true, &error));
    EXPECT_EQ(error, DATAFILE_CANNOT_OPEN);
    EXPECT_EQ(table.GetIdCount(), 0u);
}

}  // namespace CALYXO_TEST_FILE
