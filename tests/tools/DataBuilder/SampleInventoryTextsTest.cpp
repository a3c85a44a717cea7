// The sample data's texts of the inventory controller: its information texts take the item's
// name, and the result codes of the item checks it shows reach a text of table 4 through the
// text index.
#include "Client/Data/FileDataManager.h"
#include "Client/Data/TextTables.h"
#include "Client/UI/Draw/TextFormatter.h"
#include "tools/DataBuilder/SampleTextsAndTables.h"
#include "tools/DataWriters/DataFolderWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

TEST(SampleInventoryTexts, InformationTextsTakeTheNameAndResultCodesReachTheirTexts)
{
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::filesystem::path root =
        std::filesystem::path(temp) / (L"calyxo_inventory_texts_" + std::to_wstring(GetCurrentProcessId()));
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
        LoadTextTable3(files);
        LoadTextTable4(files);
        LoadTextIndex(files);
    }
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
    // The texts that were there before keep their numbers.
    EXPECT_EQ(GetIndexedKind(1), 2);
    EXPECT_EQ(std::wstring(GetIndexedText(3200)), std::wstring(GetText4(3)));
    UnloadTextIndex();
    UnloadTextTable4();
    UnloadTextTable3();
    std::filesystem::remove_all(root, ec);
}
