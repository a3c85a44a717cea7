// The sources that ask whether a HUD panel is up find it in the task tree: the trade window's busy
// panel, the formation window's six panel check boxes and the category-30 map's entry list window.
// An absent panel is neither shown nor hidden; a panel inside a hidden window counts as hidden.
#include "Client/App/Sources/GameFormationSource.h"
#include "Client/App/Sources/GameMatchMapSource.h"
#include "Client/App/Sources/GameTradeSource.h"
#include "Client/Base/RootTask.h"
#include "Client/Base/TaskAddresses.h"
#include "Client/UI/UIElement.h"
#include "Client/UI/Windows/Trade/TradeControllerSource.h"

#include <gtest/gtest.h>

namespace CALYXO_TEST_FILE {

namespace {

constexpr S_TASK_ADDRESS kHolder{kTaskClassPanel, 0x30001};
constexpr S_TASK_ADDRESS kBusyPanel{kTaskClassPanel, 0x300CE};
constexpr S_TASK_ADDRESS kFirstFormationPanel = kTaskHudFormationPanels;
constexpr S_TASK_ADDRESS kLastFormationPanel{kTaskClassPanel, 0x3006C};
constexpr S_TASK_ADDRESS kEntryListWindow{kTaskClassPanel, 0x300BB};
// The panels just before and after the formation window's six.
constexpr S_TASK_ADDRESS kBeforeFormationPanels{kTaskClassPanel, 0x30066};
constexpr S_TASK_ADDRESS kAfterFormationPanels{kTaskClassPanel, 0x3006D};

class CPanel : public CUIElement {
public:
    explicit CPanel(S_TASK_ADDRESS address) : CUIElement(address) { SetFlags(TASK_FLAG_KEPT); }
};

// How the panel under test stands.
enum class EPanel { Absent, Shown, Hidden, ShownInHiddenHolder };

class GameHudPanelSources : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallGameTradeSource();
        InstallGameFormationSource();
        InstallGameMatchMapSource();
    }
    void TearDown() override
    {
        for (CPanel* p : {&busy, &firstFormation, &lastFormation, &entryList})
            p->Detach();
        holder.Detach();
        RemoveGameTradeSource();
        RemoveGameFormationSource();
        RemoveGameMatchMapSource();
    }
    // Puts every panel of the test in the given standing.
    void Place(EPanel how)
    {
        for (CPanel* p : {&busy, &firstFormation, &lastFormation, &entryList})
            p->Detach();
        holder.Detach();
        if (how == EPanel::Absent)
            return;
        holder.SetVisible(how != EPanel::ShownInHiddenHolder);
        g_RootTask.AddChild(&holder);
        for (CPanel* p : {&busy, &firstFormation, &lastFormation, &entryList}) {
            p->SetVisible(how != EPanel::Hidden);
            holder.AddChild(p);
        }
    }

    CPanel holder{kHolder};
    CPanel busy{kBusyPanel};
    CPanel firstFormation{kFirstFormationPanel};
    CPanel lastFormation{kLastFormationPanel};
    CPanel entryList{kEntryListWindow};
};

} // namespace

TEST_F(GameHudPanelSources, PanelQueriesFollowThePanelsOfTheTree)
{
    const struct Case {
        const char* name;
        EPanel how;
        bool shown;
        bool hidden;
    } cases[] = {
        {"no such panel", EPanel::Absent, false, false},
        {"the panel is shown", EPanel::Shown, true, false},
        {"the panel is hidden", EPanel::Hidden, false, true},
        {"the panel's window is hidden", EPanel::ShownInHiddenHolder, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Place(c.how);
        EXPECT_EQ(GetTradeControllerSource().IsHudPanelVisible(kBusyPanel.nId), c.shown);
        // The formation window's boxes 0 and 5 mirror the first and the last of its six panels.
        EXPECT_EQ(GetFormationSource().IsHudPanelVisible(0), c.shown);
        EXPECT_EQ(GetFormationSource().IsHudPanelVisible(5), c.shown);
        EXPECT_EQ(GetMatchMapSource().IsEntryWindowHidden(), c.hidden);
    }
}

TEST_F(GameHudPanelSources, FormationBoxesOutsideTheSixNameNoPanel)
{
    // Boxes -1 and 6 do not exist, though the panels beside the six are shown.
    CPanel before{kBeforeFormationPanels};
    CPanel after{kAfterFormationPanels};
    Place(EPanel::Shown);
    holder.AddChild(&before);
    holder.AddChild(&after);
    EXPECT_TRUE(GetFormationSource().IsHudPanelVisible(0));
    EXPECT_FALSE(GetFormationSource().IsHudPanelVisible(-1));
    EXPECT_FALSE(GetFormationSource().IsHudPanelVisible(6));
    before.Detach();
    after.Detach();
}

}  // namespace CALYXO_TEST_FILE
