// The item preview window filled with a target and a modifier: the header alone without a pair,
// the differences per row kind, the two-column layout, the sections and their colours.
#include "Client/Base/TaskAddresses.h"
#include "Client/UI/Controls/UIImageButton.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UITextButton.h"
#include "Client/UI/Controls/UITextView.h"
#include "Client/UI/Draw/UIImageTable.h"
#include "Client/UI/Windows/Tooltip/ItemPreviewWindow.h"
#include "ItemTooltipTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace CALYXO_TEST_FILE {

namespace {

using namespace itemtiptest;


// Each test sets columns on target and modifier, then calls Fill, which takes the modifier before
// the target, and reads positions, texts and colours back from the window's controls. GoogleTest
// builds a new fixture object per test, so the records start from the SetUp values every time.
class ItemPreviewWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseFixedMetricFont();
        ASSERT_TRUE(LoadItemTooltipTexts());
        ASSERT_TRUE(LoadItemTooltipTables());
        // Has to follow LoadItemTooltipTables: the record's rows are looked up in the registry,
        // and without the tables they would stay empty references.
        FillSkill(context.skill);
        // The previous context is kept for TearDown, because this one is a member of the fixture
        // and the global pointer must not outlive it.
        m_pPrevContext = SetItemTooltipContext(&context);
        window = new CItemPreviewWindow(kTaskClassWindow, 0x40070);
        ASSERT_TRUE(window->Create());
        // Shown, so that a button reads disabled only for its own state.
        window->Show();
        target.detail[1] = 1;
        // pairs[0] answers for column 34 and pairs[1] for column 36, so the window gets 3 of 10
        // and 80 of 100.
        target.pairs[0][0] = 3;
        target.pairs[0][1] = 10;
        target.pairs[1][0] = 80;
        target.pairs[1][1] = 100;
        // A modifier that changes nothing.
        for (int c = 17; c <= 31; ++c)
            modifier.columns[c] = 100;
    }
    void TearDown() override
    {
        // The window goes first, while the context, tables, texts and font it was filled from
        // still exist.
        window->Destroy();
        SetItemTooltipContext(m_pPrevContext);
        g_DataTableRegistry.Unload();
        UnloadTextTable3();
        g_UIFont.Release();
    }
    // Counts rows by the caption's own hidden flag. All kStatRows slots are visited because shown
    // rows need not sit at consecutive indices.
    int ShownRows() const
    {
        int n = 0;
        for (int i = 0; i < CItemPreviewWindow::kStatRows; ++i)
            n += Shown(window->GetRow(i).pCaption) ? 1 : 0;
        return n;
    }

    // hasSkill starts false, so FindSkill returns null until a test sets it, whatever column 7
    // holds.
    CTestContext context;
    CTestItem target, modifier;
    CItemPreviewWindow* window = nullptr;

private:
    IItemTooltipContext* m_pPrevContext = nullptr;
};

TEST_F(ItemPreviewWindowTest, WithoutAPairOnlyTheHeaderIsFilled)
{
    // This stat gets a row when the first argument of Fill is 1, so the zero rows below come from
    // passing 0 and not from an empty item.
    target.columns[21] = 7;
    window->Fill(0, &modifier, &target);
    EXPECT_EQ(L"Sword", std::wstring(window->GetNameLabel()->GetText()));
    EXPECT_EQ(L"Sharp", std::wstring(window->GetSubtitleLabel()->GetText()));
    EXPECT_EQ(L"No owner", std::wstring(window->GetAttachedNameLabel()->GetText()));
    EXPECT_EQ(0, ShownRows());
    EXPECT_FALSE(Shown(window->GetPair34Value()));
    EXPECT_FALSE(Shown(window->GetPair36Current()));
    EXPECT_FALSE(Shown(window->GetTrailingCaption()));
    EXPECT_FALSE(Shown(window->GetSection(0).pCaption));
    EXPECT_FALSE(Shown(window->GetSection(1).pView));
    EXPECT_TRUE(window->GetButton(0)->IsDisabled());
    EXPECT_TRUE(window->GetButton(1)->IsDisabled());
    // The pair 34 value is hidden but still positioned, and it anchors the layout: the frame ends
    // 9 below its top, the buttons start 8 below the frame, and the window ends 43 below it.
    const float frameBottom = Y(window->GetPair34Value()) + 9.0f;
    EXPECT_EQ(frameBottom, H(window->GetStatFrame()));
    EXPECT_EQ(frameBottom + 8.0f, Y(window->GetButton(0)));
    EXPECT_EQ(frameBottom + 43.0f, H(window));
}

TEST_F(ItemPreviewWindowTest, AnUnchangingModifierShowsEveryStatWhiteWithoutDifferences)
{
    target.columns[21] = 7;
    target.columns[18] = 25;
    // A negative stat still counts as present: three columns set, three rows expected.
    target.columns[23] = -2;
    window->Fill(1, &modifier, &target);
    ASSERT_EQ(3, ShownRows());
    for (int r = 0; r < CItemPreviewWindow::kStatRows; ++r) {
        if (!Shown(window->GetRow(r).pCaption))
            continue;
        EXPECT_TRUE(IsWhite(window->GetRow(r).pValue->GetTextColour())) << r;
        EXPECT_FALSE(Shown(window->GetRow(r).pDifference)) << r;
    }
    EXPECT_FALSE(window->GetButton(0)->IsDisabled());
    EXPECT_EQ(L"3 / 10", std::wstring(window->GetPair34Value()->GetText()));
    EXPECT_EQ(L" (+1)", std::wstring(window->GetPair34Increment()->GetText()));
    // The increment starts exactly where the value ends; the gap the user sees is the leading
    // space in its text.
    EXPECT_EQ(X(window->GetPair34Value()) + W(window->GetPair34Value()), X(window->GetPair34Increment()));
}

TEST_F(ItemPreviewWindowTest, DifferencesFollowTheRowKind)
{
    // percent goes into the modifier's column of the same number, where 100 means no change. blue
    // marks a loss and false a gain, which is orange; it is not looked at when difference is null.
    struct S_CASE {
        int column;
        int32_t value;
        int32_t percent;
        const wchar_t* difference;  // null: none
        bool blue;
    };
    // The expected differences match value * (percent - 100) / 100 cut toward zero. Column 21: 7
    // at 50 gives -3.5, shown as -3, and 7 at 110 gives 0.7, so none. Column 18 is shown in
    // tenths: 25 at 108 gives 2, shown as +0.2, while 25 at 102 gives 0.5 and shows nothing.
    const S_CASE cases[] = {
        {18, 25, 102, nullptr, false},   {18, 25, 108, L" (+0.2)", false}, {18, 25, 96, L" (-0.1)", true},
        {21, 7, 110, nullptr, false},    {21, 7, 50, L" (-3)", true},      {21, 7, 200, L" (+7)", false},
    };
    for (const S_CASE& c : cases) {
        // Leaves a single stat on the target, so the search below can find just one shown row.
        target.columns.clear();
        target.columns[c.column] = c.value;
        modifier.columns[c.column] = c.percent;
        window->Fill(1, &modifier, &target);
        // Back to neutral before the checks, so the next case starts from a modifier that changes
        // nothing.
        modifier.columns[c.column] = 100;
        // Column and percent in one number: 18108 is column 18 at 108.
        SCOPED_TRACE(c.column * 1000 + c.percent);
        // The row is searched for, since the index a column lands on is not assumed; -1 means that
        // no row is shown.
        int row = -1;
        for (int r = 0; r < CItemPreviewWindow::kStatRows; ++r)
            if (Shown(window->GetRow(r).pCaption))
                row = r;
        ASSERT_GE(row, 0);
        const CItemPreviewWindow::S_ROW& r = window->GetRow(row);
        EXPECT_EQ(c.difference != nullptr, Shown(r.pDifference));
        if (c.difference == nullptr) {
            EXPECT_TRUE(IsWhite(r.pValue->GetTextColour()));
            continue;
        }
        EXPECT_EQ(c.difference, std::wstring(r.pDifference->GetText()));
        EXPECT_EQ(c.blue, IsBlue(r.pDifference->GetTextColour()));
        EXPECT_EQ(c.blue, IsBlue(r.pValue->GetTextColour()));
        EXPECT_EQ(!c.blue, IsOrange(r.pValue->GetTextColour()));
        EXPECT_EQ(X(r.pValue) + W(r.pValue) + 5.0f, X(r.pDifference));
    }
}

TEST_F(ItemPreviewWindowTest, ThreeRowsFillTwoColumnsThenANewLine)
{
    // Columns 19 and 20 share one row, a low end and a spread: 12 and 6 read "12 - 18". Four
    // columns therefore give three rows.
    target.columns[19] = 12;
    target.columns[20] = 6;
    target.columns[18] = 25;
    target.columns[21] = 7;
    window->Fill(1, &modifier, &target);
    const CItemPreviewWindow::S_ROW& first = window->GetRow(0);
    const CItemPreviewWindow::S_ROW& second = window->GetRow(1);
    // Index 4 is the third row shown: hidden rows between take up no place in the layout.
    const CItemPreviewWindow::S_ROW& third = window->GetRow(4);
    EXPECT_EQ(L"12 - 18", std::wstring(first.pValue->GetText()));
    EXPECT_EQ(23.0f, X(first.pCaption));
    EXPECT_EQ(88.0f, X(first.pSeparator));
    EXPECT_EQ(100.0f, X(first.pValue));
    EXPECT_EQ(97.0f, Y(first.pCaption));
    // The second column repeats the first one 198 pixels to the right: 23, 88 and 100 become 221,
    // 286 and 298.
    EXPECT_EQ(221.0f, X(second.pCaption));
    EXPECT_EQ(286.0f, X(second.pSeparator));
    EXPECT_EQ(298.0f, X(second.pValue));
    EXPECT_EQ(97.0f, Y(second.pCaption));
    EXPECT_EQ(23.0f, X(third.pCaption));
    EXPECT_EQ(97.0f + H(first.pCaption) + 3.0f, Y(third.pCaption));
    // The frame reaches 9 below the last row.
    EXPECT_EQ(Y(third.pCaption) + H(third.pCaption) + 9.0f, H(window->GetStatFrame()));
}

TEST_F(ItemPreviewWindowTest, WithoutStatRowsTheSectionsStartBelowTheStatAreaTop)
{
    context.hasSkill = true;
    // Both halves are needed for a skill section: the id in column 7 and a context whose FindSkill
    // knows it.
    target.columns[7] = int32_t(kSkillId);
    window->Fill(1, &modifier, &target);
    EXPECT_EQ(0, ShownRows());
    const CItemPreviewWindow::S_SECTION& skill = window->GetSection(0);
    ASSERT_TRUE(Shown(skill.pCaption));
    EXPECT_EQ(CItemPreviewWindow::kStatTop + 4.0f, Y(skill.pCaption));
    // The name stands to the right of the caption, while the description returns to the left
    // margin below it.
    EXPECT_EQ(57.0f, X(skill.pName));
    EXPECT_EQ(23.0f, X(skill.pView));
    EXPECT_EQ(Y(skill.pName) + H(skill.pName) + 4.0f, Y(skill.pView));
}

// The skill section names the skill and describes it from the skill's text row, not from the
// main row's column 1.
TEST_F(ItemPreviewWindowTest, TheSkillSectionTakesItsDescriptionFromTheTextRow)
{
    context.hasSkill = true;
    target.columns[7] = int32_t(kSkillId);
    window->Fill(1, &modifier, &target);
    const CItemPreviewWindow::S_SECTION& skill = window->GetSection(0);
    ASSERT_TRUE(Shown(skill.pView));
    EXPECT_EQ(L"Slash", std::wstring(skill.pName->GetText()));
    // The main row says "A quick cut.", so reading the wrong table fails here.
    EXPECT_EQ(kSkillTextDescription, skill.pView->GetText());
}

TEST_F(ItemPreviewWindowTest, AModifierEffectReplacesTheTargetsAndIsOrange)
{
    // Column 37 holds the effect key and the columns from 38 on the numbers for its text: 5 fills
    // the %d of "Cuts %d deeper."
    target.columns[37] = kEffectKey;
    target.columns[38] = 5;
    window->Fill(1, &modifier, &target);
    const CItemPreviewWindow::S_SECTION& effect = window->GetSection(1);
    ASSERT_TRUE(Shown(effect.pName));
    EXPECT_EQ(L"Keen edge", std::wstring(effect.pName->GetText()));
    EXPECT_EQ(L"Cuts 5 deeper.", effect.pView->GetText());
    EXPECT_TRUE(Is(effect.pCaption->GetTextColour(), 0, 255, 255));
    EXPECT_TRUE(IsWhite(effect.pName->GetTextColour()));

    modifier.columns[37] = kOtherEffectKey;
    for (int c = 0; c < 4; ++c)
        modifier.columns[38 + c] = 9 - c;
    window->Fill(1, &modifier, &target);
    // The target still carries its own effect, so "Fire" shows that the modifier's key wins.
    // effect refers to the same section as before the second Fill.
    EXPECT_EQ(L"Fire", std::wstring(effect.pName->GetText()));
    // The text has five %d but columns 38 to 41 supply four numbers, 9 down to 6; the place left
    // over becomes a question mark.
    EXPECT_EQ(L"9 8 7 6 ?", effect.pView->GetText());
    EXPECT_TRUE(IsOrange(effect.pCaption->GetTextColour()));
    EXPECT_TRUE(IsOrange(effect.pName->GetTextColour()));
}

// Every equipment kind shows the image 264 ids after it, also outside kinds 1 to 11; a kind whose
// image lies past the table, however large, shows the empty image.
TEST_F(ItemPreviewWindowTest, TheIconIsTheImageOfTheKindWhateverTheKind)
{
    const int32_t kinds[] = {1, 0, 12};
    S_UI_IMAGE saved[3];
    for (int i = 0; i < 3; ++i) {
        // The image table is global, so the entries overwritten here are kept and put back at the
        // end of the test.
        saved[i] = g_UIImageTable.GetImage(kinds[i] + 264);
        S_UI_IMAGE image = g_EmptyUIImage;
        // x carries the image's own index, which lets the checks tell which entry was picked: kind
        // 12 must give 276.
        image.x = static_cast<uint16_t>(kinds[i] + 264);
        image.nWidth = 20;
        image.nHeight = 20;
        image.nTextureId = 0x03040001;
        g_UIImageTable.SetImage(kinds[i] + 264, image);
    }
    // The last two kinds lie past the table. INT32_MAX + 264 does not fit in 32 signed bits, so
    // the lookup must not wrap round to a valid index.
    const struct {
        int32_t kind;
        int32_t textureId;
        uint16_t x;
    } cases[] = {{1, 0x03040001, 265}, {0, 0x03040001, 264}, {12, 0x03040001, 276},
                 {5000, -1, 0}, {INT32_MAX, -1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        target.detail[1] = c.kind;
        // Filled without a pair: the icon belongs to the header and is shown even then.
        window->Fill(0, &modifier, &target);
        EXPECT_TRUE(Shown(window->GetIcon()));
        EXPECT_EQ(c.textureId, window->GetIcon()->GetIcon().nTextureId);
        EXPECT_EQ(c.x, window->GetIcon()->GetIcon().x);
    }
    for (int i = 0; i < 3; ++i)
        g_UIImageTable.SetImage(kinds[i] + 264, saved[i]);
}

TEST_F(ItemPreviewWindowTest, AModifierMaximumColoursThePair36Line)
{
    const struct {
        int32_t maximum;
        const wchar_t* text;
        bool blue;
    } cases[] = {{20, L" (+20)", false}, {-10, L" (-10)", true}};
    for (const auto& c : cases) {
        // The modifier's second part of column 36 is a flat amount, not a percentage: 20 reads
        // (+20) beside the target's maximum of 100. Its sign colours the current value as well as
        // the maximum.
        modifier.pairs[1][1] = c.maximum;
        window->Fill(1, &modifier, &target);
        EXPECT_EQ(c.text, std::wstring(window->GetPair36Difference()->GetText()));
        EXPECT_EQ(c.blue, IsBlue(window->GetPair36Current()->GetTextColour()));
        EXPECT_EQ(c.blue, IsBlue(window->GetPair36Maximum()->GetTextColour()));
        EXPECT_EQ(!c.blue, IsOrange(window->GetPair36Difference()->GetTextColour()));
    }
    // Zero is the neutral value here, where the stat columns use 100. Filling the same window
    // again also checks that the earlier blue and the difference are cleared.
    modifier.pairs[1][1] = 0;
    window->Fill(1, &modifier, &target);
    EXPECT_FALSE(Shown(window->GetPair36Difference()));
    EXPECT_TRUE(IsWhite(window->GetPair36Current()->GetTextColour()));
}

} // namespace

}  // namespace CALYXO_TEST_FILE
