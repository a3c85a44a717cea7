// The world overlay's view of the game's characters: the label point of a character's model and
// whether the name plate stands raised above it, and the icon beside the name that the match's
// sides, the clan's emblem and the character's status code choose.
#include "Client/App/Services/GameOverlayWorld.h"

#include "Client/Actor/Actor.h"
#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/ActorCamera.h"
#include "Client/Actor/ActorTask.h"
#include "Client/Actor/ActorWorld.h"
#include "Client/Actor/Looks/ActorLook.h"
#include "Client/Actor/Models/ActorModel.h"
#include "Client/Data/DataTableRegistry.h"
#include "Client/Data/UserOptions.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/Visual/Overlay/FloatingTexts.h"
#include "Client/Visual/Overlay/WorldOverlay.h"
#include "tools/DataWriters/Tables/DataTableWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

constexpr uint32_t kOther = 0x200u;   // another player's character
constexpr int kNameIconOption = 42;
constexpr uint32_t kClanTable = 0xC9179539u;
constexpr int32_t kClan = 5; // its emblem is number 3

class CSceneCamera : public IActorCamera {
public:
    CSceneCamera() { m_pPrevious = SetActorCamera(this); }
    ~CSceneCamera() override { SetActorCamera(m_pPrevious); }
    bool HasCamera() const override { return present; }
    bool present = true;

private:
    IActorCamera* m_pPrevious = nullptr;
};

// Another player in the game state's actor map with a model of the actor task.
class GameOverlayWorldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_pPreviousWorld = SetActorWorld(&g_GameStateTask);
        CActor* actor = g_GameStateTask.FindOrCreateActor(kOther);
        ASSERT_NE(nullptr, actor);
        ASSERT_EQ(2, actor->GetKind());
        auto* model = new CActorModel(static_cast<int32_t>(kOther), 2);
        model->SetLook(new CActorLook());
        model->m_vPosition = {10.0f, 20.0f, 30.0f, 1.0f};
        ASSERT_TRUE(g_ActorTask.InsertModel(model));
    }
    void TearDown() override
    {
        g_ActorTask.ReleaseAllModels();
        g_GameStateTask.RemoveActor(kOther);
        SetActorWorld(m_pPreviousWorld);
    }

    CSceneCamera m_Camera;

private:
    IActorWorld* m_pPreviousWorld = nullptr;
};

// Another player's model puts the label point 25 units over its top and asks for the raise, so
// that its balloons, numbers and icon stand over the name; without a camera the point is the
// plain one 150 units over the feet, with no raise.
TEST_F(GameOverlayWorldTest, AnotherPlayersLabelPointKeepsItsRaise)
{
    const struct Case {
        const char* name;
        bool camera;
        int32_t raise;
        float y;
    } cases[] = {{"with a camera", true, 1, 195.0f}, {"without a camera", false, 0, 170.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_Camera.present = c.camera;
        CGameOverlayWorld world;
        S_OVERLAY_CHARACTER out;
        ASSERT_TRUE(world.GetCharacter(static_cast<int32_t>(kOther), out));
        EXPECT_EQ(c.raise, out.nRaise);
        EXPECT_FLOAT_EQ(c.y, out.vLabelPoint.y);
    }
}

// The clan table: clan 5 has emblem 3.
bool LoadClanTable()
{
    tools::DataTableSpec clans;
    clans.rows.push_back({{kClan}, {tools::DataCell::MakeInt(3)}});
    std::string error;
    std::vector<uint8_t> table, master;
    return tools::WriteDataTable(clans, table, error) &&
           tools::WriteMasterTable({{kClanTable, table}}, master, error) &&
           g_DataTableRegistry.LoadMasterImage(master) == 1;
}

// The icon beside another player's name, from the character as the game keeps it: the sides of a
// battle in battle mode 2 first, then the clan's emblem, then the character's status code, which
// is its variant (2, 3 and 4 have an icon); none while the name-icon option is off.
TEST_F(GameOverlayWorldTest, TheNameIconFollowsTheBattleSideTheClanEmblemAndTheVariant)
{
    ASSERT_TRUE(LoadClanTable());
    const uint8_t savedOption = g_UserOptions.OptionBytes[kNameIconOption];
    CCategory30Manager& match = g_GameStateTask.GetFeatureStates().m_Category30;
    auto* player = dynamic_cast<CPlayerCharacter*>(g_GameStateTask.GetActorMap().Find(kOther));
    ASSERT_NE(nullptr, player);
    const struct Case {
        const char* what;
        uint8_t option;
        int32_t phase, mode, side, clan, variant;
        int32_t image;
    } cases[] = {
        {"variant 2", 1, 0, 0, 0, 0, 2, 1064},
        {"variant 3", 1, 0, 0, 0, 0, 3, 1065},
        {"variant 4", 1, 0, 0, 0, 0, 4, 1066},
        {"variant 1 has no icon", 1, 0, 0, 0, 0, 1, 0},
        {"the option off", 0, 0, 0, 0, 0, 2, 0},
        {"the clan's emblem before the variant", 1, 0, 0, 0, kClan, 2, 1947},
        {"a clan without a row leaves the variant's", 1, 0, 0, 0, 9, 4, 1066},
        {"side 1 of a battle before the emblem", 1, 2, 2, 1, kClan, 2, 2059},
        {"side 2 of a battle", 1, 2, 2, 2, 0, 3, 2060},
        {"no side in a battle leaves the variant's", 1, 2, 2, 0, 0, 3, 1065},
        {"a side outside battle mode 2 counts for nothing", 1, 2, 1, 1, 0, 4, 1066},
    };
    CGameOverlayWorld world;
    CFloatingTexts texts;
    CGameWorldOverlay overlay(&world, texts);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_UserOptions.OptionBytes[kNameIconOption] = c.option;
        match.m_nPhase = c.phase;
        match.m_nKind = c.mode;
        player->m_nSecondVariant = c.side;
        player->m_nClanId = c.clan;
        player->m_nVariant = c.variant;
        S_OVERLAY_CHARACTER out;
        ASSERT_TRUE(world.GetCharacter(static_cast<int32_t>(kOther), out));
        EXPECT_EQ(c.image, overlay.GetNameIcon(out));
    }
    match.m_nPhase = 0;
    match.m_nKind = 0;
    g_UserOptions.OptionBytes[kNameIconOption] = savedOption;
    g_DataTableRegistry.Unload();
}

} // namespace

}  // namespace CALYXO_TEST_FILE
