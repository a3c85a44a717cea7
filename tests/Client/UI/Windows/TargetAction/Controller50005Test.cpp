/*
 * Drives the target action controller through its three inputs, namely bound controls, task
 * messages and the event bus, and checks what comes out. A start takes the selected record, the
 * target kind and the window value and turns them into one request, whose reply arrives as command
 * 0x60003. A successful reply shows the window and marks the bag cells busy; command 0x60007 or a
 * reported action state of 1 frees them and hides the window. The fakes and the panel are
 * installed in global places, so the fixture must take them out again before its members are
 * destroyed.
 */
#include "Client/UI/Windows/TargetAction/Controller50005.h"

#include "Client/Base/EventBus.h"
#include "Client/Base/EventIds.h"
#include "Client/UI/Windows/TargetAction/TargetActionSource.h"
#include "../SkillSlots/SkillSlotTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace CALYXO_TEST_FILE {

namespace {

using namespace skilltest;

class CFakeActionSource : public ITargetActionSource {
public:
    bool GetTargetKindKey(int32_t& key) override
    {
        // The key is written even when there is no target; the return value alone tells whether it
        // counts.
        key = kindKey;
        return hasTarget;
    }
    const CSkillBook* GetSkillBook() override { return &book; }
    bool GetKindByte(int32_t index, uint8_t& value) override
    {
        // An index outside 0 to 6 reads as 0 and still succeeds.
        value = index >= 0 && index < 7 ? bytes[index] : 0;
        return true;
    }
    void SetActionValue(int32_t value) override { values.push_back(value); }
    int32_t GetActionState() override { return state; }
    int32_t GetRunningWord() override { return running; }

    bool hasTarget = false;
    int32_t kindKey = 0;
    CSkillBook book;
    uint8_t bytes[7] = {};
    std::vector<int32_t> values;
    int32_t state = 0;
    int32_t running = 0;
};

// The id and the key are separate numbers: a record is selected by its key, but the start request
// carries its id.
CController50005::S_ACTION_RECORD Record(int32_t id, int32_t key, int32_t rowKey, int32_t level)
{
    CController50005::S_ACTION_RECORD record;
    record.nId = id;
    record.nKey = key;
    record.nRowKey = rowKey;
    record.nLevel = level;
    return record;
}

class Controller50005Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        SeenRequests().clear();
        router = std::make_unique<CTaskProbe>(kTaskRequestRouter);
        router->onMessage = &CopyRequest;
        ASSERT_TRUE(LoadTestTable(3, 1300, {}));
        m_pPrevSource = SetTargetActionSource(&source);
        m_pPrevNeighbours = SetSkillSlotNeighbours(&neighbours);
        m_pPrevServices = SetUIServices(&services);
        controller.SubscribeEvents();
        g_RootTask.Register(&controller);
        g_RootTask.Register(&panel);
        // One panel stands under all three bindings, so whichever of them the controller looks up
        // leads to the window whose visibility the tests check.
        for (int32_t id : {0x030006, 0x030007, 0x030009})
            g_UIControllerManager.GetRegistry().Insert(id, &panel);
        // The panel starts visible so that a test can see it being closed.
        panel.Show();
    }
    void TearDown() override
    {
        // The registry, the task tree and the event bus hold on to the panel and the controller,
        // which are members of this fixture, so they are released here first.
        g_UIControllerManager.GetRegistry().RemoveControl(&panel);
        g_RootTask.Unregister(&panel);
        g_RootTask.Unregister(&controller);
        g_EventBus.Clear();
        SetUIServices(m_pPrevServices);
        SetSkillSlotNeighbours(m_pPrevNeighbours);
        SetTargetActionSource(m_pPrevSource);
    }
    void Entry(int32_t bindingId)
    {
        CUIElement::S_BINDING_ENTRY entry{};
        entry.nBindingId = bindingId;
        // The entry names the panel as its control by class code and id.
        entry.anValues[0] = panel.GetClassCode();
        entry.anValues[1] = panel.GetId();
        controller.OnBoundControl(entry);
    }

    CFakeActionSource source;
    CRecordingNeighbours neighbours;
    CRecordingServices services;
    CController50005 controller;
    CUIWindow panel{kTaskClassPanel, 0x30077};
    std::unique_ptr<CTaskProbe> router;

private:
    ITargetActionSource* m_pPrevSource = nullptr;
    ISkillSlotNeighbours* m_pPrevNeighbours = nullptr;
    IUIServices* m_pPrevServices = nullptr;
};

TEST_F(Controller50005Test, StartingWithoutASelectedRecordSendsNothing)
{
    controller.SetRecords({Record(7, 70, 1, 1)});
    Entry(0x030001);
    EXPECT_TRUE(SeenRequests().empty());
    EXPECT_TRUE(source.values.empty());

    controller.SetSelectedRecordKey(70);
    controller.SetTargetKindKey(4);
    controller.SetWindowValue(9);
    Entry(0x030001);
    ASSERT_EQ(SeenRequests().size(), 1u);
    const S_SEEN_REQUEST& seen = SeenRequests()[0];
    EXPECT_EQ(seen.msg.nSubId, 0x8402);
    EXPECT_EQ(seen.msg.anParam[0], kTaskTargetAction.nClassCode);
    EXPECT_EQ(seen.msg.anParam[1], kTaskTargetAction.nId);
    EXPECT_EQ(seen.msg.anParam[2], 0x60003);
    // The block is its count of 3, then the target kind 4, the record's id 7 (not its key 70) and
    // the window value 9. The 0x60003 above is the command under which the reply comes back.
    EXPECT_EQ(seen.block, (std::vector<int32_t>{3, 4, 7, 9}));
    EXPECT_EQ(source.values, (std::vector<int32_t>{9}));
}

TEST_F(Controller50005Test, AStartReplyWithResultZeroShowsItsTextAndClosesTheWindow)
{
    controller.OnCommand(S_TASK_MESSAGE(kTaskTargetAction, TASK_KIND_DATA, 0x60003, 0, 0, 0, 0, 0, 0, 0));
    EXPECT_EQ(controller.GetResult(), 0);
    EXPECT_FALSE(panel.IsVisible());
    const std::vector<CUIMessageBox*> boxes = MessageBoxesOf(&panel);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(BoxText(boxes[0]), std::wstring(GetIndexedText(0) != nullptr ? GetIndexedText(0) : L""));
    EXPECT_TRUE(neighbours.calls.empty());
}

TEST_F(Controller50005Test, ASuccessfulStartMarksEveryBagCellBusyUntilTheActionEnds)
{
    // Hidden first, so that its being visible afterwards can be put down to the reply.
    panel.Hide();
    controller.OnCommand(S_TASK_MESSAGE(kTaskTargetAction, TASK_KIND_DATA, 0x60003, 0, 0, 0, 0, 0, 0, 1));
    EXPECT_TRUE(panel.IsVisible());
    EXPECT_EQ(neighbours.calls, (std::vector<std::string>{"all busy"}));
    source.running = 0;
    controller.OnCommand(S_TASK_MESSAGE(kTaskTargetAction, TASK_KIND_DATA, 0x60007));
    EXPECT_FALSE(panel.IsVisible());
    EXPECT_EQ(neighbours.calls, (std::vector<std::string>{"all busy", "all free"}));
}

TEST_F(Controller50005Test, TheActionStateOneShowsText908AndEndsTheAction)
{
    // The event carries no state itself; the controller asks the source for it when the event
    // fires.
    source.state = 1;
    g_EventBus.Fire(kEventCategory37Cleared, 0);
    EXPECT_EQ(controller.GetResult(), 1);
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0].first, L"t3:908");
    EXPECT_FALSE(panel.IsVisible());
    // The cells are freed although no start had marked them busy in this test.
    EXPECT_EQ(neighbours.calls, (std::vector<std::string>{"all free"}));
    EXPECT_TRUE(MessageBoxesOf(&panel).empty());
}

TEST_F(Controller50005Test, AnotherActionStateShowsItsResultAndKeepsTheWindowFor5610)
{
    for (int32_t state : {5610, 5612, 5601}) {
        SCOPED_TRACE(state);
        // Shown again in each pass, so the result does not depend on what the state before it did
        // to the window. Here 5610 and 5612 leave it open and 5601 closes it.
        panel.Show();
        source.state = state;
        g_EventBus.Fire(kEventCategory37Cleared, 0);
        EXPECT_EQ(panel.IsVisible(), state != 5601);
    }
}

} // namespace

}  // namespace CALYXO_TEST_FILE
