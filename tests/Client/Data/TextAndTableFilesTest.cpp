// Text tables and the master table written into a Data folder, read back by file id through
// the data-file manager and the compressed container.
#include "Client/Data/DataTableRegistry.h"
#include "Client/Data/FileDataManager.h"
#include "Client/Data/TextTables.h"

#include "tests/Client/Data/DataTestSupport.h"
#include "tools/DataBuilder/UI/SampleGameTables.h"
#include "tools/DataBuilder/UI/SampleTextsAndTables.h"
#include "tools/DataWriters/DataFolderWriter.h"
#include "tools/DataWriters/Tables/DataTableWriter.h"
#include "tools/DataWriters/Tables/TextTableWriter.h"

#include <gtest/gtest.h>

namespace CALYXO_TEST_FILE {

namespace {

// The text tables, the text index and g_DataTableRegistry are shared by the whole test program, so
// a test writes into its own temporary folder and TearDown empties the shared state again. The
// usual order is to add files to a writer, pass the writer to Open, and only then call the loaders
// on m_Manager.
class TextAndTableFilesTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Tables 1 to 4 each get an empty image in place of whatever the test loaded; without this
        // a later test could find text where it expects an unloaded table.
        for (int t = 1; t <= 4; ++t)
            LoadTextTableImage(t, {});
        UnloadTextIndex();
        g_DataTableRegistry.Unload();
    }
    // Finish has to come first, because the manager opens index tables that the writer leaves in
    // the folder. If Finish fails, the assertion returns before they are opened.
    void Open(tools::CDataFolderWriter& writer)
    {
        std::string error;
        ASSERT_TRUE(writer.Finish(error)) << error;
        m_Manager.OpenIndexTables(m_Folder.Wide());
    }
    // Members are destroyed in reverse order, so the manager goes before the folder whose files it
    // opened.
    datatest::CTempFolder m_Folder;
    CFileDataManager m_Manager;
};

TEST_F(TextAndTableFilesTest, TextTablesLoadByFileId)
{
    tools::CDataFolderWriter writer(m_Folder.Narrow());
    writer.AddFile(0x03080001, tools::WriteTextTable(tools::MakeTextTableSpec(1, {u"a", u"b"})));
    writer.AddFile(0x03080004, tools::WriteTextTable(tools::MakeTextTableSpec(4, {u"x", u"y", u"z"})));
    // The index leads from id 42 to entry 2 of table 4, the third string "z", and gives it kind 2;
    // both lookups below go through this one record.
    writer.AddFile(0x03080005, tools::WriteTextIndex({{42, 2, 2}}));
    Open(writer);
    ClearTextDataMismatch();
    LoadTextTable1(m_Manager);
    LoadTextTable2(m_Manager); // missing file: stays unloaded
    LoadTextTable4(m_Manager);
    LoadTextIndex(m_Manager);
    EXPECT_STREQ(L"b", GetText1(1));
    EXPECT_FALSE(IsTextTableLoaded(2));
    EXPECT_STREQ(L"?", GetText2(0));
    EXPECT_STREQ(L"z", GetIndexedText(42));
    EXPECT_EQ(2, GetIndexedKind(42));
    // The missing table 2 does not raise the mismatch flag, which was cleared before the loads.
    EXPECT_FALSE(GetTextDataMismatch());
    // Loading again replaces the first image.
    LoadTextTable1(m_Manager);
    EXPECT_STREQ(L"a", GetText1(0));
}

TEST_F(TextAndTableFilesTest, ATextFileAboveTheSizeLimitCountsAsMissing)
{
    tools::CDataFolderWriter writer(m_Folder.Narrow());
    // At two bytes a character this one string already fills the size limit, so whatever else the
    // format stores takes the file over it.
    std::vector<std::u16string> texts(1, std::u16string(kTextTableMaxFileSize / 2, u'w'));
    writer.AddFile(0x03080003, tools::WriteTextTable(tools::MakeTextTableSpec(3, texts)));
    Open(writer);
    LoadTextTable3(m_Manager);
    EXPECT_FALSE(IsTextTableLoaded(3));
    EXPECT_STREQ(L"?", GetText3(0));
}

TEST_F(TextAndTableFilesTest, MasterTableLoadsThroughTheCompressedContainer)
{
    tools::DataTableSpec skills;
    skills.rows.push_back(tools::DataRow{{1001}, {tools::DataCell::MakeText(u"Slash")}});
    // A negative key, listed after a larger one, has to be found by its exact value further down.
    skills.rows.push_back(tools::DataRow{{-4}, {tools::DataCell::MakeText(u"Minus")}});
    std::vector<uint8_t> image, master;
    std::string error;
    ASSERT_TRUE(tools::WriteDataTable(skills, image, error)) << error;
    ASSERT_TRUE(tools::WriteMasterTable({{0xE3347FA5u, image}}, master, error)) << error;
    tools::CDataFolderWriter writer(m_Folder.Narrow());
    // The last argument stores the file in the compressed container; the next test passes false
    // and the load is refused.
    writer.AddFile(kMasterTableFileId, master, true);
    Open(writer);
    // Without the MTT10001 table the load fails, but the master table stays loaded.
    EXPECT_EQ(0, g_DataTableRegistry.Load(m_Manager));
    ASSERT_TRUE(g_DataTableRegistry.IsLoaded());
    EXPECT_FALSE(g_DataTableRegistry.GetMttTable().IsLoaded());
    const CDataTable* texts = g_DataTableRegistry.GetTableE3347FA5();
    ASSERT_NE(nullptr, texts);
    const int32_t key = -4;
    EXPECT_EQ(L"Minus", texts->FindRow(&key).GetText(0));
}

TEST_F(TextAndTableFilesTest, MissingOrUncompressedMasterFailsToLoad)
{
    {
        // The folder holds no master table at all, the first of the two ways to fail.
        tools::CDataFolderWriter writer(m_Folder.Narrow());
        Open(writer);
        EXPECT_EQ(0, g_DataTableRegistry.Load(m_Manager));
    }
    // The second case needs its own folder and manager, since the fixture's pair has already been
    // written and opened.
    datatest::CTempFolder other;
    tools::CDataFolderWriter writer(other.Narrow());
    std::vector<uint8_t> master;
    std::string error;
    ASSERT_TRUE(tools::WriteMasterTable({}, master, error));
    writer.AddFile(kMasterTableFileId, master, false); // not a container: refused
    ASSERT_TRUE(writer.Finish(error)) << error;
    CFileDataManager manager;
    manager.OpenIndexTables(other.Wide());
    EXPECT_EQ(0, g_DataTableRegistry.Load(manager));
    EXPECT_FALSE(g_DataTableRegistry.IsLoaded());
}

TEST_F(TextAndTableFilesTest, SampleContentHoldsTheBenchmarkTextsAndTables)
{
    tools::CDataFolderWriter writer(m_Folder.Narrow());
    tools::AddSampleTextsAndTables(writer);
    tools::AddSampleGameTables(writer);
    ASSERT_TRUE(writer.HasFile(kMasterTableFileId));
    Open(writer);
    ClearTextDataMismatch();
    LoadTextTable1(m_Manager);
    LoadTextTable3(m_Manager);
    LoadTextTable4(m_Manager);
    LoadTextIndex(m_Manager);
    EXPECT_FALSE(GetTextDataMismatch());
    EXPECT_STREQ(L"%1 full screen", GetText1(325));
    EXPECT_STREQ(L"Resolution", GetText1(174));
    EXPECT_STREQ(L"End", GetText1(434));
    EXPECT_STREQ(L"OK", GetText1(0));
    // The option choices are lists: the strings of list 152, and nothing past its count.
    EXPECT_STREQ(L"HDR", GetListText1(152, 2));
    // Past the count the answer is an empty string, unlike the "?" of a table that is not loaded.
    EXPECT_STREQ(L"", GetListText1(152, 3));
    EXPECT_STREQ(L"Screenshot saved: %1", GetText3(1280));
    EXPECT_STREQ(L"Connection to the server was lost.", GetIndexedText(1));
    // The sample content also brings the MTT10001 table, so the load that returned 0 with a master
    // table lacking it succeeds here.
    ASSERT_EQ(1, g_DataTableRegistry.Load(m_Manager));
    const int32_t mtt[6] = {1, 0, 0, 1, 0, 0}; // two triples, interleaved by the table
    ASSERT_NE(nullptr, g_DataTableRegistry.GetMttTable().FindMtt(mtt));
    const int32_t slash = 1001;
    EXPECT_EQ(L"Slash", g_DataTableRegistry.GetTableE3347FA5()->FindRow(&slash).GetText(0));
    // This table has a two-part key, so FindRow is given both numbers, 1001 and 3; a table with a
    // single key gets the address of one number.
    const int32_t level[2] = {1001, 3};
    EXPECT_EQ(15, g_DataTableRegistry.GetTable4CCE3371()->FindRow(level).GetByte(7));
    EXPECT_EQ(3002, g_DataTableRegistry.GetTable(0xCCCDE191u)->FindRow(&slash).GetInt(20));
    EXPECT_EQ(101, FindActorClassRowByKey(3, 1, 2, 0).GetInt(0));
    EXPECT_NE(nullptr, g_DataTableRegistry.GetTable(0x6620AE8Eu));
    // The runs' cast skill 100: raised hands (motion index 40), the strike of its result (41) and
    // the flinch of its hit (42); its action group and the timing of the cast's effects.
    const int32_t cast = 100;
    EXPECT_EQ(40, g_DataTableRegistry.GetTable(0x6620AE8Eu)->FindRow(&cast).GetInt(0));
    EXPECT_EQ(41, g_DataTableRegistry.GetTable(0x6620AE8Eu)->FindRow(&cast).GetInt(19));
    EXPECT_EQ(42, g_DataTableRegistry.GetTable(0xCCCDE191u)->FindRow(&cast).GetInt(0));
    const int32_t group = 1;
    EXPECT_EQ(cast, g_DataTableRegistry.GetTable(0xA86EF228u)->FindRow(&group).GetInt(11));
    // The third key part, 40, equals the motion index just read from the cast skill's row, so the
    // two tables have to agree.
    EXPECT_EQ(20, FindActorClassRowByKey(3, 1, 40, 0).GetInt(0));
    EXPECT_NE(nullptr, g_DataTableRegistry.GetTable9E766DBE());
    EXPECT_NE(nullptr, g_DataTableRegistry.GetTableFD38E805());
}

} // namespace

}  // namespace CALYXO_TEST_FILE
