// The object collision registrations the object actors and carriers make through the placed
// objects' service: they reach the game's map collision manager.
#include "Client/Actor/Collision/CollisionManager.h"
#include "Client/Actor/Collision/MapCollision.h"
#include "Client/Actor/PlacedObjects.h"
#include "Support/CollisionQuads.h"
#include "Support/GroundFixture.h"

#include <gtest/gtest.h>

namespace CALYXO_TEST_FILE {

namespace {

class PlacedObjectsCollisionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tools::S_COLLISION_PIECE_DESC box;
        box.origin = {-5.0f, 0.0f, -5.0f};
        box.extent = {10.0f, 5.0f, 10.0f};
        testing_support::AddCollisionQuad(box, -5, -5, 5, 5, 5, 3, 3, false);
        m_Ground.Files()[kObjectCollisionFiles + 5] = tools::BuildCollisionMesh({box});
        m_Ground.Files()[kPlacedCollisionFiles + 6] = tools::BuildCollisionMesh({box});
        tools::S_COLLISION_PIECE_DESC floor;
        floor.extent = {100.0f, 10.0f, 100.0f};
        testing_support::AddCollisionQuad(floor, 0, 0, 100, 100, 0, 3, 1, false);
        m_Floor = floor;
    }

    testing_support::CGroundFixture m_Ground;
    tools::S_COLLISION_PIECE_DESC m_Floor;
    IPlacedObjects m_Objects;   // the service as installed with nothing above it
};

TEST_F(PlacedObjectsCollisionTest, ObjectShapesRegisterWithTheMapCollisionOnlyWhileAMapIsLoaded)
{
    EXPECT_FALSE(m_Objects.AddModelCollisionObject(100, 5, 0.0f, 30.0f, 0.0f, 30.0f)) << "no map";
    EXPECT_FALSE(m_Objects.AddCollisionObject(200, 6, 0.0f, 30.0f, 0.0f, 30.0f)) << "no map";
    ASSERT_TRUE(m_Ground.LoadMainCollision({m_Floor}));
    CMapCollision* set = g_MapCollisionManager.MainSet();
    ASSERT_NE(nullptr, set);
    const int32_t base = set->BlockCount();

    // An object model's shape replaces the id's earlier block.
    EXPECT_TRUE(m_Objects.AddModelCollisionObject(100, 5, 0.5f, 30.0f, 2.0f, 40.0f));
    EXPECT_TRUE(m_Objects.AddModelCollisionObject(100, 5, 0.5f, 60.0f, 2.0f, 40.0f));
    ASSERT_NE(nullptr, g_MapCollisionManager.ObjectBlock(100));
    EXPECT_FLOAT_EQ(60.0f, g_MapCollisionManager.ObjectBlock(100)->m_fX);
    EXPECT_EQ(base + 1, set->BlockCount());

    // A holder's shape registers once per id.
    EXPECT_TRUE(m_Objects.AddCollisionObject(200, 6, 0.0f, 10.0f, 0.0f, 10.0f));
    EXPECT_FALSE(m_Objects.AddCollisionObject(200, 6, 0.0f, 80.0f, 0.0f, 80.0f));
    EXPECT_FLOAT_EQ(10.0f, g_MapCollisionManager.ObjectBlock(200)->m_fX);
    EXPECT_EQ(base + 2, set->BlockCount());

    // Shapes without a collision file are refused.
    EXPECT_FALSE(m_Objects.AddModelCollisionObject(101, 6, 0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_FALSE(m_Objects.AddCollisionObject(201, 5, 0.0f, 0.0f, 0.0f, 0.0f));

    EXPECT_TRUE(m_Objects.RemoveCollisionObject(200));
    EXPECT_FALSE(m_Objects.RemoveCollisionObject(200));
    EXPECT_TRUE(m_Objects.RemoveCollisionObject(100));
    EXPECT_EQ(base, set->BlockCount());
}

} // namespace

}  // namespace CALYXO_TEST_FILE
