// The window base: commands, Escape and right-press closing, resizing by an edge, size steps,
// fitting to the screen and the highlight frame.
#include "Client/Base/GameClock.h"
#include "Client/UI/UIWindow.h"
#include "UIDrawTestSupport.h"
#include "UIElementTestSupport.h"

#include <gtest/gtest.h>

namespace CALYXO_TEST_FILE {

using namespace uitest;

namespace {

// The tests drive one window with messages, mouse events and direct calls, while a recording
// listener counts the commands the window sends out. Notification n is given the command
// kNotifyBase + n, so Fired(n) tells how often it went off. The window starts at (100, 50) with a
// size of 200 by 100 under a 1024 by 768 root, and the numbers in the resize, fit and highlight
// tests follow from that. Mouse points are relative to the window's corner. Services, element
// globals, sound flags and the frame time are shared by the whole program, so the fixture sets
// them up and puts them back around each test.
constexpr int32_t kNotifyBase = 0x7000;

class UIWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetUIServices(&services);
        // Element globals, such as the mouse capture, outlive a single test. They are cleared here
        // and again in TearDown, so a test that stops halfway through a drag does not disturb the
        // next one.
        CUIElement::ResetGlobals();
        ResetUISoundFlags();
        root = new CRecordingElement(kTaskUIManager);
        root->AddStyle(UI_STYLE_ROOT);
        root->SetSize(CUIPoint(1024.0f, 768.0f));
        listener = new CRecordingElement(kTaskClassControl, 0x12001);
        root->AddChild(listener);
        window = new CUIWindow(kTaskMenuCharacterMake);
        root->AddChild(window);
        window->SetListener(listener);
        // Notification 4 stays without a command because a command there replaces closing by right
        // press; the right-press test sets it itself.
        for (int n = 1; n < CUIWindow::kNotifyCount; ++n)
            if (n != 4)
                window->SetNotifyCommand(n, kNotifyBase + n);
        window->SetPosition(CUIPoint(100.0f, 50.0f));
        window->SetSize(CUIPoint(200.0f, 100.0f));
    }
    void TearDown() override
    {
        // The listener is a sibling that goes first; a window hidden by the tree's destruction
        // must not notify it then.
        window->SetListener(nullptr);
        root->Destroy();
        CUIElement::ResetGlobals();
        SetUIServices(nullptr);
        // The highlight test changes this global frame time, so it goes back to 0.
        g_afFrameDelta[0] = 0.0f;
    }
    int Fired(int n) const { return listener->Count(kNotifyBase + n); }
    // All fields other than the kind are zero.
    static S_UI_INPUT_EVENT Mouse(uint8_t kind)
    {
        S_UI_INPUT_EVENT ev = {};
        ev.uKind = kind;
        return ev;
    }

    CTestServices services;
    CRecordingElement* root = nullptr;
    CRecordingElement* listener = nullptr;
    CUIWindow* window = nullptr;
};

} // namespace

TEST_F(UIWindowTest, StartsHiddenAsATopLevelMouseTarget)
{
    EXPECT_TRUE(window->IsOwnHidden());
    EXPECT_EQ(window->GetTypeCode(), 36);
    // Compared as a whole word, so an extra default style fails the test as well as a missing one.
    EXPECT_EQ(window->GetStyle(), uint32_t(UI_STYLE_TOP_LEVEL | UI_STYLE_MOUSE_TARGET));
    EXPECT_EQ(window->GetWindowOptions(), 0x50);
    EXPECT_EQ(window->GetNotifyCount(), 15);
}

TEST_F(UIWindowTest, OpenAndCloseCommandsShowHideAndPlayTheirSounds)
{
    window->RequestShow();
    EXPECT_FALSE(window->IsOwnHidden());
    EXPECT_EQ(Fired(7), 1);
    // Stops the test here if nothing was played, since back() on an empty list is undefined.
    ASSERT_FALSE(services.sounds.empty());
    EXPECT_EQ(services.sounds.back(), UI_SOUND_WINDOW_OPEN);
    ResetUISoundFlags(); // the next frame
    window->RequestClose();
    EXPECT_TRUE(window->IsOwnHidden());
    EXPECT_EQ(Fired(8), 1);
    EXPECT_EQ(services.sounds.back(), UI_SOUND_WINDOW_CLOSE);
}

TEST_F(UIWindowTest, EscapeClosesAWindowWithACloseOptionOrNotifies)
{
    window->RequestShow();
    S_TASK_MESSAGE esc(kTaskMenuCharacterMake, TASK_KIND_DATA, UI_EVENT_ESCAPE);
    window->HandleMessage(esc); // no close option: notification 13
    EXPECT_EQ(Fired(13), 1);
    EXPECT_FALSE(window->IsOwnHidden());
    window->SetWindowOptions(UI_WINDOW_CLOSE_BUTTON);
    // With both set, the style wins over the close option: Escape only notifies, the count goes
    // from 1 to 2 and the window stays open. Once the style is removed, the same message closes
    // it.
    window->AddStyle(UI_STYLE_ESCAPE_NOTIFIES);
    window->HandleMessage(esc);
    EXPECT_EQ(Fired(13), 2);
    EXPECT_FALSE(window->IsOwnHidden());
    window->RemoveStyle(UI_STYLE_ESCAPE_NOTIFIES);
    ResetUISoundFlags();
    window->HandleMessage(esc);
    EXPECT_TRUE(window->IsOwnHidden());
    EXPECT_EQ(services.sounds.back(), UI_SOUND_WINDOW_CLOSE);
}

TEST_F(UIWindowTest, RightPressFiresItsCommandInsteadOfClosing)
{
    window->RequestShow();
    window->SetWindowOptions(UI_WINDOW_CLOSE_BUTTON);
    // The close option is on as well, so this shows which one wins: while notification 4 has a
    // command, a right press sends it and leaves the window open.
    window->SetNotifyCommand(4, kNotifyBase + 4);
    S_UI_INPUT_EVENT press = Mouse(uiinput::KIND_RIGHT_DOWN);
    window->OnMouse(press, CUIPoint(10, 10), 1);
    EXPECT_EQ(Fired(4), 1);
    EXPECT_FALSE(window->IsOwnHidden());
    // A command of 0 means none, and the same press now falls through to closing.
    window->SetNotifyCommand(4, 0);
    window->OnMouse(press, CUIPoint(10, 10), 1);
    EXPECT_TRUE(window->IsOwnHidden());
}

TEST_F(UIWindowTest, CommandsThatNeedAMissingButtonAreIgnored)
{
    window->RequestShow();
    for (int32_t cmd : {UI_CMD_COLLAPSE, UI_CMD_PIN, UI_CMD_RESTORE, UI_CMD_UNPIN}) {
        S_TASK_MESSAGE m(kTaskMenuCharacterMake, TASK_KIND_DATA, cmd);
        // The message still counts as handled, with a result of 1, although nothing changes.
        EXPECT_EQ(window->HandleMessage(m), 1);
    }
    EXPECT_EQ(window->GetWindowState(), 0);
    // Counts cannot be negative, so a sum of 0 means that none of the four went off.
    EXPECT_EQ(Fired(9) + Fired(10) + Fired(11) + Fired(12), 0);
}

TEST_F(UIWindowTest, ResizingFromTheTopStopsAtTheScreenTop)
{
    window->RequestShow();
    window->AddStyle(UI_STYLE_DRAGGABLE | UI_STYLE_STRETCH_Y);
    S_UI_INPUT_EVENT press = Mouse(uiinput::KIND_LEFT_DOWN);
    // The point is on the top edge and halfway along the width of 200, so no side edge is picked
    // up with it.
    window->OnMouse(press, CUIPoint(100, 0), 1);
    EXPECT_EQ(window->GetResizeEdges(), int(UI_EDGE_TOP));
    EXPECT_EQ(CUIElement::GetCapture(), window);
    EXPECT_EQ(Fired(1), 1);
    S_UI_INPUT_EVENT move = Mouse(uiinput::KIND_MOVE);
    window->OnMouse(move, CUIPoint(100, -30), 1); // 30 up: top at 20, 130 high
    EXPECT_FLOAT_EQ(window->GetPosition().y, 20.0f);
    EXPECT_FLOAT_EQ(window->GetSize().y, 130.0f);
    // Unlimited, this would put the top at 50 - 80 = -30. The top stops at 0 and the height at
    // 150, so the bottom edge stays at 150 as before (20 + 130). Limiting the position alone would
    // have moved the bottom.
    window->OnMouse(move, CUIPoint(100, -80), 1); // further than the screen top allows
    EXPECT_FLOAT_EQ(window->GetPosition().y, 0.0f);
    EXPECT_FLOAT_EQ(window->GetSize().y, 150.0f);
    EXPECT_FLOAT_EQ(window->GetMinSize().y, 100.0f); // the size when the first resize started
    // The release ends the drag: capture and edges are cleared and notification 2 goes out, the
    // partner of notification 1 at the start.
    S_UI_INPUT_EVENT release = Mouse(uiinput::KIND_LEFT_UP);
    window->OnMouse(release, CUIPoint(100, -80), 1);
    EXPECT_EQ(CUIElement::GetCapture(), nullptr);
    EXPECT_EQ(window->GetResizeEdges(), 0);
    EXPECT_EQ(Fired(2), 1);
}

TEST_F(UIWindowTest, ResizingStaysWithinTheMinimumSize)
{
    window->RequestShow();
    window->AddStyle(UI_STYLE_DRAGGABLE | UI_STYLE_STRETCH_X);
    window->SetMinSize(CUIPoint(150, 50));
    window->SetMaxSize(CUIPoint(400, 300));
    S_UI_INPUT_EVENT press = Mouse(uiinput::KIND_LEFT_DOWN);
    window->OnMouse(press, CUIPoint(200, 50), 1); // right edge
    ASSERT_EQ(window->GetResizeEdges(), int(UI_EDGE_RIGHT));
    S_UI_INPUT_EVENT move = Mouse(uiinput::KIND_MOVE);
    // Dragging 100 to the left asks for a width of 100, which is held at the minimum of 150. The
    // next move asks for 900 and is held at the maximum of 400.
    window->OnMouse(move, CUIPoint(100, 50), 1);
    EXPECT_FLOAT_EQ(window->GetSize().x, 150.0f);
    window->OnMouse(move, CUIPoint(900, 50), 1);
    EXPECT_FLOAT_EQ(window->GetSize().x, 400.0f);
    // Dragging the right edge must not move the left one.
    EXPECT_FLOAT_EQ(window->GetPosition().x, 100.0f);
}

TEST_F(UIWindowTest, SizeSnapsToTheStepFromTheMinimum)
{
    window->SetMinSize(CUIPoint(100, 100));
    window->SetSizeStep(CUIPoint(10, 10));
    // Steps are counted from the minimum and rounded down: 137 is 37 above 100, which leaves three
    // steps of 10 and gives 130; 125 gives 120.
    window->SetSize(CUIPoint(137, 125));
    window->SnapSizeToStep();
    EXPECT_FLOAT_EQ(window->GetSize().x, 130.0f);
    EXPECT_FLOAT_EQ(window->GetSize().y, 120.0f);
    window->SetSizeStep(CUIPoint(0, 10)); // a zero step: nothing
    window->SetSize(CUIPoint(137, 125));
    window->SnapSizeToStep();
    EXPECT_FLOAT_EQ(window->GetSize().x, 137.0f);
}

TEST_F(UIWindowTest, FitToScreenCutsTheSizeToTheScreen)
{
    // Only the width is over the screen's 1024; the height of 100 fits and must stay as it is.
    window->SetSize(CUIPoint(2000, 100));
    window->FitToScreen();
    EXPECT_FLOAT_EQ(window->GetSize().x, 1024.0f);
    EXPECT_FLOAT_EQ(window->GetSize().y, 100.0f);
}

TEST_F(UIWindowTest, HighlightDrawsTheBackgroundSkinAroundTheWindowUntilItsTimeRunsOut)
{
    CRecordingScope scope;
    S_UI_FRAME_SKIN skin;
    skin.Reset();
    g_UIImageTable.SetImage(10, MakeImage(0, 0, 8, 8));
    // Only piece 4 gets an image, which is why one draw gives a single quad.
    skin.SetPiece(4, 10, 0);
    skin.UpdateBorders();
    window->SetFrameSkin(skin);
    window->RequestShow();
    window->SetHighlight(0.5f, false);
    g_afFrameDelta[0] = 0.2f;
    window->Draw();
    ASSERT_EQ(scope.recorder.quads.size(), 1u);
    // The window covers (100, 50) to (300, 150), and the highlight reaches 2 pixels beyond it on
    // each side.
    EXPECT_EQ(scope.recorder.Rects()[0], (S_RECORDED_RECT{98, 48, 302, 152}));
    EXPECT_EQ(scope.recorder.quads[0].aColours[0].r, 255);
    EXPECT_EQ(scope.recorder.quads[0].aColours[0].b, 0);
    EXPECT_NEAR(window->GetHighlightLeft(), 0.3f, 1e-5);
    // 0.4 is more than the 0.3 left, so the time must stop at exactly 0 and not go to -0.1.
    g_afFrameDelta[0] = 0.4f;
    window->Draw(); // time runs out: nothing drawn, time left 0
    // The recorder keeps the quad from the first draw, so a count still at 1 means the second draw
    // added none.
    EXPECT_EQ(scope.recorder.quads.size(), 1u);
    EXPECT_EQ(window->GetHighlightLeft(), 0.0f);
}

}  // namespace CALYXO_TEST_FILE
