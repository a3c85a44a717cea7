// The item tooltip window's bodies laid out with a fixed-metric font: the header and section
// builders, the stat rows and the bodies per tooltip mode, checked by what each child shows, its
// place and its colour.
#include "Client/UI/Controls/UIImageButton.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UINumberLabel.h"
#include "Client/UI/Controls/UITextView.h"
#include "Client/UI/UIWindow.h"
#include "Client/UI/Windows/Tooltip/ItemTooltipWindow.h"
#include "ItemTooltipTestSupport.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>

namespace CALYXO_TEST_FILE {

namespace {

using namespace itemtiptest;

// Copies into a std::wstring so that EXPECT_EQ against a wide literal compares characters; with
// two plain pointers it would compare addresses.
std::wstring TextOf(const CUILabel* l) { return l->GetText(); }

// Index into g_UserOptions.OptionBytes. The byte there picks the body that BuildBody and
// BuildEquipmentBody lay out; the tests below use modes 1, 2 and 3.
constexpr int kMode = CItemTooltipWindow::kTooltipModeOption;

// Fixture for one tooltip window that is built without a device. SetUp puts the font, texts,
// tables and context in place before the window is created, and TearDown undoes this with the
// window going first. The expected positions in the tests all rest on the 14-pixel font chosen
// here: a line is 14 high, and most steps are 14 or 18 (14 + 4).
class ItemTooltipWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes before the window is created, because the tests compute expected places from
        // TextWidth and fixed line heights. With another font those numbers would not hold.
        UseFixedMetricFont();
        ASSERT_TRUE(LoadItemTooltipTexts());
        ASSERT_TRUE(LoadItemTooltipTables());
        FillSkill(context.skill);
        // The context is installed by address, so a test can change its fields later and the next
        // build sees them. The return value is the context that was active before; TearDown puts
        // it back.
        m_pPrevContext = SetItemTooltipContext(&context);
        ResetUserOptions();
        window = new CItemTooltipWindow();
        // Create reports success as 1. The last argument is the font size behind the 14s and 18s
        // in the expected positions.
        ASSERT_EQ(1, window->Create(L"Item", 0x30065, 14.0f));
        // Start as an item that is not equipment. Tests that call BuildEquipmentBody set this
        // entry to 1 first.
        item.detail[0] = 0;
    }
    void TearDown() override
    {
        // The window goes first, while the context, tables, texts and font it was built with still
        // exist.
        window->Destroy();
        SetItemTooltipContext(m_pPrevContext);
        ResetUserOptions();
        g_DataTableRegistry.Unload();
        UnloadTextTable3();
        g_UIFont.Release();
    }
    // Writes the option and nothing more: the window keeps its present body until the next build
    // call, so tests call this before building.
    void Mode(int mode) { g_UserOptions.OptionBytes[kMode] = static_cast<uint8_t>(mode); }
    float FrameHeight() const { return H(window->GetFrameWindow()); }
    const CItemTooltipWindow::S_STAT_ROW& Row(int i) const { return window->GetStatRow(i); }
    // Counts rows by the visibility of their caption. Rows are reused between fills, so a row left
    // over from an earlier fill would be counted here. Shown rows are packed from index 0, which
    // is why tests read Row(0), Row(1) and so on after checking the count.
    int ShownRows() const
    {
        int n = 0;
        for (int i = 0; i < CItemTooltipWindow::kStatRows; ++i)
            n += Shown(Row(i).pCaption) ? 1 : 0;
        return n;
    }

    // Must outlive its installation as the active context. As a fixture member it is destroyed
    // after TearDown has put the previous one back.
    CTestContext context;
    CTestItem item;
    CItemTooltipWindow* window = nullptr;

private:
    // What SetItemTooltipContext returned in SetUp, kept so that the global context is the same
    // after the test as before it.
    IItemTooltipContext* m_pPrevContext = nullptr;
};

// ---- Header and sections -------------------------------------------------------------------

TEST_F(ItemTooltipWindowTest, HeaderAddsARestrictionLineOnlyForACodeOrTheFlag)
{
    // One header fill: code goes into column 4, flag into the item's flag, and endY is the y that
    // FillHeader leaves for whatever follows the header.
    struct S_CASE {
        int32_t code;
        int32_t flag;
        float endY;
        const wchar_t* restriction;  // null: hidden
        bool flagShown;
    };
    // Subtitle line 8 + 14 + 2, name line + 14 + 4 = 42; a restriction line adds 18.
    const S_CASE cases[] = {
        {0, 0, 42.0f, nullptr, false},          {1, 0, 42.0f, nullptr, false},
        {2, 0, 60.0f, L"No trade", false},      {7, 0, 60.0f, L"Event item", false},
        {0, 1, 60.0f, nullptr, true},           {5, 1, 60.0f, L"Bound when picked up", true},
    };
    // Code 1 behaves like code 0 and adds no line. Code 5 together with the flag still ends at 60,
    // not 78, because the restriction and the flag share one line.
    for (const S_CASE& c : cases) {
        item.columns[4] = c.code;
        item.flag = c.flag;
        // x and y carry the 8-pixel margin in, and y comes back moved below the header. w collects
        // the right edge of the widest line. They are set afresh for each case because FillHeader
        // changes them.
        float w = 0.0f, x = 8.0f, y = 8.0f;
        window->FillHeader(&item, w, x, y);
        // Packs both inputs into one number for the failure message: 51 means code 5 with the flag
        // set.
        SCOPED_TRACE(c.code * 10 + c.flag);
        EXPECT_EQ(c.endY, y);
        EXPECT_EQ(8.0f, x);
        EXPECT_EQ(c.restriction != nullptr, Shown(window->GetRestrictionLabel()));
        if (c.restriction != nullptr) {
            EXPECT_EQ(c.restriction, TextOf(window->GetRestrictionLabel()));
            EXPECT_EQ(42.0f, Y(window->GetRestrictionLabel()));
        }
        EXPECT_EQ(c.flagShown, Shown(window->GetFlagLabel()));
        if (c.flagShown) {
            // The flag stands 14 pixels after the restriction text, or at the left margin when
            // there is none.
            const float flagX = c.restriction != nullptr ? 8.0f + TextWidth(c.restriction) + 14.0f : 8.0f;
            EXPECT_EQ(flagX, X(window->GetFlagLabel()));
            EXPECT_EQ(L"Marked", TextOf(window->GetFlagLabel()));
        }
    }
}

// The name must not move up when the subtitle is empty, so that headers of different items line
// up.
TEST_F(ItemTooltipWindowTest, AnEmptySubtitleStillTakesItsLine)
{
    item.texts[ITooltipItemRecord::TEXT_SUBTITLE] = L"";
    float w = 0.0f, x = 8.0f, y = 8.0f;
    window->FillHeader(&item, w, x, y);
    EXPECT_TRUE(Shown(window->GetSubtitleLabel()));
    EXPECT_EQ(8.0f, Y(window->GetSubtitleLabel()));
    // 8 + 14 + 2: the empty subtitle still takes its 14-pixel line and the 2-pixel gap.
    EXPECT_EQ(24.0f, Y(window->GetNameLabel()));
    // The category follows the name 14 pixels on: "[Blade]".
    EXPECT_EQ(8.0f + TextWidth(L"Sword") + 14.0f, X(window->GetCategoryLabel()));
    EXPECT_EQ(L"[Blade]", TextOf(window->GetCategoryLabel()));
    // w is a right edge measured from the frame's left side, so it includes the 8-pixel margin and
    // is not a bare text width.
    EXPECT_EQ(8.0f + TextWidth(L"Sword") + 14.0f + TextWidth(L"[Blade]"), w);
}

// Section 0 describes the skill named by column 7, at the level in column 8. Levels 0 and 1 give
// the bare name, while 2 appends a numeral. 0x105 reads as V, the same as 5, so the bits above the
// low byte do not reach the numeral.
TEST_F(ItemTooltipWindowTest, SkillLevelZeroNamesTheSectionLikeLevelOne)
{
    context.hasSkill = true;
    item.columns[7] = int32_t(kSkillId);
    const struct {
        int32_t level;
        const wchar_t* name;
    } cases[] = {{0, L" Slash"}, {1, L" Slash"}, {2, L" Slash II"}, {0x105, L" Slash V"}};
    for (const auto& c : cases) {
        item.columns[8] = c.level;
        float w = 0.0f, x = 8.0f, y = 8.0f;
        // The second argument is the item to compare with. Null means no comparison, so the names
        // carry no mark.
        window->FillSectionsDetailed(&item, nullptr, w, x, y, 0);
        const CItemTooltipWindow::S_SECTION& s = window->GetSection(0);
        ASSERT_TRUE(Shown(s.pName)) << c.level;
        EXPECT_EQ(c.name, TextOf(s.pName)) << c.level;
        EXPECT_EQ(L"Effect", TextOf(s.pCaption));
        // The name label begins exactly where the caption ends; the space at the front of the name
        // is what separates the two words.
        EXPECT_EQ(8.0f + TextWidth(L"Effect"), X(s.pName));
        EXPECT_EQ(L"A quick cut.", s.pView->GetText());
        // The text is indented by 14 from the margin (8 + 14) and stands one line plus 4 below the
        // caption (8 + 14 + 4 = 26).
        EXPECT_EQ(22.0f, X(s.pView));
        EXPECT_EQ(26.0f, Y(s.pView));
    }
}

// Section 1 describes the effect whose key is in column 37. The name gets its mark when the
// compared item has another key there, and stays bare for an equal key or no compared item.
TEST_F(ItemTooltipWindowTest, AComparisonWithTheSameEffectRowAddsNoMark)
{
    item.columns[37] = kEffectKey;
    item.columns[38] = 5;
    // These two set just the key and not the 5 that the item has in column 38, so the equal case
    // shows that differing values alone add no mark.
    CTestItem same, different;
    same.columns[37] = kEffectKey;
    different.columns[37] = kOtherEffectKey;
    const struct {
        const CTestItem* other;
        const wchar_t* name;
    } cases[] = {{nullptr, L" Keen edge"}, {&same, L" Keen edge"}, {&different, L" Keen edge (other)"}};
    for (const auto& c : cases) {
        float w = 0.0f, x = 8.0f, y = 8.0f;
        window->FillSectionsDetailed(&item, c.other, w, x, y, 0);
        const CItemTooltipWindow::S_SECTION& s = window->GetSection(1);
        EXPECT_EQ(c.name, TextOf(s.pName));
        // The 5 comes from the item's own column 38, whichever item it is compared with.
        EXPECT_EQ(L"Cuts 5 deeper.", s.pView->GetText());
        EXPECT_FALSE(Shown(window->GetSection(0).pCaption));
    }
}

TEST_F(ItemTooltipWindowTest, ASectionNameThatOverflowsItsBufferIsCut)
{
    // A skill name of 60 characters with the level format and the mark: the name keeps 47.
    ASSERT_TRUE(LoadItemTooltipTables(std::u16string(60, u'n')));
    // The skill is filled again after the tables have been loaded with the long name, in the same
    // order as in SetUp.
    FillSkill(context.skill);
    context.hasSkill = true;
    item.columns[7] = int32_t(kSkillId);
    item.columns[8] = 2;
    // An item without a skill, so the comparison asks for the mark as well. Numeral and mark both
    // come after the name and fall beyond the cut.
    CTestItem other;
    float w = 0.0f, x = 8.0f, y = 8.0f;
    window->FillSectionsDetailed(&item, &other, w, x, y, 0);
    // 48 characters in all: the leading space and 47 of the 60 letters. The test fails both if the
    // cut moves and if part of the numeral or mark survives.
    const std::wstring expected = L" " + std::wstring(47, L'n');
    EXPECT_EQ(expected, TextOf(window->GetSection(0).pName));
}

TEST_F(ItemTooltipWindowTest, EffectDescriptionsGetExactlyFourIntegers)
{
    // "%d %d %d %d %d": the fifth field has no argument and prints the formatter's mark.
    item.columns[37] = kOtherEffectKey;
    // Columns 38 to 41 receive 1 to 4, so the printed numbers show which column feeds which field
    // and in what order.
    for (int c = 0; c < 4; ++c)
        item.columns[38 + c] = c + 1;
    float w = 0.0f, x = 8.0f, y = 8.0f;
    window->FillSectionsDetailed(&item, nullptr, w, x, y, 0);
    EXPECT_EQ(L"1 2 3 4 ?", window->GetSection(1).pView->GetText());
}

TEST_F(ItemTooltipWindowTest, NameOnlySizesTheFrameToTheName)
{
    Mode(1);
    // In mode 1 even the general build call lays out the name alone.
    window->BuildBody(item);
    EXPECT_TRUE(Shown(window->GetNameLabel()));
    EXPECT_EQ(8.0f, X(window->GetNameLabel()));
    // The width is the text plus an 8-pixel margin on either side, and the height below is 8 + 14
    // + 8 = 30.
    EXPECT_EQ(TextWidth(L"Sword") + 16.0f, W(window->GetFrameWindow()));
    EXPECT_EQ(30.0f, FrameHeight());
    EXPECT_FALSE(Shown(window->GetSubtitleLabel()));
    EXPECT_FALSE(Shown(window->GetDescriptionView()));
}

// ---- Stat rows -----------------------------------------------------------------------------

TEST_F(ItemTooltipWindowTest, ANegativeColumn30AloneShowsNoStatRows)
{
    // The item has no other stat set, so a row, a caption or a moved y could come from this value
    // alone.
    item.columns[30] = -4;
    float y = 50.0f;
    window->FillEquipmentStats(&item, nullptr, &item, y);
    EXPECT_EQ(0, ShownRows());
    EXPECT_FALSE(Shown(window->GetStatCaption()));
    // With no rows the caption line is not reserved either, so the block that follows starts where
    // this one would have.
    EXPECT_EQ(50.0f, y);
}

// Column 18 holds tenths: 5 is shown as 0.5 and 25 as 2.5. Zero gives no row.
TEST_F(ItemTooltipWindowTest, TenthsRowsShowHalfUnitsAndHideZero)
{
    struct S_CASE {
        int32_t column18;
        int rows;
        const wchar_t* value;
    };
    // The zero case comes last on purpose: the window still has the row from 2.5, and the fill has
    // to hide it.
    const S_CASE cases[] = {{5, 1, L"0.5"}, {25, 1, L"2.5"}, {0, 0, nullptr}};
    for (const S_CASE& c : cases) {
        item.columns[18] = c.column18;
        float y = 50.0f;
        // The item is passed as its own base, so no difference can appear beside the value.
        window->FillEquipmentStats(&item, nullptr, &item, y);
        ASSERT_EQ(c.rows, ShownRows()) << c.column18;
        if (c.rows == 0)
            continue;
        EXPECT_EQ(L"Speed", TextOf(Row(0).pCaption));
        EXPECT_EQ(c.value, TextOf(Row(0).pValue));
        // Caption line at 50, the row one font size + 4 below it.
        EXPECT_EQ(8.0f, X(window->GetStatCaption()));
        // From y = 50 the caption takes 18, giving 68 for the row, and the row takes 18 more,
        // giving the final y of 86. Across, the caption is indented to 8 + 14 = 22, the separator
        // follows 56 further on at 78 and the value 14 after that at 92.
        EXPECT_EQ(68.0f, Y(Row(0).pCaption));
        EXPECT_EQ(22.0f, X(Row(0).pCaption));
        EXPECT_EQ(78.0f, X(Row(0).pSeparator));
        EXPECT_EQ(92.0f, X(Row(0).pValue));
        EXPECT_EQ(86.0f, y);
    }
}

// Sign rows print a plus above zero and turn blue below it when there is nothing to compare with.
// Other rows print the bare number in white.
TEST_F(ItemTooltipWindowTest, WithoutAComparisonOnlyNonPositiveSignRowsAreBlue)
{
    item.columns[23] = -3;  // strength, a sign row
    item.columns[21] = 5;   // defence
    item.columns[24] = -5;  // critical, a tenths sign row
    item.columns[26] = 2;   // spirit, a sign row above 0
    float y = 8.0f;
    window->FillEquipmentStats(&item, nullptr, &item, y);
    // Rows follow a display order and not the column numbers: column 21 comes third, after columns
    // 23 and 24. The indices below depend on that order.
    ASSERT_EQ(4, ShownRows());
    // Display order: strength, critical, defence, spirit.
    EXPECT_EQ(L"-3", TextOf(Row(0).pValue));
    EXPECT_TRUE(Is(Row(0).pValue->GetTextColour(), 0, 0, 255));
    EXPECT_EQ(L"-0.5%", TextOf(Row(1).pValue));
    EXPECT_TRUE(Is(Row(1).pValue->GetTextColour(), 0, 0, 255));
    EXPECT_EQ(L"5", TextOf(Row(2).pValue));
    EXPECT_TRUE(Is(Row(2).pValue->GetTextColour(), 255, 255, 255));
    EXPECT_EQ(L"+2", TextOf(Row(3).pValue));
    EXPECT_TRUE(Is(Row(3).pValue->GetTextColour(), 255, 255, 255));
}

TEST_F(ItemTooltipWindowTest, ComparedValuesAreBlueBelowOrangeAboveWhiteEqual)
{
    item.columns[21] = 5;
    item.columns[25] = 4;
    item.columns[27] = 3;
    CTestItem other;
    other.columns[21] = 7;
    other.columns[25] = 2;
    other.columns[27] = 3;
    float y = 8.0f;
    // The compared item decides the colours here. The base is the item itself, which keeps
    // differences out of the picture.
    window->FillEquipmentStats(&item, &other, &item, y);
    ASSERT_EQ(3, ShownRows());
    EXPECT_TRUE(Is(Row(0).pValue->GetTextColour(), 0, 0, 255));      // defence 5 < 7
    EXPECT_TRUE(Is(Row(1).pValue->GetTextColour(), 255, 140, 86));   // agility 4 > 2
    EXPECT_TRUE(Is(Row(2).pValue->GetTextColour(), 255, 255, 255));  // reach equal
}

// The base is the third argument and separate from the compared item: it adds the bracketed
// difference and is used here with no comparison at all.
TEST_F(ItemTooltipWindowTest, DifferencesFromTheBaseShowOnlyWhereTheItemDiffers)
{
    item.columns[21] = 5;
    item.columns[18] = 25;
    // Copied after both columns are set, so that base and item agree and the first fill has no
    // difference to show.
    CTestItem base = item;
    float y = 8.0f;
    window->FillEquipmentStats(&item, nullptr, &base, y);
    ASSERT_EQ(2, ShownRows());
    EXPECT_FALSE(Shown(Row(0).pDifference));
    EXPECT_FALSE(Shown(Row(1).pDifference));

    base.columns[21] = 3;
    base.columns[18] = 30;
    // Filling the same window again must bring back the difference labels that the first fill hid.
    window->FillEquipmentStats(&item, nullptr, &base, y);
    // Speed (tenths) first: 2.5 - 3.0; then defence 5 - 3.
    EXPECT_EQ(L" (-0.5)", TextOf(Row(0).pDifference));
    EXPECT_EQ(L" (+2)", TextOf(Row(1).pDifference));
    EXPECT_TRUE(Shown(Row(1).pDifference));
    // The difference follows straight after the value, whose width varies with its text; the
    // leading space in the text makes the gap.
    EXPECT_EQ(92.0f + W(Row(1).pValue), X(Row(1).pDifference));
}

// Percent columns are stored with 100 as neutral and shown as the distance from it: 120 becomes
// +20%, and 95 in column 29 becomes -5%. Column 19 at 90 shows nothing.
TEST_F(ItemTooltipWindowTest, PercentRowsShowBonusesAndColumn29BelowOneHundred)
{
    struct S_CASE {
        int column;
        int32_t value;
        int rows;
        const wchar_t* text;
        bool blue;
    };
    const S_CASE cases[] = {
        {29, 95, 1, L"-5%", true},  {29, 110, 1, L"+10%", false}, {29, 100, 0, nullptr, false},
        {19, 90, 0, nullptr, false}, {19, 100, 0, nullptr, false}, {19, 120, 1, L"+20%", false},
    };
    for (const S_CASE& c : cases) {
        // Column 29 is the one percent column shown below 100: the other cases keep it at 100.
        item.columns.clear();
        // Set before the case's own value, since the cases for column 29 write the same entry and
        // must win.
        item.columns[29] = 100;
        item.columns[c.column] = c.value;
        float y = 8.0f;
        window->FillPercentStats(&item, y);
        // Column and value in one number: 29095 is column 29 with 95.
        SCOPED_TRACE(c.column * 1000 + c.value);
        ASSERT_EQ(c.rows, ShownRows());
        if (c.rows == 0) {
            EXPECT_FALSE(Shown(window->GetStatCaption()));
            continue;
        }
        EXPECT_EQ(L"Bonuses", TextOf(window->GetStatCaption()));
        EXPECT_EQ(c.text, TextOf(Row(0).pValue));
        EXPECT_EQ(c.blue, Is(Row(0).pValue->GetTextColour(), 0, 0, 255));
        EXPECT_FALSE(Shown(Row(0).pDifference));
    }
}

// ---- Bodies --------------------------------------------------------------------------------

TEST_F(ItemTooltipWindowTest, ModeTwoShowsADescriptionOnlyForWornItems)
{
    // First a plain item through BuildBody, then equipment through BuildEquipmentBody in the same
    // window, so the description has to appear on the second build.
    Mode(2);
    window->BuildBody(item);
    EXPECT_FALSE(Shown(window->GetDescriptionView()));
    EXPECT_EQ(286.0f, W(window->GetFrameWindow()));
    // The name line runs from 24 to 38, and 8 pixels remain below it. The frame therefore fits a
    // header with nothing under it.
    EXPECT_EQ(46.0f, FrameHeight());

    item.detail[0] = 1;
    item.detail[1] = 1;
    // No compared item, and the item is its own base, as in the other equipment builds of these
    // tests.
    window->BuildEquipmentBody(item, nullptr, &item);
    EXPECT_TRUE(Shown(window->GetDescriptionView()));
    EXPECT_EQ(L"A plain blade.", window->GetDescriptionView()->GetText());
    // The pair-36 line alone in the detail panel.
    EXPECT_TRUE(Shown(window->GetDetailPanel().pPair36Current));
    EXPECT_FALSE(Shown(window->GetDetailPanel().pPair34Value));
}

TEST_F(ItemTooltipWindowTest, ModeThreeWithoutAClassSetShowsNoPanelListOrPercentRows)
{
    Mode(3);
    // Worth a +20% row wherever percent rows are shown, so the count of 0 below means that the
    // rows were left out and not that there was nothing to show. Column 29 at 100 adds no row of
    // its own.
    item.columns[19] = 120;
    item.columns[29] = 100;
    item.columns[37] = kEffectKey;
    window->BuildBody(item);
    EXPECT_FALSE(Shown(window->GetDetailPanel().pPanel));
    EXPECT_FALSE(Shown(window->GetHandLabel()));
    EXPECT_FALSE(Shown(window->GetRequirementCaption()));
    EXPECT_EQ(0, ShownRows());
    EXPECT_EQ(L"Effect", TextOf(window->GetSection(1).pCaption));
    EXPECT_TRUE(Shown(window->GetDescriptionView()));

    // The class set is the single change before the second build: it brings in the panel, the
    // class list and the percent row, and changes the caption of section 1.
    item.columns[33] = kClassSetTwo;
    window->BuildBody(item);
    EXPECT_TRUE(Shown(window->GetDetailPanel().pPanel));
    EXPECT_EQ(L"Set effect", TextOf(window->GetSection(1).pCaption));
    EXPECT_EQ(1, ShownRows());
    EXPECT_EQ(L"Made for", TextOf(window->GetRequirementCaption()));
    // The hand label doubles as the class list in this body; for equipment the same label says
    // "Main hand".
    EXPECT_EQ(L"warriors, priests", TextOf(window->GetHandLabel()));
}

TEST_F(ItemTooltipWindowTest, AClassSetWithEveryColumnNamesEveryClass)
{
    Mode(3);
    item.columns[33] = kClassSetAll;
    window->BuildBody(item);
    // A set that covers all classes is named by one phrase instead of a list.
    EXPECT_EQ(L"every class", TextOf(window->GetHandLabel()));
    EXPECT_EQ(22.0f, X(window->GetHandLabel()));
}

// Requirement labels are numbered 0 sex, 1 class, 2 level and 3 skill, laid out two to a line. A
// missing sex requirement still holds its line, so the level stays on the second one.
TEST_F(ItemTooltipWindowTest, RequirementLinesKeepAnEmptySexLineAndTwoColumns)
{
    Mode(3);
    item.detail[0] = 1;
    item.detail[1] = 1;
    // Zero means no sex requirement: its label is shown with an empty text. The level of 12 is the
    // one requirement with something to print.
    item.columns[9] = 0;
    item.columns[10] = 12;
    window->BuildEquipmentBody(item, nullptr, &item);
    EXPECT_TRUE(Shown(window->GetRequirementCaption()));
    EXPECT_EQ(L"Requires", TextOf(window->GetRequirementCaption()));
    CUILabel* sex = window->GetRequirementLabel(0);
    CUILabel* level = window->GetRequirementLabel(2);
    EXPECT_TRUE(Shown(sex));
    EXPECT_EQ(L"", TextOf(sex));
    EXPECT_EQ(L"Level 12", TextOf(level));
    EXPECT_EQ(22.0f, X(level));
    EXPECT_EQ(Y(sex) + 18.0f, Y(level));
    EXPECT_FALSE(Shown(window->GetRequirementLabel(1)));
    // The absent class label is checked for width as well as visibility, as it shares a line with
    // the sex label.
    EXPECT_EQ(0.0f, W(window->GetRequirementLabel(1)));
    EXPECT_EQ(L"Main hand", TextOf(window->GetHandLabel()));
}

// Columns 9, 12, 10 and 11 feed labels 0 to 3 in that order. Without an own character no
// requirement is blue; with the test context's character all four are.
TEST_F(ItemTooltipWindowTest, RequirementColoursFollowTheOwnCharacter)
{
    Mode(3);
    item.detail[0] = 1;
    item.detail[1] = 1;
    item.columns[9] = 2;
    item.columns[12] = 3;
    item.columns[10] = 12;
    item.columns[11] = 4;
    struct S_CASE {
        bool character;
        bool blue[4];
    };
    const S_CASE cases[] = {{false, {false, false, false, false}}, {true, {true, true, true, true}}};
    for (const S_CASE& c : cases) {
        // Changes the installed context directly. The next build reads it again, so the window
        // need not be created anew.
        context.hasCharacter = c.character;
        window->BuildEquipmentBody(item, nullptr, &item);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(c.blue[i], Is(window->GetRequirementLabel(i)->GetTextColour(), 0, 0, 255)) << i;
    }
    EXPECT_EQ(L"Women only", TextOf(window->GetRequirementLabel(0)));
    EXPECT_EQ(L"Mage", TextOf(window->GetRequirementLabel(1)));
    EXPECT_EQ(L"Blades 4", TextOf(window->GetRequirementLabel(3)));
    // The second column starts 130 pixels right of the first, at 22 + 130.
    EXPECT_EQ(152.0f, X(window->GetRequirementLabel(1)));
}

TEST_F(ItemTooltipWindowTest, AnEquipmentKindOutsideOneToElevenHidesTheIconAndStartsTheHeaderAt8)
{
    Mode(2);
    item.detail[0] = 1;
    // Kind 3 has an icon and is built first, so that the later kinds have an icon to hide.
    item.detail[1] = 3;
    window->BuildEquipmentBody(item, nullptr, &item);
    EXPECT_TRUE(Shown(window->GetIcon()));
    // A shown icon pushes the header right by its own width and a 2-pixel gap.
    EXPECT_EQ(8.0f + W(window->GetIcon()) + 2.0f, X(window->GetSubtitleLabel()));
    // The values just outside 1 to 11 on both sides, and a negative one.
    for (int32_t kind : {0, 12, -1}) {
        item.detail[1] = kind;
        window->BuildEquipmentBody(item, nullptr, &item);
        // The icon of the item before does not stay.
        EXPECT_FALSE(Shown(window->GetIcon())) << kind;
        EXPECT_EQ(8.0f, X(window->GetSubtitleLabel())) << kind;
    }
}

TEST_F(ItemTooltipWindowTest, EquipmentBodiesNeedABase)
{
    Mode(3);
    item.detail[0] = 1;
    const float before = FrameHeight();
    // A null base makes the call do nothing visible: no name appears and the frame keeps its
    // height.
    window->BuildEquipmentBody(item, nullptr, nullptr);
    EXPECT_FALSE(Shown(window->GetNameLabel()));
    EXPECT_EQ(before, FrameHeight());
}

} // namespace

}  // namespace CALYXO_TEST_FILE
