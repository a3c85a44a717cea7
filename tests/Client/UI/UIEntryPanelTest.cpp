// Entry panels and the entry stack: the order of the parts, the gaps after leading parts, the
// progress against a goal, which panels a stack shows and how high it stacks them.
#include "Client/Data/TextTables.h"
#include "Client/UI/Controls/UIEntryPanel.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UINumberLabel.h"
#include "Client/UI/Controls/UITextView.h"
#include "UIControlTestSupport.h"

#include <gtest/gtest.h>

namespace CALYXO_TEST_FILE {

namespace {

class UIEntryPanelTest : public UIControlTestBase {
protected:
    // A panel whose parts are 10, 12, 30, 40, 20, 24 and 16 pixels wide and 20 high (the
    // description 30 high).
    CUIEntryPanel* MakePanel(CUIElement* parent = nullptr)
    {
        auto* panel = Add(new CUIEntryPanel(), 0, 0, 10, 10, parent);
        // The child is added before it is sized. The helper returns the base control type, hence
        // the casts for the labels and the text view.
        auto part = [&](CUIControl* c, float w, float h) {
            panel->AddChild(c);
            c->SetSize(CUIPoint(w, h));
            return c;
        };
        auto* lead0 = part(new CUIControl(), 10, 20);
        auto* lead1 = part(new CUIControl(), 12, 20);
        auto* title = static_cast<CUILabel*>(part(new CUILabel(), 30, 20));
        auto* desc = static_cast<CUITextView*>(part(new CUITextView(), 40, 30));
        auto* state = static_cast<CUILabel*>(part(new CUILabel(), 20, 20));
        auto* progress = static_cast<CUINumberLabel*>(part(new CUINumberLabel(), 24, 20));
        auto* number = static_cast<CUINumberLabel*>(part(new CUINumberLabel(), 16, 20));
        // The position in this call is not the kind number used with SetIds: the number label is
        // the seventh argument here, yet the tests select it as kind 5.
        panel->SetParts(lead0, lead1, title, desc, state, progress, number);
        return panel;
    }
};

TEST_F(UIEntryPanelTest, TwoKindsGiveDescriptionAndNumberWithOneGap)
{
    CUIEntryPanel* panel = MakePanel();
    const int32_t kinds[] = {3, 5};
    panel->SetIds(2, kinds);
    // Places beyond the two that were set read -1, which marks them as unused.
    const int32_t expected[] = {3, 5, -1, -1, -1, -1};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(panel->GetPlace(i), expected[i]) << i;
    panel->Layout();
    EXPECT_FLOAT_EQ(panel->GetSize().GetPixelX(), 40 + 8 + 16);
    // The height follows the tallest part shown: the description's 30 wins over the number's 20.
    EXPECT_FLOAT_EQ(panel->GetSize().GetPixelY(), 30);
    const int32_t six[] = {0, 1, 2, 3, 4, 5};
    // A count of six is not stored like a shorter one: each place reads 0 afterwards, although the
    // array runs from 0 to 5.
    panel->SetIds(6, six);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(panel->GetPlace(i), 0) << i;
}

TEST_F(UIEntryPanelTest, GapsAreFourOnceALeadingPartWasPlaced)
{
    CUIEntryPanel* panel = MakePanel();
    // Title, description, leading part 0, number: the gap 8, then 4 from the leading part on.
    const int32_t kinds[] = {2, 3, 0, 5};
    panel->SetIds(4, kinds);
    panel->Layout();
    // Adds up to 112. The 8 stands only between title and description; both gaps that touch the
    // leading part are 4, including the one after it.
    EXPECT_FLOAT_EQ(panel->GetSize().GetPixelX(), 30 + 8 + 40 + 4 + 10 + 4 + 16);
    EXPECT_FLOAT_EQ(panel->GetTitle()->GetPosition().GetPixelX(), 0.0f);
}

TEST_F(UIEntryPanelTest, ProgressReachingTheGoalUsesTheDoneStyle)
{
    CUIEntryPanel* panel = MakePanel();
    panel->SetGoal(10);
    // One below the goal keeps style 1 and the white colour. The next call sets exactly 10, which
    // shows that equality already counts as reached.
    panel->SetProgress(9);
    EXPECT_EQ(panel->GetStyle(), 1);
    EXPECT_EQ(panel->GetProgress()->GetControlColour().ToArgb(), 0xFFFFFFFFu);
    panel->SetProgress(10);
    EXPECT_EQ(panel->GetStyle(), 2);
    EXPECT_EQ(panel->GetProgress()->GetControlColour().ToArgb(), CUIEntryPanel::kDoneColour);
    EXPECT_EQ(panel->GetKind4Selector(), 0);
}

TEST_F(UIEntryPanelTest, AStackShowsTheFirstPanelsAndStacksThemWithGaps)
{
    auto* stack = Add(new CUIEntryStack(), 0, 0, 10, 10);
    CUIEntryPanel* panels[3];
    const float heights[] = {20, 30, 20};
    const int32_t kinds[] = {2};
    for (int i = 0; i < 3; ++i) {
        panels[i] = MakePanel(stack);
        panels[i]->SetIds(1, kinds);
        // Only the title is shown, so its height becomes the panel's height. The differing heights
        // of 20, 30 and 20 make a wrong sum in the stack visible.
        panels[i]->GetTitle()->SetSize(CUIPoint(30, heights[i]));
    }
    stack->SetPanels(panels, 3);
    stack->SetMargin(CUIPoint(5, 5));
    // Asking for four of three panels is not cut down to three: the shown count is 0.
    stack->ShowFirst(4);
    EXPECT_EQ(stack->GetShownCount(), 0u);
    stack->ShowFirst(0);
    for (CUIEntryPanel* p : panels)
        EXPECT_TRUE(p->IsOwnHidden());
    stack->ShowFirst(3);
    stack->Layout();
    // Margin 5, panels 20, 30 and 20 with two gaps of 4, and margin 5 again: 5 + 20 + 4 + 30 + 4 +
    // 20 + 5 = 88. The width is the 30 of the title plus both side margins.
    EXPECT_FLOAT_EQ(stack->GetSize().GetPixelY(), 88.0f);
    EXPECT_FLOAT_EQ(stack->GetSize().GetPixelX(), 30 + 10);
    EXPECT_FLOAT_EQ(panels[2]->GetPosition().GetPixelY(), 5 + 20 + 4 + 30 + 4);
    // Valid indices are 0 to 2, so index 3 gives null.
    EXPECT_EQ(stack->GetEntry(3), nullptr);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
