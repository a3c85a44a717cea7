// What the ground probe hands to the actor it places: the area bytes of the terrain's coarse
// block under it and the gate surfaces of the chosen ground, as begin, repeat and end events.
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/MobileActor/GroundProbe.h"
#include "Client/Data/Resources/CurrentTerrain.h"
#include "Client/Data/Resources/TypedResources.h"
#include "Support/CollisionQuads.h"
#include "Support/GroundFixture.h"

namespace CALYXO_TEST_FILE {

namespace {

constexpr float kTerrain = 10.0f;

class CEventLog : public CMobileActor {
public:
    CEventLog() : CMobileActor(4, 9) {}
    void OnEventBegin(int32_t code, const S_COLLISION_TRIANGLE*, float) override { Log("B", code); }
    void OnEventEnd(int32_t code) override { Log("E", code); }
    void OnEventRepeat(int32_t code, const S_COLLISION_TRIANGLE*, float) override { Log("R", code); }
    void Log(const char* kind, int32_t code)
    {
        char text[32];
        std::snprintf(text, sizeof(text), "%s%X", kind, static_cast<uint32_t>(code));
        events.push_back(text);
    }
    std::vector<std::string> events;
};

// A flat terrain of 512 x 512 units whose 64-unit coarse blocks all hold the area bytes
// (7, 0, 0, 0), but the one over x 384..448, z 128..192 holds (7, 9, 0, 0), which also carries a
// gate of surface 500 over x 400..450, z 100..200 on the terrain's collision piece. The last
// block (x and z 448..512) ends the resource two bytes in: too short to hold area bytes.
class GroundHandOverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tools::S_TCF_DESC d;
        d.nRows = d.nColumns = 128;
        d.heights.assign(129 * 129, static_cast<int32_t>(kTerrain * 1000.0f));
        d.flags.assign(128 * 128, 0);
        d.nCoarseRows = d.nCoarseColumns = 8;
        d.coarseBlocks.assign(64, tools::Bytes{7, 0, 0, 0});
        d.coarseBlocks[6 * 8 + 2] = tools::Bytes{7, 9, 0, 0};
        d.coarseBlocks[7 * 8 + 7] = tools::Bytes{5, 5};
        m_Ground.Files()[kTcfGroup + 2] = tools::BuildTcf(d);
        g_CurrentMapNumbers.nTcfNumber = 2;

        tools::S_COLLISION_PIECE_DESC gate;
        gate.nIndex = kTerrainPiece;
        gate.nDepth = 3;
        gate.extent = {512.0f, 200.0f, 512.0f};
        testing_support::AddCollisionQuad(gate, 400, 100, 450, 200, kTerrain, 2, kGate500Surface, true);
        ASSERT_TRUE(m_Ground.LoadMainCollision({gate}));
    }
    void Place(float x, float z)
    {
        m_Actor.m_Position = {static_cast<int32_t>(x * 1000.0f), static_cast<int32_t>(kTerrain * 1000.0f),
                              static_cast<int32_t>(z * 1000.0f)};
        m_Actor.events.clear();
        m_Actor.SnapToGround();
    }

    testing_support::CGroundFixture m_Ground;
    CEventLog m_Actor;
};

TEST_F(GroundHandOverTest, SnappingOntoAGateInAMarkedBlockBeginsAreaAndGateEventsAndLeavingEndsThem)
{
    Place(425.0f, 150.0f);
    EXPECT_EQ((std::vector<std::string>{"B80000007", "B80000109", "B1F4"}), m_Actor.events);
    EXPECT_EQ(9, m_Actor.m_anAreaCodes[1]);

    Place(430.0f, 160.0f);
    EXPECT_EQ((std::vector<std::string>{"R80000007", "R80000109", "R1F4"}), m_Actor.events);

    Place(200.0f, 50.0f);
    EXPECT_EQ((std::vector<std::string>{"R80000007", "E80000109", "E1F4"}), m_Actor.events);
}

TEST_F(GroundHandOverTest, ABlockTooShortForAreaBytesLeavesTheActorsBytesAlone)
{
    Place(200.0f, 50.0f);
    Place(470.0f, 470.0f);
    EXPECT_TRUE(m_Actor.events.empty());
    EXPECT_EQ(7, m_Actor.m_anAreaCodes[0]);
    uint8_t bytes[4] = {};
    EXPECT_FALSE(GetCurrentTerrainAreaBytes(470000, 470000, bytes));
    EXPECT_TRUE(GetCurrentTerrainAreaBytes(200000, 50000, bytes));
}

TEST_F(GroundHandOverTest, ASlidingMoveHandsOverTheCellItStartsIn)
{
    Place(200.0f, 50.0f);
    m_Actor.events.clear();
    m_Actor.m_Position = {425000, 10000, 150000};
    S_VECTOR4 out = {};
    SlideMove(out, m_Actor, {425.0f, 10.0f, 150.0f, 1.0f}, {426.0f, 10.0f, 150.0f, 1.0f}, 1, 0);
    ASSERT_FALSE(m_Actor.events.empty());
    EXPECT_EQ("R80000007", m_Actor.events[0]);
    EXPECT_EQ("B80000109", m_Actor.events[1]);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
