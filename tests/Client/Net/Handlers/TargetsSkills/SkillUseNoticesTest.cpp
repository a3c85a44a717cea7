// Code flags through the application's table: the own player's table entry, and the code's name
// shown as a system message with the flag's text.
#include "Client/Data/DataTableRegistry.h"
#include "Client/Data/TextTables.h"
#include "Client/Net/Messages/Category150.h"
#include "Client/UI/UIServices.h"
#include "tools/DataWriters/Tables/DataTableWriter.h"
#include "tools/DataWriters/Tables/TextTableWriter.h"

#include "Client/Net/Handlers/HandlerTestSupport.h"

#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

// Hands code-flag records straight to the handler table and checks both results: the byte kept on
// the own player and the line put on screen. The fixture first loads a name table and text table
// 3, then installs a recorder as the UI services, so a shown line comes wholly from data written
// here. TearDown undoes these installs before the base class ends, because they are global and
// would reach later tests.
class SkillUseNotices : public CHandlerTest {
protected:
    void SetUp() override
    {
        CHandlerTest::SetUp();
        std::string error;
        std::vector<uint8_t> names, master;
        tools::DataTableSpec spec;
        // Code 104 gets a name and 105 gets none, which makes 105 the unnamed case.
        spec.rows = {{{104}, {tools::DataCell::MakeText(u"Guard")}}};
        ASSERT_TRUE(tools::WriteDataTable(spec, names, error)) << error;
        ASSERT_TRUE(tools::WriteMasterTable({{0x9E766DBEu, names}}, master, error)) << error;
        ASSERT_EQ(1, g_DataTableRegistry.LoadMasterImage(master));
        // Size 1056 makes 1055, the text for switching off, the last valid index.
        std::vector<std::u16string> texts(1056);
        texts[1033] = u"%s on";
        texts[1055] = u"%s off";
        ASSERT_TRUE(LoadTextTableImage(3, tools::WriteTextTable(tools::MakeTextTableSpec(3, texts))));
        m_pPreviousServices = SetUIServices(&messages);
    }
    void TearDown() override
    {
        SetUIServices(m_pPreviousServices);
        UnloadTextTable3();
        g_DataTableRegistry.Unload();
        CHandlerTest::TearDown();
    }
    int Flag(int32_t code, uint8_t value)
    {
        S_NTF_150_65 flag;
        ConstructRecord(flag);
        flag.code = code;
        flag.flag = value;
        return table.HandleCategory(4, 150, 65, 1, &flag);
    }

    CSystemMessageLines messages;

private:
    IUIServices* m_pPreviousServices = nullptr;
};

TEST_F(SkillUseNotices, CodeFlagSetsTheOwnPlayersEntryAndShowsTheCodesName)
{
    CLocalPlayer* own = MakeOwn();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(Flag(104, 1), 1);
    // Code 104 lands in byte 3 and 105 in byte 4, so the index is the code less 101.
    EXPECT_EQ(own->m_anBytes5[3], 1);
    EXPECT_EQ(Flag(104, 0), 1);
    EXPECT_EQ(own->m_anBytes5[3], 0);
    EXPECT_EQ(Flag(105, 1), 1);   // no name row: the entry is set, nothing is shown
    EXPECT_EQ(own->m_anBytes5[4], 1);
    EXPECT_EQ(messages.shown, (std::vector<std::wstring>{L"1 Guard on", L"1 Guard off"}));
}

TEST_F(SkillUseNotices, WithoutTheOwnPlayerNothingIsShown)
{
    // MakeOwn was not called here, yet the handler still returns 1.
    EXPECT_EQ(Flag(104, 1), 1);
    EXPECT_TRUE(messages.shown.empty());
}

} // namespace

}  // namespace CALYXO_TEST_FILE
