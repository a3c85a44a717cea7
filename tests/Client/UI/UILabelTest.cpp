// Labels and number labels: text ownership, alignment, fitting, password, number formats with
// units from text table 1, pairs and the value message.
#include "Client/Data/TextTables.h"
#include "Client/UI/Draw/UIFont.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UINumberLabel.h"
#include "UIControlTestSupport.h"
#include "tools/DataWriters/Tables/TextTableWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

// Checks what labels hold, show and measure, and how number labels turn values into text. The
// plain label tests compare text pointers as well as contents, because a label either owns its
// text or refers to the caller's. The number label tests rely on text table 1, which their fixture
// loads before each test and unloads afterwards, since units and pair patterns come from it.
// Values go in by direct setters or by messages, and the listener counts the notifications that
// follow.
class UILabelTest : public UIControlTestBase {};

TEST_F(UILabelTest, DefaultsAreAnEmptyWhiteFourteenPixelLabel)
{
    CUILabel* label = Add(new CUILabel(), 0, 0, 10, 10);
    EXPECT_EQ(label->GetTypeCode(), UI_CONTROL_LABEL);
    EXPECT_EQ(label->GetControlState(), UI_LABEL_NOT_OWNED);
    EXPECT_STREQ(label->GetText(), L"");
    EXPECT_FLOAT_EQ(label->GetTextSize(), 14.0f);
    EXPECT_EQ(label->GetTextColour().ToArgb(), 0xFFFFFFFFu);
    EXPECT_EQ(label->GetMaxLength(), -1);
    S_TASK_MESSAGE msg;
    label->GetValue(msg);
    // The message carries a pointer to the text in its first word, in both directions.
    EXPECT_STREQ(reinterpret_cast<const wchar_t*>(msg.anParam[0]), L"");
    msg.anParam[0] = reinterpret_cast<TaskPayloadWord>(L"set");
    label->SetValue(msg);
    EXPECT_STREQ(label->GetText(), L"set");
}

TEST_F(UILabelTest, EqualTextKeepsTheOwnedBufferButAReferenceIsAlwaysReplaced)
{
    CUILabel* label = Add(new CUILabel(), 0, 0, 10, 10);
    label->SetText(L"abc");
    // The address is kept to tell an untouched buffer from a new one with the same contents.
    const wchar_t* owned = label->GetText();
    EXPECT_TRUE(label->HasOwnText());
    label->SetText(L"abc");
    EXPECT_EQ(label->GetText(), owned);
    // Null is ignored and does not clear the text; ClearText does that.
    label->SetText(nullptr);
    EXPECT_STREQ(label->GetText(), L"abc");

    // Static, because the label keeps only the pointer and the array has to outlive that use.
    static const wchar_t kShared[] = L"abc";
    label->SetTextRef(kShared);
    EXPECT_EQ(label->GetText(), kShared);
    EXPECT_FALSE(label->HasOwnText());
    label->SetText(L"abc"); // a referenced text is never compared
    EXPECT_NE(label->GetText(), kShared);
    EXPECT_TRUE(label->HasOwnText());

    // While the lock bit is set, both setters leave the text and its ownership as they were.
    label->SetControlStateBits(UI_LABEL_LOCKED, true);
    label->SetText(L"new");
    label->SetTextRef(kShared);
    EXPECT_STREQ(label->GetText(), L"abc");
    EXPECT_TRUE(label->HasOwnText());

    label->SetControlStateBits(UI_LABEL_LOCKED, false);
    label->ClearText();
    // A cleared label still returns a readable empty string, not null.
    EXPECT_STREQ(label->GetText(), L"");
    EXPECT_FALSE(label->HasOwnText());
}

TEST_F(UILabelTest, TextIsPlacedByTheAlignmentBits)
{
    struct S_CASE {
        uint16_t bits;
        float x, y;
    };
    // A 100 x 20 label, text 30 wide at size 14.
    const S_CASE cases[] = {
        {0, 0, 0},
        {UI_LABEL_CENTRE_X, 35, 0},
        {UI_LABEL_RIGHT, 70, 0},
        {UI_LABEL_CENTRE_X | UI_LABEL_RIGHT, 35, 0}, // right is tested only without centring
        {UI_LABEL_CENTRE_Y, 0, 3},
        {UI_LABEL_RIGHT | UI_LABEL_CENTRE_Y, 70, 3},
    };
    CUILabel* label = Add(new CUILabel(), 5, 5, 100, 20);
    for (const S_CASE& c : cases) {
        // SetControlState replaces the whole word, so no bit of the previous case is left over;
        // SetControlStateBits would change only the bits named.
        label->SetControlState(c.bits);
        const CUIPoint offset = label->GetTextOffset(30.0f);
        EXPECT_FLOAT_EQ(offset.x, c.x) << "bits " << c.bits;
        EXPECT_FLOAT_EQ(offset.y, c.y) << "bits " << c.bits;
    }
}

TEST_F(UILabelTest, FitToTextAndMaxCharsSizeTheLabel)
{
    // Widths come from the global font, so it must be ready before the label is fitted, and it is
    // released at the end of the test.
    ASSERT_TRUE(g_UIFont.Init());
    CUILabel* label = Add(new CUILabel(), 0, 0, 10, 10);
    label->SetText(L"Hello");
    label->FitToText();
    const float expected = g_UIFont.GetTextWidth(14.0f, L"Hello", 0);
    // Without this check, a font that measured everything as 0 would pass the comparison below.
    EXPECT_GT(expected, 0.0f);
    EXPECT_FLOAT_EQ(label->GetSize().x, expected);
    EXPECT_FLOAT_EQ(label->GetSize().y, 14.0f);
    label->ClearText();
    label->FitToText();
    EXPECT_FLOAT_EQ(label->GetSize().x, 0.0f);

    label->SetTextSize(12.5f);
    label->SetMaxChars(5);
    EXPECT_FLOAT_EQ(label->GetSize().x, 62.0f); // 5 x 12.5 truncated
    EXPECT_FLOAT_EQ(label->GetSize().y, 12.5f);
    EXPECT_EQ(label->GetMaxLength(), 5);
    // A limit of 0 is stored but does not resize the label, so the width stays at 62.
    label->SetMaxChars(0);
    EXPECT_FLOAT_EQ(label->GetSize().x, 62.0f);
    EXPECT_EQ(label->GetMaxLength(), 0);
    g_UIFont.Release();
}

TEST_F(UILabelTest, PasswordLabelShowsOneStarPerCharacter)
{
    CUILabel* label = Add(new CUILabel(), 0, 0, 10, 10);
    label->SetText(L"abc");
    EXPECT_EQ(label->GetShownText(), L"abc");
    label->SetControlStateBits(UI_LABEL_PASSWORD, true);
    // Only the shown text is masked; the stored text stays readable for the owner.
    EXPECT_EQ(label->GetShownText(), L"***");
    EXPECT_STREQ(label->GetText(), L"abc");
}

// Text table 1 with the unit and pair texts.
class UINumberLabelTest : public UIControlTestBase {
protected:
    void SetUp() override
    {
        // The base is set up first and torn down last, so the table exists only while the base
        // fixture does.
        UIControlTestBase::SetUp();
        std::vector<std::u16string> texts(400, u"");
        texts[269] = u" m";
        texts[294] = u"%";
        texts[295] = u" s";
        texts[389] = u" pts";
        texts[363] = u"%s/%s";
        texts[364] = u"%s of %s";
        texts[365] = u"%s-%s";
        // The table is written as an image and read back by the real loader. If that fails, the
        // fatal assertion keeps the test body from running.
        ASSERT_TRUE(LoadTextTableImage(1, tools::WriteTextTable(tools::MakeTextTableSpec(1, texts))));
    }
    void TearDown() override
    {
        UnloadTextTable1();
        UIControlTestBase::TearDown();
    }
};

TEST_F(UINumberLabelTest, FormatsFollowTheFlags)
{
    struct S_CASE {
        uint16_t flags;
        double value;
        const wchar_t* text;
    };
    const S_CASE cases[] = {
        {0, 0, L"0"},
        {0, 7, L"7"},
        {0, -12, L"-12"},
        {UI_NUMBER_PLUS_SIGN, 12, L"+12"},
        {UI_NUMBER_PLUS_SIGN | UI_NUMBER_ONE_DECIMAL, 5, L"+5.0"},
        {UI_NUMBER_PLUS_SIGN | UI_NUMBER_ONE_DECIMAL, 0, L"0.0"}, // no sign for zero
        {UI_NUMBER_PLUS_SIGN | UI_NUMBER_ONE_DECIMAL, -3, L"-3.0"},
        {UI_NUMBER_ONE_DECIMAL, 2.5, L"2.5"},
        {UI_NUMBER_UNIT_B, 10, L"10 m"},
        {UI_NUMBER_UNIT_A | UI_NUMBER_UNIT_B, 10, L"10%"}, // the first unit flag in order wins
        {UI_NUMBER_UNIT_C | UI_NUMBER_UNIT_H, 4, L"4 s"},
        {UI_NUMBER_UNIT_H, 3, L"3 pts"},
        {UI_NUMBER_UNIT_D, 3, L"3"}, // an empty unit text
    };
    for (const S_CASE& c : cases) {
        // A new label for each case keeps the flags of one case out of the next.
        CUINumberLabel* label = Add(new CUINumberLabel(), 0, 0, 50, 14);
        label->AddFormatFlags(c.flags);
        label->SetFloatValue(static_cast<float>(c.value));
        EXPECT_STREQ(label->GetText(), c.text) << "flags " << c.flags << " value " << c.value;
        label->Destroy();
    }
}

TEST_F(UINumberLabelTest, OverlongNumbersAndUnitsAreLeftOut)
{
    CUINumberLabel* label = Add(new CUINumberLabel(), 0, 0, 50, 14);
    wchar_t buffer[CUINumberLabel::kBufferChars];
    // 1e200 has 201 digits before the decimal point. A number that does not fit is dropped whole:
    // the length is 0 and the buffer holds an empty string.
    EXPECT_EQ(label->FormatNumber(1e200, buffer, CUINumberLabel::kBufferChars), 0);
    EXPECT_STREQ(buffer, L"");
    label->AddFormatFlags(UI_NUMBER_UNIT_H);
    wchar_t small[5];
    // The unit is also dropped whole, never cut, and the returned length leaves out the
    // terminator.
    EXPECT_EQ(label->FormatNumber(5, small, 5), 1); // " pts" needs 4 of the 3 left
    EXPECT_STREQ(small, L"5");
}

TEST_F(UINumberLabelTest, StartsAtZeroAndNotifiesOnEverySet)
{
    CUINumberLabel* label = Add(new CUINumberLabel(), 0, 0, 50, 14);
    EXPECT_EQ(label->GetTypeCode(), UI_CONTROL_NUMBER_LABEL);
    EXPECT_EQ(label->GetNotifyCount(), 3);
    EXPECT_STREQ(label->GetText(), L"0");
    label->SetNotifyCommand(1, 0x10711);
    label->SetValue(42);
    // The same value again still notifies, so the count is 2; an owner cannot take the command as
    // a sign of change.
    label->SetValue(42);
    EXPECT_EQ(listener->Count(0x10711), 2);
    EXPECT_STREQ(label->GetText(), L"42");

    // The message carries the label's own class code and id, and HandleMessage answers 1 once it
    // has taken the number.
    S_TASK_MESSAGE set(label->GetClassCode(), label->GetId(), TASK_KIND_DATA, UI_PART_SET_NUMBER, 17);
    EXPECT_EQ(label->HandleMessage(set), 1);
    EXPECT_STREQ(label->GetText(), L"17");
    S_TASK_MESSAGE word;
    word.anParam[0] = 8;
    // The cast is needed because the number label's own SetValue hides the message overload. The
    // call still reaches the number label, which reads the word as a number and not as a text
    // pointer.
    static_cast<CUILabel*>(label)->SetValue(word); // the value slot
    EXPECT_STREQ(label->GetText(), L"8");
    label->SetFloatValue(9.75f);
    S_TASK_MESSAGE out;
    label->GetValue(out);
    EXPECT_EQ(out.anParam[0], 9); // truncated
}

TEST_F(UINumberLabelTest, PairIsSplitIntoThreeRuns)
{
    CUINumberLabel* label = Add(new CUINumberLabel(), 0, 0, 80, 14);
    label->SetValue(12);
    // Setting a second value is enough to switch the pair on. The three lengths, 2 + 1 + 2, cover
    // the whole of "12/30".
    label->SetSecondValue(30);
    EXPECT_TRUE(label->IsPairShown());
    EXPECT_STREQ(label->GetText(), L"12/30");
    EXPECT_EQ(label->GetFirstLength(), 2);
    EXPECT_EQ(label->GetMiddleLength(), 1);
    EXPECT_EQ(label->GetSecondLength(), 2);

    // New flags rebuild the text at once, with no value set again; " of " makes the middle run 4
    // long.
    label->AddFormatFlags(UI_NUMBER_PAIR_B);
    EXPECT_STREQ(label->GetText(), L"12 of 30");
    EXPECT_EQ(label->GetMiddleLength(), 4);
    label->SetPairMode(false);
    EXPECT_STREQ(label->GetText(), L"12");
}

TEST_F(UINumberLabelTest, PairTextIsNeverUsedAsAFormatString)
{
    std::vector<std::u16string> texts(400, u"");
    // The first two %s take the values and %% becomes one percent sign; %d, %n and the third %s
    // stay as plain characters.
    texts[363] = u"%s%d%n%%/%s %s";
    ASSERT_TRUE(LoadTextTableImage(1, tools::WriteTextTable(tools::MakeTextTableSpec(1, texts))));
    CUINumberLabel* label = Add(new CUINumberLabel(), 0, 0, 80, 14);
    label->SetValue(1);
    label->SetSecondValue(2);
    EXPECT_STREQ(label->GetText(), L"1%d%n%/2 %s");
}

TEST_F(UINumberLabelTest, PairWithoutItsTextShowsNothing)
{
    // Takes away the table that SetUp loaded. Without a pair pattern the text is empty and does
    // not fall back to the first value.
    UnloadTextTable1();
    CUINumberLabel* label = Add(new CUINumberLabel(), 0, 0, 80, 14);
    label->SetSecondValue(3);
    EXPECT_STREQ(label->GetText(), L"");
}

} // namespace

}  // namespace CALYXO_TEST_FILE
