// The character select window with a fake preview source, the program's preview task and a probe
// for the main-menu panel: the slots from the account's list, the slot chosen by order value, the
// info panel and the buttons of a chosen slot, OK, create, back, and the deletion dialog's checks.
#include "Client/UI/Controls/UIEditBox.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UINumberLabel.h"
#include "Client/UI/Controls/UITextButton.h"
#include "Client/UI/Windows/CharacterPreview/CharacterPreviewTask.h"
#include "Client/UI/Windows/CharacterSelect/CharacterInfoPanel.h"
#include "Client/UI/Windows/CharacterSelect/CharacterSelectCommands.h"
#include "Client/UI/Windows/CharacterSelect/CharacterSelectWindow.h"
#include "Client/UI/Windows/CharacterSelect/CharacterSlotWindow.h"
#include "Client/UI/Windows/CharacterSelect/DeleteCharacterDialog.h"
#include "Client/UI/Windows/MainMenu/MainMenuPanel.h"
#include "Client/UI/Windows/MainMenu/MainMenuServices.h"
#include "../CharacterPreview/FakePreviewSource.h"
#include "../MenuTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

constexpr uint32_t kFirst = 0x5101;
constexpr uint32_t kSecond = 0x5103;
constexpr int kSlotSound = 109;

// A copy of the name from the last deletion message. It stands at file level so that the probe's
// handler, which captures nothing, can write it.
std::wstring s_DeleteName;

// Each test gets a fresh window on a fresh root, over an account with two characters and an empty
// slot between them. Commands go straight into HandleMessage. Their effects show up in one of two
// places: messages that reach the menu probe are counted by menu, while those still waiting in the
// queue are found with Posted.
class CharacterSelectWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tables are loaded without texts of their own, and the tests expect a row to read as
        // table and number, such as "t2:68". That identifies the text shown without depending on
        // its wording.
        ASSERT_TRUE(LoadTestTable(1, 300, {}));
        ASSERT_TRUE(LoadTestTable(2, 120, {}));
        SetUIServices(&services);
        CUIElement::ResetGlobals();
        PostedQueueClear();
        // The preview task is a global that outlives a test, so its state and remembered account
        // are dropped before the new source goes in. Otherwise a slot chosen in an earlier test
        // could carry over.
        g_CharacterPreviewTask.OnDestroy();
        g_CharacterPreviewTask.ForgetAccount();
        previous = SetCharacterPreviewSource(&source);
        // The account's list: slots 0 and 2, slot 2 with the larger order value.
        source.ids[0] = kFirst;
        source.ids[2] = kSecond;
        source.order[0] = 3;
        source.order[2] = 8;
        source.characters = {kFirst, kSecond};
        source.names[kFirst] = {L"MoraAnel", L"Mora"};
        source.names[kSecond] = {L"MoraTisk", L"Mora"};
        source.locations[kFirst] = (7u << 20) | 3u;
        // The map number sits above bit 20: this location belongs to map 9, which has a name
        // below, while the first character's map 7 has none.
        source.locations[kSecond] = (9u << 20) | 1u;
        source.numbers[kFirst] = 11;
        // Larger than a signed 32-bit number can hold, so a panel that treated it as signed would
        // show a negative value.
        source.numbers[kSecond] = 4000000000u;
        source.maps[9] = L"Terrace";
        root = new CRecordingElement(kTaskClassUI, 0x7F);
        root->AddStyle(UI_STYLE_ROOT);
        g_RootTask.AddChild(root);
        window = new CCharacterSelectWindow();
        root->AddChild(window);
        // The window joins the tree before it is built, and GetSlotWindow is asked afterwards,
        // since the tests need the slot window from a finished build.
        ASSERT_TRUE(window->Build());
        window->Show();
        slots = window->GetSlotWindow();
        ASSERT_NE(nullptr, slots);
        s_DeleteName.clear();
        menu.onMessage = [](const S_TASK_MESSAGE& msg) {
            // The message carries a pointer to the text, not the text itself. It is copied at once
            // because the dialog's field may change after the call.
            if (msg.nSubId == MENU_DELETE_CHARACTER && msg.anParam[0] != 0)
                s_DeleteName = reinterpret_cast<const wchar_t*>(msg.anParam[0]);
        };
    }
    void TearDown() override
    {
        // The tree goes first, while the source, services and texts it was using are still in
        // place. The source and services belong to this fixture, so the globals must stop pointing
        // at them before it ends.
        root->Destroy();
        PostedQueueClear();
        g_CharacterPreviewTask.OnDestroy();
        g_CharacterPreviewTask.ForgetAccount();
        SetCharacterPreviewSource(previous);
        CUIElement::ResetGlobals();
        SetUIServices(nullptr);
        UnloadTextTable1();
        UnloadTextTable2();
    }
    // Addresses the element itself and bypasses the queue, so the effect is there when the call
    // returns, and an open message box doesn't hold the command back.
    void Command(CUIElement* target, int32_t code)
    {
        target->HandleMessage(S_TASK_MESSAGE(target->GetAddress(), TASK_KIND_DATA, code));
    }
    // Walks the queue without taking anything out. Counts therefore grow over a test, and a second
    // look at the same message finds it again.
    std::vector<S_TASK_MESSAGE> Posted(S_TASK_ADDRESS target, int32_t kind, int32_t subId) const
    {
        std::vector<S_TASK_MESSAGE> out;
        for (S_POSTED_MESSAGE_NODE* n = PostedQueueBegin(); n != PostedQueueEnd(); n = n->pNext)
            if (n->msg.GetTarget().nClassCode == target.nClassCode && n->msg.nId == target.nId &&
                n->msg.nKind == kind && n->msg.nSubId == subId)
                out.push_back(n->msg);
        return out;
    }
    // Gives the text when exactly one box is open. Otherwise it returns something like "<0
    // boxes>", so a failed comparison prints the number found.
    std::wstring OnlyBoxText(CTaskNode* owner)
    {
        const std::vector<CUIMessageBox*> boxes = MessageBoxesOf(owner);
        return boxes.size() == 1 ? BoxText(boxes[0]) : L"<" + std::to_wstring(boxes.size()) + L" boxes>";
    }

    CTestServices services;
    CFakePreviewSource source;
    ICharacterPreviewSource* previous = nullptr;
    CRecordingElement* root = nullptr;
    CCharacterSelectWindow* window = nullptr;
    CCharacterSlotWindow* slots = nullptr;
    CTaskProbe menu{kTaskMainMenu};
};

// In {5, 9, 9} slots 1 and 2 tie and the later one wins; {7, 7, 0} gives slot 1 for the same
// reason. {0, 4, 0} shows that a zero never beats a set value, and with three zeros the choice
// falls back to slot 0.
TEST(CharacterSlotChoice, TheLargestNonZeroOrderValueWinsTheLaterSlotOnATieAndSlotZeroWithoutValues)
{
    struct S_CASE {
        int32_t values[3];
        int32_t slot;
    };
    const S_CASE cases[] = {
        {{5, 9, 9}, 2}, {{0, 0, 0}, 0}, {{3, 0, 8}, 2}, {{8, 0, 3}, 0}, {{0, 4, 0}, 1}, {{7, 7, 0}, 1},
    };
    for (const S_CASE& c : cases)
        EXPECT_EQ(c.slot, CCharacterSlotWindow::ChooseSlot(c.values))
            << c.values[0] << " " << c.values[1] << " " << c.values[2];
}

TEST_F(CharacterSelectWindowTest, RefreshNamesTheSlotsAndChoosesTheSlotWithTheLargestOrderValue)
{
    // The order values are 3, 0 and 8, so slot 2 is expected. The refresh has to bring the slot
    // list, the preview task and the info panel to the same choice.
    Command(window, SELECT_CMD_REFRESH);
    EXPECT_EQ(L"MoraAnel", std::wstring(slots->GetNameLabel(0)->GetText()));
    EXPECT_EQ(L"--------", std::wstring(slots->GetNameLabel(1)->GetText()));
    EXPECT_EQ(L"MoraTisk", std::wstring(slots->GetNameLabel(2)->GetText()));
    // The family part of the first listed character.
    EXPECT_EQ(L"Mora", std::wstring(g_CharacterPreviewTask.GetFamilyNameBuffer()));
    EXPECT_EQ(2, slots->GetSelectedSlot());
    EXPECT_EQ(2, g_CharacterPreviewTask.GetSelectedSlot());
    // The chosen character's panel: the map name of location 9 and the unsigned number.
    ASSERT_TRUE(window->GetInfoPanel()->IsVisible());
    EXPECT_EQ(L"Terrace", std::wstring(window->GetInfoPanel()->GetMapLabel()->GetText()));
    EXPECT_EQ(L"4000000000", window->GetInfoPanel()->GetNumberLabel()->GetShownText());
    // Create belongs to empty slots, and OK and delete to filled ones, so the three buttons switch
    // together.
    EXPECT_TRUE(slots->GetCreateButton()->IsDisabled());
    EXPECT_FALSE(slots->GetOkButton()->IsDisabled());
    EXPECT_FALSE(slots->GetDeleteButton()->IsDisabled());
    // The first choice of the scene plays no sound.
    EXPECT_TRUE(services.sounds.empty());
}

TEST_F(CharacterSelectWindowTest, AnEmptySlotEnablesCreateAndHidesThePanelAndAnotherSlotPlaysTheSound)
{
    Command(window, SELECT_CMD_REFRESH);
    // Drops whatever the refresh may have played, so the list below holds the sound of this one
    // selection.
    services.sounds.clear();
    slots->GetGroup()->Select(1);
    EXPECT_EQ(1, g_CharacterPreviewTask.GetSelectedSlot());
    EXPECT_FALSE(window->GetInfoPanel()->IsVisible());
    EXPECT_FALSE(slots->GetCreateButton()->IsDisabled());
    EXPECT_TRUE(slots->GetOkButton()->IsDisabled());
    EXPECT_TRUE(slots->GetDeleteButton()->IsDisabled());
    EXPECT_EQ((std::vector<int>{kSlotSound}), services.sounds);

    // The map-name table has no row for location 7: the label keeps what it showed.
    slots->GetGroup()->Select(0);
    EXPECT_TRUE(window->GetInfoPanel()->IsVisible());
    // The number must change to the first character's 11 even though the map lookup fails, which
    // shows that a missing map name doesn't stop the rest of the panel from updating.
    EXPECT_EQ(L"11", window->GetInfoPanel()->GetNumberLabel()->GetShownText());
}

// Before the first refresh no slot counts as chosen, so OK opens a box with text 68 and the menu
// hears nothing. After the refresh slot 2 is chosen and the same command reaches the menu once.
TEST_F(CharacterSelectWindowTest, OkStartsTheGameForAChosenSlotAndExplainsItselfWithoutOne)
{
    Command(window, SELECT_CMD_OK);
    EXPECT_EQ(L"t2:68", OnlyBoxText(window));
    EXPECT_EQ(0, menu.Count(MENU_SELECT_CHARACTER));
    Command(window, SELECT_CMD_REFRESH);
    Command(window, SELECT_CMD_OK);
    EXPECT_EQ(1, menu.Count(MENU_SELECT_CHARACTER));
}

TEST_F(CharacterSelectWindowTest, EnterOnTheSlotListStartsTheGameForAFilledSlotAndGoesToMakeForAnEmptyOne)
{
    Command(window, SELECT_CMD_REFRESH);
    // Sent to the slot window and not to its parent; the slot window has to pass the choice on.
    Command(slots, SELECT_CMD_SLOT_ENTER);
    EXPECT_EQ(1, menu.Count(MENU_SELECT_CHARACTER));
    slots->GetGroup()->Select(1);
    Command(slots, SELECT_CMD_SLOT_ENTER);
    // Still 1: the second Enter must not start the game again. It disables the window and queues
    // the step back to the menu instead.
    EXPECT_EQ(1, menu.Count(MENU_SELECT_CHARACTER));
    EXPECT_TRUE(window->IsDisabled());
    EXPECT_EQ(1u, Posted(kTaskMainMenu, TASK_KIND_DATA, MENU_PREVIEW_BACK).size());
}

TEST_F(CharacterSelectWindowTest, WithoutAnyCharacterCreateFirstShowsText86AndGoesOnAfterItsOk)
{
    // Both records are emptied, the slots and the known ids, so that the refresh finds an account
    // with no characters at all.
    source.ids[0] = source.ids[2] = 0;
    source.characters.clear();
    Command(window, SELECT_CMD_REFRESH);
    Command(window, SELECT_CMD_CREATE);
    const std::vector<CUIMessageBox*> boxes = MessageBoxesOf(window);
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ(L"t2:86", BoxText(boxes[0]));
    // The box's OK carries the follow-up command. The test checks that it is the right one and
    // later sends it by hand instead of clicking.
    EXPECT_EQ(SELECT_CMD_TO_MAKE, boxes[0]->GetDescription().aCommands[0].nSubId);
    // The box holds the window modal; the window itself is not switched off yet.
    EXPECT_EQ(0, window->GetStateWord() & UI_WORD_DISABLED);
    EXPECT_TRUE(Posted(kTaskMainMenu, TASK_KIND_DATA, MENU_PREVIEW_BACK).empty());
    boxes[0]->Hide();
    Command(window, SELECT_CMD_TO_MAKE);
    // The state word is read directly because it tells the window's own disabled bit apart from
    // being blocked by a box.
    EXPECT_NE(0, window->GetStateWord() & UI_WORD_DISABLED);
    EXPECT_EQ(1u, Posted(kTaskMainMenu, TASK_KIND_DATA, MENU_PREVIEW_BACK).size());
}

TEST_F(CharacterSelectWindowTest, BackPostsThePreviewTaskTheLeavingState)
{
    Command(window, SELECT_CMD_BACK);
    // The request is just queued here; no frame runs, so the preview task hasn't acted on it yet.
    EXPECT_EQ(1u, Posted(kTaskCharacterPreview, TASK_KIND_STATE, 20).size());
}

TEST_F(CharacterSelectWindowTest, TheDeletionDialogRefusesEmptyAndSpacedNamesWithTexts51And33)
{
    Command(window, SELECT_CMD_REFRESH);
    CDeleteCharacterDialog* dialog = window->GetDeleteDialog();
    ASSERT_NE(nullptr, dialog);
    EXPECT_FALSE(dialog->IsVisible());
    Command(window, SELECT_CMD_DELETE);
    ASSERT_TRUE(dialog->IsVisible());
    // Opening the dialog also tells the preview task, through the queue, that a deletion was asked
    // for.
    EXPECT_EQ(1u, Posted(kTaskCharacterPreview, TASK_KIND_DATA, CCharacterPreviewTask::PREVIEW_OP_DELETE_ASKED).size());

    struct S_CASE {
        const wchar_t* name;
        const wchar_t* text;
    };
    // The third name contains U+3000, the full-width space, which has to be refused just like the
    // ordinary one in "a b".
    for (const S_CASE& c : {S_CASE{L"", L"t2:51"}, S_CASE{L"a b", L"t2:33"}, S_CASE{L"a\u3000b", L"t2:33"}}) {
        SCOPED_TRACE(c.text);
        dialog->GetNameField()->SetEditText(c.name);
        Command(dialog, SELECT_CMD_DELETE_NAME);
        const std::vector<CUIMessageBox*> boxes = MessageBoxesOf(dialog);
        ASSERT_EQ(1u, boxes.size());
        EXPECT_EQ(std::wstring(c.text), BoxText(boxes[0]));
        EXPECT_EQ(SELECT_CMD_DELETE_AGAIN, boxes[0]->GetDescription().aCommands[0].nSubId);
        // Refused names must not reach the menu. The count covers the whole test, so it stays 0
        // through the three rounds.
        EXPECT_EQ(0, menu.Count(MENU_DELETE_CHARACTER));
        // Each round expects exactly one box, so this one is closed before the next name is tried.
        boxes[0]->Hide();
        // The box's OK shows the dialog again with an empty field.
        Command(dialog, SELECT_CMD_DELETE_AGAIN);
        EXPECT_TRUE(dialog->IsVisible());
        EXPECT_EQ(L"", std::wstring(dialog->GetName()));
    }

    // A two-letter name goes on to the panel while the field still holds it.
    dialog->GetNameField()->SetEditText(L"ab");
    Command(dialog, SELECT_CMD_DELETE_NAME);
    EXPECT_FALSE(dialog->IsVisible());
    EXPECT_EQ(1, menu.Count(MENU_DELETE_CHARACTER));
    // Compares the copy made by the probe's handler while the message was being delivered; by now
    // the dialog is hidden.
    EXPECT_EQ(L"ab", s_DeleteName);
}

TEST_F(CharacterSelectWindowTest, CancellingTheDialogHidesItAndKeepsTheSlotsShown)
{
    Command(window, SELECT_CMD_REFRESH);
    Command(window, SELECT_CMD_DELETE);
    ASSERT_TRUE(window->GetDeleteDialog()->IsVisible());
    // The cancel command goes to the window, whereas the dialog's name check above is sent to the
    // dialog itself.
    Command(window, SELECT_CMD_DELETE_CANCEL);
    EXPECT_FALSE(window->GetDeleteDialog()->IsVisible());
    EXPECT_TRUE(slots->IsVisible());
    EXPECT_EQ(0, menu.Count(MENU_DELETE_CHARACTER));
}

// The panel's command 0x50020 builds the window through the default menu services.
TEST_F(CharacterSelectWindowTest, TheMenuServicesMakeAndBuildTheSelectWindow)
{
    // Used directly, without the test's overrides, so the calls below run the default creation and
    // build steps.
    IMainMenuServices defaults;
    CUIWindow* made = defaults.CreateMenuWindow(kTaskMenuCharacterSelect.nId);
    // Confirms the type first; the static_cast further down depends on it.
    ASSERT_NE(nullptr, dynamic_cast<CCharacterSelectWindow*>(made));
    // Attached before the build, as in SetUp. From here the root takes it down together with the
    // rest of the tree in TearDown.
    root->AddChild(made);
    EXPECT_TRUE(defaults.BuildMenuWindow(made, kTaskMenuCharacterSelect.nId, 0));
    EXPECT_NE(nullptr, static_cast<CCharacterSelectWindow*>(made)->GetSlotWindow());
}

} // namespace

}  // namespace CALYXO_TEST_FILE
