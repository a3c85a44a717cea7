// Message boxes and the window's parts built from controls: the box's layout, its buttons sending
// their commands to the owner, the title, the title-bar buttons with collapse and pin routed
// through them, labels, the error box and the unique message.
#include "Client/Base/GameClock.h"
#include "Client/Base/RootTask.h"
#include "Client/UI/Controls/UIAnimatedImage.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Dialogs/UIMessageBox.h"
#include "Client/UI/Controls/UITextButton.h"
#include "Client/UI/Controls/UITextView.h"
#include "Client/UI/UIWindow.h"
#include "UIElementTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace CALYXO_TEST_FILE {

namespace {

// Notification n is sent as command kNotifyBase + n, so 0x7009 at the listener means notification
// 9. The highest one checked here is 0x700D, below the button commands of these tests, which start
// at 0x7101.
constexpr int32_t kNotifyBase = 0x7000;
// The window's id. A box the window opens gets this id with one more bit set, for example 0x40020
// | 0x10000000 = 0x10040020, which is how the tests find it among the window's children.
constexpr int32_t kOwnerId = 0x40020;

using CRecordingWindow = CMessageRecorder<CUIWindow>;

// The test services with a screen whose size the test changes (the back buffer after a change of
// display mode).
class CScreenServices : public CTestServices {
public:
    // The size is read from the fields at every call, so a test that assigns them changes the
    // screen for the next query, with no event in between.
    int GetScreenWidth() const override { return width; }
    int GetScreenHeight() const override { return height; }

    // The starting size equals the size given to the root element in SetUp, so screen and root
    // agree until a test changes these fields.
    int width = 1024;
    int height = 768;
};

// Builds a small live tree for each test: the root element under the root task, and below it the
// listener and the window as siblings. The two recorders split the traffic: the window's
// notifications are counted at the listener, while button commands of its message boxes are
// counted at the window itself.
class UIMessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The services come first because the elements created and shown below work against them.
        SetUIServices(&services);
        CUIElement::ResetGlobals();
        ResetUISoundFlags();
        root = new CRecordingElement(kTaskClassUI, 0x7F);
        root->AddStyle(UI_STYLE_ROOT);
        root->SetSize(CUIPoint(1024.0f, 768.0f));
        // Button commands are sent through the task tree, so the tree hangs under the root task.
        g_RootTask.AddChild(root);
        listener = new CRecordingElement(kTaskClassControl, 0x12F01);
        root->AddChild(listener);
        window = new CRecordingWindow(kTaskClassWindow, kOwnerId);
        root->AddChild(window);
        // Notifications go to the listener and not to the window, so Fired never mixes them up
        // with commands the window receives.
        window->SetListener(listener);
        // The loop starts at 1 and leaves notification 0 without a command. Every other one gets
        // its own value, so a test can tell exactly which one fired.
        for (int n = 1; n < CUIWindow::kNotifyCount; ++n)
            window->SetNotifyCommand(n, kNotifyBase + n);
        window->SetPosition(CUIPoint(100.0f, 50.0f));
        window->SetSize(CUIPoint(200.0f, 100.0f));
        // The window has to be shown before the tests, as several of them check that it becomes
        // hidden. Whatever sound showing it makes is then dropped and the sound flags are reset,
        // so each test counts only its own sounds.
        window->RequestShow();
        services.sounds.clear();
        ResetUISoundFlags();
    }
    // The listener is detached while both elements still exist, then the root is destroyed
    // together with the tree below it. The services are cleared last, since they are a member of
    // the fixture and end with it.
    void TearDown() override
    {
        window->SetListener(nullptr);
        root->Destroy();
        CUIElement::ResetGlobals();
        SetUIServices(nullptr);
    }
    int Fired(int n) const { return listener->Count(kNotifyBase + n); }
    // Hands the command straight to the window's handler, past the task tree, and returns the
    // handler's result. The message carries the window's own class and id, as one addressed to it
    // would.
    int Send(int32_t command) { return window->HandleMessage(S_TASK_MESSAGE(kTaskClassWindow, kOwnerId, TASK_KIND_DATA, command)); }
    // Counts instead of stopping at the first match, because two boxes of the same sort would
    // share one id. A result of 2 would show that a box was opened twice.
    int CountChildrenWithId(int32_t id) const
    {
        int n = 0;
        for (int32_t i = 0; i < window->GetChildCount(); ++i)
            if (window->GetChildAt(i)->GetId() == id)
                ++n;
        return n;
    }
    int Sounds(int id) const { return int(std::count(services.sounds.begin(), services.sounds.end(), id)); }

    CScreenServices services;
    CRecordingElement* root = nullptr;
    CRecordingElement* listener = nullptr;
    CRecordingWindow* window = nullptr;
};

} // namespace

// ---------------------------------------------------------------- message box

TEST(UIMessageBoxLayout, TextAreaAndBoxWidthFollowTheTextAndTheButtonRow)
{
    // Inputs on the left, expected results on the right. Without buttons the expected first button
    // position is simply the middle of the box, for example 198 / 2 = 99.
    struct Case {
        float textWidth;
        bool wide;
        int buttons;
        float area, box, firstX;
    };
    // In the normal layout the area is the text width plus 14, held between 154 and 294, and the
    // box is 44 wider: 200 gives 214 and 258. The wide layout adds 64 instead: 314 gives 378.
    // Eight buttons need 8 * 68 + 7 * 4 = 572, and with 14 on each side the box becomes 600 and
    // the area 600 - 44 = 556. One button in a box of 338 starts at (338 - 68) / 2 = 135.
    const Case cases[] = {
        {100.0f, false, 0, 154.0f, 198.0f, 99.0f},
        {200.0f, false, 0, 214.0f, 258.0f, 129.0f},
        {300.0f, false, 1, 294.0f, 338.0f, 135.0f},  // wider than a line: wraps in 294
        {-1.0f, false, 0, 294.0f, 338.0f, 169.0f},   // empty text
        {300.0f, true, 0, 314.0f, 378.0f, 189.0f},   // the wide layout fits it on one line
        {100.0f, false, 8, 556.0f, 600.0f, 14.0f},   // the button row sets the width
    };
    for (const Case& c : cases) {
        const CUIMessageBox::S_LAYOUT l = CUIMessageBox::ComputeLayout(c.textWidth, c.wide, c.buttons, 68.0f, 14.0f);
        EXPECT_FLOAT_EQ(l.fTextArea, c.area) << c.textWidth << " " << c.buttons;
        EXPECT_FLOAT_EQ(l.fBoxWidth, c.box) << c.textWidth << " " << c.buttons;
        EXPECT_FLOAT_EQ(l.fFirstButtonX, c.firstX) << c.textWidth << " " << c.buttons;
    }
}

TEST(UIMessageBoxDescription, InitCutsTheCountAndAimsEveryButtonAtTheOwner)
{
    CUIWindow* owner = new CUIWindow(kTaskClassWindow, 0x40033);
    // Ten null texts match the count of 10 passed below, so Init has as many entries to read as it
    // is told, and null entries are accepted.
    const wchar_t* texts[10] = {};
    S_UI_MESSAGE_BOX_DESC desc;
    desc.Init(owner, nullptr, L"t", 10, texts);
    // The owner can go before the checks because the description addresses it by class code and
    // id, and only those values are read below.
    owner->Destroy();
    EXPECT_EQ(desc.nButtonCount, 8);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(desc.aCommands[i].nClassCode, kTaskClassWindow);
        EXPECT_EQ(desc.aCommands[i].nId, 0x40033);
        EXPECT_EQ(desc.aCommands[i].nSubId, UI_CMD_MESSAGE_BOX_BUTTON);
        // The first parameter is the button's index. With one shared default command it is the
        // only thing that tells the owner which button was pressed.
        EXPECT_EQ(desc.aCommands[i].anParam[0], i);
        EXPECT_EQ(desc.aBindings[i].nBindingId, -1);
    }
    EXPECT_FLOAT_EQ(desc.ButtonSize.GetPixelX(), 68.0f);
    EXPECT_FLOAT_EQ(desc.fFontSize, 14.0f);
}

TEST_F(UIMessageBoxTest, ThreeButtonsAreLaidOutInACentredRowUnderTheText)
{
    const wchar_t* texts[3] = {L"A", L"B", L"C"};
    // No commands are passed, so the box is built from texts alone. The title is null as well,
    // which leaves only text and buttons to lay out.
    CUIMessageBox* box = window->OpenMessageBoxEx(nullptr, L"Hi", 3, texts, 0, nullptr);
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->IsBuilt());
    EXPECT_EQ(box->GetTypeCode(), 37);
    // The box's id is the owner's id with one bit added, so the owner can be worked out from the
    // box and the two never collide.
    EXPECT_EQ(box->GetId(), kOwnerId | 0x10000000);
    EXPECT_TRUE(box->GetStateWord() & UI_WORD_MODAL4);
    EXPECT_TRUE(box->HasStyle(UI_STYLE_SCREEN_POS | UI_STYLE_NO_AUTO_FOCUS));
    EXPECT_FALSE(box->IsOwnHidden());
    ASSERT_EQ(box->GetButtonCount(), 3);
    const CUITextView* view = box->GetTextView();
    ASSERT_NE(view, nullptr);
    // Everything below the text hangs on this edge: the buttons start 6 under it, so a taller text
    // moves the whole row down.
    const float viewBottom = view->GetPosition().GetPixelY() + view->GetSize().GetPixelY();
    for (int i = 0; i < 3; ++i) {
        const CUITextButton* b = box->GetButton(i);
        EXPECT_FLOAT_EQ(b->GetSize().GetPixelX(), 68.0f);
        EXPECT_FLOAT_EQ(b->GetSize().GetPixelY(), 24.0f);
        EXPECT_FLOAT_EQ(b->GetPosition().GetPixelY(), viewBottom + 6.0f);
        // Buttons are 68 wide with a gap of 4, so each starts 72 after the one before.
        EXPECT_FLOAT_EQ(b->GetPosition().GetPixelX(), box->GetButton(0)->GetPosition().GetPixelX() + 72.0f * i);
    }
    // The row is 3 * 68 + 2 * 4 = 212 wide, so its middle lies 106 right of the first button's
    // left edge. The comparison allows half a pixel.
    const float rowCentre = box->GetButton(0)->GetPosition().GetPixelX() + (3 * 68.0f + 2 * 4.0f) / 2.0f;
    EXPECT_NEAR(rowCentre, box->GetSize().GetPixelX() / 2.0f, 0.5f);
    // From the bottom up: padding of 14, button height of 24, gap of 6, then the text's lower
    // edge.
    EXPECT_FLOAT_EQ(box->GetSize().GetPixelY(), 24.0f + 14.0f + viewBottom + 6.0f);
    // Centred on the screen.
    EXPECT_NEAR(box->GetPosition().GetPixelX() + box->GetSize().GetPixelX() / 2.0f, 512.0f, 0.5f);
}

// The box is centred in fractions of the screen: whether the opener placed it in screen
// coordinates or within itself (the window at (100, 50)), its centre lands at the screen's
// centre; when the screen's size changes it keeps its place as a fraction of the screen, and a
// new message centres it again on the new screen.
TEST_F(UIMessageBoxTest, TheBoxIsCentredInScreenFractionsAndCentredAgainByANewMessage)
{
    struct Case {
        bool screenCoordinates;
        int width0, height0, width1, height1;
    };
    const Case cases[] = {
        {true, 1024, 768, 1280, 960},
        {true, 800, 600, 1024, 768},
        {false, 1024, 768, 1280, 1024},
        {false, 1280, 1024, 800, 600},
    };
    const wchar_t* texts[1] = {L"OK"};
    for (const Case& c : cases) {
        services.width = c.width0;
        services.height = c.height0;
        S_UI_MESSAGE_BOX_DESC desc;
        desc.Init(window, nullptr, L"Hello", 1, texts);
        // The box is made by hand and not through OpenMessageBoxEx, so that the test can choose
        // the coordinate style before the box is built.
        CUIMessageBox* box = new CUIMessageBox(kTaskClassWindow, 0x7B00, desc);
        window->AddChild(box);
        if (c.screenCoordinates)
            box->AddStyle(UI_STYLE_SCREEN_POS);
        // The style must be set by now: building places the box, and the same screen position is
        // stored differently for a box in screen coordinates and one inside the window.
        box->BuildForShow(false, false);
        ASSERT_TRUE(box->IsBuilt());
        const std::string name = std::to_string(c.width0) + (c.screenCoordinates ? " screen" : " in window");
        EXPECT_EQ(box->GetPosition().unit, CUIPoint::UNIT_SCREEN) << name;
        const float w = box->GetSize().GetPixelX(), h = box->GetSize().GetPixelY();
        CUIPoint at = box->GetScreenPosition();
        EXPECT_NEAR(at.x + w / 2.0f, c.width0 / 2.0f, 0.01f) << name;
        EXPECT_NEAR(at.y + h / 2.0f, c.height0 / 2.0f, 0.01f) << name;
        // Where the box stands on the first screen, as a share of its size. It is taken before the
        // size changes, since the later position is compared with it.
        const float fractionX = at.x / float(c.width0), fractionY = at.y / float(c.height0);

        services.width = c.width1;
        services.height = c.height1;
        at = box->GetScreenPosition();
        // Only a box in screen coordinates keeps its share. One inside the window also carries the
        // window's offset of 100 pixels, which does not grow with the screen: going from 1024 to
        // 1280 it stays 100, where keeping the share would need 125.
        if (c.screenCoordinates) {
            EXPECT_NEAR(at.x / float(c.width1), fractionX, 1e-4f) << name;
            EXPECT_NEAR(at.y / float(c.height1), fractionY, 1e-4f) << name;
        }
        // A longer text may change the box's size, so the centre is checked with the size read
        // again and not with the earlier w and h.
        box->SetMessage(L"A longer message than before");
        at = box->GetScreenPosition();
        EXPECT_NEAR(at.x + box->GetSize().GetPixelX() / 2.0f, c.width1 / 2.0f, 0.01f) << name;
        EXPECT_NEAR(at.y + box->GetSize().GetPixelY() / 2.0f, c.height1 / 2.0f, 0.01f) << name;
        // Each case removes its box, so the next one with the same id starts without it.
        box->Destroy();
    }
}

TEST_F(UIMessageBoxTest, BoxWithoutButtonsEndsThePaddingBelowItsText)
{
    // With a count of 0 the text and command arrays may be null. The button row and its gap of 6
    // then drop out of the height, and only the padding of 14 remains under the text.
    CUIMessageBox* box = window->OpenMessageBoxEx(nullptr, L"Wait", 0, nullptr, 0, nullptr);
    ASSERT_NE(box, nullptr);
    const CUITextView* view = box->GetTextView();
    EXPECT_FLOAT_EQ(box->GetSize().GetPixelY(), view->GetPosition().GetPixelY() + view->GetSize().GetPixelY() + 14.0f);
}

TEST_F(UIMessageBoxTest, PressingAButtonClosesTheBoxAndSendsItsCommandToTheOwner)
{
    const wchar_t* texts[3] = {L"A", L"B", L"C"};
    const int32_t commands[3] = {0x7101, 0x7102, 0x7103};
    CUIMessageBox* box = window->OpenMessageBoxEx(L"Title", L"Pick one", 3, texts, 3, commands);
    ASSERT_NE(box, nullptr);
    EXPECT_STREQ(box->GetTitle(), L"Title");
    // A click does two things: it closes and hides the box, and it sends the button's command to
    // the window that opened it. Button 1 has 0x7102, and its index travels along as the first
    // parameter.
    box->GetButton(1)->Click();
    EXPECT_TRUE(box->GetStateBits() & UI_STATE_CLOSED);
    EXPECT_TRUE(box->IsOwnHidden());
    // The test must stop here if nothing arrived, because the next line reads the last recorded
    // message.
    ASSERT_EQ(window->Count(0x7102), 1);
    EXPECT_EQ(window->Last(0x7102)->anParam[0], 1);
    EXPECT_EQ(window->Count(0x7101) + window->Count(0x7103), 0);
}

TEST_F(UIMessageBoxTest, AButtonWithoutACommandSendsTheDefaultWithItsIndex)
{
    const wchar_t* texts[2] = {L"Yes", L"No"};
    // A command of -1 means the button has none of its own. It keeps the default that Init gave
    // it, so the owner receives UI_CMD_MESSAGE_BOX_BUTTON with index 1.
    const int32_t commands[2] = {0x7201, -1};
    CUIMessageBox* box = window->OpenMessageBoxEx(nullptr, L"Sure?", 2, texts, 2, commands);
    box->GetButton(1)->Click();
    ASSERT_EQ(window->Count(UI_CMD_MESSAGE_BOX_BUTTON), 1);
    EXPECT_EQ(window->Last(UI_CMD_MESSAGE_BOX_BUTTON)->anParam[0], 1);
}

TEST_F(UIMessageBoxTest, SetMessageRelaysOutABuiltBox)
{
    const wchar_t* texts[1] = {L"OK"};
    CUIMessageBox* box = window->OpenMessageBoxEx(nullptr, L"x", 1, texts, 0, nullptr);
    const float before = box->GetSize().GetPixelY();
    // Three lines need more height than one. On a built box the new text must move the buttons and
    // resize the box at once, or the row would lie over the text.
    box->SetMessage(L"a\nb\nc");
    EXPECT_EQ(box->GetTextView()->GetLineCount(), 3);
    EXPECT_GT(box->GetSize().GetPixelY(), before);
    const CUITextView* view = box->GetTextView();
    EXPECT_FLOAT_EQ(box->GetButton(0)->GetPosition().GetPixelY(),
                    view->GetPosition().GetPixelY() + view->GetSize().GetPixelY() + 6.0f);
    // An empty message is ignored: the three lines of the previous text stay.
    box->SetMessage(L"");
    EXPECT_EQ(box->GetTextView()->GetLineCount(), 3);
}

// ---------------------------------------------------------------- window parts

TEST_F(UIMessageBoxTest, TitleIsALabelWithTheTitleColour)
{
    // Without a title the window returns an empty string and not null, so callers can compare or
    // print it directly.
    EXPECT_STREQ(window->GetTitle(), L"");
    window->SetTitle(L"Hello");
    EXPECT_STREQ(window->GetTitle(), L"Hello");
    ASSERT_NE(window->GetTitleLabel(), nullptr);
    EXPECT_EQ(window->GetTitleLabel()->GetTextColour().ToArgb(), 0xFFE0FF63u);
    EXPECT_FLOAT_EQ(window->GetTitleLabel()->GetPosition().GetPixelX(), 8.0f);
    // A second call replaces the text of the title.
    window->SetTitle(L"Again");
    EXPECT_STREQ(window->GetTitle(), L"Again");
}

TEST_F(UIMessageBoxTest, TitleButtonsAreLaidOutFromTheRightInSlotOrder)
{
    window->SetWindowOptions(UI_WINDOW_CLOSE_BUTTON | UI_WINDOW_PIN_BUTTON | UI_WINDOW_COLLAPSE_BUTTON |
                             UI_WINDOW_HELP_BUTTON);
    // Counted from the right edge of a window 200 wide: slot 0 starts at 200 - 26 = 174 and each
    // further slot 20 more to the left.
    const float expected[4] = {174.0f, 154.0f, 134.0f, 114.0f};
    for (int slot = 0; slot < 4; ++slot) {
        const CUITextButton* b = window->GetTitleButton(slot);
        ASSERT_NE(b, nullptr) << slot;
        EXPECT_FLOAT_EQ(b->GetPosition().GetPixelX(), expected[slot]) << slot;
        EXPECT_FLOAT_EQ(b->GetPosition().GetPixelY(), 6.0f) << slot;
        EXPECT_FALSE(b->HasStyle(UI_STYLE_TAB_STOP));
        // Slots 1 and 2 are the pin and collapse buttons. They show a lasting state and so toggle,
        // while the other two only trigger.
        EXPECT_EQ(b->GetToggleMode(), (slot == 1 || slot == 2) ? 1 : 0) << slot;
    }
    // The buttons follow the right edge when the width changes: 300 - 26 = 274.
    window->SetSize(CUIPoint(300.0f, 100.0f));
    EXPECT_FLOAT_EQ(window->GetTitleButton(0)->GetPosition().GetPixelX(), 274.0f);
}

TEST_F(UIMessageBoxTest, CloseButtonClosesTheWindow)
{
    window->SetWindowOptions(UI_WINDOW_CLOSE_BUTTON);
    window->GetTitleButton(CUIWindow::TITLE_CLOSE)->Click();
    EXPECT_TRUE(window->IsOwnHidden());
    EXPECT_EQ(Sounds(UI_SOUND_WINDOW_CLOSE), 1);
}

TEST_F(UIMessageBoxTest, EscapeClosesAWindowWithTheCloseOption)
{
    window->SetWindowOptions(UI_WINDOW_CLOSE_BUTTON);
    Send(UI_EVENT_ESCAPE);
    EXPECT_TRUE(window->IsOwnHidden());
    // With the close option the window uses up Escape by closing, so notification 13 is not sent
    // to the listener.
    EXPECT_EQ(Fired(13), 0);
}

TEST_F(UIMessageBoxTest, PinCommandChecksThePinButtonAndPinsOnce)
{
    window->SetWindowOptions(UI_WINDOW_PIN_BUTTON | UI_WINDOW_CLOSE_BUTTON);
    CUITextButton* pin = window->GetTitleButton(CUIWindow::TITLE_PIN);
    ASSERT_FALSE(pin->IsChecked());
    EXPECT_EQ(Send(UI_CMD_PIN), 1);
    EXPECT_TRUE(pin->IsChecked());
    EXPECT_TRUE(window->GetWindowState() & UI_WINDOW_PINNED);
    EXPECT_EQ(Fired(9), 1);
    // Pinning blocks input to the window as a whole. The pin button has to stay usable all the
    // same, or the user could not unpin with the mouse.
    EXPECT_TRUE(window->GetStateBits() & UI_STATE_INPUT_BLOCKED);
    // Only the close and pin buttons take input while pinned.
    EXPECT_NE(pin->GetDisableReason(), 6);
    EXPECT_NE(window->GetTitleButton(CUIWindow::TITLE_CLOSE)->GetDisableReason(), 6);
    // Pinning a pinned window changes nothing and sends no second notification, so the count of 9
    // stays at 1.
    Send(UI_CMD_PIN);
    EXPECT_EQ(Fired(9), 1);
    Send(UI_CMD_UNPIN);
    EXPECT_FALSE(pin->IsChecked());
    EXPECT_FALSE(window->GetWindowState() & UI_WINDOW_PINNED);
    EXPECT_FALSE(window->GetStateBits() & UI_STATE_INPUT_BLOCKED);
    EXPECT_EQ(Fired(10), 1);
}

TEST_F(UIMessageBoxTest, CollapseAndRestoreGoThroughTheCollapseButton)
{
    window->SetWindowOptions(UI_WINDOW_COLLAPSE_BUTTON);
    // This size differs from the current 200 by 100, so the checks after restoring prove that the
    // window takes its maximum size and not the one it had before.
    window->SetMaxSize(CUIPoint(300.0f, 200.0f));
    Send(UI_CMD_COLLAPSE);
    EXPECT_TRUE(window->GetWindowState() & UI_WINDOW_COLLAPSED);
    EXPECT_TRUE(window->GetTitleButton(CUIWindow::TITLE_COLLAPSE)->IsChecked());
    EXPECT_EQ(Fired(11), 1);
    Send(UI_CMD_RESTORE);
    EXPECT_FALSE(window->GetWindowState() & UI_WINDOW_COLLAPSED);
    EXPECT_EQ(Fired(12), 1);
    EXPECT_FLOAT_EQ(window->GetSize().GetPixelX(), 300.0f);
    EXPECT_FLOAT_EQ(window->GetSize().GetPixelY(), 200.0f);
}

TEST_F(UIMessageBoxTest, WindowWithoutTheCollapseButtonIgnoresCollapse)
{
    window->SetWindowOptions(UI_WINDOW_PIN_BUTTON);
    // The command still counts as handled and returns 1, but without the button neither state nor
    // notifications change.
    EXPECT_EQ(Send(UI_CMD_COLLAPSE), 1);
    EXPECT_EQ(Send(UI_CMD_RESTORE), 1);
    EXPECT_EQ(window->GetWindowState(), 0);
    EXPECT_EQ(Fired(11) + Fired(12), 0);
}

TEST_F(UIMessageBoxTest, AddLabelRefersToTheCallersTextAndAligns)
{
    // AddLabel keeps the caller's pointer, as the pointer comparison below shows, so the text has
    // to live as long as the label. AddLabelEx makes its own copy and has no such rule.
    static const wchar_t kText[] = L"Label";
    CUILabel* label = window->AddLabel(kText, 50.0f, 40.0f, UI_TAB_INDEX_NONE, UI_LABEL_CENTRE_Y);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetText(), kText);
    EXPECT_FLOAT_EQ(label->GetPosition().GetPixelX(), 50.0f);
    // Centring moves the label up from the given 40 by 7 pixels.
    EXPECT_FLOAT_EQ(label->GetPosition().GetPixelY(), 33.0f);
    // UI_TAB_INDEX_NONE keeps the label out of the tab order, whereas the label from AddLabelEx
    // below joins it.
    EXPECT_EQ(window->GetTabCount(), 0);
    CUILabel* copy = window->AddLabelEx(kText, 10.0f, 10.0f, 12.0f, 0, 0);
    EXPECT_NE(copy->GetText(), kText);
    EXPECT_STREQ(copy->GetText(), kText);
    EXPECT_EQ(window->GetTabCount(), 1);
}

TEST_F(UIMessageBoxTest, ErrorAsABoxPlaysNoSoundOtherwiseTheErrorSound)
{
    window->ShowError(L"Broken", 1, true);
    EXPECT_EQ(Sounds(UI_SOUND_ERROR), 0);
    EXPECT_EQ(CountChildrenWithId(kOwnerId | CUIWindow::kMessageBoxIdBit), 1);
    // This call plays the sound and opens no box, so the count of 1 still comes from the first
    // call.
    window->ShowError(L"Broken", 3, false);
    EXPECT_EQ(Sounds(UI_SOUND_ERROR), 1);
    EXPECT_EQ(CountChildrenWithId(kOwnerId | CUIWindow::kMessageBoxIdBit), 1);
}

TEST_F(UIMessageBoxTest, UniqueMessageOpensOnceUntilClosed)
{
    const int32_t id = kOwnerId | CUIWindow::kUniqueMessageIdBit;
    EXPECT_FALSE(window->IsUniqueMessageShown());
    window->ShowUniqueMessage(L"Please wait");
    // While the message is shown, a second request adds no second box.
    window->ShowUniqueMessage(L"Please wait");
    EXPECT_EQ(CountChildrenWithId(id), 1);
    EXPECT_TRUE(window->IsUniqueMessageShown());
    window->CloseUniqueMessage();
    EXPECT_FALSE(window->IsUniqueMessageShown());
    // After closing it can be opened again, and a null text still opens it.
    window->ShowUniqueMessage(nullptr);
    EXPECT_TRUE(window->IsUniqueMessageShown());
}

TEST(UIAnimatedImage, StepsThroughItsFramesOverThePeriodAndWraps)
{
    CUIAnimatedImage* icon = new CUIAnimatedImage();
    ASSERT_TRUE(icon->Create());
    // The arguments are the period and the first and last image, both included. A last image
    // before the first is refused.
    EXPECT_FALSE(icon->SetFrames(0.5f, 10, 9));
    // Thirty frames are accepted but cut to kMaxFrames, and a negative period does not make the
    // call fail.
    EXPECT_TRUE(icon->SetFrames(-1.0f, 1, 30));
    EXPECT_EQ(icon->GetFrameCount(), CUIAnimatedImage::kMaxFrames);
    // 1790 - 1779 + 1 = 12 frames over half a second, so one frame lasts about 0.0417 seconds.
    ASSERT_TRUE(icon->SetFrames(0.5f, 1779, 1790));
    EXPECT_EQ(icon->GetFrameCount(), 12);
    EXPECT_EQ(icon->GetFrameImageId(11), 1790);
    g_afFrameDelta[0] = 0.02f; // below 0.5 / 12: no step yet
    icon->UpdateState();
    EXPECT_EQ(icon->GetCurrentFrame(), 0);
    // Elapsed time adds up across updates: 0.02 + 0.03 = 0.05 passes 0.0417, though neither part
    // does alone.
    g_afFrameDelta[0] = 0.03f;
    icon->UpdateState();
    EXPECT_EQ(icon->GetCurrentFrame(), 1);
    g_afFrameDelta[0] = 0.05f;
    // Each update of 0.05 moves one frame, so eleven of them go from frame 1 through 11 and back
    // to 0.
    for (int i = 0; i < 11; ++i)
        icon->UpdateState();
    EXPECT_EQ(icon->GetCurrentFrame(), 0);
    // The frame time is global, so it is put back to 0 to keep it from reaching later tests.
    g_afFrameDelta[0] = 0.0f;
    icon->Destroy();
}

}  // namespace CALYXO_TEST_FILE
