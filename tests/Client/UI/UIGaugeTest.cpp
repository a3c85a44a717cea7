// Gauges and sliders: clamping and the value text, the value pair that skips the refresh, the
// countdown, the fills drawn for each direction, the slider's steps, presses and arrows, and a
// slider whose range is empty.
#include "Client/Data/TextTables.h"
#include "Client/UI/Input/KeyBindings.h"
#include "Client/UI/Controls/UIAlphaPulse.h"
#include "Client/UI/Controls/UIGauge.h"
#include "Client/UI/Controls/UISlider.h"
#include "Client/UI/Controls/UITextButton.h"
#include "UIControlTestSupport.h"
#include "UIDrawTestSupport.h"
#include "tools/DataWriters/Tables/TextTableWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

// The command the sliders are given for their change notification. Tests count it on the fixture's
// listener.
constexpr int32_t kChanged = 0x7101;

class UIGaugeTest : public UIControlTestBase {
protected:
    void SetUp() override
    {
        UIControlTestBase::SetUp();
        // The table needs at least 570 entries for index 569 to exist. That entry is the format
        // behind value texts such as "100/100".
        std::vector<std::u16string> texts(600, u"");
        texts[569] = u"%.0f/%.0f";
        ASSERT_TRUE(LoadTextTableImage(3, tools::WriteTextTable(tools::MakeTextTableSpec(3, texts))));
        m_pPrevRecorder = g_UIRenderer.SetRecorder(&recorder);
    }
    void TearDown() override
    {
        // The recorder is a member of the fixture, so the global renderer must get its previous
        // one back before the fixture is destroyed.
        g_UIRenderer.SetRecorder(m_pPrevRecorder);
        UnloadTextTable3();
        UIControlTestBase::TearDown();
    }
    // Outline and text are switched off so that drawing leaves just the bar's quad, which OnlyQuad
    // relies on.
    CUIGauge* MakeGauge(float w, float h)
    {
        CUIGauge* gauge = Add(new CUIGauge(), 10, 20, w, h);
        gauge->Layout();
        gauge->SetControlStateBits(CUIGauge::kNoOutline, true);
        gauge->SetTextVisible(0);
        return gauge;
    }
    CUISlider* MakeSlider(float w = 150.0f)
    {
        auto* slider = new CUISlider();
        Add(slider, 0, 0, w, 20);
        slider->InitDefaults();
        slider->SetMaxFloat(10.0f);
        slider->SetNotifyCommand(CUISlider::kNotifyChanged, kChanged);
        return slider;
    }
    // Hands a first press of one action straight to the element's key handler, so the test does
    // not need to give it the focus.
    static void Key(CUIElement* target, int action)
    {
        S_UI_INPUT_EVENT ev{};
        ev.uKind = uiinput::KIND_KEY;
        ev.uFlags = uiinput::FLAG_PRESSED | uiinput::FLAG_FIRST_PRESS;
        ev.key.abActions[action] = 1;
        target->OnKeyInput(ev);
    }
    // The one filled quad of an untextured bar: {left, top, right, bottom}.
    std::vector<float> OnlyQuad() const
    {
        // This must be an EXPECT, since a gtest ASSERT cannot be used in a function that returns a
        // value. Callers therefore check for four entries before indexing the result.
        EXPECT_EQ(recorder.quads.size(), 1u);
        if (recorder.quads.empty())
            return {};
        const S_UI_QUAD& q = recorder.quads.front();
        return {q.fLeft, q.fTop, q.fRight, q.fBottom};
    }

    uitest::CDrawRecorder recorder;
    IUIDrawRecorder* m_pPrevRecorder = nullptr;
};

TEST_F(UIGaugeTest, AValueAboveTheMaximumIsClampedAndFormattedAsThePair)
{
    CUIGauge* gauge = MakeGauge(100, 10);
    gauge->SetMax(100);
    gauge->SetValue(150);
    EXPECT_FLOAT_EQ(gauge->GetValue(), 100.0f);
    EXPECT_STREQ(gauge->GetValueText(), L"100/100");
    S_TASK_MESSAGE pair;
    gauge->GetValuePair(pair);
    EXPECT_EQ(pair.anParam[0], 100);
    EXPECT_EQ(pair.anParam[1], 100);
}

TEST_F(UIGaugeTest, TheValuePairIsStoredWithoutRefreshAndDrawsPastTheTrack)
{
    CUIGauge* gauge = MakeGauge(102, 10);
    gauge->SetMax(100);
    gauge->SetValue(40);
    // Unlike SetValue, this neither clamps nor rewrites the text: the value becomes 150 while the
    // text still shows the 40 set before.
    gauge->SetValuePair(150, 100);
    EXPECT_FLOAT_EQ(gauge->GetValue(), 150.0f);
    EXPECT_STREQ(gauge->GetValueText(), L"40/100");
    gauge->Draw();
    const std::vector<float> q = OnlyQuad();
    ASSERT_EQ(q.size(), 4u);
    EXPECT_FLOAT_EQ(q[2] - q[0], 150.0f);  // bar 100 wide, drawn at 1.5 times
}

TEST_F(UIGaugeTest, MessagesSetTheValueAndTheMaximum)
{
    CUIGauge* gauge = MakeGauge(100, 10);
    // The maximum is sent first, so the 80 that follows meets a limit of 50 and is clamped to it.
    gauge->HandleMessage(S_TASK_MESSAGE(gauge->GetClassCode(), gauge->GetId(), TASK_KIND_DATA,
                                        CUIGauge::kSetMaximumEvent, 50));
    gauge->HandleMessage(S_TASK_MESSAGE(gauge->GetClassCode(), gauge->GetId(), TASK_KIND_DATA,
                                        CUIGauge::kSetValueEvent, 80));
    EXPECT_FLOAT_EQ(gauge->GetMaximum(), 50.0f);
    EXPECT_FLOAT_EQ(gauge->GetValue(), 50.0f);
}

TEST_F(UIGaugeTest, ACountdownOfThreeSecondsEndsAtZeroAndStaysThere)
{
    CUIGauge* gauge = MakeGauge(100, 10);
    gauge->Show();
    gauge->StartCountdown(3.0f, 3.0f);
    // Twenty frames of 0.1 s use up 2 of the 3 seconds. The tolerance below covers the rounding
    // error of the summed steps.
    for (int i = 0; i < 20; ++i)
        Frame(0.1f);
    EXPECT_NEAR(gauge->GetValue(), 1.0f, 0.01f);
    // Brings the total to 3.5 s, half a second past the end, so a countdown that ran on would show
    // a value below 0.
    for (int i = 0; i < 15; ++i)
        Frame(0.1f);
    EXPECT_FLOAT_EQ(gauge->GetValue(), 0.0f);
    EXPECT_FLOAT_EQ(gauge->GetMaximum(), 3.0f);
    EXPECT_LE(gauge->GetCountdown(), 0.0f);
}

TEST_F(UIGaugeTest, FillsFollowTheirDirection)
{
    struct S_CASE {
        int orientation;
        int reverse;
        float left, top, right, bottom;  // relative to the control
    };
    // 102 x 22 with a border of 1: the bar is 100 x 20; half of the maximum.
    const S_CASE cases[] = {
        {1, 0, 1, 1, 51, 21},
        {1, 1, 51, 1, 101, 21},
        {0, 0, 1, 11, 101, 21},
    };
    for (const S_CASE& c : cases) {
        SCOPED_TRACE(c.orientation * 10 + c.reverse);
        // OnlyQuad expects exactly one quad, so the one from the previous case has to go.
        recorder.quads.clear();
        CUIGauge* gauge = MakeGauge(102, 22);
        gauge->SetOrientation(c.orientation);
        gauge->SetReverse(c.reverse);
        gauge->SetMax(10);
        gauge->SetValue(5);
        gauge->Draw();
        const std::vector<float> q = OnlyQuad();
        ASSERT_EQ(q.size(), 4u);
        // The quads are in screen coordinates, and the gauge was placed at 10, 20.
        EXPECT_FLOAT_EQ(q[0], 10 + c.left);
        EXPECT_FLOAT_EQ(q[1], 20 + c.top);
        EXPECT_FLOAT_EQ(q[2], 10 + c.right);
        EXPECT_FLOAT_EQ(q[3], 20 + c.bottom);
    }
}

TEST_F(UIGaugeTest, AGaugeWithoutAMaximumDrawsNothing)
{
    CUIGauge* gauge = MakeGauge(100, 10);
    gauge->SetMax(0);
    gauge->Draw();
    EXPECT_TRUE(recorder.quads.empty());
}

TEST_F(UIGaugeTest, StepUpAtTheMaximumMovesNothingButStillNotifies)
{
    CUISlider* slider = MakeSlider();
    slider->SetValue(10);
    // Counts are compared with this starting point, because setting the value may already have
    // sent notifications.
    const int before = listener->Count(kChanged);
    Key(slider, keys::ACTION_RIGHT);
    EXPECT_FLOAT_EQ(slider->GetValue(), 10.0f);
    EXPECT_EQ(listener->Count(kChanged), before + 1);
    // The return value tells whether the value moved, and the notification is sent either way. The
    // step down then moves from 10 to 9, which shows a step size of 1.
    EXPECT_FALSE(slider->StepUp());
    EXPECT_EQ(listener->Count(kChanged), before + 2);
    EXPECT_TRUE(slider->StepDown());
    EXPECT_FLOAT_EQ(slider->GetValue(), 9.0f);
}

TEST_F(UIGaugeTest, APressOnTheTrackSetsTheValueUnderIt)
{
    CUISlider* slider = MakeSlider(150.0f);
    EXPECT_FLOAT_EQ(slider->GetSpan(), 116.0f);
    EXPECT_FLOAT_EQ(slider->GetTrackLength(), 97.0f);
    // 48.5 is half of the track length of 97, so with a range of 0 to 10 the value becomes 5.
    // Positions are counted from x = 24 here.
    EXPECT_TRUE(slider->PressAt(CUIPoint(24.0f + 48.5f, 5)));
    EXPECT_FLOAT_EQ(slider->GetValue(), 5.0f);
    // Both drags leave the 150 pixel wide control, to the left and then to the right. The value
    // stops at the ends of the range.
    slider->DragTo(CUIPoint(-40, 5));
    EXPECT_FLOAT_EQ(slider->GetValue(), 0.0f);
    slider->DragTo(CUIPoint(400, 5));
    EXPECT_FLOAT_EQ(slider->GetValue(), 10.0f);
}

TEST_F(UIGaugeTest, MouseEventsTheSliderDoesNotUseReachItsParent)
{
    auto* parent = new CRecordingElement(kTaskClassWindow, 0x40078);
    Add(parent, 100, 100, 300, 100);
    auto* slider = new CUISlider();
    Add(slider, 10, 10, 150, 20, parent);
    slider->InitDefaults();
    slider->SetMaxFloat(10.0f);
    Mouse(slider, uiinput::KIND_RIGHT_UP, 30, 5);
    // No press came before this release, so the slider has no drag to end and passes the event on.
    Mouse(slider, uiinput::KIND_LEFT_UP, 30, 5);
    Mouse(slider, uiinput::KIND_MOVE, 30, 5);
    const std::vector<uint8_t> expected = {uiinput::KIND_RIGHT_UP, uiinput::KIND_LEFT_UP, uiinput::KIND_MOVE};
    // Comparing the whole list checks the order too, and that the parent gets each event just
    // once.
    EXPECT_EQ(parent->mouseKinds, expected);
}

TEST_F(UIGaugeTest, HiddenArrowsPutTheTrackAtTheEdges)
{
    CUISlider* slider = MakeSlider(150.0f);
    slider->SetArrowButtons(0);
    EXPECT_FLOAT_EQ(slider->GetButtonSize().GetPixelX(), 0.0f);
    EXPECT_FLOAT_EQ(slider->GetGap(), 0.0f);
    // With the arrows shown the span is 116 of the 150 pixels. Hiding them gives back the other
    // 34, and the thumb of the lowest value moves from x = 17 to 0.
    EXPECT_FLOAT_EQ(slider->GetSpan(), 150.0f);
    EXPECT_TRUE(slider->GetDecreaseButton()->IsOwnHidden());
    EXPECT_TRUE(slider->GetIncreaseButton()->IsOwnHidden());
    slider->SetValue(0);
    EXPECT_FLOAT_EQ(slider->GetThumbPosition().x, 0.0f);
}

TEST_F(UIGaugeTest, TheArrowButtonsStepTheSlider)
{
    CUISlider* slider = MakeSlider();
    slider->SetValue(4);
    // The clicks go from 4 up to 5, then down twice to 3, each by one step.
    slider->GetIncreaseButton()->Click();
    EXPECT_FLOAT_EQ(slider->GetValue(), 5.0f);
    slider->GetDecreaseButton()->Click();
    slider->GetDecreaseButton()->Click();
    EXPECT_FLOAT_EQ(slider->GetValue(), 3.0f);
}

TEST_F(UIGaugeTest, ASliderWithAnEmptyRangeStaysAtItsMinimum)
{
    // Covers a maximum equal to the minimum and one below it. Both leave 3 as the only possible
    // value, so 7 is pulled back to it.
    for (float maximum : {3.0f, 2.0f}) {
        SCOPED_TRACE(maximum);
        CUISlider* slider = MakeSlider();
        slider->SetMinimum(3);
        slider->SetMaxFloat(maximum);
        slider->SetValue(7);
        EXPECT_FLOAT_EQ(slider->GetValue(), 3.0f);
        // The press still counts as handled although the value cannot change.
        EXPECT_TRUE(slider->PressAt(CUIPoint(70, 5)));
        EXPECT_FLOAT_EQ(slider->GetValue(), 3.0f);
        slider->DragTo(CUIPoint(90, 5));
        EXPECT_FLOAT_EQ(slider->GetValue(), 3.0f);
        slider->SetThumbImage(g_EmptyUIImage);
        slider->Draw();
        // The thumb sits at the track's start.
        EXPECT_FLOAT_EQ(slider->GetThumbPosition().x, 17.0f);
    }
}

// The focus glow around the thumb takes the shared highlight pulse's current value as its alpha,
// dimmed by the window's opacity like every other colour of the control: it follows the pulse
// frame by frame and fades out with its window.
TEST_F(UIGaugeTest, TheThumbsFocusGlowFollowsThePulseAndFadesWithItsWindow)
{
    // The quads of this test are read from the scope's own recorder, not from the fixture's.
    uitest::CRecordingScope scope;
    g_UIImageTable.SetImage(60, uitest::MakeImage(0, 0, 8, 8));
    S_UI_FRAME_SKIN glow;
    glow.Reset();
    // Only this one piece of the skin is given an image, so the glow appears as a single quad.
    glow.anPieces[4] = 60;
    glow.nValid = 1;
    auto* window = new CRecordingElement(kTaskClassWindow, 0x40077);
    root->AddChild(window);
    window->AddStyle(UI_STYLE_TOP_LEVEL);
    window->SetSize(CUIPoint(300, 100));
    CUISlider* slider = MakeSlider();
    // MakeSlider puts the slider under the root. It has to move into the window for the window's
    // opacity to reach it.
    root->RemoveChild(slider);
    window->AddChild(slider);
    slider->SetThumbImage(uitest::MakeImage(8, 0, 10, 16));
    slider->SetFrameSkin(glow);
    CUIElement::SetFocus(slider, false);
    ASSERT_EQ(CUIElement::GetFocus(), slider);
    // The pulse is shared global state, so it is saved here and put back at the end for the tests
    // that follow.
    const CUIAlphaPulse saved = g_UIHighlightPulse;
    const struct {
        float step;  // of a pulse falling from 255 to 0 in 2.55 s
        float opacity;
    } cases[] = {{1.55f, 1.0f}, {0.55f, 1.0f}, {0.55f, 0.5f}};
    // The pulse falls by 100 per second, so the steps leave about 100, 200 and 200. Opacity 0.5
    // halves the last to about 100, the same alpha as in the first case but reached through the
    // window.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opacity);
        // Starting a new pulse for each case keeps the steps from adding up.
        g_UIHighlightPulse = CUIAlphaPulse(255, 0, 2.55f, 0);
        const uint8_t pulse = g_UIHighlightPulse.Step(c.step);
        window->SetOpacity(c.opacity);
        scope.recorder.quads.clear();
        slider->Draw();
        // The glow is the quad 2 pixels outside the 10 x 16 thumb.
        int glows = 0;
        for (const S_UI_QUAD& q : scope.recorder.quads) {
            // Two pixels on each side make the 10 x 16 thumb a glow of 14 x 20. Quads of other
            // sizes, such as the thumb itself, are passed over.
            if (q.fRight - q.fLeft != 14.0f || q.fBottom - q.fTop != 20.0f)
                continue;
            ++glows;
            EXPECT_EQ(q.aColours[0].a, static_cast<uint8_t>(pulse * c.opacity + 0.5f));
            EXPECT_EQ(q.aColours[0].r, 255);
        }
        // Without this count the test would pass even if no quad matched and no colour was
        // checked.
        EXPECT_EQ(glows, 1);
    }
    g_UIHighlightPulse = saved;
    // The focus is shared by all elements, so it is released before the next test.
    CUIElement::KillFocus();
}

} // namespace

}  // namespace CALYXO_TEST_FILE
