/*
 * Feeds key and mouse messages into the client's input queue and checks the events that come out
 * and the actions they trigger. Messages enter through OnKeyMessage and the push methods, wait in
 * order and leave through PopEvent, after which the static queries judge the event by its flags
 * and actions. Which keys are held is kept apart from the queue, in the keyboard state, and
 * blocking or consuming an action works on that state. Keys turn into actions through bindings,
 * which need their option source, defaults and applied options first.
 */
#include "Client/UI/Input/UIInput.h"

#include "Client/UI/Input/KeyBindings.h"
#include "FakeKeyOptions.h"

#include <gtest/gtest.h>

namespace CALYXO_TEST_FILE {

namespace {
// Virtual-key codes of letters are their upper-case ASCII codes. The KEY_ values below are the
// keyboard's internal codes, and by default both W and Num8 trigger action 1.
constexpr int VK_W_KEY = 0x57;
constexpr int KEY_W = 17, KEY_NUM8 = 72;

// The members are declared in order of use: the bindings read the options and the input holds a
// pointer to the bindings, so each outlives its user.
class UIInputTest : public ::testing::Test {
protected:
    UIInputTest() : input(&bindings) {}
    void SetUp() override
    {
        bindings.SetOptionSource(&options);
        bindings.LoadDefaults();
        bindings.ApplyOptions();
    }
    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. On an empty
    // queue the test fails and gets a zeroed event.
    S_UI_INPUT_EVENT Pop()
    {
        S_UI_INPUT_EVENT ev{};
        EXPECT_TRUE(input.PopEvent(&ev));
        return ev;
    }
    CFakeKeyOptions options;
    CKeyBindings bindings;
    CUIInput input;
};
} // namespace

// The first argument is the extended-key flag, which tells keys with the same virtual code apart:
// Return is 28, or 106 on the numpad. Codes without a key, and 300 beyond the 256 virtual keys,
// give 0.
TEST_F(UIInputTest, KeyboardMapsVirtualKeysToInternalCodes)
{
    const CUIKeyboard& kb = input.GetKeyboard();
    EXPECT_EQ(kb.MapVirtualKey(false, VK_W_KEY), KEY_W);
    EXPECT_EQ(kb.MapVirtualKey(false, VK_SHIFT), 54);    // both shift keys share a key: the higher code wins
    EXPECT_EQ(kb.MapVirtualKey(false, VK_RETURN), 28);
    EXPECT_EQ(kb.MapVirtualKey(true, VK_RETURN), 106);  // NumEnter
    EXPECT_EQ(kb.MapVirtualKey(false, VK_UP), 72);      // Num8 without NumLock
    EXPECT_EQ(kb.MapVirtualKey(true, VK_UP), 121);
    EXPECT_EQ(kb.MapVirtualKey(false, VK_NUMPAD8), 72);
    EXPECT_EQ(kb.MapVirtualKey(true, VK_DELETE), 129);
    EXPECT_EQ(kb.MapVirtualKey(false, 0xFF), 0);
    EXPECT_EQ(kb.MapVirtualKey(false, 300), 0);
    EXPECT_EQ(CUIKeyboard::MakeModifiers(true, true, true), 7);
    EXPECT_EQ(CUIKeyboard::MakeModifiers(false, true, false), 2);
}

TEST_F(UIInputTest, KeyDownCarriesTheActionsOfItsCombination)
{
    // The result tells whether the input method owns the key. False here, and the event is queued
    // in either case.
    EXPECT_FALSE(input.OnKeyMessage(WM_KEYDOWN, VK_W_KEY, L'w', false, false, false, false, false, false));
    S_UI_INPUT_EVENT ev = Pop();
    EXPECT_EQ(ev.uKind, uiinput::KIND_KEY);
    EXPECT_EQ(ev.uFlags, uiinput::FLAG_FIRST_PRESS | uiinput::FLAG_PRESSED);
    EXPECT_EQ(ev.key.uKeyCode, KEY_W);
    EXPECT_EQ(ev.key.uChar, L'w');
    EXPECT_TRUE(CUIInput::IsActionDown(ev, 1));
    EXPECT_FALSE(CUIInput::IsActionDown(ev, 2));

    // Ctrl+Q: the strafe toggle, not StrideLeft.
    input.OnKeyMessage(WM_KEYDOWN, 'Q', 0, false, false, true, false, false, false);
    ev = Pop();
    EXPECT_EQ(ev.key.uModifiers, 1);
    // Bindings match the exact combination: with Ctrl held, the action of plain Q must not fire as
    // well.
    EXPECT_TRUE(CUIInput::IsActionDown(ev, 7));
    EXPECT_FALSE(CUIInput::IsActionDown(ev, 5));
    EXPECT_TRUE(input.IsCtrlDown(ev));
    EXPECT_FALSE(input.IsShiftDown(ev));
}

TEST_F(UIInputTest, AutoRepeatIsPressedButNotDown)
{
    input.OnKeyMessage(WM_KEYDOWN, VK_TAB, 0, false, true, false, false, false, false);
    S_UI_INPUT_EVENT ev = Pop();
    // Pressed covers first press and repeat, down only the first press. Marking the event handled
    // then hides it from later queries.
    EXPECT_TRUE(CUIInput::IsActionPressed(ev, keys::ACTION_NEXT_CONTROL));
    EXPECT_FALSE(CUIInput::IsActionDown(ev, keys::ACTION_NEXT_CONTROL));
    input.MarkHandled(ev);
    EXPECT_FALSE(CUIInput::IsActionPressed(ev, keys::ACTION_NEXT_CONTROL));
}

TEST_F(UIInputTest, KeyUpIsReleasedAndNeverOwnedByTheInputMethod)
{
    EXPECT_FALSE(input.OnKeyMessage(WM_KEYUP, VK_W_KEY, 0, false, true, false, false, false, true));
    S_UI_INPUT_EVENT ev = Pop();
    // The input-method flag is still recorded on a release, but the call returns false, so the
    // release is not withheld from the client.
    EXPECT_EQ(ev.uFlags, uiinput::FLAG_RELEASED | uiinput::FLAG_IME);
    EXPECT_TRUE(CUIInput::IsRelease(ev));
    EXPECT_FALSE(CUIInput::IsActionPressed(ev, 1));
}

TEST_F(UIInputTest, NumpadKeyThroughInputMethodIsOrdinaryUnlessOptionSet)
{
    EXPECT_FALSE(input.OnKeyMessage(WM_KEYDOWN, VK_NUMPAD8, L'8', false, false, false, false, false, true));
    S_UI_INPUT_EVENT ev = Pop();
    EXPECT_FALSE(CUIInput::IsImeKey(ev));
    EXPECT_TRUE(CUIInput::IsNumpadEvent(ev));

    EXPECT_TRUE(input.OnKeyMessage(WM_KEYDOWN, VK_W_KEY, L'w', false, false, false, false, false, true));
    EXPECT_TRUE(CUIInput::IsImeKey(Pop()));

    // The option takes effect with the next key, without applying the options again.
    options.numpad = 1;
    EXPECT_TRUE(input.OnKeyMessage(WM_KEYDOWN, VK_NUMPAD8, L'8', false, false, false, false, false, true));
    EXPECT_TRUE(CUIInput::IsImeKey(Pop()));
}

TEST_F(UIInputTest, MoveToSameSpotIsDroppedAndWarpShiftsStaleMoves)
{
    input.PushMouseEvent(uiinput::KIND_MOVE, 0, 10, 20, 0);
    input.PushMouseEvent(uiinput::KIND_MOVE, 0, 10, 20, 0);
    EXPECT_EQ(input.GetEventCount(), 1);
    input.PushMouseEvent(uiinput::KIND_LEFT_DOWN, 0, 10, 20, 0);  // presses are never dropped
    EXPECT_EQ(input.GetEventCount(), 2);
    Pop();
    Pop();

    // The last position was 10, 20, so the warp leaves a pending shift of 90, 180 and makes 100,
    // 200 the last position. The stale move becomes 10 + 90, 20 + 180, equal to that position, and
    // is dropped.
    input.SetCursorWarp(100, 200);
    // A move that still reports the old position arrives shifted by the warp: dropped.
    input.PushMouseEvent(uiinput::KIND_MOVE, 0, 10, 20, 0);
    EXPECT_EQ(input.GetEventCount(), 0);
    input.PushPositionEvent();
    S_UI_INPUT_EVENT ev = Pop();
    EXPECT_EQ(ev.uKind, uiinput::KIND_POSITION);
    EXPECT_EQ(ev.mouse.nX, 190);  // last position plus the still pending warp
    EXPECT_EQ(ev.mouse.nY, 380);
    // Ends the pending shift, so positions are reported unshifted again.
    input.ApplyCursorWarp();
    input.PushPositionEvent();
    ev = Pop();
    EXPECT_EQ(ev.mouse.nX, 100);
    EXPECT_EQ(ev.mouse.nY, 200);
    EXPECT_FALSE(input.PopEvent(&ev));
}

TEST_F(UIInputTest, HasEventKindLooksThroughTheQueue)
{
    input.PushMouseEvent(uiinput::KIND_LEFT_DOWN, 0, 1, 1, 0);
    input.PushKeyEvent(uiinput::KIND_KEY_TICK, 0, 0, 0, 0, 0);
    EXPECT_TRUE(input.HasEventKind(uiinput::KIND_KEY_TICK));
    EXPECT_FALSE(input.HasEventKind(uiinput::KIND_WHEEL));
    S_UI_INPUT_EVENT ev{};
    // The search removed nothing: the button press is still first in line.
    ASSERT_TRUE(input.PopEvent(&ev));
    EXPECT_EQ(ev.uKind, uiinput::KIND_LEFT_DOWN);
}

TEST_F(UIInputTest, BlockedKeysDoNotHoldActionsExceptNumpad)
{
    CUIKeyboard& kb = input.GetKeyboard();
    kb.SetKeyDown(KEY_W, true);
    kb.SetKeyDown(KEY_NUM8, true);
    EXPECT_TRUE(input.IsActionHeld(1));
    input.BlockKeysExceptNumpad();
    // One free key is enough to hold an action, and the numpad is exempt from this block.
    EXPECT_TRUE(input.IsActionHeld(1));  // through Num8
    kb.SetKeyDown(KEY_NUM8, false);
    EXPECT_FALSE(input.IsActionHeld(1));  // W is blocked
    input.UnblockAllKeys();
    EXPECT_TRUE(input.IsActionHeld(1));
    input.BlockAllKeys();
    EXPECT_FALSE(input.IsActionHeld(1));
    float f = 1.0f;
    EXPECT_FALSE(input.GetActionPadValue(1, &f));
}

TEST_F(UIInputTest, ConsumingAnActionReleasesItsKeys)
{
    CUIKeyboard& kb = input.GetKeyboard();
    kb.SetKeyDown(KEY_W, true);
    kb.SetKeyDown(KEY_NUM8, true);
    S_UI_INPUT_EVENT tick{};
    tick.uKind = uiinput::KIND_KEY_TICK;
    // A tick event names no key, so every key of the action is released, here both W and Num8.
    input.ConsumeAction(tick, 1);
    EXPECT_FALSE(kb.IsKeyDown(KEY_W));
    EXPECT_FALSE(kb.IsKeyDown(KEY_NUM8));

    kb.SetKeyDown(KEY_W, true);
    input.OnKeyMessage(WM_KEYDOWN, VK_W_KEY, 0, false, false, false, false, false, false);
    S_UI_INPUT_EVENT ev = Pop();
    input.ConsumeAction(ev, 2);  // W does not trigger action 2: nothing happens
    EXPECT_TRUE(kb.IsKeyDown(KEY_W));
    // With a key event the action must belong to that key. Its key is then released and the event
    // itself no longer reports the action.
    input.ConsumeAction(ev, 1);
    EXPECT_FALSE(kb.IsKeyDown(KEY_W));
    EXPECT_FALSE(CUIInput::IsActionDown(ev, 1));

    const int actions[] = {1};
    kb.SetKeyDown(KEY_NUM8, true);
    input.ReleaseActionKeys(1, actions);
    EXPECT_FALSE(input.IsActionHeld(1));
}

TEST_F(UIInputTest, PollWithoutDeviceFails)
{
    // The fixture sets up no keyboard device, so polling fails and the stored result is -1.
    EXPECT_FALSE(input.PollKeyboard());
    EXPECT_EQ(input.GetKeyboard().GetLastPollResult(), -1);
}

}  // namespace CALYXO_TEST_FILE
