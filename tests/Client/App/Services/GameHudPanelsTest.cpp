// The HUD panels the deferred notice queue switches are found as UI elements of the task tree;
// absent panels and a missing HUD root are skipped.
#include "Client/App/Services/GameHudPanels.h"

#include "Client/Base/RootTask.h"
#include "Client/Base/TaskAddresses.h"
#include "Client/GameState/FeatureStates.h"
#include "Client/UI/UIElement.h"

#include <gtest/gtest.h>

#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

// Panels of the test HUD: a type-6 one that unlock code 7 enables, a type-3 one it leaves alone,
// the one it locks, and the one that code 3 names.
constexpr S_TASK_ADDRESS kStatPanel{kTaskClassPanel, 0x30050};
constexpr S_TASK_ADDRESS kLabelPanel{kTaskClassPanel, 0x30051};
constexpr S_TASK_ADDRESS kLockedPanel{kTaskClassPanel, 0x3004E};
constexpr S_TASK_ADDRESS kTalkPanel{kTaskClassPanel, 0x30071};

class CRecordingElement : public CUIElement {
public:
    CRecordingElement(S_TASK_ADDRESS address, int32_t typeCode) : CUIElement(address)
    {
        SetFlags(TASK_FLAG_KEPT);
        SetTypeCode(typeCode);
    }
    int HandleMessage(const S_TASK_MESSAGE& msg) override
    {
        if (msg.nKind == TASK_KIND_DATA)
            commands.push_back(msg.nSubId);
        return 1;
    }
    std::vector<int32_t> commands;
};

class GameHudPanels : public ::testing::Test {
protected:
    void SetUp() override { queue.SetHudPanels(&panels); }
    void TearDown() override
    {
        for (CRecordingElement* e : {&stat, &label, &locked, &talk})
            e->Detach();
        root.Detach();
    }
    // The HUD root with its children: a type-6 and a type-10 panel, a type-3 one that code 7
    // leaves alone, and panel 0x3004E, which code 7 locks; panel 0x30071 stands beside the root.
    void BuildHud()
    {
        g_RootTask.AddChild(&root);
        for (CRecordingElement* e : {&stat, &label, &locked})
            root.AddChild(e);
        g_RootTask.AddChild(&talk);
        for (CRecordingElement* e : {&stat, &label, &locked, &talk})
            e->SetDisabled(true);
        locked.SetDisabled(false);
    }

    CFeatureStates states;
    CDeferredNoticeQueue& queue = states.m_NoticeQueue;
    CGameHudPanels panels;
    CRecordingElement root{kTaskHudRoot, 0};
    CRecordingElement stat{kStatPanel, 6};
    CRecordingElement label{kLabelPanel, 3};
    CRecordingElement locked{kLockedPanel, 10};
    CRecordingElement talk{kTalkPanel, 9};
};

} // namespace

TEST_F(GameHudPanels, UnlockCodesSwitchThePanelsOfTheTree)
{
    BuildHud();
    queue.ApplyPanelUnlock(7);
    EXPECT_FALSE(stat.IsDisabled());
    EXPECT_TRUE(label.IsDisabled());
    EXPECT_TRUE(locked.IsDisabled());
    EXPECT_TRUE(talk.IsDisabled());
    queue.ApplyPanelUnlock(3);
    EXPECT_FALSE(talk.IsDisabled());
    // Code 2 names panels this HUD does not hold: they are skipped.
    queue.ApplyPanelUnlock(2);
    EXPECT_TRUE(label.IsDisabled());
}

TEST_F(GameHudPanels, TheHudRootIsToldOnlyWhenItExists)
{
    EXPECT_FALSE(panels.NotifyHudRoot());
    panels.SetHudChildrenDisabled(false);
    panels.SetPanelDisabled(kTalkPanel.nId, false);
    BuildHud();
    EXPECT_TRUE(panels.NotifyHudRoot());
    EXPECT_EQ(root.commands, (std::vector<int32_t>{CDeferredNoticeQueue::kHudNoticeCommand}));
    EXPECT_TRUE(talk.commands.empty());
}

}  // namespace CALYXO_TEST_FILE
