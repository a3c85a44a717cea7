// The cloth math helpers: the rotation vector's approximation, shortest arcs, fractional
// rotations, the quaternion conversions in both directions and the tridiagonal solve against a
// dense solve.
#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "Client/3D_Engine/Cloth/ClothMath.h"

namespace CALYXO_TEST_FILE {

namespace {

using namespace qel2;

// Builds the turn from a quaternion of half the angle about the normalised axis, so the axis may
// have any length but zero: (1, 2, 3) is divided by about 3.742.
S_MATRIX44 RotationAbout(float x, float y, float z, float angle)
{
    const float s = std::sin(angle * 0.5f), l = std::sqrt(x * x + y * y + z * z);
    S_MATRIX44 m;
    MatrixFromQuaternion(&m, S_VECTOR4{x / l * s, y / l * s, z / l * s, std::cos(angle * 0.5f)});
    return m;
}

void ExpectMatrixNear(const S_MATRIX44& a, const S_MATRIX44& b, float tolerance)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(a.m[r][c], b.m[r][c], tolerance) << "element " << r << c;
}

TEST(ClothMathTest, RotationVectorOfTheIdentityIsZeroAndOfAQuarterTurnIsTheApproximation)
{
    S_MATRIX44 m;
    S_VECTOR4 v;
    MatrixToRotationVector(&v, *MatrixIdentity(&m));
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_EQ(v.y, 0.0f);
    EXPECT_EQ(v.z, 0.0f);
    MatrixIdentity(&m);
    // Rows 0 and 1 become (0, 1, 0) and (-1, 0, 0), a quarter turn about z that carries x onto y.
    m.m[0][0] = m.m[1][1] = 0.0f;
    m.m[0][1] = 1.0f;
    m.m[1][0] = -1.0f;
    MatrixToRotationVector(&v, m);
    EXPECT_NEAR(v.x, 0.0f, 1e-6f);
    EXPECT_NEAR(v.y, 0.0f, 1e-6f);
    // The exact angle would be 1.570796. The approximation comes out about ten percent larger, and
    // the test holds it to that value, so a more accurate formula would fail here.
    EXPECT_NEAR(v.z, 1.727379f, 1e-5f);
    EXPECT_EQ(v.w, 0.0f);
}

TEST(ClothMathTest, RotationVectorIsNearlyExactForSmallAnglesAndHalfTurns)
{
    S_VECTOR4 v;
    MatrixToRotationVector(&v, RotationAbout(0, 0, 1, 0.01f));
    EXPECT_NEAR(v.z, 0.01f, 1e-5f);
    // An angle of 3.1 is just short of a half turn; the tolerance widens to 0.05 because only the
    // region near the ends is close, not exact.
    MatrixToRotationVector(&v, RotationAbout(1, 0, 0, 3.1f));
    EXPECT_NEAR(v.x, 3.1f, 0.05f);
}

TEST(ClothMathTest, ShortestArcOfAVectorWithItselfIsTheIdentityAndWithItsOppositeAHalfTurn)
{
    const S_VECTOR4 cases[] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0.6f, 0.8f, 0, 0}, {0.48f, 0.6f, 0.64f, 0}};
    for (const S_VECTOR4& a : cases) {
        S_VECTOR4 q;
        QuatShortestArc(&q, a, a);
        // The comparison is exact: a vector paired with itself must give the identity to the bit,
        // also for components such as 0.6 that a float cannot hold exactly.
        EXPECT_EQ(q.x, 0.0f);
        EXPECT_EQ(q.w, 1.0f);
        const S_VECTOR4 b = {-a.x, -a.y, -a.z, 0};
        QuatShortestArc(&q, a, b);
        EXPECT_EQ(q.w, 0.0f);
        EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z, 1.0f, 1e-5f);
        // Infinitely many axes turn a vector onto its opposite, so the test asks for a unit axis
        // at right angles to it and not for a particular one.
        EXPECT_NEAR(q.x * a.x + q.y * a.y + q.z * a.z, 0.0f, 1e-5f) << "the axis is perpendicular";
        S_VECTOR4 turned;
        QuatRotateVector(&turned, q, a);
        EXPECT_NEAR(turned.x, b.x, 1e-5f);
        EXPECT_NEAR(turned.y, b.y, 1e-5f);
        EXPECT_NEAR(turned.z, b.z, 1e-5f);
    }
}

TEST(ClothMathTest, ShortestArcTurnsOneVectorOntoTheOther)
{
    const S_VECTOR4 a = {1, 0, 0, 0}, b = {0, 0.6f, 0.8f, 0};
    S_VECTOR4 q, t;
    QuatShortestArc(&q, a, b);
    QuatRotateVector(&t, q, a);
    EXPECT_NEAR(t.y, 0.6f, 1e-5f);
    EXPECT_NEAR(t.z, 0.8f, 1e-5f);
}

TEST(ClothMathTest, QuaternionRotationTurnsXTowardsYAboutZ)
{
    const float h = std::sqrt(0.5f);
    S_VECTOR4 out;
    // With h about 0.7071, the sine and cosine of 45 degrees, the quaternion is a turn of 90
    // degrees. The fourth component, 7, must pass through untouched.
    QuatRotateVector(&out, S_VECTOR4{0, 0, h, h}, S_VECTOR4{1, 0, 0, 7});
    EXPECT_NEAR(out.x, 0.0f, 1e-6f);
    EXPECT_NEAR(out.y, 1.0f, 1e-6f);
    EXPECT_EQ(out.w, 7.0f);
}

TEST(ClothMathTest, FractionalRotationOfTheIdentityIsTheIdentityAndHalvesAHalfTurn)
{
    S_MATRIX44 id, r, out;
    MatrixIdentity(&id);
    for (uint32_t n : {2u, 3u, 5u}) {
        // The matrix is passed by non-const pointer, so it is set afresh before each call instead
        // of being relied on afterwards.
        r = id;
        MatrixFractionalRotation(&r, &out, n, 1.0f / float(n));
        ExpectMatrixNear(out, id, 1e-6f);
    }
    r = RotationAbout(0, 1, 0, 3.14159265f);
    MatrixFractionalRotation(&r, &out, 2, 0.5f);
    ExpectMatrixNear(out, RotationAbout(0, 1, 0, 3.14159265f / 2), 1e-5f);
}

TEST(ClothMathTest, TheNthRootTakenNTimesGivesTheRotationBack)
{
    for (uint32_t n : {3u, 4u, 7u}) {
        S_MATRIX44 r = RotationAbout(1, 2, 3, 1.2f), step, total;
        // The copy is taken before the call for the same reason, and the product is compared with
        // it. For n = 3 each step turns by 0.4, and three of them make 1.2 again.
        const S_MATRIX44 whole = r;
        MatrixFractionalRotation(&r, &step, n, 1.0f / float(n));
        MatrixIdentity(&total);
        for (uint32_t i = 0; i < n; ++i)
            MatrixProduct(&total, total, step);
        ExpectMatrixNear(total, whole, 1e-5f);
    }
}

TEST(ClothMathTest, MatrixToQuaternionInvertsMatrixFromQuaternionOnEveryBranch)
{
    // Trace branch, then the x, y and z largest-diagonal branches.
    const S_MATRIX44 cases[] = {RotationAbout(1, 1, 0, 0.5f), RotationAbout(1, 0.1f, 0, 3.0f),
                                RotationAbout(0.1f, 1, 0.2f, 3.0f), RotationAbout(0, 0.2f, 1, 3.0f)};
    // The trace of a rotation is 1 + 2 cos(angle): about 2.76 for 0.5, but -0.98 for 3.0, which
    // forces the choice by largest diagonal element. The dominant axis component decides which
    // element that is. Matrices are compared instead of quaternions because q and -q are the same
    // rotation.
    for (const S_MATRIX44& m : cases) {
        S_VECTOR4 q;
        MatrixToQuaternion(&q, m);
        S_MATRIX44 back;
        MatrixFromQuaternion(&back, q);
        ExpectMatrixNear(back, m, 1e-5f);
        EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-5f);
    }
}

TEST(ClothMathTest, FrameFromAxisUpPositionIsOrthonormalWithTheAxisAsRowTwo)
{
    S_MATRIX44 m;
    // The axis shrinks from length 3 to 1, and the part of up that lies along it, 0.5, must
    // vanish. Up x axis is then (2, 0, 0), normalised to (1, 0, 0). The position's w of 9 is
    // replaced by 1.
    MatrixFromAxisUpPosition(&m, S_VECTOR4{0, 0, 3, 0}, S_VECTOR4{0, 2, 0.5f, 0}, S_VECTOR4{4, 5, 6, 9});
    EXPECT_FLOAT_EQ(m.m[2][2], 1.0f);
    EXPECT_NEAR(m.m[0][0], 1.0f, 1e-6f) << "row 0 = up x axis";
    EXPECT_NEAR(m.m[1][1], 1.0f, 1e-6f);
    EXPECT_EQ(m.m[3][0], 4.0f);
    EXPECT_EQ(m.m[3][3], 1.0f);
    EXPECT_EQ(m.m[0][3], 0.0f);
}

TEST(ClothMathTest, TridiagonalSolveOfOneRowIsRhsOverDiag)
{
    // The fields are sub, diag, super and rhs. With one row there are no neighbours, so 5 and 7
    // must be ignored and the result is 2 / 4.
    S_TRIDIAG_ROW row = {5.0f, 4.0f, 7.0f, 2.0f};
    SolveTridiagonal(&row, 1);
    EXPECT_FLOAT_EQ(row.rhs, 0.5f);
}

TEST(ClothMathTest, TridiagonalSolveMatchesADenseSolveOnDiagonallyDominantSystems)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    for (int trial = 0; trial < 50; ++trial) {
        // Sizes run from 2 to 13, and the fixed seed gives the same systems on each run with the
        // same library.
        const int n = 2 + trial % 12;
        std::vector<S_TRIDIAG_ROW> rows(n);
        std::vector<std::vector<double>> a(n, std::vector<double>(n + 1, 0.0));
        for (int k = 0; k < n; ++k) {
            rows[k] = {k ? u(random) : 0.0f, 0.0f, k + 1 < n ? u(random) : 0.0f, u(random) * 10};
            // The diagonal exceeds the sum of its neighbours by at least 0.5, so elimination
            // without row exchanges never meets a zero pivot, in the solver or in the reference.
            rows[k].diag = std::fabs(rows[k].sub) + std::fabs(rows[k].super) + 0.5f + std::fabs(u(random));
            if (k)
                a[k][k - 1] = rows[k].sub;
            a[k][k] = rows[k].diag;
            if (k + 1 < n)
                a[k][k + 1] = rows[k].super;
            a[k][n] = rows[k].rhs;
        }
        // Gauss-Jordan elimination in double precision as the reference.
        for (int c = 0; c < n; ++c)
            for (int r = 0; r < n; ++r)
                if (r != c) {
                    // The factor is taken before the inner loop clears a[r][c]. Since rows above c
                    // are reduced too, only the diagonal is left at the end, and each unknown is
                    // a[k][n] / a[k][k].
                    const double f = a[r][c] / a[c][c];
                    for (int j = c; j <= n; ++j)
                        a[r][j] -= f * a[c][j];
                }
        SolveTridiagonal(rows.data(), uint32_t(n));
        for (int k = 0; k < n; ++k)
            EXPECT_NEAR(rows[k].rhs, a[k][n] / a[k][k], 1e-4) << "trial " << trial << " row " << k;
    }
}

TEST(ClothMathTest, QuatPowerLeavesTinyRotationsAndHalvesAngles)
{
    S_VECTOR4 q = {0, 0, 1e-6f, 1}, out;
    QuatPower(&out, q, 0.5f);
    // Below the helper's threshold the input comes back unscaled: z stays 1e-6 and does not become
    // 5e-7.
    EXPECT_EQ(out.z, 1e-6f);
    const float s = std::sin(0.5f), c = std::cos(0.5f);
    QuatPower(&out, S_VECTOR4{s, 0, 0, c}, 0.5f);
    EXPECT_NEAR(out.x, std::sin(0.25f), 1e-6f);
    EXPECT_NEAR(out.w, std::cos(0.25f), 1e-6f);
}

TEST(ClothMathTest, TwistTurnsRowsOneAndTwoAboutRowZero)
{
    S_MATRIX44 m, out;
    MatrixIdentity(&m);
    m.m[3][0] = 5;
    m.m[3][3] = 3;
    // The two helpers take their arguments in opposite order: here the sine comes first, in the
    // call below the cosine does. Both calls are therefore the same quarter turn. Only the second
    // keeps row 3 whole, including its w of 3; the first writes 1 there.
    MatrixTwistRows(&out, m, 1.0f, 0.0f);
    EXPECT_EQ(out.m[1][2], 1.0f);
    EXPECT_EQ(out.m[2][1], -1.0f);
    EXPECT_EQ(out.m[3][3], 1.0f);
    MatrixTwistRowsKeepTranslation(&out, m, 0.0f, 1.0f);
    EXPECT_EQ(out.m[1][2], 1.0f);
    EXPECT_EQ(out.m[3][3], 3.0f);
    EXPECT_EQ(out.m[3][0], 5.0f);
}

TEST(ClothMathTest, InwardComponentIsRemovedOnlyWhenNegative)
{
    S_VECTOR4 out;
    // The vector has -2 along the normal (0, 1, 0), and taking that part away leaves (1, 0, 3).
    // With +2 it already points outwards and stays as it is.
    Vec4RemoveInwardComponent(&out, S_VECTOR4{0, 1, 0, 0}, S_VECTOR4{1, -2, 3, 0});
    EXPECT_EQ(out.y, 0.0f);
    EXPECT_EQ(out.x, 1.0f);
    Vec4RemoveInwardComponent(&out, S_VECTOR4{0, 1, 0, 0}, S_VECTOR4{1, 2, 3, 0});
    EXPECT_EQ(out.y, 2.0f);
}

}  // namespace

}  // namespace CALYXO_TEST_FILE
