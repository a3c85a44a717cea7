// The account data as the program installs it: the sample account resource read from a data
// folder through the file manager.
#include "Client/App/Services/GameAccountProfile.h"
#include "Client/Data/FileDataManager.h"
#include "Support/FieldDrawSupport.h"
#include "tools/DataBuilder/Runs/SampleAccount.h"
#include "tools/DataWriters/DataFolderWriter.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace CALYXO_TEST_FILE {

TEST(GameAccountData, LoadsTheSampleAccountResourceThroughTheInstalledFiles)
{
    const std::filesystem::path root = testing_support::ProcessTempFolder(L"calyxo-account-");
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    std::string error;
    {
        tools::CDataFolderWriter writer(root.string());
        tools::AddSampleAccount(writer);
        ASSERT_TRUE(writer.Finish(error)) << error;
    }
    CFileDataManager files;
    ASSERT_TRUE(files.OpenIndexTables(root.wstring()));

    CAccountData& data = GetAccountData();
    EXPECT_EQ(data.Load("abc", 1), 0);   // nothing installed: no resource
    InstallGameAccountData(&files);
    ASSERT_EQ(data.Load("abc", 255), 1);
    EXPECT_EQ(data.GetAccountText(), "SAMPLE");
    EXPECT_FALSE(data.IsNone());
    EXPECT_EQ(data.GetDisplayText().rfind(L"Sample service agreement.", 0), 0u);
    EXPECT_EQ(data.IsConfirmed(), 0);   // no application: nothing confirmed
    InstallGameAccountData(nullptr);
    std::filesystem::remove_all(root, ec);
}

}  // namespace CALYXO_TEST_FILE
