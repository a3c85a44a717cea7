// The clan windows without a device: the member rows and their sort keys, the action buttons by
// rank and selection, the message window's sizing and what the clan controller's notifications
// and notices do to the windows bound under its ids.
#include "ClanFakeSource.h"

#include "Client/Data/DataTableRegistry.h"
#include "Client/UI/Controls/UIComboBox.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UINumberLabel.h"
#include "Client/UI/Controls/UITextButton.h"
#include "Client/UI/Lists/UIListView.h"
#include "Client/UI/Lists/UITextList.h"
#include "Client/UI/UIController.h"
#include "Client/UI/Windows/Clan/ClanController.h"
#include "Client/UI/Windows/Clan/ClanCreateWindow.h"
#include "Client/UI/Windows/Clan/ClanEmblemText.h"
#include "Client/UI/Windows/Clan/ClanMemberSource.h"
#include "Client/UI/Windows/Clan/ClanMessageWindow.h"
#include "Client/UI/Windows/Clan/ClanWindow.h"
#include "Client/UI/Windows/PlayerStatus/PlayerStatusController.h"
#include "Client/UI/Windows/PlayerStatus/PlayerStatusSource.h"
#include "Client/UI/Controls/UITextView.h"
#include "Client/UI/Draw/TextFormatter.h"
#include "tools/DataWriters/Tables/DataTableWriter.h"
#include "../../PopupTextsSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

using namespace clantest;

// Each test gets a built and shown window over its own fake source. The controller source and the
// sort direction bits are global, so SetUp replaces them and TearDown puts them back; a test that
// changes either needs no cleanup of its own.
class ClanWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        source.members = SampleMembers();
        m_pPrevious = SetClanControllerSource(&source);
        // The direction bits are static and outlive a window. Without this reset a sort in one
        // test would turn round the order another test expects.
        CClanMemberSource::SetDirectionBits(0);
        window = std::make_unique<CClanWindow>(kTaskClassWindow, 0x7A41);
        window->Build();
        // A hidden window's controls count as disabled.
        window->Show();
    }
    void TearDown() override
    {
        // The window goes first, while the source it was filled from is still the installed one.
        window.reset();
        CClanMemberSource::SetDirectionBits(0);
        SetClanControllerSource(m_pPrevious);
    }
    // Reads the order from the member source, not from drawn text: GetShown lists indices into
    // source.members in row order, and each is turned into its name.
    std::vector<std::wstring> Names()
    {
        std::vector<std::wstring> names;
        for (int32_t index : window->GetMemberSource()->GetShown())
            names.push_back(source.members[static_cast<size_t>(index)].name);
        return names;
    }
    // Selects by row, which is the position in the shown list and not the member's index: in name
    // order Runa is row 3 but member 0. Returns that row, or -1 with the selection untouched when
    // the name is not listed, so callers should check the result before relying on it.
    int SelectByName(const wchar_t* name)
    {
        const std::vector<int32_t>& shown = window->GetMemberSource()->GetShown();
        for (size_t row = 0; row < shown.size(); ++row)
            if (source.members[static_cast<size_t>(shown[row])].name == name) {
                window->GetMemberList()->SelectAndScroll(static_cast<int32_t>(row), true, false);
                return static_cast<int>(row);
            }
        return -1;
    }
    bool Enabled(int button) { return !window->GetButton(button)->IsDisabled(); }

    // Declared before the window, so it is destroyed after it.
    CFakeClanSource source;
    std::unique_ptr<CClanWindow> window;

private:
    IClanControllerSource* m_pPrevious = nullptr;
};

// The emblem choices by badge class (table 0xC9179539, column 1 the class) and their texts:
// keys 3 and 5 belong to class 2, key 4 to class 3.
bool LoadEmblemTables()
{
    std::string error;
    tools::DataTableSpec choices;
    tools::DataTableSpec texts;
    const struct {
        int32_t key;
        int32_t badge;
        const char16_t* text;
    } emblems[] = {{3, 2, u"Gull"}, {4, 3, u"Oak"}, {5, 2, u"Tide"}};
    // Every emblem gets a row in both tables under the same key; the key is what ties a choice to
    // its text.
    for (const auto& e : emblems) {
        tools::DataRow choice;
        choice.keys.push_back(e.key);
        // The class must sit in the second cell, so a 0 fills the first one.
        choice.cells = {tools::DataCell::MakeInt(0), tools::DataCell::MakeInt(e.badge)};
        choices.rows.push_back(choice);
        tools::DataRow text;
        text.keys.push_back(e.key);
        text.cells = {tools::DataCell::MakeText(e.text), tools::DataCell::MakeText(u"")};
        texts.rows.push_back(text);
    }
    std::vector<uint8_t> choiceImage, textImage, master;
    // The chain stops at the first failing step, so a master image is loaded only when both tables
    // and the master table were written.
    return tools::WriteDataTable(choices, choiceImage, error) && tools::WriteDataTable(texts, textImage, error) &&
           tools::WriteMasterTable({{kClanEmblemChoiceTable, choiceImage}, {kClanEmblemTable, textImage}}, master,
                                   error) &&
           g_DataTableRegistry.LoadMasterImage(master) == 1;
}

// The own player of badge class 2, as the player-status controller in the hub reports it, for as
// long as the object lives.
class COwnPlayerInHub : public IPlayerStatusSource {
public:
    COwnPlayerInHub()
    {
        // The player is filled in before this object becomes the status source, so whoever asks
        // through the source finds complete data.
        player.nId = kOwnId;
        player.pszName = L"Runa";
        player.pszGreeting = L"";
        player.nBadgeClass = 2;
        m_pPreviousSource = SetPlayerStatusSource(this);
        g_UIControllerManager.RegisterControllers();
        // Keeps the controller that held this id, for the destructor to put back.
        m_pPrevious = g_UIControllerManager.ReplaceController(CPlayerStatusController::kId, &m_Controller);
        // Runs last, when the source and the hub both point at this object.
        m_Controller.FindPlayer();
    }
    ~COwnPlayerInHub() override
    {
        // The hub must let go of m_Controller here: the member is destroyed right after this body,
        // and the hub would keep a pointer to a dead controller.
        g_UIControllerManager.ReplaceController(CPlayerStatusController::kId, m_pPrevious);
        SetPlayerStatusSource(m_pPreviousSource);
    }
    const S_PLAYER_STATUS* FindOwnPlayer() override { return &player; }

    S_PLAYER_STATUS player;

private:
    CPlayerStatusController m_Controller;
    CUIController* m_pPrevious = nullptr;
    IPlayerStatusSource* m_pPreviousSource = nullptr;
};

} // namespace

// The first list lacks Yara, whose status is 1, and is in name order without any call to Sort.
// Outside a clan the list is empty although the fake still reports five members, so the emptiness
// comes from the window's side and not from the data.
TEST_F(ClanWindowsTest, OnlyOnlineMembersAreListedUnlessAllAreShown)
{
    window->RefreshMembers();
    EXPECT_EQ((std::vector<std::wstring>{L"Aldo", L"Corin", L"Mirren", L"Runa"}), Names());
    window->GetMemberSource()->SetShowAll(1);
    window->RefreshMembers();
    EXPECT_EQ(5u, Names().size());
    source.inClan = false;
    window->RefreshMembers();
    EXPECT_TRUE(Names().empty());
}

// With all five members shown the last row is 4. Leaving out the offline one keeps rows 0 to 3, so
// the selection has to move to 3. GetSelectedMember then gives an index into the members, which is
// 0 for Runa and not the row number.
TEST_F(ClanWindowsTest, ASelectionPastTheEndMovesToTheLastRow)
{
    window->GetMemberSource()->SetShowAll(1);
    window->RefreshMembers();
    window->GetMemberList()->SelectAndScroll(4, true, false);
    window->GetMemberSource()->SetShowAll(0);
    window->RefreshMembers();
    window->KeepSelection();
    EXPECT_EQ(3, window->GetMemberList()->GetSelectedRow());
    EXPECT_EQ(L"Runa", source.members[static_cast<size_t>(window->GetSelectedMember())].name);
}

// With its bit clear a key sorts downwards and then sets bit 1 << key. KEY_VALUE_B gives 30, 21,
// 21, 12, KEY_RANK gives 3, 3, 3, 1 and KEY_VALUE_A gives 52, 40, 25, 18. Among equals the names
// stay in the ascending order that RefreshMembers left.
TEST_F(ClanWindowsTest, EachSortKeyOrdersItsColumnAndReversesItsBit)
{
    struct S_CASE
    {
        int32_t key;
        std::vector<std::wstring> first;   // with the key's bit clear: descending
    };
    const S_CASE cases[] = {
        {CClanMemberSource::KEY_NAME, {L"Runa", L"Mirren", L"Corin", L"Aldo"}},
        // Equal values keep their earlier order (the sort is stable).
        {CClanMemberSource::KEY_VALUE_B, {L"Corin", L"Aldo", L"Mirren", L"Runa"}},
        {CClanMemberSource::KEY_RANK, {L"Aldo", L"Corin", L"Mirren", L"Runa"}},
        {CClanMemberSource::KEY_VALUE_A, {L"Mirren", L"Runa", L"Corin", L"Aldo"}},
    };
    for (const S_CASE& c : cases) {
        // Every case starts from clear bits and a new window, because ties keep the order they had
        // before. After the descending name sort Mirren stands before Aldo, and a KEY_VALUE_B sort
        // on that same window would leave them so.
        CClanMemberSource::SetDirectionBits(0);
        window = std::make_unique<CClanWindow>(kTaskClassWindow, 0x7A41);
        window->Build();
        window->RefreshMembers();
        window->GetMemberSource()->Sort(c.key);
        EXPECT_EQ(c.first, Names()) << c.key;
        // Exactly one bit may be set, which also shows that the refresh before the sort touched
        // none.
        EXPECT_EQ(1u << c.key, CClanMemberSource::GetDirectionBits()) << c.key;
        EXPECT_EQ(c.key, window->GetMemberSource()->GetSortKey());
    }
}

// The second sort finds the bit set, goes upwards and clears it: 12, 21, 21, 30. Aldo stays before
// Mirren in both directions, so the upward order is a stable sort of its own and not the downward
// list read backwards, which would put Mirren first.
TEST_F(ClanWindowsTest, SortingTwiceByKeyOneGoesDownThenUp)
{
    window->RefreshMembers();
    window->GetMemberSource()->Sort(CClanMemberSource::KEY_VALUE_B);
    EXPECT_EQ((std::vector<std::wstring>{L"Corin", L"Aldo", L"Mirren", L"Runa"}), Names());
    EXPECT_EQ(0x2, CClanMemberSource::GetDirectionBits());
    window->GetMemberSource()->Sort(CClanMemberSource::KEY_VALUE_B);
    EXPECT_EQ((std::vector<std::wstring>{L"Runa", L"Aldo", L"Mirren", L"Corin"}), Names());
    EXPECT_EQ(0x0, CClanMemberSource::GetDirectionBits());
}

// A clan notice refreshes the list; the order the user chose stays and the direction bits too.
TEST_F(ClanWindowsTest, ARefreshKeepsTheShownOrder)
{
    // Sort turns its key's bit round on each call, so a refresh must restore the order without
    // going through that change. If it did turn the bit, the first round would already show 18 at
    // the top instead of 52.
    window->RefreshMembers();
    window->GetMemberSource()->Sort(CClanMemberSource::KEY_VALUE_A);
    const std::vector<std::wstring> chosen = Names();
    const uint8_t bits = CClanMemberSource::GetDirectionBits();
    for (int i = 0; i < 3; ++i) {
        window->RefreshMembers();
        EXPECT_EQ(chosen, Names()) << i;
        EXPECT_EQ(bits, CClanMemberSource::GetDirectionBits()) << i;
    }
}

TEST_F(ClanWindowsTest, RankZeroDisablesEveryButton)
{
    window->RefreshMembers();
    SelectByName(L"Corin");
    // Shows first that the buttons can be enabled for Corin, so that the disabled state below is
    // due to the rank passed in. The fake's own rank stays 1 all along.
    window->UpdateActionButtons(1);
    EXPECT_TRUE(Enabled(CClanWindow::BUTTON_PROMOTE));
    window->UpdateActionButtons(0);
    for (int i = 0; i < CClanWindow::BUTTON_COUNT; ++i)
        EXPECT_FALSE(Enabled(i)) << i;
    // Only the low byte is the rank.
    window->UpdateActionButtons(0x100);
    for (int i = 0; i < CClanWindow::BUTTON_COUNT; ++i)
        EXPECT_FALSE(Enabled(i)) << i;
}

// Runa is the own player, so the fake's checks refuse her and the four member buttons and chat go
// off. Rights, leave and invite stay on for all three selections.
TEST_F(ClanWindowsTest, TheButtonsFollowTheSelectedMember)
{
    struct S_CASE
    {
        const wchar_t* name;
        bool member;   // promote, demote, hand over and expel
        bool chat;
    };
    const S_CASE cases[] = {{L"Corin", true, true}, {L"Runa", false, false}, {L"Aldo", true, true}};
    window->RefreshMembers();
    for (const S_CASE& c : cases) {
        // SelectByName gives -1 for a name that is not listed; going on would test the buttons
        // against the previous selection.
        ASSERT_GE(SelectByName(c.name), 0) << c.name;
        window->UpdateActionButtons(1);
        for (int b : {CClanWindow::BUTTON_PROMOTE, CClanWindow::BUTTON_DEMOTE, CClanWindow::BUTTON_HAND_OVER,
                      CClanWindow::BUTTON_EXPEL})
            EXPECT_EQ(c.member, Enabled(b)) << c.name << " " << b;
        EXPECT_EQ(c.chat, Enabled(CClanWindow::BUTTON_CHAT)) << c.name;
        // These three are checked for Runa too, where no member action is possible. The expel
        // button's third value is checked after them: it has to be the member index, which is 1
        // for Corin, 0 for Runa and 3 for Aldo, and not the selected row.
        EXPECT_TRUE(Enabled(CClanWindow::BUTTON_RIGHTS));
        EXPECT_TRUE(Enabled(CClanWindow::BUTTON_LEAVE));
        EXPECT_TRUE(Enabled(CClanWindow::BUTTON_INVITE));
        // The member actions carry the selected member's entry index.
        EXPECT_EQ(window->GetSelectedMember(),
                  window->GetButton(CClanWindow::BUTTON_EXPEL)->GetNotifyBinding(UI_BUTTON_NOTIFY_CLICK).anValues[2]);
    }
}

TEST_F(ClanWindowsTest, AnOfflineMemberCannotBeWhisperedTo)
{
    // Yara is offline and gets a row only when all members are shown; otherwise the selection
    // below would fail.
    window->GetMemberSource()->SetShowAll(1);
    window->RefreshMembers();
    ASSERT_GE(SelectByName(L"Yara"), 0);
    window->UpdateActionButtons(1);
    // Expelling asks only for the fake's check, which ignores status, so it stays possible where
    // chat does not.
    EXPECT_FALSE(Enabled(CClanWindow::BUTTON_CHAT));
    EXPECT_TRUE(Enabled(CClanWindow::BUTTON_EXPEL));
}

// The text width is held between 154 and 294, the window is 36 wider, and the button starts at
// half of what the window has beyond 144. For 200 pixels that is 200, 236 and (236 - 144) / 2 =
// 46. A measured width of 0 is a case of its own and gives the widest layout, not the narrowest.
TEST_F(ClanWindowsTest, TheMessageWindowIsSizedToItsText)
{
    struct S_CASE
    {
        float pixels;
        int text, window, button;
    };
    const S_CASE cases[] = {{100.0f, 154, 190, 23}, {154.0f, 154, 190, 23}, {200.0f, 200, 236, 46},
                            {294.0f, 294, 330, 93}, {400.0f, 294, 330, 93}, {0.0f, 294, 330, 93}};
    for (const S_CASE& c : cases) {
        const CClanMessageWindow::S_LAYOUT layout = CClanMessageWindow::LayoutFor(c.pixels);
        EXPECT_EQ(c.text, layout.nTextWidth) << c.pixels;
        EXPECT_EQ(c.window, layout.nWindowWidth) << c.pixels;
        EXPECT_EQ(c.button, layout.nButtonX) << c.pixels;
    }
}

TEST_F(ClanWindowsTest, FillShowsTheClanOrHidesItsLines)
{
    window->RefreshMembers();
    window->Fill(1);
    EXPECT_STREQ(L"Harbourwatch", window->GetNameLabel()->GetText());
    EXPECT_FALSE(window->GetCountLabel()->IsOwnHidden());
    // The labels still hold the earlier clan's texts at this point, so Fill has to hide the count
    // and both value lines when there is no clan.
    source.inClan = false;
    window->Fill(0);
    EXPECT_TRUE(window->GetCountLabel()->IsOwnHidden());
    EXPECT_TRUE(window->GetValueLabel(0)->IsOwnHidden());
    EXPECT_TRUE(window->GetValueLabel(1)->IsOwnHidden());
}

// The controller reaches the window through its binding ids.
TEST_F(ClanWindowsTest, TheControllerDrivesTheBoundWindow)
{
    // The window was built but never refreshed here, so the four names can only come from the
    // controller's B_MEMBERS notification reaching it through the registry.
    CClanController controller;
    controller.Activate();
    window->Bind();
    controller.Notify(CClanController::Binding(CClanController::B_MEMBERS), 0);
    EXPECT_EQ(4u, Names().size());
    // While the invitation is open the list and all action buttons are locked; B_INVITE_CLOSED
    // gives the list back.
    controller.Notify(CClanController::Binding(CClanController::B_INVITE_OPEN), 1);
    EXPECT_TRUE(window->GetMemberList()->IsDisabled());
    for (int i = 0; i < CClanWindow::BUTTON_COUNT; ++i)
        EXPECT_FALSE(Enabled(i)) << i;
    controller.Notify(CClanController::Binding(CClanController::B_INVITE_CLOSED), 1);
    EXPECT_FALSE(window->GetMemberList()->IsDisabled());
    window->Unbind();
    // Find may give null or an empty list once nothing is bound under the id; both mean that the
    // window has left the registry.
    const auto* left = g_UIControllerManager.GetRegistry().Find(CClanController::Binding(CClanController::B_MEMBERS));
    EXPECT_TRUE(left == nullptr || left->empty());
}

// The clan notices whose rows open or close a window notify those rows forced: the founding
// offer fills the cost and the own class's emblems and opens the creation window, the clan value
// closes it, the invitation shows its notice window and the answer closes it.
TEST_F(ClanWindowsTest, TheClanNoticesOpenAndCloseTheirBoundWindows)
{
    ASSERT_TRUE(LoadEmblemTables());
    // Text 638 takes two names, first the one who invites and then the clan.
    ASSERT_TRUE(popuptest::LoadTextsAsTable(3, {{638, u"%s asks you into %s"}}));
    // Has to exist before the founding offer, since the emblem list is filtered by the own
    // player's badge class. Declared ahead of the controller and the windows, it also outlives
    // them.
    COwnPlayerInHub own;
    CClanController controller;
    controller.Activate();
    CUIBindingRegistry& registry = g_UIControllerManager.GetRegistry();
    CClanCreateWindow create(kTaskClassWindow, 0x7A44);
    create.Build();
    create.Bind();
    // Stands in for the cost line, so the number the controller sends under B_FOUND can be read
    // back directly.
    CUINumberLabel cost;
    registry.Insert(CClanController::Binding(CClanController::B_FOUND), &cost);
    CClanMessageWindow notice(kTaskClassWindow, 0x7A45, CClanMessageWindow::kNoticeTypeCode);
    notice.Build(1485, 1486);
    // One window under two ids: the first shows it, the second closes it.
    registry.Insert(CClanController::Binding(CClanController::B_NOTICE_SHOW), &notice);
    registry.Insert(CClanController::Binding(CClanController::B_NOTICE_CLOSE), &notice);
    auto command = [&](int32_t code) {
        controller.OnCommand(S_TASK_MESSAGE(kTaskClanController, TASK_KIND_DATA, code));
    };

    command(CClanController::CMD_FOUNDING_OFFER);
    // The cost comes from the fake's cost field.
    EXPECT_NEAR(25000.0, cost.GetNumber(), 1e-9);
    // Class 2 leaves keys 3 and 5 of the three emblems, and the first of them is selected.
    EXPECT_EQ(2, create.GetEmblemChoice()->GetList()->GetItemCount());
    EXPECT_EQ(3, create.GetSelectedEmblem());
    EXPECT_TRUE(create.IsVisible());
    command(CClanController::CMD_CLAN_VALUE);
    EXPECT_FALSE(create.IsVisible());
    command(CClanController::CMD_INVITED);
    EXPECT_TRUE(notice.IsVisible());
    // Welda is the fake's GetInfoName and Saltmarsh its GetNoticeText, in the order of the two
    // places in text 638.
    EXPECT_EQ(L"Welda asks you into Saltmarsh", notice.GetView()->GetText());
    command(CClanController::CMD_NAME);
    EXPECT_FALSE(notice.IsVisible());

    // Both controls are locals and the registry holds plain pointers to them, so they have to be
    // taken out before the test returns.
    registry.RemoveControl(&cost);
    registry.RemoveControl(&notice);
    g_DataTableRegistry.Unload();
    UnloadTextTable3();
}

// A notice text longer than the formatting buffer is cut at the buffer, not written past it.
TEST_F(ClanWindowsTest, ALongNoticeIsCutAtTheBuffer)
{
    // The 1500 leading letters alone fill the buffer, so the cut falls before the two name places
    // and the expected text is nothing but x. Text 1049, the member count line, gets the same
    // treatment with 1200 letters and two numbers.
    std::u16string format(1500, u'x');
    format += u" %s %s";
    ASSERT_TRUE(popuptest::LoadTextsAsTable(3, {{638, format}, {1049, std::u16string(1200, u'y') + u" %d %d"}}));
    CClanMessageWindow notice(kTaskClassWindow, 0x7A45, CClanMessageWindow::kNoticeTypeCode);
    notice.Build(1485, 1486);
    notice.ShowNotice();
    const std::wstring& shown = notice.GetView()->GetText();
    // One place of the buffer is kept for the terminating zero.
    EXPECT_EQ(UI_TEXT_CAPACITY - 1, shown.size());
    EXPECT_EQ(std::wstring(UI_TEXT_CAPACITY - 1, L'x'), shown);
    // Takes the same limit through a different path: Fill formats the count line into a label.
    window->Fill(1);
    EXPECT_EQ(UI_TEXT_CAPACITY - 1, std::wcslen(window->GetCountLabel()->GetText()));
    UnloadTextTable3();
}

}  // namespace CALYXO_TEST_FILE
