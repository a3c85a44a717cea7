// The key configuration window: viewing the other set, the pending question and its answers,
// Escape pressed in a UI manager, the numpad message after a commit, Reset staying pending, keys
// landing in the option block, and edits that never outlive an open or the window.
#include "Client/Data/UserOptions.h"
#include "Client/UI/Input/KeyBindings.h"
#include "Client/UI/Controls/UICheckBox.h"
#include "Client/UI/Input/UIInputEvent.h"
#include "Client/UI/Controls/UIKeyBindField.h"
#include "Client/UI/Controls/UITextButton.h"
#include "Client/UI/Input/UserOptionKeySource.h"
#include "Client/UI/Windows/Options/KeyConfigWindow.h"
#include "MenuTestSupport.h"
#include "../UIManagerTestSupport.h"

#include <gtest/gtest.h>

namespace CALYXO_TEST_FILE {

namespace {

constexpr int kJumpAction = 54; // any bindable action
constexpr int kKeyJ = 36;
constexpr int kNumpad1 = 79;

class KeyConfigWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LoadTestTable(1, 420, {130, 131, 354}));
        SetUIServices(&services);
        CUIElement::ResetGlobals();
        ResetUserOptions();
        g_KeyBindings.SetOptionSource(&g_UserOptionKeySource);
        g_KeyBindings.ResetAllToDefaults();
        g_KeyBindings.ApplyOptions();
        root = new CRecordingElement(kTaskClassUI, 0x7F);
        root->AddStyle(UI_STYLE_ROOT);
        g_RootTask.AddChild(root);
        window = new CKeyConfigWindow();
        root->AddChild(window);
        ASSERT_TRUE(window->Build());
        window->OpenForActiveSet();
        window->Show();
    }
    void TearDown() override
    {
        root->Destroy();
        g_KeyBindings.ResetAllToDefaults();
        ResetUserOptions();
        CUIElement::ResetGlobals();
        SetUIServices(nullptr);
        UnloadTextTable1();
    }
    void Send(int32_t command, TaskPayloadWord a0 = 0, TaskPayloadWord a1 = 0, TaskPayloadWord a2 = 0,
              TaskPayloadWord a3 = 0, TaskPayloadWord a4 = 0)
    {
        window->HandleMessage(S_TASK_MESSAGE(kTaskKeyConfig, TASK_KIND_DATA, command, a0, a1, a2, a3, a4));
    }
    // A key pressed into a field of the jump action; a key another action holds is confirmed as
    // the user would.
    static void Press(CUIElement* target, int code, int mods)
    {
        S_UI_INPUT_EVENT ev{};
        ev.uKind = uiinput::KIND_KEY;
        ev.uFlags = uiinput::FLAG_PRESSED | uiinput::FLAG_FIRST_PRESS;
        ev.key.uKeyCode = static_cast<uint8_t>(code);
        ev.key.uModifiers = static_cast<uint8_t>(mods);
        target->OnKeyInput(ev);
    }
    void Take(int which, int code, int mods = 0)
    {
        CUIKeyBindField* field = window->GetField(kJumpAction, which);
        ASSERT_NE(nullptr, field);
        const size_t boxes = MessageBoxesOf(window).size();
        Press(field, code, mods);
        if (MessageBoxesOf(window).size() > boxes)
            Send(KEYWIN_TAKE_CONFIRMED);
    }
    std::wstring LastBoxText()
    {
        const std::vector<CUIMessageBox*> boxes = MessageBoxesOf(window);
        return boxes.empty() ? L"" : BoxText(boxes.back());
    }

    CTestServices services;
    CRecordingElement* root = nullptr;
    CKeyConfigWindow* window = nullptr;
};

TEST_F(KeyConfigWindowTest, ViewingTheOtherSetSaysItCannotBeEdited)
{
    ASSERT_EQ(0, window->GetShownSet());
    Send(KEYWIN_SHOW_SET2);
    EXPECT_EQ(1, window->GetShownSet());
    EXPECT_EQ(L"t1:352", LastBoxText());
}

TEST_F(KeyConfigWindowTest, CancelWithPendingEditsAsksAndTheThirdAnswerKeepsEverything)
{
    Send(KEYWIN_CHANGED);
    ASSERT_TRUE(window->IsPending());
    EXPECT_FALSE(window->GetApplyButton()->IsDisabled());
    window->Hide();
    EXPECT_TRUE(window->IsVisible());
    EXPECT_EQ(1, window->GetPendingStep());
    EXPECT_EQ(L"t1:132", LastBoxText());
    Send(KEYWIN_ANSWER_STAY);
    EXPECT_TRUE(window->IsVisible());
    EXPECT_TRUE(window->IsPending());
    // The second answer drops the edits and carries out the close.
    window->Hide();
    Send(KEYWIN_ANSWER_DISCARD);
    EXPECT_FALSE(window->IsPending());
    EXPECT_FALSE(window->IsVisible());
}

// The window in a UI manager of its own, keys and clicks going through the manager's input.
class KeyConfigWindowKeysTest : public UIManagerFixture {
protected:
    void SetUp() override
    {
        UIManagerFixture::SetUp();
        ASSERT_TRUE(LoadTestTable(1, 420, {130, 131, 354}));
        ResetUserOptions();
        g_KeyBindings.SetOptionSource(&g_UserOptionKeySource);
        g_KeyBindings.ResetAllToDefaults();
        g_KeyBindings.ApplyOptions();
    }
    void TearDown() override
    {
        UIManagerFixture::TearDown();
        g_KeyBindings.ResetAllToDefaults();
        ResetUserOptions();
        UnloadTextTable1();
    }
    void Escape()
    {
        constexpr int kVirtualEscape = 0x1B;
        const int code = input.GetKeyboard().MapVirtualKey(false, kVirtualEscape);
        input.PushKeyEvent(uiinput::KIND_KEY, uiinput::FLAG_FIRST_PRESS | uiinput::FLAG_PRESSED, kVirtualEscape, code,
                           0, 0);
        Frame();
    }
    void Click(int x, int y)
    {
        Mouse(uiinput::KIND_LEFT_DOWN, x, y);
        Mouse(uiinput::KIND_LEFT_UP, x, y);
        Frame();
    }
};

// Escape goes to the focused button, or after a click on the window to the window itself: in
// both cases it closes the window as Cancel does, or asks first when a change is pending.
TEST_F(KeyConfigWindowKeysTest, EscapeHidesTheWindowOrAsksWhenAChangeIsPending)
{
    const struct {
        bool pending;
        bool click;
    } cases[] = {{false, false}, {false, true}, {true, false}, {true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "pending " << c.pending << ", click " << c.click);
        auto* window = new CKeyConfigWindow();
        manager.AddChild(window);
        ASSERT_TRUE(window->Build());
        window->SetPosition(CUIPoint(20.0f, 20.0f));
        window->OpenForActiveSet();
        window->Show();
        Frame();
        if (c.pending)
            window->HandleMessage(S_TASK_MESSAGE(kTaskKeyConfig, TASK_KIND_DATA, KEYWIN_CHANGED));
        if (c.click)
            Click(20 + 560, 20 + 300);   // beside the key list, on no control
        Escape();
        EXPECT_EQ(!c.pending, window->IsOwnHidden());
        EXPECT_EQ(c.pending ? 1 : 0, window->GetPendingStep());
        const std::vector<CUIMessageBox*> boxes = MessageBoxesOf(window);
        EXPECT_EQ(c.pending ? L"t1:132" : L"", boxes.empty() ? L"" : BoxText(boxes.back()));
        window->Destroy();
        Frame();
    }
}

TEST_F(KeyConfigWindowTest, AnsweringTheQuestionOfASetClickShowsThatSetWithItsNote)
{
    Send(KEYWIN_CHANGED);
    ASSERT_TRUE(window->IsPending());
    // The click on set 2 is undone and asked about.
    Send(KEYWIN_SHOW_SET2);
    EXPECT_EQ(0, window->GetShownSet());
    EXPECT_EQ(2, window->GetPendingStep());
    // Dropping the edits carries the click out: set 2 shows, with its note.
    Send(KEYWIN_ANSWER_DISCARD);
    EXPECT_FALSE(window->IsPending());
    EXPECT_EQ(1, window->GetShownSet());
    EXPECT_EQ(0, window->GetPendingStep());
    EXPECT_EQ(L"t1:352", LastBoxText());
}

TEST_F(KeyConfigWindowTest, AnAppliedKeyLandsInTheBindingsAndTheOptionBlock)
{
    Take(1, kKeyJ + 1);
    ASSERT_TRUE(window->IsPending());
    Send(KEYWIN_APPLY);
    EXPECT_FALSE(window->IsPending());
    EXPECT_EQ(kKeyJ + 1, keys::KeyCode(keys::WordKey1(g_KeyBindings.GetActiveKeyWord(0, kJumpAction))));
    // The block keeps the code in the low byte.
    EXPECT_EQ(uint32_t(kKeyJ + 1), g_UserOptions.KeyWords1[kJumpAction] & 0xFFu);
    const uint8_t* actions = g_KeyBindings.GetActionsForKey(kKeyJ + 1, 0);
    ASSERT_NE(nullptr, actions);
    EXPECT_NE(0, actions[kJumpAction]);
}

TEST_F(KeyConfigWindowTest, ANumpadKeyInSetTwoShowsTheMessageAfterTheCommit)
{
    g_UserOptions.OptionBytes[17] = 1;
    g_UserOptions.OptionBytes[18] = 1;
    g_KeyBindings.ApplyOptions();
    window->OpenForActiveSet();
    ASSERT_EQ(1, window->GetShownSet());
    Take(2, kNumpad1);
    Send(KEYWIN_APPLY);
    EXPECT_FALSE(window->IsPending());
    EXPECT_EQ(kNumpad1, keys::KeyCode(keys::WordKey2(g_KeyBindings.GetActiveKeyWord(1, kJumpAction))));
    EXPECT_EQ(L"t1:355", LastBoxText());
}

TEST_F(KeyConfigWindowTest, ResetZeroesTheShownSetsWordsAndStaysPending)
{
    g_UserOptions.KeyWords1[kJumpAction] = 0x1234;
    Send(KEYWIN_RESET);
    EXPECT_EQ(0u, g_UserOptions.KeyWords1[kJumpAction]);
    EXPECT_TRUE(window->IsPending());
    EXPECT_FALSE(window->GetApplyButton()->IsDisabled());
}

TEST_F(KeyConfigWindowTest, OpeningAgainDropsEditsThatWereNeverApplied)
{
    const uint32_t before = g_KeyBindings.GetActiveKeyWord(0, kJumpAction);
    Take(1, kKeyJ + 2);
    ASSERT_TRUE(g_KeyBindings.GetEditRecord(0, kJumpAction).nKey1Changed);
    window->OpenForActiveSet();
    EXPECT_FALSE(window->IsPending());
    EXPECT_FALSE(g_KeyBindings.GetEditRecord(0, kJumpAction).nKey1Changed);
    EXPECT_EQ(before, g_KeyBindings.GetEditRecord(0, kJumpAction).uKeyWord);
    // A later Apply commits nothing of the dropped edit.
    g_KeyBindings.CommitEdits();
    EXPECT_EQ(before, g_KeyBindings.GetActiveKeyWord(0, kJumpAction));
}

TEST_F(KeyConfigWindowTest, TheFieldsShowTheShownSetAndOnlyTheActiveSetCanBeEdited)
{
    CUIKeyBindField* key1 = window->GetField(kJumpAction, 1);
    CUIKeyBindField* key2 = window->GetField(kJumpAction, 2);
    ASSERT_NE(nullptr, key1);
    ASSERT_NE(nullptr, key2);
    // The field's own disabled mark (rows scrolled out of view are hidden as well).
    auto Disabled = [](const CUIElement* e) { return (e->GetStateWord() & UI_WORD_DISABLED) != 0; };
    const uint32_t wordA = g_KeyBindings.GetEditRecord(0, kJumpAction).uKeyWord;
    EXPECT_EQ(keys::KeyCode(keys::WordKey1(wordA)), key1->GetKeyCode());
    EXPECT_FALSE(Disabled(key1));
    Send(KEYWIN_SHOW_SET2);
    const uint32_t wordB = g_KeyBindings.GetEditRecord(1, kJumpAction).uKeyWord;
    const int codeB = keys::KeyCode(keys::WordKey2(wordB));
    EXPECT_EQ(codeB != 0 ? codeB : int(CUIKeyBindField::kNoKey), key2->GetKeyCode());
    EXPECT_EQ(1, key2->GetKeySet());
    EXPECT_TRUE(Disabled(key1));
    EXPECT_TRUE(Disabled(key2));
}

TEST_F(KeyConfigWindowTest, AKeyHeldByAnotherActionIsConfirmedAndMovesOverToTheField)
{
    // Find the action holding K in set 1 with the field's own search.
    int owner = 0, which = 0;
    g_KeyBindings.FindComboOwner(0, 0, kKeyJ + 1, &owner, &which);
    ASSERT_NE(0, owner) << "the sample bindings should give K to some action";
    ASSERT_NE(kJumpAction, owner);
    Press(window->GetField(kJumpAction, 1), kKeyJ + 1, 0);
    EXPECT_EQ(0u, LastBoxText().find(L"t1:130")) << "no confirmation naming the other action";
    ASSERT_FALSE(window->IsPending()) << "nothing changes before the confirmation";
    Send(KEYWIN_TAKE_CONFIRMED);
    EXPECT_TRUE(window->IsPending());
    EXPECT_EQ(kKeyJ + 1, window->GetField(kJumpAction, 1)->GetKeyCode());
    EXPECT_EQ(int(CUIKeyBindField::kNoKey), window->GetField(owner, which)->GetKeyCode());
    const S_KEY_EDIT& other = g_KeyBindings.GetEditRecord(0, owner);
    EXPECT_EQ(0, keys::KeyCode(which == 1 ? keys::WordKey1(other.uKeyWord) : keys::WordKey2(other.uKeyWord)));
}

TEST_F(KeyConfigWindowTest, ARightClickClearsTheFieldAfterTheQuestionAndAFreeKeyNeedsNone)
{
    CUIKeyBindField* key2 = window->GetField(kJumpAction, 2);
    ASSERT_NE(nullptr, key2);
    // A free key: taken at once, pending.
    constexpr int kF11 = 87;
    int owner = 0, which = 0;
    g_KeyBindings.FindComboOwner(0, keys::KEYMOD_CTRL | keys::KEYMOD_ALT, kF11, &owner, &which);
    ASSERT_EQ(0, owner);
    Press(key2, kF11, keys::KEYMOD_CTRL | keys::KEYMOD_ALT);
    EXPECT_TRUE(MessageBoxesOf(window).empty());
    EXPECT_TRUE(window->IsPending());
    EXPECT_EQ(keys::MakeKey(kF11, keys::KEYMOD_CTRL | keys::KEYMOD_ALT),
              keys::WordKey2(g_KeyBindings.GetEditRecord(0, kJumpAction).uKeyWord));
    // The right button's release asks; the answer clears the field and its key.
    key2->FireNotify(CUIKeyBindField::kNotifyRightRelease);
    EXPECT_EQ(L"t1:128", LastBoxText());
    Send(KEYWIN_CLEAR_CONFIRMED);
    EXPECT_EQ(int(CUIKeyBindField::kNoKey), key2->GetKeyCode());
    EXPECT_EQ(0, keys::WordKey2(g_KeyBindings.GetEditRecord(0, kJumpAction).uKeyWord));
    // Discarding shows the committed keys again.
    window->Hide();
    Send(KEYWIN_ANSWER_DISCARD);
    const uint32_t active = g_KeyBindings.GetActiveKeyWord(0, kJumpAction);
    const int code = keys::KeyCode(keys::WordKey2(active));
    EXPECT_EQ(code != 0 ? code : int(CUIKeyBindField::kNoKey), key2->GetKeyCode());
}

} // namespace

}  // namespace CALYXO_TEST_FILE
