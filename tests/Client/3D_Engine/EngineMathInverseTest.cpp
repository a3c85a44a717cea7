// The engine's inverses, transpose and matrix products, checked against D3DX9 on random affine
// and rigid transforms, plus the singular and in-place rules.
#include <cstdlib>
#include <cstring>

#include <d3dx9.h>
#include <gtest/gtest.h>

#include "Client/3D_Engine/Scene/EngineMath.h"
#include "D3DXMatrix.h"

namespace CALYXO_TEST_FILE {

namespace {

using test3d::FromD3DX;
using test3d::ToD3DX;

// Draws from the C generator, so the seed set at the start of each test fixes the whole sequence
// and a failure can be repeated.
float Random(float lo, float hi)
{
    return lo + (hi - lo) * float(std::rand()) / float(RAND_MAX);
}

// Rotation x scale x translation, scales well away from zero.
S_MATRIX44 RandomAffine(bool rigid)
{
    D3DXMATRIX r, s, t, out;
    // The z part is at least 0.1, so the rotation axis can never be the zero vector.
    D3DXVECTOR3 axis(Random(-1, 1), Random(-1, 1), Random(0.1f, 1));
    D3DXMatrixRotationAxis(&r, &axis, Random(-3, 3));
    if (rigid)
        D3DXMatrixIdentity(&s);
    else
        D3DXMatrixScaling(&s, Random(0.5f, 3), Random(0.5f, 3), Random(0.5f, 3));
    D3DXMatrixTranslation(&t, Random(-50, 50), Random(-50, 50), Random(-50, 50));
    // Row-vector order: scale first, then rotate, then translate. The scales are at least 0.5
    // each, so the determinant is no smaller than 0.125, far from the singular bound.
    out = s * r * t;
    return FromD3DX(out);
}

// The tolerance is absolute for each element, so callers choose it by the size of the values they
// expect.
void ExpectNear(const S_MATRIX44& e, const S_MATRIX44& a, float tolerance)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(e.m[r][c], a.m[r][c], tolerance) << "element " << r << c;
}

}  // namespace

TEST(EngineMathInverse, AffineAndThreeByThreeInversesAgreeWithD3DXOnRandomTransforms)
{
    std::srand(7);
    for (int i = 0; i < 50; ++i) {
        const S_MATRIX44 m = RandomAffine(false);
        D3DXMATRIX d = ToD3DX(m);
        D3DXMATRIX inv;
        ASSERT_NE(D3DXMatrixInverse(&inv, nullptr, &d), nullptr);
        S_MATRIX44 out;
        MatrixInverseAffine(&out, m);
        // Looser than the 3x3 check below, because the inverse translation can exceed 100 (up to
        // 50 per axis, divided by a scale as small as 0.5) and float error grows with it.
        ExpectNear(FromD3DX(inv), out, 2e-3f);
        S_MATRIX44 in3 = m;
        // MatrixInverse3x3 is given m with its translation still in place but returns none, so the
        // reference inverts a copy whose translation is cleared.
        in3.m[3][0] = in3.m[3][1] = in3.m[3][2] = 0.0f;
        D3DXMATRIX d3 = ToD3DX(in3);
        D3DXMatrixInverse(&inv, nullptr, &d3);
        MatrixInverse3x3(&out, m);
        ExpectNear(FromD3DX(inv), out, 1e-4f);
    }
}

TEST(EngineMathInverse, RigidInverseAgreesWithD3DXOnRandomRigidTransforms)
{
    std::srand(11);
    for (int i = 0; i < 50; ++i) {
        // Rigid input only: the scale is left out because this inverse is meant for rotation and
        // translation alone.
        const S_MATRIX44 m = RandomAffine(true);
        D3DXMATRIX d = ToD3DX(m);
        D3DXMATRIX inv;
        ASSERT_NE(D3DXMatrixInverse(&inv, nullptr, &d), nullptr);
        S_MATRIX44 out;
        qel2::MatrixInverseRigid(&out, m);
        ExpectNear(FromD3DX(inv), out, 1e-3f);
    }
}

TEST(EngineMathInverse, NearlySingularInputLeavesTheOutputUntouchedAndTheBoundIsExclusive)
{
    S_MATRIX44 in = {};
    in.m[0][0] = 1.0f;
    in.m[1][1] = 1.0f;
    in.m[2][2] = 1e-5f; // det 1e-5: inside the bound
    in.m[3][3] = 1.0f;
    S_MATRIX44 out;
    // A recognisable fill, so that any write to the output, even of zeros, is noticed.
    std::memset(&out, 0x5A, sizeof(out));
    const S_MATRIX44 before = out;
    MatrixInverse3x3(&out, in);
    EXPECT_EQ(std::memcmp(&out, &before, sizeof(out)), 0);
    MatrixInverseAffine(&out, in);
    EXPECT_EQ(std::memcmp(&out, &before, sizeof(out)), 0);
    // The determinant is 1 * 1 * bound, equal to the limit, and only values below the limit are
    // rejected. The inverted element is then one over the bound.
    in.m[2][2] = kInverseDeterminantBound; // exactly the bound: inverts
    MatrixInverse3x3(&out, in);
    EXPECT_FLOAT_EQ(out.m[2][2], 1.0f / kInverseDeterminantBound);
    EXPECT_EQ(out.m[3][3], 1.0f);
}

TEST(EngineMathInverse, EveryInverseAndTheTransposeGiveTheSameResultInPlace)
{
    std::srand(3);
    const S_MATRIX44 m = RandomAffine(false);
    const S_MATRIX44 rigid = RandomAffine(true);
    using Fn = S_MATRIX44* (*)(S_MATRIX44*, const S_MATRIX44&);
    // The four functions share one signature and run through one loop. The rigid inverse gets its
    // own matrix because the scaled one is outside its domain.
    const struct {
        Fn fn;
        const S_MATRIX44* in;
    } cases[] = {{MatrixInverse3x3, &m}, {MatrixInverseAffine, &m}, {qel2::MatrixInverseRigid, &rigid},
                 {MatrixTranspose, &m}};
    for (const auto& c : cases) {
        S_MATRIX44 separate;
        c.fn(&separate, *c.in);
        S_MATRIX44 inPlace = *c.in;
        // Input and output are the same object, so a function that wrote an element before reading
        // all it needs would differ. The comparison is byte for byte because the same arithmetic
        // must run either way.
        c.fn(&inPlace, inPlace);
        EXPECT_EQ(std::memcmp(&separate, &inPlace, sizeof(separate)), 0);
    }
    S_MATRIX44 t;
    MatrixTranspose(&t, m);
    EXPECT_EQ(t.m[0][3], m.m[3][0]);
    EXPECT_EQ(t.m[2][1], m.m[1][2]);
}

TEST(EngineMathInverse, TranslationAndScalingProductsAgreeWithD3DX)
{
    std::srand(5);
    S_MATRIX44 m = RandomAffine(false);
    // In an affine matrix this element is 0 and would hide the term m[r][3] * v[c]. With 0.25 and
    // v.x = 2 it adds 0.5 to element 0,0.
    m.m[0][3] = 0.25f; // a projective column shows the translation product's column-3 term
    // D3DX receives only x, y and z, so the 9 in w would spoil the match if either matrix product
    // used it.
    const S_VECTOR4 v = {2.0f, -3.0f, 0.5f, 9.0f};
    D3DXMATRIX t, s;
    D3DXMatrixTranslation(&t, v.x, v.y, v.z);
    D3DXMatrixScaling(&s, v.x, v.y, v.z);
    const D3DXMATRIX d = ToD3DX(m);
    S_MATRIX44 out;
    MatrixMultiplyTranslation(&out, m, v);
    ExpectNear(FromD3DX(d * t), out, 1e-4f);
    MatrixMultiplyScaling(&out, m, v);
    ExpectNear(FromD3DX(d * s), out, 1e-4f);
    S_VECTOR4 a = {1, 2, 3, 4};
    // Adds v * 2 to a in place, w included: 4 + 9 * 2 = 22.
    Vec4AddScaled(&a, a, v, 2.0f);
    EXPECT_EQ(a.x, 5.0f);
    EXPECT_EQ(a.y, -4.0f);
    EXPECT_EQ(a.z, 4.0f);
    EXPECT_EQ(a.w, 22.0f);
    const int r = qel2::Rand();
    EXPECT_GE(r, 0);
    EXPECT_LE(r, 32767);
}

}  // namespace CALYXO_TEST_FILE
