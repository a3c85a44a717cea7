// The skill card (popup kind 4) on skills of every card category: the panel the full fill picks,
// level 0 read as level 1 with its own requirement caption, the detail option outside 1..3, and
// categories that have no card.
#include "Client/Data/DataTableRegistry.h"
#include "Client/Data/SkillBook.h"
#include "Client/Data/UserOptions.h"
#include "Client/UI/Controls/UIImageButton.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UITextView.h"
#include "Client/UI/Windows/Popups/PopupGameSource.h"
#include "Client/UI/Windows/Popups/SkillInfoCard.h"
#include "tools/DataWriters/Tables/DataTableWriter.h"
#include "../ControllerTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

using tools::DataCell;

class CFakeSource : public IPopupGameSource {
public:
    bool GetOwnCodeByte(int32_t, uint8_t& value) override
    {
        value = ownLevel;
        return true;
    }
    const CSkillBook* GetSkillBook() override { return &book; }
    uint8_t ownLevel = 1;
    CSkillBook book;
};

// Skills by category: 11 category 2 (panel A), 12 passive (B), 13 category 52 (C), 10005 a
// special skill (A'), 14 category 101 (A); 20..23 categories without a card.
struct S_SKILL {
    int32_t id;
    int32_t category;
    int32_t passive;
};
const S_SKILL kSkills[] = {{11, 2, 0},  {12, 30, 1}, {13, 52, 0}, {10005, 40, 0}, {14, 101, 0},
                           {20, 0, 0},  {21, 7, 0},  {22, 58, 0}, {23, 106, 0}};

bool WriteTables()
{
    auto I = DataCell::MakeInt;
    auto T = DataCell::MakeText;
    auto Byte = DataCell::MakeByte;
    std::string error;
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> tables;
    auto add = [&](uint32_t id, const std::vector<tools::DataRow>& rows) {
        tools::DataTableSpec spec;
        spec.keyColumns = static_cast<uint32_t>(rows[0].keys.size());
        spec.rows = rows;
        std::vector<uint8_t> image;
        if (!tools::WriteDataTable(spec, image, error))
            return false;
        tables.emplace_back(id, image);
        return true;
    };
    std::vector<tools::DataRow> main, texts, levels;
    for (const S_SKILL& s : kSkills) {
        std::vector<DataCell> cells = {I(0), I(0), I(0), I(s.category), I(0), I(s.passive), Byte(1)};
        cells.resize(17, Byte(3));
        main.push_back({{s.id}, cells});
        texts.push_back({{s.id}, {T(u"Skill" + std::u16string(1, char16_t(u'A' + s.id % 26))), T(u"Does a thing."),
                                  T(u""), T(u"School")}});
        for (int level = 0; level <= 2; ++level)
            levels.push_back({{s.id, level}, {I(40), I(15), I(7), I(0), I(0), I(0), I(0), Byte(2), Byte(5)}});
    }
    std::vector<tools::DataRow> names;
    names.push_back({{5}, {T(u"Swords")}});
    std::vector<uint8_t> master;
    if (!add(kSkillTableId, main) || !add(kSkillTextTableId, texts) || !add(kSkillLevelTableId, levels) ||
        !add(kSkillSecondTableId, names))
        return false;
    return tools::WriteMasterTable(tables, master, error) && g_DataTableRegistry.LoadMasterImage(master) == 1;
}

class SkillInfoCardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetUserOptions();
        ASSERT_TRUE(LoadFormattedTable(3, 1400, {{1179, " %s"}, {1180, " %s"}, {1181, " %s"}, {537, " %s %d"}}));
        ASSERT_TRUE(WriteTables());
        source.book.Build();
        previous = SetPopupGameSource(&source);
        ASSERT_EQ(1, card.Build());
    }
    void TearDown() override
    {
        SetPopupGameSource(previous);
        source.book.ClearRecords();
        g_DataTableRegistry.Unload();
        UnloadTextTable3();
    }
    const CSkillRecord* Skill(int32_t id) const { return source.book.FindSkill(uint32_t(id)); }

    CFakeSource source;
    IPopupGameSource* previous = nullptr;
    CSkillInfoCard card;
};

TEST_F(SkillInfoCardTest, TheFullFillPicksThePanelByCategoryPassiveFlagAndId)
{
    struct S_CASE {
        int32_t id;
        int panel;
    } cases[] = {{11, 0}, {12, 1}, {13, 2}, {10005, 0}, {14, 0}, {20, -1}, {21, -1}, {22, -1}, {23, -1}};
    for (const S_CASE& c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_NE(nullptr, Skill(c.id));
        EXPECT_EQ(c.panel >= 0 ? 1 : 0, card.ShowSkillDetails(Skill(c.id), 1));
        EXPECT_EQ(c.panel, card.GetShownPanel());
    }
}

TEST_F(SkillInfoCardTest, LevelZeroReadsAsLevelOneButAsksWithTheFirstNeedsCaption)
{
    ASSERT_EQ(1, card.ShowSkillDetails(Skill(11), 0));
    EXPECT_EQ(std::wstring(L"t3:1179 SkillL"), card.GetNameLabel()->GetText());
    EXPECT_EQ(std::wstring(L"t3:1018"), card.GetRequirementCaption(0)->GetText());
    ASSERT_EQ(1, card.ShowSkillDetails(Skill(11), 2));
    EXPECT_EQ(std::wstring(L"t3:1180 SkillL"), card.GetNameLabel()->GetText());
    EXPECT_EQ(std::wstring(L"t3:275"), card.GetRequirementCaption(0)->GetText());
    // The requirement names the category of the level row and the level it asks for, red while
    // the own level is below it.
    EXPECT_EQ(std::wstring(L"t3:537 Swords 2"), card.GetRequirementLabel(0)->GetText());
    const CColor32 red = card.GetRequirementLabel(0)->GetTextColour();
    EXPECT_EQ(255, red.r);
    EXPECT_EQ(0, red.g);
    source.ownLevel = 5;
    ASSERT_EQ(1, card.ShowSkillDetails(Skill(11), 2));
    EXPECT_EQ(255, card.GetRequirementLabel(0)->GetTextColour().g);
    // A passive skill shows its name as it is.
    ASSERT_EQ(1, card.ShowSkillDetails(Skill(12), 3));
    EXPECT_EQ(std::wstring(L"SkillM"), card.GetNameLabel()->GetText());
}

TEST_F(SkillInfoCardTest, ADetailOptionOutsideOneToThreeShowsNoCard)
{
    struct S_CASE {
        uint8_t option;
        int shown;
    } cases[] = {{0, 0}, {4, 0}, {255, 0}, {1, 1}, {2, 1}, {3, 1}};
    for (const S_CASE& c : cases) {
        SCOPED_TRACE(int(c.option));
        g_UserOptions.OptionBytes[CSkillInfoCard::kDetailOption] = c.option;
        EXPECT_EQ(c.shown, card.Show(Skill(11), 1));
        EXPECT_EQ(c.shown == 1, !card.IsOwnHidden());
    }
}

TEST_F(SkillInfoCardTest, TheCardFollowsTheInfoCardModeByteAndShowsTheFullLayoutByDefault)
{
    // With the default options the full layout shows skill 11 on its first panel.
    ASSERT_EQ(1, card.Show(Skill(11), 1));
    EXPECT_EQ(0, card.GetShownPanel());
    struct S_CASE {
        uint8_t mode;        // byte 47
        uint8_t music;       // byte 178, the music mode, which the card leaves alone
        int panel;
    } cases[] = {{1, 3, 4}, {2, 3, 3}, {3, 1, 0}, {3, 2, 0}};
    for (const S_CASE& c : cases) {
        SCOPED_TRACE(int(c.mode) * 10 + c.music);
        g_UserOptions.OptionBytes[47] = c.mode;
        g_UserOptions.OptionBytes[178] = c.music;
        ASSERT_EQ(1, card.Show(Skill(11), 1));
        EXPECT_EQ(c.panel, card.GetShownPanel());
    }
    ResetUserOptions();
}

TEST_F(SkillInfoCardTest, TheSpecialRangeShowsTheDescriptionTextAndNoRequirement)
{
    ASSERT_EQ(1, card.ShowSkillDetails(Skill(10005), 3));
    EXPECT_TRUE(card.GetRequirementCaption(0)->IsOwnHidden());
    EXPECT_TRUE(card.GetRequirementLabel(0)->IsOwnHidden());
    EXPECT_EQ(1, card.ShowSkillDetails(Skill(13), 1));
    EXPECT_FALSE(card.GetRequirementCaption(2)->IsOwnHidden());
}

// Fill A lines its icon row up by the labels as filled: each label stands right after its icon
// and 5 pixels lower, the next icon 6 pixels after the label, and the level caption takes the
// seventh place 2 pixels lower; labels of different widths move the row.
TEST_F(SkillInfoCardTest, FillAPlacesEachIconSixPixelsAfterThePreviousLabel)
{
    ASSERT_EQ(1, card.ShowSkillDetails(Skill(11), 1));
    ASSERT_EQ(0, card.GetShownPanel());
    const float y = card.GetRowIcon(0)->GetPosition().GetPixelY();
    float x = 0.0f;
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const CUIElement* icon = card.GetRowIcon(i);
        const CUILabel* label = card.GetRowIconLabel(i);
        EXPECT_EQ(std::wstring(L"3"), label->GetText());
        EXPECT_FLOAT_EQ(x, icon->GetPosition().GetPixelX());
        EXPECT_FLOAT_EQ(y, icon->GetPosition().GetPixelY());
        EXPECT_FLOAT_EQ(x + icon->GetSize().GetPixelX(), label->GetPosition().GetPixelX());
        EXPECT_FLOAT_EQ(y + 5.0f, label->GetPosition().GetPixelY());
        x = label->GetPosition().GetPixelX() + label->GetSize().GetPixelX() + 6.0f;
    }
    EXPECT_FLOAT_EQ(x, card.GetLevelCaption()->GetPosition().GetPixelX());
    EXPECT_FLOAT_EQ(y + 2.0f, card.GetLevelCaption()->GetPosition().GetPixelY());
}

bool Overlaps(const CUIElement* a, const CUIElement* b)
{
    const CUIPoint pa = a->GetPosition(), sa = a->GetSize(), pb = b->GetPosition(), sb = b->GetSize();
    return pa.x < pb.x + sb.x && pb.x < pa.x + sa.x && pa.y < pb.y + sb.y && pb.y < pa.y + sa.y;
}

// The requirement line (caption and text) of panel A comes after the icon row, clear of caption
// 992, the icons, their labels and the level caption; panels B and C, which have no icon row,
// keep it 2 pixels below the description.
TEST_F(SkillInfoCardTest, TheRequirementLineStandsClearOfTheIconRow)
{
    struct S_CASE {
        int32_t id;
        int panel;
    } cases[] = {{11, 0}, {14, 0}, {12, 1}, {13, 2}};
    for (const S_CASE& c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_EQ(1, card.ShowSkillDetails(Skill(c.id), 1));
        ASSERT_EQ(c.panel, card.GetShownPanel());
        const CUILabel* caption = card.GetRequirementCaption(c.panel);
        const CUILabel* text = card.GetRequirementLabel(c.panel);
        ASSERT_FALSE(caption->IsOwnHidden());
        ASSERT_FALSE(text->IsOwnHidden());
        const float descriptionBottom =
            card.GetDescription(c.panel)->GetPosition().y + card.GetDescription(c.panel)->GetSize().y;
        if (c.panel != 0) {
            EXPECT_FLOAT_EQ(descriptionBottom + 2.0f, caption->GetPosition().y);
            EXPECT_FLOAT_EQ(descriptionBottom + 2.0f, text->GetPosition().y);
            continue;
        }
        std::vector<const CUIElement*> row = {card.GetIconCaption(), card.GetLevelCaption()};
        for (int i = 0; i < CSkillInfoCard::kIconCount; ++i) {
            row.push_back(card.GetRowIcon(i));
            row.push_back(card.GetRowIconLabel(i));
        }
        for (const CUIElement* e : row) {
            EXPECT_FALSE(Overlaps(caption, e)) << "the requirement caption covers " << e->GetId();
            EXPECT_FALSE(Overlaps(text, e)) << "the requirement text covers " << e->GetId();
            EXPECT_GE(caption->GetPosition().y, e->GetPosition().y + e->GetSize().y);
        }
        // The panel, and with it the card, ends below the line.
        const float panelTop = card.GetRequirementLabel(0)->GetParent()->GetPosition().y;
        EXPECT_GE(card.GetSize().y, panelTop + text->GetPosition().y + text->GetSize().y);
    }
}

TEST(SkillInfoCardIcons, CategoriesPickTheirHeaderIcon)
{
    struct S_CASE {
        int32_t category;
        int32_t icon;
    } cases[] = {{1, 247}, {6, 252}, {51, 253}, {57, 259}, {101, 260}, {105, 264}, {0, 247}, {58, 247}};
    for (const S_CASE& c : cases)
        EXPECT_EQ(c.icon, CSkillInfoCard::GetCategoryIcon(c.category)) << c.category;
}

} // namespace

}  // namespace CALYXO_TEST_FILE
