// The game camera base: construction values, the clip range with its distance factor, the
// frustum planes with the sphere and box tests, and the picking ray.
#include <cmath>
#include <cstdlib>

#include <gtest/gtest.h>

#include "Client/3D_Engine/Scene/EngineMath.h"
#include "Client/Visual/Cameras/GameCamera.h"

namespace CALYXO_TEST_FILE {

namespace {

// The base leaves Rotate, Zoom and SetTarget to the concrete cameras.
class CPlainCamera : public CGameCamera {
public:
    void Rotate(float, float) override {}
    void Zoom(float, int32_t, int32_t) override {}
    int32_t SetTarget(int32_t, int32_t) override { return 0; }
};

// Eye at the origin looking down -z with a 90-degree field of view; near 1 and far 5 make the
// near plane exactly (0, 0, 1, 1) after normalising.
void LookDownMinusZ(CPlainCamera* camera)
{
    // With a 90-degree field of view and aspect 1 the visible half-width at depth d is d itself,
    // so the expected results below can be worked out by hand: at z = -3 the view reaches x = -3
    // to 3.
    camera->Setup(S_VECTOR4{0, 0, 0, 1}, S_VECTOR4{0, 0, -1, 1}, *qel2::GetUpVector(), 0.0f,
                  1.5707964f, 1.0f, 5.0f, 1.0f, 1.0f);
    // The sphere and box tests read the stored planes, which start at zero, so this has to follow
    // Setup.
    camera->UpdateFrustum(1);
}

// Reference box test over all eight corners.
int32_t BruteForceBox(const CGameCamera& camera, const float b[6])
{
    // Starts at inside and is only ever downgraded. A plane with one to seven corners beyond it
    // makes the answer intersecting, but the loop goes on because a later plane may still have all
    // eight beyond it and reject the box.
    int32_t result = FRUSTUM_INSIDE;
    for (int i = 0; i < kFrustumPlaneCount; ++i) {
        const S_VECTOR4& p = camera.GetPlane(i);
        int beyond = 0;
        for (int corner = 0; corner < 8; ++corner) {
            // The corner's bits 0, 1 and 2 choose max over min for x, y and z: corner 5 takes
            // b[1], b[2] and b[5].
            const float x = b[(corner & 1) ? 1 : 0];
            const float y = b[(corner & 2) ? 3 : 2];
            const float z = b[(corner & 4) ? 5 : 4];
            // Plane normals point out of the view volume, so a positive distance is beyond the
            // plane. The comparison is strict: a corner lying exactly on a plane still counts as
            // inside.
            if (p.x * x + p.y * y + p.z * z > -p.w)
                ++beyond;
        }
        if (beyond == 8)
            return FRUSTUM_OUTSIDE;
        if (beyond > 0)
            result = FRUSTUM_INTERSECTING;
    }
    return result;
}

}  // namespace

TEST(GameCamera, StartsWithTheGameClipRangeAndZeroPlanes)
{
    CPlainCamera camera;
    EXPECT_EQ(50.0f, camera.GetGameNear());
    EXPECT_EQ(40000.0f, camera.GetGameFar());
    EXPECT_EQ(1.0f, camera.GetDistanceFactor());
    EXPECT_EQ(1, camera.GetMoved());
    EXPECT_EQ(-16001.0f, camera.vEye.z);
    EXPECT_EQ(1.0f, camera.vEye.w);
    EXPECT_EQ(35.0f * 0.017453292f, camera.fFov);
    EXPECT_EQ(1.0f, camera.fAspect);
    EXPECT_EQ(0.0f, camera.fRoll);
    EXPECT_FALSE(camera.IsViewDirty());
    EXPECT_FALSE(camera.IsProjectionDirty());
    EXPECT_EQ(0, camera.GetUserPairFirst());
    for (int i = 0; i < kFrustumPlaneCount; ++i) {
        EXPECT_EQ(0.0f, camera.GetPlane(i).w);
        EXPECT_EQ(0, camera.GetPlaneSign(i));
    }
    // Zero planes: every point lies on every plane.
    EXPECT_EQ(FRUSTUM_INTERSECTING, camera.TestSphere(0.0f, S_VECTOR4{1e6f, 0, 0, 1}));
    // With zero planes no corner is strictly beyond, so the box counts as inside, whereas the
    // sphere of radius 0 above touches every plane and intersects.
    EXPECT_EQ(FRUSTUM_INSIDE, camera.TestBox(-1e6f, 1e6f, 3, 4, 5, 6));
}

TEST(GameCamera, UpdateAppliesTheClipRangeScaledByTheDistanceFactor)
{
    // The factor scales only the stretch behind the near plane: 0.7 gives 50 + 39950 x 0.7 =
    // 28015, and 0 brings the far plane onto the near one.
    const struct {
        float factor;
        float expectedFar;
    } cases[] = {
        {1.0f, 40000.0f},
        {0.7f, 50.0f + 39950.0f * 0.7f},
        {0.0f, 50.0f},
    };
    for (const auto& c : cases) {
        CPlainCamera camera;
        camera.SetDistanceFactor(c.factor);
        CGameCamera& base = camera;
        EXPECT_EQ(0, base.Update(0.25f));
        EXPECT_EQ(50.0f, camera.fNear);
        EXPECT_EQ(c.expectedFar, camera.fFar) << "factor " << c.factor;
        // Changing the clip range affects the projection alone; eye and target have not moved, so
        // the view stays clean.
        EXPECT_TRUE(camera.IsProjectionDirty());
        EXPECT_FALSE(camera.IsViewDirty());
    }
}

TEST(GameCamera, SphereExactlyAtItsRadiusFromAPlaneIntersects)
{
    CPlainCamera camera;
    LookDownMinusZ(&camera);
    // The table below relies on these exact values, hence the fatal checks: the distance to the
    // near plane is d = z + 1, and z = -0.5 gives exactly the radius 0.5.
    const S_VECTOR4& nearPlane = camera.GetPlane(4);
    ASSERT_EQ(0.0f, nearPlane.x);
    ASSERT_EQ(0.0f, nearPlane.y);
    ASSERT_EQ(1.0f, nearPlane.z);
    ASSERT_EQ(1.0f, nearPlane.w);

    const struct {
        float z;
        int32_t expected;
    } cases[] = {
        {-0.5f, FRUSTUM_INTERSECTING},  // d = radius
        {-0.25f, FRUSTUM_OUTSIDE},      // d > radius
        {-1.5f, FRUSTUM_INTERSECTING},  // d = -radius
        {-2.5f, FRUSTUM_INSIDE},
        {-5.5f, FRUSTUM_INTERSECTING},  // touches the far plane
        {-6.0f, FRUSTUM_OUTSIDE},
        {3.0f, FRUSTUM_OUTSIDE},        // behind the eye
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, camera.TestSphere(0.5f, S_VECTOR4{0, 0, c.z, 1})) << "z " << c.z;
}

TEST(GameCamera, BoxStraddlingOnlyTheNearPlaneIntersects)
{
    CPlainCamera camera;
    LookDownMinusZ(&camera);
    EXPECT_EQ(FRUSTUM_INTERSECTING, camera.TestBox(-0.1f, 0.1f, -0.1f, 0.1f, -2.0f, -0.5f));
    EXPECT_EQ(FRUSTUM_INSIDE, camera.TestBox(-0.1f, 0.1f, -0.1f, 0.1f, -3.0f, -2.0f));
    EXPECT_EQ(FRUSTUM_OUTSIDE, camera.TestBox(-0.1f, 0.1f, -0.1f, 0.1f, 0.5f, 2.0f));
    EXPECT_EQ(FRUSTUM_OUTSIDE, camera.TestBox(-0.1f, 0.1f, -0.1f, 0.1f, -9.0f, -6.0f));
    EXPECT_EQ(FRUSTUM_INTERSECTING, camera.TestBox(-0.1f, 0.1f, -0.1f, 0.1f, -6.0f, -4.0f));
    // At depth 3 the view is only 3 wide to each side, so a box starting at x = 10 lies wholly
    // beyond a side plane although its depth is in range.
    EXPECT_EQ(FRUSTUM_OUTSIDE, camera.TestBox(10.0f, 11.0f, -0.1f, 0.1f, -3.0f, -2.0f));
}

TEST(GameCamera, BoxTestAgreesWithAllEightCornersForATurnedCamera)
{
    CPlainCamera camera;
    // The oblique direction and the roll tilt the planes against the axes, so the corner farthest
    // out differs from plane to plane.
    camera.Setup(S_VECTOR4{120, 40, -60, 1}, S_VECTOR4{30, -10, 80, 1}, *qel2::GetUpVector(), 0.3f,
                 0.9f, 5.0f, 400.0f, 1.6f, 1.0f);
    camera.UpdateFrustum(1);
    std::srand(12345);
    // Indexed by the test result, so the three frustum codes must stay within 0 to 2.
    int counts[3] = {};
    for (int n = 0; n < 3000; ++n) {
        float b[6];
        for (int axis = 0; axis < 3; ++axis) {
            const float lo = static_cast<float>(std::rand() % 1200) - 600.0f;
            // At least 0.5, so min stays below max on each axis.
            const float size = static_cast<float>(std::rand() % 200) + 0.5f;
            b[axis * 2] = lo;
            b[axis * 2 + 1] = lo + size;
        }
        const int32_t expected = BruteForceBox(camera, b);
        ASSERT_EQ(expected, camera.TestBox(b[0], b[1], b[2], b[3], b[4], b[5])) << "box " << n;
        ++counts[expected];
    }
    // The sample covers all three answers.
    EXPECT_GT(counts[FRUSTUM_OUTSIDE], 0);
    EXPECT_GT(counts[FRUSTUM_INSIDE], 0);
    EXPECT_GT(counts[FRUSTUM_INTERSECTING], 0);
}

TEST(GameCamera, PickingRayThroughTheCentreIsTheViewingDirection)
{
    CPlainCamera camera;
    camera.Setup(S_VECTOR4{30445, 315, 20112, 1}, S_VECTOR4{30029, 285, 19895, 1},
                 *qel2::GetUpVector(), 0.0f, 0.6f, 50.0f, 40000.0f, 1.25f, 1.0f);
    S_VECTOR4 ray;
    // Half of 800 by 600 is the screen centre. The ray needs only Setup, not UpdateFrustum.
    camera.GetPickingRay(400.0f, 300.0f, 800, 600, &ray);
    S_VECTOR4 dir = {camera.vTarget.x - camera.vEye.x, camera.vTarget.y - camera.vEye.y,
                     camera.vTarget.z - camera.vEye.z, 0};
    Vec4NormalizeXYZ(&dir, dir);
    EXPECT_NEAR(dir.x, ray.x, 1e-4f);
    EXPECT_NEAR(dir.y, ray.y, 1e-4f);
    EXPECT_NEAR(dir.z, ray.z, 1e-4f);

    // The top-left pixel: in view space the ray runs along (-t aspect, t, -1).
    camera.GetPickingRay(0.0f, 0.0f, 800, 600, &ray);
    const float t = std::tan(0.3f);
    // The aspect is the 1.25 given to Setup, not 800 / 600: the pixel size only locates the point
    // on the screen.
    S_VECTOR4 expected = {-t * 1.25f, t, -1.0f, 0};
    Vec4NormalizeXYZ(&expected, expected);
    S_VECTOR4 inView;
    // Transformed as a direction, so the large eye position does not enter the result.
    Vec3TransformNormal(&inView, camera.mView, ray);
    EXPECT_NEAR(expected.x, inView.x, 1e-4f);
    EXPECT_NEAR(expected.y, inView.y, 1e-4f);
    EXPECT_NEAR(expected.z, inView.z, 1e-4f);
    EXPECT_NEAR(1.0f, std::sqrt(ray.x * ray.x + ray.y * ray.y + ray.z * ray.z), 1e-5f);
}

TEST(GameCamera, PickingRayWithoutABackBufferIsZero)
{
    CPlainCamera camera;
    // Filled with non-zero values so that the zeros must come from the call, w included; a width
    // of 0 is enough even with a valid height.
    S_VECTOR4 ray = {1, 2, 3, 4};
    camera.GetPickingRay(10.0f, 10.0f, 0, 600, &ray);
    EXPECT_EQ(0.0f, ray.x);
    EXPECT_EQ(0.0f, ray.y);
    EXPECT_EQ(0.0f, ray.z);
    EXPECT_EQ(0.0f, ray.w);
}

}  // namespace CALYXO_TEST_FILE
