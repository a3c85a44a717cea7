// The scroll bar: the track's model (thumb, clamping, steps), the arrows' enabled state, showing
// only while there is something to scroll, thumb dragging and handing other mouse events on.
#include "Client/UI/UIElementLocal.h"
#include "Client/UI/Controls/UIScrollBar.h"
#include "Client/UI/Controls/UITextButton.h"
#include "UIElementTestSupport.h"

#include <gtest/gtest.h>

namespace CALYXO_TEST_FILE {

namespace {

// Each test drives a bar hung on a recording owner and reads the outcome from the track or from
// the messages the owner recorded. The globals are reset before and after every test because the
// dragged element is held statically, and the dragging test ends without a button up.
class UIScrollBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetUIServices(&services);
        CUIElement::ResetGlobals();
        owner = new CRecordingElement(kTaskClassControl, 0x12F00);
        owner->SetSize(CUIPoint(200.0f, 200.0f));
        bar = new CUIScrollBar();
        ASSERT_TRUE(bar->Create());
        owner->AddChild(bar);
        bar->SetSize(CUIPoint(14.0f, 128.0f)); // a 100-pixel track
        bar->Attach(owner);
        track = bar->GetTrack();
    }
    void TearDown() override
    {
        // Only the owner is destroyed by name, since the bar is its child, and this is done while
        // the services are still set.
        owner->Destroy();
        CUIElement::ResetGlobals();
        SetUIServices(nullptr);
    }
    void Model(float range, float page, float position, float step = 1.0f)
    {
        // Range and page go in before the position, which is limited to range less page: limited
        // by the previous values, a valid position could be cut short.
        track->SetRange(range);
        track->SetPage(page);
        track->SetScrollPosition(position);
        track->SetStep(step);
        bar->UpdateButtons(true);
    }
    int Scrolls() const { return owner->Count(UI_EVENT_SCROLLED); }

    CTestServices services;
    CRecordingElement* owner = nullptr;
    CUIScrollBar* bar = nullptr;
    CUIScrollTrack* track = nullptr;
};

} // namespace

TEST_F(UIScrollBarTest, PartsAreLaidOutAroundTheTrack)
{
    ASSERT_NE(bar->GetUpArrow(), nullptr);
    ASSERT_NE(bar->GetDownArrow(), nullptr);
    // The bar is 128 high and each arrow takes 14, so the track starts at 14, is 100 long and ends
    // at 114, where the down arrow begins.
    EXPECT_FLOAT_EQ(track->GetPosition().GetPixelY(), 14.0f);
    EXPECT_FLOAT_EQ(track->GetSize().GetPixelY(), 100.0f);
    EXPECT_FLOAT_EQ(bar->GetDownArrow()->GetPosition().GetPixelY(), 114.0f);
    EXPECT_EQ(bar->GetNotifyCommand(1).nCode, UI_EVENT_SCROLLED);
    bar->LayoutBeside(owner, -20.0f, 8.0f);
    // The offset counts from the owner's right edge, 200 - 20 = 180, and the margin is taken off
    // at both ends, 200 - 2 * 8 = 184.
    EXPECT_FLOAT_EQ(bar->GetPosition().GetPixelX(), 180.0f);
    EXPECT_FLOAT_EQ(bar->GetSize().GetPixelY(), 184.0f);
}

TEST_F(UIScrollBarTest, NothingToScrollHidesTheBarAndDisablesBothArrows)
{
    Model(100.0f, 100.0f, 0.0f);
    // Showing the bar first means that the hidden state checked below can only come from
    // UpdateState.
    bar->Show();
    bar->UpdateState();
    EXPECT_TRUE(bar->IsOwnHidden());
    EXPECT_TRUE(bar->GetUpArrow()->GetStateWord() & UI_WORD_DISABLED);
    EXPECT_TRUE(bar->GetDownArrow()->GetStateWord() & UI_WORD_DISABLED);
    // Now 300 - 100 = 200 units can be scrolled; at position 0 there is room downwards only.
    Model(300.0f, 100.0f, 0.0f);
    bar->UpdateState();
    EXPECT_FALSE(bar->IsOwnHidden());
    EXPECT_TRUE(bar->GetUpArrow()->GetStateWord() & UI_WORD_DISABLED);
    EXPECT_FALSE(bar->GetDownArrow()->GetStateWord() & UI_WORD_DISABLED);
}

TEST_F(UIScrollBarTest, ShowFlagZeroKeepsTheBarHidden)
{
    Model(300.0f, 100.0f, 50.0f);
    bar->SetShowFlag(false);
    bar->UpdateState();
    EXPECT_TRUE(bar->IsOwnHidden());
}

TEST_F(UIScrollBarTest, ThumbIsAtLeastTwelvePixels)
{
    struct Case {
        float range, expectedPixels;
    };
    // The thumb takes page / range of the 100-pixel track: 33.3 pixels for a range of 300, but
    // only 3.3 for 3000, which is raised to 12.
    for (const Case& c : {Case{300.0f, 100.0f / 3.0f}, Case{3000.0f, 12.0f}}) {
        Model(c.range, 100.0f, 0.0f);
        float top = -1.0f, length = 0.0f;
        track->GetThumbPixels(&top, &length);
        EXPECT_NEAR(length, c.expectedPixels, 0.01f) << c.range;
        EXPECT_FLOAT_EQ(top, 0.0f);
    }
}

TEST_F(UIScrollBarTest, PositionIsClampedToRangeLessPage)
{
    Model(300.0f, 100.0f, 250.0f);
    EXPECT_FLOAT_EQ(track->GetScrollPosition(), 200.0f);
    Model(300.0f, 100.0f, -5.0f);
    EXPECT_FLOAT_EQ(track->GetScrollPosition(), 0.0f);
}

TEST_F(UIScrollBarTest, ArrowsStepAndNotifyOnlyWhenThePositionMoves)
{
    Model(300.0f, 100.0f, 0.0f, 18.0f);
    bar->GetUpArrow()->Click();
    EXPECT_FLOAT_EQ(track->GetScrollPosition(), 0.0f);
    EXPECT_EQ(Scrolls(), 0);
    bar->GetDownArrow()->Click();
    EXPECT_FLOAT_EQ(track->GetScrollPosition(), 18.0f);
    ASSERT_EQ(Scrolls(), 1);
    // The arguments point at position, page and range while the message is delivered; the
    // recording copied the message, so only the pointers' presence is checked here.
    EXPECT_NE(owner->Last(UI_EVENT_SCROLLED)->anParam[0], 0);
}

TEST_F(UIScrollBarTest, DraggingTheThumbMovesByRangeOverTrackHeight)
{
    Model(300.0f, 100.0f, 0.0f);
    S_UI_INPUT_EVENT ev = {};
    ev.uKind = uiinput::KIND_LEFT_DOWN;
    // The thumb covers track y 0 to 33.3, so this press grabs it and sends no notification of its
    // own.
    bar->OnMouse(ev, CUIPoint(7.0f, 20.0f), 1); // on the thumb (track y 6)
    ASSERT_EQ(CUIElement::GetDragged(), bar);
    ev.uKind = uiinput::KIND_MOVE;
    bar->OnMouse(ev, CUIPoint(7.0f, 30.0f), 1);
    // Ten pixels at 300 / 100 units each give 30.
    EXPECT_FLOAT_EQ(track->GetScrollPosition(), 30.0f);
    EXPECT_EQ(Scrolls(), 1);
}

TEST_F(UIScrollBarTest, PressBelowTheThumbPagesDownAndNotifiesTwice)
{
    Model(300.0f, 100.0f, 0.0f);
    S_UI_INPUT_EVENT ev = {};
    ev.uKind = uiinput::KIND_LEFT_DOWN;
    // Bar y 100 is track y 86, below the thumb's end at 33.3, so the position moves by one page of
    // 100 and no drag begins.
    bar->OnMouse(ev, CUIPoint(7.0f, 100.0f), 1);
    EXPECT_FLOAT_EQ(track->GetScrollPosition(), 100.0f);
    EXPECT_EQ(Scrolls(), 2);
    EXPECT_EQ(CUIElement::GetDragged(), nullptr);
}

TEST_F(UIScrollBarTest, WheelOverTheBarReachesItsOwner)
{
    S_UI_INPUT_EVENT ev = {};
    ev.uKind = uiinput::KIND_WHEEL;
    ev.mouse.nWheel = 1;
    bar->OnMouse(ev, CUIPoint(7.0f, 50.0f), 1);
    ASSERT_FALSE(owner->mouseKinds.empty());
    EXPECT_EQ(owner->mouseKinds.back(), uiinput::KIND_WHEEL);
}

}  // namespace CALYXO_TEST_FILE
