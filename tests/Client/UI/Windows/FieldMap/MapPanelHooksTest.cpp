// The map panel's hooks against a panel the test provides: the drawing buttons by panel mode,
// the end of a placement or drag, the reset and the change of group.
#include "Client/UI/Windows/FieldMap/MapPanelHooks.h"

#include "Client/UI/Windows/FieldMap/FieldMapBoards.h"
#include "FieldMapTestTables.h"

#include <gtest/gtest.h>

#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

// The hooks stand between a panel and the boards, and both ends are replaced here by objects that
// answer from plain fields and record calls. A test sets the panel mode, the holder of the drawing
// right, the board and the group, calls one hook, and reads the buttons, the requests and the
// boards' state. The host's own id is 77, so the right counts as held only when the holder is 77;
// 31 stands for someone else.
class CRecordingHost : public IFieldMapBoardHost {
public:
    bool GetMapInfo(int32_t, S_BOARD_MAP_INFO& info) override
    {
        // Gives board 1 an image of 200 x 200 pixels, large enough for the markers LoadChain puts
        // at x 60 and 120.
        info.fImageWidth = info.fImageHeight = 200.0f;
        info.fWorldWidth = info.fWorldHeight = 2000.0f;
        return true;
    }
    void ShowErrorText(int32_t) override {}
    void ShowStatusError(int32_t) override {}
    void Notify(int32_t) override {}
    void SendRequest(int32_t requestId, int32_t, const CRequestBlock*) override { requests.push_back(requestId); }
    void ReleaseDrawRight() override { ++releases; }
    void OnCurrentBoardChanged() override {}
    void RefreshDrawButtons() override {}
    int32_t GetOwnId() override { return 77; }

    std::vector<int32_t> requests;
    int releases = 0;
};

class CFakeMapPanel : public IMapPanelControls {
public:
    int GetPanelMode() override { return mode; }
    bool IsPlacing() override { return placing; }
    // Clears the placing flag as well as counting, so a test can see that the placement is over.
    void EndPlacementOnView() override
    {
        placing = false;
        ++placementEnds;
    }
    CMarkerEntry* GetDraggedMarker() override { return dragged; }
    int GetDragMode() override { return dragMode; }
    void ForgetDraggedMarker() override { dragged = nullptr; }
    void EnableDrawButton(int index, bool enable) override { drawButtons[index] = enable ? 1 : 0; }
    void EnableTakeButton(bool enable) override { takeEnabled = enable ? 1 : 0; }
    void ClearTakeToggle() override { ++toggleClears; }
    void SetTakeCaption(int32_t textId) override { caption = textId; }
    void ClearLabels() override { ++labelClears; }

    int mode = 0;
    bool placing = false;
    CMarkerEntry* dragged = nullptr;
    int dragMode = 0;
    // -1 means that no hook has touched the button yet, which differs from 0, switched off.
    int drawButtons[3] = {-1, -1, -1};
    int takeEnabled = -1, toggleClears = 0, caption = 0, labelClears = 0, placementEnds = 0;
};

S_MAP_GROUP_STATE Group(int mode, bool leader = false, bool column0 = false, bool raidLeader = false)
{
    S_MAP_GROUP_STATE g;
    g.nGroupMode = mode;
    g.bPartyLeader = leader;
    g.bRaidColumn0 = column0;
    g.bLeadsRaidParty = raidLeader;
    return g;
}

class MapPanelHooksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The boards are made from the registry, so the tables must be loaded first.
        LoadFieldMapTables(registry);
        boards.CreateBoards(registry);
        ASSERT_NE(nullptr, boards.FindBoard(1));
    }

    // Board 1 current, holding a chain 1 -> 2.
    CMarkerEntry* LoadChain()
    {
        boards.SetCurrentBoard(1);
        S_MARKER_DESC d;
        d.key = 1;
        d.x = d.y = 60.0f;
        boards.AddMarker(*boards.FindBoard(1), d);
        // The same description is used again, so y stays 60 and only the key, the link and x
        // change.
        d.key = 2;
        d.prevKey = 1;
        d.x = 120.0f;
        // Returns marker 2, the end of the chain. Keys 1 and 2 must be free, so a test that calls
        // this again clears the board first.
        return boards.AddMarker(*boards.FindBoard(1), d);
    }

    CRecordingHost host;
    CDataTableRegistry registry;
    // Declared after the host it refers to; the hooks follow the panel and the boards for the same
    // reason.
    CFieldMapBoards boards{host};
    CFakeMapPanel panel;
    CMapPanelHooks hooks{panel, boards};
};

} // namespace

TEST_F(MapPanelHooksTest, DrawButtonsFollowPanelModeRightGroupAndBoard)
{
    // In mode 2 the first button needs the right, a group and a board, and the third only a board.
    // In mode 1 the first is on and the second needs the right and a group. In mode 0 only the
    // first is on.
    const struct {
        int mode;
        int holder;  // 77 is the own character, 0 nobody
        int group;
        int board;
        int want[3];
    } cases[] = {
        {2, 77, 2, 1, {1, 0, 1}},
        {2, 77, 0, 1, {0, 0, 1}},
        {2, 77, 2, 0, {0, 0, 0}},
        {2, 31, 2, 1, {0, 0, 1}},
        {1, 77, 1, 1, {1, 1, 0}},
        {1, 77, 0, 1, {1, 0, 0}},
        {1, 31, 1, 1, {1, 0, 0}},
        {0, 77, 2, 1, {1, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.holder << " " << c.group << " " << c.board);
        panel.mode = c.mode;
        boards.SetHolder(c.holder);
        boards.SetCurrentBoard(c.board);
        hooks.RefreshDrawButtons(Group(c.group));
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(c.want[i], panel.drawButtons[i]) << i;
        }
    }
}

TEST_F(MapPanelHooksTest, EndingADragSendsTheChainOnlyInDragMode2WhileHoldingTheRight)
{
    const struct {
        int dragMode;
        int holder;
        size_t requests;
    } cases[] = {{2, 77, 1}, {1, 77, 0}, {2, 31, 0}, {2, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dragMode << " " << c.holder);
        host.requests.clear();
        // Empties the board from the previous case, so that LoadChain finds its two keys free
        // again.
        boards.OnNotice(FIELD_MAP_BOARD_CLEARED, S_MARKER_NOTICE{});
        panel.dragged = LoadChain();
        ASSERT_NE(nullptr, panel.dragged);
        panel.dragMode = c.dragMode;
        panel.placing = true;
        boards.SetPlacementFlag(1);
        boards.SetHolder(c.holder);
        hooks.EndPlacement();
        // The chain has two markers but goes out as one request.
        EXPECT_EQ(c.requests, host.requests.size());
        // The drag, the placement and its flag end in each case, whether or not a request was
        // sent.
        EXPECT_EQ(nullptr, panel.dragged);
        EXPECT_FALSE(panel.placing);
        EXPECT_EQ(0, boards.GetPlacementFlag());
    }
}

TEST_F(MapPanelHooksTest, ResetClearsHolderBoardAndLabels)
{
    LoadChain();
    boards.SetHolder(31);
    // The group has a party leader, which is why the take button is expected to be enabled
    // afterwards.
    hooks.Reset(Group(2, true));
    EXPECT_EQ(0, boards.GetRightHeld());
    EXPECT_EQ(0, boards.GetCurrentBoardId());
    EXPECT_TRUE(boards.FindBoard(1)->GetMarkers().empty());
    EXPECT_EQ(kTextTakeDrawRight, panel.caption);
    EXPECT_EQ(1, panel.labelClears);
    EXPECT_EQ(1, panel.toggleClears);
    EXPECT_EQ(1, panel.takeEnabled);
}

TEST_F(MapPanelHooksTest, GroupChangesSetTheTakeButtonAndLeavingTheGroupClearsTheBoard)
{
    // The take button goes to the party leader in mode 2 and, in mode 1, to a raid party's leader
    // in column 0. That raid leader's case also releases the right held by 31. Without a group the
    // button is off and the board is emptied.
    const struct {
        S_MAP_GROUP_STATE group;
        int holder;
        int takeEnabled;
        int releases;
        bool boardKept;
    } cases[] = {
        {Group(2, true), 31, 1, 0, true},
        {Group(2, false), 31, 0, 0, true},
        {Group(1, false, true, true), 31, 1, 1, true},
        {Group(1, false, false, true), 0, 0, 0, true},
        {Group(0), 31, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.group.nGroupMode << " " << c.holder);
        boards.OnNotice(FIELD_MAP_BOARD_CLEARED, S_MARKER_NOTICE{});
        LoadChain();
        boards.SetLastEditorId(5);
        if (c.holder != 0)
            boards.SetHolder(c.holder);
        else
            boards.ClearHolder();
        // Set to zero after the preparation, so only releases made by the group change count.
        host.releases = 0;
        hooks.OnGroupChanged(c.group);
        EXPECT_EQ(c.takeEnabled, panel.takeEnabled);
        EXPECT_EQ(c.releases, host.releases);
        // Current board, markers and last editor are kept or cleared together: editor 5 stays with
        // the board and becomes 0 without it.
        EXPECT_EQ(c.boardKept, boards.GetCurrentBoardId() == 1);
        EXPECT_EQ(c.boardKept, !boards.FindBoard(1)->GetMarkers().empty());
        EXPECT_EQ(c.boardKept ? 5 : 0, boards.GetLastEditorId());
        // Any value but -1 shows that the group change also refreshed the drawing buttons.
        EXPECT_NE(-1, panel.drawButtons[0]);
    }
}

}  // namespace CALYXO_TEST_FILE
