// The login window: the stored account, the focus rule, OK enabling, the hand-over of account
// and password, the exit question and the way back.
#include "Client/UI/Controls/UIEditBox.h"
#include "Client/UI/Controls/UITextButton.h"
#include "Client/UI/Windows/PreGame/LoginWindow.h"
#include "PreGameTestSupport.h"

#include <string>

namespace CALYXO_TEST_FILE {

namespace {

// The tests drive the login window by commands and by setting its fields directly, then read the
// results from the panel's command counts, the recorded menu services and the messages posted to
// the menu.
class LoginWindowTest : public PreGameTest {
protected:
    // A stored account must be placed in source before this call, because the tests expect the
    // field to be filled as soon as the window is open. The result can be null, so each test
    // asserts it first.
    CLoginWindow* Open()
    {
        Menu(0x50008);
        return Child<CLoginWindow>(kTaskMenuLogin.nId);
    }
};

TEST_F(LoginWindowTest, AStoredAccountFillsTheFieldAndTheFocusStartsInThePassword)
{
    source.accountId = "player";
    CLoginWindow* login = Open();
    ASSERT_NE(nullptr, login);
    EXPECT_STREQ(L"player", login->GetAccountField()->GetEditText());
    EXPECT_STREQ(L"", login->GetPasswordField()->GetEditText());
    // With the account known, only the password is left to type, so the focus goes there. OK stays
    // disabled because that field is still empty.
    EXPECT_EQ(CUIElement::GetFocus(), login->GetPasswordField());
    EXPECT_TRUE(login->GetOkButton()->IsDisabled());
}

TEST_F(LoginWindowTest, WithoutAStoredAccountTheFocusStartsInTheAccount)
{
    CLoginWindow* login = Open();
    ASSERT_NE(nullptr, login);
    EXPECT_EQ(CUIElement::GetFocus(), login->GetAccountField());
    EXPECT_TRUE(login->GetOkButton()->IsDisabled());
}

TEST_F(LoginWindowTest, AnAccountOf33CharactersIsCutTo32)
{
    // One character over the limit is enough to show that a long account is shortened and not
    // dropped: 33 go in, the first 32 stay.
    source.accountId = std::string(33, 'a');
    CLoginWindow* login = Open();
    ASSERT_NE(nullptr, login);
    EXPECT_EQ(std::wstring(32, L'a'), login->GetAccountField()->GetEditText());
}

TEST_F(LoginWindowTest, OkIsEnabledExactlyWhenBothFieldsHoldText)
{
    struct S_CASE {
        const wchar_t* account;
        const wchar_t* password;
        bool enabled;
    };
    // The order matters: the last row follows the only enabled one, so it also proves that OK is
    // disabled again when the password is emptied.
    const S_CASE cases[] = {
        {L"", L"", false}, {L"id", L"", false}, {L"", L"pw", false}, {L"id", L"pw", true}, {L"i", L"", false},
    };
    CLoginWindow* login = Open();
    ASSERT_NE(nullptr, login);
    for (const S_CASE& c : cases) {
        login->GetAccountField()->SetEditText(c.account);
        login->GetPasswordField()->SetEditText(c.password);
        // The test sends the change command itself after setting both fields, so OK is judged on
        // the finished pair and not on a state between the two calls.
        Command(login, CLoginWindow::kChanged);
        EXPECT_EQ(c.enabled, !login->GetOkButton()->IsDisabled())
            << "account \"" << std::wstring(c.account).size() << "\" password " << std::wstring(c.password).size();
    }
}

TEST_F(LoginWindowTest, OkHandsAccountAndPasswordToThePanel)
{
    CLoginWindow* login = Open();
    ASSERT_NE(nullptr, login);
    login->GetAccountField()->SetEditText(L"player");
    login->GetPasswordField()->SetEditText(L"secret");
    Command(login, CLoginWindow::kOk);
    EXPECT_EQ(1, panel->Count(0x5000A));
    // The fields hold wide text, while the services receive narrow strings.
    EXPECT_EQ("player", menuServices.account);
    EXPECT_EQ("secret", menuServices.password);
}

TEST_F(LoginWindowTest, ThePasswordLeavesItsFieldOnceSent)
{
    CLoginWindow* login = Open();
    ASSERT_NE(nullptr, login);
    CUIEditBox* password = login->GetPasswordField();
    login->GetAccountField()->SetEditText(L"player");
    password->SetEditText(L"secret");
    // Gaining the focus keeps the text for Escape: the field now holds the password twice.
    CUIElement::SetFocus(login->GetAccountField(), true);
    // The focus goes to the account first so that this call is a real gain of focus, made while
    // the field already holds "secret".
    CUIElement::SetFocus(password, true);
    Command(login, CLoginWindow::kOk);
    EXPECT_EQ("secret", menuServices.password);
    EXPECT_STREQ(L"", password->GetEditText());
    // Comparing strings would stop at the first terminator and miss characters left behind it,
    // such as "ecret" after a cleared first unit. The loop therefore reads the storage unit by
    // unit, up to and including the index equal to the capacity.
    const wchar_t* storage = password->GetEditText();
    for (int32_t i = 0; i <= password->GetBuffer().GetCapacity(); ++i)
        EXPECT_EQ(L'\0', storage[i]) << "unit " << i;
    // The account is still filled in, so OK is disabled here because of the emptied password
    // alone.
    EXPECT_TRUE(login->GetOkButton()->IsDisabled());
    EXPECT_STREQ(L"player", login->GetAccountField()->GetEditText());
    // Escape in the field brings back the text it had on gaining the focus: nothing now.
    password->HandleMessage(S_TASK_MESSAGE(password->GetClassCode(), password->GetId(), TASK_KIND_DATA, UI_EVENT_ESCAPE));
    EXPECT_STREQ(L"", password->GetEditText());
}

TEST_F(LoginWindowTest, EnterInAnEmptyFieldMovesTheFocusByItsArgument)
{
    struct S_CASE {
        TaskPayloadWord argument;
        int focus; // 0 unchanged, 1 account, 2 password
    };
    // Both fields stay empty in all three cases, so the argument alone decides: 1 leads to the
    // account, 2 to the password, and 0 leaves the focus where it was.
    const S_CASE cases[] = {{1, 1}, {2, 2}, {0, 0}};
    CLoginWindow* login = Open();
    ASSERT_NE(nullptr, login);
    for (const S_CASE& c : cases) {
        // Parking the focus on Cancel before each case keeps the result of the previous one from
        // passing for a move, and gives argument 0 a place to stay.
        CUIElement::SetFocus(login->GetCancelButton(), true);
        Command(login, CLoginWindow::kOk, c.argument);
        // The casts give the branches one common pointer type, which the conditional operator
        // needs because the button and the edit boxes differ in type.
        CUIElement* expected = c.focus == 1   ? static_cast<CUIElement*>(login->GetAccountField())
                               : c.focus == 2 ? static_cast<CUIElement*>(login->GetPasswordField())
                                              : static_cast<CUIElement*>(login->GetCancelButton());
        EXPECT_EQ(expected, CUIElement::GetFocus()) << "argument " << c.argument;
    }
    // Checked once after the loop: none of the three attempts with empty fields may have handed
    // over a login.
    EXPECT_EQ(0, panel->Count(0x5000A));
}

TEST_F(LoginWindowTest, TheExitQuestionLeavesWithExitActionTwoOrStays)
{
    CLoginWindow* login = Open();
    ASSERT_NE(nullptr, login);
    Command(login, CLoginWindow::kExit);
    const std::vector<CUIMessageBox*> boxes = MessageBoxesOf(login);
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ(Txt(2, 7), BoxText(boxes[0]));
    Command(login, CLoginWindow::kExitDeclined);
    // The value -1 shows that declining has set no exit action; confirming afterwards sets it to
    // 2.
    EXPECT_EQ(-1, menuServices.exitAction);
    EXPECT_EQ(CUIElement::GetFocus(), login->GetAccountField());
    Command(login, CLoginWindow::kExitConfirmed);
    EXPECT_EQ(2, menuServices.exitAction);
}

TEST_F(LoginWindowTest, EscapeAndCancelGoBackToTheStart)
{
    CLoginWindow* login = Open();
    ASSERT_NE(nullptr, login);
    Command(login, UI_EVENT_ESCAPE);
    EXPECT_EQ(1u, PostedToMenu(0x50004).size());
    login->GetCancelButton()->FireNotify(UI_BUTTON_NOTIFY_CLICK);
    // The posted messages add up over the test, so a count of 2 means that the click on Cancel
    // added one to the one from Escape.
    EXPECT_EQ(2u, PostedToMenu(0x50004).size());
}

TEST_F(LoginWindowTest, ThePasswordIsMaskedAndTakesNoPaste)
{
    CLoginWindow* login = Open();
    ASSERT_NE(nullptr, login);
    CUIEditBox* password = login->GetPasswordField();
    EXPECT_TRUE(password->HasControlState(UI_LABEL_PASSWORD));
    EXPECT_EQ(0, password->GetMode() & UI_EDIT_PASTE);
    // The account field is the counterexample: it accepts paste, so the missing flag belongs to
    // the password field and not to edit boxes in general.
    EXPECT_NE(0, login->GetAccountField()->GetMode() & UI_EDIT_PASTE);
    EXPECT_EQ(0, password->GetMode() & UI_EDIT_IME);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
