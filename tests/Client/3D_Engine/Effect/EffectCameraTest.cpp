// The display list's camera: the depth projection whose fourth clip coordinate is the view
// depth over the far distance, and its product with the view.
#include "Client/3D_Engine/Effect/EffectCamera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace CALYXO_TEST_FILE {

namespace {

using qel2::CCamera;
using qel2::CEffectCamera;

constexpr float kPi = 3.14159265f;

// An eye at the origin looking along -z with y up, so a point's view depth is simply -z.
CCamera LookingDownZ(float fov = kPi / 2, float zn = 1.0f, float zf = 1000.0f, float aspect = 1.0f)
{
    CCamera c;
    c.Setup({0, 0, 0, 1}, {0, 0, -1, 1}, {0, 1, 0, 0}, 0.0f, fov, zn, zf, aspect, 1.0f);
    return c;
}

// Multiplies a row vector by a matrix without the division by w, since w is the value under test.
S_VECTOR4 Times(const S_VECTOR4& v, const S_MATRIX44& m)
{
    S_VECTOR4 r;
    r.x = v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0] + v.w * m.m[3][0];
    r.y = v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1] + v.w * m.m[3][1];
    r.z = v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2] + v.w * m.m[3][2];
    r.w = v.x * m.m[0][3] + v.y * m.m[1][3] + v.z * m.m[2][3] + v.w * m.m[3][3];
    return r;
}

TEST(EffectCamera, DepthProjectionOfANinetyDegreeViewHoldsTheExpectedElements)
{
    const CCamera source = LookingDownZ();
    CEffectCamera camera;
    camera.SetCamera(&source);
    // These are the elements of a right-handed projection with depth from -1 to 1, divided by the
    // far distance. The cotangent of 45 degrees is 1, so the scales are 1 / 1000. The depth terms
    // are -(1001 / 999) / 1000 and -(2 x 1000 / 999) / 1000, the latter being -2 / 999.
    const S_MATRIX44& p = camera.GetDepthProjection();
    EXPECT_FLOAT_EQ(p.m[0][0], 0.001f);
    EXPECT_FLOAT_EQ(p.m[1][1], 0.001f);
    EXPECT_FLOAT_EQ(p.m[2][3], -0.001f);
    EXPECT_FLOAT_EQ(p.m[2][2], -1001.0f / 999000.0f);
    EXPECT_FLOAT_EQ(p.m[3][2], -2.0f / 999.0f);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (!((r == 0 && c == 0) || (r == 1 && c == 1) || (r == 2 && c == 2) || (r == 2 && c == 3) ||
                  (r == 3 && c == 2))) {
                EXPECT_EQ(p.m[r][c], 0.0f) << r << "," << c;
            }
    // The camera part is the copied record with its matrices rebuilt.
    EXPECT_EQ(camera.fFar, 1000.0f);
    EXPECT_EQ(0, std::memcmp(&camera.mView, &source.mView, sizeof(S_MATRIX44)));
}

TEST(EffectCamera, FourthCoordinateRunsFromZeroAtTheEyeToOneOnTheFarPlane)
{
    CCamera source = LookingDownZ(kPi / 3, 2.0f, 500.0f, 1.5f);
    source.vEye = {10, 5, 20, 1};
    source.vTarget = {10, 5, 0, 1};
    // The eye and target were written directly, so the source's own matrices must be rebuilt
    // before its view projection is compared below.
    source.Update(true, true);
    CEffectCamera camera;
    camera.SetCamera(&source);
    const S_MATRIX44& vp = camera.GetDepthViewProjection();
    // The eye is at z = 20 and the far distance is 500, so z = -480 has depth 500 and w = 1, and z
    // = -230 has depth 250 and w = 0.5. The near distance plays no part.
    EXPECT_NEAR(Times({10, 5, -480, 1}, vp).w, 1.0f, 1e-5f);
    EXPECT_NEAR(Times({10, 5, 20, 1}, vp).w, 0.0f, 1e-5f);
    EXPECT_NEAR(Times({10, 5, -230, 1}, vp).w, 0.5f, 1e-5f);
    // x, y and z after the division match the camera's own projection.
    const S_VECTOR4 point = {13, 7, -40, 1};
    const S_VECTOR4 a = Times(point, vp);
    const S_VECTOR4 b = Times(point, source.mViewProjection);
    // Dividing the whole projection by the far distance scales x, y and w alike, so the factor
    // cancels here.
    EXPECT_NEAR(a.x / a.w, b.x / b.w, 1e-4f);
    EXPECT_NEAR(a.y / a.w, b.y / b.w, 1e-4f);
}

TEST(EffectCamera, NullLeavesTheCameraAndBothMatricesUnchanged)
{
    const CCamera source = LookingDownZ();
    CEffectCamera camera;
    camera.SetCamera(&source);
    // Copies, because the getters return references and comparing those with themselves would
    // prove nothing.
    const S_MATRIX44 p = camera.GetDepthProjection();
    const S_MATRIX44 vp = camera.GetDepthViewProjection();
    camera.SetCamera(nullptr);
    EXPECT_EQ(0, std::memcmp(&p, &camera.GetDepthProjection(), sizeof(p)));
    EXPECT_EQ(0, std::memcmp(&vp, &camera.GetDepthViewProjection(), sizeof(vp)));
    EXPECT_EQ(camera.fNear, 1.0f);
}

TEST(EffectCamera, CamerasWithoutADepthRangeAreNotUsable)
{
    // A usable camera needs a far distance beyond the near one, and a field of view, near distance
    // and aspect other than 0. Each refused case breaks one of these.
    EXPECT_TRUE(CEffectCamera::IsUsable(LookingDownZ()));
    EXPECT_FALSE(CEffectCamera::IsUsable(LookingDownZ(kPi / 2, 10.0f, 10.0f)));
    EXPECT_FALSE(CEffectCamera::IsUsable(LookingDownZ(kPi / 2, 10.0f, 5.0f)));
    EXPECT_FALSE(CEffectCamera::IsUsable(LookingDownZ(0.0f)));
    EXPECT_FALSE(CEffectCamera::IsUsable(LookingDownZ(kPi / 2, 0.0f)));
    EXPECT_FALSE(CEffectCamera::IsUsable(LookingDownZ(kPi / 2, 1.0f, 1000.0f, 0.0f)));
}

} // namespace

}  // namespace CALYXO_TEST_FILE
