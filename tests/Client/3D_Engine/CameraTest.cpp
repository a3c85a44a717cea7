// The engine camera and its matrix helpers, checked against D3DX9's own builders as known
// answers, plus the lazy rebuilding rules and the attachment slots.
#include <cmath>
#include <cstring>

#include <d3dx9.h>
#include <gtest/gtest.h>

#include "Client/3D_Engine/Scene/Camera.h"
#include "Client/3D_Engine/Scene/EngineMath.h"
#include "Client/Base/VectorMath.h"
#include "D3DXMatrix.h"

namespace CALYXO_TEST_FILE {

namespace {

using test3d::FromD3DX;
using test3d::ToD3DX;

// Drops w, because D3DX's look-at builder takes three-component points and directions.
D3DXVECTOR3 V3(const S_VECTOR4& v)
{
    return D3DXVECTOR3(v.x, v.y, v.z);
}

// Element-wise comparison with a tolerance relative to the larger magnitude.
void ExpectNear(const S_MATRIX44& expected, const S_MATRIX44& actual, float tolerance = 2e-5f)
{
    // The floor of 1 in the scale makes the tolerance absolute for small elements and relative for
    // large ones: at 2e-5 an element of 0.01 may be off by 0.00002, one of 30000 by 0.6.
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            const float e = expected.m[r][c];
            const float a = actual.m[r][c];
            const float scale = std::fmax(1.0f, std::fmax(std::fabs(e), std::fabs(a)));
            EXPECT_NEAR(e, a, tolerance * scale) << "element [" << r << "][" << c << "]";
        }
    }
}

// Stricter than comparing the floats with ==: a zero of the other sign counts as a difference
// here.
bool BitIdentical(const S_MATRIX44& a, const S_MATRIX44& b)
{
    return std::memcmp(&a, &b, sizeof(a)) == 0;
}

// The 2 is added where i is 0, 5, 10 and 15, which is the diagonal. It becomes 1.5, 2.5, 2 and
// 1.75 while the other elements stay within -0.5 to 0.5, so each row is dominated by its diagonal
// and the inverse exists. The last column is not 0, 0, 0, 1, so code that assumes an affine matrix
// shows up.
S_MATRIX44 SomeMatrix()
{
    S_MATRIX44 m;
    for (int i = 0; i < 16; ++i)
        (&m.m[0][0])[i] = 0.25f * static_cast<float>(i * i % 7) - 0.5f + (i % 5 == 0 ? 2.0f : 0.0f);
    return m;
}

struct S_VIEW_CASE {
    S_VECTOR4 eye;
    S_VECTOR4 target;
    S_VECTOR4 up;
};

// Other tests pick cases 0 and 2 by index, so keep the order. Case 1 has large world coordinates,
// case 2 an up vector that is neither unit length nor square to the view, and case 3 looks almost
// straight down: its direction (0, -200, -0.5) is nearly parallel to up, where the cross product
// for the side axis becomes very short.
const S_VIEW_CASE kViewCases[] = {
    {{0, 0, 10, 1}, {0, 0, 0, 1}, {0, 1, 0, 0}},
    {{30445, 315, 20112, 1}, {30029, 285, 19895, 1}, {0, 1, 0, 0}},
    {{-5, 12, 3, 1}, {4, -2, 8, 1}, {0.3f, 1, 0.1f, 0}},
    {{100, 200, -300, 1}, {100, 0, -300.5f, 1}, {0, 1, 0, 0}},
};

}  // namespace

TEST(EngineMath, LookAtMatchesD3DX)
{
    for (const S_VIEW_CASE& c : kViewCases) {
        S_MATRIX44 ours;
        qel2::MatrixLookAtRH(&ours, c.eye, c.target, c.up);
        D3DXMATRIX ref;
        const D3DXVECTOR3 eye = V3(c.eye), at = V3(c.target), up = V3(c.up);
        D3DXMatrixLookAtRH(&ref, &eye, &at, &up);
        // Wider than the default tolerance, because the translation row sums products of
        // coordinates in the tens of thousands and loses digits when they cancel.
        ExpectNear(FromD3DX(ref), ours, 1e-4f);
    }
}

TEST(EngineMath, LookAtFromPositiveZIsIdentityRotationAndDistance)
{
    S_MATRIX44 m;
    qel2::MatrixLookAtRH(&m, S_VECTOR4{0, 0, 25, 1}, S_VECTOR4{0, 0, 0, 1}, *qel2::GetUpVector());
    // Translation sits in row 3 and the camera looks down negative z: the target at the origin
    // ends up at z = -25 in view space.
    const S_MATRIX44 expected = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, -25, 1}}};
    // Exact values (row 3 holds negated zeros, which compare equal to zero).
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(expected.m[r][c], m.m[r][c]) << r << "," << c;
}

TEST(EngineMath, PerspectiveAndOrthoMatchD3DX)
{
    // Each row is the vertical angle in radians, aspect, near and far. The orthographic half of
    // the loop reuses the first two as a width and height, so row 0 gives 610.8652 by 700.
    const float cases[][4] = {
        {0.6108652f, 1.0f, 50.0f, 40000.0f},
        {0.5235988f, 1.3333334f, 1.0f, 100.0f},
        {1.2f, 0.5f, 0.1f, 25000.0f},
    };
    for (const auto& c : cases) {
        S_MATRIX44 ours;
        D3DXMATRIX ref;
        qel2::MatrixPerspectiveFovRH(&ours, c[0], c[1], c[2], c[3]);
        D3DXMatrixPerspectiveFovRH(&ref, c[0], c[1], c[2], c[3]);
        ExpectNear(FromD3DX(ref), ours);

        // A zoom of 1 leaves m[3][3] at 1, the only value D3DX's orthographic matrix has, so the
        // two can be compared.
        qel2::MatrixOrthoRH(&ours, c[0] * 1000.0f, c[1] * 700.0f, c[2], c[3], 1.0f);
        D3DXMatrixOrthoRH(&ref, c[0] * 1000.0f, c[1] * 700.0f, c[2], c[3]);
        ExpectNear(FromD3DX(ref), ours);
    }
}

TEST(EngineMath, PerspectiveMapsNearToDepthZeroAndFarToOne)
{
    S_MATRIX44 p;
    qel2::MatrixPerspectiveFovRH(&p, 0.8f, 1.5f, 50.0f, 40000.0f);
    S_VECTOR4 nearPoint, farPoint;
    // Points in front of a right-handed camera have negative z, hence -50 for the near plane and
    // -40000 for the far one. Depth only reads 0 and 1 after the division by w.
    Vec4Transform(&nearPoint, p, S_VECTOR4{0, 0, -50, 1});
    Vec4Transform(&farPoint, p, S_VECTOR4{0, 0, -40000, 1});
    EXPECT_NEAR(0.0f, nearPoint.z / nearPoint.w, 1e-6f);
    EXPECT_NEAR(1.0f, farPoint.z / farPoint.w, 1e-6f);
}

TEST(EngineMath, OrthoZoomDividesW)
{
    S_MATRIX44 m;
    qel2::MatrixOrthoRH(&m, 800, 600, 1, 1000, 1.0f);
    EXPECT_EQ(1.0f, m.m[3][3]);
    // The zoom goes into w as 1 / zoom and leaves the scale elements alone. A point at x = 200
    // gets 200 * 2 / 800 = 0.5, and dividing by w = 0.5 puts it at 1, the edge of the view,
    // instead of halfway.
    qel2::MatrixOrthoRH(&m, 800, 600, 1, 1000, 2.0f);
    EXPECT_EQ(0.5f, m.m[3][3]);
    EXPECT_EQ(2.0f / 800.0f, m.m[0][0]);
}

TEST(EngineMath, RotationZProductMatchesD3DXAndWorksInPlace)
{
    const S_MATRIX44 src = SomeMatrix();
    for (float angle : {0.3f, -1.7f, 3.0f}) {
        D3DXMATRIX rot, ref;
        D3DXMatrixRotationZ(&rot, angle);
        const D3DXMATRIX d = ToD3DX(src);
        // D3DX multiplies left to right for row vectors, so the rotation is applied after the
        // source matrix.
        D3DXMatrixMultiply(&ref, &d, &rot);
        S_MATRIX44 ours;
        MatrixMultiplyRotationZ(&ours, src, angle);
        ExpectNear(FromD3DX(ref), ours);
        S_MATRIX44 inPlace = src;
        // Output and input are the same object here, so the function must have read the elements
        // it combines before it overwrites them.
        MatrixMultiplyRotationZ(&inPlace, inPlace, angle);
        EXPECT_TRUE(BitIdentical(ours, inPlace));
    }
}

TEST(EngineMath, TransposeRotationDropsTranslationAndWorksInPlace)
{
    const S_MATRIX44 src = SomeMatrix();
    S_MATRIX44 out;
    qel2::MatrixTransposeRotation(&out, src);
    // Exact equality holds because the elements are only moved, never computed. The result inverts
    // a matrix only if its upper 3 x 3 part is a pure rotation, which the source here is not.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(src.m[c][r], out.m[r][c]);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(0.0f, out.m[i][3]);
        EXPECT_EQ(0.0f, out.m[3][i]);
    }
    EXPECT_EQ(1.0f, out.m[3][3]);
    S_MATRIX44 inPlace = src;
    qel2::MatrixTransposeRotation(&inPlace, inPlace);
    EXPECT_TRUE(BitIdentical(out, inPlace));
}

TEST(EngineMath, InvertMatrix44MatchesD3DXInverse)
{
    S_MATRIX44 view, proj, product;
    qel2::MatrixLookAtRH(&view, kViewCases[2].eye, kViewCases[2].target, kViewCases[2].up);
    qel2::MatrixPerspectiveFovRH(&proj, 0.7f, 1.2f, 2.0f, 500.0f);
    // The projection is passed before the view, the same order the Camera tests use to check
    // mViewProjection.
    MatrixMultiply(&product, proj, view);
    for (const S_MATRIX44& m : {SomeMatrix(), view, product}) {
        D3DXMATRIX ref;
        const D3DXMATRIX d = ToD3DX(m);
        // D3DXMatrixInverse returns null for a matrix it cannot invert, and there would be no
        // reference to compare with. The null argument says that the determinant is not wanted.
        ASSERT_NE(nullptr, D3DXMatrixInverse(&ref, nullptr, &d));
        S_MATRIX44 ours;
        InvertMatrix44(&ours, m);
        ExpectNear(FromD3DX(ref), ours, 1e-4f);
        S_MATRIX44 inPlace = m;
        InvertMatrix44(&inPlace, inPlace);
        EXPECT_TRUE(BitIdentical(ours, inPlace));
    }
}

namespace {

// Setup takes near and far before the aspect, while MatrixPerspectiveFovRH takes the aspect right
// after the angle. The tests below repeat 0.6, 1.5, 10 and 5000 in their expected projections, so
// a change here must be made there too.
void SetUpCamera(qel2::CCamera* camera, float roll)
{
    camera->Setup(kViewCases[2].eye, kViewCases[2].target, kViewCases[2].up, roll, 0.6f, 10.0f,
                  5000.0f, 1.5f, 1.0f);
}

}  // namespace

// No Update call is made: Setup by itself has to leave the view, projection and product ready for
// use.
TEST(Camera, SetupBuildsEveryMatrixAndLeavesNothingDirty)
{
    qel2::CCamera camera;
    SetUpCamera(&camera, 0.0f);
    EXPECT_EQ(1.0f, camera.fOrthoZoom);
    EXPECT_EQ(1.0f, camera.fSetupScale);
    EXPECT_FALSE(camera.IsViewDirty());
    EXPECT_FALSE(camera.IsProjectionDirty());
    S_MATRIX44 expectedProj, expectedVp;
    qel2::MatrixPerspectiveFovRH(&expectedProj, 0.6f, 1.5f, 10.0f, 5000.0f);
    MatrixMultiply(&expectedVp, expectedProj, camera.mView);
    EXPECT_TRUE(BitIdentical(expectedProj, camera.mProjection));
    EXPECT_TRUE(BitIdentical(expectedVp, camera.mViewProjection));
}

// Bit equality also covers the signs of zeros, which a multiplication by an unrotated matrix could
// change.
TEST(Camera, RollZeroLeavesViewBitIdenticalToLookAt)
{
    qel2::CCamera camera;
    SetUpCamera(&camera, 0.0f);
    S_MATRIX44 lookAt;
    qel2::MatrixLookAtRH(&lookAt, camera.vEye, camera.vTarget, camera.vUp);
    EXPECT_TRUE(BitIdentical(lookAt, camera.mLookAt));
    EXPECT_TRUE(BitIdentical(camera.mLookAt, camera.mView));
}

TEST(Camera, RollRotatesTheViewAboutItsAxis)
{
    const float roll = 0.4f;
    qel2::CCamera camera;
    SetUpCamera(&camera, roll);
    D3DXMATRIX rot, ref;
    // The view is the look-at matrix followed by a turn of minus roll about z. Such a turn mixes
    // columns 0 and 1 only, which is why column 2 can be compared exactly below.
    D3DXMatrixRotationZ(&rot, -roll);
    const D3DXMATRIX lookAt = ToD3DX(camera.mLookAt);
    D3DXMatrixMultiply(&ref, &lookAt, &rot);
    ExpectNear(FromD3DX(ref), camera.mView);
    EXPECT_FALSE(BitIdentical(camera.mLookAt, camera.mView));
    // Column 2 (the viewing axis) does not move.
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(camera.mLookAt.m[r][2], camera.mView.m[r][2]);
}

TEST(Camera, UpdateRebuildsOnlyWhatIsDirtyOrForced)
{
    qel2::CCamera camera;
    SetUpCamera(&camera, 0.0f);
    const qel2::CCamera before = camera;

    // Clean and not forced: nothing happens.
    EXPECT_FALSE(camera.Update(false, false));
    // Only the S_CAMERA part is compared, since a copied camera starts out dirty while this one is
    // clean.
    EXPECT_EQ(0, std::memcmp(static_cast<const qel2::S_CAMERA*>(&before),
                             static_cast<const qel2::S_CAMERA*>(&camera), sizeof(qel2::S_CAMERA)));

    // Written directly, as the game does: nothing is rebuilt without forcing.
    camera.vEye.x += 100.0f;
    camera.fNear = 20.0f;
    EXPECT_FALSE(camera.Update(false, false));
    EXPECT_TRUE(BitIdentical(before.mView, camera.mView));

    // Forcing the view only: view and view-projection change, projection keeps near 10.
    EXPECT_TRUE(camera.Update(true, false));
    EXPECT_FALSE(BitIdentical(before.mView, camera.mView));
    EXPECT_TRUE(BitIdentical(before.mProjection, camera.mProjection));
    S_MATRIX44 vp;
    MatrixMultiply(&vp, camera.mProjection, camera.mView);
    EXPECT_TRUE(BitIdentical(vp, camera.mViewProjection));

    // A setter marks the projection dirty; Update with no forcing rebuilds just that.
    const S_MATRIX44 viewNow = camera.mView;
    // The eye moves again without a setter, so an unchanged view after the next Update proves that
    // rebuilding the projection does not drag the view along.
    camera.vEye.x += 100.0f;
    camera.SetClipRange(30.0f, 3000.0f);
    EXPECT_TRUE(camera.IsProjectionDirty());
    EXPECT_FALSE(camera.IsViewDirty());
    EXPECT_TRUE(camera.Update(false, false));
    EXPECT_TRUE(BitIdentical(viewNow, camera.mView));
    S_MATRIX44 proj;
    qel2::MatrixPerspectiveFovRH(&proj, 0.6f, 1.5f, 30.0f, 3000.0f);
    EXPECT_TRUE(BitIdentical(proj, camera.mProjection));
    EXPECT_FALSE(camera.IsProjectionDirty());
}

TEST(Camera, SettersMarkWhatTheyChange)
{
    qel2::CCamera camera;
    SetUpCamera(&camera, 0.0f);
    camera.SetFov(0.9f);
    EXPECT_TRUE(camera.IsProjectionDirty());
    EXPECT_FALSE(camera.IsViewDirty());
    // Clears the flag, so that the next check sees only what SetAspect marks.
    camera.Update(false, false);
    camera.SetAspect(2.0f);
    EXPECT_TRUE(camera.IsProjectionDirty());
    camera.Update(false, false);
    // Unlike Setup, Set only stores the values and marks both halves dirty; the matrices wait for
    // Update.
    camera.Set(kViewCases[0].eye, kViewCases[0].target, kViewCases[0].up, 0.0f, 0.5f, 1.0f, 10.0f,
               1.0f);
    EXPECT_TRUE(camera.IsViewDirty());
    EXPECT_TRUE(camera.IsProjectionDirty());

    // A camera made from a record or another camera recomputes everything at its next update.
    camera.Update(false, false);
    const qel2::CCamera fromRecord(static_cast<const qel2::S_CAMERA&>(camera));
    EXPECT_TRUE(fromRecord.IsViewDirty());
    EXPECT_TRUE(fromRecord.IsProjectionDirty());
    const qel2::CCamera copy(camera);
    EXPECT_TRUE(copy.IsViewDirty());
    EXPECT_TRUE(copy.IsProjectionDirty());
    // The copy keeps the old matrices until its first Update, even though it is marked dirty.
    EXPECT_TRUE(BitIdentical(camera.mViewProjection, copy.mViewProjection));
}

TEST(Camera, OrthographicKeepsTheFramingAtTheTargetDistance)
{
    qel2::CCamera camera;
    camera.Setup(S_VECTOR4{0, 0, 100, 1}, S_VECTOR4{0, 0, 0, 1}, *qel2::GetUpVector(), 0.0f,
                 0.5f, 1.0f, 1000.0f, 2.0f, 1.0f);
    camera.nOrthographic = 1;
    camera.Update(false, true);
    // The visible height is that of the perspective view at the target: 2 * 100 * tan(0.5 / 2),
    // about 51.07. The width is twice that for the aspect of 2.
    const float height = 2.0f * 100.0f * std::tan(0.25f);
    EXPECT_NEAR(2.0f / height, camera.mProjection.m[1][1], 1e-7f);
    EXPECT_NEAR(2.0f / (height * 2.0f), camera.mProjection.m[0][0], 1e-7f);
    EXPECT_EQ(1.0f, camera.mProjection.m[3][3]);

    // Twice as far: twice the visible area.
    const float m11 = camera.mProjection.m[1][1];
    camera.vEye.z = 200.0f;
    // With an orthographic camera the projection depends on the distance from eye to target, so
    // moving the eye directly needs both halves forced, not just the view.
    camera.Update(true, true);
    EXPECT_NEAR(m11 * 0.5f, camera.mProjection.m[1][1], 1e-7f);

    camera.fOrthoZoom = 4.0f;
    camera.Update(false, true);
    EXPECT_EQ(0.25f, camera.mProjection.m[3][3]);
}

TEST(Camera, AttachmentSlotsIgnoreTheNodeAndGiveTheCameraWorld)
{
    qel2::CCamera camera;
    SetUpCamera(&camera, 0.3f);
    camera.vEye.w = 1.0f;
    S_MATRIX44 world0;
    camera.GetNodeMatrix(0, &world0);

    // The world matrix undoes the view.
    D3DXMATRIX ref;
    const D3DXMATRIX view = ToD3DX(camera.mView);
    D3DXMatrixInverse(&ref, nullptr, &view);
    ExpectNear(FromD3DX(ref), world0, 1e-4f);
    // Exact, unlike the comparison above: the position row has to carry the eye's own value, not
    // one recovered by a rounded inverse.
    EXPECT_EQ(camera.vEye.x, world0.m[3][0]);

    const S_MATRIX44 local = SomeMatrix();
    S_MATRIX44 expectedTransform;
    MatrixMultiply(&expectedTransform, world0, local);
    // Out-of-range and negative nodes are included on purpose: the index has no influence on the
    // result. FindNodeMatrix still answers null, so a caller that uses it must handle that.
    for (int32_t node : {0, 7, -1, 100000}) {
        S_MATRIX44 m;
        camera.GetNodeMatrix(node, &m);
        EXPECT_TRUE(BitIdentical(world0, m));
        camera.GetNodeRestMatrix(node, &m);
        EXPECT_TRUE(BitIdentical(world0, m));
        camera.GetNodeInverseMatrix(node, &m);
        EXPECT_TRUE(BitIdentical(camera.mView, m));
        camera.TransformByNode(node, &m, local);
        EXPECT_TRUE(BitIdentical(expectedTransform, m));
        EXPECT_EQ(nullptr, camera.FindNodeMatrix(node));
    }
}

}  // namespace CALYXO_TEST_FILE
