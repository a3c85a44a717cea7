// The body-shape table readers: both forms, the checks of their header words against the bytes
// that are there, and the expansion of the sparse form.
#include "Client/Data/Formats/BodyShapeFile.h"
#include "Client/Data/Files/MemoryBlockInputStream.h"
#include "tools/DataWriters/Models/BodyShapeWriters.h"

#include <gtest/gtest.h>

namespace CALYXO_TEST_FILE {

namespace {

using tools::Bytes;

std::unique_ptr<S_BODY_SHAPE_TABLE> ReadBdf(const Bytes& bytes)
{
    CMemoryBlockInputStream stream(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return ReadBdfTable(stream);
}

std::unique_ptr<S_BODY_SHAPE_TABLE> Convert(const Bytes& bytes, int32_t gender)
{
    CMemoryBlockInputStream stream(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return ConvertBdatTable(stream, gender);
}

// A count and a total to be written into the header regardless of how many entries follow, so that
// the words can contradict the bytes.
struct S_BAD_HEADER {
    const char* what;
    int64_t count;
    int64_t total;
};

TEST(BodyShapeFile, RefusesHeadersWhoseWordsDisagreeWithTheFile)
{
    const std::vector<std::array<float, 4>> entries(3, {1.0f, 1.0f, 1.0f, 1.0f});
    // Header and entries take 16 bytes each, so three entries make a file of 64 bytes. A total of
    // 80 runs past its end, and a count of 4 needs 80 bytes where the total allows 64. The huge
    // count times 16 doesn't fit in 32 bits, so a product cut to that width could slip under the
    // total.
    const S_BAD_HEADER cases[] = {
        {"total below the header", 3, 8},
        {"total of zero", 0, 0},
        {"total past the file", 3, 16 + 16 * 3 + 16},
        {"count past the total", 4, 16 + 16 * 3},
        {"huge count", 0x7FFFFFFF, 16 + 16 * 3},
    };
    for (const S_BAD_HEADER& c : cases) {
        EXPECT_EQ(nullptr, ReadBdf(tools::BuildBdf(entries, c.count, c.total))) << "BDF " << c.what;
        std::vector<tools::S_BDAT_RECORD_DESC> records(3);
        EXPECT_EQ(nullptr, Convert(tools::BuildBdat(records, c.count, c.total), 0)) << "BDAT " << c.what;
    }
}

TEST(BodyShapeFile, RefusesAWrongMagicOrVersionAndAShortFile)
{
    Bytes bdf = tools::BuildBdf({{1.0f, 1.0f, 1.0f, 1.0f}});
    // Each case damages a fresh copy in one place, so a refusal can only come from that damage.
    Bytes wrongMagic = bdf;
    wrongMagic[3] = 'X';
    EXPECT_EQ(nullptr, ReadBdf(wrongMagic));
    Bytes wrongVersion = bdf;
    wrongVersion[7] = '1';
    EXPECT_EQ(nullptr, ReadBdf(wrongVersion));
    Bytes shortFile = bdf;
    // With one byte missing, the total in the header is larger than what can be read.
    shortFile.resize(shortFile.size() - 1);
    EXPECT_EQ(nullptr, ReadBdf(shortFile));
    // A "BDAT" file is no "BDF" file.
    EXPECT_EQ(nullptr, ReadBdf(tools::BuildBdat({})));
}

TEST(BodyShapeFile, AnEmptyBdatGivesEveryBoneUnitScaleWithWZero)
{
    for (int32_t gender : {0, 1}) {
        auto table = Convert(tools::BuildBdat({}), gender);
        ASSERT_NE(nullptr, table);
        // The gender picks the size of the table: 60 bones for 0 and 62 for 1.
        ASSERT_EQ(gender == 0 ? 60 : 62, table->GetCount());
        for (int32_t i = 0; i < table->GetCount(); ++i) {
            float e[4];
            ASSERT_TRUE(table->GetEntry(i, e));
            EXPECT_EQ(1.0f, e[0]);
            EXPECT_EQ(1.0f, e[1]);
            EXPECT_EQ(1.0f, e[2]);
            EXPECT_EQ(0.0f, e[3]);
        }
    }
}

TEST(BodyShapeFile, ThreeBdatRecordsChangeThreeEntriesAndRecordsPastTheTableAreSkipped)
{
    // Records 0, 31 and 59 lie inside both tables. The last index would be -1 as a signed number,
    // so it must be compared unsigned or checked against zero as well.
    const std::vector<tools::S_BDAT_RECORD_DESC> records = {
        {0, 2.0f, 2.0f, 2.0f}, {31, 0.5f, 0.6f, 0.7f}, {59, 3.0f, 3.0f, 3.0f}, {60, 9.0f, 9.0f, 9.0f},
        {0xFFFFFFFFu, 9.0f, 9.0f, 9.0f}};
    for (int32_t gender : {0, 1}) {
        auto table = Convert(tools::BuildBdat(records), gender);
        ASSERT_NE(nullptr, table);
        int32_t changed = 0;
        for (int32_t i = 0; i < table->GetCount(); ++i) {
            float e[4];
            table->GetEntry(i, e);
            // An entry counts as changed when any part differs from the default of 1, 1, 1, 0.
            if (e[0] != 1.0f || e[1] != 1.0f || e[2] != 1.0f || e[3] != 0.0f)
                ++changed;
        }
        // Bone 60 lies inside the 62-bone table only.
        EXPECT_EQ(gender == 0 ? 3 : 4, changed);
        float e[4];
        table->GetEntry(31, e);
        EXPECT_FLOAT_EQ(0.6f, e[1]);
    }
    // A gender other than 0 or 1 has no table size, so the conversion gives null even for good
    // records.
    EXPECT_EQ(nullptr, Convert(tools::BuildBdat(records), 2));
}

} // namespace

}  // namespace CALYXO_TEST_FILE
