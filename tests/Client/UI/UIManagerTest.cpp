/*
 * Runs a live CUIManager frame by frame through UIManagerFixture and checks where input, commands
 * and messages end up. A typical test adds recording elements under the manager, runs a frame so
 * that they take part, clears what they have recorded, queues mouse or key events and runs another
 * frame before counting. Answers from the game side come from the fixture's links, whose list of
 * calls also shows the order in which the manager asked. Where a message leaves the manager, a
 * recorder task is hung under g_RootTask at the receiving address and taken off again before it
 * goes out of scope. HeldMovementKeys extends the fixture for keys that are polled instead of
 * queued, and puts the global bindings and steering option back afterwards.
 */
#include "Client/Base/RootTask.h"
#include "Client/Base/StateTask.h"
#include "Client/Base/TaskAddresses.h"
#include "Client/Data/UserOptions.h"
#include "Client/UI/Input/KeyBindings.h"
#include "Client/UI/UIControl.h"
#include "Client/UI/Dialogs/UIHelpBalloon.h"
#include "Client/UI/Controls/UIImageButton.h"
#include "Client/UI/Controls/UITextView.h"
#include "Client/UI/UIWindow.h"
#include "UIManagerTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {
int CountKind(const std::vector<uint8_t>& kinds, uint8_t kind)
{
    return static_cast<int>(std::count(kinds.begin(), kinds.end(), kind));
}

// The style alone makes it eligible for mouse input; the tests then read the kinds it got from
// mouseKinds. The id matters where something has to find the element, as the drag test does with
// id 7.
class CMouseTarget : public CRecordingElement {
public:
    CMouseTarget(int32_t id = 1) : CRecordingElement(kTaskClassControl, id) { AddStyle(UI_STYLE_MOUSE_TARGET); }
};

// Takes the key events offered to it; it may destroy a neighbour while it is offered one.
class CKeyListener : public CRecordingElement {
public:
    // The order decides the place in the manager's listener list. With orders 5, 1 and 1 the wheel
    // test expects the third listener, the later of the two lowest, to stand at the end.
    CKeyListener(int32_t id, uint8_t order) : CRecordingElement(kTaskClassControl, id)
    {
        AddStyle(UI_STYLE_KEY_LISTENER);
        SetKeyOrder(order);
    }
    int OnKeyInput(S_UI_INPUT_EVENT& ev) override
    {
        ++keys;
        // The pointer is cleared after one use, because the neighbour may be gone when the next
        // key arrives and must not be destroyed through a stale pointer.
        if (victim != nullptr) {
            victim->Destroy();
            victim = nullptr;
        }
        return CRecordingElement::OnKeyInput(ev);
    }
    int keys = 0;
    // Not owned. While it is null the listener just counts keys and passes them to the base class.
    CUIElement* victim = nullptr;
};

// The kinds of the messages a task receives.
class CKindRecorder : public CTaskNode {
public:
    // The address decides which messages reach the recorder, so it has to be the one the manager
    // sends to.
    explicit CKindRecorder(S_TASK_ADDRESS address) : CTaskNode(address) {}
    int OnMessage(const S_TASK_MESSAGE& msg) override
    {
        // Kinds are narrowed to a byte so that CountKind can search them in the same way as
        // mouseKinds.
        kinds.push_back(static_cast<uint8_t>(msg.nKind));
        return 1;
    }
    std::vector<uint8_t> kinds;
};

// Takes the place of the request router under the root task. It stores whole messages, so a test
// can still check the sub-id and parameters after the frame that sent them has ended.
class CRecordingRouter : public CStateTask {
public:
    CRecordingRouter() : CStateTask(kTaskRequestRouter) {}
    void UpdateState() override {}
    int HandleMessage(const S_TASK_MESSAGE& msg) override
    {
        received.push_back(msg);
        return 1;
    }
    std::vector<S_TASK_MESSAGE> received;
};
} // namespace

TEST_F(UIManagerFixture, AStillMouseGivesOnePositionRefreshEveryFrame)
{
    // The target is large enough to lie under the mouse wherever the position happens to be.
    auto* target = AddShown(new CMouseTarget(), 0, 0, 4000, 4000);
    Frame();
    // The first frame already involves the target, so its record is dropped. The two frames that
    // follow must then account for exactly two refreshes.
    target->mouseKinds.clear();
    Frame();
    Frame();
    EXPECT_EQ(CountKind(target->mouseKinds, uiinput::KIND_POSITION), 2);
    // The refreshes come without any event having been queued, and they must not leave events
    // behind in the queue either.
    EXPECT_EQ(input.GetEventCount(), 0);
}

TEST_F(UIManagerFixture, TheCaptureHolderGetsOneMoveAFrameAndEveryPress)
{
    auto* holder = AddShown(new CMouseTarget(), 0, 0, 100, 100);
    Frame();
    // The holder covers 100 x 100 while the events below lie around (300, 300). Without the
    // capture its own area would not bring it any of them.
    holder->SetCapture(holder);
    holder->mouseKinds.clear();
    // Three queued moves, at x 300, 301 and 302, have to arrive as one. Presses and releases may
    // not be merged in this way, since a lost one would leave a button state wrong.
    for (int i = 0; i < 3; ++i)
        Mouse(uiinput::KIND_MOVE, 300 + i, 300);
    Mouse(uiinput::KIND_LEFT_DOWN, 300, 300);
    Mouse(uiinput::KIND_LEFT_UP, 300, 300);
    Frame();
    EXPECT_EQ(CountKind(holder->mouseKinds, uiinput::KIND_MOVE), 1);
    EXPECT_EQ(CountKind(holder->mouseKinds, uiinput::KIND_LEFT_DOWN), 1);
    EXPECT_EQ(CountKind(holder->mouseKinds, uiinput::KIND_LEFT_UP), 1);
}

TEST_F(UIManagerFixture, AWheelOutsideEveryWheelTakerGoesToTheLastKeyListener)
{
    auto* high = AddShown(new CKeyListener(1, 5), 0, 0, 10, 10);
    auto* lowFirst = AddShown(new CKeyListener(2, 1), 0, 0, 10, 10);
    auto* lowLast = AddShown(new CKeyListener(3, 1), 0, 0, 10, 10);
    Frame();
    // The point (500, 500) is far outside the three 10 x 10 listeners, so position cannot pick the
    // receiver and the place in the listener list must.
    Mouse(uiinput::KIND_WHEEL, 500, 500, 1);
    Frame();
    EXPECT_EQ(CountKind(lowLast->mouseKinds, uiinput::KIND_WHEEL), 1);
    EXPECT_EQ(CountKind(lowFirst->mouseKinds, uiinput::KIND_WHEEL), 0);
    EXPECT_EQ(CountKind(high->mouseKinds, uiinput::KIND_WHEEL), 0);
    // The list is empty again when the frame is over, so it keeps no pointers to elements that
    // could be destroyed before the next one.
    EXPECT_TRUE(manager.GetKeyListeners().empty());
}

TEST_F(UIManagerFixture, ARightClickWhileDraggingEndsTheDragAndSwallowsItsRelease)
{
    auto* target = AddShown(new CMouseTarget(), 0, 0, 4000, 4000);
    // The source is one pixel in size, which leaves the click at (50, 50) to the large target. It
    // is there to be told when the drag ends.
    auto* source = AddShown(new CMouseTarget(7), 0, 0, 1, 1);
    Frame();
    S_UI_IMAGE image = g_EmptyUIImage;
    image.nTextureId = 0x03000000;
    image.nWidth = image.nHeight = 32;
    // The arguments include kind 4 and count 3, and the closing 10 and 7 are the pair that names
    // the source, whose id is 7. A drag that starts returns its kind.
    ASSERT_EQ(manager.SetDrag(image, 4, 12, 3, 10, 7), 4);
    // Nothing in the test sets the mode, so SetDrag itself must have switched it.
    EXPECT_EQ(CUIMode::Get().GetMode(), UI_MODE_DRAG);
    target->mouseKinds.clear();
    // Press and release are handled in the same frame. The press ends the drag, and the release
    // has to be swallowed too although dragging is already over by then; otherwise the target
    // would see a release without its press.
    Mouse(uiinput::KIND_RIGHT_DOWN, 50, 50);
    Mouse(uiinput::KIND_RIGHT_UP, 50, 50);
    Frame();
    EXPECT_FALSE(manager.IsDragging());
    EXPECT_EQ(CUIMode::Get().GetMode(), UI_MODE_NONE);
    EXPECT_EQ(CountKind(target->mouseKinds, uiinput::KIND_RIGHT_DOWN), 0);
    EXPECT_EQ(CountKind(target->mouseKinds, uiinput::KIND_RIGHT_UP), 0);
    // The source heard of the end by its pair.
    EXPECT_EQ(source->Count(UI_EVENT_DRAG_ENDED), 1);
}

// The drag icon wears the frame and count mode of the dragged kind, and a count below 1 shows
// no number on it.
TEST_F(UIManagerFixture, TheDragIconTakesTheFrameOfItsKindAndShowsOnlyACountAboveZero)
{
    // One dragged kind with the icon it must produce. The frame size follows from the kind alone:
    // kind 4 gives 42 x 42 with count 3 and with count 0.
    struct S_CASE {
        int32_t kind;
        int32_t count;
        float frameW, frameH;
        int32_t shownCount; // -1: no number
        // Separate from having no number: kind 12 with count 5 still stores 5 on the icon but
        // keeps it from being shown.
        bool countHidden;
    };
    const S_CASE cases[] = {
        {4, 3, 42.0f, 42.0f, 3, false},
        {4, 0, 42.0f, 42.0f, -1, false},
        {18, -1, 38.0f, 38.0f, -1, false},
        {12, 5, 32.0f, 30.0f, 5, true},
        {17, 2, 0.0f, 0.0f, 2, false},
    };
    S_UI_IMAGE image = g_EmptyUIImage;
    image.nTextureId = 0x03000000;
    image.nWidth = image.nHeight = 32;
    for (const S_CASE& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " count " << c.count);
        // A refused drag would return something other than the kind, and the icon checks below
        // would then look at a stale or absent icon.
        ASSERT_EQ(manager.SetDrag(image, c.kind, 1, c.count, 10, 7), c.kind);
        const CUIImageButton* icon = manager.GetDragIcon();
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->GetFrameImageSize().GetPixelX(), c.frameW);
        EXPECT_EQ(icon->GetFrameImageSize().GetPixelY(), c.frameH);
        EXPECT_EQ(icon->GetCount(), c.shownCount);
        EXPECT_EQ(icon->HasControlState(UI_IMAGE_BUTTON_HIDE_COUNT), c.countHidden);
        // Ends this drag so that the next case starts from a manager that is not dragging.
        manager.CancelDrag();
    }
}

TEST_F(UIManagerFixture, HidingTheOnlyWindowLeavesNoActiveWindowAndKeysReachOnlyListeners)
{
    auto* window = AddShown(new CMessageRecorder<CUIWindow>(8, 0x40020), 10, 10, 100, 100);
    auto* listener = AddShown(new CKeyListener(1, 1), 0, 0, 1, 1);
    Frame();
    CUIElement::ActivateWindow(window);
    ASSERT_EQ(CUIElement::GetActiveWindow(), window);
    // Hiding must also clear the active window, or later keys would be routed to a window nobody
    // can see.
    window->Hide();
    EXPECT_EQ(CUIElement::GetActiveWindow(), nullptr);
    // The count is taken as a difference because the listener was already shown during the earlier
    // frame and may have been offered keys then.
    const int before = listener->keys;
    input.PushKeyEvent(uiinput::KIND_KEY, uiinput::FLAG_FIRST_PRESS | uiinput::FLAG_PRESSED, 'A', 30, 'a', 0);
    Frame();
    // The frame's key tick at least reaches the listener.
    EXPECT_GE(listener->keys - before, 1);
}

TEST_F(UIManagerFixture, OpeningTheMainMenuAgainOnlyResendsItsRefreshCommand)
{
    // The command is handed straight to the manager, so its effect can be checked without running
    // a frame.
    S_TASK_MESSAGE open(kTaskUIManager, TASK_KIND_DATA, UI_CMD_OPEN_MAIN_MENU);
    manager.HandleMessage(open);
    // The cast succeeds because the fake links build the panel as a message recorder, which is
    // what lets the test count the refresh commands.
    auto* panel = dynamic_cast<CMessageRecorder<CUIWindow>*>(manager.GetMainMenuPanel());
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->IsVisible());
    // The first open builds the panel and sends no refresh. The second finds it standing, so the
    // refresh count goes from 0 to 1 while the links still show a single "create".
    EXPECT_EQ(panel->Count(UI_MENU_CMD_REFRESH), 0);
    manager.HandleMessage(open);
    EXPECT_EQ(panel->Count(UI_MENU_CMD_REFRESH), 1);
    EXPECT_EQ(links.Joined(), "create");
    // 0x40002 destroys it; without a panel factory the command stops after hiding.
    manager.HandleMessage(S_TASK_MESSAGE(kTaskUIManager, TASK_KIND_DATA, UI_CMD_DESTROY_MAIN_MENU));
    EXPECT_EQ(manager.GetMainMenuPanel(), nullptr);
    // From here the links answer nullptr, so the manager must cope with a panel that could not be
    // made and keep no pointer.
    links.makePanel = false;
    manager.HandleMessage(open);
    EXPECT_EQ(manager.GetMainMenuPanel(), nullptr);
}

// Control 0x40001 (which the world entry sends while the UI has no HUD root) closes the main
// menu: the system menu window gets a destroy message, the panel is forgotten; the info popup is
// hidden with or without a panel.
TEST_F(UIManagerFixture, CloseMainMenuDestroysTheSystemMenuAndForgetsThePanel)
{
    EXPECT_EQ(manager.GetHudRoot(), nullptr) << "no HUD root until a HUD sets one";
    CKindRecorder systemMenu(kTaskSystemMenu);
    systemMenu.SetFlags(TASK_FLAG_KEPT);   // a destroy message leaves the probe in place
    // The destroy message is sent by address, so the probe has to be in the task tree to receive
    // it.
    g_RootTask.AddChild(&systemMenu);
    const S_TASK_MESSAGE open(kTaskUIManager, TASK_KIND_DATA, UI_CMD_OPEN_MAIN_MENU);
    const S_TASK_MESSAGE close(kTaskUIManager, TASK_KIND_DATA, UI_CMD_CLOSE_MAIN_MENU, 1);
    manager.HandleMessage(open);
    ASSERT_NE(manager.GetMainMenuPanel(), nullptr);
    EXPECT_EQ(manager.HandleMessage(close), 1);
    EXPECT_EQ(manager.GetMainMenuPanel(), nullptr);
    EXPECT_EQ(CountKind(systemMenu.kinds, TASK_KIND_DESTROY), 1);
    // Without a panel nothing is destroyed.
    EXPECT_EQ(manager.HandleMessage(close), 1);
    // The count stays at 1 after the second close, which shows that the destroy message depends on
    // a panel being there and is not sent for every close command.
    EXPECT_EQ(CountKind(systemMenu.kinds, TASK_KIND_DESTROY), 1);
    // The probe lives on the stack, so the root must let go of it before the function returns.
    g_RootTask.RemoveChild(&systemMenu);
}

// Escape asks the links one after another and stops at the first that had something to end. The
// expected string therefore shows both the order and the stopping point. Map placement comes
// first, then the group or skill action that belongs to the mode, the cast, the match, the player
// state and finally the target.
TEST_F(UIManagerFixture, EscapeEndsTheFirstThingInProgressInCascadeOrder)
{
    struct S_CASE {
        uint16_t mode;
        // The first five are the answers the links will give; right is passed on to HandleEscape.
        // In the one row that sets it, with UI_MODE_TARGET_2, nothing is asked and the call is not
        // taken.
        bool placing, casting, inMatch, playerState, target, right;
        bool taken;
        // Holds questions as well as actions: "match?" is logged even when the answer is no,
        // whereas "leave" follows on a yes.
        const char* calls;
    };
    // In the second row everything is in progress, yet "map" stands alone because placement
    // answers first. In the third a cast is running too, but the mode's skill action ends before
    // it is asked. In the last row all answers are no, so the whole chain is asked and the result
    // is false.
    const S_CASE cases[] = {
        {UI_MODE_TARGET_2, false, false, false, false, false, true, false, ""},
        {UI_MODE_NONE, true, true, true, true, true, false, true, "map"},
        {UI_MODE_TARGET_2, false, true, false, false, false, false, true, "map skill"},
        {UI_MODE_GROUP_PLACEMENT, false, false, false, false, false, false, true, "map group"},
        {UI_MODE_NONE, false, true, true, false, false, false, true, "map cast"},
        {UI_MODE_NONE, false, false, true, true, false, false, true, "map cast match? leave"},
        {UI_MODE_NONE, false, false, false, true, true, false, true, "map cast match? player"},
        {UI_MODE_NONE, false, false, false, false, false, false, false, "map cast match? player target"},
    };
    for (const S_CASE& c : cases) {
        // Mode and call list outlive a case, so both are set afresh; otherwise calls of the
        // previous row would appear in front of the expected ones.
        CUIMode::Get().Reset();
        CUIMode::Get().Set(c.mode, false);
        links.calls.clear();
        links.placing = c.placing;
        links.casting = c.casting;
        links.inMatch = c.inMatch;
        links.playerState = c.playerState;
        links.target = c.target;
        EXPECT_EQ(CUIMode::Get().HandleEscape(c.right), c.taken) << c.calls;
        EXPECT_EQ(links.Joined(), c.calls);
    }
}

TEST_F(UIManagerFixture, TheWindowHistoryGivesBackTheMostRecentUsableWindowWithItsFocus)
{
    auto* first = AddShown(new CUIWindow(kTaskClassWindow, 0x40021), 0, 0, 50, 50);
    auto* focus = new CMouseTarget(0x4444);
    first->AddChild(focus);
    // The control is put in the window's tab order as well as its tree before it is remembered as
    // the focus.
    first->AddToTabOrder(focus);
    auto* second = AddShown(new CUIWindow(kTaskClassWindow, 0x40022), 0, 0, 50, 50);
    auto* empty = AddShown(new CUIWindow(kTaskClassWindow, 0x40023), 0, 0, 50, 50);
    empty->AddStyle(UI_STYLE_ACTIVATE_EMPTY);
    // Showing the windows may already have left records, so the history starts empty and the order
    // below is the one the test chooses.
    g_UIWindowHistory.Clear();
    g_UIWindowHistory.Record(empty);  // empty and activate-empty: not kept
    g_UIWindowHistory.Record(first);
    g_UIWindowHistory.RememberFocus(first, focus);
    // This window has no children either, but it lacks the activate-empty style and so is kept.
    // Two records remain, with the newest at the back.
    g_UIWindowHistory.Record(second);
    ASSERT_EQ(g_UIWindowHistory.GetRecords().size(), 2u);
    EXPECT_EQ(g_UIWindowHistory.GetRecords().back().nId, 0x40022);
    // The newest record becomes unusable, so the search has to pass over it and go back to the
    // older window.
    second->SetDisabled(true);
    CUIElement* pFocus = nullptr;
    // Both results must belong together: the window is returned and its remembered focus comes out
    // through the pointer.
    EXPECT_EQ(services.FindWindowToRestore(&pFocus), first);
    EXPECT_EQ(pFocus, focus);
    // The first removal succeeds because finding a window does not take its record out. The second
    // finds nothing and reports false.
    EXPECT_TRUE(g_UIWindowHistory.Remove(first));
    EXPECT_FALSE(g_UIWindowHistory.Remove(first));
}

TEST_F(UIManagerFixture, ALockedPlayerTurnsPressesIntoOneRequestAndDropsEverythingElse)
{
    CRecordingRouter router;
    g_RootTask.AddChild(&router);
    // The target lies under both events, so an empty record means they were held back and did not
    // simply miss.
    auto* target = AddShown(new CMouseTarget(), 0, 0, 4000, 4000);
    Frame();
    target->mouseKinds.clear();
    // The manager reads this through the links; a value of 1 locks the player, while the fixture
    // starts at 0.
    links.lockValue = 1.0f;
    Mouse(uiinput::KIND_MOVE, 10, 10);
    Mouse(uiinput::KIND_LEFT_DOWN, 10, 10);
    Frame();
    // Taken off before the checks, since an ASSERT that fails leaves the function at once and the
    // root would keep a pointer to a dead local.
    g_RootTask.RemoveChild(&router);
    // Empty also rules out the position refresh that a still mouse otherwise gives in every frame.
    EXPECT_TRUE(target->mouseKinds.empty());
    // Two events went in and one request came out: the press makes it, the move is dropped.
    ASSERT_EQ(router.received.size(), 1u);
    const S_TASK_MESSAGE& m = router.received[0];
    EXPECT_EQ(m.nSubId, 0x3084);
    EXPECT_EQ(m.anParam[0], 9);
    EXPECT_EQ(m.anParam[1], 0x30000);
    EXPECT_EQ(m.anParam[2], 0x50029);
    EXPECT_EQ(m.anParam[3], 1);
}

TEST_F(UIManagerFixture, AControlBuiltBeforeTheManagerKeepsItsId)
{
    // The ids in use are kept by the class and not by a manager. Building another manager must
    // therefore leave the table alone, or the id of a living control could be handed out a second
    // time.
    CUIControl early;
    const uint32_t id = static_cast<uint32_t>(early.GetId());
    ASSERT_TRUE(CUIControl::IsIdInUse(id));
    CUIManager late;
    EXPECT_TRUE(CUIControl::IsIdInUse(id));
}

TEST_F(UIManagerFixture, OnlyAWindowThatTakesTheMouseKeepsCoveringUnderItsOwnBox)
{
    // A live target fills the screen. Over it a window holds a box and a window of its own,
    // which the box dims; the press lands in that dimmed window, away from the box.
    struct S_CASE {
        const char* pszName;
        bool bHolderTakesMouse;
        float fHolderSize;  // the holder's own square from (0, 0)
        bool bReachesBelow; // whether the press reaches the target below
    };
    const S_CASE cases[] = {
        // A container without area of its own whose window is its body (the system menu).
        {"container of its window", true, 0.0f, false},
        // The holder itself lies under the point.
        {"holder under the point", true, 400.0f, false},
        // A holder that lets the mouse through (the score window): its dimmed window only takes
        // no input, and the point goes on below as it would past the holder.
        {"holder letting the mouse through", false, 400.0f, true},
    };
    for (const S_CASE& c : cases) {
        SCOPED_TRACE(c.pszName);
        auto* below = AddShown(new CMouseTarget(), 0, 0, 4000, 4000);
        // The holder stands at (0, 0), so the positions given to its two windows are also screen
        // positions.
        auto* holder = AddShown(new CUIWindow(kTaskClassWindow, 0x40031), 0, 0, c.fHolderSize, c.fHolderSize);
        if (!c.bHolderTakesMouse)
            holder->RemoveStyle(UI_STYLE_MOUSE_TARGET);
        auto* dimmed = new CUIWindow(kTaskClassWindow, 0x40032);
        holder->AddChild(dimmed);
        dimmed->SetPosition(CUIPoint(100, 100));
        dimmed->SetSize(CUIPoint(100, 100));
        dimmed->Show();
        auto* box = new CUIWindow(kTaskClassWindow, 0x40033);
        holder->AddChild(box);
        box->SetPosition(CUIPoint(300, 300));
        box->SetSize(CUIPoint(50, 50));
        // This bit makes the box modal over its neighbour. The frame below works out the dimming,
        // which then shows as disable reason 3.
        box->SetStateWordBits(UI_WORD_MODAL4, true);
        box->Show();
        Frame();
        ASSERT_EQ(3, dimmed->GetDisableReason()) << "the box does not dim the window it holds";
        below->mouseKinds.clear();
        // The point (150, 150) lies inside the dimmed window, which spans 100 to 200, and outside
        // the box, which spans 300 to 350. A holder of size 0 does not contain it, but one of 400
        // does.
        Mouse(uiinput::KIND_LEFT_DOWN, 150, 150);
        Mouse(uiinput::KIND_LEFT_UP, 150, 150);
        Frame();
        EXPECT_EQ(c.bReachesBelow ? 1 : 0, CountKind(below->mouseKinds, uiinput::KIND_LEFT_DOWN));
        // Every case builds its own tree at the same place, so the old windows must go first or
        // they would still lie under the next press.
        holder->Destroy();
        below->Destroy();
        Frame();
    }
}

TEST_F(UIManagerFixture, AListenerDestroyedByAnEarlierOneIsSkipped)
{
    auto* first = AddShown(new CKeyListener(1, 9), 0, 0, 1, 1);
    auto* second = AddShown(new CKeyListener(2, 1), 0, 0, 1, 1);
    Frame();
    // Set after the frame, so keys offered during that frame destroy nothing. The second listener
    // is not touched again below, because its pointer may no longer be valid.
    first->victim = second;
    S_UI_INPUT_EVENT ev{};
    ev.uKind = uiinput::KIND_KEY;
    manager.OfferKeyToListeners(ev, nullptr);
    EXPECT_EQ(first->keys, 1);
    EXPECT_TRUE(manager.GetKeyListeners().empty());
}

TEST_F(UIManagerFixture, TheBalloonShowsAWindowsHelpTextAndHidesOnlyForThatText)
{
    CUIHelpBalloon* balloon = manager.GetHelpBalloon();
    ASSERT_NE(balloon, nullptr);
    // The balloon builds its text view with the manager; without one it would show nothing.
    ASSERT_NE(balloon->GetTextView(), nullptr);
    manager.ShowBalloonText(L"How this window works", CUIPoint(100, 100), CUIPoint(20, 20));
    ASSERT_TRUE(balloon->IsVisible());
    EXPECT_EQ(balloon->GetTextView()->GetText(), L"How this window works");
    EXPECT_TRUE(balloon->IsShowingText(L"How this window works"));
    // Hiding names the text it is meant for, so a late call for one text cannot close a balloon
    // that shows another.
    manager.HideBalloonForText(L"another text");
    EXPECT_TRUE(balloon->IsVisible());
    manager.HideBalloonForText(L"How this window works");
    EXPECT_FALSE(manager.GetHelpBalloon()->IsVisible());
}

TEST_F(UIManagerFixture, TheBalloonIgnoresAHelpTextIdTheTableDoesNotHold)
{
    CUIHelpBalloon* balloon = manager.GetHelpBalloon();
    ASSERT_NE(balloon, nullptr);
    ASSERT_NE(balloon->GetTextView(), nullptr);
    manager.ShowBalloonText(L"How this window works", CUIPoint(100, 100), CUIPoint(20, 20));
    ASSERT_TRUE(balloon->IsVisible());
    // An id that is not found must change nothing: the balloon stays up with the text it had.
    manager.ShowBalloon(999999, CUIPoint(300, 300), CUIPoint(20, 20));
    EXPECT_TRUE(balloon->IsVisible());
    // Text passed in directly has no table id, so the shown id is 0, and the failed call must not
    // leave 999999 there.
    EXPECT_EQ(balloon->GetShownTextId(), 0);
    EXPECT_EQ(balloon->GetTextView()->GetText(), L"How this window works");
    EXPECT_TRUE(balloon->IsShowingText(L"How this window works"));
}

namespace {

// What the player control (11, 0) is told: the sub-ids and first payload bytes of its messages.
class CPlayerControlRecorder : public CStateTask {
public:
    CPlayerControlRecorder() : CStateTask(kTaskPlayerControl) {}
    void UpdateState() override {}
    int HandleMessage(const S_TASK_MESSAGE& msg) override
    {
        // Keeps the low byte of the parameter, which has room for the flag values compared below.
        received.emplace_back(msg.nSubId, static_cast<uint8_t>(msg.anParam[0]));
        return 1;
    }
    std::vector<std::pair<int32_t, uint8_t>> received;
};

// Sets up default bindings without the user's key options, so the fixed key codes below mean the
// same on every machine. Bindings and options are global, so they are saved first and restored at
// the end.
class HeldMovementKeys : public UIManagerFixture {
protected:
    void SetUp() override
    {
        m_pSavedKeyOptions = g_KeyBindings.GetOptionSource();
        // With no option source, applying the options leaves the defaults in force. This has to
        // happen before the base SetUp, which already runs a frame.
        g_KeyBindings.SetOptionSource(nullptr);
        g_KeyBindings.LoadDefaults();
        g_KeyBindings.ApplyOptions();
        m_nSavedSteering = g_UserOptions.OptionBytes[0];
        UIManagerFixture::SetUp();
        // Added after the base SetUp, so that what its frame may send is not recorded.
        g_RootTask.AddChild(&player);
    }
    void TearDown() override
    {
        // The recorder leaves the tree first, so nothing the manager sends while it is being
        // destroyed can reach it.
        g_RootTask.RemoveChild(&player);
        UIManagerFixture::TearDown();
        g_UserOptions.OptionBytes[0] = m_nSavedSteering;
        // The source must be back before the options are applied, since applying reads from it.
        g_KeyBindings.SetOptionSource(m_pSavedKeyOptions);
        g_KeyBindings.ApplyOptions();
    }
    // Changes the keyboard state directly and queues no key event, so movement has to come from
    // the manager polling the keys in each frame.
    void Hold(const std::vector<int>& keys, bool down)
    {
        for (int key : keys)
            input.GetKeyboard().SetKeyDown(key, down);
    }

    CPlayerControlRecorder player;

private:
    IKeyOptionSource* m_pSavedKeyOptions = nullptr;
    uint8_t m_nSavedSteering = 0;
};

// Internal key codes: Q 16, W 17, E 18, A 30, S 31, D 32.
constexpr int kQ = 16, kW = 17, kE = 18, kA = 30, kS = 31, kD = 32;

} // namespace

TEST_F(HeldMovementKeys, KeysGoAsInputFlagsOnChangeAndAsCameraFlagsEveryFrameWithCameraSteering)
{
    struct S_CASE {
        std::vector<int> keys;
        uint8_t input;    // sub-id 0, once
        uint8_t camera;   // sub-id 1, every frame with camera-relative steering
    };
    // Combined keys are the OR of their flags: W and A give 0x01 | 0x10 = 0x11 as input and 0x01 |
    // 0x04 = 0x05 for the camera. A and Q differ as input, 0x10 against 0x04, but share camera
    // flag 0x04; D and E share 0x08 likewise.
    const S_CASE cases[] = {
        {{kW}, 0x01, 0x01},       {{kS}, 0x02, 0x02},       {{kA}, 0x10, 0x04},
        {{kD}, 0x20, 0x08},       {{kQ}, 0x04, 0x04},       {{kE}, 0x08, 0x08},
        {{kW, kA}, 0x11, 0x05},   {{kS, kD}, 0x22, 0x0A},
    };
    for (uint8_t steering : {uint8_t(0), uint8_t(1)}) {
        g_UserOptions.OptionBytes[0] = steering;
        for (const S_CASE& c : cases) {
            player.received.clear();
            Hold(c.keys, true);
            Frame();
            Frame();
            Frame();
            std::vector<std::pair<int32_t, uint8_t>> expected = {{0, c.input}};
            // Three frames give one input message, as the keys change once, and three camera
            // messages, one for each frame. The input message comes first.
            if (steering == 1)
                expected = {{0, c.input}, {1, c.camera}, {1, c.camera}, {1, c.camera}};
            EXPECT_EQ(expected, player.received) << "option " << int(steering) << ", input " << int(c.input);
            // Letting go clears the input flags once; no camera flags go while nothing is held.
            player.received.clear();
            Hold(c.keys, false);
            Frame();
            Frame();
            EXPECT_EQ((std::vector<std::pair<int32_t, uint8_t>>{{0, 0}}), player.received);
        }
    }
}

TEST_F(HeldMovementKeys, ALockedPlayerSendsNoMovement)
{
    // Camera steering is on, so a held key would otherwise cause both kinds of message; the lock
    // must stop the two of them.
    g_UserOptions.OptionBytes[0] = 1;
    links.lockValue = 1.0f;
    Hold({kW}, true);
    Frame();
    EXPECT_TRUE(player.received.empty());
    Hold({kW}, false);
}

}  // namespace CALYXO_TEST_FILE
