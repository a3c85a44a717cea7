// The ground under actors and the sliding move over a flat terrain and a main collision written
// by the data writers: decks, a roof, walls, a gate of surface 500.
#include <gtest/gtest.h>

#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/MobileActor/GroundProbe.h"
#include "Client/Data/Resources/CurrentTerrain.h"
#include "Client/Base/RootTask.h"
#include "Client/Actor/ScheduleTestSupport.h"
#include "Support/CollisionQuads.h"
#include "Support/GroundFixture.h"

#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

using tools::S_COLLISION_PIECE_DESC;

constexpr float kTerrain = 10.0f;
constexpr float kProbe = kTerrain + kGroundProbeRise;

void AddWall(S_COLLISION_PIECE_DESC& p, float x0, float z0, float x1, float z1)
{
    const uint16_t v = static_cast<uint16_t>(p.vertices.size());
    p.vertices.push_back({x0, kTerrain, z0});
    p.vertices.push_back({x1, kTerrain, z1});
    p.edges.push_back({0, v, static_cast<uint16_t>(v + 1), 0});
}

// Piece 0, decks (kind 3) over x 0..50 at 49.5 (height 50, 40 above the terrain), a roof over
// x 50..100 at 159 (100 above a probe from the terrain) and a deck level with the terrain over
// x 100..150 (height 10), all z 0..50. Piece 8, the walls of those who walk on the terrain:
// x = 300 (z 100..500) and z = 400 (x 100..300), and a walled gate of surface 500 over x 400..450,
// z 100..200.
std::vector<S_COLLISION_PIECE_DESC> Ground()
{
    S_COLLISION_PIECE_DESC decks;
    decks.nDepth = 3;
    decks.extent = {512.0f, 200.0f, 512.0f};
    testing_support::AddCollisionQuad(decks, 0, 0, 50, 50, 49.5f, 3, 1, false);
    testing_support::AddCollisionQuad(decks, 50, 0, 100, 50, 159.0f, 3, 2, false);
    testing_support::AddCollisionQuad(decks, 100, 0, 150, 50, 9.5f, 3, 3, false);
    S_COLLISION_PIECE_DESC walls;
    walls.nIndex = kTerrainPiece;
    walls.nDepth = 3;
    walls.extent = {512.0f, 200.0f, 512.0f};
    testing_support::AddCollisionQuad(walls, 400, 100, 450, 200, kTerrain, 2, kGate500Surface, true);
    AddWall(walls, 300, 100, 300, 500);
    AddWall(walls, 100, 400, 300, 400);
    return {decks, walls};
}

S_VECTOR4 At(float x, float y, float z)
{
    return {x, y, z, 1.0f};
}

class CHudPanel : public CTaskNode {
public:
    CHudPanel() : CTaskNode(kTaskHudRoot) { SetFlags(TASK_FLAG_KEPT | TASK_FLAG_UPDATE); }
    int OnMessage(const S_TASK_MESSAGE& msg) override
    {
        received.push_back(msg);
        return 1;
    }
    std::vector<S_TASK_MESSAGE> received;
};

class COwnPlayerWorld : public CFakeActorWorld {
public:
    uint32_t OwnPlayerId() const override { return ownId; }
    uint32_t ownId = 0;
};

} // namespace

TEST(GroundProbe, ChoosesTheSurfaceUnderTheProbe)
{
    struct Case {
        const char* what;
        bool terrain;
        S_VECTOR4 probe;
        float height;
        uint8_t piece;
    } cases[] = {
        {"floor 40 above the terrain", true, At(25, kProbe, 25), 50.0f, 0},
        {"roof 100 above the probe", true, At(75, kProbe, 25), kTerrain, 8},
        {"inside solid ground", true, At(25, 5.0f, 25), kTerrain, 8},
        {"equal heights", true, At(125, kProbe, 25), kTerrain, 0},
        {"only the terrain", true, At(250, kProbe, 250), kTerrain, 8},
        {"only the collision", false, At(25, kProbe, 25), 50.0f, 0},
        {"neither", false, At(250, kProbe, 250), 0.0f, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::CGroundFixture ground;
        if (c.terrain)
            ground.SetFlatTerrain(kTerrain, 128);
        ASSERT_TRUE(ground.LoadMainCollision(Ground()));
        S_COLLISION_HIT hit;
        S_VECTOR4 normal = {9, 9, 9, 0};
        EXPECT_FLOAT_EQ(c.height, GetGroundHeight(c.probe, 0, 1, hit, &normal));
        EXPECT_EQ(c.piece, hit.nPiece);
        if (c.piece == 8) {
            EXPECT_EQ(0, hit.nFlags & kHitAllPieces);
        }
        if (c.height != 0.0f) {
            EXPECT_FLOAT_EQ(1.0f, normal.y);
        }
        EXPECT_FLOAT_EQ(c.height, ResolveGroundHeight(hit, c.probe, 0, 1, 0));
    }
}

TEST(GroundProbe, TerrainStartsOneUnitBeyondAndEndsAtTheOrigin)
{
    testing_support::CGroundFixture ground;
    ground.SetFlatTerrain(kTerrain, 4);
    S_TERRAIN_POINT normal;
    EXPECT_EQ(kNoTerrainHeightUnits, GetTerrainHeight(-0.5f, 1.0f, &normal));
    EXPECT_FLOAT_EQ(kTerrain, GetTerrainHeight(0.0f, 0.0f, &normal));
    // Past about 2,147,000 units the sample point no longer fits in thousandths: no terrain.
    EXPECT_EQ(kNoTerrainHeightUnits, GetTerrainHeight(3.0e6f, 0.0f, &normal));
    S_VECTOR4 zero = {0, 0, 0, 0};
    Vec3Normalize(zero);
    EXPECT_EQ(0.0f, zero.x);
    EXPECT_EQ(0.0f, zero.y);
}

TEST(GroundProbe, SnappingSaturatesFarPositionsAndTakesTheLayer)
{
    testing_support::CGroundFixture ground;
    ground.SetFlatTerrain(kTerrain, 128);
    ASSERT_TRUE(ground.LoadMainCollision(Ground()));
    CRecordingMover actor(5);
    actor.m_Position = {25000, 10000, 25000};
    SnapActorToGround(actor);
    EXPECT_EQ(50000, actor.m_Position.y);
    EXPECT_EQ(0, actor.m_nGroundLayer);
    EXPECT_FLOAT_EQ(50.0f, actor.m_vPosition.y);
    uint8_t piece = 0;
    int all = 0;
    const int32_t onTerrain[3] = {250000, 10000, 250000};
    GetGroundLayerAt(onTerrain, piece, all);
    EXPECT_EQ(8, piece);
    EXPECT_EQ(0, all);
    // A position beyond the int32 range after the probe saturates instead of wrapping.
    actor.m_Position = {2147483000, 2147483000, 0};
    SnapActorToGround(actor);
    EXPECT_EQ(2147483000, actor.m_Position.x);
    EXPECT_EQ(0, actor.m_Position.y);
}

TEST(GroundProbe, SlidingMovesStepOverOpenGroundAndSlideOnceAlongWalls)
{
    testing_support::CGroundFixture ground;
    ground.SetFlatTerrain(kTerrain, 128);
    ASSERT_TRUE(ground.LoadMainCollision(Ground()));
    g_MapCollisionManager.MainSet()->Blocks().front().m_nId = 9;
    struct Case {
        const char* what;
        S_VECTOR4 from, to;
        int slide;
        int32_t stopAt;
        int32_t result;
        float xMin, xMax, zMin, zMax; // where the move ends
    } cases[] = {
        {"100 units of open ground", At(200, kTerrain, 150), At(200, kTerrain, 250), 1, 0, 0, 200, 200, 250, 250},
        {"stopped by the stop-at block", At(200, kTerrain, 150), At(350, kTerrain, 150), 1, 9, 9, 249.9f, 249.9f, 150, 150},
        {"without sliding", At(200, kTerrain, 150), At(350, kTerrain, 150), 0, 0, 9, 249.9f, 249.9f, 150, 150},
        {"one slide along the wall", At(200, kTerrain, 150), At(350, kTerrain, 250), 1, 0, 9, 249.9f, 249.9f, 240, 251},
        {"a second wall stops the slide", At(200, kTerrain, 300), At(350, kTerrain, 400), 1, 0, 9, 220, 230, 349.9f, 349.9f},
        {"no length", At(200, kTerrain, 150), At(200, kTerrain, 150), 1, 0, 0, 200, 200, 150, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CRecordingMover actor(5);
        S_VECTOR4 out = {};
        EXPECT_EQ(c.result, SlideMove(out, actor, c.from, c.to, c.slide, c.stopAt));
        EXPECT_GE(out.x, c.xMin - 1e-3f);
        EXPECT_LE(out.x, c.xMax + 1e-3f);
        EXPECT_GE(out.z, c.zMin - 1e-3f);
        EXPECT_LE(out.z, c.zMax + 1e-3f);
        EXPECT_FLOAT_EQ(kTerrain, out.y);
        EXPECT_EQ(8, actor.m_nGroundLayer);
    }
}

// A move of 100 units is swept five times (remaining 102, 79, 56, 33 and 10): four steps of 23
// and a last sweep of 10 units from 92 units on. The discs of radius 50 reach 75, 98, 121, 144
// and, only with that fifth sweep, 152 units past the start. A wall 151 units ahead therefore
// stops the move with its last sweep, one 153 units ahead does not, and the clear move ends
// exactly at its target.
TEST(GroundProbe, AHundredUnitMoveSweepsFiveTimesTheLastReachingTwoUnitsPastTheTarget)
{
    struct Case {
        float wallZ;
        int32_t result;
        float zMin, zMax;
    } cases[] = {
        {150.0f + 151.0f, 9, 250.5f, 251.5f},
        {150.0f + 153.0f, 0, 250.0f, 250.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wallZ);
        testing_support::CGroundFixture ground;
        ground.SetFlatTerrain(kTerrain, 128);
        S_COLLISION_PIECE_DESC walls;
        walls.nIndex = kTerrainPiece;
        walls.nDepth = 3;
        walls.extent = {512.0f, 200.0f, 512.0f};
        AddWall(walls, 100, c.wallZ, 300, c.wallZ);
        ASSERT_TRUE(ground.LoadMainCollision({walls}));
        g_MapCollisionManager.MainSet()->Blocks().front().m_nId = 9;
        CRecordingMover actor(5);
        S_VECTOR4 out = {};
        EXPECT_EQ(c.result, SlideMove(out, actor, At(200, kTerrain, 150), At(200, kTerrain, 250), 0, 0));
        EXPECT_FLOAT_EQ(200.0f, out.x);
        EXPECT_GE(out.z, c.zMin - 1e-3f);
        EXPECT_LE(out.z, c.zMax + 1e-3f);
    }
}

TEST(GroundProbe, AClosedGateStopsTheOwnPlayerAndTellsTheHudOnce)
{
    testing_support::CGroundFixture ground;
    ground.SetFlatTerrain(kTerrain, 128);
    ASSERT_TRUE(ground.LoadMainCollision(Ground()));
    CHudPanel hud;
    g_RootTask.AddChild(&hud);
    COwnPlayerWorld world;
    CRecordingMover own(5);
    world.ownId = 5;
    world.actors[5] = &own;
    struct Case {
        int flag;
        float x;
        size_t messages;
    } cases[] = {{0, 349.9f, 1}, {1, 425.0f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flag);
        SetGate500Flag(c.flag);
        hud.received.clear();
        S_VECTOR4 out = {};
        SlideMove(out, own, At(300 + 25, kTerrain, 150), At(425, kTerrain, 150), 0, 0);
        EXPECT_NEAR(c.x, out.x, 1e-3f);
        ASSERT_EQ(c.messages, hud.received.size());
        if (c.messages == 1) {
            EXPECT_EQ(3, hud.received[0].nKind);
            EXPECT_EQ(0x50076, hud.received[0].nSubId);
        }
    }
    // Another actor walks through the gate whatever the flag; the default callback is back.
    SetGate500Flag(0);
    CRecordingMover other(6);
    S_VECTOR4 out = {};
    SlideMove(out, other, At(325, kTerrain, 150), At(425, kTerrain, 150), 0, 0);
    EXPECT_NEAR(425.0f, out.x, 1e-3f);
    SetGate500Flag(1);
    g_RootTask.RemoveChild(&hud);
}

TEST(GroundProbe, RaisedStepsBackOffWallsAndWalkPathsSeeThem)
{
    testing_support::CGroundFixture ground;
    ground.SetFlatTerrain(kTerrain, 128);
    ASSERT_TRUE(ground.LoadMainCollision(Ground()));
    CRecordingMover actor(5);
    actor.m_nAllLayers = 0; // on the terrain: its walls are piece 8's
    // Open ground: the point is kept, raised.
    int32_t point[3] = {200000, 0, 200000};
    const int32_t from[3] = {150000, 10000, 200000};
    MoveRaisedStep(point, actor, from, 2000, -45);
    EXPECT_EQ(200000, point[0]);
    EXPECT_EQ(12000, point[1]);
    // Into the wall at x = 300, heading -45 (+x): backed off 25 units from the stop and slid.
    int32_t wall[3] = {320000, 0, 200000};
    const int32_t nearby[3] = {280000, 10000, 200000};
    MoveRaisedStep(wall, actor, nearby, 0, -45);
    EXPECT_LT(wall[0], 300000);
    EXPECT_GT(wall[0], 270000);
    EXPECT_EQ(200000, wall[2]);

    EXPECT_EQ(1, IsWalkPathBlocked(At(200, kTerrain, 150), At(280, kTerrain, 150), 8, 0));
    EXPECT_EQ(0, IsWalkPathBlocked(At(200, kTerrain, 150), At(240, kTerrain, 150), 8, 0));
}

}  // namespace CALYXO_TEST_FILE
