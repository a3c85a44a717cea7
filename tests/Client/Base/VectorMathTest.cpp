/*
 * Pins down the numeric behaviour of the vector helpers, including rounding and truncation that a
 * more exact version would change. Expected values are literals or small hand-made matrices,
 * compared exactly where the result must not drift and with a tolerance elsewhere. Vectors are
 * rows multiplied from the left, so a matrix keeps its translation in row 3. Several calls use the
 * same object for input and output, because the helpers have to allow that.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "Client/Base/VectorMath.h"

namespace CALYXO_TEST_FILE {

namespace {

void ExpectSinCos(float angle, float s, float c)
{
    // Starts outside the range of sine and cosine, so an output that was not written fails the
    // comparison.
    float gotS = 2.0f, gotC = 2.0f;
    SinCos(angle, &gotS, &gotC);
    EXPECT_NEAR(gotS, s, 2e-7f) << angle;
    EXPECT_NEAR(gotC, c, 2e-7f) << angle;
}

S_MATRIX44 Scale(float k)
{
    S_MATRIX44 m = {};
    m.m[0][0] = m.m[1][1] = m.m[2][2] = k;
    m.m[3][3] = 1.0f;
    return m;
}

S_MATRIX44 Translate(float x, float y, float z)
{
    S_MATRIX44 m = Scale(1.0f);
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

} // namespace

TEST(VectorMath, SinCosFollowsThePolynomialScheme)
{
    float s, c;
    SinCos(0.0f, &s, &c);
    // Zero must give exact results, while the tiny angle below already shows the rounding of the
    // polynomial's factors.
    EXPECT_EQ(s, 0.0f);
    EXPECT_EQ(c, 1.0f);
    SinCos(1e-6f, &s, &c);
    EXPECT_FLOAT_EQ(c, 720.0f * 0.00138889f); // 1.0000008, the multiplier's rounding
    ExpectSinCos(1.5707964f, 1.0000008f, -0.0f);
    ExpectSinCos(3.1415927f, -0.0f, -1.0000008f);
    ExpectSinCos(1.0f, 0.8414713f, 0.5403060f);
    ExpectSinCos(4.0f, -0.7568014f, -0.6536369f);
    float s2, c2;
    SinCos(-1.0f, &s2, &c2);
    SinCos(1.0f, &s, &c);
    // Compared exactly: the sign of the angle may flip the sine but must not change a single bit
    // of either magnitude.
    EXPECT_EQ(s2, -s);
    EXPECT_EQ(c2, c);
}

TEST(VectorMath, SinCosEndsForHugeAndNonFiniteAngles)
{
    float s, c;
    SinCos(1e30f, &s, &c);
    // Only a bound is checked, since a float this large has no meaningful position within a turn.
    // A NaN would also fail, because it compares false.
    EXPECT_LE(std::fabs(s), 1.01f);
    SinCos(INFINITY, &s, &c);
    EXPECT_LE(std::fabs(c), 1.01f);
    SinCos(1000.0f, &s, &c);
    EXPECT_NEAR(s, std::sin(1000.0), 1e-3);
}

TEST(VectorMath, Atan2DegreesTruncatesAndHandlesZeroB)
{
    EXPECT_EQ(Atan2Degrees(0, 0), 0);
    EXPECT_EQ(Atan2Degrees(1, 0), 90);
    EXPECT_EQ(Atan2Degrees(-1, 0), -90);
    EXPECT_EQ(Atan2Degrees(0, -1), 180);
    // 0.9 degrees becomes 0, where rounding would give 1. The negative case also gives 0, where
    // rounding down would give -1.
    EXPECT_EQ(Atan2Degrees(std::tan(0.9f * 3.1415927f / 180.0f), 1), 0);
    EXPECT_EQ(Atan2Degrees(-std::tan(0.9f * 3.1415927f / 180.0f), 1), 0);
}

TEST(VectorMath, DirectionStepsRoundTripAsTheTableAllows)
{
    S_VECTOR4 v;
    EXPECT_EQ(DirectionFromVector({0, 0, 1, 0}), 0);
    // A quarter turn is 45 steps, so one step is two degrees and 90 steps are half a turn. Steps
    // 90 and -90 give the same vector, which reads back as 90.
    EXPECT_EQ(DirectionFromVector({-1, 0, 0, 0}), 45);
    EXPECT_EQ(DirectionFromVector({1, 0, 0, 0}), -45);
    DirectionToVector(&v, 90);
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_EQ(v.z, -1.0f);
    EXPECT_EQ(v.w, 0.0f);
    DirectionToVector(&v, -90);
    EXPECT_EQ(v.z, -1.0f);
    EXPECT_EQ(DirectionFromVector(v), 90);
    // Pairs of a step and what it reads back as. The table keeps three decimals, so some steps,
    // such as 30 and 89, come back one lower.
    const int cases[][2] = {{30, 29}, {60, 60}, {1, 1}, {89, 88}};
    for (const auto& c : cases)
        EXPECT_EQ(DirectionFromVector(*DirectionToVector(&v, c[0])), c[1]) << c[0];
}

TEST(VectorMath, DirectionTablesHoldRoundedEntries)
{
    EXPECT_EQ(g_afDirectionTable[90][0], 0.0f);
    // The table's signs are opposite to the vectors': z is 1 here for step 90, while
    // DirectionToVector gives -1.
    EXPECT_EQ(g_afDirectionTable[90][1], 1.0f);
    EXPECT_EQ(g_afDirectionTable[45][0], 1.0f);
    // One step is two degrees, whose sine of 0.0349 is held as 0.035, or 35 in the thousandths
    // table.
    EXPECT_EQ(g_afDirectionTable[1][0], 0.035f);
    EXPECT_EQ(g_afDirectionTable[1][1], -0.999f);
    EXPECT_EQ(g_afDirectionTable[89][1], 0.999f);
    EXPECT_EQ(g_anDirectionTableMilli[90][2], 1000);
    EXPECT_EQ(g_anDirectionTableMilli[1][0], 35);
    EXPECT_EQ(g_anDirectionTableMilli[1][2], -999);
    S_VECTOR4 v;
    DirVec4FromMilli(&v, g_anDirectionTableMilli[1]);
    EXPECT_FLOAT_EQ(v.x, 0.035f);
    EXPECT_EQ(v.w, 0.0f);
}

TEST(VectorMath, ThousandthsTruncateTowardZero)
{
    int32_t x, y, z;
    // 0.0015 is 1.5 thousandths and is cut to 1; -0.0015 becomes -1 and not -2.
    Vec4ToMilli(&x, &y, &z, {0.0015f, -0.0015f, 2.5f, 1});
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, -1);
    EXPECT_EQ(z, 2500);
    int32_t t[3];
    Vec4ToMilliTriple(t, {0.0015f, -0.0015f, 2.5f, 1});
    EXPECT_EQ(t[0], 1);
    EXPECT_EQ(t[1], -1);
    S_VECTOR4 v;
    Vec4FromMilli(&v, 1500, -250, 0);
    EXPECT_EQ(v.x, 1.5f);
    EXPECT_EQ(v.y, -0.25f);
    EXPECT_EQ(v.z, 0.0f);
    EXPECT_EQ(v.w, 1.0f);
}

TEST(VectorMath, MatrixMultiplyAppliesThirdArgumentFirstEvenWhenAliased)
{
    S_MATRIX44 a = Scale(2.0f);
    const S_MATRIX44 b = Translate(1, 0, 0);
    MatrixMultiply(&a, a, b); // b first (translate), then a (scale)
    S_VECTOR4 p = {0, 0, 0, 1};
    Vec4Transform(&p, a, p);
    // The origin is moved to 1 and then doubled to 2. In the other order it would end at 1, so the
    // value proves the order.
    EXPECT_EQ(p.x, 2.0f);
    EXPECT_EQ(p.w, 1.0f);
}

TEST(VectorMath, ScaleRotationTranslationMatrixRotatesRowVectors)
{
    // A quarter turn about +y: (1, 0, 0) goes to (0, 0, -1).
    const float h = std::sqrt(0.5f);
    S_MATRIX44 m;
    MatrixFromScaleRotationTranslation(&m, {2, 2, 2, 0}, {0, h, 0, h}, {10, 20, 30, 0});
    S_VECTOR4 p = {1, 0, 0, 1};
    Vec4Transform(&p, m, p);
    EXPECT_NEAR(p.x, 10.0f, 1e-5f);
    EXPECT_NEAR(p.y, 20.0f, 1e-5f);
    // Scaling makes x 2, the turn moves it to z = -2, and the translation adds 30. The normal
    // below skips the translation and keeps its own w of 7.
    EXPECT_NEAR(p.z, 28.0f, 1e-5f);
    S_VECTOR4 n = {1, 0, 0, 7};
    Vec3TransformNormal(&n, m, n);
    EXPECT_NEAR(n.z, -2.0f, 1e-5f);
    EXPECT_EQ(n.w, 7.0f);
}

TEST(VectorMath, ElementwiseHelpersKeepWWhereTheySay)
{
    S_VECTOR4 v = {3, 0, 4, 9};
    Vec4NormalizeXYZ(&v, v);
    EXPECT_FLOAT_EQ(v.x, 0.6f);
    EXPECT_FLOAT_EQ(v.z, 0.8f);
    EXPECT_EQ(v.w, 9.0f);
    S_VECTOR4 c;
    Vec3Cross(&c, {1, 0, 0, 5}, {0, 1, 0, 5});
    EXPECT_EQ(c.z, 1.0f);
    EXPECT_EQ(c.w, 0.0f);
    // 4 + 10 + 18 = 32; had w been included, the result would be 10000 larger.
    EXPECT_EQ(Vec3Dot({1, 2, 3, 100}, {4, 5, 6, 100}), 32.0f);
    const float b[3] = {1, 1, 1};
    Vec4SubVec3(&c, {2, 2, 2, 6}, b);
    EXPECT_EQ(c.x, 1.0f);
    EXPECT_EQ(c.w, 6.0f);
    Vec4ScaleXYZ(&c, {1, 2, 3, 4}, 2);
    EXPECT_EQ(c.z, 6.0f);
    EXPECT_EQ(c.w, 4.0f);
    S_VECTOR4 r;
    Vec4RotateY(&r, {1, 5, 0, 1}, 1.5707964f);
    EXPECT_NEAR(r.z, -1.0f, 1e-5f);
    EXPECT_EQ(r.y, 5.0f);
}

}  // namespace CALYXO_TEST_FILE
