/*
 * Builds small trees of recording elements under a root, feeds them key and mouse events or lets
 * frames pass, and compares the resulting focus, capture, geometry, sounds and received messages.
 * Much of the tested state is global: the services pointer, focus and active window, sound flags,
 * key bindings and the frame time, so the fixture resets it around each of its tests. Tests that
 * depend on drawing or hit testing run a frame after building the tree, because an element that
 * has not been through one is not hit. Time moves only when a test sets the frame delta. The
 * paste, colour and point tests need no tree and do without the fixture.
 */
#include "Client/UI/UIElement.h"

#include "Client/Base/GameClock.h"
#include "Client/UI/Controls/UIAlphaPulse.h"
#include "Client/UI/Input/KeyBindings.h"
#include "Client/UI/Input/UIInput.h"
#include "UIElementTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace CALYXO_TEST_FILE {

namespace {

// Elements made by a test hang in the tree under root, and the test does not delete them itself;
// TearDown destroys the tree from the root.
class UIElementTest : public ::testing::Test {
protected:
    // Services are installed before the first element is created. The frame delta starts at zero,
    // so fades, slides and tooltip timers stand still until a test sets a time.
    void SetUp() override
    {
        SetUIServices(&services);
        CUIElement::ResetGlobals();
        ResetUISoundFlags();
        m_pSavedOptions = g_KeyBindings.GetOptionSource();
        // Without an option source the bindings come from the defaults alone, so the key tests do
        // not depend on stored options.
        g_KeyBindings.SetOptionSource(nullptr);
        g_KeyBindings.LoadDefaults();
        g_KeyBindings.ApplyOptions();
        g_afFrameDelta[0] = 0.0f;
        root = new CRecordingElement(kTaskUIManager);
        root->AddStyle(UI_STYLE_ROOT);
        // Several expected positions follow from this size. A window 200 wide, for example, can
        // start no further right than 1024 - 200 = 824.
        root->SetSize(CUIPoint(1024.0f, 768.0f));
    }
    // The root is destroyed while the services are still installed. The global pointer must then
    // be cleared, since it refers to a member of this fixture, and the saved option source goes
    // back last with its bindings applied.
    void TearDown() override
    {
        root->Destroy();
        CUIElement::ResetGlobals();
        SetUIServices(nullptr);
        g_afFrameDelta[0] = 0.0f;
        g_KeyBindings.SetOptionSource(m_pSavedOptions);
        g_KeyBindings.ApplyOptions();
    }
    // Attaches the element before placing and sizing it, so the parent hears one child-moved and
    // one child-resized message and the element itself one resize. Tests that count these messages
    // rely on this order. Ids are handed out in rising order and are unique within a test.
    template <class T = CRecordingElement>
    T* Make(CUIElement* parent, int32_t classCode, uint32_t style, float x, float y, float w, float h)
    {
        T* e = new T(classCode, m_nNextId++);
        e->AddStyle(style);
        parent->AddChild(e);
        e->SetPosition(CUIPoint(x, y));
        e->SetSize(CUIPoint(w, h));
        return e;
    }
    void Frame() { root->UpdateTree(); }
    // Sends the key through the real input queue, so the event has the same form as live input.
    // The queue must be empty beforehand, or the pop would return an older event. A repeat is
    // still marked as pressed but lacks the first-press flag.
    S_UI_INPUT_EVENT Key(int vk, bool extended, int mods, bool repeat = false)
    {
        const int code = g_UIInput.GetKeyboard().MapVirtualKey(extended, vk);
        g_UIInput.PushKeyEvent(uiinput::KIND_KEY,
                               static_cast<uint8_t>(uiinput::FLAG_PRESSED | (repeat ? 0 : uiinput::FLAG_FIRST_PRESS)), vk,
                               code, 0, static_cast<uint8_t>(mods));
        S_UI_INPUT_EVENT ev{};
        EXPECT_TRUE(g_UIInput.PopEvent(&ev));
        return ev;
    }
    // Bypasses the queue and fills in only the kind. The position is passed separately to
    // DeliverMouseEvent, in the coordinates of the target element.
    S_UI_INPUT_EVENT Mouse(uint8_t kind)
    {
        S_UI_INPUT_EVENT ev{};
        ev.uKind = kind;
        return ev;
    }
    int CountSound(int id) const { return static_cast<int>(std::count(services.sounds.begin(), services.sounds.end(), id)); }

    CTestServices services;
    CRecordingElement* root = nullptr;
    int32_t m_nNextId = 0x12001;
    IKeyOptionSource* m_pSavedOptions = nullptr;
};

// A window with four tab-stop controls.
struct S_TAB_WINDOW {
    CRecordingElement* window;
    CRecordingElement* c[4];
};
} // namespace

// Adds no set-up of its own: a test that wants the tabbed window has to call MakeTabWindow.
class UIFocusTest : public UIElementTest {
protected:
    // The controls are 20 high and start at y = 10, 40, 70 and 100 inside the window, and their
    // tab order equals their index. The closing frame makes them ready for hit tests. Nothing has
    // the focus yet.
    S_TAB_WINDOW MakeTabWindow()
    {
        S_TAB_WINDOW t{};
        t.window = Make(root, kTaskClassWindow, UI_STYLE_TOP_LEVEL | UI_STYLE_MOUSE_TARGET, 100, 100, 300, 200);
        for (int i = 0; i < 4; ++i) {
            t.c[i] = Make(t.window, kTaskClassControl, UI_STYLE_TAB_STOP | UI_STYLE_MOUSE_TARGET, 10, 10 + 30.0f * i, 100, 20);
            t.window->AddToTabOrder(t.c[i]);
        }
        Frame();
        return t;
    }
};

// With control 1 disabled and control 2 hidden only 0 and 3 remain, so Tab goes 0 to 3 and then
// wraps to 0, and Shift+Tab wraps backwards to 3.
TEST_F(UIFocusTest, TabCyclingSkipsHiddenAndDisabledElements)
{
    S_TAB_WINDOW t = MakeTabWindow();
    t.c[1]->SetDisabled(true);
    t.c[2]->Hide();
    // The second argument asks for the window of the element to be activated as well.
    CUIElement::SetFocus(t.c[0], true);
    EXPECT_EQ(CUIElement::GetActiveWindow(), t.window);

    S_UI_INPUT_EVENT tab = Key(VK_TAB, false, 0);
    CUIElement::DeliverKeyEvent(CUIElement::GetFocus(), tab);
    EXPECT_EQ(CUIElement::GetFocus(), t.c[3]);
    EXPECT_EQ(CountSound(UI_SOUND_FOCUS_MOVE), 1);
    EXPECT_NE(tab.uFlags & uiinput::FLAG_HANDLED, 0);

    ResetUISoundFlags();
    tab = Key(VK_TAB, false, 0);
    CUIElement::DeliverKeyEvent(CUIElement::GetFocus(), tab);
    EXPECT_EQ(CUIElement::GetFocus(), t.c[0]);  // wraps around

    S_UI_INPUT_EVENT back = Key(VK_TAB, false, keys::KEYMOD_SHIFT);
    CUIElement::DeliverKeyEvent(CUIElement::GetFocus(), back);
    EXPECT_EQ(CUIElement::GetFocus(), t.c[3]);
    // One gain from the first Tab and one from the Shift+Tab.
    EXPECT_EQ(t.c[3]->Count(UI_EVENT_FOCUS_GAINED), 2);
}

// The search runs round the tab order and finds no control but the current one. That must not
// count as a move, so the sound stays silent.
TEST_F(UIFocusTest, TabWithNoOtherCandidateKeepsFocusAndPlaysNothing)
{
    S_TAB_WINDOW t = MakeTabWindow();
    t.c[1]->SetDisabled(true);
    t.c[2]->Hide();
    t.c[3]->SetDisabled(true);
    CUIElement::SetFocus(t.c[0], true);
    S_UI_INPUT_EVENT tab = Key(VK_TAB, false, 0);
    CUIElement::DeliverKeyEvent(t.c[0], tab);
    EXPECT_EQ(CUIElement::GetFocus(), t.c[0]);
    EXPECT_EQ(CountSound(UI_SOUND_FOCUS_MOVE), 0);
}

TEST_F(UIFocusTest, UpAndDownMoveTheFocus)
{
    S_TAB_WINDOW t = MakeTabWindow();
    CUIElement::SetFocus(t.c[1], true);
    // The arrow keys are extended keys on Windows, hence the true; without it the same virtual key
    // means the numeric keypad.
    S_UI_INPUT_EVENT down = Key(VK_DOWN, true, 0);
    CUIElement::DeliverKeyEvent(CUIElement::GetFocus(), down);
    EXPECT_EQ(CUIElement::GetFocus(), t.c[2]);
    S_UI_INPUT_EVENT up = Key(VK_UP, true, 0, true);  // auto-repeat counts as pressed
    CUIElement::DeliverKeyEvent(CUIElement::GetFocus(), up);
    EXPECT_EQ(CUIElement::GetFocus(), t.c[1]);
}

TEST_F(UIFocusTest, TabOnActiveWindowWithoutFocusFocusesFirstControl)
{
    S_TAB_WINDOW t = MakeTabWindow();
    t.c[0]->SetDisabled(true);
    EXPECT_TRUE(CUIElement::ActivateWindow(t.window));
    // Activating a window can itself put the focus on a control, so it is removed again to reach
    // the state of an active window without focus.
    CUIElement::KillFocus();
    S_UI_INPUT_EVENT tab = Key(VK_TAB, false, 0);
    CUIElement::DeliverKeyEvent(t.window, tab);
    // Control 0 is disabled, so the first control that can take the focus is 1.
    EXPECT_EQ(CUIElement::GetFocus(), t.c[1]);
}

TEST_F(UIFocusTest, EscapeAndEnterGoToTheFocus)
{
    S_TAB_WINDOW t = MakeTabWindow();
    CUIElement::SetFocus(t.c[0], true);
    S_UI_INPUT_EVENT esc = Key(VK_ESCAPE, false, 0);
    CUIElement::DeliverKeyEvent(t.c[0], esc);
    EXPECT_EQ(t.c[0]->Count(UI_EVENT_ESCAPE), 1);
    S_UI_INPUT_EVENT enter = Key(VK_RETURN, false, 0);
    CUIElement::DeliverKeyEvent(t.c[0], enter);
    EXPECT_EQ(t.c[0]->Count(UI_EVENT_ENTER), 1);
    // A handled event acts no more.
    CUIElement::DeliverKeyEvent(t.c[0], enter);
    // Delivery marks the event object itself as handled, which is why passing the same object a
    // second time has no effect.
    EXPECT_EQ(t.c[0]->Count(UI_EVENT_ENTER), 1);
    // A disabled element gets no key and the reason comes back.
    t.c[1]->SetDisabled(true);
    // A fresh event is needed here. The earlier one is already handled and would prove nothing
    // about the disabled element.
    S_UI_INPUT_EVENT enter2 = Key(VK_RETURN, false, 0);
    EXPECT_EQ(CUIElement::DeliverKeyEvent(t.c[1], enter2), 1);
    EXPECT_EQ(t.c[1]->Count(UI_EVENT_ENTER), 0);
}

// ActivateWindow returns true only when the active window changes. Calling it for the window that
// is already active gives false and sends no second activation event, but still moves the window
// to the end of the child list.
TEST_F(UIFocusTest, ActivatingTheActiveWindowOnlyRaisesIt)
{
    S_TAB_WINDOW t = MakeTabWindow();
    CRecordingElement* other = Make(root, kTaskClassWindow, UI_STYLE_TOP_LEVEL, 0, 0, 10, 10);
    EXPECT_TRUE(CUIElement::ActivateWindow(t.window));
    // The last child is the topmost one among siblings of the same layer.
    EXPECT_EQ(root->GetChildAt(root->GetChildCount() - 1), t.window);
    root->AddChild(new CRecordingElement(kTaskClassWindow, 0x7777));  // something drawn after it
    EXPECT_FALSE(CUIElement::ActivateWindow(t.window));
    EXPECT_EQ(root->GetChildAt(root->GetChildCount() - 1), t.window);
    EXPECT_EQ(t.window->Count(UI_EVENT_ACTIVATED), 1);
    EXPECT_TRUE(CUIElement::ActivateWindow(other));
    EXPECT_EQ(t.window->Count(UI_EVENT_DEACTIVATED), 1);
}

TEST_F(UIFocusTest, FocusWithActivateOutsideAnyWindowDeactivatesTheActiveWindow)
{
    S_TAB_WINDOW t = MakeTabWindow();
    // Attached directly to the root, so there is no top-level window above it that could become
    // active.
    CRecordingElement* loose = Make(root, kTaskClassControl, UI_STYLE_TAB_STOP, 0, 0, 10, 10);
    CUIElement::SetFocus(t.c[0], true);
    ASSERT_EQ(CUIElement::GetActiveWindow(), t.window);
    CUIElement::SetFocus(loose, true);
    EXPECT_EQ(CUIElement::GetActiveWindow(), nullptr);
    EXPECT_EQ(CUIElement::GetFocus(), loose);
    EXPECT_EQ(t.c[0]->Count(UI_EVENT_FOCUS_LOST), 1);
    const S_TASK_MESSAGE* gained = loose->Last(UI_EVENT_FOCUS_GAINED);
    ASSERT_NE(gained, nullptr);
    // The gained message carries the element that had the focus before as a pointer in its first
    // parameter.
    EXPECT_EQ(gained->anParam[0], reinterpret_cast<intptr_t>(t.c[0]));
}

// Window 1 is activated twice: once directly, and once when hiding window 2 makes it the most
// recent window still available.
TEST_F(UIFocusTest, HidingTheActiveWindowFallsBackOnTheHistory)
{
    CRecordingElement* w1 = Make(root, kTaskClassWindow, UI_STYLE_TOP_LEVEL | UI_STYLE_ACTIVATE_EMPTY, 0, 0, 100, 100);
    CRecordingElement* w2 = Make(root, kTaskClassWindow, UI_STYLE_TOP_LEVEL | UI_STYLE_ACTIVATE_EMPTY, 50, 50, 100, 100);
    Frame();
    CUIElement::ActivateWindow(w1);
    CUIElement::ActivateWindow(w2);
    w2->Hide();
    EXPECT_EQ(CUIElement::GetActiveWindow(), w1);
    EXPECT_EQ(w1->Count(UI_EVENT_ACTIVATED), 2);
    // Already counts the deactivation caused by activating window 2. Hiding window 1 afterwards
    // must add none, although it stops being the active window.
    const int deactivations = w1->Count(UI_EVENT_DEACTIVATED);
    w1->Hide();
    EXPECT_EQ(CUIElement::GetActiveWindow(), nullptr);
    EXPECT_EQ(w1->Count(UI_EVENT_DEACTIVATED), deactivations);
}

// The element on which SetCapture(nullptr) is called counts as the releaser. The holder gets a
// message only when a different element releases; taking over the capture or hiding the holder
// stays silent.
TEST_F(UIElementTest, CaptureLossFollowsWhoReleases)
{
    CRecordingElement* a = Make(root, kTaskClassControl, 0, 0, 0, 10, 10);
    CRecordingElement* b = Make(root, kTaskClassControl, 0, 20, 0, 10, 10);
    a->SetCapture(a);
    a->SetCapture(nullptr);  // the holder itself releases: nothing sent
    EXPECT_EQ(a->Count(UI_EVENT_CAPTURE_LOST), 0);
    EXPECT_EQ(CUIElement::GetCapture(), nullptr);

    a->SetCapture(a);
    b->SetCapture(b);  // a new holder does not notify the old one
    EXPECT_EQ(a->Count(UI_EVENT_CAPTURE_LOST), 0);
    EXPECT_EQ(CUIElement::GetCapture(), b);

    // Here b gives up its own capture, so that a can take it and b can then release it as an
    // outsider.
    b->SetCapture(nullptr);
    a->SetCapture(a);
    b->SetCapture(nullptr);  // another element releases: the holder hears it, with b's pair
    ASSERT_EQ(a->Count(UI_EVENT_CAPTURE_LOST), 1);
    const S_TASK_MESSAGE* lost = a->Last(UI_EVENT_CAPTURE_LOST);
    EXPECT_EQ(lost->nClassCode, b->GetClassCode());
    EXPECT_EQ(lost->nId, b->GetId());
    EXPECT_EQ(CUIElement::GetCapture(), nullptr);

    a->SetCapture(a);
    a->Hide();  // hiding drops the capture without telling anyone
    EXPECT_EQ(CUIElement::GetCapture(), nullptr);
    EXPECT_EQ(a->Count(UI_EVENT_CAPTURE_LOST), 1);
}

// Showing the modal sets the blocked bit on its top-level window, which gives reason 3 to the
// window and to elements outside the dialog. The dialog and its descendants are exempt, and hiding
// it lifts the block.
TEST_F(UIElementTest, ModalOfType4BlocksItsTopLevelWindow)
{
    CRecordingElement* w = Make(root, kTaskClassWindow, UI_STYLE_TOP_LEVEL, 100, 100, 300, 200);
    CRecordingElement* c = Make(w, kTaskClassControl, UI_STYLE_MOUSE_TARGET, 10, 10, 50, 20);
    CRecordingElement* dialog = Make(w, kTaskClassControl, 0, 50, 50, 100, 50);
    CRecordingElement* inDialog = Make(dialog, kTaskClassControl, UI_STYLE_MOUSE_TARGET, 5, 5, 20, 20);
    dialog->SetStateWordBits(UI_WORD_MODAL4, true);
    // Hidden first, so that the later Show is a real change from hidden to shown, the moment at
    // which the block is applied.
    dialog->Hide();
    Frame();
    EXPECT_EQ(c->GetDisableReason(), 0);
    dialog->Show();
    EXPECT_NE(w->GetStateBits() & UI_STATE_MODAL_BLOCKED, 0);
    EXPECT_EQ(c->GetDisableReason(), 3);
    EXPECT_EQ(w->GetDisableReason(), 3);
    EXPECT_EQ(dialog->GetDisableReason(), 0);
    EXPECT_EQ(inDialog->GetDisableReason(), 0);
    dialog->Hide();
    EXPECT_EQ(w->GetStateBits() & UI_STATE_MODAL_BLOCKED, 0);
    EXPECT_EQ(c->GetDisableReason(), 0);
    // Not blocked but hidden: reason 5 comes from the parent dialog.
    EXPECT_EQ(inDialog->GetDisableReason(), 5);
}

// The block goes to the enclosing element with the modal host style. The panel between the two
// lacks that style and is passed over. The window above the host stays unblocked, so a control
// beside the host keeps its input.
TEST_F(UIElementTest, ModalOfType8BlocksItsModalHostOnly)
{
    CRecordingElement* w = Make(root, kTaskClassWindow, UI_STYLE_TOP_LEVEL, 100, 100, 300, 200);
    CRecordingElement* outside = Make(w, kTaskClassControl, 0, 0, 0, 10, 10);
    CRecordingElement* host = Make(w, kTaskClassControl, UI_STYLE_MODAL_HOST, 20, 20, 200, 100);
    CRecordingElement* sibling = Make(host, kTaskClassControl, 0, 0, 0, 10, 10);
    CRecordingElement* panel = Make(host, kTaskClassControl, 0, 20, 0, 100, 50);
    CRecordingElement* modal = Make(panel, kTaskClassControl, 0, 0, 0, 50, 20);
    modal->SetStateWordBits(UI_WORD_MODAL8, true);
    modal->Hide();
    modal->Show();
    EXPECT_NE(host->GetStateBits() & UI_STATE_MODAL_BLOCKED, 0);
    EXPECT_EQ(w->GetStateBits() & UI_STATE_MODAL_BLOCKED, 0);
    EXPECT_EQ(sibling->GetDisableReason(), 3);
    EXPECT_EQ(modal->GetDisableReason(), 0);
    EXPECT_EQ(outside->GetDisableReason(), 0);
    modal->Hide();
    EXPECT_EQ(sibling->GetDisableReason(), 0);
}

// Causes are piled up without removing the earlier ones, so each step shows which one wins.
// Pending destruction (4) beats hidden (5), hidden beats the always-input bit, that bit beats
// disabled (1), and disabled is reported even where the search for a blocked ancestor (6) is
// stopped.
TEST_F(UIElementTest, DisableReasonsComeInOrder)
{
    CRecordingElement* w = Make(root, kTaskClassWindow, UI_STYLE_TOP_LEVEL, 0, 0, 100, 100);
    CRecordingElement* c = Make(w, kTaskClassControl, 0, 0, 0, 10, 10);
    EXPECT_EQ(c->GetDisableReason(), 0);
    w->SetStateBits(UI_STATE_INPUT_BLOCKED, true);
    EXPECT_EQ(c->GetDisableReason(), 6);
    c->SetStateWordBits(UI_WORD_STOP_BLOCK_SEARCH, true);  // the walk stops at c, untested
    EXPECT_EQ(c->GetDisableReason(), 0);
    w->SetDisabled(true);
    EXPECT_EQ(c->GetDisableReason(), 1);  // the ancestors' reason
    c->SetStateWordBits(UI_WORD_ALWAYS_INPUT, true);
    EXPECT_EQ(c->GetDisableReason(), 0);
    w->Hide();
    EXPECT_EQ(c->GetDisableReason(), 5);  // hiding beats "always takes input"
    c->SetFlags(TASK_FLAG_DESTROY_NOW);
    EXPECT_EQ(c->GetDisableReason(), 4);
    // Taken back so that the element is not still marked for destruction when TearDown destroys
    // the tree.
    c->ClearFlags(TASK_FLAG_DESTROY_NOW);
}

// The two squares overlap from 50 to 100 on both axes. The point (75, 75) lies in both and has to
// be decided by layer and order, while (120, 120) lies only in b.
TEST_F(UIElementTest, HitTestFollowsLayerOrder)
{
    CRecordingElement* a = Make(root, kTaskClassWindow, UI_STYLE_MOUSE_TARGET, 0, 0, 100, 100);
    CRecordingElement* b = Make(root, kTaskClassWindow, UI_STYLE_MOUSE_TARGET, 50, 50, 100, 100);
    a->SetDrawLayer(5);
    b->SetDrawLayer(3);
    Frame();
    EXPECT_EQ(root->FindMouseTarget(CUIPoint(75, 75)), a);  // higher layer wins whatever the tree says
    EXPECT_EQ(root->FindMouseTarget(CUIPoint(120, 120)), b);
    EXPECT_EQ(root->FindMouseTarget(CUIPoint(300, 300)), nullptr);
    a->SetDrawLayer(3);
    EXPECT_EQ(root->FindMouseTarget(CUIPoint(75, 75)), b);  // same layer: the later sibling
    a->RaiseToTop();
    EXPECT_EQ(root->FindMouseTarget(CUIPoint(75, 75)), a);
    // A transparent element is passed over and the search goes on to what lies beneath it.
    a->SetStateBits(UI_STATE_MOUSE_TRANSPARENT, true);
    EXPECT_EQ(root->FindMouseTarget(CUIPoint(75, 75)), b);
    // Children inherit the layer; a child that is not drawn yet is not hit.
    CRecordingElement* child = Make(b, kTaskClassControl, UI_STYLE_MOUSE_TARGET, 10, 10, 20, 20);
    // The child covers 60 to 80 on the screen, so the point lies inside it; the parent is returned
    // because no frame has run since the child was added.
    EXPECT_EQ(root->FindMouseTarget(CUIPoint(65, 65)), b);
    Frame();
    EXPECT_EQ(child->GetDrawLayer(), 3);
    EXPECT_EQ(root->FindMouseTarget(CUIPoint(65, 65)), child);
}

TEST_F(UIElementTest, DrawWalkDrawsByLayerThenTreeOrder)
{
    // Records its own address instead of drawing. The order pointer must be set before DrawTree
    // runs, since Draw uses it without a check.
    struct CDrawn : CRecordingElement {
        CDrawn(int32_t c, int32_t i) : CRecordingElement(c, i) {}
        void Draw() override { order->push_back(this); }
        std::vector<CUIElement*>* order = nullptr;
    };
    struct CDrawServices : CTestServices {
        bool BeginDraw() override { return true; }
    } drawServices;
    // These services are a local object, so the fixture's own must be put back before the test
    // ends; TearDown still destroys elements with services installed.
    SetUIServices(&drawServices);
    std::vector<CUIElement*> order;
    CDrawn* low = Make<CDrawn>(root, kTaskClassWindow, 0, 0, 0, 10, 10);
    CDrawn* high = Make<CDrawn>(root, kTaskClassWindow, 0, 0, 0, 10, 10);
    CDrawn* lowChild = Make<CDrawn>(low, kTaskClassControl, 0, 0, 0, 10, 10);
    CDrawn* hidden = Make<CDrawn>(root, kTaskClassWindow, 0, 0, 0, 10, 10);
    for (CDrawn* d : {low, high, lowChild, hidden})
        d->order = &order;
    low->SetDrawLayer(1);
    high->SetDrawLayer(10);
    hidden->Hide();
    // Make 'high' the first child so that tree order alone would draw it first.
    root->RemoveChild(high);
    root->RemoveChild(low);
    root->AddChild(high);
    root->AddChild(low);
    Frame();
    root->DrawTree();
    // The hidden element is missing. The child has no layer of its own and takes layer 1 from its
    // parent, which puts it before the element on layer 10.
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[0], low);
    EXPECT_EQ(order[1], lowChild);
    EXPECT_EQ(order[2], high);
    SetUIServices(&services);
}

TEST_F(UIElementTest, DrawWalkStepsTheHighlightPulseOncePerDrawnFrame)
{
    struct CScreenshotServices : CTestServices {
        bool IsScreenshotWithoutUI() const override { return true; }
    } screenshot;
    const float savedDelta = g_afFrameDelta[0];
    g_afFrameDelta[0] = 0.25f;
    // Replaces the global pulse with known values, so the result does not depend on tests that ran
    // earlier.
    g_UIHighlightPulse = CUIAlphaPulse(64, 200, 1.0f, true);
    g_UIHighlightPulse.Step(0.0f);
    const uint8_t start = g_UIHighlightPulse.GetCurrent();
    // A copy stepped by the same frame time gives the expected value, so the curve of the pulse
    // need not be repeated here.
    CUIAlphaPulse expected = g_UIHighlightPulse;
    expected.Step(0.25f);
    root->DrawTree();
    EXPECT_EQ(g_UIHighlightPulse.GetCurrent(), expected.GetCurrent());
    // Makes sure the step really changes the value; otherwise the comparison above would also pass
    // if DrawTree never stepped the pulse.
    EXPECT_NE(g_UIHighlightPulse.GetCurrent(), start);
    // A screenshot without the interface draws nothing and leaves the pulse where it is.
    SetUIServices(&screenshot);
    root->DrawTree();
    EXPECT_EQ(g_UIHighlightPulse.GetCurrent(), expected.GetCurrent());
    SetUIServices(&services);
    g_afFrameDelta[0] = savedDelta;
}

// The division remainder goes to the first member. Growing by 7 gives shares 3, 2 and 2, so widths
// 10 become 13, 12 and 12 and the left edges 0, 13 and 25. Shrinking by 7 gives -3, -2 and -2 in
// the same way, and 6 divides evenly.
TEST_F(UIElementTest, StretchSplitsSevenPixelsOverThreeColumns)
{
    struct S_CASE {
        int delta;
        float widths[3];
        float lefts[3];
    } cases[] = {
        {7, {13, 12, 12}, {0, 13, 25}},
        {-7, {7, 8, 8}, {0, 7, 15}},
        {6, {12, 12, 12}, {0, 12, 24}},
    };
    for (const S_CASE& tc : cases) {
        CRecordingElement* panel = Make(root, kTaskClassControl, 0, 0, 0, 30, 10);
        CRecordingElement* m[3];
        for (int i = 0; i < 3; ++i)
            m[i] = Make(panel, kTaskClassControl, UI_STYLE_STRETCH_X, 10.0f * i, 0, 10, 10);
        panel->StretchChildren(tc.delta, 0);
        // The columns must stay gapless: each left edge equals the sum of the widths before it.
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(m[i]->GetSize().x, tc.widths[i]) << "delta " << tc.delta << " member " << i;
            EXPECT_EQ(m[i]->GetPosition().x, tc.lefts[i]) << "delta " << tc.delta << " member " << i;
        }
        // Each case gets its own panel, and the used one is removed from the root before the next
        // is built.
        panel->Destroy();
    }
}

// The 5 extra pixels split into 3 and 2, so the rows become 23 and 22 high. The footer lacks the
// stretch style: it keeps its height and moves down by the full 5, from 40 to 45.
TEST_F(UIElementTest, StretchRowsGrowVertically)
{
    CRecordingElement* panel = Make(root, kTaskClassControl, 0, 0, 0, 10, 40);
    CRecordingElement* top = Make(panel, kTaskClassControl, UI_STYLE_STRETCH_Y, 0, 0, 10, 20);
    CRecordingElement* bottom = Make(panel, kTaskClassControl, UI_STYLE_STRETCH_Y, 0, 20, 10, 20);
    CRecordingElement* footer = Make(panel, kTaskClassControl, 0, 0, 40, 10, 5);
    panel->StretchChildren(0, 5);
    EXPECT_EQ(top->GetSize().y, 23);
    EXPECT_EQ(bottom->GetPosition().y, 23);
    EXPECT_EQ(bottom->GetSize().y, 22);
    EXPECT_EQ(footer->GetPosition().y, 45);
}

TEST_F(UIElementTest, TooltipAppearsAfterHalfASecondAndAfterDismissalOneAndAHalf)
{
    CRecordingElement* e = Make(root, kTaskClassControl, UI_STYLE_MOUSE_TARGET, 10, 10, 50, 50);
    e->SetTooltipText(L"tip");
    Frame();
    const CUIPoint at(5, 5);
    S_UI_INPUT_EVENT move = Mouse(uiinput::KIND_MOVE);
    // The first move brings the mouse onto the element. The frame delta is still zero, so it adds
    // nothing to the waiting time.
    CUIElement::DeliverMouseEvent(e, move, at);
    // An eighth of a second has an exact binary form, so four steps add up to exactly 0.5 and the
    // limits below can be tested without rounding.
    g_afFrameDelta[0] = 0.125f;
    // Each position event to the resting mouse adds one frame delta to the tooltip timer.
    auto rest = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            S_UI_INPUT_EVENT refresh = Mouse(uiinput::KIND_POSITION);
            CUIElement::DeliverMouseEvent(e, refresh, at);
        }
    };
    // The delay has to be exceeded, not just reached: at exactly 0.5 s nothing shows yet, and the
    // next step brings the popup.
    rest(4);  // 0.5 s
    EXPECT_FALSE(services.IsPopupShown(1));
    rest(1);
    EXPECT_TRUE(services.IsPopupShown(1));
    EXPECT_EQ(CUIElement::GetTooltipElement(), e);
    EXPECT_EQ(services.lastX, 60.0f);  // the element's top-right corner
    EXPECT_EQ(services.lastY, 10.0f);

    // A press dismisses the tooltip, and from then on the longer delay of 1.5 s applies. Twelve
    // steps only reach it, the thirteenth passes it.
    S_UI_INPUT_EVENT press = Mouse(uiinput::KIND_LEFT_DOWN);
    CUIElement::DeliverMouseEvent(e, press, at);
    EXPECT_FALSE(services.IsPopupShown(1));
    S_UI_INPUT_EVENT release = Mouse(uiinput::KIND_LEFT_UP);
    CUIElement::DeliverMouseEvent(e, release, at);
    rest(12);  // 1.5 s
    EXPECT_FALSE(services.IsPopupShown(1));
    rest(1);
    EXPECT_TRUE(services.IsPopupShown(1));

    // Leaving the element hides it again.
    CRecordingElement* other = Make(root, kTaskClassControl, UI_STYLE_MOUSE_TARGET, 100, 100, 10, 10);
    Frame();
    S_UI_INPUT_EVENT move2 = Mouse(uiinput::KIND_MOVE);
    CUIElement::DeliverMouseEvent(other, move2, at);
    EXPECT_FALSE(services.IsPopupShown(1));
    EXPECT_EQ(CUIElement::GetTooltipElement(), nullptr);
}

// The button covers 110 to 190 by 110 to 130 on the screen, so the press at (120, 115) hits it.
// The click reaches the listener as a message with the button's class code and id and the
// parameter 42.
TEST_F(UIElementTest, QueuedPressAndReleaseOverAButtonGiveOneClick)
{
    CRecordingElement* window = Make(root, kTaskClassWindow, UI_STYLE_TOP_LEVEL | UI_STYLE_MOUSE_TARGET, 100, 100, 200, 100);
    CTestButton* button = Make<CTestButton>(window, kTaskClassControl, 0, 10, 10, 80, 20);
    CRecordingElement* listener = Make(root, kTaskClassControl, 0, 0, 0, 0, 0);
    button->SetListener(listener);
    button->SetNotifyCommand(0, 0x10777, 42);
    Frame();

    // Drains the queue in the way a main loop would. An element holding the capture gets the event
    // wherever the mouse is; otherwise the hit test picks the target. The screen position is
    // converted to the target's own coordinates before delivery.
    auto pump = [&]() {
        S_UI_INPUT_EVENT ev{};
        while (g_UIInput.PopEvent(&ev)) {
            const CUIPoint screen(static_cast<float>(ev.mouse.nX), static_cast<float>(ev.mouse.nY));
            CUIElement* target = CUIElement::GetCapture() ? CUIElement::GetCapture() : root->FindMouseTarget(screen);
            if (target != nullptr)
                CUIElement::DeliverMouseEvent(target, ev, target->ConvertPoint(screen, nullptr));
        }
    };
    g_UIInput.PushMouseEvent(uiinput::KIND_MOVE, 0, 115, 115, 0);
    g_UIInput.PushMouseEvent(uiinput::KIND_LEFT_DOWN, 0, 120, 115, 0);
    g_UIInput.PushMouseEvent(uiinput::KIND_LEFT_UP, 0, 120, 115, 0);
    pump();
    ASSERT_EQ(listener->Count(0x10777), 1);
    const S_TASK_MESSAGE* click = listener->Last(0x10777);
    EXPECT_EQ(click->nClassCode, button->GetClassCode());
    EXPECT_EQ(click->nId, button->GetId());
    EXPECT_EQ(click->anParam[0], 42);
    EXPECT_EQ(CUIElement::GetPressed(), nullptr);
    EXPECT_EQ(CUIElement::GetFocus(), button);  // a tab-stop press focuses in its window
    EXPECT_EQ(CUIElement::GetActiveWindow(), window);

    // A press on the button released elsewhere is no click.
    g_UIInput.PushMouseEvent(uiinput::KIND_LEFT_DOWN, 0, 120, 115, 0);
    // The release point is still inside the window but outside the button.
    g_UIInput.PushMouseEvent(uiinput::KIND_LEFT_UP, 0, 250, 180, 0);
    pump();
    // Still the one click from before.
    EXPECT_EQ(listener->Count(0x10777), 1);
}

// The double-click kinds are rewritten to plain presses before the element's own handler sees
// them, so a fast second click behaves like the first.
TEST_F(UIElementTest, DoubleClickArrivesAsPress)
{
    CTestButton* button = Make<CTestButton>(root, kTaskClassControl, 0, 0, 0, 10, 10);
    Frame();
    for (uint8_t kind : {uiinput::KIND_LEFT_DOUBLE, uiinput::KIND_RIGHT_DOUBLE, uiinput::KIND_MIDDLE_DOUBLE}) {
        S_UI_INPUT_EVENT ev = Mouse(kind);
        CUIElement::DeliverMouseEvent(button, ev, CUIPoint(1, 1));
    }
    ASSERT_EQ(button->mouseKinds.size(), 3u);
    EXPECT_EQ(button->mouseKinds[0], uiinput::KIND_LEFT_DOWN);
    EXPECT_EQ(button->mouseKinds[1], uiinput::KIND_RIGHT_DOWN);
    EXPECT_EQ(button->mouseKinds[2], uiinput::KIND_MIDDLE_DOWN);
}

// The results are sums: 16 for a draggable element, plus 1 for the top edge, 2 bottom, 4 left and
// 8 right. The top left corner is therefore 16 + 1 + 4 = 21. An edge counts only when the stretch
// style of its axis is set, and its zone reaches a few pixels to either side of the border.
TEST_F(UIElementTest, HitPartFindsGrabbableEdges)
{
    CRecordingElement* e = Make(root, kTaskClassControl, UI_STYLE_DRAGGABLE | UI_STYLE_STRETCH_Y, 0, 0, 100, 50);
    EXPECT_EQ(e->HitPart(CUIPoint(50, -3)), 17);  // just outside, above the top edge
    EXPECT_EQ(e->HitPart(CUIPoint(50, 48)), 18);
    EXPECT_EQ(e->HitPart(CUIPoint(50, 25)), 16);
    EXPECT_EQ(e->HitPart(CUIPoint(150, -3)), 0);  // beyond the edge's extent
    e->AddStyle(UI_STYLE_STRETCH_X);
    EXPECT_EQ(e->HitPart(CUIPoint(2, 25)), 20);
    EXPECT_EQ(e->HitPart(CUIPoint(103, 25)), 24);
    EXPECT_EQ(e->HitPart(CUIPoint(2, 2)), 21);
    CUIPoint p(2, 25);
    EXPECT_EQ(e->GetAnchorPoint(10, &p), 3);
    // Without the draggable style there are no grabbable parts, even though both stretch styles
    // remain.
    e->RemoveStyle(UI_STYLE_DRAGGABLE);
    EXPECT_EQ(e->HitPart(CUIPoint(50, -3)), 0);
}

// The mouse travels from (10, 5) to (30, 15), and this offset of (20, 10) is added to the window
// at (100, 100). The title keeps its position relative to its parent.
TEST_F(UIElementTest, DraggingAMoveParentElementMovesItsWindow)
{
    CRecordingElement* window = Make(root, kTaskClassWindow, UI_STYLE_TOP_LEVEL | UI_STYLE_MOUSE_TARGET, 100, 100, 200, 100);
    CRecordingElement* title = Make(window, kTaskClassControl,
                                    UI_STYLE_DRAGGABLE | UI_STYLE_MOVE_PARENT | UI_STYLE_MOUSE_TARGET, 0, 0, 200, 20);
    Frame();
    S_UI_INPUT_EVENT press = Mouse(uiinput::KIND_LEFT_DOWN);
    CUIElement::DeliverMouseEvent(title, press, CUIPoint(10, 5));
    EXPECT_EQ(CUIElement::GetDragged(), title);
    S_UI_INPUT_EVENT move = Mouse(uiinput::KIND_MOVE);
    CUIElement::DeliverMouseEvent(title, move, CUIPoint(30, 15));
    EXPECT_EQ(window->GetPosition().x, 120.0f);
    EXPECT_EQ(window->GetPosition().y, 110.0f);
    EXPECT_EQ(title->GetPosition().x, 0.0f);
    ASSERT_EQ(title->mouseKinds.size(), 1u);  // the move never reached slot 23
    EXPECT_EQ(title->mouseKinds[0], uiinput::KIND_LEFT_DOWN);
}

// The right edge would lie at 1200, so x is pulled back to 1024 - 200 = 824, and the negative y
// becomes 0. MoveBy applies the same limit without a Layout call: 824 - 900 would be -76 and ends
// at 0.
TEST_F(UIElementTest, LayoutKeepsAWindowOnTheScreen)
{
    CRecordingElement* w = Make(root, kTaskClassWindow, UI_STYLE_TOP_LEVEL, 1000, -20, 200, 100);
    w->Layout();
    EXPECT_EQ(w->GetPosition().x, 824.0f);
    EXPECT_EQ(w->GetPosition().y, 0.0f);
    w->MoveBy(CUIPoint(-900, 0));
    EXPECT_EQ(w->GetPosition().x, 0.0f);
}

// The first-update event is sent once and not again on later frames. Closing hides the element at
// once, but it stays in the tree until the second frame after that.
TEST_F(UIElementTest, FirstUpdateInitialisesAndClosedHiddenElementIsDestroyed)
{
    CRecordingElement* e = Make(root, kTaskClassControl, 0, 0, 0, 10, 10);
    Frame();
    EXPECT_EQ(e->Count(UI_EVENT_FIRST_UPDATE), 1);
    Frame();
    EXPECT_EQ(e->Count(UI_EVENT_FIRST_UPDATE), 1);
    // The child count stands in for the element, whose pointer must not be used once it is
    // destroyed.
    const int children = root->GetChildCount();
    e->Close();
    EXPECT_TRUE(e->IsOwnHidden());
    Frame();  // marked for destruction
    Frame();  // destroyed
    EXPECT_EQ(root->GetChildCount(), children - 1);
}

// No listener is set on the child, so the message goes to its parent.
TEST_F(UIElementTest, NotificationGoesToListenerOrParent)
{
    CRecordingElement* parent = Make(root, kTaskClassWindow, 0, 0, 0, 10, 10);
    CRecordingElement* child = Make(parent, kTaskClassControl, 0, 0, 0, 10, 10);
    child->SetNotifyCommand(0, 0x10777, 1, 2, 3);
    child->SetNotifyCommand(5, 0x10778);  // beyond the one slot of the base: ignored
    EXPECT_TRUE(child->HasNotify(0));
    EXPECT_FALSE(child->HasNotify(5));
    EXPECT_EQ(child->FireNotify(0), 1);
    ASSERT_EQ(parent->Count(0x10777), 1);
    EXPECT_EQ(parent->Last(0x10777)->anParam[2], 3);
    EXPECT_EQ(parent->Last(0x10777)->nId, child->GetId());
    // One move and one resize come from Make, which places and sizes the child after attaching it.
    EXPECT_EQ(parent->Count(UI_EVENT_CHILD_MOVED), 1);
    EXPECT_EQ(parent->Count(UI_EVENT_CHILD_RESIZED), 1);
}

TEST(UIPasteTest, PasteDropsCarriageReturnsAndTurnsTabsIntoBlanks)
{
    const wchar_t source[] = L"a\tb\r\nc\x01";
    wchar_t buffer[16];
    // The source length 8 includes the terminator, while buffer size and result are in bytes. Tab
    // becomes a blank, and the carriage return and the control character 1 vanish, which leaves
    // five characters and a terminator.
    EXPECT_EQ(CUIElement::FilterPastedText(source, 8, buffer, sizeof(buffer)), 6 * sizeof(wchar_t));
    EXPECT_EQ(std::wstring(buffer), L"a b\nc");
    // Never past the buffer, and terminated.
    wchar_t small[3] = {L'x', L'x', L'x'};
    // Room for two wide characters means one of text and the terminator. The third must stay
    // untouched.
    EXPECT_EQ(CUIElement::FilterPastedText(source, 8, small, 2 * sizeof(wchar_t)), 2 * sizeof(wchar_t));
    EXPECT_EQ(small[0], L'a');
    EXPECT_EQ(small[1], 0);
    EXPECT_EQ(small[2], L'x');
    // One byte cannot hold even a terminator, so nothing is written and the result is 0.
    EXPECT_EQ(CUIElement::FilterPastedText(source, 8, small, 1), 0u);
}

// 200 x 1.5 = 300 is cut to 255, while 150 and 15 fit. A negative factor ends at 0 instead of
// wrapping round, and alpha stays 77 throughout.
TEST(UIColorTest, ScaleRGBClampsAndKeepsAlpha)
{
    CColor32 c(200, 100, 10, 77);
    c.ScaleRGB(1.5f);
    EXPECT_EQ(c.r, 255);
    EXPECT_EQ(c.g, 150);
    EXPECT_EQ(c.b, 15);
    EXPECT_EQ(c.a, 77);
    c.ScaleRGB(-1.0f);
    EXPECT_TRUE(c.Equals(CColor32(0, 0, 0, 77)));
}

// The right operand is converted to the unit of the left one. Half a screen is 512 by 384 pixels,
// so the sum is 100 + 512 = 612 and 76.8 + 384 = 460.8. The other way round, 76.8 / 768 = 0.1 is
// added to 0.5.
TEST(UIPointTest, ArithmeticWorksInTheLeftUnit)
{
    const CUIPoint half(0.5f, 0.5f, CUIPoint::UNIT_SCREEN);
    const CUIPoint px(100.0f, 76.8f);
    const CUIPoint& sum = px.Add(half);  // default screen 1024 x 768
    EXPECT_EQ(sum.unit, CUIPoint::UNIT_PIXELS);
    EXPECT_FLOAT_EQ(sum.x, 612.0f);
    EXPECT_FLOAT_EQ(sum.y, 460.8f);
    const CUIPoint& frac = half.Add(px);
    EXPECT_EQ(frac.unit, CUIPoint::UNIT_SCREEN);
    EXPECT_FLOAT_EQ(frac.y, 0.6f);
    EXPECT_TRUE(CUIPoint(512.0f, 384.0f).Equals(half));
    // Division by zero gives 0 and not infinity.
    EXPECT_EQ(px.Divide(0.0f).x, 0.0f);
}

// A press on the focused element or on one of its descendants leaves the focus alone; a press
// elsewhere clears it. Unlike a left press, the right press does not hand the focus to the control
// it hits.
TEST_F(UIFocusTest, RightPressKillsTheFocusUnlessItLandsOnIt)
{
    S_TAB_WINDOW t = MakeTabWindow();
    CRecordingElement* inside = Make(t.c[0], kTaskClassControl, 0, 0, 0, 5, 5);
    Frame();
    CUIElement::SetFocus(t.c[0], true);
    S_UI_INPUT_EVENT right = Mouse(uiinput::KIND_RIGHT_DOWN);
    CUIElement::DeliverMouseEvent(t.c[0], right, CUIPoint(1, 1));
    EXPECT_EQ(CUIElement::GetFocus(), t.c[0]);
    EXPECT_EQ(CUIElement::GetRightPressed(), t.c[0]);
    S_UI_INPUT_EVENT rightUp = Mouse(uiinput::KIND_RIGHT_UP);
    CUIElement::DeliverMouseEvent(t.c[0], rightUp, CUIPoint(1, 1));
    EXPECT_EQ(CUIElement::GetRightPressed(), nullptr);
    // A new event for each press, because a delivered one may already be marked as handled.
    right = Mouse(uiinput::KIND_RIGHT_DOWN);
    CUIElement::DeliverMouseEvent(inside, right, CUIPoint(1, 1));
    EXPECT_EQ(CUIElement::GetFocus(), t.c[0]);
    right = Mouse(uiinput::KIND_RIGHT_DOWN);
    CUIElement::DeliverMouseEvent(t.c[1], right, CUIPoint(1, 1));
    EXPECT_EQ(CUIElement::GetFocus(), nullptr);
    EXPECT_EQ(t.c[0]->Count(UI_EVENT_FOCUS_LOST), 1);
}

// The focus is told only about presses outside its own subtree, so the one on its child stays
// unreported. The label is no tab stop, so pressing it sends the message but leaves the focus in
// place.
TEST_F(UIFocusTest, PressOutsideTheFocusTellsIt)
{
    S_TAB_WINDOW t = MakeTabWindow();
    CRecordingElement* label = Make(t.window, kTaskClassControl, UI_STYLE_MOUSE_TARGET, 200, 10, 50, 20);
    CRecordingElement* inside = Make(t.c[0], kTaskClassControl, UI_STYLE_MOUSE_TARGET, 0, 0, 5, 5);
    Frame();
    CUIElement::SetFocus(t.c[0], true);
    S_UI_INPUT_EVENT press = Mouse(uiinput::KIND_LEFT_DOWN);
    CUIElement::DeliverMouseEvent(inside, press, CUIPoint(1, 1));
    EXPECT_EQ(t.c[0]->Count(UI_EVENT_PRESS_OUTSIDE), 0);
    EXPECT_EQ(CUIElement::GetPressed(), inside);
    press = Mouse(uiinput::KIND_LEFT_DOWN);
    CUIElement::DeliverMouseEvent(label, press, CUIPoint(1, 1));
    EXPECT_EQ(t.c[0]->Count(UI_EVENT_PRESS_OUTSIDE), 1);
    EXPECT_EQ(CUIElement::GetFocus(), t.c[0]);
    press = Mouse(uiinput::KIND_LEFT_DOWN);
    CUIElement::DeliverMouseEvent(t.c[2], press, CUIPoint(1, 1));  // a tab stop takes the focus
    EXPECT_EQ(CUIElement::GetFocus(), t.c[2]);
}

TEST_F(UIFocusTest, PressOnAnInactiveWindowActivatesAndRaisesIt)
{
    S_TAB_WINDOW t = MakeTabWindow();
    CRecordingElement* other = Make(root, kTaskClassWindow, UI_STYLE_TOP_LEVEL | UI_STYLE_MOUSE_TARGET, 0, 0, 50, 50);
    Frame();
    CUIElement::ActivateWindow(other);
    S_UI_INPUT_EVENT press = Mouse(uiinput::KIND_LEFT_DOWN);
    // This point lies to the right of the controls, on the bare window.
    CUIElement::DeliverMouseEvent(t.window, press, CUIPoint(250, 150));
    EXPECT_EQ(CUIElement::GetActiveWindow(), t.window);
    // Activation passes the focus to the first control in the tab order, although the press hit
    // none of them.
    EXPECT_EQ(CUIElement::GetFocus(), t.c[0]);
    EXPECT_EQ(root->GetChildAt(root->GetChildCount() - 1), t.window);
    // The window must also be entered in the activation history kept by the services.
    EXPECT_NE(std::find(services.history.begin(), services.history.end(), t.window), services.history.end());
}

// While something has the focus, the tick lifts the keys the interface uses, here Tab and Down, so
// the game does not see them as held. W is not one of them and stays down.
TEST_F(UIFocusTest, KeyTickReleasesTheUIKeysWhileSomethingHasTheFocus)
{
    S_TAB_WINDOW t = MakeTabWindow();
    CUIKeyboard& kb = g_UIInput.GetKeyboard();
    auto pressKeys = [&kb]() {
        kb.SetKeyDown(15, true);   // Tab
        kb.SetKeyDown(126, true);  // Down
        kb.SetKeyDown(17, true);   // W
    };
    pressKeys();
    S_UI_INPUT_EVENT tick{};
    tick.uKind = uiinput::KIND_KEY_TICK;
    CUIElement::DeliverKeyEvent(t.window, tick);  // nothing has the focus: the game keeps its keys
    EXPECT_TRUE(kb.IsKeyDown(15));
    CUIElement::SetFocus(t.c[0], true);
    CUIElement::DeliverKeyEvent(t.c[0], tick);
    EXPECT_FALSE(kb.IsKeyDown(15));
    EXPECT_FALSE(kb.IsKeyDown(126));
    EXPECT_TRUE(kb.IsKeyDown(17));
    // The keyboard is global, so a key left down would carry over into later tests.
    kb.SetKeyDown(17, false);
}

TEST_F(UIFocusTest, MouseOverATabChildMakesItTheHotChild)
{
    S_TAB_WINDOW t = MakeTabWindow();
    S_UI_INPUT_EVENT move = Mouse(uiinput::KIND_MOVE);
    // The third control covers 10 to 110 by 70 to 90 inside the window, so (20, 75) lies in it and
    // so does (20, 76) below.
    CUIElement::DeliverMouseEvent(t.window, move, CUIPoint(20, 75));  // over the third control
    EXPECT_EQ(CUIElement::GetTracked(), t.window);
    EXPECT_EQ(t.window->GetHotChild(), 2);
    const S_TASK_MESSAGE* hot = t.window->Last(UI_EVENT_HOT_CHILD);
    ASSERT_NE(hot, nullptr);
    // The message carries the new index first and the previous one second, with -1 for none.
    EXPECT_EQ(hot->anParam[0], 2);
    EXPECT_EQ(hot->anParam[1], -1);
    move = Mouse(uiinput::KIND_MOVE);
    CUIElement::DeliverMouseEvent(t.window, move, CUIPoint(20, 76));
    EXPECT_EQ(t.window->Count(UI_EVENT_HOT_CHILD), 1);  // unchanged: no event
}

// The press makes the element pressed and hovered as well as focused. Destroying it must clear
// these global pointers, which would otherwise refer to a deleted element.
TEST_F(UIFocusTest, DestroyingTheFocusClearsIt)
{
    S_TAB_WINDOW t = MakeTabWindow();
    CRecordingElement* extra = Make(t.window, kTaskClassControl, UI_STYLE_TAB_STOP | UI_STYLE_MOUSE_TARGET, 0, 0, 5, 5);
    Frame();
    CUIElement::SetFocus(extra, true);
    S_UI_INPUT_EVENT press = Mouse(uiinput::KIND_LEFT_DOWN);
    CUIElement::DeliverMouseEvent(extra, press, CUIPoint(1, 1));
    extra->Destroy();
    EXPECT_EQ(CUIElement::GetFocus(), nullptr);
    EXPECT_EQ(CUIElement::GetPressed(), nullptr);
    EXPECT_EQ(CUIElement::GetHovered(), nullptr);
}

// The window hears of the escape in both cases, but the result is true only if it has the
// escape-notifies style. Without any top-level window above the element nothing is sent and the
// result is false.
TEST_F(UIElementTest, EscapeToWindowNotifiesOrReportsFailure)
{
    CRecordingElement* plain = Make(root, kTaskClassWindow, UI_STYLE_TOP_LEVEL, 0, 0, 50, 50);
    CRecordingElement* notifies = Make(root, kTaskClassWindow, UI_STYLE_TOP_LEVEL | UI_STYLE_ESCAPE_NOTIFIES, 0, 0, 50, 50);
    CRecordingElement* inPlain = Make(plain, kTaskClassControl, 0, 0, 0, 5, 5);
    CRecordingElement* loose = Make(root, kTaskClassControl, 0, 0, 0, 5, 5);
    EXPECT_FALSE(inPlain->EscapeToWindow());
    EXPECT_EQ(plain->Count(UI_EVENT_WINDOW_ESCAPE), 1);
    EXPECT_TRUE(notifies->EscapeToWindow());
    EXPECT_EQ(notifies->Count(UI_EVENT_WINDOW_ESCAPE), 1);
    EXPECT_FALSE(loose->EscapeToWindow());
}

TEST_F(UIElementTest, SlideInAndFadeFollowTheFrameTime)
{
    CRecordingElement* e = Make(root, kTaskClassWindow, 0, 100, 0, 200, 50);
    e->SetFadeFlags(UI_FADE_SLIDE_RIGHT | UI_FADE_OPACITY);
    Frame();
    e->Hide();
    g_afFrameDelta[0] = 0.25f;
    Frame();
    // Opacity changes by 1 per second, so a quarter of a second after hiding it is 0.75.
    EXPECT_FLOAT_EQ(e->GetOpacity(), 0.75f);
    e->Show();
    // The slide begins at 100 + 200 = 300 and takes 0.2 s, so after 0.1 s it is halfway at 200.
    // Opacity climbs again from where the fade-out had got to: 0.75 + 0.1 = 0.85.
    EXPECT_FLOAT_EQ(e->GetOffsetPosition().x, 300.0f);  // starts one width to the right
    g_afFrameDelta[0] = 0.1f;
    Frame();
    EXPECT_FLOAT_EQ(e->GetSlideProgress(), 0.5f);
    EXPECT_FLOAT_EQ(e->GetOffsetPosition().x, 200.0f);
    EXPECT_FLOAT_EQ(e->GetOpacity(), 0.85f);
    Frame();
    Frame();
    // The two further frames would overshoot the 0.2 s; progress stops at 1 and the offset is
    // gone.
    EXPECT_FLOAT_EQ(e->GetSlideProgress(), 1.0f);
    EXPECT_FLOAT_EQ(e->GetScreenPosition().x, 100.0f);
    EXPECT_FLOAT_EQ(e->GetLayoutScreenPosition().x, 100.0f);
}

TEST_F(UIElementTest, MoveByOnScreenSendsNoMoveEvent)
{
    CRecordingElement* e = Make(root, kTaskClassWindow, 0, 100, 100, 50, 50);
    // Taken as a base, since building the element may already have sent move events.
    const int moves = e->Count(UI_EVENT_MOVED);
    e->MoveBy(CUIPoint(10, 10));
    EXPECT_EQ(e->Count(UI_EVENT_MOVED), moves);
    EXPECT_EQ(e->GetPosition().x, 110.0f);
    e->SetSize(CUIPoint(50, 50));  // unchanged size: no event
    // The single event is the one from Make, where the size was first set.
    EXPECT_EQ(e->Count(UI_EVENT_RESIZED), 1);
}

// Show clears only the child's own hidden flag. The hidden parent still gives it reason 5 and
// keeps the draw flag off after a frame.
TEST_F(UIElementTest, HiddenParentKeepsChildLogicallyShownButWithoutInput)
{
    CRecordingElement* parent = Make(root, kTaskClassWindow, 0, 0, 0, 50, 50);
    CRecordingElement* child = Make(parent, kTaskClassControl, 0, 0, 0, 5, 5);
    Frame();
    parent->Hide();
    child->Hide();
    child->Show();
    EXPECT_FALSE(child->IsOwnHidden());
    EXPECT_EQ(child->GetDisableReason(), 5);
    Frame();
    EXPECT_FALSE(child->HasFlags(TASK_FLAG_DRAW));
}

TEST_F(UIElementTest, KeyboardTooltipShowsAtOnceAndIgnoresTheMouse)
{
    CRecordingElement* e = Make(root, kTaskClassControl, UI_STYLE_MOUSE_TARGET, 10, 20, 30, 10);
    e->SetTooltipText(L"tip");
    Frame();
    // No time passes here, as the frame delta is zero, so the popup cannot be the result of a
    // waiting delay. It stands at the top right corner, x = 10 + 30 = 40.
    e->ShowTooltipByKeyboard();
    EXPECT_TRUE(services.IsPopupShown(1));
    EXPECT_EQ(CUIElement::GetTooltipTimer(), 1.5f);
    EXPECT_EQ(services.lastX, 40.0f);
    // Counting the show calls also catches a popup that is shown again at the same place.
    const int shows = services.showCount;
    S_UI_INPUT_EVENT refresh = Mouse(uiinput::KIND_POSITION);
    CUIElement::DeliverMouseEvent(e, refresh, CUIPoint(1, 1));
    EXPECT_EQ(services.showCount, shows);  // mouse updates wait while the keyboard tooltip stands
    e->HideTooltipNow();
    EXPECT_FALSE(services.IsPopupShown(1));
    EXPECT_EQ(CUIElement::GetTooltipElement(), nullptr);
}

// Opening, closing and focus moves share one flag, so after the first of them another is skipped
// when it asks to play once. The error sound is outside this group and plays both times. The reset
// makes room for the closing sound.
TEST_F(UIElementTest, WindowSoundsPlayOncePerFrameWhenAskedSo)
{
    PlayUISound(UI_SOUND_WINDOW_OPEN, true);
    PlayUISound(UI_SOUND_FOCUS_MOVE, true);   // shares the flag: skipped
    PlayUISound(UI_SOUND_FOCUS_MOVE, false);  // without the once flag it plays
    PlayUISound(UI_SOUND_ERROR, true);        // not one of the shared three
    PlayUISound(UI_SOUND_ERROR, true);
    ResetUISoundFlags();
    PlayUISound(UI_SOUND_WINDOW_CLOSE, true);
    const std::vector<int> expected = {102, 109, 112, 112, 103};
    EXPECT_EQ(services.sounds, expected);
}

TEST_F(UIElementTest, HiddenKeyListenerStillReceivesKeys)
{
    CRecordingElement* listener = Make(root, kTaskClassControl, UI_STYLE_KEY_LISTENER, 0, 0, 5, 5);
    CRecordingElement* plain = Make(root, kTaskClassControl, 0, 0, 0, 5, 5);
    Frame();
    listener->Hide();
    plain->Hide();
    S_UI_INPUT_EVENT enter = Key(VK_RETURN, false, 0);
    EXPECT_EQ(CUIElement::DeliverKeyEvent(plain, enter), 5);
    // The same event can be used again, since the refused delivery above left it unhandled. The
    // key-listener style lifts the hidden reason 5, and 0 means accepted.
    EXPECT_EQ(CUIElement::DeliverKeyEvent(listener, enter), 0);
    EXPECT_EQ(listener->Count(UI_EVENT_ENTER), 1);
    EXPECT_EQ(plain->Count(UI_EVENT_ENTER), 0);
}

// The search climbs from the parent, passes over windows that cannot be activated and ends at an
// element with the root style. Such an element is returned only if it also has the top-level
// style.
TEST_F(UIElementTest, TopLevelWindowSearchStopsAtTheRoot)
{
    CRecordingElement* panel = Make(root, kTaskClassWindow, UI_STYLE_ROOT | UI_STYLE_TOP_LEVEL, 0, 0, 100, 100);
    CRecordingElement* popup = Make(panel, kTaskClassWindow, UI_STYLE_TOP_LEVEL | UI_STYLE_NO_ACTIVATE, 0, 0, 50, 50);
    CRecordingElement* control = Make(popup, kTaskClassControl, 0, 0, 0, 5, 5);
    CRecordingElement* window = Make(root, kTaskClassWindow, UI_STYLE_TOP_LEVEL, 0, 0, 100, 100);
    CRecordingElement* inWindow = Make(window, kTaskClassControl, 0, 0, 0, 5, 5);
    EXPECT_EQ(control->GetTopLevelWindow(), panel);  // passes over the non-activating popup
    EXPECT_EQ(panel->GetTopLevelWindow(), nullptr);  // a root has none
    EXPECT_FALSE(panel->IsTopLevelWindow());
    EXPECT_EQ(inWindow->GetTopLevelWindow(), window);
    EXPECT_EQ(window->GetTopLevelWindow(), nullptr);  // 'root' is a root without the window style
    // The panel was added below root, yet an element with the root style reports no parent.
    EXPECT_EQ(panel->GetParent(), nullptr);
}

TEST_F(UIElementTest, PlacementHelpersKeepToTheScreen)
{
    CRecordingElement* parent = Make(root, kTaskClassWindow, 0, 100, 100, 200, 100);
    CRecordingElement* child = Make(parent, kTaskClassControl, 0, 0, 0, 50, 20);
    // Centred by half the free space on each axis: (200 - 50) / 2 = 75 and (100 - 20) / 2 = 40.
    child->CenterInParent();
    EXPECT_EQ(child->GetPosition().x, 75.0f);
    EXPECT_EQ(child->GetPosition().y, 40.0f);
    CUIPoint tl, br;
    // The bounds are in screen coordinates: left 100 + 75 = 175, bottom 100 + 40 + 20 = 160.
    EXPECT_TRUE(child->GetSubtreeBounds(&tl, &br));
    EXPECT_EQ(tl.x, 175.0f);
    EXPECT_EQ(br.y, 160.0f);

    CRecordingElement* anchor = Make(root, kTaskClassWindow, 0, 900, 100, 100, 50);
    CRecordingElement* side = Make(root, kTaskClassWindow, 0, 0, 0, 80, 40);
    // On the right it would span 1000 to 1080, beyond 1024, so it ends where the anchor starts:
    // 900 - 80 = 820.
    side->PlaceBeside(anchor);  // no room on the right: goes to the left of the anchor
    EXPECT_EQ(side->GetPosition().x, 820.0f);
    EXPECT_EQ(side->GetPosition().y, 100.0f);
    anchor->SetPosition(CUIPoint(100, 750));
    // Now the right side has room, at 100 + 100 = 200. The bottom would be 750 + 40 = 790, which
    // is 22 too low, so y becomes 728.
    side->PlaceBeside(anchor);  // pushed up by the overlap at the bottom
    EXPECT_EQ(side->GetPosition().x, 200.0f);
    EXPECT_EQ(side->GetPosition().y, 728.0f);
}

TEST_F(UIElementTest, DrawColourFollowsInputStateAndWindowAlpha)
{
    CRecordingElement* window = Make(root, kTaskClassWindow, UI_STYLE_TOP_LEVEL, 0, 0, 100, 100);
    CRecordingElement* control = Make(window, kTaskClassControl, 0, 0, 0, 10, 10);
    window->SetOpacity(0.5f);
    window->SetAlphaMultiplier(0.5f);
    // The control takes opacity times multiplier from its window: 0.5 x 0.5 = 0.25.
    EXPECT_FLOAT_EQ(control->GetEffectiveAlpha(), 0.25f);
    EXPECT_EQ(control->GetDrawColour(CColor32(1, 2, 3, 255)).a, 64);  // 63.75 rounds up
    // Being disabled dims only the alpha; the colour channels stay as they were.
    control->SetDisabled(true);
    const CColor32 c = control->GetDrawColour(CColor32(1, 2, 3, 255));
    EXPECT_EQ(c.a, 38);  // 255 x 0.6 = 153, x 0.25 = 38.25
    EXPECT_EQ(c.r, 1);
    CRecordingElement* loose = Make(root, kTaskClassControl, 0, 0, 0, 10, 10);
    loose->SetOpacity(0.5f);
    EXPECT_EQ(loose->GetDrawColour(CColor32(0, 0, 0, 100)).a, 50);  // no window: its own alpha
}

}  // namespace CALYXO_TEST_FILE
