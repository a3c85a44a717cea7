// The field map controller with the real hub, a fake game source, the map tables written with the
// writers and a test node in the map panel's place: pings, member positions, the sub-area map,
// the dots of the actor scan, the event cells, the panel commands and the drawing-right requests.
#include "../ControllerTestSupport.h"
#include "FieldMapTestTables.h"

#include "Client/Base/RootTask.h"
#include "Client/Data/DataTableRegistry.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Draw/UIImageTable.h"
#include "Client/UI/Windows/FieldMap/FieldMapController.h"
#include "Client/UI/Windows/FieldMap/FieldMapSource.h"
#include "Client/UI/Windows/GameWindowLinks.h"

#include <gtest/gtest.h>

#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

using F = CFieldMapController;

// The tests drive one controller, found through the hub, and read back what it worked out. Each
// test writes values into the fake source, sends a command or runs a frame with UpdateState, and
// then checks the controller's lists, its map info or the ids that the two probe nodes recorded.
// Time stands still unless a test adds to the source's clock, so each lifetime can be checked to
// the millisecond. The fixture swaps its own source, services and image into global places and
// puts the earlier ones back afterwards.
constexpr uint32_t kMapTableId = 0x6B09FF94u;
// The map-info rows name this image, except the row with key 8. SetUp stores a size of 400 x 300
// under it, which the expected pixel positions rely on.
constexpr int kMapImage = 500;

class CFakeFieldMapSource : public IFieldMapSource {
public:
    bool GetOwn(S_FIELD_MAP_OWN& out) const override
    {
        // Counted before anything else, so a call that ends in false counts too.
        ++ownAsked;
        // The values are copied out even when hasOwn is false; only the return value says whether
        // they count.
        out = own;
        return hasOwn;
    }
    bool GetCurrentMap(int32_t& map) const override
    {
        // Map 0 stands for "no current map": it is still written to the output, but the call
        // returns false.
        map = currentMap;
        return currentMap != 0;
    }
    void GetActors(std::vector<S_FIELD_MAP_ACTOR>& out) const override { out = actors; }
    bool IsCategory30Active() const override { return category30; }
    S_FIELD_MAP_OBJECT GetCategory30Object() const override { return object; }
    S_FIELD_MAP_NOTICE GetNotice() const override { return notice; }
    uint32_t GetTimeMs() const override { return now; }
    void PlayUISound(int32_t id) override { sounds.push_back(id); }

    S_FIELD_MAP_OWN own;
    bool hasOwn = true;
    // Mutable because GetOwn is const in the interface and still has to count its calls.
    mutable int ownAsked = 0;
    int32_t currentMap = 0;
    std::vector<S_FIELD_MAP_ACTOR> actors;
    bool category30 = false;
    S_FIELD_MAP_OBJECT object;
    S_FIELD_MAP_NOTICE notice;
    // Milliseconds. Nothing advances this but the tests, so two commands in a row carry the same
    // time.
    uint32_t now = 1000;
    std::vector<int32_t> sounds;
};

// The map panel's place: the commands it receives.
class CMapPanelProbe : public CTaskNode {
public:
    // Registered under the panel's class and id, so what the controller addresses to the map panel
    // arrives here. The destructor unregisters it, or the root task would keep a pointer to a dead
    // node.
    CMapPanelProbe() : CTaskNode(kTaskClassPanel, F::kMapPanelId) { g_RootTask.Register(this); }
    ~CMapPanelProbe() override { g_RootTask.Unregister(this); }
    int OnMessage(const S_TASK_MESSAGE& msg) override
    {
        commands.push_back(msg.nSubId);
        return 1;
    }
    std::vector<int32_t> commands;
};

// Takes the request router's place, so a request ends here as a pair of ids at the same index in
// the two lists: what was asked, and the command under which the answer is to come back.
class CRouterRecorder : public CTaskNode {
public:
    CRouterRecorder() : CTaskNode(kTaskRequestRouter) { g_RootTask.Register(this); }
    ~CRouterRecorder() override { g_RootTask.Unregister(this); }
    int OnMessage(const S_TASK_MESSAGE& msg) override
    {
        requests.push_back(msg.nSubId);
        // The third parameter holds the reply id. A test plays the server by passing that same id
        // to Command.
        replies.push_back(static_cast<int32_t>(msg.anParam[2]));
        return 1;
    }
    std::vector<int32_t> requests;
    std::vector<int32_t> replies;
};

// Map 10 uses info key 1 (image 500 of 400 x 300 pixels, origin (1000, 2000), world 5000 x 5000),
// map 400 info key 2; key 7 is the sub-area's own map (world 20000 x 10000); key 8 a map without
// an image; key 9 a world of 10 000 000 units on each side.
void LoadTables()
{
    // One buffer serves for each table in turn. emplace_back copies it, so the next writer can
    // reuse it without touching the tables already collected.
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> tables;
    std::vector<uint8_t> t;
    std::string error;
    // The last four numbers of a row are in hundreds of units: in row 1, 10 and 20 give the origin
    // (1000, 2000), and 50 gives a world side of 5000.
    ASSERT_TRUE(tools::WriteMapInfoTable({{1, kMapImage, 10, 20, 50, 50},
                                          {2, kMapImage, 0, 0, 60, 60},
                                          {7, kMapImage, 0, 0, 200, 100},
                                          {8, 999, 0, 0, 50, 50},
                                          {9, kMapImage, 0, 0, 100000, 100000}},
                                         t, error))
        << error;
    tables.emplace_back(kMapInfoTableId, t);
    tools::DataTableSpec maps;
    // Pairs of map id and map-info key. Map 77 is left out on purpose, so that a test can ask for
    // a map without a row.
    for (const auto& row : {std::pair<int32_t, int32_t>{10, 1}, {400, 2}, {11, 8}, {12, 9}}) {
        tools::DataRow r{{row.first}, {}};
        // Six zero cells come first because the info key is read from the seventh cell.
        for (int c = 0; c < 6; ++c)
            r.cells.push_back(tools::DataCell::MakeInt(0));
        r.cells.push_back(tools::DataCell::MakeInt(row.second));
        maps.rows.push_back(r);
    }
    ASSERT_TRUE(tools::WriteDataTable(maps, t, error)) << error;
    tables.emplace_back(kMapTableId, t);
    // The second number is the sub-area: on map 400, sub-area 19 is Harbour and 5 is Docks.
    ASSERT_TRUE(tools::WriteMapSecondNameTable({{400, 19, u"Harbour"}, {400, 5, u"Docks"}}, t, error)) << error;
    tables.emplace_back(kMapSecondNameTableId, t);
    std::vector<uint8_t> master;
    ASSERT_TRUE(tools::WriteMasterTable(tables, master, error)) << error;
    ASSERT_EQ(1, g_DataTableRegistry.LoadMasterImage(master));
}

// The group mode decides which dot list a player ends up in: 2 the party dots, 1 the raid dots, 0
// the other dots.
S_FIELD_MAP_ACTOR Player(int32_t id, float x, float z, int32_t groupMode, int32_t subArea)
{
    S_FIELD_MAP_ACTOR a;
    a.nId = id;
    a.nKind = 1;
    a.bPlayer = true;
    a.nGroupMode = groupMode;
    a.nSubArea = subArea;
    a.x = x;
    a.z = z;
    return a;
}

class FieldMapControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LoadFormattedTable(3, 1500, {{1116, " %s"}}));
        LoadTables();
        S_UI_IMAGE image = g_EmptyUIImage;
        image.nWidth = 400;
        image.nHeight = 300;
        image.nTextureId = 1;
        // Read before it is overwritten, since the image table is global and TearDown has to put
        // the old entry back.
        m_SavedImage = g_UIImageTable.GetImage(kMapImage);
        g_UIImageTable.SetImage(kMapImage, image);
        source.own.nId = 1;
        // Both setters hand back what was installed before. The new pointers lead into this
        // fixture, so they must not stay installed after the test.
        m_pPreviousSource = SetFieldMapSource(&source);
        m_pPreviousServices = SetUIServices(&services);
        // The factory has to be set before RegisterControllers runs, so that the lookup below
        // finds a controller made by it.
        g_UIControllerManager.RegisterControllerFactory(F::kId, MakeFieldMapController);
        g_UIControllerManager.RegisterControllers();
        controller = FindFieldMapController();
        ASSERT_NE(nullptr, controller);
        controller->Activate();
    }
    void TearDown() override
    {
        // The order runs backwards from SetUp: controls go while the controller still exists, and
        // the controller is deactivated while its source, services and tables are still there.
        controls.Clear();
        controller->Deactivate();
        g_UIControllerManager.RegisterControllerFactory(F::kId, nullptr);
        g_UIControllerManager.RegisterControllers();
        SetUIServices(m_pPreviousServices);
        SetFieldMapSource(m_pPreviousSource);
        g_UIImageTable.SetImage(kMapImage, m_SavedImage);
        g_DataTableRegistry.Unload();
        UnloadTextTable3();
    }
    // Hands a data message straight to the controller, without a trip through the task tree. The
    // command is the message's sub id and the status goes into parameter 6; 1 is the status of a
    // successful reply.
    void Command(int32_t command, int32_t status = 1)
    {
        S_TASK_MESSAGE msg(kTaskObjectValues, TASK_KIND_DATA, command);
        msg.anParam[6] = status;
        controller->OnCommand(msg);
    }
    void EnterMap(int32_t map)
    {
        // The source must know the new map before the command goes out, because the command itself
        // carries no map id.
        source.currentMap = map;
        Command(F::CMD_MAP_CHANGED);
    }

    CFakeFieldMapSource source;
    CMessageServices services;
    CBoundControls controls;
    // Both probes register while the fixture is constructed, so they already listen when SetUp
    // activates the controller.
    CMapPanelProbe panel;
    CRouterRecorder router;
    F* controller = nullptr;

private:
    S_UI_IMAGE m_SavedImage{};
    IFieldMapSource* m_pPreviousSource = nullptr;
    IUIServices* m_pPreviousServices = nullptr;
};

TEST_F(FieldMapControllerTest, AFourthPingPushesOutTheOldestAndEachPlaysItsSound)
{
    // Kinds and ids both run from 0 to 3. The list holds three pings, so id 0 drops out and ids 1,
    // 2 and 3 remain, oldest first.
    for (int i = 0; i < 4; ++i) {
        source.notice.afPoint[0] = 10.0f * i;
        source.notice.nPointId = i;
        Command(F::CMD_POINT_PING + (i % 4));
    }
    ASSERT_EQ(3u, controller->GetPointPings().size());
    EXPECT_EQ(1, controller->GetPointPings()[0].nId);
    EXPECT_EQ(3, controller->GetPointPings()[2].nId);
    EXPECT_EQ(3, controller->GetPointPings()[2].nKind);
    EXPECT_EQ(std::vector<int32_t>(4, 118), source.sounds);
    // A point ping lives 3750 ms, an area ping 5000 ms.
    Command(F::CMD_AREA_PING);
    // One millisecond past the point ping's life. The area ping was sent at the same clock time
    // and has 1249 ms left.
    source.now += 3751;
    controller->UpdateState();
    EXPECT_TRUE(controller->GetPointPings().empty());
    EXPECT_EQ(1u, controller->GetAreaPings().size());
}

TEST_F(FieldMapControllerTest, PingsOfKindsOneToThreeAreDroppedWhileFiltered)
{
    controller->SetPingFilter(1);
    for (int kind = 0; kind < 4; ++kind)
        Command(F::CMD_POINT_PING + kind);
    // Checked without a frame in between: the filter acts when the ping arrives, not at the next
    // update.
    ASSERT_EQ(1u, controller->GetPointPings().size());
    EXPECT_EQ(0, controller->GetPointPings()[0].nKind);
}

TEST_F(FieldMapControllerTest, AMemberPositionNotRefreshedForTwoSecondsDisappears)
{
    EnterMap(10);
    source.notice.nPositionId = 42;
    // The notice gives positions in thousandths of a unit, so this is world x 3500, and map 10
    // starts at x 1000.
    source.notice.nPositionX = 3500 * 1000;   // 2500 units from the origin: half the map
    source.notice.nPositionZ = 2000 * 1000;
    Command(F::CMD_MEMBER_POSITION);
    ASSERT_EQ(1u, controller->GetMemberPositions().count(42));
    // 2500 of 5000 units on an image 400 pixels wide: 2500 / 5000 * 400 = 200.
    EXPECT_FLOAT_EQ(200.0f, controller->GetMemberPositions().at(42).position.x);
    // At an age of exactly 2000 ms the position is still kept; it goes at 2001.
    source.now += 2000;
    controller->UpdateState();
    EXPECT_EQ(1u, controller->GetMemberPositions().count(42));
    source.now += 1;
    controller->UpdateState();
    EXPECT_EQ(0u, controller->GetMemberPositions().count(42));
}

TEST_F(FieldMapControllerTest, OnMap400InSubArea19TheMapIsInfoKey7AndGroupDotsNeedTheSubArea)
{
    source.own.nSubArea = 5;
    EXPECT_EQ(2, controller->GetMapInfoKey(400));
    source.own.nSubArea = 19;
    // The own sub-area matters for map 400 alone: map 10 keeps its key 1 while the sub-area is
    // still 19, and a map without a table row gives 0.
    EXPECT_EQ(7, controller->GetMapInfoKey(400));
    EXPECT_EQ(1, controller->GetMapInfoKey(10));
    EXPECT_EQ(0, controller->GetMapInfoKey(77));
    EnterMap(400);
    EXPECT_FLOAT_EQ(20000.0f, controller->GetMapInfo().worldSize.x);
    // Players 2 and 3 are in the party, 4 and 5 in the raid. Only 2 and 4 share the own sub-area
    // 19, so each list gets one dot.
    source.actors = {Player(2, 100.0f, 100.0f, 2, 19), Player(3, 200.0f, 100.0f, 2, 4), Player(4, 300.0f, 100.0f, 1, 19),
                     Player(5, 400.0f, 100.0f, 1, 3)};
    controller->UpdateState();
    EXPECT_EQ(1u, controller->GetPartyDots().size());
    EXPECT_EQ(1u, controller->GetRaidDots().size());
    // The sub-area map starts at 0, so x 100 lands at 400 * 100 / 20000 = 2 pixels.
    EXPECT_FLOAT_EQ(400.0f * 100.0f / 20000.0f, controller->GetPartyDots()[0].x);
}

// A change of the own sub-area seen by the frame update re-reads map 400's info, tells the map
// panel and refreshes the sub-area label; on another map only the label follows.
TEST_F(FieldMapControllerTest, ASubAreaChangeMovesMap400sInfoAndTheSubAreaLabel)
{
    auto* label = controls.Bind(MakeBindingId(F::kId, 0x07), new CUILabel());
    // Searches for the name inside the text, so anything the label shows around it does not
    // matter.
    const auto labelShows = [label](const wchar_t* name) { return std::wstring(label->GetText()).find(name) != std::wstring::npos; };
    source.own.nMap = 400;
    source.own.nSubArea = 5;
    EnterMap(400);
    EXPECT_FLOAT_EQ(6000.0f, controller->GetMapInfo().worldSize.x);
    EXPECT_TRUE(labelShows(L"Docks"));
    // Drops the command that entering the map sent, so the next check sees only what the frame
    // sends.
    panel.commands.clear();
    controller->UpdateState();
    EXPECT_TRUE(panel.commands.empty());

    source.own.nSubArea = 19;
    // No command is sent here: the frame itself has to notice the step from 5 to 19.
    controller->UpdateState();
    EXPECT_FLOAT_EQ(20000.0f, controller->GetMapInfo().worldSize.x);
    EXPECT_TRUE(labelShows(L"Harbour"));
    EXPECT_EQ(std::vector<int32_t>({F::PANEL_MAP_CHANGED}), panel.commands);
    panel.commands.clear();
    // The new sub-area must be remembered, or the panel would be told of the same change on every
    // frame.
    controller->UpdateState();
    EXPECT_TRUE(panel.commands.empty());

    // A frame without an own character is no change.
    source.hasOwn = false;
    // If this frame forgot the remembered sub-area, the character's return would look like a
    // change to 19 and send the panel a command.
    controller->UpdateState();
    source.hasOwn = true;
    controller->UpdateState();
    EXPECT_TRUE(panel.commands.empty());

    source.own.nMap = 10;
    EnterMap(10);
    panel.commands.clear();
    // Only the own character's map changes; the source's current map stays 10. The label therefore
    // shows a sub-area of map 400 while the map info keeps map 10's 5000 units.
    source.own.nMap = 400;
    source.own.nSubArea = 5;
    controller->UpdateState();
    EXPECT_TRUE(labelShows(L"Docks"));
    EXPECT_TRUE(panel.commands.empty());
    EXPECT_FLOAT_EQ(5000.0f, controller->GetMapInfo().worldSize.x);
}

// A frame on the sub-area map (the case that needs the own character most) asks for it once.
TEST_F(FieldMapControllerTest, AFrameAsksForTheOwnCharacterOnce)
{
    source.own.nSubArea = 19;
    source.own.name = L"Someone with a long name";
    EnterMap(400);
    source.actors = {Player(2, 100.0f, 100.0f, 2, 19), Player(3, 200.0f, 100.0f, 0, 0)};
    for (int frame = 1; frame <= 2; ++frame) {
        SCOPED_TRACE(frame);
        // Set to zero after EnterMap, so only the calls made by this frame count.
        source.ownAsked = 0;
        controller->UpdateState();
        EXPECT_EQ(1, source.ownAsked);
        EXPECT_EQ(1u, controller->GetPartyDots().size());
        // Player 3 has sub-area 0 and still gets a dot: the sub-area rule applies to group
        // members, not to other players.
        EXPECT_EQ(1u, controller->GetOtherDots().size());
    }
}

TEST_F(FieldMapControllerTest, ActorsOnTheOriginRowOrColumnGetNoDot)
{
    EnterMap(10);
    // Map 10 starts at (1000, 2000), and a dot needs both map coordinates above 0. One unit is
    // enough: (1001, 2001) lies at 0.08 and 0.06 pixels.
    const struct {
        float x;
        float z;
        size_t dots;
    } cases[] = {{1000.0f, 2500.0f, 0}, {1500.0f, 2000.0f, 0}, {999.0f, 2500.0f, 0}, {1001.0f, 2001.0f, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        source.actors = {Player(2, c.x, c.z, 0, 0)};
        controller->UpdateState();
        EXPECT_EQ(c.dots, controller->GetOtherDots().size());
    }
}

TEST_F(FieldMapControllerTest, TheMapPanelHearsOfTheMapThePlacementAndTheBoard)
{
    EnterMap(10);
    EXPECT_EQ(std::vector<int32_t>({F::PANEL_MAP_CHANGED}), panel.commands);
    panel.commands.clear();
    // With a placement open, the panel must hear of its cancelling before it hears of the new map.
    controller->SetPlacementFlag(1);
    EnterMap(10);
    EXPECT_EQ(std::vector<int32_t>({F::PANEL_CANCEL_PLACEMENT, F::PANEL_MAP_CHANGED}), panel.commands);
    panel.commands.clear();
    controller->SetCurrentBoard(1);
    EXPECT_EQ(std::vector<int32_t>({F::PANEL_BOARD_CHANGED}), panel.commands);
}

TEST_F(FieldMapControllerTest, EscapeCancelsThePlacementOnlyWhileItsFlagIsSet)
{
    // The links object is given no pointer to the controller, so it has to find it by itself.
    CGameWindowLinks links;
    EXPECT_FALSE(links.CancelMapPlacement());
    EXPECT_TRUE(panel.commands.empty());
    controller->SetPlacementFlag(2);
    EXPECT_TRUE(links.CancelMapPlacement());
    EXPECT_EQ(std::vector<int32_t>({F::PANEL_CANCEL_PLACEMENT}), panel.commands);
}

TEST_F(FieldMapControllerTest, WorldToMapWithAZeroSizeGivesTheZeroPoint)
{
    S_MAP_INFO info;
    EXPECT_FLOAT_EQ(0.0f, controller->WorldToMap(info, 100.0f, 100.0f).x);
    // The call still fills in the world size; only the image size stays 0.
    controller->GetMapInfo(8, info);   // a map-info row whose image the image table does not know
    EXPECT_FLOAT_EQ(5000.0f, info.worldSize.x);
    EXPECT_FLOAT_EQ(0.0f, info.imageSize.x);
    const CUIPoint p = controller->WorldToMap(info, 100.0f, 100.0f);
    EXPECT_FLOAT_EQ(0.0f, p.x);
    EXPECT_FLOAT_EQ(0.0f, p.y);
    controller->GetMapInfo(1, info);
    // WorldToMap only scales and does not subtract the origin: row 1 starts at (1000, 2000), yet
    // 500 gives 500 / 5000 * 400 = 40. Callers pass positions relative to the origin.
    EXPECT_FLOAT_EQ(40.0f, controller->WorldToMap(info, 500.0f, 500.0f).x);
    EXPECT_FLOAT_EQ(30.0f, controller->WorldToMap(info, 500.0f, 500.0f).y);
}

TEST_F(FieldMapControllerTest, EventCellsAreBuiltPerFiveThousandUnitsAndBoundedTo256)
{
    source.category30 = true;
    // The count is rounded down and then limited: map 400 has 6000 / 5000 = 1 cell a side, while
    // map 12 would have 10 000 000 / 5000 = 2000 and gets 256.
    const struct {
        int32_t map;
        size_t rows;
        size_t columns;
    } cases[] = {{400, 1, 1}, {12, 256, 256}};
    // Map 12 has to come last, because the marking below needs its large grid: cell (1, 2) does
    // not exist in map 400's grid of one cell.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.map);
        controller->Activate();
        EnterMap(c.map);
        ASSERT_TRUE(controller->AreCellsBuilt());
        ASSERT_EQ(c.rows, controller->GetCells().size());
        EXPECT_EQ(c.columns, controller->GetCells()[0].size());
    }
    // A marked cell is unmarked after 3 s; a cell outside the grid is ignored.
    source.object.nCellRow = 1;
    source.object.nCellColumn = 2;
    Command(F::CMD_CELL_MARKED);
    EXPECT_EQ(1, controller->GetCells()[1][2].nMarked);
    source.object.nCellRow = 300;
    Command(F::CMD_CELL_MARKED);
    source.now += 3001;
    controller->UpdateState();
    EXPECT_EQ(0, controller->GetCells()[1][2].nMarked);
}

TEST_F(FieldMapControllerTest, TheTakeButtonAsksForTheRightOrGivesItBack)
{
    // Stands for a click on the control bound as 0x02; no real button is needed.
    CUIElement::S_BINDING_ENTRY click = {UI_CONTROLLER_CLASS_CODE, F::kId, F::Binding(0x02), {}};
    controller->OnBoundControl(click);
    ASSERT_EQ(1u, router.requests.size());
    EXPECT_EQ(F::REQUEST_TAKE_RIGHT, router.requests[0]);
    EXPECT_EQ(F::REPLY_TAKE_RIGHT, router.replies[0]);
    EXPECT_EQ(1, controller->GetBoards().GetRequestPending());
    // The reply ends the pending request and makes 1 the holder, which is the id SetUp gives the
    // own character.
    Command(F::REPLY_TAKE_RIGHT);
    EXPECT_EQ(0, controller->GetBoards().GetRequestPending());
    EXPECT_EQ(1, controller->GetBoards().GetHolderId());
    // The same click now means the opposite, because the right is held.
    controller->OnBoundControl(click);
    ASSERT_EQ(2u, router.requests.size());
    EXPECT_EQ(F::REQUEST_RELEASE_RIGHT, router.requests[1]);
    Command(F::REPLY_RELEASE_RIGHT);
    EXPECT_EQ(0, controller->GetBoards().GetRightHeld());
}

} // namespace

}  // namespace CALYXO_TEST_FILE
