// Ground decals and the placement-marker instances on a real effect-command task: command 50's
// handle written back into the message, serial handles that a stale sender cannot misuse, the
// decal's matrix from its sizes and turn, and the hooks that end decals and markers.
#include "EffectFamilyFixture.h"

#include "Client/Base/EffectCommandBuilders.h"

#include <gtest/gtest.h>

#include <cmath>

namespace CALYXO_TEST_FILE {

using namespace effect_test;

namespace {

// Starts the task with the definitions for both the markers and the decals. The tests count on two
// unpooled instances being there before the first decal.
class Decals : public ActorFamilyTest {
protected:
    void SetUp() override { StartTask({CStateAndGroundEffects::kPointMarkerDefinition, CDecalFamily::kDecalDefinition}); }

    // Command 50 sent at once: the handle it writes back, or 0.
    TaskPayloadWord Show(float sizeX, float sizeZ, float x, float y, float z, int32_t turn)
    {
        // The message carries the addresses of these two local arrays, so it must be handled
        // before Show returns. It is passed straight to HandleMessage and not posted.
        const float size[2] = {sizeX, sizeZ};
        const float position[3] = {x, y, z};
        S_TASK_MESSAGE msg(kTaskEffectCommands, TASK_KIND_DATA, 50, 1, reinterpret_cast<TaskPayloadWord>(size),
                           reinterpret_cast<TaskPayloadWord>(position), turn);
        m_Task.HandleMessage(msg);
        // The parameter that was sent as 1 comes back holding the handle, which is why the message
        // needs a name and cannot be a temporary.
        return msg.anParam[0];
    }
    void Remove(TaskPayloadWord handle)
    {
        // A 0 in the first parameter asks for removal, where Show sends 1; the handle follows in
        // the second.
        m_Task.HandleMessage(S_TASK_MESSAGE(kTaskEffectCommands, TASK_KIND_DATA, 50, 0, handle));
    }
    CDecalFamily& Family() { return m_Families.GetDecals(); }
};

TEST_F(Decals, AHandleComesBackAndRemovesItsDecalOnce)
{
    const TaskPayloadWord handle = Show(100.0f, 40.0f, 10.0f, 0.0f, 20.0f, 45);
    ASSERT_NE(0, handle);
    // Two instances stood before, so one decal makes three.
    EXPECT_EQ(3u, m_Task.GetUnpooledCount());
    ASSERT_EQ(1u, Family().GetDecals().size());
    EXPECT_EQ(1, Family().GetDecals().begin()->second->m_nVisible);
    Remove(handle);
    EXPECT_EQ(2u, m_Task.GetUnpooledCount());
    EXPECT_TRUE(Family().GetDecals().empty());
    // The handle is used up, so a second removal finds nothing and the count stays at two.
    Remove(handle);
    EXPECT_EQ(2u, m_Task.GetUnpooledCount());
}

TEST_F(Decals, AStaleHandleRemovesNoOtherDecal)
{
    const TaskPayloadWord first = Show(10.0f, 10.0f, 0.0f, 0.0f, 0.0f, 0);
    Remove(first);
    // The freed instance's memory may well hold the next decal; its handle does not.
    const TaskPayloadWord second = Show(10.0f, 10.0f, 0.0f, 0.0f, 0.0f, 0);
    ASSERT_NE(0, second);
    EXPECT_NE(first, second);
    // If handles were addresses, this could remove the second decal by mistake; the first handle
    // has to miss.
    Remove(first);
    EXPECT_EQ(1u, Family().GetDecals().size());
    Remove(second);
    EXPECT_TRUE(Family().GetDecals().empty());
}

TEST_F(Decals, WithoutItsBlocksOrItsDefinitionNoDecalIsMade)
{
    // Asks for a decal with neither a size block nor a position block; the first parameter must
    // come back as 0.
    S_TASK_MESSAGE noBlocks(kTaskEffectCommands, TASK_KIND_DATA, 50, 1, 0, 0, 0);
    m_Task.HandleMessage(noBlocks);
    EXPECT_EQ(0, noBlocks.anParam[0]);
    // The effect file's id is the definition number with 0x05000000 set, so the definition is
    // there but its file is not.
    m_Graphics.missingFiles.insert(0x05000000u | CDecalFamily::kDecalDefinition);
    EXPECT_EQ(0, Show(10.0f, 10.0f, 0.0f, 0.0f, 0.0f, 0));
    EXPECT_TRUE(Family().GetDecals().empty());
    EXPECT_EQ(2u, m_Task.GetUnpooledCount());
}

TEST_F(Decals, TheMatrixScalesHalfTheSizesTurnsAboutYAndStandsAtThePosition)
{
    const struct {
        const char* pWhat;
        float fSizeX, fSizeZ;
        int8_t nTurn;
        float afRow0[3], afRow2[3];
    } kCases[] = {
        {"no turn", 100.0f, 40.0f, 0, {50.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 20.0f}},
        {"turn 45 is -90 degrees", 100.0f, 40.0f, 45, {0.0f, 0.0f, 50.0f}, {-20.0f, 0.0f, 0.0f}},
        {"turn -45 is 90 degrees", 100.0f, 40.0f, -45, {0.0f, 0.0f, -50.0f}, {20.0f, 0.0f, 0.0f}},
        {"turn 90 is half a circle", 10.0f, 10.0f, 90, {-5.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -5.0f}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.pWhat);
        const S_MATRIX44 m = CDecalFamily::DecalMatrix(c.fSizeX, c.fSizeZ, {1.0f, 2.0f, 3.0f, 1.0f}, c.nTurn);
        for (int k = 0; k < 3; ++k) {
            // Sizes 100 by 40 give half sizes 50 and 20, and one turn step is two degrees. Turn 45
            // therefore moves row 0 from (50, 0, 0) to (0, 0, 50) and row 2 from (0, 0, 20) to
            // (-20, 0, 0). The tolerance covers the rounding of sine and cosine.
            EXPECT_NEAR(c.afRow0[k], m.m[0][k], 1e-4f) << k;
            EXPECT_NEAR(c.afRow2[k], m.m[2][k], 1e-4f) << k;
        }
        // The vertical scale is 200 in every case, whatever the two sizes are.
        EXPECT_FLOAT_EQ(200.0f, m.m[1][1]);
        EXPECT_FLOAT_EQ(0.0f, m.m[1][0]);
        EXPECT_FLOAT_EQ(0.0f, m.m[1][2]);
        // Row 3 holds the position unchanged; neither the scale nor the turn may reach it.
        EXPECT_FLOAT_EQ(1.0f, m.m[3][0]);
        EXPECT_FLOAT_EQ(2.0f, m.m[3][1]);
        EXPECT_FLOAT_EQ(3.0f, m.m[3][2]);
        EXPECT_FLOAT_EQ(1.0f, m.m[3][3]);
    }
}

TEST_F(Decals, CommandTwentyFiveEndsTheDecalsAndKeepsTheMarkers)
{
    Show(10.0f, 10.0f, 0.0f, 0.0f, 0.0f, 0);
    Show(20.0f, 10.0f, 5.0f, 0.0f, 0.0f, 3);
    // Two decals on top of the two instances already there.
    ASSERT_EQ(4u, m_Task.GetUnpooledCount());
    m_Task.HandleMessage(S_TASK_MESSAGE(kTaskEffectCommands, TASK_KIND_DATA, 25));
    EXPECT_TRUE(Family().GetDecals().empty());
    EXPECT_EQ(2u, m_Task.GetUnpooledCount());
    // A new reset ends the placement markers and makes them afresh.
    ASSERT_EQ(1, m_Task.Reset());
    EXPECT_EQ(2u, m_Task.GetUnpooledCount());
}

} // namespace

}  // namespace CALYXO_TEST_FILE
