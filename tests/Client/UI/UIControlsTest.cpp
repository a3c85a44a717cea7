/*
 * Drives the UI's bindings, popups, tooltips, captions, radio groups, tabs and scroll panels
 * through direct calls and checks the resulting state and geometry, with no pixels read. Tests on
 * the manager fixture add elements to its manager and call Frame() where an update has to run
 * first; the others build a control on the stack and call it straight away. The controller hub,
 * the popup host and the renderer's screen size are global, so a test that swaps a controller or
 * changes the screen size puts the old value back at its end.
 */
#include "Client/UI/Controls/UICheckBox.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Draw/UIRenderer.h"
#include "Client/UI/UIPanel.h"
#include "Client/UI/Controls/UIScrollBar.h"
#include "Client/UI/Controls/UIScrollPanel.h"
#include "Client/UI/Draw/UITextLayout.h"
#include "UIManagerTestSupport.h"

#include <gtest/gtest.h>

#include <array>

namespace CALYXO_TEST_FILE {

namespace {
// Every glyph 10 pixels wide.
class CFixedMeasure : public IUIGlyphMeasure {
public:
    int GetGlyphWidth(wchar_t) override { return 10; }
};

// Stands in for a real controller and keeps the ids it receives in order of arrival: table entries
// go to bound, binding notifications to notified. The two lists are apart so that a test can tell
// which path an id took.
class CRecordingController : public CUIController {
public:
    explicit CRecordingController(int32_t id) : CUIController(kTaskClassWindowController, id) {}
    void SubscribeEvents() override {}
    int OnBoundControl(const S_BINDING_ENTRY& entry) override
    {
        bound.push_back(entry.nBindingId);
        return 1;
    }
    void Notify(int32_t bindingId, int) override { notified.push_back(bindingId); }
    std::vector<int32_t> bound, notified;
};

// Builds the first press of a key with a single action flag set. The key code stays 0, so a
// control that reacts to this event does so by the action index alone.
S_UI_INPUT_EVENT ArrowKey(int action)
{
    S_UI_INPUT_EVENT ev{};
    ev.uKind = uiinput::KIND_KEY;
    ev.uFlags = uiinput::FLAG_PRESSED | uiinput::FLAG_FIRST_PRESS;
    ev.key.abActions[action] = 1;
    return ev;
}
} // namespace

// The entry's first field, 10, equals the low part of the controller id 0x5000A, and that is the
// controller expected to receive it.
TEST_F(UIManagerFixture, BindingIdsReachTheirControllerByTableIndex)
{
    CUIControllerManager& hub = g_UIControllerManager;
    ASSERT_EQ(hub.GetControllerCount(), 30);
    CRecordingController recorder(0x5000A);
    CUIController* old = hub.ReplaceController(0x5000A, &recorder);
    CUIElement::S_BINDING_ENTRY entry{10, 1, 0x80003, {}};
    hub.NotifyBinding(entry);
    ASSERT_EQ(recorder.bound.size(), 1u);
    EXPECT_EQ(recorder.bound[0], 0x80003);

    auto* label = new CUILabel();
    manager.AddChild(label);
    // Binding the same element twice under one id keeps a single registry entry, yet the
    // controller is told each time: three Bind calls give three notifications. A null element is
    // refused with -1.
    EXPECT_EQ(hub.Bind(0x80003, label), 0x80003);
    EXPECT_EQ(hub.Bind(0x80003, label), 0x80003);
    EXPECT_EQ(hub.Bind(0x80004, label), 0x80004);
    ASSERT_NE(hub.GetRegistry().Find(0x80003), nullptr);
    EXPECT_EQ(hub.GetRegistry().Find(0x80003)->size(), 1u);
    EXPECT_EQ(recorder.notified.size(), 3u);
    EXPECT_EQ(hub.Bind(0x80003, nullptr), -1);
    // Destroying the label has to clear it from both ids it was bound to, or the registry would
    // keep pointers to a dead element.
    label->Destroy();
    EXPECT_EQ(hub.GetRegistry().Find(0x80003), nullptr);
    EXPECT_EQ(hub.GetRegistry().Find(0x80004), nullptr);
    // The recorder lives on this test's stack, so the hub must have its former controller back
    // before the recorder goes out of scope.
    hub.ReplaceController(0x5000A, old);
}

// Kinds 1 and 13 share one popup element. Kind 2 moves that same element without showing it and
// still answers 1, while kind 3 answers 0 and hides it.
TEST_F(UIManagerFixture, PopupKindTwoIsOnlyMovedKindOneShownAndAnotherKindHidesIt)
{
    CUIElement* text = g_UIPopupHost.GetPopup(1);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(g_UIPopupHost.GetPopup(13), text);
    EXPECT_EQ(g_UIPopupHost.Show(2, CUIPoint(40, 50)), 1);
    EXPECT_FALSE(text->IsVisible());
    EXPECT_EQ(text->GetPosition().GetPixelX(), 40.0f);
    g_UIPopupHost.Show(1, CUIPoint(60, 70));
    EXPECT_TRUE(text->IsVisible());
    EXPECT_EQ(g_UIPopupHost.Show(3, CUIPoint(0, 0)), 0);
    EXPECT_FALSE(text->IsVisible());
}

TEST_F(UIManagerFixture, ATooltipNearTheRightEdgeOpensLeftOfItsElementAtItsTop)
{
    const int width = g_UIRenderer.GetScreenWidth(), height = g_UIRenderer.GetScreenHeight();
    // The expected place depends on the screen's width: the element covers x 600 to 630 of 640,
    // which leaves 10 pixels on its right. The popup's right edge therefore lands on x 600, and
    // its top on the element's 100 whatever its height.
    g_UIRenderer.SetScreenSize(640, 480);
    auto* element = AddShown(new CUIControl(), 600, 100, 30, 20);
    element->AddStyle(UI_STYLE_MOUSE_TARGET);
    element->SetTooltipText(L"A tooltip near the edge");
    Frame();
    ASSERT_TRUE(element->ShowTooltip(CUIPoint(630, 100)));
    CUIElement* popup = g_UIPopupHost.GetPopup(1);
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->IsVisible());
    EXPECT_EQ(popup->GetPosition().GetPixelX(), 600.0f - popup->GetSize().GetPixelX());
    EXPECT_EQ(popup->GetPosition().GetPixelY(), 100.0f);
    g_UIRenderer.SetScreenSize(width, height);
}

TEST_F(UIManagerFixture, APanelWithoutItsTooltipElementHidesItself)
{
    auto* panel = new CUIPanel();
    manager.AddChild(panel);
    panel->Show();
    Frame();
    EXPECT_FALSE(panel->IsVisible());
}

TEST(UITextPopupLayout, PiecesFollowHighlightsLineFeedsWrapsAndTabs)
{
    CFixedMeasure measure;
    struct S_CASE {
        const wchar_t* text;
        float maxWidth;
        std::vector<std::array<int, 3>> pieces;  // first, count, flags
    };
    // Flag 2 marks the first piece of a line and flag 1 a highlighted piece; escape pairs, line
    // feeds, tabs and the space at a wrap belong to no piece. An empty line still yields a piece
    // of count 0. In the last case four glyphs need only 40 of 75 pixels, but the tab takes width
    // too, so D wraps. The first literal is split because \x1b would otherwise swallow the hex
    // digit e and what follows.
    const S_CASE cases[] = {
        {L"AB\x1bhCD\x1b" L"eEF", 226.0f, {{0, 2, 2}, {4, 2, 1}, {8, 2, 0}}},
        {L"A\n\nB", 226.0f, {{0, 1, 2}, {2, 0, 2}, {3, 1, 2}}},
        {L"ABCD EF", 45.0f, {{0, 4, 2}, {5, 2, 2}}},
        {L"\tAB", 226.0f, {{1, 2, 2}}},
        {L"\tABCD", 75.0f, {{1, 3, 2}, {4, 1, 2}}},
    };
    for (const S_CASE& c : cases) {
        CUITextPopup popup;
        // Measure and width are set before the text because the pieces are read straight after it.
        popup.SetMeasure(&measure);
        popup.SetMaxWidth(c.maxWidth);
        popup.SetText(c.text);
        const auto& pieces = popup.GetPieces();
        ASSERT_EQ(pieces.size(), c.pieces.size()) << &c - cases;
        for (size_t i = 0; i < pieces.size(); ++i) {
            EXPECT_EQ(pieces[i].nFirst, c.pieces[i][0]) << i;
            EXPECT_EQ(pieces[i].nCount, c.pieces[i][1]) << i;
            EXPECT_EQ(pieces[i].uFlags, uint32_t(c.pieces[i][2])) << i;
        }
    }
    CUITextPopup wide;
    wide.SetMeasure(&measure);
    wide.SetMaxWidth(45.0f);
    wide.SetText(L"ABCD EF");
    // Wrapped text takes the full maximum width, not the 40 pixels of its longest line: 45 + 18 =
    // 63. The two lines give a height of 30 - 1 + 16 = 45.
    EXPECT_EQ(wide.GetSize().GetPixelX(), 45.0f + 18.0f);
    EXPECT_EQ(wide.GetSize().GetPixelY(), 2 * 15.0f - 1.0f + 16.0f);
}

// With a caption 40 wide and a gap of 4, the box moves from 100 to 144 and the caption sits at -44
// relative to it, so it starts at 100 again. Anchor point 3 follows the caption's left edge, not
// the box's.
TEST(UICheckBoxCaption, ModeLeftMovesTheBoxSoTheCaptionStartsWhereTheBoxWasPlaced)
{
    CUICheckBox box;
    box.SetCaption(L"ABCD");
    box.SetCaptionMode(UI_CAPTION_LEFT);
    box.SetCaptionGap(4.0f);
    box.SetPosition(CUIPoint(100, 50));
    box.SetSize(CUIPoint(14, 14));
    const float w = box.GetCaptionWidth();
    box.LayoutCaption();
    EXPECT_EQ(box.GetPosition().GetPixelX(), 100.0f + w + 4.0f);
    EXPECT_EQ(box.GetCaption()->GetPosition().GetPixelX(), -(w + 4.0f));
    CUIPoint origin;
    box.GetAnchorPoint(3, &origin);
    EXPECT_EQ(origin.GetPixelX(), -(w + 4.0f));
}

TEST(UICheckBoxCaption, EachModePlacesBoxAndCaptionTogether)
{
    // The four numbers are codes for the formulas below, not lengths.
    struct S_CASE {
        int32_t mode;
        float boxDx, boxDy;  // in caption widths (w/2 - bw/2 for the centred modes), gap and size
        int capX, capY;      // 0 none, 1 -(w + g), 2 bw + g, 3 -(w/2 - bw/2), 4 -(cs + g), 5 bh + g
    };
    const S_CASE cases[] = {
        {UI_CAPTION_LEFT, 1, 0, 1, 0},
        {UI_CAPTION_RIGHT, 0, 0, 2, 0},
        {UI_CAPTION_ABOVE, 2, 1, 3, 4},
        {UI_CAPTION_BELOW, 2, 0, 3, 5},
    };
    for (const S_CASE& c : cases) {
        CUICheckBox box;
        box.SetCaption(L"Caption text");
        box.SetCaptionMode(c.mode);
        box.SetCaptionGap(4.0f);
        box.SetPosition(CUIPoint(100, 50));
        box.SetSize(CUIPoint(14, 14));
        const float w = box.GetCaptionWidth(), g = 4.0f, bw = 14.0f, bh = 14.0f, cs = 14.0f;
        // For a caption 100 wide this is 50 - 7 = 43: the box goes to 143 and the caption to -43
        // from it, which keeps the caption's left edge at 100. In the mode above, the box also
        // drops by 4 + 14 = 18 to make room.
        const float centred = w / 2 - bw / 2;
        box.LayoutCaption();
        const float dx = c.boxDx == 1 ? w + g : (c.boxDx == 2 ? centred : 0.0f);
        const float dy = c.boxDy == 1 ? g + cs : 0.0f;
        EXPECT_EQ(box.GetPosition().GetPixelX(), 100.0f + dx) << c.mode;
        EXPECT_EQ(box.GetPosition().GetPixelY(), 50.0f + dy) << c.mode;
        const float capX[] = {0.0f, -(w + g), bw + g, -centred};
        EXPECT_EQ(box.GetCaption()->GetPosition().GetPixelX(), capX[c.capX]) << c.mode;
        if (c.capY == 4) {
            EXPECT_EQ(box.GetCaption()->GetPosition().GetPixelY(), -(cs + g));
        }
        if (c.capY == 5) {
            EXPECT_EQ(box.GetCaption()->GetPosition().GetPixelY(), bh + g);
        }
        // The anchor points span box and caption: beside it, both with the gap; centred above or
        // below it, the caption's width.
        CUIPoint topLeft, size;
        box.GetAnchorPoint(3, &topLeft);
        box.GetAnchorPoint(4, &size);
        const float span = c.mode == UI_CAPTION_LEFT || c.mode == UI_CAPTION_RIGHT ? bw + w + g : w;
        EXPECT_EQ(size.GetPixelX() - topLeft.GetPixelX(), span) << c.mode;
    }
}

// Action 40 steps forward and 39 back. With the middle button disabled, the selection goes from 0
// to 2, wraps to 0, wraps back to 2 and skips 1 again to reach 0.
TEST(UIRadioGroup, ArrowsSkipDisabledMembersAndWrap)
{
    CUIRadioGroup group;
    CUIRadioButton* a = group.CreateButton(L"a");
    CUIRadioButton* b = group.CreateButton(L"b");
    group.CreateButton(L"c");
    b->SetDisabled(true);
    group.Select(0);
    EXPECT_TRUE(a->IsChecked());
    const struct {
        int action;
        int selected;
    } steps[] = {{40, 2}, {40, 0}, {39, 2}, {39, 0}};
    for (const auto& s : steps) {
        S_UI_INPUT_EVENT ev = ArrowKey(s.action);
        group.OnKeyInput(ev);
        EXPECT_EQ(group.GetSelectedIndex(), s.selected);
        EXPECT_TRUE(ev.uFlags & uiinput::FLAG_HANDLED);
    }
    // An index past the last member leaves button 0 selected, whereas -1 is a valid request that
    // clears the selection and reaches the notify command as its first argument.
    group.Select(5);
    EXPECT_EQ(group.GetSelectedIndex(), 0);
    group.SetNotifyCommand(CUIRadioGroup::kNotifySelection, 0);
    group.Select(-1);
    EXPECT_EQ(group.GetSelectedIndex(), -1);
    EXPECT_EQ(group.GetNotifyCommand(CUIRadioGroup::kNotifySelection).anArgs[0], -1);
    EXPECT_FALSE(a->IsChecked());
}

// A radio button never toggles off by its own click, in a group or alone.
TEST(UIRadioGroup, ReclickingTheSelectedButtonAndALoneCheckedButtonChangeNothing)
{
    CUIRadioGroup group;
    CUIRadioButton* a = group.CreateButton(L"a");
    group.Select(0);
    a->SetNotifyCommand(UI_BUTTON_NOTIFY_CHECKED, 0x123);
    a->Click();
    EXPECT_EQ(group.GetSelectedIndex(), 0);
    EXPECT_TRUE(a->IsChecked());
    CUIRadioButton lone;
    lone.Click();
    lone.Click();
    EXPECT_TRUE(lone.IsChecked());
}

// The destroyed button was the selected one, so the group ends with no selection instead of
// passing it to the remaining member.
TEST(UIRadioGroup, ARadioButtonDestroyedAloneLeavesItsGroup)
{
    CUIRadioGroup group;
    CUIRadioButton* a = group.CreateButton(L"a");
    CUIRadioButton* b = group.CreateButton(L"b");
    group.Select(1);
    b->Destroy();
    EXPECT_EQ(group.GetMemberCount(), 1);
    EXPECT_EQ(group.GetSelected(), nullptr);
    EXPECT_EQ(group.GetSelectedIndex(), -1);
    EXPECT_EQ(group.GetMember(0), a);
}

// The group is what handles the arrow keys, so it has to hold the focus in place of its buttons.
TEST_F(UIManagerFixture, FocusingARadioButtonHandsTheFocusToItsGroup)
{
    auto* group = AddShown(new CUIRadioGroup(), 0, 0, 100, 100);
    CUIRadioButton* a = group->CreateButton(L"a");
    Frame();
    CUIElement::SetFocus(a, false);
    EXPECT_EQ(CUIElement::GetFocus(), group);
}

// Indices out of range are clamped to the nearest tab, 7 to 1 and -3 to 0; -1 is kept for a
// control with no tabs.
TEST(UITabControl, SelectTabWithoutTabsAnswersMinusOne)
{
    CUITabControl tabs;
    EXPECT_EQ(tabs.SelectTab(0), -1);
    tabs.AddTab(L"one", nullptr);
    tabs.AddTab(L"two", nullptr);
    EXPECT_EQ(tabs.SelectTab(7), 1);
    EXPECT_EQ(tabs.SelectTab(-3), 0);
}

namespace {
// Gives each test a created panel 200 high with an inset of 10 at top and bottom, hence a visible
// band of 180 over 300 of content, scrolled in steps of 14.
class ScrollPanelTest : public UIManagerFixture {
protected:
    void SetUp() override
    {
        UIManagerFixture::SetUp();
        panel = AddShown(new CUIScrollPanel(kTaskClassWindow, 0x40030), 0, 0, 200, 200);
        panel->Create();
        panel->SetScrollStep(14.0f);
        panel->SetInset(CUIPoint(0, 10));
        panel->SetContentHeight(300.0f);
    }
    CUIScrollPanel* panel = nullptr;
};
} // namespace

// 30 / 14 is cut to 2 steps, giving 28, and -20 / 14 to -1 step, giving -14 where rounding down
// would give -28. Negative positions are not clamped here. A step of 0 leaves the position alone,
// as there is nothing to divide by.
TEST_F(ScrollPanelTest, ScrollingSnapsTowardZeroAndStepZeroDoesNothing)
{
    ASSERT_NE(panel->GetScrollBar(), nullptr);
    panel->ScrollTo(30.0f);
    EXPECT_EQ(panel->GetScrollPosition(), 28.0f);
    panel->ScrollTo(-20.0f);
    EXPECT_EQ(panel->GetScrollPosition(), -14.0f);
    panel->SetScrollStep(0.0f);
    panel->ScrollTo(56.0f);
    EXPECT_EQ(panel->GetScrollPosition(), -14.0f);
}

TEST_F(ScrollPanelTest, AResizePullsTheScrollPositionBack)
{
    EXPECT_EQ(panel->GetScrollBar()->GetTrack()->GetPage(), 180.0f);
    EXPECT_EQ(panel->GetScrollBar()->GetTrack()->GetRange(), 300.0f);
    panel->ScrollTo(70.0f);
    // At 400 high the band of 380 exceeds the 300 of content, so no scroll distance is left and 70
    // has to fall back to 0. The test hands the resize message to the panel itself.
    panel->SetSize(CUIPoint(200, 400));
    panel->HandleMessage(S_TASK_MESSAGE(kTaskClassWindow, 0x40030, TASK_KIND_DATA, UI_EVENT_RESIZED));
    EXPECT_EQ(panel->GetScrollPosition(), 0.0f);
}

TEST_F(ScrollPanelTest, ContentIsHitOnlyInsideTheVisibleBand)
{
    struct S_CASE {
        float top, height;
        bool disabled;
        float hitY, hitH;
    };
    // The band runs from y 10 to 190. An item at 5 to 25 loses its top 5, so its hit area starts
    // at 5 with height 15; one at 180 to 210 keeps its first 10. Items that only touch an edge, at
    // 190 or ending at 10, are disabled. A hitH of 0 means the full height for enabled items.
    const S_CASE cases[] = {
        {5, 20, false, 5, 15}, {180, 30, false, 0, 10}, {190, 20, true, 0, 0}, {-10, 20, true, 0, 0},
        {50, 20, false, 0, 0},
    };
    std::vector<CUIControl*> items;
    for (const S_CASE& c : cases) {
        auto* item = new CUIControl();
        item->SetPosition(CUIPoint(0, c.top));
        item->SetSize(CUIPoint(50, c.height));
        panel->AddContent(item);
        items.push_back(item);
    }
    panel->Arrange();
    for (size_t i = 0; i < items.size(); ++i) {
        const S_CASE& c = cases[i];
        EXPECT_EQ((items[i]->GetStateWord() & UI_WORD_DISABLED2) != 0, c.disabled) << i;
        if (c.disabled)
            continue;
        CUIPoint origin, size;
        items[i]->GetHitRect(&origin, &size);
        EXPECT_EQ(origin.GetPixelY(), c.hitY) << i;
        EXPECT_EQ(size.GetPixelY(), c.hitH == 0 ? c.height : c.hitH) << i;
    }
    // A content element destroyed before the panel leaves its list.
    const size_t before = panel->GetRegistered().size();
    items[0]->Destroy();
    EXPECT_EQ(panel->GetRegistered().size(), before - 1);
    // Arranging again walks the content list, which would reach the destroyed item if it were
    // still registered.
    panel->Arrange();
}

// Create() is not called, so the panel has no scroll bar, and each of these inputs has to cope
// with that and leave the position at 0.
TEST_F(UIManagerFixture, AScrollPanelWithoutPartsIgnoresResetKeysAndWheel)
{
    auto* bare = AddShown(new CUIScrollPanel(kTaskClassWindow, 0x40031), 0, 0, 100, 100);
    bare->ResetScroll();
    S_UI_INPUT_EVENT key = ArrowKey(40);
    bare->OnKeyInput(key);
    S_UI_INPUT_EVENT wheel{};
    wheel.uKind = uiinput::KIND_WHEEL;
    wheel.mouse.nWheel = -2;
    bare->OnMouse(wheel, CUIPoint(5, 5), 1);
    EXPECT_EQ(bare->GetScrollPosition(), 0.0f);
}

}  // namespace CALYXO_TEST_FILE
