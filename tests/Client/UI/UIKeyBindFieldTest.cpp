// The key-bind field: which keys are valid in each key set, a capture ended by one key press,
// the reports for refused keys, conflicts and accepted keys, reserved keys and a cleared field.
#include "Client/Data/TextTables.h"
#include "Client/UI/Input/KeyBindings.h"
#include "Client/UI/Controls/UIKeyBindField.h"
#include "FakeKeyOptions.h"
#include "UIControlTestSupport.h"
#include "tools/DataWriters/Tables/TextTableWriter.h"

#include <gtest/gtest.h>

#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

// Internal key codes as the bindings store them, not virtual-key codes.
constexpr int kLetterA = 30;
constexpr int kF5 = 63;
constexpr int kNumpad7 = 71;
constexpr int kShift = 42;
constexpr int kEscape = 1;

// Adds bindings with a scripted option source, and a small text table for key names, to the common
// control fixture.
class UIKeyBindFieldTest : public UIControlTestBase {
protected:
    void SetUp() override
    {
        UIControlTestBase::SetUp();
        bindings.SetOptionSource(&options);
        bindings.LoadDefaults();
        // The table must reach past the entries used here: 274 is shown by a cleared field and 275
        // is the name of key code 2.
        std::vector<std::u16string> texts(300, u"");
        texts[274] = u"(none)";
        texts[275] = u"Key2";
        tools::TextTableSpec spec = tools::MakeTextTableSpec(1, texts);
        spec.entries[273].param = 145;
        ASSERT_TRUE(LoadTextTableImage(1, tools::WriteTextTable(spec)));
    }
    void TearDown() override
    {
        // The text table is global, so it is unloaded to keep these texts out of other tests.
        UnloadTextTable1();
        UIControlTestBase::TearDown();
    }
    // Makes a visible field for one action. Notifications 1 to 7 become the commands 0x7301 to
    // 0x7307, which is how Notified finds them by number.
    CUIKeyBindField* MakeField(int action = 20, int bare = 0)
    {
        auto* field = Add(new CUIKeyBindField(), 10, 10, 80, 20);
        field->SetBindings(&bindings);
        field->SetBinding(0, 1, action);
        field->SetBareKeys(bare);
        for (int n = 1; n <= 7; ++n)
            field->SetNotifyCommand(n, 0x7300 + n);
        field->Show();
        return field;
    }
    // Calls the field's key handler directly, past the queue and the focus, so a test can press a
    // key on a field that is not capturing.
    static void Press(CUIElement* target, int code, int mods)
    {
        S_UI_INPUT_EVENT ev{};
        ev.uKind = uiinput::KIND_KEY;
        ev.uFlags = uiinput::FLAG_PRESSED | uiinput::FLAG_FIRST_PRESS;
        ev.key.uKeyCode = static_cast<uint8_t>(code);
        ev.key.uModifiers = static_cast<uint8_t>(mods);
        target->OnKeyInput(ev);
    }
    int Notified(int n) const { return listener->Count(0x7300 + n); }

    CFakeKeyOptions options;
    CKeyBindings bindings;
};

// In key set 1 a letter needs a modifier, while F5 and the numpad stand alone until the numpad
// option takes the latter away. Code 0 is refused. Options change between the cases on one field,
// so SetKey must read them each time.
TEST_F(UIKeyBindFieldTest, ValidityFollowsTheKeySetAndTheNumpadOption)
{
    struct S_CASE {
        uint8_t keySet, numpad;
        int code, mods;
        bool valid;
    };
    const S_CASE cases[] = {
        {0, 0, kLetterA, 0, true},  {0, 0, kLetterA, 1, true},  {0, 0, 0, 0, false},
        {1, 0, kF5, 0, true},       {1, 0, kLetterA, 0, false}, {1, 0, kLetterA, 1, true},
        {1, 0, kNumpad7, 0, true},  {1, 1, kNumpad7, 0, false},
    };
    CUIKeyBindField* field = MakeField();
    for (const S_CASE& c : cases) {
        SCOPED_TRACE(c.code * 100 + c.keySet * 10 + c.numpad);
        options.keySet = c.keySet;
        options.numpad = c.numpad;
        EXPECT_EQ(field->SetKey(c.code, c.mods), c.valid);
        // State 0 shows a valid key and 2 an invalid one.
        EXPECT_EQ(field->GetDisplayState(), c.valid ? 0 : 2);
    }
}

TEST_F(UIKeyBindFieldTest, ThePressOfTheShownKeyEndsTheCaptureAndReportsNothing)
{
    CUIKeyBindField* field = MakeField();
    field->SetKey(kLetterA, 0);
    CUIElement::SetFocus(field, false);
    // State 1 is the capture, which begins with the focus.
    EXPECT_EQ(field->GetDisplayState(), 1);
    Press(field, kLetterA, 0);
    EXPECT_NE(CUIElement::GetFocus(), field);
    EXPECT_EQ(field->GetDisplayState(), 0);
    // Not even the accepted notification is sent, since nothing changed.
    for (int n = 1; n <= 7; ++n)
        EXPECT_EQ(Notified(n), 0) << n;
}

TEST_F(UIKeyBindFieldTest, AFreeKeyIsWrittenAsAPendingKey)
{
    CUIKeyBindField* field = MakeField(20);
    CUIElement::SetFocus(field, false);
    Press(field, kF5, keys::KEYMOD_CTRL | keys::KEYMOD_ALT);
    EXPECT_EQ(Notified(CUIKeyBindField::kNotifyAccepted), 1);
    const S_KEY_EDIT& edit = bindings.GetEditRecord(0, 20);
    // Code and modifiers are packed into one key value in the edit record, so both must match.
    EXPECT_EQ(keys::WordKey1(edit.uKeyWord), keys::MakeKey(kF5, keys::KEYMOD_CTRL | keys::KEYMOD_ALT));
    EXPECT_EQ(field->GetKeyCode(), kF5);
}

TEST_F(UIKeyBindFieldTest, AKeyOfAnotherActionIsReportedAsAConflict)
{
    CUIKeyBindField* field = MakeField(20);
    // Gives the combination to action 21 first, as its key 1, the pair the conflict report must
    // name.
    bindings.SetPendingKey(0, 1, 21, kF5, keys::KEYMOD_CTRL);
    Press(field, kF5, keys::KEYMOD_CTRL);
    EXPECT_EQ(Notified(CUIKeyBindField::kNotifyConflict), 1);
    EXPECT_EQ(field->GetConflictAction(), 21);
    EXPECT_EQ(field->GetConflictWhich(), 1);
    // A conflict changes nothing yet. The field takes the key only when ApplyConflictKey is
    // called, which leaves the decision to the listener.
    EXPECT_NE(field->GetKeyCode(), kF5);
    field->ApplyConflictKey();
    EXPECT_EQ(field->GetKeyCode(), kF5);
}

TEST_F(UIKeyBindFieldTest, ShiftWithABareKeyFieldIsRefusedAndStoresNothing)
{
    CUIKeyBindField* field = MakeField(20, 1);
    field->SetKey(kLetterA, 0);
    Press(field, kF5, keys::KEYMOD_SHIFT);
    EXPECT_EQ(Notified(CUIKeyBindField::kNotifyBareWithModifiers), 1);
    // The refused code and modifiers travel with the notification, because the field itself keeps
    // its old key.
    EXPECT_EQ(listener->Last(0x7303)->anParam[0], kF5);
    EXPECT_EQ(listener->Last(0x7303)->anParam[1], keys::KEYMOD_SHIFT);
    EXPECT_EQ(field->GetKeyCode(), kLetterA);
}

TEST_F(UIKeyBindFieldTest, AModifierAloneKeepsCapturing)
{
    CUIKeyBindField* field = MakeField();
    CUIElement::SetFocus(field, false);
    Press(field, kShift, keys::KEYMOD_SHIFT);
    // A modifier may be the start of a combination, so the focus stays and the field waits for the
    // main key.
    EXPECT_EQ(CUIElement::GetFocus(), field);
}

TEST_F(UIKeyBindFieldTest, AReservedKeyDisablesTheField)
{
    CUIKeyBindField* field = MakeField();
    field->SetKey(kEscape, 0);
    EXPECT_TRUE(field->GetStateWord() & UI_WORD_DISABLED);
}

TEST_F(UIKeyBindFieldTest, AClearedFieldShowsNoKeyAndIsInvalid)
{
    CUIKeyBindField* field = MakeField();
    field->SetKey(2, 0);
    EXPECT_STREQ(field->GetText(), L"Key2");
    // Stores a pending key first, so that ClearKey has something to erase in the edit record.
    bindings.SetPendingKey(0, 1, 20, kF5, keys::KEYMOD_CTRL);
    field->ClearKey();
    EXPECT_EQ(keys::WordKey1(bindings.GetEditRecord(0, 20).uKeyWord), 0);
    // 255 stands for no key in the field, while the edit record holds 0.
    EXPECT_EQ(field->GetKeyCode(), 255);
    EXPECT_STREQ(field->GetText(), L"(none)");
    EXPECT_FALSE(field->IsValid());
    EXPECT_EQ(field->GetDisplayState(), 2);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
