// The friend window built by the test: the grouped list as the friend list source gives it
// (status images, offline friends with the show-offline box, locations with and without a map
// row, compact mode), the renames of the group edit panel and the buttons by selection.
#include "../UIManagerTestSupport.h"
#include "FriendTestSupport.h"

#include "Client/UI/Controls/UICheckBox.h"
#include "Client/UI/Controls/UIEditBox.h"
#include "Client/UI/Controls/UIImage.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UITextButton.h"
#include "Client/UI/Draw/UIImageTable.h"
#include "Client/UI/Windows/Friend/FriendGroupEditPanel.h"
#include "Client/UI/Windows/Friend/FriendListPanel.h"
#include "Client/UI/Windows/Friend/FriendWindow.h"

#include <gtest/gtest.h>

namespace CALYXO_TEST_FILE {

namespace {

// Builds a friend window in the manager fixture and reads back what it lists, with a fake source
// in place of the real friend list. A test fills the fake first, then calls RebuildList for the
// whole list or UpdateEntry for one friend, and looks the entries up by id. Nothing is drawn here:
// the checks read image ids, visibility, label texts and button states. Text 339 of table 3 reads
// "t3:339" followed by its arguments, so an expected string shows both which text was picked and
// what was put into it.
constexpr int32_t kWindowId = 0x7A02;
// A location packs the map number above bit 20 and the spot below it: 5 * 1048576 + 291 comes back
// as map 5, spot 291.
constexpr int32_t kHarbour = 5 * (1 << 20) + 291;

class FriendWindow : public UIManagerFixture {
protected:
    void SetUp() override
    {
        UIManagerFixture::SetUp();
        ASSERT_TRUE(LoadFriendTexts());
        SetUIServices(&messages);
        // The fake goes in before the window is built, so Build and Show already see it. The
        // source that was set before is kept for TearDown.
        previous = SetFriendListSource(&source);
        window = new CFriendWindow(kTaskClassWindow, kWindowId);
        manager.AddChild(window);
        window->Build();
        window->Show();
    }
    void TearDown() override
    {
        // The fake is a member of the fixture and dies with it, so the earlier source has to be
        // back before then.
        SetFriendListSource(previous);
        UnloadTextTable3();
        UIManagerFixture::TearDown();
    }

    CFriendListEntry* Entry(int32_t id) const
    {
        // Gives null both for an id that is not listed and for an entry of another type, which
        // lets the tests use null as "not in the list".
        return dynamic_cast<CFriendListEntry*>(window->GetListPanel()->GetList()->FindEntry(id));
    }
    void ShowOffline(bool on) { window->GetListPanel()->GetShowOffline()->SetChecked(on); }

    CMessageServices<CTestServices> messages;
    CFakeFriendSource source;
    IFriendListSource* previous = nullptr;
    CFriendWindow* window = nullptr;
};

TEST_F(FriendWindow, StatusValuesPickTheirImages)
{
    // Statuses 0 and 1 share one image and 2 to 4 have their own, so status 3 gives 1065. Values
    // on either side of that range, such as 5 and -1, give no image.
    const struct {
        int32_t status;
        int image;   // -1: none
    } cases[] = {{0, 1063}, {1, 1063}, {2, 1064}, {3, 1065}, {4, 1066}, {5, -1}, {6, -1}, {-1, -1}};
    int32_t id = 100;
    for (const auto& c : cases)
        source.friends.push_back(CFakeFriendSource::Friend(id++, L"F", 0, 1, c.status));
    window->RebuildList();
    // Ids follow the order of the table, 100 to 107, so counting again from 100 pairs each case
    // with its own entry.
    id = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        CFriendListEntry* entry = Entry(id++);
        ASSERT_NE(nullptr, entry);
        EXPECT_EQ(c.image, entry->GetStatusImageId());
        // The id alone would not show that the image control was left empty, so that is checked as
        // well.
        if (c.image < 0) {
            EXPECT_FALSE(entry->GetStatusImage()->HasImage());
        }
    }
}

TEST_F(FriendWindow, OfflineFriendsShowOnlyWithTheBoxAndThenInGrey)
{
    source.friends = {CFakeFriendSource::Friend(7, L"Joran", 2, 0)};
    ShowOffline(false);
    window->RebuildList();
    EXPECT_EQ(nullptr, Entry(7));
    // With the box off, the update of an offline friend returns 0 and adds nothing. Once the box
    // is on, the same call returns 1 and adds the entry without a rebuild.
    EXPECT_EQ(0, window->UpdateEntry(7));
    EXPECT_EQ(nullptr, Entry(7));
    ShowOffline(true);
    EXPECT_EQ(1, window->UpdateEntry(7));
    CFriendListEntry* entry = Entry(7);
    ASSERT_NE(nullptr, entry);
    EXPECT_FALSE(entry->GetStatusImage()->IsVisible());
    EXPECT_EQ(-1, entry->GetStatusImageId());
    EXPECT_FALSE(entry->GetLevel()->IsVisible());
    EXPECT_FALSE(entry->GetLocation()->IsVisible());
    EXPECT_STREQ(L"Joran", entry->GetName()->GetText());
}

TEST_F(FriendWindow, LocationWithoutAMapRowShowsTheCode)
{
    // Map 5 has no row in the fake, so Ada gets text 339 with the bare numbers 5 and 291. Map 7
    // has one, so Bo gets text 536 with "Lake" and 40. Bo's level 0 is shown as text 519 instead
    // of a number.
    source.friends = {CFakeFriendSource::Friend(8, L"Ada", 0, 1, 1, 12, kHarbour),
                      CFakeFriendSource::Friend(9, L"Bo", 0, 1, 1, 0, 7 * (1 << 20) + 40)};
    source.maps[7] = L"Lake";
    window->RebuildList();
    ASSERT_NE(nullptr, Entry(8));
    EXPECT_STREQ(L"t3:339 5 291", Entry(8)->GetLocation()->GetText());
    EXPECT_STREQ(L"t3:536 Lake 40", Entry(9)->GetLocation()->GetText());
    EXPECT_STREQ(L"12", Entry(8)->GetLevel()->GetText());
    EXPECT_STREQ(L"t3:519", Entry(9)->GetLevel()->GetText());
}

TEST_F(FriendWindow, CompactModeHidesLevelAndLocation)
{
    source.friends = {CFakeFriendSource::Friend(8, L"Ada", 0, 1), CFakeFriendSource::Friend(9, L"Bo", 3, 1)};
    // The mode is set before the rebuild, and the two friends sit in different groups, 0 and 3, so
    // it has to reach more than one group.
    window->GetListPanel()->m_nLayoutMode = 1;
    window->RebuildList();
    for (int32_t id : {8, 9}) {
        SCOPED_TRACE(id);
        ASSERT_NE(nullptr, Entry(id));
        EXPECT_TRUE(Entry(id)->GetStatusImage()->IsVisible());
        EXPECT_TRUE(Entry(id)->GetName()->IsVisible());
        EXPECT_FALSE(Entry(id)->GetLevel()->IsVisible());
        EXPECT_FALSE(Entry(id)->GetLocation()->IsVisible());
    }
}

TEST_F(FriendWindow, GroupWithoutANameIsSkippedAndTheOthersStay)
{
    source.groupNames[1] = L"";
    // Bo is in the nameless group 1 and goes with it, while groups 0 and 2 on both sides keep
    // their friends. The header count drops from five to four.
    source.friends = {CFakeFriendSource::Friend(8, L"Ada", 0, 1), CFakeFriendSource::Friend(9, L"Bo", 1, 1),
                      CFakeFriendSource::Friend(10, L"Cy", 2, 1)};
    window->RebuildList();
    EXPECT_TRUE(window->IsVisible());
    EXPECT_NE(nullptr, Entry(8));
    EXPECT_EQ(nullptr, Entry(9));
    EXPECT_NE(nullptr, Entry(10));
    EXPECT_EQ(4, window->GetListPanel()->GetList()->GetGroupCount());
}

// A new header stays collapsed as the list makes it; a rebuild gives each header that was
// listed before its expanded state back.
TEST_F(FriendWindow, NewHeadersStayCollapsedAndListedOnesKeepTheirState)
{
    source.friends = {CFakeFriendSource::Friend(8, L"Ada", 0, 1), CFakeFriendSource::Friend(9, L"Bo", 1, 1)};
    CFriendKeyedList* list = window->GetListPanel()->GetList();
    window->RebuildList();
    // Only two groups have friends, yet five headers are listed: a named group gets one even when
    // it is empty.
    ASSERT_EQ(5, list->GetGroupCount());
    for (int g = 0; g < list->GetGroupCount(); ++g)
        EXPECT_FALSE(list->GetGroup(g)->pHeader->IsChecked()) << g;
    // The hidden flags of the entries are read only after Arrange, which brings them in line with
    // the headers.
    list->Arrange();
    EXPECT_TRUE(Entry(8)->IsOwnHidden()) << "a collapsed group shows no entries";
    Entry(8)->GetGroup()->pHeader->SetChecked(true);
    // Only Ada's header was expanded, so Bo's must come back collapsed. The entries are looked up
    // again after the rebuild, so no old entry pointer is used.
    window->RebuildList();
    EXPECT_TRUE(Entry(8)->GetGroup()->pHeader->IsChecked());
    EXPECT_FALSE(Entry(9)->GetGroup()->pHeader->IsChecked());
    list->Arrange();
    EXPECT_FALSE(Entry(8)->IsOwnHidden());
    EXPECT_TRUE(Entry(9)->IsOwnHidden());
}

TEST_F(FriendWindow, RenamesCompareTheFieldsWithTheGroups)
{
    CFriendGroupEditPanel* panel = window->GetGroupEditPanel();
    // With every field equal to its group's name there is nothing to rename, and no message
    // either.
    for (int g = 0; g < 5; ++g)
        panel->GetField(g)->SetEditText(source.groupNames[g].c_str());
    EXPECT_TRUE(panel->CollectRenames().empty());
    EXPECT_TRUE(messages.messages.empty());

    panel->GetField(4)->SetEditText(L"Crafters");
    const std::vector<S_FRIEND_GROUP_RENAME_ENTRY>& renames = panel->CollectRenames();
    ASSERT_EQ(1u, renames.size());
    EXPECT_EQ(4, renames[0].nGroup);
    EXPECT_STREQ(L"Spare", renames[0].szOldName);
    EXPECT_STREQ(L"Crafters", renames[0].szNewName);

    panel->GetField(3)->SetEditText(L"Guild");
    // A refused field gives up the whole collection: field 4 still holds "Crafters", yet no rename
    // comes back, only one message.
    EXPECT_TRUE(panel->CollectRenames().empty());
    EXPECT_EQ(std::vector<std::wstring>{L"t3:862 #3"}, messages.messages);
}

TEST_F(FriendWindow, ButtonsFollowTheSelection)
{
    source.friends = {CFakeFriendSource::Friend(8, L"Ada", 0, 1), CFakeFriendSource::Friend(9, L"Bo", 0, 0)};
    // Bo is offline and would have no entry to select without the box.
    ShowOffline(true);
    window->RebuildList();
    CFriendListPanel* panel = window->GetListPanel();
    auto disabled = [panel](int b) { return panel->GetButton(b)->IsDisabled(); };
    window->UpdateButtons();
    EXPECT_TRUE(disabled(CFriendListPanel::BUTTON_A) && disabled(CFriendListPanel::BUTTON_D));
    panel->GetList()->SelectEntry(8);
    // UpdateButtons is called by hand after each selection, so the test does not depend on
    // SelectEntry doing it.
    window->UpdateButtons();
    EXPECT_TRUE(window->IsSelectedDizizo());
    EXPECT_FALSE(disabled(CFriendListPanel::BUTTON_A) || disabled(CFriendListPanel::BUTTON_B));
    panel->GetList()->SelectEntry(9);
    window->UpdateButtons();
    EXPECT_FALSE(window->IsSelectedDizizo());
    EXPECT_TRUE(disabled(CFriendListPanel::BUTTON_B) && disabled(CFriendListPanel::BUTTON_C));
    EXPECT_FALSE(disabled(CFriendListPanel::BUTTON_A) || disabled(CFriendListPanel::BUTTON_D));
    // An empty panel count turns the right side into 0 and fails the check; otherwise the fake's
    // total must be 2.
    EXPECT_EQ(2, window->GetListPanel()->GetCount() ? source.GetTotal() : 0);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
