// The agreement window: the account's text, the focus on decline, accepting, declining with its
// question, and Escape asking the same question instead of closing.
#include "Client/UI/Controls/UITextButton.h"
#include "Client/UI/Controls/UITextView.h"
#include "Client/UI/Windows/PreGame/AgreementWindow.h"
#include "PreGameTestSupport.h"

namespace CALYXO_TEST_FILE {

namespace {

// Each test opens the window through the menu, sends it command codes directly and then checks
// what reached the panel or which question box appeared.
class AgreementWindowTest : public PreGameTest {
protected:
    CAgreementWindow* Open()
    {
        // The agreement text has to be in source before this call. The lookup can yield null, so
        // each test asserts the pointer before using it.
        Menu(0x50010);
        return Child<CAgreementWindow>(kTaskMenuAgreement.nId);
    }
};

TEST_F(AgreementWindowTest, ShowsTheAccountTextWithTheFocusOnDecline)
{
    source.agreement = L"terms of the account";
    CAgreementWindow* window = Open();
    ASSERT_NE(nullptr, window);
    EXPECT_EQ(L"terms of the account", window->GetView()->GetText());
    EXPECT_EQ(CUIElement::GetFocus(), window->GetDeclineButton());
}

TEST_F(AgreementWindowTest, AcceptHandsOnAndDeclineAsksFirst)
{
    CAgreementWindow* window = Open();
    ASSERT_NE(nullptr, window);
    Command(window, CAgreementWindow::kDecline);
    std::vector<CUIMessageBox*> boxes = MessageBoxesOf(window);
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ(Txt(2, 94), BoxText(boxes[0]));
    // Declining only asks: 0x50013 must not be counted until the confirming command arrives, and
    // then exactly once.
    EXPECT_EQ(0, panel->Count(0x50013));
    // The second button withdraws: the window stays with its text.
    Command(window, CAgreementWindow::kDeclineWithdrawn);
    EXPECT_NE(nullptr, Child<CAgreementWindow>(kTaskMenuAgreement.nId));
    Command(window, CAgreementWindow::kDeclineConfirmed);
    EXPECT_EQ(1, panel->Count(0x50013));

    // Accepting is tried on a window fetched anew after the confirmed decline; the earlier pointer
    // is not used again.
    CAgreementWindow* again = Open();
    ASSERT_NE(nullptr, again);
    Command(again, CAgreementWindow::kAccept);
    EXPECT_EQ(1, panel->Count(0x50011));
}

TEST_F(AgreementWindowTest, EscapeAsksTheDeclineQuestionInsteadOfClosing)
{
    CAgreementWindow* window = Open();
    ASSERT_NE(nullptr, window);
    Command(window, UI_EVENT_ESCAPE);
    const std::vector<CUIMessageBox*> boxes = MessageBoxesOf(window);
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ(Txt(2, 94), BoxText(boxes[0]));
    // Both checks are needed: the window must still be shown and must still be the same child of
    // the panel, not a reopened one.
    EXPECT_TRUE(window->IsVisible());
    EXPECT_EQ(window, Child<CAgreementWindow>(kTaskMenuAgreement.nId));
}

} // namespace

}  // namespace CALYXO_TEST_FILE
