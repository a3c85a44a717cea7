// The identity and the in-place orthonormalisation of three rows, against worked values.
#include "Client/Base/MatrixRows.h"

#include "Client/3D_Engine/Math/VectorTypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

namespace CALYXO_TEST_FILE {

namespace {

// Fills the matrix row by row from nested lists; values left out stay 0. The indices are not
// checked, so callers pass at most four rows of at most four values.
S_MATRIX44 Rows(std::initializer_list<std::initializer_list<float>> rows)
{
    S_MATRIX44 m = {};
    int r = 0;
    for (const auto& row : rows) {
        int c = 0;
        for (const float v : row)
            m.m[r][c++] = v;
        ++r;
    }
    return m;
}

// With tolerance 0 the elements must be equal, and a NaN on either side fails at any tolerance.
void ExpectRows(const S_MATRIX44& want, const S_MATRIX44& got, float tolerance, const char* what)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(want.m[r][c], got.m[r][c], tolerance) << what << " row " << r << " column " << c;
}

} // namespace

TEST(MatrixRows, MatrixSetIdentityOverwritesAnyContentWithTheIdentity)
{
    S_MATRIX44 m;
    // NaN survives arithmetic, so an element that was skipped, or computed from its old value,
    // cannot pass the comparison below.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m.m[r][c] = std::nanf("");
    m.m[1][2] = 7.0f;
    MatrixSetIdentity(m);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(r == c ? 1.0f : 0.0f, m.m[r][c]) << r << ", " << c;
}

// Worked values: the rotation by 30 degrees about z (cos 0.8660254, sin 0.5) with the
// translation (5, -3, 2).
TEST(MatrixRows, OrthonormalizingRowsGivesUnitAxesWithRowZeroKeptAndRowsZeroCrossOneGivingTwo)
{
    // The squares 0.75 and 0.25 add up to 1, so the rows built from c and s are already unit
    // length.
    const float c = 0.8660254f;
    const float s = 0.5f;
    const S_MATRIX44 rotation = Rows({{c, s, 0, 0}, {-s, c, 0, 0}, {0, 0, 1, 0}, {5, -3, 2, 1}});
    // The mirrored case shows the cross product: row 2 x row 0 = (0, 0, -1) x (1, 0, 0) = (0, -1,
    // 0), so row 1 flips while row 2 keeps its sign. In the case after it, row 2 = (2, 0, 2) loses
    // its part (2, 0, 0) along row 0 and becomes (0, 0, 1).
    struct S_CASE {
        const char* what;
        S_MATRIX44 in;
        S_MATRIX44 want;
    } cases[] = {
        {"a pure rotation stays", rotation, rotation},
        {"axes scaled by 2 become unit axes",
         Rows({{2 * c, 2 * s, 0, 0}, {-2 * s, 2 * c, 0, 0}, {0, 0, 2, 0}, {5, -3, 2, 1}}), rotation},
        {"a mirrored set reverses row 1",
         Rows({{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -1, 0}, {4, 5, 6, 1}}),
         Rows({{1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, -1, 0}, {4, 5, 6, 1}})},
        {"row 2 loses its part along row 0; row 1's old values are not read",
         Rows({{3, 0, 0, 0}, {5, 5, 5, 0}, {2, 0, 2, 0}, {0, 0, 0, 1}}),
         Rows({{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}})},
        {"the fourth column becomes (0, 0, 0, 1)",
         Rows({{c, s, 0, 3}, {-s, c, 0, 4}, {0, 0, 1, 5}, {5, -3, 2, 9}}), rotation},
    };
    for (S_CASE& t : cases) {
        // Works in place, which is why the case table is not const.
        MatrixOrthonormalizeRows(t.in, 0, 1, 2);
        ExpectRows(t.want, t.in, 1e-6f, t.what);
    }
}

TEST(MatrixRows, OrthonormalizingRowsFollowsTheGivenRowOrder)
{
    // (2, 0, 1): row 2 keeps its direction, row 0 := row 1 x row 2, row 1 := row 2 x row 0.
    S_MATRIX44 m = Rows({{9, 9, 9, 0}, {0, 0, 3, 0}, {0, 2, 1, 0}, {1, 2, 3, 1}});
    // Row 2 becomes (0, 2, 1) / sqrt(5). Row 1 = (0, 0, 3) minus its part along row 2 is (0, -1.2,
    // 2.4), which normalises to (0, -0.447, 0.894). Row 0 is then their cross product, (-1, 0, 0).
    MatrixOrthonormalizeRows(m, 2, 0, 1);
    ExpectRows(Rows({{-1, 0, 0, 0}, {0, -0.4472136f, 0.8944272f, 0}, {0, 0.8944272f, 0.4472136f, 0}, {1, 2, 3, 1}}),
               m, 1e-6f, "rows 2, 0, 1");
    S_MATRIX44 unchanged = Rows({{2, 0, 0, 7}, {0, 2, 0, 7}, {0, 0, 2, 7}, {0, 0, 0, 7}});
    const S_MATRIX44 before = unchanged;
    // Index 4 is past the last row, and the call then changes nothing, not even the fourth column
    // of sevens.
    MatrixOrthonormalizeRows(unchanged, 0, 1, 4);
    ExpectRows(before, unchanged, 0.0f, "a row index outside the matrix");
}

// A set whose rows give no axes leaves the matrix exactly as it was, with no NaN in it.
TEST(MatrixRows, OrthonormalizingADegenerateSetLeavesTheMatrixUnchanged)
{
    // In the last case row 2 is -2 times row 0, so removing its part along row 0 leaves a zero
    // vector with no direction. The 3 in the first case's fourth column would reveal a column
    // reset done before the rows are checked.
    struct S_CASE {
        const char* what;
        S_MATRIX44 in;
    } cases[] = {
        {"row 0 is zero", Rows({{0, 0, 0, 3}, {0, 1, 0, 0}, {0, 0, 1, 0}, {5, -3, 2, 1}})},
        {"row 0 is shorter than 1e-12", Rows({{1e-13f, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {5, -3, 2, 1}})},
        {"row 2 is zero", Rows({{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 0}, {5, -3, 2, 1}})},
        {"row 2 lies along row 0", Rows({{2, 0, 0, 0}, {0, 1, 0, 0}, {-4, 0, 0, 0}, {5, -3, 2, 1}})},
    };
    for (S_CASE& t : cases) {
        // The call writes into t.in, so the values to compare with are copied first.
        const S_MATRIX44 before = t.in;
        MatrixOrthonormalizeRows(t.in, 0, 1, 2);
        ExpectRows(before, t.in, 0.0f, t.what);
    }
}

}  // namespace CALYXO_TEST_FILE
