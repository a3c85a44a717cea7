// The destination controller with the real hub, a radio group of destination point controls and
// labels the tests register under its binding ids, and a fake destination state: the refresh of
// the points, choosing, the fare display, the confirm request and the popup beside a point.
#include "../ControllerTestSupport.h"
#include "DestinationTestSupport.h"

#include "Client/Base/RequestBlock.h"
#include "Client/Base/RootTask.h"
#include "Client/Data/DataTableRegistry.h"
#include "Client/UI/Controls/UICheckBox.h"
#include "Client/UI/Controls/UIImage.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UINumberLabel.h"
#include "Client/UI/UIPanel.h"
#include "Client/UI/UIPopupHost.h"
#include "Client/UI/Windows/Destination/DestinationController.h"
#include "Client/UI/Windows/Destination/DestinationPoint.h"
#include "Client/UI/Windows/Destination/DestinationPopup.h"
#include "Client/UI/Windows/Destination/DestinationSource.h"
#include "tools/DataWriters/Tables/DataTableWriter.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

using C = CDestinationController;

// The id under which LoadDestinationTable files its rows in the master image.
constexpr uint32_t kDestinationTable = 0x2FDD64AEu;

// Stands in the task tree under the request router's class code, so requests sent there end up in
// a list the tests can read. It is registered for exactly as long as it lives, so the tree never
// holds a dead pointer to it.
class CRequestRecorder : public CTaskNode {
public:
    CRequestRecorder() : CTaskNode(kTaskRequestRouter) { g_RootTask.Register(this); }
    ~CRequestRecorder() override { g_RootTask.Unregister(this); }
    int OnMessage(const S_TASK_MESSAGE& msg) override
    {
        const CRequestBlock* block = RequestBlockOf(msg);
        // Word 1 of the block is where the confirm test finds the point. A message without a block
        // records -1, which cannot be mistaken for a point number.
        requests.push_back({msg.nSubId, block != nullptr ? block->Word(1) : -1});
        return 1;
    }
    std::vector<std::pair<int32_t, int32_t>> requests;
};

// Destination rows 1..n with picture index = id * 10.
void LoadDestinationTable(int rows)
{
    // The ASSERTs here leave only this function. SetUp goes on after a failure, though gtest then
    // skips the test body.
    tools::DataTableSpec spec;
    // Ids start at 1, so asking for 50 rows gives 1 to 50; row 3, for example, holds picture index
    // 30.
    for (int32_t id = 1; id <= rows; ++id)
        spec.rows.push_back({{id}, {tools::DataCell::MakeInt(id * 10)}});
    std::vector<uint8_t> table;
    std::vector<uint8_t> master;
    std::string error;
    ASSERT_TRUE(tools::WriteDataTable(spec, table, error)) << error;
    ASSERT_TRUE(tools::WriteMasterTable({{kDestinationTable, table}}, master, error)) << error;
    ASSERT_EQ(1, g_DataTableRegistry.LoadMasterImage(master));
}

// Runs the controller under the real manager, with the source, the services and the request router
// replaced by members of the fixture. Those members die with each test, so TearDown has to put the
// previous source and services back.
class DestinationControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The table needs more than 1436 entries for that text to exist; it then reads "t3:1436 %s
        // %d".
        ASSERT_TRUE(LoadFormattedTable(3, 1500, {{1436, " %s %d"}}));
        LoadDestinationTable(50);
        m_pPreviousSource = SetDestinationSource(&source);
        m_pPreviousServices = SetUIServices(&services);
        // The factory has to be in place before RegisterControllers runs, and the controller can
        // be looked up only after that.
        g_UIControllerManager.RegisterControllerFactory(C::kControllerId, MakeDestinationController);
        g_UIControllerManager.RegisterControllers();
        controller = FindDestinationController();
        ASSERT_NE(nullptr, controller);
        controller->Activate();
    }
    void TearDown() override
    {
        // The controls go first, while the controller, source and services they were used with are
        // still installed; the rest is then put back.
        ClearControls();
        g_UIControllerManager.RegisterControllerFactory(C::kControllerId, nullptr);
        g_UIControllerManager.RegisterControllers();
        SetUIServices(m_pPreviousServices);
        SetDestinationSource(m_pPreviousSource);
        g_DataTableRegistry.Unload();
        UnloadTextTable3();
    }
    // The point controls leave the task registry before their group is deleted.
    void ClearControls()
    {
        for (CTaskNode* node : m_Registered)
            g_RootTask.Unregister(node);
        // The fare test calls this once per case, so the list must be emptied or the next call
        // would unregister points that are already deleted.
        m_Registered.clear();
        controls.Clear();
    }
    // Hands the message straight to the controller instead of sending it through the task tree. w0
    // carries the point for CMD_CONFIRM, and the status goes into word 6, where 1 is the default.
    void Command(int32_t command, int32_t w0 = 0, int32_t status = 1)
    {
        S_TASK_MESSAGE msg(controller->GetAddress(), TASK_KIND_DATA, command, w0);
        msg.anParam[6] = status;
        controller->OnCommand(msg);
    }
    // A radio group whose member i carries destination ids[i], bound for the refresh and the
    // selection clearing.
    CUIRadioGroup* BindGroup(const std::vector<int32_t>& ids)
    {
        auto* group = controls.Bind(C::Binding(C::B_POINTS), new CUIRadioGroup());
        // The second binding goes through the manager and not through controls.Bind, which would
        // list the group twice and make Clear delete it twice.
        g_UIControllerManager.Bind(C::Binding(C::B_CLEAR_SELECTION), group);
        float x = 10.0f;
        // Members stand 30 apart, at x 10, 40, 70 and so on, so an anchor's x alone tells which
        // member it belongs to.
        for (int32_t id : ids) {
            auto* point = new CDestinationPointButton(id);
            point->SetPosition(CUIPoint(x, 20.0f));
            group->AddButton(point, -1);
            g_RootTask.Register(point);
            m_Registered.push_back(point);
            x += 30.0f;
        }
        return group;
    }
    // Builds the binding entry for a chosen member by hand: the member's class code and id go in
    // the first two values, the point in its own value. The point is passed separately and is not
    // read from the member.
    void Choose(CUIElement* member, int32_t point)
    {
        CUIElement::S_BINDING_ENTRY entry = {UI_CONTROLLER_CLASS_CODE, C::kControllerId, C::Binding(C::B_CHOSEN), {}};
        entry.anValues[C::VALUE_FIRST_CLASS] = member->GetClassCode();
        entry.anValues[C::VALUE_FIRST_ID] = member->GetId();
        entry.anValues[C::VALUE_1] = point;
        controller->OnBoundControl(entry);
    }

    CFakeDestinationSource source;
    CMessageServices services;
    CBoundControls controls;
    // Registers itself when the fixture is constructed, so it is already in the task tree when
    // SetUp activates the controller.
    CRequestRecorder router;
    C* controller = nullptr;
    std::vector<CTaskNode*> m_Registered;

private:
    IDestinationSource* m_pPreviousSource = nullptr;
    IUIServices* m_pPreviousServices = nullptr;
};

// Point 1 is known but current, and point 4 is not known, so only 2 and 3 may be offered.
TEST_F(DestinationControllerTest, TheCurrentPointIsNeverOfferedAndTheFirstAvailableIsSelected)
{
    CUIRadioGroup* group = BindGroup({1, 2, 3, 4});
    source.known = {1, 2, 3};
    source.current = 1;
    // Slot 0 stays unused, so that the point number is the index here as well as the offset from
    // the binding base.
    CUIControl* available[5];
    CUIControl* unavailable[5];
    for (int32_t b = 1; b <= 4; ++b) {
        available[b] = controls.Bind(C::Binding(C::B_POINT_AVAILABLE + b), new CUIControl());
        unavailable[b] = controls.Bind(C::Binding(C::B_POINT_UNAVAILABLE + b), new CUIControl());
        // Both controls start in the state opposite to the one checked: the refresh itself has to
        // show the available control of points 2 and 3 and hide the unavailable one of points 1
        // and 4.
        available[b]->Hide();
        unavailable[b]->Show();
    }
    Command(C::CMD_POINTS_CHANGED);
    const struct {
        int32_t point;
        bool offered;
    } expected[] = {{1, false}, {2, true}, {3, true}, {4, false}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.point);
        EXPECT_EQ(e.offered, available[e.point]->IsVisible());
        // For a point that is not offered, the unavailable control must be both hidden and
        // disabled; for an offered one, at least one of the two must not hold.
        EXPECT_EQ(!e.offered, unavailable[e.point]->IsOwnHidden() && unavailable[e.point]->IsDisabled());
    }
    EXPECT_EQ(1, group->GetSelectedIndex()) << "point 2, the first available";
    // Both markers stand on the current point's member.
    const CUIPoint anchor = group->GetMember(0)->GetAnchor();
    EXPECT_FLOAT_EQ(anchor.GetPixelX(), controller->GetCurrentMarker().GetPixelX());
    EXPECT_FLOAT_EQ(anchor.GetPixelX(), controller->GetSelectedMarker().GetPixelX());
}

// The fake source accepts 1 to 50 and has 50 in its known set, so it is the controller that must
// leave the point out.
TEST_F(DestinationControllerTest, PointFiftyIsNeverShownNorChosen)
{
    CUIRadioGroup* group = BindGroup({50, 7});
    source.known = {50, 7};
    // Binding 0x190001 + 50 is 0x190033, which no point owns; its control stays as it was.
    auto* beyond = controls.Bind(C::Binding(C::B_POINT_AVAILABLE + 50), new CUIControl());
    beyond->Hide();
    Command(C::CMD_POINTS_CHANGED);
    EXPECT_EQ(1, group->GetSelectedIndex()) << "point 7, not point 50";
    EXPECT_TRUE(beyond->IsOwnHidden());
}

// With a fare of 500, money of 500 gives the plain colour and an enabled confirm, and 499 gives
// the warning colour and a disabled one. Without a player the fare label is left untouched and
// confirm is disabled even though the money would do, but the name still appears.
TEST_F(DestinationControllerTest, AFareEqualToTheMoneyIsAffordable)
{
    source.current = 1;
    source.names = {{2, L"Harbour"}};
    const struct {
        int64_t money;
        bool hasPlayer;
        uint32_t colour;
        double shown;
        bool confirmEnabled;
    } cases[] = {
        {500, true, C::kPlainColour, 500.0, true},
        {499, true, C::kWarningColour, 500.0, false},
        {600, false, 0xFF123456u, 0.0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.money);
        // New controls for each case, so the 500 shown in the first two cannot linger in the label
        // when the third expects 0.
        ClearControls();
        CUIRadioGroup* group = BindGroup({1, 2});
        auto* fare = controls.Bind(C::Binding(C::B_SELECTED_1), new CUINumberLabel());
        auto* name = controls.Bind(C::Binding(C::B_SELECTED_2), new CUILabel());
        auto* confirm = controls.Bind(C::Binding(C::B_CONFIRM_ENABLE), new CUIControl());
        // One control takes both bindings, so its final state shows whether enabling or disabling
        // won. Only the first binding owns it, as with the group.
        g_UIControllerManager.Bind(C::Binding(C::B_CONFIRM_DISABLE), confirm);
        // A colour that is neither plain nor warning; the case without a player expects to find it
        // unchanged.
        fare->SetControlColour(0xFF123456u);
        source.fares = {{2, 500}};
        source.money = c.money;
        source.hasPlayer = c.hasPlayer;
        Choose(group->GetMember(1), 2);
        EXPECT_EQ(2, controller->GetSelectedPoint());
        EXPECT_EQ(c.colour, fare->GetControlColour().ToArgb());
        EXPECT_EQ(c.shown, fare->GetNumber());
        EXPECT_STREQ(L"Harbour", name->GetText());
        EXPECT_EQ(c.confirmEnabled, !confirm->IsDisabled());
    }
}

TEST_F(DestinationControllerTest, ConfirmingWithoutAPointSendsNothingButClearsAndCloses)
{
    CUIRadioGroup* group = BindGroup({1, 2});
    // Selected beforehand so that the -1 below proves the confirm cleared it.
    group->Select(1);
    auto* window = controls.Bind(C::Binding(C::B_CLOSE_WINDOW), new CUIWindow(kTaskClassWindow, 0x7E01));
    window->Show();
    Command(C::CMD_CONFIRM, 0);
    EXPECT_TRUE(router.requests.empty());
    EXPECT_EQ(-1, group->GetSelectedIndex());
    EXPECT_EQ(0, controller->GetSelectedPoint());
    // With a point the request carries it.
    Command(C::CMD_CONFIRM, 4);
    // The list is never emptied between the two commands, so a count of one also shows that the
    // first confirm added nothing. The ASSERT guards the indexing that follows.
    ASSERT_EQ(1u, router.requests.size());
    EXPECT_EQ(C::REQUEST_DESTINATION, router.requests[0].first);
    EXPECT_EQ(4, router.requests[0].second);
}

TEST_F(DestinationControllerTest, TheRootPanelIsAskedThroughTheSource)
{
    CUIElement::S_BINDING_ENTRY entry = {UI_CONTROLLER_CLASS_CODE, C::kControllerId, C::Binding(C::B_ROOT_COMMAND), {}};
    controller->OnBoundControl(entry);
    EXPECT_EQ(1, source.rootCommands);
}

// Tests the popup function without a controller. The popup sits in the host's slot 1, which the
// points refer to through SetPopupKind(1).
class DestinationPopupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LoadFormattedTable(3, 1500, {{1436, " %s %d"}}));
        m_pPreviousSource = SetDestinationSource(&source);
        popup = new CUITextPopup();
        m_pPrevious = g_UIPopupHost.SetPopup(1, popup);
    }
    void TearDown() override
    {
        // The host gets its earlier popup back before this one is deleted, so that it never holds
        // a dangling pointer.
        g_UIPopupHost.SetPopup(1, m_pPrevious);
        delete popup;
        SetDestinationSource(m_pPreviousSource);
        UnloadTextTable3();
    }

    CFakeDestinationSource source;
    CUITextPopup* popup = nullptr;

private:
    IDestinationSource* m_pPreviousSource = nullptr;
    CUIElement* m_pPrevious = nullptr;
};

// At x 600 the popup ends where the point begins, at 600 - w. At x 5 there is no room on the left,
// so it starts at the point's right edge, 5 + 40 = 45. The top stays level with the point in both
// cases.
TEST_F(DestinationPopupTest, ThePopupStandsLeftOfThePointWhenItFitsElseRight)
{
    source.names = {{3, L"Bay"}};
    source.fares = {{3, 120}};
    const struct {
        float x;
        bool left;
    } cases[] = {{600.0f, true}, {5.0f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        CDestinationPointButton point(3);
        point.SetPopupKind(1);
        point.SetSize(CUIPoint(40.0f, 16.0f));
        point.SetPosition(CUIPoint(c.x, 100.0f));
        popup->Hide();
        ShowDestinationPopup(point);
        EXPECT_TRUE(popup->IsVisible());
        const float w = popup->GetSize().GetPixelX();
        // A popup of no width would fit on either side, and the two cases would no longer tell
        // anything apart.
        ASSERT_GT(w, 0.0f);
        EXPECT_FLOAT_EQ(c.left ? c.x - w : c.x + 40.0f, popup->GetPosition().GetPixelX());
        EXPECT_FLOAT_EQ(100.0f, popup->GetPosition().GetPixelY());
    }
}

TEST_F(DestinationPopupTest, APointWithoutIdOrNameHidesThePopup)
{
    source.names = {{3, L"Bay"}};
    // Id 0 stands for a point without a destination; 9 is a proper id that the source has no name
    // for.
    for (int32_t id : {0, 9}) {
        SCOPED_TRACE(id);
        CDestinationPointButton point(id);
        point.SetPopupKind(1);
        // Shown first, so that the hidden state afterwards can only come from the call.
        popup->Show();
        ShowDestinationPopup(point);
        EXPECT_TRUE(popup->IsOwnHidden());
    }
}

} // namespace

}  // namespace CALYXO_TEST_FILE
