// The clan relation windows built by the test over a fake relation source: the counts, the
// declaration line by side and kind, the status with its emblem, the flags panel, the
// declaration window's choices, toggling the window outside a clan, and the windows bound to the
// relation controller's ids, which its notifies reach.
#include "../../UIManagerTestSupport.h"
#include "ClanRelationTestSupport.h"

#include "Client/Data/DataTableRegistry.h"
#include "Client/UI/Controls/UICheckBox.h"
#include "Client/UI/Controls/UIComboBox.h"
#include "Client/UI/Controls/UIImage.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UINumberLabel.h"
#include "Client/UI/Controls/UITextButton.h"
#include "Client/UI/UIController.h"
#include "Client/UI/Windows/Clan/ClanController.h"
#include "Client/UI/Windows/ClanRelation/ClanRelationController.h"
#include "Client/UI/Windows/ClanRelation/ClanRelationDeclareWindow.h"
#include "Client/UI/Windows/ClanRelation/ClanRelationFlagsPanel.h"
#include "Client/UI/Windows/ClanRelation/ClanRelationInputWindow.h"
#include "Client/UI/Windows/ClanRelation/ClanRelationWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

// The tests put values into a fake relation source, call one of the window's Show methods and read
// back the labels, buttons and images it filled. The base fixture covers windows used on their
// own. A derived fixture also puts the relation controller into the global hub and binds two
// windows to its ids, so dialog states and refreshes travel from window to controller and back to
// a window. Source and hub are global, so each fixture undoes its changes in TearDown. The other
// windows take ids offset from this one.
constexpr int32_t kWindowId = 0x7A40;

class ClanRelationWindowTest : public UIManagerFixture {
protected:
    // Texts, tables and the fake source are in place before the window is built and shown, so
    // whatever these steps look up comes from the test's data. A failed ASSERT leaves SetUp early;
    // googletest then skips the test body but still runs TearDown, which is why the pointers below
    // start as null.
    void SetUp() override
    {
        UIManagerFixture::SetUp();
        ASSERT_TRUE(LoadRelationTexts());
        ASSERT_TRUE(LoadRelationTables());
        SetUIServices(&messages);
        // The call hands back the source that was installed before, which TearDown needs in order
        // to restore it.
        previous = SetClanRelationControllerSource(&source);
        window = new CClanRelationWindow(kTaskClassWindow, kWindowId);
        manager.AddChild(window);
        window->Build();
        window->Show();
    }
    // The global source pointer must be put back here, because the fake is a member and dies with
    // the fixture. The base TearDown runs last, after the tables and texts are unloaded.
    void TearDown() override
    {
        SetClanRelationControllerSource(previous);
        g_DataTableRegistry.Unload();
        UnloadTextTable3();
        UIManagerFixture::TearDown();
    }
    CRelationMessages messages;
    CFakeRelationSource source;
    IClanRelationControllerSource* previous = nullptr;
    CClanRelationWindow* window = nullptr;
};

TEST_F(ClanRelationWindowTest, CountsShowInAClanAndHideOutside)
{
    // Indexes 0 and 3 are the first and last of the four count labels. A label reads as text 666
    // of table 3 followed by the count, so 4 gives "t3:666 4".
    source.counts[0] = 4;
    source.counts[3] = 9;
    window->ShowCounts();
    EXPECT_STREQ(L"t3:666 4", window->GetCountLabel(0)->GetText());
    EXPECT_STREQ(L"t3:666 9", window->GetCountLabel(3)->GetText());
    EXPECT_TRUE(window->GetCountLabel(3)->IsVisible());
    // The counts stay at 4 and 9, so the hiding of all four labels can only come from inClan.
    source.inClan = false;
    window->ShowCounts();
    for (int n = 0; n < 4; ++n)
        EXPECT_FALSE(window->GetCountLabel(n)->IsVisible()) << n;
}

TEST_F(ClanRelationWindowTest, DeclarationButtonsFollowTheKindTheSideAndTheCheck)
{
    // first and second are the expected IsDisabled results, so true means the button cannot be
    // pressed. The first two rows differ only in the side: with kind 0, side 0 disables the second
    // button. Kinds 3 and 6 disable both buttons while any stays at 1; the kind 2 row also changes
    // any.
    const struct { int32_t kind; int32_t side; int32_t any; bool first; bool second; } cases[] = {
        {0, 1, 1, false, false}, {0, 0, 1, false, true}, {2, 1, 5421, true, true},
        {3, 1, 1, true, true},   {6, 1, 1, true, true},
    };
    for (const auto& c : cases) {
        // Kind and side are packed into one number for the failure message: kind 2 with side 1
        // prints 210, kind 0 with side 1 prints 10.
        SCOPED_TRACE(c.kind * 100 + c.side * 10);
        source.state = c.kind;
        source.textFlag = c.side;
        source.any = c.any;
        window->ShowDeclaration();
        EXPECT_EQ(c.first, window->GetDeclareButton(0)->IsDisabled());
        EXPECT_EQ(c.second, window->GetDeclareButton(1)->IsDisabled());
    }
    // Side 0 takes text 825 as the caption, while the name label shows the source's text
    // unchanged.
    source.textFlag = 0;
    source.text = L"Calm";
    window->ShowDeclaration();
    EXPECT_STREQ(L"t3:825", window->GetCaptionLabel()->GetText());
    EXPECT_STREQ(L"Calm", window->GetNameLabel()->GetText());
    source.inClan = false;
    window->ShowDeclaration();
    EXPECT_FALSE(window->GetCaptionLabel()->IsVisible());
    EXPECT_TRUE(window->GetDeclareButton(0)->IsDisabled());
}

TEST_F(ClanRelationWindowTest, TheEmblemShowsOnlyForValuesUpTo25)
{
    // Key 3 leads to a table value within the limit, so the emblem is shown. The emblem's own text
    // and the target's name go to separate labels, so "MillwarGuard" is not expected to match the
    // target set here.
    source.state = 2;
    source.target = L"Millford Gu";
    source.stateKey = 2;
    // A negative number belongs in the signed label; the unsigned one must stay hidden.
    source.number = -3;
    source.emblemKey = 3;
    window->ShowStatus();
    EXPECT_TRUE(window->GetEmblemImage()->IsVisible());
    EXPECT_STREQ(L"MillwarGuard", window->GetEmblemTextLabel()->GetText());
    EXPECT_STREQ(L"Millford Gu", window->GetOtherClanLabel()->GetText());
    EXPECT_STREQ(L"Trading", window->GetStateLabel()->GetText());
    EXPECT_STREQ(L"s730:2", window->GetStatusLabel()->GetText());
    EXPECT_TRUE(window->GetNumberLabel()->IsVisible());
    EXPECT_FALSE(window->GetUnsignedLabel()->IsVisible());
    // 26 is the first value past the limit. The image is still visible from the call before, so
    // ShowStatus has to hide it actively and not merely skip showing it.
    source.emblemKey = 4;   // table value 26
    window->ShowStatus();
    EXPECT_FALSE(window->GetEmblemImage()->IsVisible());
    source.emblemKey = 9;   // no row
    window->ShowStatus();
    EXPECT_FALSE(window->GetEmblemImage()->IsVisible());
}

TEST_F(ClanRelationWindowTest, ActionButtonsByKind)
{
    // With kind 1 and this kind1B value only the middle button is disabled, and it carries text
    // 673.
    source.state = 1;
    source.kind1B = 5418;
    window->ShowStatus();
    EXPECT_FALSE(window->GetActionButton(0)->IsDisabled());
    EXPECT_TRUE(window->GetActionButton(1)->IsDisabled());
    EXPECT_FALSE(window->GetActionButton(2)->IsDisabled());
    EXPECT_STREQ(L"t3:673", window->GetActionButton(1)->GetCaptionText());
    // Back at kind 0 the third button turns disabled and the other clan's name disappears, so a
    // refresh must also undo what the earlier kind showed. The status line follows the kind:
    // "s730:1" for 1, "s730:0" for 0.
    source.state = 0;
    window->ShowStatus();
    EXPECT_STREQ(L"s730:0", window->GetStatusLabel()->GetText());
    EXPECT_FALSE(window->GetActionButton(0)->IsDisabled());
    EXPECT_TRUE(window->GetActionButton(2)->IsDisabled());
    EXPECT_FALSE(window->GetOtherClanLabel()->IsVisible());
}

TEST_F(ClanRelationWindowTest, FlagsAddUpFourEightAndSixteen)
{
    auto* panel = new CClanRelationFlagsPanel(kTaskClassWindow, kWindowId + 10);
    manager.AddChild(panel);
    panel->Build();
    // The boxes weigh 4, 8 and 16 in order. The middle weight is covered only by the last row: 28
    // less 4 and 16 leaves 8.
    const struct { bool a, b, c; int32_t flags; } cases[] = {
        {false, false, false, 0}, {false, false, true, 16}, {true, false, false, 4}, {true, true, true, 28}};
    for (const auto& c : cases) {
        panel->GetBox(0)->SetChecked(c.a);
        panel->GetBox(1)->SetChecked(c.b);
        panel->GetBox(2)->SetChecked(c.c);
        EXPECT_EQ(c.flags, panel->GetFlags());
    }
}

TEST_F(ClanRelationWindowTest, TheDeclarationWindowCountsDownFromTheRelationRow)
{
    auto* declare = new CClanRelationDeclareWindow(kTaskClassWindow, kWindowId + 20);
    manager.AddChild(declare);
    declare->Build();
    // A relation has to be selected before Open, because the count lists are filled from the row
    // of the chosen relation.
    declare->GetRelationChoice()->AddItem(L"Trade", kRelationTestChoice);
    declare->GetRelationChoice()->Select(0);
    declare->Open();
    std::vector<int32_t> a;
    // SelectIndex fails past the last entry, which ends the loop. The limit of 10 is above both
    // expected lengths (3 and 8), so a surplus entry would show up in the comparison.
    for (int i = 0; i < 10; ++i) {
        if (!declare->GetCountChoiceA()->SelectIndex(i, 0))
            break;
        a.push_back(declare->GetCountChoiceA()->GetSelectedEntryId());
    }
    // The counts fall by 5 from the start value: 17, 12, 7. A further step would give 2, which is
    // not offered.
    EXPECT_EQ((std::vector<int32_t>{17, 12, 7}), a);
    std::vector<int32_t> b;
    for (int i = 0; i < 10; ++i) {
        if (!declare->GetCountChoiceB()->SelectIndex(i, 0))
            break;
        b.push_back(declare->GetCountChoiceB()->GetSelectedEntryId());
    }
    // The same step of 5 runs from 40 down to 5, and 0 is not offered.
    EXPECT_EQ((std::vector<int32_t>{40, 35, 30, 25, 20, 15, 10, 5}), b);
    // Confirm stays disabled even though the loops above have selected entries in both count
    // lists.
    EXPECT_TRUE(declare->GetConfirmButton()->IsDisabled());
    EXPECT_TRUE(declare->IsVisible());
}

TEST_F(ClanRelationWindowTest, TogglingOutsideAClanShowsText588)
{
    // SetUp leaves the window shown, so it is hidden first; otherwise Toggle would be a request to
    // close and not to open.
    window->Hide();
    source.inClan = false;
    window->Toggle();
    EXPECT_FALSE(window->IsVisible());
    // The refused toggle leaves exactly one message, and its second member holds the text.
    ASSERT_EQ(1u, messages.messages.size());
    EXPECT_EQ(L"t3:588", messages.messages[0].second);
    source.inClan = true;
    window->Toggle();
    EXPECT_TRUE(window->IsVisible());
    // Inside a clan, Toggle opens a hidden window and closes a shown one.
    window->Toggle();
    EXPECT_FALSE(window->IsVisible());
}

// The clan controller's closing row (a clan left or lost) closes a shown relation window bound to
// it and leaves a hidden one shut.
TEST_F(ClanRelationWindowTest, TheClanControllersClosingRowClosesTheWindow)
{
    CClanController controller;
    controller.Activate();
    const int32_t binding = CClanController::Binding(CClanController::B_CLOSE_WINDOWS);
    // The window is entered in the registry directly under the closing binding, which is how
    // Notify on this local controller finds it.
    g_UIControllerManager.GetRegistry().Insert(binding, window);
    ASSERT_TRUE(window->IsVisible());
    controller.Notify(binding, 0);
    EXPECT_FALSE(window->IsVisible());
    // The second notify meets a window that is already hidden; a handler that toggled would open
    // it again here.
    controller.Notify(binding, 0);
    EXPECT_FALSE(window->IsVisible());
    // The registry is global and outlives the test, so the entry must go before the fixture tears
    // the window down.
    g_UIControllerManager.GetRegistry().RemoveControl(window);
}

TEST_F(ClanRelationWindowTest, TheInputWindowOpensWithTheRelationText)
{
    source.text = L"Calm";
    // The first argument opens (1) or closes (0). The second picks the dialog: 0 is the input
    // sub-window, 1 the declaration window. While a dialog is open the declare and action buttons
    // are locked.
    window->SetDialogState(1, 0);
    ASSERT_TRUE(window->GetInputWindow()->IsVisible());
    EXPECT_TRUE(window->GetDeclareButton(0)->IsDisabled());
    EXPECT_TRUE(window->GetActionButton(2)->IsDisabled());
    window->SetDialogState(0, 0);
    EXPECT_FALSE(window->GetInputWindow()->IsVisible());
}

// The relation window (type 42) and the declaration window (type 43) bound to the relation
// controller of the hub: the window's refresh cases and dialog states run through the controller.
class ClanRelationBoundWindowsTest : public ClanRelationWindowTest {
protected:
    using C = CClanRelationController;

    // The base SetUp comes first because the bindings need its window. The factory must be
    // registered before RegisterControllers, and only then can GetController return the relation
    // controller; a missing or wrongly typed one ends in the null check.
    void SetUp() override
    {
        ClanRelationWindowTest::SetUp();
        g_UIControllerManager.RegisterControllerFactory(C::kId, MakeClanRelationController);
        g_UIControllerManager.RegisterControllers();
        controller = dynamic_cast<C*>(g_UIControllerManager.GetController(C::kId));
        ASSERT_NE(nullptr, controller);
        controller->Activate();
        declare = new CClanRelationDeclareWindow(kTaskClassWindow, kWindowId + 30);
        manager.AddChild(declare);
        declare->Build();
        declare->GetRelationChoice()->AddItem(L"Trade", kRelationTestChoice);
        declare->GetRelationChoice()->Select(0);
        // The window starts hidden so that a test can tell whether the controller opened it.
        declare->Hide();
        // Refreshes and dialog states go to the relation window, while opening, closing and the
        // shown query go to the declaration window. One SetDialogState call can therefore reach
        // the other window through the controller.
        for (int32_t n : {C::B_COUNTS, C::B_DECLARATION, C::B_STATUS, C::B_DIALOG_OPEN_DECLARE, C::B_DIALOG_OPEN_INPUT,
                          C::B_DIALOG_CLOSE_DECLARE, C::B_DIALOG_CLOSE_INPUT})
            g_UIControllerManager.Bind(C::Binding(n), window);
        for (int32_t n : {C::B_DECLARE_WINDOW, C::B_CLOSE_DECLARE_WINDOW, C::B_WINDOW_SHOWN})
            g_UIControllerManager.Bind(C::Binding(n), declare);
    }
    // Both windows leave the global registry before the base TearDown ends their UI. The null
    // factory followed by another RegisterControllers run keeps this test's factory from being
    // used by later tests.
    void TearDown() override
    {
        g_UIControllerManager.GetRegistry().RemoveControl(window);
        g_UIControllerManager.GetRegistry().RemoveControl(declare);
        g_UIControllerManager.RegisterControllerFactory(C::kId, nullptr);
        g_UIControllerManager.RegisterControllers();
        ClanRelationWindowTest::TearDown();
    }
    C* controller = nullptr;
    CClanRelationDeclareWindow* declare = nullptr;
};

TEST_F(ClanRelationBoundWindowsTest, OpeningTheDeclarationOpensTheBoundDeclarationWindow)
{
    // The relation window never touches the declaration window here itself; the request goes
    // through the controller to the bound window.
    window->SetDialogState(1, 1);
    ASSERT_TRUE(declare->IsVisible());
    // Opened by its own Open: the counts of the relation row and the disabled confirm button.
    ASSERT_TRUE(declare->GetCountChoiceA()->SelectIndex(0, 0));
    EXPECT_EQ(17, declare->GetCountChoiceA()->GetSelectedEntryId());
    EXPECT_TRUE(declare->GetConfirmButton()->IsDisabled());
    for (int n = 0; n < 2; ++n)
        EXPECT_TRUE(window->GetDeclareButton(n)->IsDisabled()) << n;
    for (int n = 0; n < 3; ++n)
        EXPECT_TRUE(window->GetActionButton(n)->IsDisabled()) << n;
    // A declaration under way: the controller reads the shown window through 0x120014.
    EXPECT_EQ(1, controller->IsWindowShown());
}

TEST_F(ClanRelationBoundWindowsTest, AShownDeclarationWindowIsNotOpenedAgain)
{
    // Show makes the window visible without running Open, so its count list is not filled. The
    // marker 99 is not among the counts that Open offers (17, 12, 7), so a refill could not go
    // unnoticed.
    declare->Show();
    declare->GetCountChoiceA()->AddItem(L"99", 99);
    window->SetDialogState(1, 1);
    // Open was not run again: the choice it would have refilled keeps its one entry.
    ASSERT_TRUE(declare->GetCountChoiceA()->SelectIndex(0, 0));
    EXPECT_EQ(99, declare->GetCountChoiceA()->GetSelectedEntryId());
    EXPECT_FALSE(declare->GetCountChoiceA()->SelectIndex(1, 0));
}

TEST_F(ClanRelationBoundWindowsTest, TheDialogBindingsActOnlyWhenForced)
{
    struct S_CASE {
        int32_t n;
        bool declareShown;
        bool inputShown;
    };
    const S_CASE cases[] = {
        {C::B_DIALOG_OPEN_DECLARE, true, false},
        {C::B_DIALOG_OPEN_INPUT, false, true},
    };
    // Each case starts with both dialogs hidden. A notify with 0 must change nothing, and the same
    // notify with 1 must open exactly the dialog named in the row.
    for (const S_CASE& c : cases) {
        declare->Hide();
        window->GetInputWindow()->Hide();
        controller->Notify(C::Binding(c.n), 0);
        EXPECT_FALSE(declare->IsVisible()) << c.n;
        EXPECT_FALSE(window->GetInputWindow()->IsVisible()) << c.n;
        controller->Notify(C::Binding(c.n), 1);
        EXPECT_EQ(c.declareShown, declare->IsVisible()) << c.n;
        EXPECT_EQ(c.inputShown, window->GetInputWindow()->IsVisible()) << c.n;
    }
    // (0, 0) closes the input sub-window again.
    controller->Notify(C::Binding(C::B_DIALOG_CLOSE_INPUT), 1);
    EXPECT_FALSE(window->GetInputWindow()->IsVisible());
}

TEST_F(ClanRelationBoundWindowsTest, TheRefreshBindingsFillTheRelationWindow)
{
    source.counts[0] = 4;
    source.state = 1;
    source.target = L"Millford";
    // Unlike the dialog bindings, the refresh bindings act on a notify with 0. Each one is checked
    // right after its own notify, by labels that the matching Show method fills.
    controller->Notify(C::Binding(C::B_COUNTS), 0);
    EXPECT_STREQ(L"t3:666 4", window->GetCountLabel(0)->GetText());
    controller->Notify(C::Binding(C::B_DECLARATION), 0);
    EXPECT_STREQ(L"t3:825", window->GetCaptionLabel()->GetText());
    controller->Notify(C::Binding(C::B_STATUS), 0);
    EXPECT_STREQ(L"Millford", window->GetOtherClanLabel()->GetText());
    EXPECT_STREQ(L"s730:1", window->GetStatusLabel()->GetText());
}

} // namespace

}  // namespace CALYXO_TEST_FILE
