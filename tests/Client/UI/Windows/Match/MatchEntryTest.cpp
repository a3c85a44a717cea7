// The entry half of the match controller: the two entry lists from the entry table, applying for
// an entry and confirming it, the cancel lock, the list pages and the group window's rows.
#include "MatchTestSupport.h"

#include "Client/Base/RequestBlock.h"
#include "Client/Base/RootTask.h"
#include "Client/UI/Controls/UIImageButton.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UINumberLabel.h"
#include "Client/UI/Controls/UISlot.h"
#include "Client/UI/Controls/UISlotGrid.h"
#include "Client/UI/Controls/UISlotPanel.h"
#include "Client/UI/Controls/UITextButton.h"

namespace CALYXO_TEST_FILE {

namespace {

// The entry key of the last application, read while the request block is alive.
int32_t s_nAppliedKey = 0;

void RecordAppliedKey(const S_TASK_MESSAGE& msg)
{
    if (msg.nSubId == CController50017::REQUEST_APPLY)
        s_nAppliedKey = RequestBlockOf(msg)->Word(1);
}

class MatchEntryTest : public MatchControllerTest {
protected:
    void SetUp() override
    {
        MatchControllerTest::SetUp();
        // Created before it is bound, as a window builds it: binding fills it at once.
        panel = new CUISlotPanel();
        ASSERT_TRUE(panel->Create(1, 4, 0));
        controls.Bind(M::Binding(0x0C), panel);
        g_RootTask.Register(panel);
        s_nAppliedKey = 0;
        router.onMessage = &RecordAppliedKey;
    }
    void TearDown() override
    {
        g_RootTask.Unregister(panel);
        MatchControllerTest::TearDown();
    }
    // The panel fires a binding entry of the controller.
    void Fire(int32_t n, int32_t row = 0, int32_t value = 0)
    {
        CUIElement::S_BINDING_ENTRY entry{};
        entry.nBindingId = M::Binding(n);
        entry.anValues[0] = panel->GetClassCode();
        entry.anValues[1] = panel->GetId();
        entry.anValues[2] = row;
        entry.anValues[3] = value;
        controller->OnBoundControl(entry);
    }
    std::vector<int32_t> Requests() const
    {
        std::vector<int32_t> ids;
        for (const S_TASK_MESSAGE& m : router.received)
            ids.push_back(m.nSubId);
        return ids;
    }

    CUISlotPanel* panel = nullptr;
    CTaskProbe router{kTaskRequestRouter};
};

TEST_F(MatchEntryTest, TheListsTakeTheKeysOfTheirRowsInTableOrder)
{
    EXPECT_EQ((std::vector<int32_t>{501, 502, 503}), controller->GetList(0));
    EXPECT_EQ((std::vector<int32_t>{601}), controller->GetList(1));
}

TEST_F(MatchEntryTest, ApplyingTwiceSendsTheApplicationThenTheConfirmation)
{
    controller->Notify(M::Binding(0x0C), 1);
    panel->SelectCell(1);
    Fire(0x0C);
    ASSERT_EQ((std::vector<int32_t>{M::REQUEST_APPLY}), Requests());
    EXPECT_EQ(502, s_nAppliedKey);
    EXPECT_TRUE(controller->IsBusy());
    Command(M::REPLY_APPLY_A, 0, 1);
    EXPECT_FALSE(controller->IsBusy());
    EXPECT_EQ(M::CHOICE_A, controller->GetChoice());
    Fire(0x0C);
    EXPECT_EQ((std::vector<int32_t>{M::REQUEST_APPLY, M::REQUEST_CONFIRM}), Requests());
    Command(M::REPLY_CONFIRM_A, 0, 1);
    EXPECT_EQ(M::CHOICE_CONFIRMED, controller->GetChoice());
}

TEST_F(MatchEntryTest, NoApplicationWithoutAMatchAnOpenEntryOrTheBlockedPosture)
{
    controller->Notify(M::Binding(0x0C), 1);
    panel->SelectCell(0);
    source.state = 0;
    Fire(0x0C);
    source.state = 2;
    source.entryState = 1;
    Fire(0x0C);
    source.entryState = 0;
    source.status = 0x100;
    Fire(0x0C);
    EXPECT_TRUE(Requests().empty());
    EXPECT_FALSE(controller->IsBusy());
    source.status = 0x300;
    Fire(0x0C);
    EXPECT_EQ((std::vector<int32_t>{M::REQUEST_APPLY}), Requests());
}

TEST_F(MatchEntryTest, WhileARequestIsOpenResetIndicatorsChangesNothing)
{
    auto* button = controls.Bind(M::Binding(0x10), new CUITextButton());
    controller->Notify(M::Binding(0x0C), 1);
    panel->SelectCell(0);
    Fire(0x0C);
    Command(M::REPLY_APPLY_A, 0, 1);
    controller->SetIndicators();
    EXPECT_TRUE(button->IsDisabled());
    EXPECT_EQ(std::wstring(L"t3:279"), button->GetCaption()->GetText());
    Fire(0x0C);  // the confirmation is open
    ASSERT_TRUE(controller->IsBusy());
    controller->ResetIndicators();
    EXPECT_TRUE(controller->IsCancelLocked());
    EXPECT_TRUE(button->IsDisabled());
    Command(M::REPLY_CONFIRM_A, 0, 5);
    controller->ResetIndicators();
    EXPECT_FALSE(controller->IsCancelLocked());
    EXPECT_FALSE(button->IsDisabled());
}

TEST_F(MatchEntryTest, AListPagePastTheEndShowsClearedCells)
{
    auto* other = new CUISlotPanel();
    ASSERT_TRUE(other->Create(1, 4, 0));
    controls.Bind(M::Binding(0x0D), other);
    controller->Notify(M::Binding(0x0C), 1);
    controller->Notify(M::Binding(0x0D), 1);
    const struct { CUISlotPanel* panel; std::vector<int32_t> entries; } cases[] = {
        {panel, {501, 502, 503, -1}}, {other, {601, -1, -1, -1}},
    };
    for (const auto& c : cases) {
        std::vector<int32_t> shown;
        for (int32_t i = 0; i < 4; ++i)
            shown.push_back(c.panel->GetCell(i)->GetEntry());
        EXPECT_EQ(c.entries, shown);
    }
    // A filled list is not filled again until the controller is deactivated.
    panel->GetCell(0)->SetEntry(77);
    controller->Notify(M::Binding(0x0C), 1);
    EXPECT_EQ(77, panel->GetCell(0)->GetEntry());
    controller->Deactivate();
    controller->Notify(M::Binding(0x0C), 1);
    EXPECT_EQ(501, panel->GetCell(0)->GetEntry());
}

TEST_F(MatchEntryTest, ThePagerNumberPicksThePageOfTheList)
{
    // List A holds 501-503; a panel of two cells shows them on two pages. A list fills the first
    // panel bound to it only, so the fixture's panel steps aside.
    g_UIControllerManager.GetRegistry().RemoveControl(panel);
    const struct {
        int32_t page;
        std::vector<int32_t> entries;
    } cases[] = {{1, {501, 502}}, {2, {503, -1}}, {3, {-1, -1}}, {0, {-1, -1}}};
    for (const auto& c : cases) {
        auto* two = controls.Bind(M::Binding(0x0C), new CUISlotPanel());
        ASSERT_TRUE(two->Create(1, 2, 0));
        ASSERT_NE(nullptr, two->GetPageLabel());
        two->GetPageLabel()->SetValue(c.page);
        controller->Deactivate();
        controller->Notify(M::Binding(0x0C), 1);
        EXPECT_EQ(c.entries, (std::vector<int32_t>{two->GetCell(0)->GetEntry(), two->GetCell(1)->GetEntry()}))
            << "page " << c.page;
        EXPECT_EQ(2, two->GetPageCount());
        g_UIControllerManager.GetRegistry().RemoveControl(two);
    }
}

TEST_F(MatchEntryTest, AGroupOfOneKeepsTheLeaderButtonsDisabled)
{
    auto* kick = controls.Bind(M::Binding(0x17), new CUITextButton());
    auto* action = controls.Bind(M::Binding(0x15), new CUITextButton());
    source.leader = source.ownId;
    source.groupStatus = 1;
    source.members = {{source.ownId, L"Me"}};
    Command(M::CMD_GROUP_CHANGED);
    EXPECT_TRUE(kick->IsDisabled());
    EXPECT_FALSE(action->IsDisabled());
    EXPECT_EQ(std::wstring(L"t3:281"), action->GetCaption()->GetText());
    source.members.push_back({200, L"Other"});
    Command(M::CMD_GROUP_CHANGED);
    EXPECT_FALSE(kick->IsDisabled());
    source.leader = 200;
    Command(M::CMD_GROUP_CHANGED);
    EXPECT_TRUE(kick->IsDisabled());
    EXPECT_TRUE(action->IsDisabled());
}

TEST_F(MatchEntryTest, NamesOfEightCharactersAreShownAndLongerOnesLeftEmpty)
{
    source.leader = 2;
    source.members = {{1, L"Abcdefgh"}, {2, L"Abcdefghi"}, {3, L""}};
    Command(M::CMD_GROUP_CHANGED);
    const CMatchGroupSource* rows = controller->GetGroupSource();
    ASSERT_NE(nullptr, rows);
    const struct { int32_t row; std::wstring name; int32_t image; } cases[] = {
        {0, L"Abcdefgh", -1}, {1, L"", CMatchGroupSource::kLeaderImage}, {2, L"-----", -1}, {3, L"-----", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(c.name, rows->GetName(c.row));
        EXPECT_EQ(c.image, rows->GetImage(c.row));
    }
}

TEST_F(MatchEntryTest, TheGroupLeaderStartsTheGroupWithItsRequest)
{
    source.leader = source.ownId;
    source.groupStatus = 1;
    Fire(0x06);
    source.groupStatus = 3;
    Fire(0x06);
    source.leader = 5;
    source.groupStatus = 1;
    Fire(0x06);
    EXPECT_EQ((std::vector<int32_t>{M::REQUEST_GROUP_START, M::REQUEST_GROUP_ACTION}), Requests());
}

} // namespace

}  // namespace CALYXO_TEST_FILE
