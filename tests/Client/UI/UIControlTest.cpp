// The control base: the control-id pool, mouse handed to the parent, and the alpha pulse.
#include "Client/UI/Controls/UIAlphaPulse.h"
#include "Client/UI/UIControl.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UITextButton.h"
#include "UIControlTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

class UIControlTest : public UIControlTestBase {};

TEST_F(UIControlTest, IdsAreHandedOutLowestFirstAndReusedAfterDestroy)
{
    CUIControl* a = Add(new CUIControl(), 0, 0, 1, 1);
    CUIControl* b = Add(new CUIControl(), 0, 0, 1, 1);
    EXPECT_EQ(a->GetClassCode(), kTaskClassControl);
    // SetUp resets the id pool, so the numbering starts at 0x12001 in each test.
    EXPECT_EQ(a->GetId(), 0x12001);
    EXPECT_EQ(b->GetId(), 0x12002);
    a->Destroy();
    EXPECT_FALSE(CUIControl::IsIdInUse(0x12001));
    CUIControl* c = Add(new CUIControl(), 0, 0, 1, 1);
    EXPECT_EQ(c->GetId(), 0x12001);

    // Thirty-two ids in use and the fifth freed: the fifth comes back next.
    std::vector<CUIControl*> many;
    // AllocateId reports the lowest free id without taking it; creating a control is what marks it
    // used. The loop therefore ends once 0x12001..0x12020, thirty-two ids, are all in use.
    while (CUIControl::AllocateId() <= 0x12020)
        many.push_back(Add(new CUIControl(), 0, 0, 1, 1));
    CUIControl* fifth = nullptr;
    for (CUIControl* p : many)
        if (p->GetId() == 0x12005)
            fifth = p;
    ASSERT_NE(fifth, nullptr);
    fifth->Destroy();
    EXPECT_EQ(Add(new CUIControl(), 0, 0, 1, 1)->GetId(), 0x12005);
    // With the gap at 0x12005 filled again, the next free id follows the whole block.
    EXPECT_EQ(CUIControl::AllocateId(), 0x12021u);
}

TEST_F(UIControlTest, ExhaustedPoolGivesIdZeroAndDestroyingItFreesNothing)
{
    // Marks the whole range by hand, which fills the pool without creating 31999 controls.
    for (uint32_t id = 0x12001; id <= 0x19CFF; ++id)
        CUIControl::MarkIdUsed(id);
    // One past the last id, 0x19D00, is the sign that the pool is full. It is not a usable id, so
    // the control made next gets 0 and 0x19D00 stays unmarked.
    EXPECT_EQ(CUIControl::AllocateId(), 0x19D00u);
    CUIControl* late = Add(new CUIControl(), 0, 0, 1, 1);
    EXPECT_EQ(late->GetId(), 0);
    EXPECT_FALSE(CUIControl::IsIdInUse(0x19D00));
    // Destroying a control with id 0 must leave the map alone; both ends of the range are checked
    // for that.
    late->Destroy();
    EXPECT_TRUE(CUIControl::IsIdInUse(0x12001));
    EXPECT_TRUE(CUIControl::IsIdInUse(0x19CFF));
    EXPECT_EQ(CUIControl::AllocateId(), 0x19D00u);

    // The single gap in a full pool must be found, wherever it lies.
    CUIControl::FreeId(0x15000);
    EXPECT_EQ(Add(new CUIControl(), 0, 0, 1, 1)->GetId(), 0x15000);
}

TEST_F(UIControlTest, ControlDeletedWithoutDestroyGivesItsIdBack)
{
    CUIControl* p = new CUIControl();
    EXPECT_TRUE(CUIControl::IsIdInUse(0x12001));
    // The id is given back by the destructor as well, so skipping Destroy does not leak it.
    delete p;
    EXPECT_FALSE(CUIControl::IsIdInUse(0x12001));
}

TEST_F(UIControlTest, ParentMouseStyleHandsTheEventToTheParent)
{
    CUITextButton* button = Add(new CUITextButton(), 10, 10, 100, 30);
    button->SetNotifyCommand(UI_BUTTON_NOTIFY_LEFT_PRESS, 0x10701);
    // Both labels are children of the button and cover the same area; they differ in the style
    // alone, so any difference in the result comes from it.
    CUILabel* passing = Add(new CUILabel(), 0, 0, 50, 20, button);
    CUILabel* plain = Add(new CUILabel(), 0, 0, 50, 20, button);
    passing->AddStyle(UI_STYLE_PARENT_MOUSE);

    S_UI_INPUT_EVENT ev{};
    ev.uKind = uiinput::KIND_LEFT_DOWN;
    EXPECT_EQ(plain->OnMouse(ev, CUIPoint(5, 5), 1), 0);
    EXPECT_EQ(listener->Count(0x10701), 0);
    EXPECT_EQ(passing->OnMouse(ev, CUIPoint(5, 5), 1), 1); // the button's result
    EXPECT_EQ(listener->Count(0x10701), 1);
}

TEST_F(UIControlTest, SetCheckedFiresSevenOrEight)
{
    CUITextButton* box = Add(new CUITextButton(), 0, 0, 10, 10);
    // Slots 7 and 8 carry the checked and unchecked notices, and exactly one is sent per change.
    box->SetNotifyCommand(7, 0x10707);
    box->SetNotifyCommand(8, 0x10708);
    box->SetChecked(true);
    EXPECT_TRUE(box->IsChecked());
    box->SetChecked(false);
    EXPECT_FALSE(box->IsChecked());
    ASSERT_EQ(listener->events.size(), 2u);
    EXPECT_EQ(listener->events[0].nSubId, 0x10707);
    EXPECT_EQ(listener->events[1].nSubId, 0x10708);
}

TEST(UIAlphaPulseTest, LoopingPulseTurnsAtTheTargetAndFallsFasterThanItRises)
{
    CUIAlphaPulse pulse(64, 200, 1.0f, 1);
    const float dt = 1.0f / 60.0f;
    // It starts at 255: the first step is past the target, so it turns there.
    EXPECT_EQ(pulse.Step(dt), 200);
    EXPECT_EQ(pulse.GetFrom(), 200);
    EXPECT_EQ(pulse.GetTo(), 64);
    // The range of 136 over 60 steps is 2.27 per step, and the result is cut to a whole number.
    // Falling, 197.73 becomes 197, a loss of 3; rising from 64, 66.27 becomes 66, a gain of 2.
    EXPECT_EQ(pulse.Step(dt), 197);
    EXPECT_EQ(pulse.Step(dt), 194);
    // Falling from 200 to 64 by 3 takes about 46 steps, so the limit of 100 is reached only if the
    // pulse misses its target.
    int guard = 0;
    while (pulse.GetCurrent() != 64 && guard++ < 100)
        pulse.Step(dt);
    ASSERT_EQ(pulse.GetCurrent(), 64);
    EXPECT_EQ(pulse.Step(dt), 66);
    EXPECT_EQ(pulse.Step(dt), 68);
    // The current value 68 is 0x44 and replaces the alpha byte 0x12; the colour bytes stay as they
    // are.
    EXPECT_EQ(pulse.ApplyToColour(0x12345678u), 0x44345678u);
}

TEST(UIAlphaPulseTest, PulseWithoutLoopRestartsAtItsStart)
{
    CUIAlphaPulse pulse(64, 200, 1.0f, 0);
    // The current value starts at 255, already past 200, so the first step goes straight to the
    // start value.
    EXPECT_EQ(pulse.Step(1.0f / 60.0f), 64);
    EXPECT_EQ(pulse.Step(1.0f / 60.0f), 66);
    // A full second adds 136 to 66, which passes 200. Without looping the ends are not swapped, so
    // the pulse jumps back to 64 instead of turning.
    EXPECT_EQ(pulse.Step(1.0f), 64); // reached 200: back to the start
    EXPECT_EQ(pulse.GetFrom(), 64);
}

TEST(UIAlphaPulseTest, DurationOfZeroOrBelowBecomesOneSecond)
{
    CUIAlphaPulse pulse(0, 255, -2.0f, 0);
    EXPECT_FLOAT_EQ(pulse.GetDuration(), 1.0f);
    pulse.Set(10, 20, 0.0f, 1);
    EXPECT_FLOAT_EQ(pulse.GetDuration(), 1.0f);
    EXPECT_EQ(pulse.GetCurrent(), 255); // Set keeps the current value
    // Reset restores the full range 0..255 and turns looping off, undoing the 10, 20 and 1 given
    // to Set.
    pulse.Reset();
    EXPECT_EQ(pulse.GetFrom(), 0);
    EXPECT_EQ(pulse.GetTo(), 255);
    EXPECT_EQ(pulse.GetLoop(), 0u);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
