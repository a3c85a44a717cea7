// The per-part transform overrides every actor model carries: which entries are in use, the
// matrices the setters put there, and the any-set flag as entries come and go.
#include "Client/Actor/Models/PartTransformTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Client/Actor/Models/ActorModel.h"

namespace CALYXO_TEST_FILE {

namespace {

// Compares exactly, without a tolerance. That works because a free entry is assigned the identity
// and not computed by multiplying matrices.
bool IsIdentity(const S_MATRIX44& m)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (m.m[r][c] != (r == c ? 1.0f : 0.0f))
                return false;
    return true;
}

// A part number of -1 marks a free entry. An index outside the table gives null rather than a
// neighbouring entry, on both sides of the range 0 to 127.
TEST(PartTransformTable, EveryActorModelStartsWithFreeIdentityEntries)
{
    CActorModel model(0x81000001, 6);
    const CPartTransformTable& table = model.GetPartTransforms();
    EXPECT_EQ(0, table.IsAnySet());
    for (int32_t i = 0; i < CPartTransformTable::kEntries; ++i) {
        ASSERT_NE(nullptr, table.GetEntry(i));
        EXPECT_EQ(-1, table.GetEntry(i)->nPart) << i;
        EXPECT_TRUE(IsIdentity(table.GetEntry(i)->mMatrix)) << i;
    }
    EXPECT_EQ(nullptr, table.GetEntry(-1));
    EXPECT_EQ(nullptr, table.GetEntry(128));
}

// The flag must stay true to the entries after any order of setting and clearing. Clearing one
// entry may not simply reset it: with 5 and 9 in use, freeing 9 leaves the flag at 1 and the last
// used index at 5. Part 0 is a real part, so the test for use is against -1, not against zero.
TEST(PartTransformTable, TheAnySetFlagFollowsTheEntriesInUse)
{
    struct Op {
        int32_t index;
        int32_t part;
    };
    struct Case {
        const char* name;
        std::vector<Op> ops;   // translations by (index, part)
        int32_t anySet;
        int32_t lastUsed;
    };
    const Case cases[] = {
        {"one entry set", {{5, 2}}, 1, 5},
        {"clearing the only used entry", {{5, 2}, {5, -1}}, 0, -1},
        {"clearing one of several", {{5, 2}, {9, 0}, {9, -1}}, 1, 5},
        {"clearing the lower of two", {{5, 2}, {9, 0}, {5, -1}}, 1, 9},
        {"part 0 counts as in use", {{127, 0}}, 1, 127},
        {"an index outside is ignored", {{128, 3}, {-1, 3}}, 0, -1},
        {"clearing a free entry", {{3, -1}}, 0, -1},
    };
    for (const Case& c : cases) {
        // A new table for each case, so no entries carry over.
        CPartTransformTable table;
        for (const Op& op : c.ops)
            table.SetTranslation(op.index, 1.0f, 2.0f, 3.0f, op.part);
        EXPECT_EQ(c.anySet, table.IsAnySet()) << c.name;
        EXPECT_EQ(c.lastUsed, table.FindLastUsed()) << c.name;
        // Asked a second time because searching for the last used entry must not change the flag.
        EXPECT_EQ(c.anySet, table.IsAnySet()) << c.name;
    }
}

// The matrices are for row vectors: the translation is in row 3, and a turn about x has the sine
// at [1][2] and its negative at [2][1]. For a turn about y the signs are the other way round,
// which is easy to get wrong when editing.
TEST(PartTransformTable, SettersStoreThePartAndItsMatrixAndClearingRestoresTheIdentity)
{
    // The angle is neither 0 nor a quarter turn, so sine and cosine differ and a swapped element
    // shows up.
    const float a = 0.5f, c = std::cos(a), s = std::sin(a);
    CPartTransformTable table;
    table.SetRotationX(0, a, 4);
    table.SetRotationY(1, a, 5);
    table.SetRotationZ(2, a, 6);
    table.SetTranslation(3, 10.0f, 20.0f, 30.0f, 7);
    const S_PART_TRANSFORM* x = table.GetEntry(0);
    EXPECT_EQ(4, x->nPart);
    EXPECT_FLOAT_EQ(c, x->mMatrix.m[1][1]);
    EXPECT_FLOAT_EQ(s, x->mMatrix.m[1][2]);
    EXPECT_FLOAT_EQ(-s, x->mMatrix.m[2][1]);
    const S_PART_TRANSFORM* y = table.GetEntry(1);
    EXPECT_EQ(5, y->nPart);
    EXPECT_FLOAT_EQ(-s, y->mMatrix.m[0][2]);
    EXPECT_FLOAT_EQ(s, y->mMatrix.m[2][0]);
    const S_PART_TRANSFORM* z = table.GetEntry(2);
    EXPECT_EQ(6, z->nPart);
    EXPECT_FLOAT_EQ(s, z->mMatrix.m[0][1]);
    EXPECT_FLOAT_EQ(-s, z->mMatrix.m[1][0]);
    const S_PART_TRANSFORM* t = table.GetEntry(3);
    EXPECT_EQ(7, t->nPart);
    EXPECT_FLOAT_EQ(10.0f, t->mMatrix.m[3][0]);
    EXPECT_FLOAT_EQ(20.0f, t->mMatrix.m[3][1]);
    EXPECT_FLOAT_EQ(30.0f, t->mMatrix.m[3][2]);
    EXPECT_FLOAT_EQ(1.0f, t->mMatrix.m[3][3]);
    EXPECT_FLOAT_EQ(1.0f, t->mMatrix.m[0][0]);

    // With part -1 the setter frees the entry and ignores the angle. A rotation left behind would
    // show if the entry were used without being rewritten. The flag stays 1 because entries 0, 2
    // and 3 are still in use.
    table.SetRotationY(1, a, -1);
    EXPECT_EQ(-1, table.GetEntry(1)->nPart);
    EXPECT_TRUE(IsIdentity(table.GetEntry(1)->mMatrix));
    EXPECT_EQ(1, table.IsAnySet());
}

} // namespace

}  // namespace CALYXO_TEST_FILE
