// Screen picking: which category wins under a screen point, and how a ground hit is placed.
#include <gtest/gtest.h>

#include <vector>

#include "Client/Render/GraphicsTask.h"
#include "Client/Render/Passes/SceneRenderTask.h"

namespace CALYXO_TEST_FILE {

namespace {

class FakePicking : public IScreenPicking {
public:
    bool GetPickingRay(int32_t slot, int32_t, int32_t, S_VECTOR4& eye, S_VECTOR4& direction) override
    {
        m_nRaySlot = slot;
        eye = {0.0f, 0.0f, 0.0f, 1.0f};
        direction = {0.0f, 0.0f, 1.0f, 0.0f};
        return m_bCamera;
    }
    // Category 3 reports no tester, so a full mask of 0x1F also covers a category that cannot be
    // tried.
    bool HasTester(int32_t category) override { return category != 3; }
    void Test(int32_t category, const S_VECTOR4&, const S_VECTOR4&, S_SCREEN_PICK_HIT& hit) override
    {
        m_Tested.push_back(category);
        hit = m_aHits[category];
    }
    bool GetGroundHeight(const S_VECTOR4& point, float& height, S_VECTOR4& normal) override
    {
        m_vGroundAt = point;
        height = m_fGround;
        normal = m_vGroundNormal;
        return true;
    }

    bool m_bCamera = true;
    int32_t m_nRaySlot = -1;
    S_SCREEN_PICK_HIT m_aHits[5];
    std::vector<int32_t> m_Tested;
    S_VECTOR4 m_vGroundAt = {};
    float m_fGround = 3.9f;
    S_VECTOR4 m_vGroundNormal = {0.0f, 2.0f, 0.0f, 0.0f};
};

S_SCREEN_PICK_HIT Hit(int32_t id, float x, float y, float z)
{
    S_SCREEN_PICK_HIT hit;
    hit.bHit = true;
    hit.nId = id;
    hit.vPosition = {x, y, z, 1.0f};
    hit.vNormal = {0.0f, 1.0f, 0.0f, 0.0f};
    return hit;
}

class ScreenPickingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The camera slot lives in a global task that outlasts the test, so it is saved here and
        // put back in TearDown.
        m_nSlot = g_SceneRenderTask.GetCameraSlot();
        g_SceneRenderTask.SetCameraSlot(6);
        g_GraphicsTask.SetScreenPicking(&m_Picking);
    }
    void TearDown() override
    {
        // The global task holds a pointer to a fixture member, so it must be cleared before the
        // fixture is destroyed.
        g_GraphicsTask.SetScreenPicking(nullptr);
        g_SceneRenderTask.SetCameraSlot(m_nSlot);
    }
    S_PICK_RESULT Pick(uint32_t mask)
    {
        S_PICK_RESULT out;
        g_GraphicsTask.PickAtScreenPoint(10, 20, out, mask);
        return out;
    }

    FakePicking m_Picking;
    int m_nSlot = 7;
};

TEST_F(ScreenPickingTest, NothingAskedOrNoCameraGivesKindFiveWithAnUpwardNormal)
{
    const struct {
        const char* pszWhat;
        uint32_t nMask;
        int nSlot;
        bool bCamera;
    } cases[] = {{"mask 0", 0, 6, true}, {"slot 7", 0x1F, 7, true}, {"no camera", 0x1F, 6, false}};
    // A hit is ready in category 0, so a pick that wrongly went on to testing would not come back
    // as nothing.
    m_Picking.m_aHits[0] = Hit(4, 1.0f, 2.0f, 3.0f);
    for (const auto& c : cases) {
        g_SceneRenderTask.SetCameraSlot(c.nSlot);
        m_Picking.m_bCamera = c.bCamera;
        m_Picking.m_Tested.clear();
        const S_PICK_RESULT out = Pick(c.nMask);
        EXPECT_EQ(PICK_NOTHING, out.nKind) << c.pszWhat;
        EXPECT_EQ(0, out.nId) << c.pszWhat;
        EXPECT_EQ(0.0f, out.fNx);
        EXPECT_EQ(1.0f, out.fNy);
        EXPECT_EQ(0.0f, out.fNz);
        EXPECT_TRUE(m_Picking.m_Tested.empty()) << c.pszWhat;
    }
}

TEST_F(ScreenPickingTest, TheNearestHitWinsAndALaterCategoryWinsATie)
{
    // The eye is at the origin, so categories 0 and 2 are both 100 away and category 4 is 300
    // away. Mask 0x1F therefore ties and gives 22, while 0x13 leaves out category 2 and gives 11.
    m_Picking.m_aHits[0] = Hit(11, 0.0f, 0.0f, 100.0f);
    m_Picking.m_aHits[1] = Hit(99, 0.0f, 0.0f, 1.0f); // category 1 is never tried
    m_Picking.m_aHits[2] = Hit(22, 0.0f, 100.0f, 0.0f);
    m_Picking.m_aHits[4] = Hit(44, 0.0f, 0.0f, 300.0f);
    const struct {
        uint32_t nMask;
        int32_t nKind;
        int32_t nId;
    } cases[] = {{0x1F, PICK_FIELD_OBJECTS, 22}, {0x01, PICK_ACTORS, 11}, {0x13, PICK_ACTORS, 11}, {0x02, PICK_NOTHING, 0}};
    for (const auto& c : cases) {
        m_Picking.m_Tested.clear();
        const S_PICK_RESULT out = Pick(c.nMask);
        EXPECT_EQ(c.nKind, out.nKind) << c.nMask;
        EXPECT_EQ(c.nId, out.nId) << c.nMask;
        for (int32_t category : m_Picking.m_Tested)
            EXPECT_NE(1, category);
    }
    EXPECT_EQ(6, m_Picking.m_nRaySlot);
}

TEST_F(ScreenPickingTest, AGroundHitIsLiftedAlongItsNormalAndTakesTheGroundBelow)
{
    m_Picking.m_aHits[4] = Hit(0, 10.7f, 0.0f, 20.2f);
    S_PICK_RESULT out = Pick(1u << PICK_GROUND);
    EXPECT_EQ(PICK_GROUND, out.nKind);
    // The hit lies at y 0 with normal (0, 1, 0), so a query at 50 shows a lift of 50 units.
    EXPECT_FLOAT_EQ(50.0f, m_Picking.m_vGroundAt.y);
    EXPECT_EQ(10, out.nX);
    // The height comes from the ground query, not the hit: 3.9 loses its fraction and becomes 3.
    EXPECT_EQ(3, out.nY);
    EXPECT_EQ(20, out.nZ);
    // The ground normal has length 2 and comes back with length 1.
    EXPECT_FLOAT_EQ(1.0f, out.fNy);
    // A vanishing ground normal reads as straight up.
    m_Picking.m_vGroundNormal = {0.001f, 0.0f, -0.001f, 0.0f};
    out = Pick(1u << PICK_GROUND);
    // This normal is only about 0.0014 long; plain normalising would give about 0.71 here instead
    // of 0.
    EXPECT_EQ(0.0f, out.fNx);
    EXPECT_EQ(1.0f, out.fNy);
    EXPECT_EQ(0.0f, out.fNz);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
