// Edit boxes and number boxes: capacity, scrolling with Home, Escape, masked copy, paste off,
// pasted byte counts, digits and ranges, caret placement by the mouse and drag selection.
#include "Client/UI/Controls/UIEditBox.h"
#include "Client/UI/Draw/UIFont.h"
#include "Client/UI/Input/UIInput.h"
#include "UIControlTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace CALYXO_TEST_FILE {

namespace {

class UIEditBoxTest : public UIControlTestBase {
protected:
    // The box joins the tree before it is created, and no test deletes the returned pointer. A
    // failed Create is reported but does not stop the test.
    template <class T = CUIEditBox>
    T* MakeBox(int capacity)
    {
        auto* box = new T();
        root->AddChild(box);
        EXPECT_TRUE(box->Create(capacity));
        box->SetPosition(CUIPoint(20, 20));
        box->SetListener(listener);
        box->SetMode(UI_EDIT_PASTE);  // the input method stays out of these tests
        box->Show();
        return box;
    }
    // Sends each character through the box's own key handler with key code 0, so typed text meets
    // the same capacity and digit checks as real input.
    static void Type(CUIEditBox* box, const wchar_t* text)
    {
        for (const wchar_t* p = text; *p != 0; ++p)
            Key(box, 0, static_cast<uint16_t>(*p));
    }
    // Every call is a fresh first press; no release or repeat is sent. Keys such as Home (120),
    // Left (123) and Delete (129) go with character 0, plain characters with key code 0.
    static void Key(CUIElement* box, int keyCode, uint16_t ch = 0, uint8_t modifiers = 0)
    {
        S_UI_INPUT_EVENT ev{};
        ev.uKind = uiinput::KIND_KEY;
        ev.uFlags = uiinput::FLAG_PRESSED | uiinput::FLAG_FIRST_PRESS;
        ev.key.uKeyCode = static_cast<uint8_t>(keyCode);
        ev.key.uChar = ch;
        ev.key.uModifiers = modifiers;
        box->OnKeyInput(ev);
    }
    void SetUp() override
    {
        UIControlTestBase::SetUp();
        ASSERT_TRUE(g_UIFont.Init());  // characters are measured with the real UI font
    }
    void TearDown() override
    {
        // The base goes first so that the font is still there while the controls are taken down.
        UIControlTestBase::TearDown();
        g_UIFont.Release();
    }
};

TEST_F(UIEditBoxTest, ABoxOfEightTakesEightCharactersAndConsumesTheNinth)
{
    CUIEditBox* box = MakeBox(8);
    // The ninth character, i, must leave both the text and the caret as they were after h.
    Type(box, L"abcdefghi");
    EXPECT_STREQ(box->GetEditText(), L"abcdefgh");
    EXPECT_EQ(box->GetBuffer().GetCaret(), 8);
}

TEST_F(UIEditBoxTest, HomeScrollsBackOneVisibleWidthPerUpdateNeverAboveZero)
{
    CUIEditBox* box = MakeBox(40);
    box->SetSize(CUIPoint(60, 22));
    Type(box, L"abcdefghijklmnopqrstuvwxyz0123");
    box->UpdateCaret();
    // Scroll is zero or negative; below -60 means more than one width of the 60 wide box is hidden
    // on the left.
    EXPECT_LT(box->GetScroll(), -60.0f);
    Key(box, 120);  // Home
    EXPECT_EQ(box->GetBuffer().GetCaret(), 0);
    float previous = box->GetScroll();
    // Home moves only the caret, and the scroll follows in UpdateCaret. The limit of 20 rounds
    // ends the test even if the scroll never gets back to zero.
    for (int i = 0; i < 20 && box->GetScroll() < 0.0f; ++i) {
        box->UpdateCaret();
        EXPECT_GE(box->GetScroll(), previous);
        previous = box->GetScroll();
    }
    // An exact comparison: a step that overshot would leave the loop with a positive scroll and
    // fail here.
    EXPECT_EQ(box->GetScroll(), 0.0f);
}

TEST_F(UIEditBoxTest, EscapeRestoresTheSavedTextThenFiresNotificationFour)
{
    CUIEditBox* box = MakeBox(8);
    box->SetNotifyCommand(4, 0x804);
    box->SetEditText(L"abc");
    // Gaining focus has to come after SetEditText and before the typing, since abc is the text
    // that Escape must bring back.
    CUIElement::SendUIEvent(box, UI_EVENT_FOCUS_GAINED);
    Type(box, L"xy");
    CUIElement::SendUIEvent(box, UI_EVENT_ESCAPE);
    EXPECT_STREQ(box->GetEditText(), L"abc");
    EXPECT_EQ(listener->Count(0x804), 0);
    // The first Escape only undid the typing and sent no command; with the text already restored,
    // the second one sends 0x804.
    CUIElement::SendUIEvent(box, UI_EVENT_ESCAPE);
    EXPECT_EQ(listener->Count(0x804), 1);
}

TEST_F(UIEditBoxTest, AMaskedBoxCopiesNothingAndPasteNeedsItsMode)
{
    CUIEditBox* box = MakeBox(8);
    box->SetEditText(L"secret");
    box->SetControlStateBits(UI_LABEL_PASSWORD, true);
    Key(box, 120, 0, 0x02);  // Shift+Home selects
    // Proves that there is something to copy, so the refusal below comes from the mask and not
    // from an empty selection.
    EXPECT_TRUE(box->GetBuffer().HasSelection());
    EXPECT_FALSE(box->CopySelection(false));
    // MakeBox had switched pasting on; mode 0 takes it away again.
    box->SetMode(0);
    EXPECT_EQ(box->Paste(), 0);
}

TEST_F(UIEditBoxTest, PastedBytesAreTakenAsWholeUnitsWithinTheLimit)
{
    CUIEditBox* box = MakeBox(20);
    const uint8_t odd[5] = {'a', 0, 'b', 0, 'c'};
    // Two bytes make one character, low byte first: five bytes give a and b, and the single byte
    // left over is dropped.
    EXPECT_EQ(box->InsertPastedBytes(odd, sizeof odd), 2);
    EXPECT_STREQ(box->GetEditText(), L"ab");
    std::vector<uint8_t> large(4000, 0);
    for (size_t i = 0; i < large.size(); i += 2)
        large[i] = 'z';
    // The 4000 bytes hold 2000 characters, of which 1024 / 2 = 512 are taken. The result counts
    // those, not the 20 that fit into the box.
    EXPECT_EQ(box->InsertPastedBytes(large.data(), large.size()), 512);  // 1024 bytes at most
    EXPECT_EQ(box->GetBuffer().GetLength(), 20);
}

TEST_F(UIEditBoxTest, ANumberBoxTakesDigitsWithinItsRange)
{
    auto* box = new CUINumberEditBox();
    root->AddChild(box);
    // Made by hand because MakeBox calls Create; here the digit count sets the limit, three digits
    // giving 999.
    ASSERT_TRUE(box->CreateNumber(3));
    box->SetListener(listener);
    EXPECT_EQ(box->GetMaximum(), 999);
    EXPECT_STREQ(box->GetEditText(), L"0");
    Key(box, 0, L'a');
    EXPECT_STREQ(box->GetEditText(), L"0");
    Key(box, 0, L'7');
    // The digit replaces the lone 0 instead of following it.
    EXPECT_STREQ(box->GetEditText(), L"7");
    Key(box, 129);  // Delete clears the whole text, which reads 0
    EXPECT_STREQ(box->GetEditText(), L"0");
    // Raising the minimum above the current 0 lifts the value to 5 at once.
    box->SetRange(5, 999);
    EXPECT_STREQ(box->GetEditText(), L"5");
    Key(box, 129);
    // While being edited the value may fall below the minimum; the text turns red, and losing the
    // focus brings back 5.
    EXPECT_EQ(box->GetTextColour().ToArgb(), 0xFFFF0000u);
    CUIElement::SendUIEvent(box, UI_EVENT_FOCUS_LOST);
    EXPECT_STREQ(box->GetEditText(), L"5");
    // 3 lies below the minimum of 5, so the maximum stays 999, while 100 is accepted.
    box->SetMaxInt(3);
    EXPECT_EQ(box->GetMaximum(), 999);
    box->SetMaxInt(100);
    EXPECT_EQ(box->GetMaximum(), 100);
    // A click anywhere puts the caret at the end.
    Mouse(box, uiinput::KIND_LEFT_DOWN, 10, 5);
    EXPECT_EQ(box->GetBuffer().GetCaret(), box->GetBuffer().GetLength());
    Mouse(box, uiinput::KIND_LEFT_UP, 10, 5);
}

TEST_F(UIEditBoxTest, DraggingSelectsAndLeftThenGoesToTheSelectionsLeftEnd)
{
    CUIEditBox* box = MakeBox(20);
    box->SetEditText(L"aaaaaaaa");  // equal widths, so positions are easy to aim at
    const float w = g_UIFont.GetTextWidthN(box->GetTextSize(), L"a", 1, 0);
    // Aiming starts from the text inset. Half a width is added to the whole ones to stay clear of
    // the borders between characters: 1.5 widths land in the second a and give position 1, 5.5
    // give position 5.
    const float x0 = box->GetTextInset().GetPixelX();
    Mouse(box, uiinput::KIND_LEFT_DOWN, x0 + 1.5f * w, 8);
    Mouse(box, uiinput::KIND_MOVE, x0 + 5.5f * w, 8);
    Mouse(box, uiinput::KIND_LEFT_UP, x0 + 5.5f * w, 8);
    ASSERT_TRUE(box->GetBuffer().HasSelection());
    EXPECT_EQ(box->GetBuffer().GetAnchor(), 1);
    EXPECT_EQ(box->GetBuffer().GetCaret(), 5);
    // With a selection from 1 to 5, Left drops it and goes to 1, not one step back from the caret
    // to 4.
    Key(box, 123);  // Left
    EXPECT_FALSE(box->GetBuffer().HasSelection());
    EXPECT_EQ(box->GetBuffer().GetCaret(), 1);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
