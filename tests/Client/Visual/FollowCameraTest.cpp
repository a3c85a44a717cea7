#include "Client/Visual/Cameras/FollowCamera.h"
#include "Client/Actor/GameMapCollision.h"

#include "Support/GroundFixture.h"
#include "Support/WorldQueryFakes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace CALYXO_TEST_FILE {

namespace {

constexpr int32_t kActor = 0x81000001;
constexpr float kHalfPi = 1.5707964f;

struct FollowFixture : ::testing::Test {
    S_VECTOR4 point = {100.0f, 50.0f, 200.0f, 1.0f};
    S_VECTOR4 facing = {1.0f, 0.0f, 0.0f, 0.0f}; // goal yaw atan2(0, 1) - pi/2 = -pi/2

    CFakeActorModels models;

    void SetUp() override { models.models[kActor] = S_ACTOR_MODEL_POSE{point, facing}; }
    void MoveModel(float dx, float dy, float dz)
    {
        point.x += dx;
        point.y += dy;
        point.z += dz;
        models.models[kActor] = S_ACTOR_MODEL_POSE{point, facing};
    }
    // Distance between the eye and the target.
    static float EyeDistance(const CFollowCamera& c)
    {
        const float dx = c.vEye.x - c.vTarget.x, dy = c.vEye.y - c.vTarget.y, dz = c.vEye.z - c.vTarget.z;
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    }
};

} // namespace

TEST_F(FollowFixture, ResetOutsideTheLimitsTakesTheMiddleOfThem)
{
    CFollowCamera camera(0.0f, 0.0f);
    EXPECT_EQ(8000.5f, camera.GetDistance());
    EXPECT_EQ(8000.5f, camera.GetDistanceUsed());
    EXPECT_EQ(8000.5f, camera.GetSavedDistance());
    camera.SetTarget(kActor, 0);
    // Pitch 0, yaw 0: the eye lies straight behind the target on -z.
    EXPECT_FLOAT_EQ(point.x, camera.vEye.x);
    EXPECT_FLOAT_EQ(point.y, camera.vEye.y);
    EXPECT_FLOAT_EQ(point.z - 8000.5f, camera.vEye.z);
    EXPECT_FLOAT_EQ(point.z, camera.vTarget.z);

    CFollowCamera within(0.25f, 700.0f);
    EXPECT_EQ(700.0f, within.GetDistance());
    EXPECT_EQ(0.25f, within.GetPitchUsed());
}

TEST_F(FollowFixture, VerticalPitchKeepsTheEyeSlightlyOffTheVertical)
{
    CFollowCamera camera(0.0f, 500.0f);
    camera.SetOrbit(0.0f, kHalfPi, 500.0f);
    camera.SetTarget(kActor, 0); // dt 0: the pitch above its limit does not move yet
    ASSERT_EQ(kHalfPi, camera.GetPitchUsed());
    EXPECT_NEAR(point.y + 500.0f, camera.vEye.y, 1e-3);
    EXPECT_NEAR(point.z - 0.001f * 500.0f, camera.vEye.z, 1e-4);
    EXPECT_FLOAT_EQ(point.x, camera.vEye.x);
    // The look-at is defined: the view matrix holds no NaN.
    EXPECT_FALSE(std::isnan(camera.mView.m[0][0]));
    EXPECT_FALSE(std::isnan(camera.mView.m[2][2]));
}

TEST_F(FollowFixture, ViewModeLimitsPullTheDistanceInAtAThousandUnitsPerSecond)
{
    CFollowCamera camera(0.0f, 2000.0f);
    camera.SetTarget(kActor, 0);
    camera.SetViewMode(125);
    EXPECT_EQ(10.0f, camera.GetMinDistance());
    EXPECT_EQ(500.0f, camera.GetMaxDistance());
    EXPECT_EQ(2000.0f, camera.GetSavedDistance());
    const float expected[] = {1500.0f, 1000.0f, 500.0f, 500.0f};
    for (float d : expected) {
        camera.Update(0.5f);
        EXPECT_FLOAT_EQ(d, camera.GetDistance());
        EXPECT_NEAR(d, EyeDistance(camera), d * 1e-5f);
    }
}

TEST_F(FollowFixture, DistanceBelowTenIsDrawnAtTen)
{
    CFollowCamera camera(0.0f, 100.0f);
    camera.Zoom(95.0f, 0, 0);
    EXPECT_EQ(5.0f, camera.GetDistance());
    camera.SetTarget(kActor, 0);
    EXPECT_EQ(5.0f, camera.GetDistance());
    EXPECT_EQ(10.0f, camera.GetDistanceUsed());
    EXPECT_NEAR(10.0f, EyeDistance(camera), 1e-4);
}

TEST_F(FollowFixture, AutomaticTurnWithoutSpeedSnapsToTheGoal)
{
    for (float speed : {0.0f, -1.0f}) {
        SCOPED_TRACE(speed);
        CFollowCamera camera(0.0f, 300.0f);
        camera.SetTarget(kActor, 0);
        camera.StartAutoRotate(speed);
        camera.Update(0.1f);
        EXPECT_FLOAT_EQ(-kHalfPi, camera.GetYawUsed());
        EXPECT_FLOAT_EQ(-kHalfPi, camera.GetYaw());
        EXPECT_EQ(0, camera.IsAutoRotating());
        // Yaw -pi/2 puts the eye on -x of the target.
        EXPECT_NEAR(point.x - 300.0f, camera.vEye.x, 1e-3);
    }
}

TEST_F(FollowFixture, SlowTurnAdvancesByItsSpeed)
{
    CFollowCamera camera(0.0f, 300.0f);
    camera.SetTarget(kActor, 0);
    camera.StartAutoRotate(0.25f); // a quarter turn per second
    camera.Update(0.5f);
    EXPECT_NEAR(-0.5f * 0.25f * 6.2831855f, camera.GetYawUsed(), 1e-6);
    EXPECT_EQ(1, camera.IsAutoRotating());
    camera.Update(0.5f); // the remaining part is shorter than the step: done at the goal
    EXPECT_FLOAT_EQ(-kHalfPi, camera.GetYawUsed());
    EXPECT_EQ(0, camera.IsAutoRotating());
}

TEST_F(FollowFixture, MovingTargetStopsTheTurnFromThreeUnitsOn)
{
    struct Case {
        float dx, dy, dz;
        int32_t stillTurning;
    };
    const Case cases[] = {{2.9f, 2.9f, -2.9f, 1}, {3.0f, 0.0f, 0.0f, 0}, {0.0f, 0.0f, -3.0f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dx + c.dy + c.dz);
        CFollowCamera camera(0.0f, 300.0f);
        camera.SetTarget(kActor, 0);
        camera.SetStopTurnOnMove(1);
        camera.StartAutoRotate(0.01f);
        MoveModel(c.dx, c.dy, c.dz);
        camera.Update(0.1f);
        EXPECT_EQ(c.stillTurning, camera.IsAutoRotating());
    }
}

TEST_F(FollowFixture, LockedViewIgnoresModesAndLimitsUntilReset)
{
    CFollowCamera camera(0.0f, 800.0f);
    camera.SetLimits(2.0f, 3.0f, 0.0f, 0.1f); // view mode 0: ignored
    EXPECT_EQ(1.0f, camera.GetMinDistance());
    camera.LockView();
    camera.SetViewMode(125);
    camera.SetLimits(2.0f, 3.0f, 0.0f, 0.1f);
    EXPECT_EQ(500.0f, camera.GetMinDistance());
    EXPECT_EQ(3200.0f, camera.GetMaxDistance());
    camera.ResetView();
    EXPECT_EQ(1, camera.GetViewMode());
    camera.SetLimits(100.0f, 600.0f, -0.5f, 0.5f);
    EXPECT_EQ(600.0f, camera.GetSavedDistance()); // 800 clamped into the new limits
    EXPECT_EQ(-0.5f, camera.GetMinPitch());
}

TEST_F(FollowFixture, RotateWrapsAndClampsThePitch)
{
    CFollowCamera camera(0.0f, 800.0f);
    camera.Rotate(2.0f, 3.0f);
    EXPECT_FLOAT_EQ(1.527163f, camera.GetPitch());
    camera.Rotate(0.0f, 1.0f); // yaw 4 wraps to 4 - 2 pi
    EXPECT_NEAR(4.0f - 6.2831855f, camera.GetYaw(), 1e-6);
}

TEST_F(FollowFixture, LostModelClearsTheTargetAndLeavesTheCamera)
{
    CFollowCamera camera(0.0f, 400.0f);
    camera.SetTarget(kActor, 0);
    const S_VECTOR4 eye = camera.vEye;
    models.models.erase(kActor);
    EXPECT_EQ(0, camera.Update(0.1f));
    EXPECT_EQ(0, camera.GetTargetId());
    EXPECT_EQ(eye.z, camera.vEye.z);
}

TEST_F(FollowFixture, EyeCorrectionRunsOnlyWithAnActorRecord)
{
    CFollowCamera camera(0.0f, 400.0f);
    camera.SetTarget(kActor, 0);
    EXPECT_FLOAT_EQ(point.z, camera.vTarget.z); // no actor record: no correction
    // With the record (and no replay running) the target steps 2 units on along the view,
    // since no ground blocks it; the eye keeps its place.
    CFakeActorLookup actors;
    actors.actors[kActor] = S_ACTOR_PLACEMENT{point, 8};
    camera.Update(0.1f);
    EXPECT_FLOAT_EQ(point.z + 2.0f, camera.vTarget.z);
    EXPECT_FLOAT_EQ(point.x, camera.vTarget.x);
    EXPECT_FLOAT_EQ(point.z - 400.0f, camera.vEye.z);
    EXPECT_FLOAT_EQ(point.y, camera.vEye.y);
}

namespace {

constexpr float kDeg30 = 0.5235988f;
constexpr float kDeg60 = 1.0471976f;

// The follow camera with an actor record, a collision world, and water, all installed through
// their seams. The model stands at (100, 50, 200); the camera looks from 400 units at yaw 0.
struct ObstacleFixture : FollowFixture {
    CFakeActorLookup actors;
    CFakeMapCollision world;
    CFakeGraphicsState graphics;

    void PlaceActor(float y) { actors.actors[kActor] = S_ACTOR_PLACEMENT{S_VECTOR4{100.0f, y, 200.0f, 1.0f}, 8}; }
    static void ExpectPoint(const S_VECTOR4& v, float x, float y, float z)
    {
        EXPECT_NEAR(x, v.x, 1e-3);
        EXPECT_NEAR(y, v.y, 1e-3);
        EXPECT_NEAR(z, v.z, 1e-3);
    }
};

// A collision piece of layer 8 holding one wall edge from a to b with the given edge flags.
tools::S_COLLISION_PIECE_DESC WallPiece(std::array<float, 3> extent, std::array<float, 3> origin,
                                        std::array<float, 3> a, std::array<float, 3> b, uint16_t flags)
{
    tools::S_COLLISION_PIECE_DESC walls;
    walls.nIndex = 8;
    walls.nDepth = 2;
    walls.extent = extent;
    walls.origin = origin;
    walls.vertices = {a, b};
    walls.edges.push_back({0, 0, 1, flags});
    return walls;
}

} // namespace

TEST_F(ObstacleFixture, TargetStepsOnAwayFromTheEyeAndBackTowardsItWhenTheGroundIsInTheWay)
{
    // Pitch 60: the eye at (100, 50 + 400 sin 60, 200 - 400 cos 60), the view e = (0, -sin 60, cos 60).
    struct Case {
        float groundPlane;
        float targetY, targetZ; // t0 + 2e, or t0 - 2e when the step crosses the ground
    };
    const Case cases[] = {{CFakeMapCollision::kNone, 48.267949f, 201.0f}, {49.0f, 51.732051f, 199.0f}};
    PlaceActor(50.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.groundPlane);
        world.groundPlaneY = c.groundPlane;
        CFollowCamera camera(kDeg60, 400.0f);
        camera.SetTarget(kActor, 0);
        ExpectPoint(camera.vTarget, 100.0f, c.targetY, c.targetZ);
        ExpectPoint(camera.vEye, 100.0f, 396.41016f, 0.0f);
    }
}

TEST_F(ObstacleFixture, EyeRisesSixtyAboveTheGroundUnderItOnlyWhenTheActorStandsBelowTheTarget)
{
    struct Case {
        float actorY, ground, eyeY;
    };
    // The target ends at y 50: an actor at 0 stands below it, one at 60 does not.
    const Case cases[] = {{0.0f, 100.0f, 160.0f}, {0.0f, -500.0f, 50.0f}, {60.0f, 100.0f, 50.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.actorY + c.ground);
        PlaceActor(c.actorY);
        world.groundHeight = c.ground;
        CFollowCamera camera(0.0f, 400.0f);
        camera.SetTarget(kActor, 0);
        ExpectPoint(camera.vEye, 100.0f, c.eyeY, -200.0f);
        ExpectPoint(camera.vTarget, 100.0f, 50.0f, 202.0f);
    }
}

TEST_F(ObstacleFixture, EyeInWaterRisesSixtyAboveTheWaterLevel)
{
    struct Case {
        float waterTop;   // points below it report the water surface
        float waterLevel; // the graphics task's water level
        float eyeY;
    };
    const Case cases[] = {
        {1000.0f, 100.0f, 160.0f},                  // the eye lies in water below level + 60
        {1000.0f, -100.0f, 50.0f},                  // the water level lies far below the eye
        {CFakeMapCollision::kNone, 100.0f, 50.0f},  // no water surface at the eye
    };
    PlaceActor(50.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.waterTop + c.waterLevel);
        world.waterTop = c.waterTop;
        graphics.waterLevel = c.waterLevel;
        CFollowCamera camera(0.0f, 400.0f);
        camera.SetTarget(kActor, 0);
        ExpectPoint(camera.vEye, 100.0f, c.eyeY, -200.0f);
    }
}

TEST_F(ObstacleFixture, WallBetweenTargetAndEyeBringsTheEyeInFrontOfIt)
{
    // A wall at z = 0 between the target (100, 50, 202) and the eye (100, 50, -200).
    struct Case {
        bool sweepHits;
        float eyeZ;
    };
    const Case cases[] = {
        // The sweep places the eye on the wall, 0.01 along its normal; the lift of 1 is removed
        // again above the ground.
        {true, 0.01f},
        // Only the thin segment hits (at 202 / 402 of the way): the slide starts at the hit
        // point and goes s = min(402 x 202 / 402 - 2, 45) = 45 units back along the view.
        {false, 45.0f},
    };
    PlaceActor(50.0f);
    world.wallZ = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sweepHits);
        world.wallBlocksSweep = c.sweepHits;
        CFollowCamera camera(0.0f, 400.0f);
        camera.SetTarget(kActor, 0);
        ExpectPoint(camera.vEye, 100.0f, 50.0f, c.eyeZ);
        ExpectPoint(camera.vTarget, 100.0f, 50.0f, 202.0f);
    }
}

namespace {

// The follow camera over the map's real collision: the actor stands at (100, 50, 200) on layer 8
// above a flat terrain far below; each test loads its own collision pieces.
struct RealCollisionFixture : FollowFixture {
    CFakeActorLookup actors;
    CFakeGraphicsState graphics;
    testing_support::CGroundFixture ground;
    IMapCollision* m_pPrevious = nullptr;
    bool m_bInstalled = false;

    void SetUp() override
    {
        FollowFixture::SetUp();
        actors.actors[kActor] = S_ACTOR_PLACEMENT{S_VECTOR4{100.0f, 50.0f, 200.0f, 1.0f}, 8};
        ground.SetFlatTerrain(-500.0f, 64);
    }
    void TearDown() override
    {
        if (m_bInstalled)
            SetMapCollision(m_pPrevious);
    }
    void UseCollision(const std::vector<tools::S_COLLISION_PIECE_DESC>& pieces)
    {
        ASSERT_TRUE(ground.LoadMainCollision(pieces));
        m_pPrevious = SetMapCollision(&g_MapCollision);
        m_bInstalled = true;
    }
};

} // namespace

// The same wall as a mesh edge of the map's collision, swept by the real disc sweep: the disc of
// radius 45 stops with its centre 45 units in front of the wall.
TEST_F(RealCollisionFixture, WallOfTheRealCollisionStopsTheSweptEyeInFrontOfIt)
{
    const tools::S_COLLISION_PIECE_DESC walls =
        WallPiece({256.0f, 200.0f, 256.0f}, {0.0f, -100.0f, -50.0f}, {0.0f, 0.0f, 0.0f}, {200.0f, 0.0f, 0.0f}, 0);
    ASSERT_NO_FATAL_FAILURE(UseCollision({walls}));
    CFollowCamera camera(0.0f, 400.0f);
    camera.SetTarget(kActor, 0);
    EXPECT_NEAR(100.0f, camera.vEye.x, 1e-3);
    EXPECT_NEAR(50.0f, camera.vEye.y, 1e-3);
    EXPECT_NEAR(45.01f, camera.vEye.z, 1e-3);
}

// Water of the real collision: a gate triangle of surface 451 under the eye raises it 60 above
// the graphics task's water level.
TEST_F(RealCollisionFixture, WaterSurfaceOfTheRealCollisionRaisesTheEye)
{
    graphics.waterLevel = 100.0f;
    tools::S_COLLISION_PIECE_DESC water;
    water.nIndex = 8;
    water.nDepth = 2;
    water.origin = {0.0f, -100.0f, -256.0f};
    water.extent = {512.0f, 200.0f, 512.0f};
    water.vertices = {{50, 0, -250}, {150, 0, -250}, {150, 0, -150}, {50, 0, -150}};
    tools::S_COLLISION_TRIANGLE_DESC t;
    t.nKind = 2;
    t.nSurfaceId = 451;
    t.vertices = {0, 2, 1};
    water.triangles.push_back(t);
    t.vertices = {0, 3, 2};
    water.triangles.push_back(t);
    ASSERT_NO_FATAL_FAILURE(UseCollision({water}));
    CFollowCamera camera(0.0f, 400.0f);
    camera.SetTarget(kActor, 0);
    EXPECT_NEAR(160.0f, camera.vEye.y, 1e-3);
    EXPECT_NEAR(-200.0f, camera.vEye.z, 1e-3);
}

// The real collision's step query sees a wall (edge flag 4) that the camera's disc sweep
// passes in mode 0: the step stops just short of the wall at z = 20, the eye slides 45 units
// from there towards the target, and with the ground far below the added unit is removed.
TEST_F(RealCollisionFixture, AWallOnlyTheStepSeesSlidesTheEyeTowardsTheTarget)
{
    const tools::S_COLLISION_PIECE_DESC walls =
        WallPiece({256.0f, 200.0f, 256.0f}, {0.0f, -100.0f, -50.0f}, {200.0f, 0.0f, 20.0f}, {0.0f, 0.0f, 20.0f}, 4);
    ASSERT_NO_FATAL_FAILURE(UseCollision({walls}));
    CFollowCamera camera(0.0f, 400.0f);
    camera.SetTarget(kActor, 0);
    EXPECT_NEAR(100.0f, camera.vEye.x, 1e-3);
    EXPECT_NEAR(50.0f, camera.vEye.y, 1e-3);
    // The step stops a little short of the wall; the eye stands 45 units in front of that.
    EXPECT_GT(camera.vEye.z, 20.0f + 45.0f);
    EXPECT_LT(camera.vEye.z, 20.0f + 2.1f + 45.0f);
}

// The eye stands above a deck of piece 0, so the step query on any layer runs in piece 0 and
// misses the wall (edge flag 4, seen only by the step) that stands on the actor's layer 8; the
// retry on the actor's layer alone finds it and slides the eye in front of it.
TEST_F(RealCollisionFixture, AWallOnTheActorsLayerIsFoundByTheRetryWhenTheEyeStandsOverAnotherLayer)
{
    const tools::S_COLLISION_PIECE_DESC walls =
        WallPiece({512.0f, 200.0f, 512.0f}, {0.0f, -100.0f, -256.0f}, {200.0f, 0.0f, 20.0f}, {0.0f, 0.0f, 20.0f}, 4);
    tools::S_COLLISION_PIECE_DESC deck;
    deck.nIndex = 0;
    deck.nDepth = 2;
    deck.extent = {512.0f, 200.0f, 512.0f};
    deck.origin = {0.0f, -100.0f, -256.0f};
    deck.vertices = {{0, 0, -250}, {200, 0, -250}, {200, 0, -150}, {0, 0, -150}};
    tools::S_COLLISION_TRIANGLE_DESC t;
    t.nKind = 3;
    t.nSurfaceId = 5;
    t.vertices = {0, 2, 1};
    deck.triangles.push_back(t);
    t.vertices = {0, 3, 2};
    deck.triangles.push_back(t);
    ASSERT_NO_FATAL_FAILURE(UseCollision({walls, deck}));

    // Where the eye would stand without the wall: over the deck.
    S_COLLISION_HIT probe = {};
    probe.nFlags = kHitAllPieces;
    probe.nMode = 1;
    g_MapCollision.GetGroundHeight({100.0f, 50.0f, -198.0f, 1.0f}, 0, 1, probe, nullptr);
    EXPECT_EQ(0, probe.nPiece) << "the eye's ground is the deck";

    CFollowCamera camera(0.0f, 400.0f);
    camera.SetTarget(kActor, 0);
    EXPECT_NEAR(100.0f, camera.vEye.x, 1e-3);
    EXPECT_NEAR(50.0f, camera.vEye.y, 1e-3);
    EXPECT_GT(camera.vEye.z, 20.0f + 45.0f);
    EXPECT_LT(camera.vEye.z, 20.0f + 2.1f + 45.0f);
}

// A face of piece 0 across the view (a kind-3 triangle standing upright at z = 20) is seen only
// by the line-of-sight segment: the eye slides from where the segment meets it towards the
// target, lifted by 3 and, with the ground far below, lowered again.
TEST_F(RealCollisionFixture, AFaceOnlyTheSegmentSeesSlidesTheEyeTowardsTheTarget)
{
    tools::S_COLLISION_PIECE_DESC face;
    face.nIndex = 0;
    face.nDepth = 2;
    face.extent = {256.0f, 200.0f, 256.0f};
    face.origin = {0.0f, -100.0f, -50.0f};
    face.vertices = {{0.0f, 0.0f, 20.0f}, {200.0f, 0.0f, 20.0f}, {100.0f, 100.0f, 20.0f}};
    tools::S_COLLISION_TRIANGLE_DESC t;
    t.nKind = 3;
    t.nSurfaceId = 9;
    t.vertices = {0, 1, 2};
    t.bNormalGiven = true;
    t.normal = {0.0f, 0.0f, 1.0f};
    face.triangles.push_back(t);
    ASSERT_NO_FATAL_FAILURE(UseCollision({face}));
    CFollowCamera camera(0.0f, 400.0f);
    camera.SetTarget(kActor, 0);
    EXPECT_NEAR(100.0f, camera.vEye.x, 1e-3);
    EXPECT_NEAR(50.0f, camera.vEye.y, 1e-3);
    EXPECT_GE(camera.vEye.z, 20.0f);
    EXPECT_LE(camera.vEye.z, 20.0f + 45.0f);
}

TEST_F(ObstacleFixture, GroundAlongTheViewSlidesTheEyeOutAndKeepsItSixtyAboveTheGround)
{
    // Pitch -30 puts the eye under the ground plane y = 0 at (100, -150, -146.41016); the actor
    // stands above the target, so only the ground query along the view moves the eye. The
    // target steps to T = (100, 51, 201.73205); T to the eye (402 long) meets the ground at
    // t = 51 / 201, point (100, 0, 113.39746). Slide: q = 201 / 402^2, s = min(402 t - 2, 45)
    // = 45, k = 45 q: the eye goes to (100, 0 + 201 k + 1, 113.39746 + 348.14221 k) =
    // (100, 12.25, 132.88303); below ground + 60, it is raised to 60.
    PlaceActor(100.0f);
    world.groundPlaneY = 0.0f;
    world.groundHeight = 0.0f;
    CFollowCamera camera(-kDeg30, 400.0f);
    camera.SetTarget(kActor, 0);
    ExpectPoint(camera.vTarget, 100.0f, 51.0f, 201.73205f);
    ExpectPoint(camera.vEye, 100.0f, 60.0f, 132.88303f);
}

TEST_F(ObstacleFixture, TerrainGridHitPutsTheEyeOnTheGridPointAboveTheGround)
{
    // The eye and target of the previous case; no collision mesh, only the terrain grid y = 0,
    // met at (100, 0, 113.39746). The slide takes its normal from the last map query, which
    // found nothing (normal 0): the eye goes to the grid point lifted by 1, and the ground rule
    // either removes the lift or raises the eye to ground + 60.
    struct Case {
        float ground, eyeY;
    };
    const Case cases[] = {{CFakeMapCollision::kNone, 0.0f}, {0.0f, 60.0f}};
    PlaceActor(100.0f);
    world.terrainY = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ground);
        world.groundHeight = c.ground;
        CFollowCamera camera(-kDeg30, 400.0f);
        camera.SetTarget(kActor, 0);
        ExpectPoint(camera.vEye, 100.0f, c.eyeY, 113.39746f);
    }
}

TEST(FollowCameraFactor, ViewDistanceOptionScalesTheFarClip)
{
    EXPECT_EQ(0.85f, CFollowCamera::DistanceFactorOf(50));
    EXPECT_EQ(1.0f, CFollowCamera::DistanceFactorOf(100));
    EXPECT_FLOAT_EQ(0.703f, CFollowCamera::DistanceFactorOf(1));
}

}  // namespace CALYXO_TEST_FILE
