// The sample data's text table 1 as the toolkit reads it: the confirm-box captions and the
// line-breaking rules of the text view.
#include "Client/Data/FileDataManager.h"
#include "Client/Data/TextTables.h"
#include "Client/UI/Draw/UITextLayout.h"
#include "tools/DataBuilder/SampleTextsAndTables.h"
#include "tools/DataWriters/DataFolderWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

TEST(SampleTexts, TableOneHoldsTheConfirmCaptionsAndTheLineBreakingSets)
{
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::filesystem::path root =
        std::filesystem::path(temp) / (L"calyxo_texts_" + std::to_wstring(GetCurrentProcessId()));
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    {
        tools::CDataFolderWriter writer(root.string());
        tools::AddSampleTextsAndTables(writer);
        std::string error;
        ASSERT_TRUE(writer.Finish(error)) << error;
    }
    {
        CFileDataManager files;
        ASSERT_TRUE(files.OpenIndexTables(root.wstring()));
        LoadTextTable1(files);
        LoadTextTable3(files);
    }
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
    UnloadTextTable1();
    UnloadTextTable3();
    std::filesystem::remove_all(root, ec);
}
