// The special cameras: the dolly move and its completion message, the fixed viewpoints, the
// near viewpoint that never changes, and the two character framings.
#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "Client/3D_Engine/Scene/EngineMath.h"
#include "Client/Base/TaskMessage.h"
#include "Client/Visual/Cameras/SpecialCameras.h"

namespace CALYXO_TEST_FILE {

namespace {

// Degrees to radians, with the same digits as the float literals in the field-of-view checks.
constexpr double kDeg = 0.017453292;

struct S_DIR {
    double x, y, z;
};

// Works in double, apart from the engine's float maths, so expected positions are not computed by
// the code under test. The two points must differ, or the division by a zero length gives no
// usable direction.
S_DIR UnitDir(double ax, double ay, double az, double bx, double by, double bz)
{
    const double dx = bx - ax, dy = by - ay, dz = bz - az;
    const double l = std::sqrt(dx * dx + dy * dy + dz * dz);
    return {dx / l, dy / l, dz / l};
}

// Compares the bytes of the S_CAMERA part only; state that a derived camera adds, such as the
// dolly's elapsed time, is not covered. Even a change in a float's last bit counts.
bool SameRecord(const qel2::S_CAMERA& a, const qel2::S_CAMERA& b)
{
    return std::memcmp(&a, &b, sizeof(a)) == 0;
}

// Rebuilds the view from the camera's present eye, target and up vector and wants identical bits.
// A camera that moved its pose without rebuilding mView afterwards fails here.
void ExpectViewMatchesPose(const qel2::CCamera& camera)
{
    S_MATRIX44 lookAt;
    qel2::MatrixLookAtRH(&lookAt, camera.vEye, camera.vTarget, camera.vUp);
    EXPECT_EQ(0, std::memcmp(&lookAt, &camera.mView, sizeof(lookAt)));
}

// The queue is shared by the whole process and the tests count its messages from zero, so it is
// emptied on both sides of each test.
class PostedQueue : public ::testing::Test {
protected:
    void SetUp() override { PostedQueueClear(); }
    void TearDown() override { PostedQueueClear(); }
};

}  // namespace

TEST(DollyCamera, StartsAtItsStartPoseWithMatchingMatrices)
{
    CDollyCamera camera;
    EXPECT_EQ(CDollyCamera::STATE_AT_START, camera.GetState());
    EXPECT_EQ(25702.0f, camera.vEye.x);
    EXPECT_EQ(220.0f, camera.vTarget.y);
    // Exact equality holds because both sides are the same float product; a value converted in
    // double could differ in the last bit.
    EXPECT_EQ(30.0f * 0.017453292f, camera.fFov);
    EXPECT_EQ(0.0f, camera.GetElapsed());
    ExpectViewMatchesPose(camera);
}

TEST_F(PostedQueue, DollyLerpsForHalfASecondAndPostsItsMessageOncePerMove)
{
    CDollyCamera camera;
    camera.Update(0.3f);  // not moving yet: no change, no message, but the frustum is updated
    EXPECT_EQ(25702.0f, camera.vEye.x);
    EXPECT_NE(0.0f, camera.GetPlane(4).z);

    const S_TASK_MESSAGE done(kTaskEffectCommands, TASK_KIND_DATA, 77, 123);
    camera.StartMove(done);
    EXPECT_EQ(CDollyCamera::STATE_MOVING, camera.GetState());

    camera.Update(0.1f);
    const double k = 0.2;
    // 0.1 s of the 0.5 s move is k = 0.2, so eye x is 25702 - 358 * 0.2 = 25630.4. The tolerance
    // on x is wider because floats of this size are about 0.002 apart.
    EXPECT_NEAR(25702.0 + (25344.0 - 25702.0) * k, camera.vEye.x, 1e-2);
    EXPECT_NEAR(231.0 + (215.0 - 231.0) * k, camera.vEye.y, 1e-3);
    EXPECT_NEAR(220.0 + (200.0 - 220.0) * k, camera.vTarget.y, 1e-3);
    EXPECT_EQ(1.0f, camera.vEye.w);
    ExpectViewMatchesPose(camera);
    EXPECT_EQ(0u, PostedQueueSize());

    // 0.3 s in total, still short of the end, so nothing may be posted yet.
    camera.Update(0.2f);
    EXPECT_EQ(0u, PostedQueueSize());
    camera.Update(0.2f);  // elapsed reaches 0.5 s
    EXPECT_EQ(CDollyCamera::STATE_ARRIVED, camera.GetState());
    // On arrival the pose must equal the end pose exactly, with no rounding left over from the
    // interpolation.
    EXPECT_EQ(25344.0f, camera.vEye.x);
    EXPECT_EQ(200.0f, camera.vTarget.y);
    ExpectViewMatchesPose(camera);
    ASSERT_EQ(1u, PostedQueueSize());
    EXPECT_EQ(77, PostedQueueBegin()->msg.nSubId);
    EXPECT_EQ(123, PostedQueueBegin()->msg.anParam[0]);

    // Updates after arrival must not post again, however much time passes.
    camera.Update(1.0f);
    camera.Update(1.0f);
    EXPECT_EQ(1u, PostedQueueSize());

    // A second move keeps the elapsed time, so it arrives at the next update.
    camera.StartMove(done);
    // A step of zero is enough because the elapsed time already stands at 0.5 s. The count is 2
    // since nothing has taken the first message out.
    camera.Update(0.0f);
    EXPECT_EQ(CDollyCamera::STATE_ARRIVED, camera.GetState());
    EXPECT_EQ(2u, PostedQueueSize());
}

TEST_F(PostedQueue, DollyMessageWithoutATargetIsNotDelivered)
{
    CDollyCamera camera;
    camera.StartMove(S_TASK_MESSAGE());
    // One step of 0.6 s overshoots the move and must still end it. The default message names no
    // receiver, so arrival posts nothing.
    camera.Update(0.6f);
    EXPECT_EQ(CDollyCamera::STATE_ARRIVED, camera.GetState());
    EXPECT_EQ(0u, PostedQueueSize());
}

TEST(FixedCamera, ViewpointsRebuildWithTheClipRangeEveryUpdate)
{
    // Each row holds one viewpoint with a few of its pose values; the field of view is in degrees
    // and converted in the check.
    const struct {
        CFixedCamera::EViewpoint viewpoint;
        float eyeX, targetY, fovDegrees;
    } cases[] = {
        {CFixedCamera::VIEWPOINT_A, 30445.0f, 285.0f, 30.0f},
        {CFixedCamera::VIEWPOINT_B, 22611.0f, 800.0f, 40.0f},
    };
    for (const auto& c : cases) {
        CFixedCamera camera(c.viewpoint);
        EXPECT_EQ(c.eyeX, camera.vEye.x);
        EXPECT_EQ(c.targetY, camera.vTarget.y);
        EXPECT_EQ(c.fovDegrees * 0.017453292f, camera.fFov);
        camera.SetDistanceFactor(0.5f);
        EXPECT_EQ(0, camera.Update(0.016f));
        // The factor scales the range beyond the near plane at 50, not the whole distance: 50 +
        // 39950 * 0.5 = 20025, and a factor of 1 would give 40000.
        EXPECT_EQ(50.0f + 39950.0f * 0.5f, camera.fFar);
        // Update must have rebuilt the projection after the factor changed the far plane; the
        // matrix comparison below confirms it with the new fFar.
        EXPECT_FALSE(camera.IsProjectionDirty());
        ExpectViewMatchesPose(camera);
        S_MATRIX44 proj;
        qel2::MatrixPerspectiveFovRH(&proj, camera.fFov, 1.0f, 50.0f, camera.fFar);
        EXPECT_EQ(0, std::memcmp(&proj, &camera.mProjection, sizeof(proj)));
        // The target lies in front, inside the new frustum.
        EXPECT_EQ(FRUSTUM_INSIDE, camera.TestSphere(1.0f, camera.vTarget));
    }
}

TEST(FixedCameraNear, IsBuiltOnceAndNeverChanges)
{
    CFixedCameraNear camera;
    // Eye and target both slide 28 units along the line of sight, so the view direction stays the
    // same. The direction is about (-0.887, 0, -0.462), which puts the eye near x = 30420.2.
    const S_DIR u = UnitDir(30445, 125, 20112, 30029, 125, 19895);
    EXPECT_NEAR(30445.0 + 28.0 * u.x, camera.vEye.x, 1e-2);
    EXPECT_NEAR(19895.0 + 28.0 * u.z, camera.vTarget.z, 1e-2);
    EXPECT_EQ(125.0f, camera.vEye.y);
    ExpectViewMatchesPose(camera);

    const qel2::S_CAMERA before = camera;
    // Calls go through the base class, so what is tested is how this camera answers the common
    // interface: each call is accepted and leaves the record as it was.
    CGameCamera& base = camera;
    base.SetDistanceFactor(0.3f);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(0, base.Update(0.5f));
    base.Rotate(1.0f, 1.0f);
    base.Zoom(100.0f, 1, 2);
    EXPECT_EQ(0, base.SetTarget(42, 0));
    base.SetUserPair(1, 1);
    EXPECT_EQ(0, base.GetUserPairFirst());
    EXPECT_TRUE(SameRecord(before, camera));
    for (int i = 0; i < kFrustumPlaneCount; ++i)
        EXPECT_EQ(0.0f, camera.GetPlane(i).w);
}

TEST(CharacterCameras, WithoutAModelTheCameraStaysAsItWas)
{
    CCharacterCamera main;
    CCharacterCloseCamera close;
    const qel2::S_CAMERA mainBefore = main;
    const qel2::S_CAMERA closeBefore = close;
    // A target without a model is answered with 0, and the old pose must survive whole, not half
    // changed.
    EXPECT_EQ(0, static_cast<CGameCamera&>(main).SetTarget(7, 0));
    EXPECT_EQ(0, static_cast<CGameCamera&>(close).SetTarget(7, 0));
    EXPECT_TRUE(SameRecord(mainBefore, main));
    EXPECT_TRUE(SameRecord(closeBefore, close));
}

TEST(CharacterCameras, HeightComesFromTheSexCodeAndThePercentage)
{
    // Code 1 gives 184, code 2 gives 182 and other input 150. The percentage scales this at stage
    // 1 (184 * 0.5 = 92) but not at stage 3. Without a record the result is a plain 150, whatever
    // the code and percentage say.
    const struct {
        int32_t hasRecord, sex, percent, stage;
        float expected;
    } cases[] = {
        {1, 1, 100, 0, 184.0f}, {1, 2, 100, 0, 182.0f}, {1, 0, 100, 0, 150.0f},
        {1, 1, 50, 1, 92.0f},   {1, 1, 50, 3, 184.0f},  {0, 2, 50, 1, 150.0f},
    };
    for (const auto& c : cases) {
        S_CHARACTER_FRAMING in{};
        in.nHasRecord = c.hasRecord;
        in.nSexCode = c.sex;
        in.nHeightPercent = c.percent;
        in.nStage = c.stage;
        EXPECT_FLOAT_EQ(c.expected, CharacterFramingHeight(in)) << c.sex << " " << c.stage;
    }
}

TEST(CharacterCameras, StageThreeBacksOffAlongTheViewWithoutTurnOrPercentage)
{
    CCharacterCamera camera;
    S_CHARACTER_FRAMING in{};
    in.nStage = 3;
    in.vModelPosition = S_VECTOR4{24700, 100, 20400, 1};
    in.nHasRecord = 1;
    in.nSexCode = 1;
    in.nHeightPercent = 50;  // not used at stage 3
    EXPECT_EQ(1, camera.Frame(in));

    const S_DIR u = UnitDir(25344, 165, 20187, 24726, 165, 20404);
    // The view direction turned a quarter circle in the ground plane. Eye and target are both
    // shifted along it, which moves the character sideways in the picture without turning the
    // view.
    const S_DIR side = {-u.z, 0.0, u.x};
    EXPECT_NEAR(25344.0 - 1000.0 * u.x + 2.0 * side.x, camera.vEye.x, 2e-2);
    EXPECT_NEAR(20187.0 - 1000.0 * u.z + 2.0 * side.z, camera.vEye.z, 2e-2);
    // 184 is the full height: had the 50 percent been applied, the eye would be at 97 instead of
    // 189.
    EXPECT_NEAR(100.0 + 184.0 - 95.0, camera.vEye.y, 1e-3);
    EXPECT_NEAR(camera.vEye.y + 1.5, camera.vTarget.y, 1e-3);
    EXPECT_NEAR(24700.0 + 2.0 * side.x, camera.vTarget.x, 1e-2);
    EXPECT_NEAR(20400.0 + 2.0 * side.z, camera.vTarget.z, 1e-2);
    EXPECT_EQ(8.0f * 0.017453292f, camera.fFov);
    ExpectViewMatchesPose(camera);
}

TEST(CharacterCameras, EarlierStagesTurnTenDegreesAroundTheCharacter)
{
    CCharacterCamera camera;
    S_CHARACTER_FRAMING in{};
    in.nStage = 1;
    in.vModelPosition = S_VECTOR4{24700, 100, 20400, 1};
    in.nHasRecord = 1;
    in.nSexCode = 2;
    in.nHeightPercent = 110;
    EXPECT_EQ(1, camera.Frame(in));

    // This line of sight climbs from 165 to 170, so its ground part is slightly shorter than 1.
    // The side vector is built from it without being normalised again.
    const S_DIR u = UnitDir(25344, 165, 20187, 24726, 170, 20404);
    const S_DIR side = {-u.z, 0.0, u.x};
    // Offset of the eye from the character before the turn, then turned by 10 degrees.
    const double ox = 25344.0 + 240.0 * u.x - 24700.0;
    const double oz = 20187.0 + 240.0 * u.z - 20400.0;
    const double a = 10.0 * kDeg;
    // Turns the offset about the vertical axis: roughly (417.6, -133.5) becomes (388.0, -204.0),
    // with its length unchanged.
    const double rx = oz * std::sin(a) + ox * std::cos(a);
    const double rz = oz * std::cos(a) - ox * std::sin(a);
    // Here the percentage counts: 182 * 1.1 = 200.2, so the eye is at 275.2.
    const double eyeY = 100.0 + 182.0 * 1.1 - 25.0;
    EXPECT_NEAR(eyeY, camera.vEye.y, 1e-3);
    EXPECT_NEAR(eyeY + 1.5, camera.vTarget.y, 1e-3);
    EXPECT_NEAR(24700.0 - 3.0 * side.x, camera.vTarget.x, 1e-2);
    EXPECT_NEAR(20400.0 - 3.0 * side.z, camera.vTarget.z, 1e-2);
    // Measured from the target, not from the character: both eye and target carry the sideways
    // shift of 3, so it cancels and only the turned offset remains.
    EXPECT_NEAR(rx, camera.vEye.x - camera.vTarget.x, 2e-2);
    EXPECT_NEAR(rz, camera.vEye.z - camera.vTarget.z, 2e-2);

    // A stage past 3 changes nothing.
    const qel2::S_CAMERA before = camera;
    in.nStage = 4;
    EXPECT_EQ(0, camera.Frame(in));
    EXPECT_TRUE(SameRecord(before, camera));
}

TEST(CharacterCameras, CloseCameraFramesByStageAndAimsAtTheBone)
{
    CCharacterCloseCamera camera;
    S_CHARACTER_FRAMING in{};
    in.vModelPosition = S_VECTOR4{24700, 100, 20400, 1};
    in.nHasRecord = 1;
    in.nSexCode = 1;
    in.nHeightPercent = 100;

    in.nStage = 3;
    const qel2::S_CAMERA before = camera;
    // Stage 3 has a return value of its own, 3, and leaves the pose alone. It is tried first, so
    // the comparison is with the camera as constructed.
    EXPECT_EQ(3, camera.Frame(in));
    EXPECT_TRUE(SameRecord(before, camera));

    in.nStage = 2;
    EXPECT_EQ(1, camera.Frame(in));
    EXPECT_EQ(190.0f, camera.vEye.y);
    EXPECT_EQ(191.5f, camera.vTarget.y);
    const S_DIR u = UnitDir(25344, 160, 20187, 24726, 160, 20404);
    // 50 units forward along the view and 105 to the side, where -u.z is the x part of the side
    // vector; this gives about 25262.0.
    EXPECT_NEAR(25344.0 + 50.0 * u.x + 105.0 * -u.z, camera.vEye.x, 1e-2);
    EXPECT_EQ(11.0f * 0.017453292f, camera.fFov);

    in.nStage = 1;
    in.vTopPoint = S_VECTOR4{24700, 280, 20400, 1};
    in.nHasBone = 1;
    in.vBonePosition = S_VECTOR4{24701, 260, 20402, 1};
    EXPECT_EQ(1, camera.Frame(in));
    EXPECT_EQ(275.0f, camera.vEye.y);
    // With a bone present the camera aims at it and not at the model position: x and z are the
    // bone's own, and y is 4 above it, 260 + 4 = 264.
    EXPECT_EQ(24701.0f, camera.vTarget.x);
    EXPECT_EQ(264.0f, camera.vTarget.y);
    EXPECT_EQ(20402.0f, camera.vTarget.z);
    ExpectViewMatchesPose(camera);
}

}  // namespace CALYXO_TEST_FILE
