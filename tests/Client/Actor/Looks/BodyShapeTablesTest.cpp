// The body-shape tables: loading both file forms by table id, and the blend by body type,
// gender and size with the two bones whose scale is moved to the buffer's end.
#include "Client/Actor/Looks/BodyShapeTables.h"
#include "tools/DataWriters/Models/BodyShapeWriters.h"

#include "Client/Data/ResourceTestSupport.h"

#include <gtest/gtest.h>

namespace CALYXO_TEST_FILE {

namespace {

using tools::Bytes;

// A dense table of n entries whose entry i is (base + i, base + i, base + i, 0).
Bytes Dense(int32_t n, float base)
{
    std::vector<std::array<float, 4>> entries;
    for (int32_t i = 0; i < n; ++i)
        entries.push_back({base + i, base + i, base + i, 0.0f});
    return tools::BuildBdf(entries);
}

// Every table of the set: "BDF" for gender 0, "BDAT" with one record for gender 1.
restest::CMemoryFiles AllTables()
{
    // Genders 0 and 1 get different file forms, so one Load covers both. Within a pair the second
    // table is one higher than the first (1 and 2, or 2 and 3), which keeps the two
    // distinguishable.
    restest::CMemoryFiles files;
    for (int32_t type = 1; type <= 4; ++type) {
        for (int32_t which = 0; which < 2; ++which) {
            files.files[0x01050000u + CBodyShapeTables::GetTableId(0, type, which)] = Dense(60, 1.0f + which);
            files.files[0x01050000u + CBodyShapeTables::GetTableId(1, type, which)] =
                tools::BuildBdat({{34, 2.0f + which, 2.0f + which, 2.0f + which}});
        }
    }
    return files;
}

TEST(BodyShapeTables, TheTableIdsFollowGenderAndBodyType)
{
    // Indexed by gender, then body type minus one, then position in the pair: expected[0][0] holds
    // 15 and 16 for gender 0, body type 1. The sixteen ids are distinct, so no two tables share a
    // file.
    const int32_t expected[2][4][2] = {{{15, 16}, {11, 12}, {13, 14}, {9, 10}}, {{7, 8}, {1, 2}, {5, 6}, {3, 4}}};
    for (int32_t g = 0; g < 2; ++g)
        for (int32_t t = 1; t <= 4; ++t)
            for (int32_t w = 0; w < 2; ++w)
                EXPECT_EQ(expected[g][t - 1][w], CBodyShapeTables::GetTableId(g, t, w));
    EXPECT_EQ(0, CBodyShapeTables::GetTableId(0, 0, 0));
    EXPECT_EQ(0, CBodyShapeTables::GetTableId(0, 5, 0));
}

TEST(BodyShapeTables, LoadsBothFormsAndCountsTwoMoreEntries)
{
    restest::CMemoryFiles files = AllTables();
    CBodyShapeTables tables;
    ASSERT_TRUE(tables.Load(files));
    EXPECT_EQ(62, tables.GetEntryCount(0, 1));
    // The gender 1 file lists a single record, for index 34, yet the table counts 62 entries
    // before the two extra ones are added: 62 + 2 = 64.
    EXPECT_EQ(64, tables.GetEntryCount(1, 4));
    for (int32_t type : {0, 5, -1})
        EXPECT_EQ(0, tables.GetEntryCount(0, type));
}

TEST(BodyShapeTables, AMissingFileOnlyDisablesItsPairButAnUnreadableOneFreesAll)
{
    restest::CMemoryFiles missing = AllTables();
    // Id 16 is the second table of gender 0, body type 1. Its partner 15 is still there, but half
    // a pair counts as no pair.
    missing.files.erase(0x01050000u + 16);
    CBodyShapeTables tables;
    ASSERT_TRUE(tables.Load(missing));
    EXPECT_EQ(0, tables.GetEntryCount(0, 1));
    EXPECT_EQ(62, tables.GetEntryCount(0, 2));

    restest::CMemoryFiles broken = AllTables();
    // Id 3 belongs to gender 1, body type 4, yet the checks below look at other pairs. The same
    // object held those pairs from the load above, so a failed load must also drop what was loaded
    // before.
    broken.files[0x01050000u + 3] = Bytes{'B', 'D', 'X', 0};
    EXPECT_FALSE(tables.Load(broken));
    EXPECT_EQ(0, tables.GetEntryCount(0, 2));
    EXPECT_EQ(0, tables.GetEntryCount(1, 1));
}

TEST(BodyShapeTables, BodyTypesWithoutTablesShapeNothing)
{
    restest::CMemoryFiles files = AllTables();
    CBodyShapeTables tables;
    ASSERT_TRUE(tables.Load(files));
    for (int32_t type : {0, 5}) {
        // Sevens in the buffer and threes in the slots are marks: a Blend that returned without
        // resetting the slots would leave the threes behind.
        std::vector<S_VECTOR4> buffer(62, S_VECTOR4{7.0f, 7.0f, 7.0f, 7.0f});
        S_SPECIAL_NODE_SLOTS special = {{3, 3}, {3, 3}};
        tables.Blend(0, type, 0.5f, buffer.data(), 62, special);
        EXPECT_EQ(-1, special.anSlot[0]);
        EXPECT_EQ(-1, special.anSlot[1]);
        EXPECT_EQ(-1, special.anNode[0]);
        EXPECT_EQ(-1, special.anNode[1]);
        EXPECT_EQ(7.0f, buffer[0].x);
    }
}

TEST(BodyShapeTables, Gender1AtHalfSizeTakesTheMeanAndMovesBones33And34ToTheEnd)
{
    restest::CMemoryFiles files = AllTables();
    // Gender 1, body type 2: a dense pair with distinct vectors.
    files.files[0x01050000u + 1] = Dense(62, 1.0f);
    // Entry i is 1 + i in the first table and 3 + i in this one, so size 0.5 gives 2 + i. Entry 10
    // blends 11 and 13 into 12.
    files.files[0x01050000u + 2] = Dense(62, 3.0f);
    CBodyShapeTables tables;
    ASSERT_TRUE(tables.Load(files));
    const int32_t n = tables.GetEntryCount(1, 2);
    ASSERT_EQ(64, n);
    // The buffer needs the full count of 64, because Blend also writes slots 62 and 63 behind the
    // 62 table entries.
    std::vector<S_VECTOR4> buffer(static_cast<size_t>(n));
    S_SPECIAL_NODE_SLOTS special;
    tables.Blend(1, 2, 0.5f, buffer.data(), n, special);
    for (int32_t i : {0, 10, 61}) {
        EXPECT_FLOAT_EQ(2.0f + i, buffer[i].x) << i;
        EXPECT_FLOAT_EQ(1.0f, buffer[i].w) << i;
    }
    // The moved bones keep a neutral scale of 1 in their own places. Their blended values, 36 for
    // bone 34 and 35 for bone 33, land in slots 62 and 63, in that order.
    EXPECT_FLOAT_EQ(1.0f, buffer[34].x);
    EXPECT_FLOAT_EQ(1.0f, buffer[33].y);
    EXPECT_FLOAT_EQ(2.0f + 34, buffer[62].x);
    EXPECT_FLOAT_EQ(2.0f + 33, buffer[63].z);
    EXPECT_EQ(62, special.anSlot[0]);
    EXPECT_EQ(63, special.anSlot[1]);
    EXPECT_EQ(34, special.anNode[0]);
    EXPECT_EQ(33, special.anNode[1]);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
