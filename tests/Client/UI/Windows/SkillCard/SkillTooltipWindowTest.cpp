// The tooltip popup's skill window in its three forms: the name alone (an over-long name shows
// nothing), the header lines without the card, and the detailed body that embeds a full skill
// card, which needs the skill in the own skill book.
#include "Client/Data/DataTableRegistry.h"
#include "Client/Data/SkillBook.h"
#include "Client/Data/UserOptions.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Windows/Popups/PopupGameSource.h"
#include "Client/UI/Windows/Popups/SkillInfoCard.h"
#include "Client/UI/Windows/Tooltip/ItemTooltipWindow.h"
#include "Client/UI/Windows/Tooltip/SkillTooltipWindow.h"
#include "Client/UI/Windows/Tooltip/TooltipPopup.h"
#include "tools/DataWriters/Tables/DataTableWriter.h"
#include "../ControllerTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

using tools::DataCell;

class CBookSource : public IPopupGameSource {
public:
    const CSkillBook* GetSkillBook() override { return &book; }
    CSkillBook book;
};

bool WriteSkillTables()
{
    auto I = DataCell::MakeInt;
    auto T = DataCell::MakeText;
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
    std::vector<tools::DataRow> main, texts, levels, seconds;
    seconds.push_back({{2}, {T(u"Fire")}});
    main.push_back({{31}, {I(0), I(0), I(0), I(3), I(0), I(0)}});
    texts.push_back({{31}, {T(u"Spark"), T(u"A small spark.")}});
    levels.push_back({{31, 1}, {I(20), I(10), I(4)}});
    levels.push_back({{31, 2}, {I(30), I(12), I(5)}});
    std::vector<uint8_t> master;
    if (!add(kSkillTableId, main) || !add(kSkillTextTableId, texts) || !add(kSkillLevelTableId, levels) ||
        !add(kSkillSecondTableId, seconds))
        return false;
    return tools::WriteMasterTable(tables, master, error) && g_DataTableRegistry.LoadMasterImage(master) == 1;
}

class SkillTooltipWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetUserOptions();
        ASSERT_TRUE(LoadFormattedTable(3, 1400, {{542, " %s"}, {1179, " %s"}, {1180, " %s"}}));
        ASSERT_TRUE(WriteSkillTables());
        source.book.Build();
        previous = SetPopupGameSource(&source);
        ASSERT_EQ(1, window.Create(L"Title", CTooltipPopup::kSkillWindow, 14.0f));
        item.pszName = L"Scroll of Spark";
        item.pszSubtitle = L"Scroll";
        item.pszCategory = L"Scrolls";
        item.nRestriction = 3;
        item.nSkillId = 31;
        item.nSkillLevel = 1;
    }
    void TearDown() override
    {
        SetPopupGameSource(previous);
        source.book.ClearRecords();
        g_DataTableRegistry.Unload();
        UnloadTextTable3();
    }
    void Build(uint8_t mode)
    {
        g_UserOptions.OptionBytes[CTooltipPopup::kTooltipModeOption] = mode;
        window.BuildBody(item);
    }
    float FrameHeight() { return window.GetFrame()->GetSize().GetPixelY(); }

    CBookSource source;
    IPopupGameSource* previous = nullptr;
    CSkillTooltipWindow window;
    S_SKILL_ITEM item;
};

TEST_F(SkillTooltipWindowTest, NameOnlyShowsTheNameInAFrameFittedToIt)
{
    Build(1);
    EXPECT_EQ(std::wstring(L"Scroll of Spark"), window.GetNameLabel()->GetText());
    EXPECT_EQ(window.GetNameLabel()->GetSize().GetPixelX() + 16, window.GetFrame()->GetSize().GetPixelX());
    EXPECT_TRUE(window.GetSkillPanel()->IsOwnHidden());
    EXPECT_TRUE(window.GetTitleLabel()->IsOwnHidden());
    // A name longer than 1023 characters is not shown at all.
    const std::wstring huge(1024, L'x');
    item.pszName = huge.c_str();
    Build(1);
    EXPECT_EQ(std::wstring(), window.GetNameLabel()->GetText());
}

// The skill window's header lines take the item tooltip's colours: the title light blue, the
// subtitle green, name and category white, the restriction blue.
TEST_F(SkillTooltipWindowTest, TheHeaderLinesTakeTheItemTooltipsColours)
{
    CItemTooltipWindow itemWindow;
    ASSERT_EQ(1, itemWindow.Create(L"Title", CTooltipPopup::kWindowA, 14.0f));
    auto colour = [](const CUIElement* label) {
        const auto* l = dynamic_cast<const CUILabel*>(label);
        return l != nullptr ? l->GetTextColour().ToArgb() : 0u;
    };
    const struct {
        const char* line;
        const CUIElement* skill;
        const CUIElement* item;
        uint32_t argb;
    } cases[] = {
        {"title", window.GetTitleLabel(), itemWindow.GetTitleLabel(), 0xFF83DBFFu},
        {"subtitle", window.GetSubtitleLabel(), itemWindow.GetSubtitleLabel(), 0xFF00FF00u},
        {"name", window.GetNameLabel(), itemWindow.GetNameLabel(), 0xFFFFFFFFu},
        {"category", window.GetCategoryLabel(), itemWindow.GetCategoryLabel(), 0xFFFFFFFFu},
        {"restriction", window.GetRestrictionLabel(), itemWindow.GetRestrictionLabel(), 0xFF0000FFu},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(c.argb, colour(c.item));
        EXPECT_EQ(c.argb, colour(c.skill));
    }
}

TEST_F(SkillTooltipWindowTest, TheBasicFormShowsTheHeaderAndNeverTheCard)
{
    Build(2);
    EXPECT_EQ(286.0f, window.GetFrame()->GetSize().GetPixelX());
    EXPECT_TRUE(window.GetSkillPanel()->IsOwnHidden());
    EXPECT_FALSE(window.GetRestrictionLabel()->IsOwnHidden());
    const float withRestriction = FrameHeight();
    // A restriction code outside 2..7 adds no line.
    item.nRestriction = 9;
    Build(2);
    EXPECT_TRUE(window.GetRestrictionLabel()->IsOwnHidden());
    EXPECT_LT(FrameHeight(), withRestriction);
}

TEST_F(SkillTooltipWindowTest, TheHeaderPutsTheCategoryBesideTheNameAndCutsLongTexts)
{
    Build(2);
    CUILabel* subtitle = window.GetSubtitleLabel();
    CUILabel* name = window.GetNameLabel();
    CUILabel* category = window.GetCategoryLabel();
    CUILabel* restriction = window.GetRestrictionLabel();
    ASSERT_TRUE(subtitle && name && category && restriction);
    // The subtitle's line is 2 pixels above the name's line.
    EXPECT_EQ(8.0f, subtitle->GetPosition().GetPixelX());
    EXPECT_EQ(8.0f, subtitle->GetPosition().GetPixelY());
    const float nameY = 8.0f + subtitle->GetSize().GetPixelY() + 2.0f;
    EXPECT_EQ(8.0f, name->GetPosition().GetPixelX());
    EXPECT_EQ(nameY, name->GetPosition().GetPixelY());
    // The category stands on the name's line, 14 pixels right of the name.
    EXPECT_EQ(std::wstring(L"t3:542 Scrolls"), category->GetText());
    EXPECT_EQ(8.0f + name->GetSize().GetPixelX() + 14.0f, category->GetPosition().GetPixelX());
    EXPECT_EQ(nameY, category->GetPosition().GetPixelY());
    // The restriction starts the next line at the margin.
    EXPECT_EQ(8.0f, restriction->GetPosition().GetPixelX());
    EXPECT_EQ(nameY + name->GetSize().GetPixelY() + 4.0f, restriction->GetPosition().GetPixelY());
    EXPECT_EQ(restriction->GetPosition().GetPixelY() + restriction->GetSize().GetPixelY() + 4.0f + 4.0f,
              FrameHeight());

    // The subtitle keeps 96 units, the name and the category's name 32 each.
    const std::wstring longSubtitle(120, L's');
    const std::wstring longName(40, L'n');
    const std::wstring longCategory(40, L'c');
    item.pszSubtitle = longSubtitle.c_str();
    item.pszName = longName.c_str();
    item.pszCategory = longCategory.c_str();
    Build(2);
    EXPECT_EQ(std::wstring(96, L's'), subtitle->GetText());
    EXPECT_EQ(std::wstring(32, L'n'), name->GetText());
    EXPECT_EQ(L"t3:542 " + std::wstring(32, L'c'), category->GetText());
}

TEST_F(SkillTooltipWindowTest, TheDetailedFormEmbedsTheFullCardBelowTheHeader)
{
    Build(2);
    const float basic = FrameHeight();
    // The detailed card shows whatever the card-detail option says.
    g_UserOptions.OptionBytes[CSkillInfoCard::kDetailOption] = 0;
    Build(3);
    ASSERT_NE(nullptr, window.GetCard());
    EXPECT_FALSE(window.GetSkillPanel()->IsOwnHidden());
    EXPECT_EQ(0, window.GetCard()->GetShownPanel());
    EXPECT_EQ(std::wstring(L"t3:1179 Spark"), window.GetCard()->GetNameLabel()->GetText());
    EXPECT_GT(FrameHeight(), basic + window.GetCard()->GetSize().GetPixelY() - 1);
    // A skill the own book does not hold builds nothing.
    item.nSkillId = 99;
    item.pszName = L"Other";
    Build(3);
    EXPECT_EQ(std::wstring(L"Scroll of Spark"), window.GetNameLabel()->GetText());
}

// An item record as the popup holds it: a skill item whose skill (column 7) and level (column 8)
// the server's details set; the item tables hold no row for it.
class CSkillItemRecord : public ITooltipItemRecord {
public:
    uint32_t GetItemId() const override { return itemId; }
    int32_t GetCategory() const override { return CTooltipPopup::kSkillCategory; }
    uint32_t GetSkillId() const override { return skillId; }
    int32_t GetEquipmentType() const override { return 0; }
    void Load(uint32_t id) override { *this = CSkillItemRecord(); itemId = id; }
    void CopyFrom(const ITooltipItemRecord& other) override
    {
        itemId = other.GetItemId();
        skillId = other.GetSkillId();
        level = other.GetColumn(8);
    }
    int32_t GetColumn(int column) const override { return column == 8 ? level : 0; }
    uint32_t itemId = 0;
    uint32_t skillId = 0;
    int32_t level = 0;
};

// The popup with this program's skill window and the fixture's skill book.
class CSkillWindowSources : public ITooltipSources {
public:
    explicit CSkillWindowSources(const CSkillBook& book) : m_Book(book) {}
    ITooltipItemWindow* CreateItemWindow(float, int32_t, int32_t) override { return nullptr; }
    ITooltipSkillWindow* CreateSkillWindow(float fontSize, int32_t, int32_t windowId) override
    {
        window = new CSkillTooltipWindow();
        window->Create(L"Title", windowId, fontSize);
        return window;
    }
    std::unique_ptr<ITooltipItemRecord> CreateRecord(uint32_t itemId) override
    {
        auto record = std::make_unique<CSkillItemRecord>();
        record->Load(itemId);
        return record;
    }
    const ITooltipItemRecord* GetWornItem(int32_t, int32_t* stateWord) override
    {
        *stateWord = 0;
        return nullptr;
    }
    bool HasSkill(uint32_t skillId) override { return m_Book.FindSkill(skillId) != nullptr; }
    CSkillTooltipWindow* window = nullptr;

private:
    const CSkillBook& m_Book;
};

// The card in the popup's skill window shows the skill and level of the record the popup was
// given, the same skill that the popup checked in the own skill book.
TEST_F(SkillTooltipWindowTest, ThePopupsCardShowsTheRecordsSkillAtTheRecordsLevel)
{
    CSkillWindowSources sources(source.book);
    ITooltipSources* previousSources = SetTooltipSources(&sources);
    auto* popup = new CTooltipPopup();  // Destroy deletes it with the skill window
    ASSERT_EQ(1, popup->Create(CTooltipPopup::kTextSize));
    ASSERT_NE(nullptr, sources.window);
    ASSERT_NE(nullptr, sources.window->GetCard());
    g_UserOptions.OptionBytes[CTooltipPopup::kTooltipModeOption] = 3;
    CSkillItemRecord record;
    record.itemId = 5000;
    record.skillId = 31;
    record.level = 2;
    popup->ShowTooltip(1, 15, &record, 0);
    const std::wstring shown = sources.window->GetCard()->GetNameLabel()->GetText();
    const bool panelShown = !sources.window->GetSkillPanel()->IsOwnHidden();
    popup->Destroy();
    SetTooltipSources(previousSources);
    EXPECT_TRUE(panelShown);
    EXPECT_EQ(std::wstring(L"t3:1180 Spark"), shown);
}

TEST(SkillTooltipRestriction, CodesTwoToSevenPickTheirListString)
{
    const int expected[10] = {0, 0, 2, 6, 4, 3, 7, 8, 0, 0};
    for (int code = 0; code < 10; ++code)
        EXPECT_EQ(expected[code], CSkillTooltipWindow::GetRestrictionString(code)) << code;
}

} // namespace

}  // namespace CALYXO_TEST_FILE
