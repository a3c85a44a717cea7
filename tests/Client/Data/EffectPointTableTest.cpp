// The effect point table: records grouped by (group, index) in file order, and damaged files.
#include "Client/Data/Formats/EffectPointTable.h"
#include "Client/Data/Files/MemoryBlockInputStream.h"
#include "tools/DataWriters/Models/BodyShapeWriters.h"

#include <gtest/gtest.h>

namespace CALYXO_TEST_FILE {

namespace {

// The stream ends with this call and the bytes are often a temporary of the caller, so later Find
// calls depend on the table having kept its own data.
bool Load(CEffectPointTable& table, const tools::Bytes& bytes)
{
    CMemoryBlockInputStream stream(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return table.Load(stream);
}

// Records 0 and 2 share key (1, 2) with another key between them, so they must be grouped as 100,
// then 300. The reference two is not used after Clear().
TEST(EffectPointTable, RecordsOfOneKeyStayTogetherInFileOrder)
{
    std::vector<tools::S_EFFECT_POINT_DESC> records(4);
    records[0] = {1, 2, 100, 0, 1, 0, 0, 0};
    records[1] = {1, 3, 200, 0, 2, 0, 0, 0};
    records[2] = {1, 2, 300, 0, 3, 0, 0, 1};
    records[3] = {0, 3, 400, 0, 4, 0, 0, 0};
    CEffectPointTable table;
    ASSERT_TRUE(Load(table, tools::BuildEffectPointTable(records)));
    const auto& two = table.Find(1, 2);
    ASSERT_EQ(2u, two.size());
    EXPECT_EQ(100, two[0].nEffectId);
    EXPECT_EQ(300, two[1].nEffectId);
    EXPECT_EQ(1, two[1].nSkip);
    ASSERT_EQ(1u, table.Find(1, 3).size());
    EXPECT_TRUE(table.Find(7, 7).empty());
    table.Clear();
    EXPECT_TRUE(table.Find(1, 2).empty());
}

// The second argument replaces the stored count while two records are written. A count of 3 is
// just one too many, yet the two readable records must not remain either. A count of zero is valid
// and loads.
TEST(EffectPointTable, ACountPastTheFileOrAShortFileLeavesTheTableEmptyAndFails)
{
    std::vector<tools::S_EFFECT_POINT_DESC> records(2);
    for (int64_t count : {3LL, 0x80000000LL, 0x7FFFFFFFLL, 0x08000000LL}) {
        CEffectPointTable table;
        EXPECT_FALSE(Load(table, tools::BuildEffectPointTable(records, count))) << count;
        EXPECT_EQ(0u, table.GetKeyCount());
    }
    CEffectPointTable table;
    EXPECT_FALSE(Load(table, tools::Bytes{1, 0}));
    EXPECT_TRUE(Load(table, tools::BuildEffectPointTable({})));
}

} // namespace

}  // namespace CALYXO_TEST_FILE
