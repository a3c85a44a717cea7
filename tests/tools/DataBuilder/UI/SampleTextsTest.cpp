// The sample data's text tables as the toolkit reads them: the confirm-box captions and the
// line-breaking rules of the text view, the texts of the inventory controller, and the recipe
// window's texts and tables.
#include "Client/Data/DataTableRegistry.h"
#include "Client/Data/FileDataManager.h"
#include "Client/Data/TextTables.h"
#include "Client/UI/Draw/TextFormatter.h"
#include "Client/UI/Draw/UITextLayout.h"
#include "tools/DataBuilder/Runs/SampleItems.h"
#include "tools/DataBuilder/Runs/SampleRecipes.h"
#include "tools/DataBuilder/UI/SampleTextsAndTables.h"
#include "tools/DataWriters/DataFolderWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace CALYXO_TEST_FILE {

namespace {

// The sample texts written into a folder of their own, with tables 1, 3 and 4 and the text
// index loaded from it.
class SampleTexts : public ::testing::Test {
protected:
    void SetUp() override
    {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        root = std::filesystem::path(temp) / (L"calyxo_texts_" + std::to_wstring(GetCurrentProcessId()));
        std::filesystem::remove_all(root, ec);
        {
            tools::CDataFolderWriter writer(root.string());
            tools::AddSampleTextsAndTables(writer);
            std::string error;
            ASSERT_TRUE(writer.Finish(error)) << error;
        }
        CFileDataManager files;
        ASSERT_TRUE(files.OpenIndexTables(root.wstring()));
        LoadTextTable1(files);
        LoadTextTable2(files);
        LoadTextTable3(files);
        LoadTextTable4(files);
        LoadTextIndex(files);
    }
    void TearDown() override
    {
        UnloadTextIndex();
        UnloadTextTable4();
        UnloadTextTable1();
        UnloadTextTable2();
        UnloadTextTable3();
        std::filesystem::remove_all(root, ec);
    }

    std::filesystem::path root;
    std::error_code ec;
};

} // namespace

TEST_F(SampleTexts, TableOneHoldsTheConfirmCaptionsAndTheLineBreakingSets)
{
    ASSERT_TRUE(IsTextTableLoaded(1));
    EXPECT_EQ(std::wstring(GetText1(162)), L"Yes");
    EXPECT_EQ(std::wstring(GetText1(163)), L"No");
    EXPECT_EQ(std::wstring(GetText1(272)), L"OK");
    EXPECT_EQ(std::wstring(GetText1(324)), L"Help"); // the help balloon's title
    // The data's rules are the ones the text view falls back to without them.
    const S_UI_LINE_BREAK_SETS fromTable = S_UI_LINE_BREAK_SETS::FromTextTable();
    const S_UI_LINE_BREAK_SETS defaults = S_UI_LINE_BREAK_SETS::Defaults();
    EXPECT_EQ(fromTable.noBreakBefore, defaults.noBreakBefore);
    EXPECT_EQ(fromTable.hanging, defaults.hanging);
    EXPECT_EQ(fromTable.words, defaults.words);
    // Table 3: the world start's replay-stop message and the sample help text.
    ASSERT_TRUE(IsTextTableLoaded(3));
    EXPECT_NE(std::wstring(GetText3(444)).find(L"stopped"), std::wstring::npos);
    EXPECT_NE(std::wstring(GetText3(1300)).find(L"check box"), std::wstring::npos);
    EXPECT_EQ(std::wstring(GetText1(276)), L"1"); // the lists' first row label
    EXPECT_EQ(std::wstring(GetText3(276)), L"~"); // the candidate list's cut mark
    for (int id = 277; id <= 282; ++id)           // the input-mode names
        EXPECT_FALSE(std::wstring(GetText3(id)).empty()) << id;
    // The key names after entry 273 (their count its value), "no key", the modifier names, the
    // gauge's pair, the entry counts and the entry states.
    EXPECT_EQ(GetTextParam1(273), 145);
    EXPECT_EQ(std::wstring(GetTextInList1(273, 63)), L"F5");
    EXPECT_EQ(std::wstring(GetTextInList1(273, 30)), L"A");
    EXPECT_EQ(std::wstring(GetText1(274)), L"(none)");
    for (int id : {268, 269, 270, 388, 569, 983, 1092, 1093, 1283, 1377})
        EXPECT_FALSE(std::wstring(GetText3(id)).empty()) << id;
}

// The login-phase windows name their captions, questions and reasons in table 2 and the back
// button in table 1.
TEST_F(SampleTexts, ThePreGameWindowsFindTheirTexts)
{
    ASSERT_TRUE(IsTextTableLoaded(2));
    for (int id : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 20, 21, 22, 23, 24, 25, 26, 27, 59, 69,
                   70, 71, 88, 92, 93, 94, 108, 109, 110, 111, 112, 113, 114, 116})
        EXPECT_FALSE(std::wstring(GetText2(id)).empty()) << id;
    EXPECT_EQ(std::wstring(GetText2(5)), L"Password");
    // The title of the login server's message pages, which no older sample text may hold.
    EXPECT_EQ(std::wstring(GetText2(1)), L"Server messages");
    EXPECT_EQ(std::wstring(GetText1(229)), L"Back");
    // The make screens' empty-birthday message and part 3's page caption.
    EXPECT_EQ(std::wstring(GetText2(89)), L"Enter the birthday.");
    EXPECT_EQ(std::wstring(GetText2(115)), L"Choose part 3.");
}

// The inventory's information texts take the item's name, and the result codes of the item
// checks it shows reach a text of table 4 through the text index.
TEST_F(SampleTexts, InventoryAndMoneyTextsTakeTheirArgumentsAndResultCodesReachTheirTexts)
{
    ASSERT_TRUE(IsTextTableLoaded(3));
    ASSERT_TRUE(IsTextIndexLoaded());
    for (int id : {1001, 1002, 1003, 1004, 1122, 1123, 1239, 1240, 1241, 1242, 1446}) {
        wchar_t text[256];
        FormatText(text, GetText3(id), L"Herb");
        EXPECT_NE(std::wstring(text).find(L"Herb"), std::wstring::npos) << id;
    }
    for (int id : {245, 246, 247, 482, 1345, 509, 510, 511})
        EXPECT_FALSE(std::wstring(GetText3(id)).empty()) << id;
    for (int code : {2001, 2045, 2046, 2047, 2048, 2052}) {
        EXPECT_FALSE(std::wstring(GetIndexedText(code)).empty()) << code;
        EXPECT_EQ(GetIndexedKind(code), 2) << code;
    }
    // The money lines take the own name and an amount, like the item lines take a name, an item
    // and a count.
    const struct {
        int id;
        const wchar_t* line;
    } money[] = {{166, L"Runa received 12 coins."}, {169, L"Runa lost 12 coins."}};
    for (const auto& m : money) {
        wchar_t text[256];
        FormatText(text, GetText3(m.id), L"Runa", 12);
        EXPECT_EQ(std::wstring(text), m.line) << m.id;
    }
    wchar_t gained[256];
    FormatText(gained, GetText3(157), L"Mira", L"Herb", 2);
    EXPECT_EQ(std::wstring(gained), L"Mira received Herb x2.");
    // The texts that were there before keep their numbers.
    EXPECT_EQ(GetIndexedKind(1), 2);
    EXPECT_EQ(std::wstring(GetIndexedText(3200)), std::wstring(GetText4(3)));
}

TEST_F(SampleTexts, TheRecipeWindowFindsItsSkillsRecipesAndTexts)
{
    EXPECT_EQ(std::wstring(GetText3(906)), L"%d left");
    EXPECT_EQ(std::wstring(GetText3(907)), L"All skills");
    for (int code : {5605, 5610, 5612})
        EXPECT_FALSE(std::wstring(GetIndexedText(code)).empty()) << code;

    CFileDataManager files;
    ASSERT_TRUE(files.OpenIndexTables(root.wstring()));
    // Only the master table is needed here (the folder holds no tagged table).
    g_DataTableRegistry.Load(files);
    ASSERT_TRUE(g_DataTableRegistry.IsLoaded());
    const CDataTable* modes = g_DataTableRegistry.GetTable3BF21986();
    const CDataTable* skills = g_DataTableRegistry.GetTableFD38E805();
    const CDataTable* recipes = g_DataTableRegistry.GetTable28D36947();
    ASSERT_NE(nullptr, modes);
    ASSERT_NE(nullptr, skills);
    ASSERT_NE(nullptr, recipes);
    // Two production skills of mode 1, each with its skill row.
    int modeOne = 0;
    for (uint32_t i = 0; i < modes->GetRowCount(); ++i) {
        const CTableRowRef row{modes, static_cast<int32_t>(i)};
        if (row.GetInt(1) != 1)
            continue;
        ++modeOne;
        const int32_t id = modes->GetKey(i, 0);
        EXPECT_TRUE(skills->FindRow(&id).IsValid()) << id;
    }
    EXPECT_EQ(2, modeOne);
    // Three recipes of herbs and potions; one needs 20 herbs.
    ASSERT_EQ(3u, recipes->GetRowCount());
    int twentyHerbs = 0;
    for (uint32_t i = 0; i < recipes->GetRowCount(); ++i) {
        const CTableRowRef row{recipes, static_cast<int32_t>(i)};
        for (int k = 0; k < 8; ++k) {
            const int32_t item = row.GetInt(4 + 3 * k);
            if (item == 0)
                continue;
            EXPECT_TRUE(item == tools::kSampleHerb || item == tools::kSamplePotion) << item;
            if (item == tools::kSampleHerb && row.GetInt(5 + 3 * k) == 20)
                ++twentyHerbs;
        }
    }
    EXPECT_EQ(1, twentyHerbs);
    g_DataTableRegistry.Unload();
}

// Id 1409 names two texts: entry 1409 of table 3 is the match's line about a side member out of
// the match, and the result code 1409 reaches the friend list's refusal through the text index.
// The maps' labels find their formats.
TEST_F(SampleTexts, TheMatchLineAndTheFriendCodeOf1409KeepTheirOwnTexts)
{
    EXPECT_EQ(std::wstring(L"%s: %s is out of the match."), GetText3(1409));
    EXPECT_EQ(std::wstring(L"That character is already your friend."), GetIndexedText(1409));
    wchar_t text[128] = {};
    FormatText(text, 128, GetText3(1194), 1, 0);
    EXPECT_EQ(std::wstring(L"1 min 0 s"), text);
    FormatText(text, 128, GetText3(399), L"Valley", 3);
    EXPECT_EQ(std::wstring(L"Valley, channel 3"), text);
}

TEST_F(SampleTexts, TheMissionPanelsFindTheirTitlesPagesAndTheResultGrades)
{
    EXPECT_EQ(std::wstring(GetText3(1264)), L"Goals");
    EXPECT_EQ(std::wstring(GetText3(1265)), L"Risks");
    EXPECT_EQ(std::wstring(GetListText1(387, 1)), L"Next");
    EXPECT_EQ(std::wstring(GetListText1(387, 3)), L"Also");
    // The paged text window's three pages.
    EXPECT_EQ(3, GetTextParam3(1178));
    EXPECT_FALSE(std::wstring(GetListText3(1178, 2)).empty());

    CFileDataManager files;
    ASSERT_TRUE(files.OpenIndexTables(root.wstring()));
    g_DataTableRegistry.Load(files);
    ASSERT_TRUE(g_DataTableRegistry.IsLoaded());
    const CDataTable* grades = g_DataTableRegistry.GetTable(0x099E176Cu);
    ASSERT_NE(nullptr, grades);
    // Grades 1-5 in row order with rising thresholds.
    ASSERT_EQ(5u, grades->GetRowCount());
    for (int32_t i = 1; i < 5; ++i) {
        const CTableRowRef before{grades, i - 1}, row{grades, i};
        EXPECT_LT(before.GetInt(1), row.GetInt(1)) << i;
    }
    g_DataTableRegistry.Unload();
}

}  // namespace CALYXO_TEST_FILE
