// The panels of the raid mission controller: the score window listing the category-38 entries,
// the link list of the current mission, the matching mission rows, the result page's score and
// grade rows read from their tables, and the controller's bindings that fill, show and hide the
// windows, with the real hub and controls the test registers under the binding ids.
#include "../ControllerTestSupport.h"
#include "../MenuTestSupport.h"
#include "../MissionPanelFixtures.h"
#include "MissionPanelTestSupport.h"

#include "Client/Base/RequestBlock.h"
#include "Client/Base/RootTask.h"
#include "Client/Base/TaskAddresses.h"
#include "Client/Base/TaskNode.h"
#include "Client/UI/Lists/UIListView.h"
#include "Client/Data/DataTableRegistry.h"
#include "Client/UI/Windows/RaidMission/Category38Window.h"
#include "Client/UI/Windows/RaidMission/Controller5001D.h"
#include "Client/UI/Windows/RaidMission/LinkListWindow.h"
#include "Client/UI/Windows/RaidMission/MatchingRowSource.h"
#include "Client/UI/Windows/RaidMission/MissionChoiceHolder.h"
#include "Client/UI/Windows/RaidMission/RaidMissionSource.h"
#include "tools/DataWriters/Tables/DataTableWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

using namespace missionpanels;
using M = CController5001D;

// Checks the mission panels in two ways: first by filling windows and row sources directly from a
// fake source and small tables, then through the controller's bindings. Three fixtures build on
// each other. This one loads the tables and installs the source and services, the next adds the
// controller and Fire, and the last adds a row panel, a choice panel and a probe in the router's
// place. In the later tests a call of Fire reaches the controller, which fills or hides a window,
// or sends a request that the probe records.
class MissionPanelsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LoadTestTable(3, 1400, {}));
        // The string at index i titles panel i of a link list. Index 0 is a dash because the first
        // panel takes the list's own title instead, and index 2 would need a list of three panels.
        ASSERT_TRUE(LoadTestTable(1, 400, {}, {{387, {u"-", u"second", u"third"}}}));
        ASSERT_TRUE(LoadPanelTables());
        m_pPreviousSource = SetRaidMissionSource(&source);
        m_pPreviousServices = SetUIServices(&services);
    }
    void TearDown() override
    {
        // The controls go before the services, the source and the tables they were filled from.
        controls.Clear();
        SetUIServices(m_pPreviousServices);
        SetRaidMissionSource(m_pPreviousSource);
        g_DataTableRegistry.Unload();
        UnloadTextTable1();
        UnloadTextTable3();
    }
    static std::wstring TitleOf(CUIEntryPanel* panel) { return panel->GetTitle()->GetText(); }

    CFakePanelSource source;
    CMessageServices services;
    CBoundControls controls;

private:
    IRaidMissionSource* m_pPreviousSource = nullptr;
    IUIServices* m_pPreviousServices = nullptr;
};

TEST_F(MissionPanelsTest, WithoutShowAllOnlyKindsThreeAndFourAreListedWithoutAStateText)
{
    CCategory38Window window(kTaskClassWindow, 0x30090);
    S_MISSION_WINDOW_PARTS parts;
    BuildMissionWindowParts(window, 4, parts);
    window.SetParts(parts.pFrame, parts.pStack, parts.pNotice);
    // Kind 1 is left out without show-all; key 99 has no score row.
    source.entries = {{11, 1}, {12, 3}, {99, 3}, {13, 4}};
    window.Fill(false);
    EXPECT_EQ(2u, parts.pStack->GetShownCount());
    // The number shown is the first column of the score row, 102 for key 12, and not the key
    // itself.
    EXPECT_EQ(102.0, parts.numbers[0]->GetNumber());
    EXPECT_EQ(103.0, parts.numbers[1]->GetNumber());
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(6, parts.panels[static_cast<size_t>(i)]->GetStyle()) << i;
        EXPECT_FALSE(parts.panels[static_cast<size_t>(i)]->IsOwnHidden()) << i;
        EXPECT_EQ(std::wstring(L""), parts.panels[static_cast<size_t>(i)]->GetStateLabel()->GetText()) << i;
    }
    // A panel that no entry uses is hidden.
    EXPECT_TRUE(parts.panels[2]->IsOwnHidden());
    EXPECT_TRUE(parts.pNotice->IsOwnHidden());
    // The places run from number through description to state text.
    const int32_t order[] = {CUIEntryPanel::PART_NUMBER, CUIEntryPanel::PART_DESCRIPTION, CUIEntryPanel::PART_STATE};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(order[i], parts.panels[0]->GetPlace(i)) << i;
    EXPECT_FLOAT_EQ(10.0f, parts.pStack->GetPosition().GetPixelX());
    // The sizes build up from the inside: the frame is the stack plus 30 by 20, and the window is
    // the frame plus 22 by 48. A change to one step moves those outside it.
    EXPECT_FLOAT_EQ(parts.pStack->GetSize().GetPixelX() + 30.0f, parts.pFrame->GetSize().GetPixelX());
    EXPECT_FLOAT_EQ(parts.pStack->GetSize().GetPixelY() + 20.0f, parts.pFrame->GetSize().GetPixelY());
    EXPECT_FLOAT_EQ(parts.pFrame->GetSize().GetPixelX() + 22.0f, window.GetSize().GetPixelX());
    EXPECT_FLOAT_EQ(parts.pFrame->GetSize().GetPixelY() + 48.0f, window.GetSize().GetPixelY());
}

TEST_F(MissionPanelsTest, WithShowAllKindOneIsDoneInBlueAndKindTwoOpenInRed)
{
    CCategory38Window window(kTaskClassWindow, 0x30090);
    S_MISSION_WINDOW_PARTS parts;
    BuildMissionWindowParts(window, 4, parts);
    window.SetParts(parts.pFrame, parts.pStack, parts.pNotice);
    source.entries = {{11, 1}, {12, 2}, {13, 3}};
    window.Fill(true);
    ASSERT_EQ(3u, parts.pStack->GetShownCount());
    // Style, state text and colour go together by kind: 4, 5 and 6 for kinds 1, 2 and 3. Kind 3
    // has an empty state text and stays white.
    const struct { int style; const wchar_t* state; uint32_t colour; } expected[] = {
        {4, L"t3:1092", 0xFF568CFFu}, {5, L"t3:1377", 0xFFFF6C6Cu}, {6, L"", 0xFFFFFFFFu}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(expected[i].style, parts.panels[i]->GetStyle()) << i;
        EXPECT_EQ(std::wstring(expected[i].state), parts.panels[i]->GetStateLabel()->GetText()) << i;
        EXPECT_EQ(expected[i].colour, parts.panels[i]->GetStateLabel()->GetControlColour().ToArgb()) << i;
    }
}

TEST_F(MissionPanelsTest, NoEntryOrOnlyFailingEntriesGiveTheEmptyLayout)
{
    // Three ways to end up with nothing to list: no entry at all, entries whose kinds need
    // show-all, and entries of a listed kind whose keys have no score row.
    const std::vector<std::pair<int32_t, int32_t>> cases[] = {{}, {{11, 1}, {12, 2}}, {{98, 3}, {99, 4}}};
    for (const auto& entries : cases) {
        CCategory38Window window(kTaskClassWindow, 0x30090);
        S_MISSION_WINDOW_PARTS parts;
        BuildMissionWindowParts(window, 4, parts);
        window.SetParts(parts.pFrame, parts.pStack, parts.pNotice);
        source.entries = entries;
        window.Fill(false);
        EXPECT_TRUE(parts.pStack->IsOwnHidden()) << entries.size();
        EXPECT_FALSE(parts.pNotice->IsOwnHidden()) << entries.size();
        EXPECT_FLOAT_EQ(224.0f, parts.pFrame->GetSize().GetPixelX());
        EXPECT_FLOAT_EQ(34.0f, parts.pFrame->GetSize().GetPixelY());
        // The window is 28 wider than the frame here, 224 + 28 = 252, against 22 in the filled
        // layout. The height keeps the same step, 34 + 48 = 82.
        EXPECT_FLOAT_EQ(252.0f, window.GetSize().GetPixelX());
        EXPECT_FLOAT_EQ(82.0f, window.GetSize().GetPixelY());
    }
}

TEST_F(MissionPanelsTest, AStackTooShortEndsTheFillBeforeAnyLayout)
{
    CCategory38Window window(kTaskClassWindow, 0x30090);
    S_MISSION_WINDOW_PARTS parts;
    // One panel for two entries that would both be listed, so the fill runs out of panels at the
    // second.
    BuildMissionWindowParts(window, 1, parts);
    window.SetParts(parts.pFrame, parts.pStack, parts.pNotice);
    // This size serves as a marker: if the fill went on to the layout, it would be replaced.
    window.SetSize(CUIPoint(300.0f, 200.0f));
    source.entries = {{12, 3}, {13, 3}};
    window.Fill(false);
    EXPECT_FLOAT_EQ(300.0f, window.GetSize().GetPixelX());
    EXPECT_FLOAT_EQ(200.0f, window.GetSize().GetPixelY());
}

TEST_F(MissionPanelsTest, EachLinkListCarriesItsTitleFirstAndTheStringsOfList387After)
{
    struct S_CASE {
        uint16_t key;
        std::vector<std::wstring> titles;
        std::vector<std::wstring> texts;
    };
    // Mission 7 leads through link key 40 to rows 201, 202, 203, 205 and 206. Kind 1 forms the
    // first list with 201 and 203, kind 2 the second with 202; kind 3 and the missing row 205 are
    // passed over. Mission 8 leads through key 41 to row 204 alone.
    const S_CASE cases[] = {
        {7, {L"t3:1264", L"second", L"t3:1265"}, {L"first one", L"first two", L"second one"}},
        // Without a first list the second list's first panel still carries its title.
        {8, {L"t3:1265"}, {L"second two"}},
    };
    for (const S_CASE& c : cases) {
        CLinkListWindow window(kTaskClassWindow, 0x30091);
        S_MISSION_WINDOW_PARTS parts;
        BuildMissionWindowParts(window, 4, parts);
        window.SetParts(parts.pFrame, parts.pStack);
        source.missionKey = c.key;
        window.Fill();
        ASSERT_EQ(c.titles.size(), parts.pStack->GetShownCount()) << c.key;
        for (size_t i = 0; i < c.titles.size(); ++i) {
            EXPECT_EQ(c.titles[i], TitleOf(parts.panels[i])) << c.key << " " << i;
            // The text comes from a different column for each list: the second column of a linked
            // row for the first list, the third for the second.
            EXPECT_EQ(c.texts[i], parts.texts[i]->GetText()) << c.key << " " << i;
            EXPECT_EQ(3, parts.panels[i]->GetStyle());
            EXPECT_EQ(0xFFFFDB83u, parts.panels[i]->GetTitle()->GetControlColour().ToArgb());
        }
        // Covers the unused panels as well, so the state is set on every title and not just on the
        // shown ones.
        for (CUIEntryPanel* panel : parts.panels)
            EXPECT_TRUE(panel->GetTitle()->HasControlState(0x10));
        // The link list's frame is 20 wider than its stack, where the score window's is 30 wider.
        EXPECT_FLOAT_EQ(parts.pStack->GetSize().GetPixelX() + 20.0f, parts.pFrame->GetSize().GetPixelX());
        EXPECT_FLOAT_EQ(parts.pFrame->GetSize().GetPixelY() + 48.0f, window.GetSize().GetPixelY());
    }
}

TEST_F(MissionPanelsTest, GameStateKeyZeroGivesAnEmptyListWithTheStackLeftVisible)
{
    CLinkListWindow window(kTaskClassWindow, 0x30091);
    S_MISSION_WINDOW_PARTS parts;
    BuildMissionWindowParts(window, 2, parts);
    window.SetParts(parts.pFrame, parts.pStack);
    source.missionKey = 0;
    window.Fill();
    EXPECT_EQ(0u, parts.pStack->GetShownCount());
    // Unlike the score window, which hides its stack when it is empty, the link list hides the
    // panels and leaves the stack itself alone. The sizes are the same as in the empty score
    // window.
    EXPECT_FALSE(parts.pStack->IsOwnHidden());
    EXPECT_TRUE(parts.panels[0]->IsOwnHidden());
    EXPECT_FLOAT_EQ(224.0f, parts.pFrame->GetSize().GetPixelX());
    EXPECT_FLOAT_EQ(34.0f, parts.pFrame->GetSize().GetPixelY());
    EXPECT_FLOAT_EQ(252.0f, window.GetSize().GetPixelX());
    EXPECT_FLOAT_EQ(82.0f, window.GetSize().GetPixelY());
}

TEST_F(MissionPanelsTest, MatchingRowsTakeKindThreeRowsOfTheBadgeClassAndTheFilter)
{
    // Without a character the badge class is 0: missions 7 and 8 (kind 3, badge 0) match, mission
    // 9 is of kind 2 and mission 10 of badge 3.
    const struct { int32_t filter; std::vector<int32_t> keys; } cases[] = {{0, {7, 8}}, {9, {7}}, {6, {}}};
    for (const auto& c : cases) {
        CMatchingRowSource rows;
        rows.SetFilter(c.filter);
        rows.Rebuild();
        ASSERT_EQ(c.keys.size(), rows.GetRecords().size()) << c.filter;
        for (size_t i = 0; i < c.keys.size(); ++i)
            EXPECT_EQ(c.keys[i], rows.GetRecords()[i].nKey);
    }
    CMatchingRowSource rows;
    rows.Rebuild();
    // A reference into the source's records, so the rows must not be rebuilt while it is in use.
    const S_MATCH_RECORD& r = rows.GetRecords()[0];
    // Column 5 of mission 7 is 0x1234 + 7 = 0x123B, of which the record keeps the low byte, 0x3B.
    EXPECT_EQ(0x3Bu, r.nColumn5);
    EXPECT_EQ(117, r.nColumn11);
    EXPECT_EQ(107, r.nColumn10);
    EXPECT_EQ(97, r.nColumn9);
    EXPECT_EQ(77, r.nColumn7);
    EXPECT_EQ(9, r.nColumn4);
}

TEST_F(MissionPanelsTest, ResultRowsAndGradesComeFromTheScoreAndGradeTables)
{
    // The fake overrides neither GetScoreRow nor GetGrade, so these calls run the interface's own
    // versions, which read the loaded tables.
    const IRaidMissionSource& base = source;
    int32_t points = 0;
    std::wstring name;
    EXPECT_TRUE(base.GetScoreRow(12, points, name));
    EXPECT_EQ(102, points);
    EXPECT_EQ(std::wstring(L"twelve"), name);
    EXPECT_FALSE(base.GetScoreRow(99, points, name));
    // The grade is the last one whose start is not above the value: 49 is still below the 50 of
    // grade 2, and 120 lies between 100 and 150. The largest value must be compared as unsigned,
    // since as a signed -1 it would be below every start.
    const struct { uint32_t value; int32_t grade; } grades[] = {{0, 1}, {49, 1}, {120, 3}, {200, 5}, {0xFFFFFFFFu, 5}};
    for (const auto& g : grades)
        EXPECT_EQ(g.grade, base.GetGrade(g.value)) << g.value;
}

// The rows of a mission list panel as its list view counts them.
class CMissionRowCount : public IUIDataSource {
public:
    // Keeps a reference and not a copy, so the count follows each rebuild of the rows. The row
    // source has to outlive this object.
    explicit CMissionRowCount(const CMatchingRowSource& rows) : m_Rows(rows) {}
    int32_t GetCount() override { return static_cast<int32_t>(m_Rows.GetRecords().size()); }
    int32_t GetColumnCount() override { return 1; }
    int32_t GetColumnKind(int32_t) override { return 0; }
    // The tests need the number of rows for selecting, not their contents, so each cell is an
    // empty text.
    intptr_t GetCell(int32_t, int32_t, int32_t*) override { return reinterpret_cast<intptr_t>(L""); }

private:
    const CMatchingRowSource& m_Rows;
};

// A mission list panel: the matching rows and a list view showing them.
class CMissionRowControl : public CUIControl, public IMatchingRowHolder {
public:
    CMissionRowControl()
    {
        // The control carries the type code that the interface declares for its holders.
        SetTypeCode(IMatchingRowHolder::kTypeCode);
        list = new CUIListView();
        AddChild(list);
        list->SetDataSource(&count);
    }
    CMatchingRowSource* GetMatchingRowSource() override { return &rows; }
    CUIListView* GetMissionListView() override { return list; }
    CMatchingRowSource rows;
    // Bound to the rows declared just above it, so the list view counts what the controller
    // rebuilds in this same control.
    CMissionRowCount count{rows};
    CUIListView* list = nullptr;
};

// A panel with a one-byte choice.
class CMissionChoiceControl : public CUIControl, public IMissionChoiceHolder {
public:
    uint8_t GetMissionChoice() const override { return choice; }
    uint8_t choice = 0;
};

// The request router's place: each request's id, reply and the value its block carries.
class CMissionRouterProbe : public CTaskNode {
public:
    struct S_REQUEST
    {
        int32_t id;
        int32_t reply;
        TaskPayloadWord value;
    };
    // Takes the router's place on the task tree for as long as the probe lives; the destructor
    // gives it up.
    CMissionRouterProbe() : CTaskNode(kTaskRequestRouter) { g_RootTask.Register(this); }
    ~CMissionRouterProbe() override { g_RootTask.Unregister(this); }
    int OnMessage(const S_TASK_MESSAGE& msg) override
    {
        const CRequestBlock* block = RequestBlockOf(msg);
        // The reply id travels in the third parameter and the value in word 1 of the request
        // block. A message without a block is recorded with -1, so it still counts as a request.
        requests.push_back({msg.nSubId, static_cast<int32_t>(msg.anParam[2]), block ? block->Word(1) : -1});
        return 1;
    }
    std::vector<S_REQUEST> requests;
};

// The chat window's place: the names it is asked to address.
class CChatProbe : public CTaskNode {
public:
    CChatProbe() : CTaskNode(kTaskHudPanel30009) { g_RootTask.Register(this); }
    ~CChatProbe() override { g_RootTask.Unregister(this); }
    int OnMessage(const S_TASK_MESSAGE& msg) override
    {
        if (msg.nSubId == 0x5005F)
            names.push_back(reinterpret_cast<const wchar_t*>(msg.anParam[0]));
        return 1;
    }
    std::vector<std::wstring> names;
};

class MissionPanelBindingsTest : public MissionPanelsTest {
protected:
    void SetUp() override
    {
        // The base comes first, so that the tables, the source and the services are there when the
        // hub makes the controller.
        MissionPanelsTest::SetUp();
        g_UIControllerManager.RegisterControllerFactory(M::kControllerId, MakeController5001D);
        g_UIControllerManager.RegisterControllers();
        controller = FindController5001D();
        ASSERT_NE(nullptr, controller);
        controller->SubscribeEvents();
        controller->Activate();
    }
    void TearDown() override
    {
        // The controls are cleared before the controller's factory is withdrawn; the base then
        // clears the set a second time, when it is already empty.
        controls.Clear();
        g_UIControllerManager.RegisterControllerFactory(M::kControllerId, nullptr);
        g_UIControllerManager.RegisterControllers();
        MissionPanelsTest::TearDown();
    }
    // Hands a binding entry straight to the controller as if a control had fired it. With a panel,
    // the entry names it by class code and id; without one, both values stay zero and the entry
    // names no control.
    void Fire(int32_t n, const CUIElement* panel = nullptr)
    {
        CUIElement::S_BINDING_ENTRY entry = {};
        entry.nBindingId = M::Binding(n);
        if (panel) {
            entry.anValues[0] = panel->GetClassCode();
            entry.anValues[1] = panel->GetId();
        }
        controller->OnBoundControl(entry);
    }

    CController5001D* controller = nullptr;
};

TEST_F(MissionPanelBindingsTest, TheScoreWindowTogglesInModeThreeAndFollowsTheShowAllFlag)
{
    auto* window = controls.Bind(M::Binding(0x24), new CCategory38Window(kTaskClassWindow, 0x30090));
    // The same window is bound under a second id, so the controller reaches one window through
    // both bindings.
    g_UIControllerManager.Bind(M::Binding(0x27), window);
    S_MISSION_WINDOW_PARTS parts;
    BuildMissionWindowParts(*window, 4, parts);
    window->SetParts(parts.pFrame, parts.pStack, parts.pNotice);
    // Hidden to begin with, so that a visible window later on proves that the binding showed it.
    window->SetVisible(false);
    source.entries = {{11, 1}, {12, 3}};
    // In mode 2 the binding leaves the window hidden; in mode 3 the same binding fills and shows
    // it.
    source.mode = 2;
    Fire(0x10);
    EXPECT_FALSE(window->IsVisible());
    source.mode = 3;
    Fire(0x10);
    EXPECT_TRUE(window->IsVisible());
    // Of the two entries only the one of kind 3 is listed, as show-all is still off.
    EXPECT_EQ(1u, parts.pStack->GetShownCount());
    // Show-all refills the shown window with every kind.
    Fire(0x13);
    EXPECT_EQ(2u, parts.pStack->GetShownCount());
    EXPECT_TRUE(window->IsVisible());
    Fire(0x11);
    EXPECT_FALSE(window->IsVisible());
}

TEST_F(MissionPanelBindingsTest, TheLinkListTogglesAndIsRefilledByTheMatchPhase)
{
    auto* window = controls.Bind(M::Binding(0x22), new CLinkListWindow(kTaskClassWindow, 0x30091));
    // As with the score window, two bindings lead to one window.
    g_UIControllerManager.Bind(M::Binding(0x26), window);
    S_MISSION_WINDOW_PARTS parts;
    BuildMissionWindowParts(*window, 4, parts);
    window->SetParts(parts.pFrame, parts.pStack);
    window->SetVisible(false);
    source.missionKey = 8;
    Fire(0x0D);
    EXPECT_TRUE(window->IsVisible());
    EXPECT_EQ(1u, parts.pStack->GetShownCount());
    // Changing the key does not touch the window; the match phase command below refills it, going
    // from the one row of mission 8 to the three of mission 7.
    source.missionKey = 7;
    controller->OnCommand(S_TASK_MESSAGE(controller->GetAddress(), TASK_KIND_DATA, M::CMD_MATCH_PHASE));
    EXPECT_EQ(3u, parts.pStack->GetShownCount());
    EXPECT_TRUE(window->IsVisible());
    Fire(0x0E);
    EXPECT_FALSE(window->IsVisible());
}

TEST_F(MissionPanelBindingsTest, TheRowSourceIsRebuiltInAnyMode)
{
    auto* control = controls.Bind(M::Binding(0x08), new CMissionRowControl());
    // Mode 0 would keep the score window closed, but the row source does not depend on the mode.
    source.mode = 0;
    // The entry names no panel, so the rows are found through the control bound under 0x08. The
    // two records are missions 7 and 8.
    Fire(0x0C);
    EXPECT_EQ(2u, control->rows.GetRecords().size());
}

// A mission list panel placed on the task tree, its rows built, and the router's place.
class MissionApplicationTest : public MissionPanelBindingsTest {
protected:
    void SetUp() override
    {
        MissionPanelBindingsTest::SetUp();
        panel = controls.Bind(M::Binding(0x08), new CMissionRowControl());
        // The panels are put on the task tree as well as bound, because an entry names its panel
        // by class code and id and the controller has to find it from these.
        g_RootTask.Register(panel);
        choice = controls.Bind(M::Binding(0x7F), new CMissionChoiceControl());
        g_RootTask.Register(choice);
        source.mode = 0;
        // Builds the rows now, so that the tests have something to select.
        Fire(0x0C, panel);
        ASSERT_EQ(2u, panel->rows.GetRecords().size());
    }
    void TearDown() override
    {
        // Both panels leave the task tree before the base clears the controls.
        g_RootTask.Unregister(choice);
        g_RootTask.Unregister(panel);
        MissionPanelBindingsTest::TearDown();
    }

    CMissionRowControl* panel = nullptr;
    CMissionChoiceControl* choice = nullptr;
    // Being a member, the probe is registered before SetUp runs and stays until after TearDown, so
    // it also records requests sent during SetUp.
    CMissionRouterProbe router;
};

TEST_F(MissionApplicationTest, ALeaderWithoutAnApplicationAppliesForTheSelectedMission)
{
    // Row 1 is mission 8, the second of the matching rows 7 and 8.
    panel->list->SelectRow(1);
    // A check result of 1 sends the request without a message; the two other codes show one
    // message and send nothing.
    const struct { int32_t check; size_t sent; } cases[] = {{6002, 0}, {6006, 0}, {1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.check);
        router.requests.clear();
        services.messages.clear();
        source.applyCheck = c.check;
        Fire(0x07, panel);
        ASSERT_EQ(c.sent, router.requests.size());
        EXPECT_EQ(c.check == 1 ? 0u : 1u, services.messages.size());
    }
    // The last case leaves its single request in the probe, which is what these lines examine.
    EXPECT_EQ(0x8802, router.requests[0].id);
    EXPECT_EQ(M::REPLY_APPLY, router.requests[0].reply);
    // The request carries the mission's key, 8, and not the row index 1.
    EXPECT_EQ(8, router.requests[0].value);
    // Without a named panel nothing is asked or sent.
    router.requests.clear();
    // The check result is still 1 from the last case, so it is the unnamed panel that stops the
    // request.
    Fire(0x07);
    EXPECT_TRUE(router.requests.empty());
}

TEST_F(MissionApplicationTest, WithoutASelectedRowNothingIsSent)
{
    // The check would allow the application, so the missing row is the one thing left to stop it.
    source.applyCheck = 1;
    // No mission row matches the filter: the list has no row to select.
    panel->rows.SetFilter(77);
    // The filter takes effect with this rebuild, not when it is set. The rebuild keeps it, which
    // empties the rows.
    Fire(0x0C, panel);
    ASSERT_TRUE(panel->rows.GetRecords().empty());
    Fire(0x07, panel);
    EXPECT_TRUE(router.requests.empty());
    EXPECT_TRUE(services.messages.empty());
}

TEST_F(MissionApplicationTest, TheChoiceAndTheWithdrawalGoOutForTheNamedPanel)
{
    source.missions = {{3, L"Alpha"}, {4, L"Beta"}};
    controller->OnCommand(S_TASK_MESSAGE(controller->GetAddress(), TASK_KIND_DATA, M::CMD_MISSIONS));
    // The first mission of the list, 3, becomes the default when the missions arrive.
    ASSERT_EQ(3, controller->GetDefaultMission());
    choice->choice = 5;
    Fire(0x02, choice);
    ASSERT_EQ(1u, router.requests.size());
    EXPECT_EQ(0x8803, router.requests[0].id);
    EXPECT_EQ(M::REPLY_CHOICE, router.requests[0].reply);
    // The request takes the choice from the named panel, 5, and not the default mission 3.
    EXPECT_EQ(5, router.requests[0].value);
    // Sending a choice resets the default to 0.
    EXPECT_EQ(0, controller->GetDefaultMission());
    Fire(0x03, panel);
    ASSERT_EQ(2u, router.requests.size());
    EXPECT_EQ(0x8806, router.requests[1].id);
    EXPECT_EQ(M::REPLY_CANCEL, router.requests[1].reply);
    // Entries that name no control send nothing.
    Fire(0x02);
    Fire(0x03);
    EXPECT_EQ(2u, router.requests.size());
}

TEST_F(MissionApplicationTest, TheSelectedMissionFollowsTheNamedPanelAndItsNameGoesToTheChat)
{
    panel->list->SelectRow(1);
    Fire(0x06, panel);
    // The binding stores the key of the selected row: row 1 gives mission 8.
    EXPECT_EQ(8, controller->GetSelectedMission());
    panel->list->SelectRow(0);
    Fire(0x0C, panel);
    // The same binding that rebuilds the rows also takes over the selection, so row 0 now gives
    // mission 7.
    EXPECT_EQ(7, controller->GetSelectedMission());
    // Created before the binding fires, since the probe has to be on the task tree to receive the
    // name.
    CChatProbe chat;
    source.missions = {{3, L"Alpha"}, {4, L"Beta"}};
    panel->list->SelectRow(1);
    Fire(0x05, panel);
    // The name is looked up by row index in the source's mission list: index 1 is "Beta", although
    // that entry has id 4 and the selected row has key 8.
    EXPECT_EQ(std::vector<std::wstring>{L"Beta"}, chat.names);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
