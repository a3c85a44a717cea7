// The drop-down combo box: opening only with entries, the first entry chosen, list heights,
// cancelling by Escape or by the display button, opening above near the bottom and entry ids.
#include "Client/UI/Controls/UIComboBox.h"
#include "Client/UI/Input/UIInput.h"
#include "Client/UI/Controls/UITextButton.h"
#include "Client/UI/Lists/UITextList.h"
#include "UIControlTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace CALYXO_TEST_FILE {

namespace {

class UIComboBoxTest : public UIControlTestBase {
protected:
    CUIComboBox* MakeCombo(int entries, float y = 100.0f)
    {
        auto* combo = new CUIComboBox();
        root->AddChild(combo);
        EXPECT_TRUE(combo->Create());
        combo->SetPosition(CUIPoint(50, y));
        combo->SetSize(CUIPoint(120, 24));
        combo->SetListener(listener);
        // The command is set before any entry is added, because adding the first one already
        // chooses it and sends this notice.
        combo->SetNotifyCommand(CUIComboBox::kNotifyChoice, 0x701);
        combo->Show();
        // Entry ids start at 10, which keeps them apart from the row indices.
        for (int i = 0; i < entries; ++i)
            combo->AddItem((L"entry " + std::to_wstring(i)).c_str(), 10 + i);
        return combo;
    }
    static void ClickButton(CUIComboBox* combo)
    {
        // Hands the combo box the click message directly, so neither the display button's own
        // mouse handling nor the focus change of a real press takes part.
        S_TASK_MESSAGE msg(combo->GetClassCode(), combo->GetId(), TASK_KIND_DATA, CUIComboBox::kButtonClick);
        combo->HandleMessage(msg);
    }
    static void Key(CUIElement* target, int action)
    {
        S_UI_INPUT_EVENT ev{};
        ev.uKind = uiinput::KIND_KEY;
        // Both flags are set so the event reads as a fresh press, not a held key repeating.
        ev.uFlags = uiinput::FLAG_PRESSED | uiinput::FLAG_FIRST_PRESS;
        ev.key.abActions[action] = 1;
        target->OnKeyInput(ev);
    }
};

TEST_F(UIComboBoxTest, AnEmptyComboBoxDoesNotOpen)
{
    CUIComboBox* combo = MakeCombo(0);
    ClickButton(combo);
    EXPECT_FALSE(combo->IsOpen());
    EXPECT_EQ(combo->GetSelectedIndex(), -1);
    EXPECT_EQ(combo->GetSelectedEntryId(), -1);
}

TEST_F(UIComboBoxTest, TheFirstEntryIsChosenAndLaterOnesChangeNothing)
{
    CUIComboBox* combo = MakeCombo(3);
    EXPECT_EQ(listener->Count(0x701), 1);
    EXPECT_EQ(combo->GetSelectedIndex(), 0);
    EXPECT_EQ(combo->GetSelectedEntryId(), 10);
    EXPECT_EQ(std::wstring(combo->GetCaption()), L"entry 0");
    // An entry without text is refused with 0 and takes up no row, so the next entry lands in row
    // 3.
    EXPECT_EQ(combo->AddItem(nullptr, 5), 0);
    // An id of -100 asks for the row index as id, hence 3 for the fourth entry.
    combo->AddItem(L"free", -100);
    EXPECT_EQ(combo->GetList()->GetEntryId(3), 3);
}

TEST_F(UIComboBoxTest, TheListIsAtMostTenRowsHigh)
{
    for (int entries : {3, 15}) {
        SCOPED_TRACE(entries);
        CUIComboBox* combo = MakeCombo(entries);
        const int rows = entries < 10 ? entries : 10;
        // Each row takes 22 and the list adds 12: three entries give 78, while fifteen are capped
        // at ten rows and give 232.
        EXPECT_FLOAT_EQ(combo->GetList()->GetSize().GetPixelY(), rows * 22.0f + 12.0f);
    }
}

TEST_F(UIComboBoxTest, EscapeAfterArrowKeysRestoresTheEntryChosenBeforeOpening)
{
    CUIComboBox* combo = MakeCombo(5);
    combo->Select(1);
    // Filling the box and calling Select may already have sent notices, so later checks compare
    // with this count.
    const int choices = listener->Count(0x701);
    ClickButton(combo);
    ASSERT_TRUE(combo->IsOpen());
    EXPECT_EQ(CUIElement::GetFocus(), combo->GetList());
    // Action 40 moves down one row, so two presses go from entry 1 to entry 3. The caption follows
    // at once, although nothing has been chosen yet.
    Key(combo->GetList(), 40);
    Key(combo->GetList(), 40);
    EXPECT_EQ(std::wstring(combo->GetCaption()), L"entry 3");
    EXPECT_EQ(listener->Count(0x701), choices);  // moving is no choice
    CUIElement::SendUIEvent(combo, UI_EVENT_ESCAPE);
    EXPECT_FALSE(combo->IsOpen());
    EXPECT_EQ(combo->GetSelectedIndex(), 1);
    EXPECT_EQ(std::wstring(combo->GetCaption()), L"entry 1");
}

TEST_F(UIComboBoxTest, TheDisplayButtonClosesAnOpenListAsOnEscapeWithoutReopening)
{
    CUIComboBox* combo = MakeCombo(5);
    ClickButton(combo);
    Key(combo->GetList(), 40);
    // The press moves the focus from the list to the button, then the click arrives.
    CUIElement::SetFocus(combo->GetDisplayButton(), false);
    // This click belongs to the press that took the focus away, so it must not count as a new
    // request to open. The arrow key had moved to entry 1, and closing this way brings back entry
    // 0.
    ClickButton(combo);
    EXPECT_FALSE(combo->IsOpen());
    EXPECT_EQ(combo->GetSelectedIndex(), 0);
    ClickButton(combo);  // the next click opens again
    EXPECT_TRUE(combo->IsOpen());
}

TEST_F(UIComboBoxTest, AClickOnARowChoosesIt)
{
    CUIComboBox* combo = MakeCombo(5);
    ClickButton(combo);
    const int choices = listener->Count(0x701);
    CUITextList* list = combo->GetList();
    // The rows begin 4 below the list's top: 4 + 2 * 22 + 5 = 53 is 5 pixels into the third row,
    // index 2. The press alone chooses and closes the list.
    Mouse(list, uiinput::KIND_LEFT_DOWN, 20, 4 + 2 * 22 + 5);
    EXPECT_FALSE(combo->IsOpen());
    EXPECT_EQ(combo->GetSelectedIndex(), 2);
    EXPECT_EQ(listener->Count(0x701), choices + 1);
}

TEST_F(UIComboBoxTest, NearTheBottomOfTheScreenTheListOpensAbove)
{
    // Five rows need 5 * 22 + 12 = 122 pixels, far more than the 16 left under a 24 high box
    // placed 40 above the bottom.
    CUIComboBox* combo = MakeCombo(5, float(services.GetScreenHeight()) - 40.0f);
    ClickButton(combo);
    ASSERT_TRUE(combo->IsOpen());
    // The list's position is relative to the combo box, so minus its own height puts its lower
    // edge on the box's top. Opened downwards it starts at 24, the box's height.
    EXPECT_FLOAT_EQ(combo->GetList()->GetPosition().GetPixelY(), -combo->GetList()->GetSize().GetPixelY());
    CUIComboBox* high = MakeCombo(5, 10.0f);
    ClickButton(high);
    EXPECT_FLOAT_EQ(high->GetList()->GetPosition().GetPixelY(), 24.0f);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
