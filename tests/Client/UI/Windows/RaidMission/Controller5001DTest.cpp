// The raid mission controller with the real hub, controls the test registers under its binding
// ids and a fake mission source: the summary of an application, the remaining time, the result
// page's row count, which a notice gives and the page keeps within its 20 rows, the rows' names,
// and the match messages the notices queue.
#include "../ControllerTestSupport.h"

#include "Client/UI/Controls/UIGauge.h"
#include "Client/UI/Controls/UIImage.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UITextButton.h"
#include "Client/UI/Lists/UIListView.h"
#include "Client/UI/Windows/RaidMission/Controller5001D.h"
#include "Client/UI/Windows/RaidMission/MissionResultSource.h"
#include "Client/UI/Windows/RaidMission/RaidMissionSource.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

using M = CController5001D;

// Drives the controller through a fake source and reads the outcome from bound controls, from the
// result rows or from the queued messages. The fixture puts the fake in place of the current
// source, lets the hub create the controller from its factory, then subscribes and activates it. A
// test binds the controls it needs, changes the fake's public fields and then calls a refresh or
// passes a command, in that order, because that call is what makes the controller take up the new
// values. The fields start as a raid leader without an application, with 100 of 200 seconds left.
class CFakeMissionSource : public IRaidMissionSource {
public:
    int32_t GetApplicationState() const override { return state; }
    int32_t GetNoticeValue() const override { return noticeValue; }
    uint16_t GetNoticeWordA() const override { return wordA; }
    int32_t GetMatchState() const override { return 2; }
    int32_t GetMatchMode() const override { return 3; }
    float GetRemainingTime() const override { return remaining; }
    float GetTotalTime() const override { return 200.0f; }
    bool IsRaid() const override { return true; }
    bool IsRaidLeader() const override { return leader; }
    // Finds a row for whatever id it is given, so the number of rows depends on the notice value
    // and the result block alone. Id 1 gives 10 points and twenty letters b, id 2 gives 20 points
    // and twenty-five letters c.
    bool GetScoreRow(int32_t id, int32_t& points, std::wstring& name) const override
    {
        // Row 2's name is longer than a result row holds.
        points = id * 10;
        name = std::wstring(id == 2 ? 25 : 20, L'a' + static_cast<wchar_t>(id));
        return true;
    }
    void GetResult(S_RAID_RESULT_BLOCK& block) const override
    {
        // The block is reset first, so a field not set below keeps its default rather than what
        // the caller had in it.
        block = S_RAID_RESULT_BLOCK();
        // Rows 0 and 1 get the ids 1 and 2, the rest get id 0.
        for (int i = 0; i < S_RAID_RESULT_BLOCK::kRows; ++i)
            block.anIds[i] = i < 2 ? i + 1 : 0;
        block.nBonusA = 5;
        block.nBonusC = 2;
        block.nPenalty = 3;
    }
    void QueueMatchMessage(int32_t type, int32_t value) override { queued.emplace_back(type, value); }

    int32_t state = 0;
    int32_t noticeValue = 0;
    uint16_t wordA = 0;
    float remaining = 100.0f;
    bool leader = true;
    // Pairs of type and value in the order they were queued; a test that counts them per case has
    // to clear the list itself.
    std::vector<std::pair<int32_t, int32_t>> queued;
};

class Controller5001DTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Text 1174 gets this format after its tag, so a time of 0:30 reads "t3:1174 0:30".
        ASSERT_TRUE(LoadFormattedTable(3, 1500, {{1174, " %.0f:%d"}}));
        // The source and the services are in place before the hub makes the controller, and the
        // previous ones are kept for TearDown to put back.
        m_pPreviousSource = SetRaidMissionSource(&source);
        m_pPreviousServices = SetUIServices(&services);
        g_UIControllerManager.RegisterControllerFactory(M::kControllerId, MakeController5001D);
        g_UIControllerManager.RegisterControllers();
        controller = FindController5001D();
        ASSERT_NE(nullptr, controller);
        controller->SubscribeEvents();
        controller->Activate();
    }
    void TearDown() override
    {
        // The controls are cleared first, while the hub still has the controller, and the null
        // factory is registered before the source, the services and the text table go.
        controls.Clear();
        g_UIControllerManager.RegisterControllerFactory(M::kControllerId, nullptr);
        g_UIControllerManager.RegisterControllers();
        SetUIServices(m_pPreviousServices);
        SetRaidMissionSource(m_pPreviousSource);
        UnloadTextTable3();
    }

    CFakeMissionSource source;
    CMessageServices services;
    CBoundControls controls;
    // Found through the hub after registration; the fixture does not delete it.
    CController5001D* controller = nullptr;

private:
    IRaidMissionSource* m_pPreviousSource = nullptr;
    IUIServices* m_pPreviousServices = nullptr;
};

TEST_F(Controller5001DTest, WithoutAnApplicationTheSummaryIsEmptyAndALeaderMayApply)
{
    auto* state = controls.Bind(M::Binding(0x0C), new CUILabel());
    auto* apply = controls.Bind(M::Binding(0x11), new CUITextButton());
    auto* cancel = controls.Bind(M::Binding(0x07), new CUITextButton());
    auto* stop = controls.Bind(M::Binding(0x13), new CUITextButton());
    state->SetText(L"from the window");
    // A bound control keeps its window's text until the first refresh.
    controller->Notify(M::Binding(0x0C), 0);
    EXPECT_EQ(std::wstring(L"from the window"), state->GetText());
    controller->RefreshSummary();
    EXPECT_EQ(std::wstring(L""), state->GetText());
    // State 0 together with a leader enables the button. The last step of this test keeps state 0
    // and takes the leader away, which disables it again, so both conditions count.
    EXPECT_FALSE(apply->IsDisabled());
    EXPECT_TRUE(cancel->IsDisabled());
    EXPECT_TRUE(stop->IsDisabled());
    // Application state 4: the stop button stays disabled, the cancel button is enabled.
    source.state = 4;
    controller->RefreshSummary();
    EXPECT_EQ(std::wstring(L"t3:1227"), state->GetText());
    EXPECT_TRUE(apply->IsDisabled());
    EXPECT_FALSE(cancel->IsDisabled());
    EXPECT_TRUE(stop->IsDisabled());
    source.leader = false;
    source.state = 0;
    controller->RefreshSummary();
    EXPECT_TRUE(apply->IsDisabled());
}

TEST_F(Controller5001DTest, TheResultRowCountStaysWithinTwentyRows)
{
    auto* list = controls.Bind(M::Binding(0x5A), new CUIListView());
    auto* frame = controls.Bind(M::Binding(0x5B), new CUIImage());
    auto* panel = controls.Bind(M::Binding(0x5C), new CUIImage());
    // Values above 20 are cut to 20 and negative ones to 0. The cases run on the same controls, so
    // the page also has to shrink again, from 20 rows to none.
    const struct { int32_t notice; int32_t rows; } cases[] = {{3, 3}, {20, 20}, {25, 20}, {-3, 0}, {1000000, 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.notice);
        source.noticeValue = c.notice;
        // The command carries no count; the controller takes it from the source's notice value.
        controller->OnCommand(S_TASK_MESSAGE(UI_CONTROLLER_CLASS_CODE, M::kControllerId, TASK_KIND_DATA, M::CMD_RESULT));
        EXPECT_EQ(c.rows, controller->GetResultSource()->GetCount());
        // Three rows put the frame at 22 * 3 + 104 = 170 and make the panel 22 * 3 + 272 = 338
        // high; no rows leave 104 and 272.
        EXPECT_FLOAT_EQ(22.0f * c.rows + 104.0f, frame->GetPosition().y);
        EXPECT_FLOAT_EQ(22.0f * c.rows + 272.0f, panel->GetSize().y);
        // The list's height follows its own pitch and margins, not the fixed 22 per row used for
        // the frame and the panel.
        EXPECT_FLOAT_EQ(c.rows * list->GetPitch() + list->GetMarginTop() + list->GetMarginBottom(), list->GetSize().y);
    }
}

TEST_F(Controller5001DTest, TheTotalAddsTheRowsAndBonusesLessThePenalty)
{
    source.noticeValue = 2;
    controller->RefreshResult();
    // Rows 10 and 20, bonuses 5, 0 and 2, penalty 3.
    EXPECT_EQ(34, controller->GetTotal());
}

// A row name of 25 characters shows as an empty name; one of 20 shows whole.
TEST_F(Controller5001DTest, ARowNameLongerThanTwentyCharactersShowsEmpty)
{
    source.noticeValue = 2;
    controller->RefreshResult();
    CMissionResultSource* rows = controller->GetResultSource();
    ASSERT_NE(nullptr, rows);
    auto name = [&](int32_t row) {
        // A text cell comes back as an integer holding a pointer to a wide string, hence the cast;
        // the wstring takes a copy for the comparison.
        return std::wstring(reinterpret_cast<const wchar_t*>(rows->GetCell(row, 0, nullptr)));
    };
    // Result row 0 holds id 1 and row 1 holds id 2, so the overlong name is in the second row.
    EXPECT_EQ(std::wstring(20, L'b'), name(0));
    EXPECT_EQ(std::wstring(), name(1));
}

// Each notice queues the match message its notice word gives, with the notice value.
TEST_F(Controller5001DTest, TheNoticeWordPicksTheMatchMessageOfEachNotice)
{
    source.noticeValue = 17;
    // Type 0 in this table means that no message may be queued. The added scores react to word 3
    // alone, the changed score to words 1 and 2, and the values notice gives type 1 for both words
    // tried.
    const struct { int32_t command; uint16_t wordA; int32_t type; } cases[] = {
        {M::CMD_SCORES_ADDED, 3, 2},  {M::CMD_SCORES_ADDED, 2, 0},  {M::CMD_SCORES_ADDED, 1, 0},
        {M::CMD_SCORE_CHANGED, 2, 4}, {M::CMD_SCORE_CHANGED, 1, 3}, {M::CMD_SCORE_CHANGED, 3, 0},
        {M::CMD_SCORE_CHANGED, 0, 0}, {M::CMD_VALUES, 0, 1},        {M::CMD_VALUES, 3, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.command << " word " << c.wordA);
        source.queued.clear();
        source.wordA = c.wordA;
        controller->OnCommand(S_TASK_MESSAGE(UI_CONTROLLER_CLASS_CODE, M::kControllerId, TASK_KIND_DATA, c.command));
        if (c.type == 0) {
            EXPECT_TRUE(source.queued.empty());
        } else {
            // A fatal check, because the lines after it index the first entry.
            ASSERT_EQ(1u, source.queued.size());
            EXPECT_EQ(c.type, source.queued[0].first);
            EXPECT_EQ(17, source.queued[0].second);
        }
    }
}

TEST_F(Controller5001DTest, TheRemainingTimeTurnsRedBelowAQuarter)
{
    auto* label = controls.Bind(M::Binding(0x1E), new CUILabel());
    // A quarter of the 200 seconds is 50, and exactly 50 is still white. 50 seconds show as 0:50
    // although the format would round 0.83 minutes up to 1, so the minutes are cut to a whole
    // number before formatting. 125.7 seconds give 2:5, with the seconds cut and not padded.
    const struct { float t; uint32_t colour; const wchar_t* text; } cases[] = {
        {30.0f, 0xFFFF6C6Cu, L"t3:1174 0:30"},
        {50.0f, 0xFFFFFFFFu, L"t3:1174 0:50"},
        {125.7f, 0xFFFFFFFFu, L"t3:1174 2:5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        source.remaining = c.t;
        controller->UpdateState();
        EXPECT_EQ(c.colour, label->GetTextColour().ToArgb());
        EXPECT_EQ(std::wstring(c.text), label->GetText());
    }
}

} // namespace

}  // namespace CALYXO_TEST_FILE
