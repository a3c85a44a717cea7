// The clan window and the clan header panel on a real device under Wine with the sample sheet and
// the sample clan texts: a fixture clan (name, emblem, members sorted by name, the head's
// buttons). The frame is kept as a BMP (the path is printed) and checked at a few pixels.
#include "ClanFakeSource.h"

#include "Client/Data/DataTableRegistry.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UITextButton.h"
#include "Client/UI/Lists/UIListView.h"
#include "Client/UI/Windows/Clan/ClanHeaderPanel.h"
#include "Client/UI/Windows/Clan/ClanMemberSource.h"
#include "Client/UI/Windows/Clan/ClanWindow.h"
#include "tools/DataBuilder/Runs/SampleClan.h"
#include "tools/DataWriters/Tables/DataTableWriter.h"
#include "../../PopupTextsSupport.h"
#include "../../UIDeviceTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

namespace CALYXO_TEST_FILE {

namespace {

using namespace uidevice;
using namespace clantest;

// The emblem texts of the sample data (row 3: the fourth run's clan).
bool LoadEmblemTable()
{
    std::string error;
    tools::DataTableSpec spec;
    tools::DataRow row;
    row.keys.push_back(3);
    row.cells = {tools::DataCell::MakeText(u"Gull"), tools::DataCell::MakeText(u" & Oar")};
    spec.rows.push_back(row);
    std::vector<uint8_t> table, master;
    if (!tools::WriteDataTable(spec, table, error) || !tools::WriteMasterTable({{0xD12EA0A9u, table}}, master, error))
        return false;
    return g_DataTableRegistry.LoadMasterImage(master) == 1;
}

class ClanWindowsDeviceTest : public UIDeviceTestBase {
protected:
    void SetUp() override
    {
        tools::SampleTexts table3, table4;
        std::vector<tools::TextIndexRecord> index;
        tools::AddClanTexts(table3, table4, index);
        ASSERT_TRUE(popuptest::LoadPopupTexts(table3));
        ASSERT_TRUE(LoadEmblemTable());
        source.members = SampleMembers();
        m_pPrevSource = SetClanControllerSource(&source);
        CClanMemberSource::SetDirectionBits(0);
        UIDeviceTestBase::SetUp();
    }
    void TearDown() override
    {
        UIDeviceTestBase::TearDown();
        SetClanControllerSource(m_pPrevSource);
        CClanMemberSource::SetDirectionBits(0);
        g_DataTableRegistry.Unload();
        popuptest::UnloadPopupTexts();
    }

    CFakeClanSource source;

private:
    IClanControllerSource* m_pPrevSource = nullptr;
};

} // namespace

TEST_F(ClanWindowsDeviceTest, TheClanWindowShowsTheClanItsSortedMembersAndTheHeadsButtons)
{
    auto* header = new CClanHeaderPanel(kTaskClassWindow, 0x7A46);
    manager.AddChild(header);
    header->Build();
    header->SetPosition(CUIPoint(20, 8));
    header->Show();
    header->Fill();

    auto* window = new CClanWindow(kTaskClassWindow, 0x7A41);
    manager.AddChild(window);
    window->Build();
    window->SetPosition(CUIPoint(20, 40));
    window->Show();
    window->RefreshMembers();
    window->GetMemberList()->SelectAndScroll(1, true, false);
    window->Fill(1);
    Frame();
    Frame();
    const std::vector<uint32_t> px = Draw();
    const std::wstring path = SaveArtefact(px, L"clan_window.bmp");
    std::printf("clan window frame saved to %ls\n", path.c_str());

    EXPECT_STREQ(L"Harbourwatch", window->GetNameLabel()->GetText());
    EXPECT_STREQ(L"Gull & Oar", window->GetEmblemLabel()->GetText());
    EXPECT_STREQ(L"Members: 5 of 50", window->GetCountLabel()->GetText());
    EXPECT_STREQ(L"Harbourwatch", header->GetNameLabel()->GetText());
    EXPECT_STREQ(L"Gull & Oar", header->GetEmblemLabel()->GetText());
    EXPECT_STREQ(L"head", header->GetRankLabel()->GetText());
    // Online members by name, the selected row (Corin) a member the head may act on.
    const std::vector<int32_t>& shown = window->GetMemberSource()->GetShown();
    ASSERT_EQ(4u, shown.size());
    EXPECT_EQ(L"Aldo", source.members[static_cast<size_t>(shown[0])].name);
    EXPECT_EQ(L"Runa", source.members[static_cast<size_t>(shown[3])].name);
    for (int i = 0; i < CClanWindow::BUTTON_COUNT; ++i)
        EXPECT_FALSE(window->GetButton(i)->IsDisabled()) << i;
    // Light text on the labels and in the member list.
    auto light = [](S_RGB c) { return c.r > 180 && c.g > 180 && c.b > 180; };
    EXPECT_TRUE(AnyPixelIn(px, window->GetNameLabel(), light));
    EXPECT_TRUE(AnyPixelIn(px, header->GetRankLabel(), light));
    EXPECT_TRUE(AnyPixelIn(px, window->GetMemberList(), light));
    // The window's frame differs from the cleared background.
    const CUIPoint p = window->GetScreenPosition();
    const S_RGB inside = At(px, int(p.x) + 180, int(p.y) + 100);
    EXPECT_FALSE(inside.r == 0x30 && inside.g == 0x30 && inside.b == 0x30);
}

}  // namespace CALYXO_TEST_FILE
