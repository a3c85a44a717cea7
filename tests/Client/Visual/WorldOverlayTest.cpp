// The world overlay: projection, the drift and rise of combat texts, the emblem icon, and one
// frame over a fake world (anchors, ageing without a camera, the name rectangles).
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "Client/3D_Engine/Scene/EngineMath.h"
#include "Client/Data/UserOptions.h"
#include "Client/Base/GameClock.h"
#include "Client/UI/Draw/UIRenderer.h"
#include "Client/Visual/Overlay/FloatingTexts.h"
#include "Client/Visual/Overlay/WorldOverlay.h"

namespace CALYXO_TEST_FILE {

namespace {

// A camera at (0, 0, 10) looking down the negative z axis, 90 degrees high, square.
S_OVERLAY_CAMERA TestCamera()
{
    // With 90 degrees of view the visible half height equals the distance from the eye. At z = 0,
    // ten units away, the picture runs from -10 to 10 on both axes, and the expected pixels below
    // rest on that.
    S_OVERLAY_CAMERA camera;
    camera.vEye = {0.0f, 0.0f, 10.0f, 1.0f};
    const S_VECTOR4 target = {0.0f, 0.0f, 0.0f, 1.0f}, up = {0.0f, 1.0f, 0.0f, 0.0f};
    qel2::MatrixLookAtRH(&camera.mView, camera.vEye, target, up);
    qel2::MatrixPerspectiveFovRH(&camera.mProjection, 3.14159265f / 2.0f, 1.0f, 1.0f, 1000.0f);
    return camera;
}

// The square camera is stretched over 800 by 600, so each half axis of the picture is 400 pixels
// wide and 300 high, with y growing downwards. The point (-5, -5, 0) lies half way to the lower
// left: 400 - 200 = 200 and 300 + 150 = 450.
TEST(ProjectToScreen, MapsPointsInFrontAndRefusesThoseBehind)
{
    const S_OVERLAY_CAMERA camera = TestCamera();
    struct {
        const char* name;
        S_VECTOR4 point;
        bool projects;
        float x, y;
    } const cases[] = {
        {"centre", {0.0f, 0.0f, 0.0f, 1.0f}, true, 400.0f, 300.0f},
        {"upper right edge", {10.0f, 10.0f, 0.0f, 1.0f}, true, 800.0f, 0.0f},
        {"lower left half way", {-5.0f, -5.0f, 0.0f, 1.0f}, true, 200.0f, 450.0f},
        {"behind the camera", {0.0f, 0.0f, 20.0f, 1.0f}, false, 0.0f, 0.0f},
        {"in the eye's plane", {3.0f, 0.0f, 10.0f, 1.0f}, false, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        S_VECTOR4 out = {};
        ASSERT_EQ(ProjectToScreen(out, c.point, camera.mView, camera.mProjection, 800, 600), c.projects) << c.name;
        // A refused point has no position to compare; the zeros in its row are fillers.
        if (!c.projects)
            continue;
        EXPECT_NEAR(out.x, c.x, 0.01f) << c.name;
        EXPECT_NEAR(out.y, c.y, 0.01f) << c.name;
        EXPECT_GT(out.z, 0.0f) << c.name;
        EXPECT_LT(out.z, 1.0f) << c.name;
    }
}

// The first argument is the life left, running from 1 down to 0. A drift covers 12.5 units by
// 0.75, 25 by 0.5 and 30 by 0.25: half the life at 50 units per unit of life, then the rest at 20.
// Direction 3 at 0.25 thus gives 100 + 30 * 0.5 = 115. The expected alpha is the colour factor
// times 255 cut to a whole number, 0.5 giving 127, and -1 where the factor is 1.
TEST(WorldOverlayMotion, DriftAndRiseByAge)
{
    struct {
        const char* name;
        S_TEXT_MOTION m;
        float x, y, scale, factor;
        int32_t alpha;
    } const cases[] = {
        // Direction 3 is (0.5, -0.866).
        {"drift at 0.75", ComputeDrift(0.75f, 100.0f, 200.0f, 3), 106.25f, 189.175f, 1.0f, 1.0f, -1},
        {"drift at 0.25", ComputeDrift(0.25f, 100.0f, 200.0f, 3), 115.0f, 174.02f, 1.1f, 0.5f, 127},
        {"drift at 0.5", ComputeDrift(0.5f, 100.0f, 200.0f, 0), 87.5f, 178.35f, 1.2f, 1.0f, -1},
        {"drift at 1", ComputeDrift(1.0f, 100.0f, 200.0f, 3), 100.0f, 200.0f, 1.0f, 1.0f, -1},
        {"rising at 0.75", ComputeRising(0.75f, 100.0f, 200.0f, false), 100.0f, 200.0f, 1.2f, 0.5f, 127},
        {"rising at 0.25", ComputeRising(0.25f, 100.0f, 200.0f, false), 100.0f, 187.5f, 1.0f, 0.5f, 127},
        {"large rising at 0.75", ComputeRising(0.75f, 100.0f, 200.0f, true), 100.0f, 200.0f, 3.0f, 0.5f, 127},
        {"large rising at 0.25", ComputeRising(0.25f, 100.0f, 200.0f, true), 100.0f, 187.5f, 2.0f, 0.5f, 127},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(c.m.fX, c.x, 0.01f) << c.name;
        EXPECT_NEAR(c.m.fY, c.y, 0.01f) << c.name;
        EXPECT_NEAR(c.m.fScale, c.scale, 1e-4f) << c.name;
        EXPECT_NEAR(c.m.fColourFactor, c.factor, 1e-4f) << c.name;
        EXPECT_EQ(c.m.nAlpha, c.alpha) << c.name;
    }
    // Twenty-five units in the first half second, at most thirty-five before it vanishes.
    const S_TEXT_MOTION last = ComputeDrift(0.0f, 0.0f, 0.0f, 1);
    // No life is left here, and the start is the origin, so the length of the result is the whole
    // distance drifted: 25 + 0.5 * 20 = 35.
    EXPECT_NEAR(std::sqrt(last.fX * last.fX + last.fY * last.fY), 35.0f, 0.01f);
}

// Stands in for the game behind the overlay, so that a test sets up a frame by changing plain
// fields. An id without an entry in the map is refused, and the map hands out ids in ascending
// order.
class CFakeOverlayWorld : public IOverlayWorld {
public:
    bool IsReady() override { return ready; }
    bool GetCamera(int32_t slot, S_OVERLAY_CAMERA& c) override
    {
        // Slot 0 is the one slot with a camera, so a test can provoke a failed lookup either by
        // another slot or by clearing hasCamera.
        if (slot != 0 || !hasCamera)
            return false;
        c = TestCamera();
        return true;
    }
    void GetActorIds(std::vector<int32_t>& ids) override
    {
        ids.clear();
        for (const auto& e : characters)
            ids.push_back(e.first);
    }
    bool GetCharacter(int32_t id, S_OVERLAY_CHARACTER& out) override
    {
        auto it = characters.find(id);
        if (it == characters.end())
            return false;
        out = it->second;
        return true;
    }
    bool GetNamedObject(int32_t, S_OVERLAY_OBJECT&) override { return false; }
    bool IsSideBattle() override { return sideBattle; }
    // Three outcomes for the icon test: clan 5 has an emblem with an icon, clan 6 has a number
    // beyond the icons, and other clans have none.
    int32_t GetClanEmblem(int32_t clanId) override { return clanId == 5 ? 3 : clanId == 6 ? 26 : -1; }
    void DrawFrameCounter() override { ++counterDraws; }

    bool ready = true;
    bool hasCamera = true;
    bool sideBattle = false;
    std::map<int32_t, S_OVERLAY_CHARACTER> characters;
    int counterDraws = 0;
};

// Takes the renderer's output in place of a device, so the overlay can draw a whole frame without
// a window.
class CNullRecorder : public IUIDrawRecorder {
public:
    void OnQuad(const S_UI_QUAD&) override { ++quads; }
    void OnTriangle(const float (&)[6], const CColor32 (&)[3]) override {}
    void OnScissor(bool, const S_UI_CLIP_RECT&) override {}
    int quads = 0;
};

// Builds a character that passes the overlay's visibility checks: it has a model and full alpha.
// Tests then spoil one property at a time.
S_OVERLAY_CHARACTER Character(float x, float y, float z, int32_t type)
{
    S_OVERLAY_CHARACTER c;
    c.nHasModel = 1;
    c.fAlpha = 1.0f;
    c.vLabelPoint = {x, y, z, 1.0f};
    c.nModelType = type;
    c.pszName = L"Ayla";
    return c;
}

class CWorldOverlayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The options and the recorder are global, so both are put aside here and restored in
        // TearDown; otherwise the renderer would keep a pointer to a recorder that dies with the
        // fixture.
        std::memcpy(m_anSaved, g_UserOptions.OptionBytes, sizeof m_anSaved);
        m_pOldRecorder = g_UIRenderer.SetRecorder(&m_Recorder);
        g_UIRenderer.SetScreenSize(800, 600);
        // Each DrawFrame call in these tests therefore ages the texts by a quarter second.
        g_afFrameDelta[0] = 0.25f;
    }
    void TearDown() override
    {
        g_UIRenderer.SetRecorder(m_pOldRecorder);
        std::memcpy(g_UserOptions.OptionBytes, m_anSaved, sizeof m_anSaved);
    }

    CFakeOverlayWorld m_World;
    CFloatingTexts m_Texts;
    // The overlay works on the two members above it, so they must stay declared first: they are
    // then built before it and destroyed after it.
    CGameWorldOverlay m_Overlay{&m_World, m_Texts};
    CNullRecorder m_Recorder;
    IUIDrawRecorder* m_pOldRecorder = nullptr;
    uint8_t m_anSaved[sizeof g_UserOptions.OptionBytes];
};

// Elapsed time gathers over the frames that cannot be drawn, three of them here, for 0.75 seconds,
// and a drawn frame sets it back to zero. The result of DrawFrame does not tell the cases apart by
// itself: it is 1 without a player as well as after a drawn frame, and 0 when the camera is
// refused.
TEST_F(CWorldOverlayTest, WithoutPlayerOrCameraTheTextsStillAge)
{
    m_World.ready = false;
    EXPECT_EQ(m_Overlay.DrawFrame(0), 1);
    EXPECT_FLOAT_EQ(m_Texts.GetElapsed(), 0.25f);
    m_World.ready = true;
    m_World.hasCamera = false;
    EXPECT_EQ(m_Overlay.DrawFrame(0), 0);
    EXPECT_EQ(m_Overlay.DrawFrame(7), 0);
    EXPECT_FLOAT_EQ(m_Texts.GetElapsed(), 0.75f);
    EXPECT_EQ(m_World.counterDraws, 0);
    m_World.hasCamera = true;
    EXPECT_EQ(m_Overlay.DrawFrame(0), 1);
    EXPECT_FLOAT_EQ(m_Texts.GetElapsed(), 0.0f);
    EXPECT_EQ(m_World.counterDraws, 1) << "the frame counter is drawn last on a drawn frame";
}

TEST_F(CWorldOverlayTest, CharactersGetAnchorsAndOnlyNamedTypesGetNameRectangles)
{
    // The label point is pulled 40 units towards the eye: from z = -50 to z = -10.
    m_World.characters[11] = Character(0.0f, 0.0f, -50.0f, 0);
    m_World.characters[12] = Character(5.0f, 0.0f, -50.0f, 2);
    m_World.characters[12].nRaise = 1;
    S_OVERLAY_CHARACTER faded = Character(-5.0f, 0.0f, -50.0f, 2);
    faded.fAlpha = 0.0f;
    m_World.characters[13] = faded;
    // The point must lie far enough behind the eye at z = 10 that the pull of 40 does not carry it
    // through: 60 - 40 = 20 is still behind.
    S_OVERLAY_CHARACTER behind = Character(0.0f, 0.0f, 60.0f, 2);
    m_World.characters[14] = behind;
    ASSERT_EQ(m_Overlay.DrawFrame(0), 1);

    const S_TEXT_ANCHOR* plain = m_Texts.FindAnchor(11);
    ASSERT_NE(plain, nullptr);
    EXPECT_NEAR(plain->fCentreX, 400.0f, 0.05f);
    EXPECT_NEAR(plain->fY, 300.0f, 0.05f);
    EXPECT_FLOAT_EQ(plain->fLeftX, plain->fCentreX) << "no name: the left edge is the centre";
    // The tested point is ten pixels above the anchor, where a name would stand, so a miss shows
    // that type 0 left no rectangle there.
    EXPECT_FALSE(m_Texts.HitTestName(400, 290, 11));

    const S_TEXT_ANCHOR* named = m_Texts.FindAnchor(12);
    ASSERT_NE(named, nullptr);
    EXPECT_LT(named->fY, 300.0f - 29.0f) << "a raised label stands higher";
    // The name's rectangle lies above the anchor's y, hence the step of seven pixels up.
    EXPECT_TRUE(m_Texts.HitTestName(static_cast<int32_t>(named->fCentreX), static_cast<int32_t>(named->fY) - 7, 12));

    EXPECT_EQ(m_Texts.FindAnchor(13), nullptr) << "a faded-out model gets no anchor";
    EXPECT_EQ(m_Texts.FindAnchor(14), nullptr) << "behind the camera";
}

// A line is matched to its speaker's anchor by actor id. Actor 99 is not in the world and gets no
// anchor, so its line stays out of the draw list.
TEST_F(CWorldOverlayTest, BalloonsAgeAtTheirActorsAnchor)
{
    g_UserOptions.OptionBytes[20] = 1;
    g_UserOptions.OptionBytes[29] = 5;
    m_World.characters[11] = Character(0.0f, 0.0f, -50.0f, 0);
    m_Texts.AddChatLine(11, L"Over here!", 3, 0);
    m_Texts.AddChatLine(99, L"nobody", 3, 0);
    ASSERT_EQ(m_Overlay.DrawFrame(0), 1);
    ASSERT_EQ(m_Texts.GetDrawList().size(), 1u);
    const S_FLOATING_TEXT* e = m_Texts.GetDrawList()[0];
    EXPECT_EQ(e->nActorId, 11);
    EXPECT_FLOAT_EQ(e->fLife, 5.0f) << "the frame it came in takes nothing";
    EXPECT_EQ(e->pAnchor, m_Texts.FindAnchor(11));
    ASSERT_EQ(m_Overlay.DrawFrame(0), 1);
    // Still one entry after a second frame, so the list is not added to from frame to frame. The
    // entry is fetched again for that reason, as the list may have been filled anew.
    ASSERT_EQ(m_Texts.GetDrawList().size(), 1u);
    EXPECT_FLOAT_EQ(m_Texts.GetDrawList()[0]->fLife, 4.75f);
}

// The rows fix the order of precedence: the option first, then the side in a side battle, then a
// player's clan emblem, then the status. The numbers follow from a base: side 1 gives 2058 + 1,
// emblem 3 gives 1944 + 3, status 2 gives 1062 + 2. Emblem 26 has no icon, so clan 6 falls through
// to status 3 and 1065. Status 5 is out of range and gives 0.
TEST_F(CWorldOverlayTest, EmblemIconChoice)
{
    struct {
        const char* name;
        uint8_t option;
        bool sideBattle;
        int32_t side, player, clan, status;
        int32_t icon;
    } const cases[] = {
        {"option off", 0, true, 1, 1, 5, 2, 0},
        {"side 1", 1, true, 1, 1, 5, 2, 2059},
        {"side 2", 1, true, 2, 1, 5, 2, 2060},
        {"side code outside a side battle", 1, false, 1, 1, 5, 2, 1947},
        {"clan emblem", 1, false, 0, 1, 5, 0, 1947},
        {"emblem past the icons", 1, false, 0, 1, 6, 3, 1065},
        {"clan of a non-player", 1, false, 0, 0, 5, 0, 0},
        {"unknown clan", 1, false, 0, 1, 9, 4, 1066},
        {"status 2", 1, false, 0, 0, 0, 2, 1064},
        {"status 5", 1, false, 0, 0, 0, 5, 0},
    };
    for (const auto& c : cases) {
        g_UserOptions.OptionBytes[42] = c.option;
        m_World.sideBattle = c.sideBattle;
        // A fresh character for each row keeps values of the row before from leaking in.
        S_OVERLAY_CHARACTER ch;
        ch.nSideCode = c.side;
        ch.nPlayerCharacter = c.player;
        ch.nClanId = c.clan;
        ch.nStatusCode = c.status;
        EXPECT_EQ(m_Overlay.GetNameIcon(ch), c.icon) << c.name;
    }
}

// The caller owns the overlay the factory returns and must delete it.
TEST(WorldOverlayFactory, MakesTheGameOverlayWithItsFlags)
{
    CWorldOverlay* overlay = CreateWorldOverlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->IsVisible());
    delete overlay;
}

} // namespace

}  // namespace CALYXO_TEST_FILE
