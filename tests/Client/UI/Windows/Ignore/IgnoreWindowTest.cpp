// The ignore window's operations on a built window with a fake ignore list: the list rows, the
// buttons that follow the list, the selection kept within the rows, the input panel centred on
// the list panel, and an unbuilt window on which every operation does nothing.
#include "../../UIManagerTestSupport.h"
#include "IgnoreTestSupport.h"

#include "Client/UI/Controls/UITextButton.h"
#include "Client/UI/Lists/UIListView.h"
#include "Client/UI/Windows/Ignore/IgnoreListPanel.h"
#include "Client/UI/Windows/Ignore/IgnoreSource.h"
#include "Client/UI/Windows/Ignore/IgnoreWindow.h"

#include <gtest/gtest.h>

namespace CALYXO_TEST_FILE {

namespace {

// Runs a real CIgnoreWindow inside the UI manager while the fake source stands in for the ignore
// list. A test changes the source's entries, calls the window's Refresh so that the list and
// buttons take them up, and then reads the result back through the panel and list pointers kept by
// the fixture. The fake source is installed through a global setter, so it has to be in place for
// the whole test and replaced before the fixture goes away.
class IgnoreWindow : public UIManagerFixture {
protected:
    // A failed Build ends SetUp at the assertion, with panel and list still null; gtest then skips
    // the test body but still runs TearDown.
    void SetUp() override
    {
        UIManagerFixture::SetUp();
        previous = SetIgnoreControllerSource(&source);
        window = new CIgnoreWindow(kTaskClassWindow, 0x7B11);
        manager.AddChild(window);
        ASSERT_TRUE(window->Build());
        window->Show();
        panel = window->GetListPanel();
        list = panel->GetList();
    }
    // The installed source is a member of this fixture, so the earlier one goes back first;
    // otherwise the global would point at a destroyed object.
    void TearDown() override
    {
        SetIgnoreControllerSource(previous);
        UIManagerFixture::TearDown();
    }
    bool AddOff() const { return panel->GetAddButton()->IsDisabled(); }
    bool BOff() const { return panel->GetButtonB()->IsDisabled(); }
    bool COff() const { return panel->GetButtonC()->IsDisabled(); }

    CFakeIgnoreSource source;
    IIgnoreControllerSource* previous = nullptr;
    CIgnoreWindow* window = nullptr;
    CIgnoreListPanel* panel = nullptr;
    CUIListView* list = nullptr;
};

TEST_F(IgnoreWindow, ItsTypeCodeIs51AndItsRowsAreTheListEntries)
{
    EXPECT_EQ(51, window->GetTypeCode());
    source.Fill(3);
    window->Refresh();
    ASSERT_EQ(3, list->GetItemCount());
    CIgnoreSource* rows = panel->GetSource();
    EXPECT_EQ((std::vector<int32_t>{0x01000100, 0x01000101, 0x01000102}), rows->GetIds());
    int32_t style = -1;
    // GetCell hands the text's address back as a plain number, hence the cast, and reports the
    // text style through its last argument.
    EXPECT_STREQ(L"E1", reinterpret_cast<const wchar_t*>(rows->GetCell(1, 0, &style)));
    EXPECT_EQ(CIgnoreSource::kKindStyle, style);   // kind 1
    // Three entries give rows 0 to 2, so row 3 is the first one past the end; it and row -1 both
    // answer 0.
    EXPECT_EQ(0, rows->GetCell(3, 0, &style));
    EXPECT_EQ(0, rows->GetEntryId(-1));
}

TEST_F(IgnoreWindow, TheButtonsFollowTheListSize)
{
    const struct {
        int entries;
        // Fifty entries is the limit for adding: at 49 the add button still works, at 50 it is
        // off. B and C need at least one entry.
        bool addOff, othersOff;
    } cases[] = {{0, false, true}, {1, false, false}, {49, false, false}, {50, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entries);
        source.Fill(c.entries);
        window->Refresh();
        EXPECT_EQ(c.addOff, AddOff());
        EXPECT_EQ(c.othersOff, BOff());
        EXPECT_EQ(c.othersOff, COff());
        panel->SetBusy(1);
        EXPECT_TRUE(AddOff() && BOff() && COff() && list->IsDisabled());
        panel->SetBusy(0);
        // Leaving the busy state must work the buttons out from the list size again, not just
        // enable them: with 50 entries Add stays off.
        EXPECT_EQ(c.addOff, AddOff());
        EXPECT_FALSE(list->IsDisabled());
    }
}

TEST_F(IgnoreWindow, RemovingTheSelectedLastRowSelectsTheNewLastRow)
{
    source.Fill(50);
    window->Refresh();
    EXPECT_EQ(50, list->GetItemCount());
    list->SetSelection(49, 0, false);
    source.entries.pop_back();
    window->Refresh();
    // Row 49 was the last of 50; with 49 entries left the last index is 48, so the selection moves
    // up by one.
    EXPECT_EQ(48, list->GetSelectedRow());
    S_IGNORE_VIEW selected;
    ASSERT_TRUE(window->GetSelectedEntry(selected));
    EXPECT_EQ(0x01000100 + 48, selected.nId);
    // A selection inside the rows stays where it is.
    list->SetSelection(10, 0, false);
    source.entries.pop_back();
    window->Refresh();
    EXPECT_EQ(10, list->GetSelectedRow());
    // With no rows nothing is selected and nothing is found.
    source.entries.clear();
    window->Refresh();
    // The list keeps its old row number 10 even with no rows, so the result of GetSelectedEntry,
    // not the row number, tells whether an entry is selected.
    EXPECT_EQ(10, list->GetSelectedRow());
    EXPECT_FALSE(window->GetSelectedEntry(selected));
}

TEST_F(IgnoreWindow, TheInputOpensCentredOnTheListAndKeepsTheButtonsBusy)
{
    source.Fill(2);
    window->Refresh();
    window->ShowInput(1);
    CUIWindow* input = window->GetInputPanel();
    ASSERT_TRUE(input->IsVisible());
    const CUIPoint& at = panel->GetPosition();
    // The panel's middle less half the input's size: a panel at x 0 and 200 wide with an input 100
    // wide would put it at x 50.
    EXPECT_FLOAT_EQ(at.x + panel->GetSize().x / 2 - input->GetSize().x / 2, input->GetPosition().x);
    EXPECT_FLOAT_EQ(at.y + panel->GetSize().y / 2 - input->GetSize().y / 2, input->GetPosition().y);
    EXPECT_TRUE(AddOff() && BOff() && COff());
    // A refresh with the input open leaves the buttons alone.
    window->Refresh();
    // Two entries would normally enable all three buttons, so this shows that Refresh respects the
    // busy state.
    EXPECT_TRUE(AddOff() && BOff());
    window->ShowList(0);
    EXPECT_TRUE(panel->IsHidden());
    EXPECT_TRUE(input->IsHidden());
    window->ShowList(1);
    EXPECT_TRUE(panel->IsVisible());
    // Showing the list again ends the busy state that ShowInput began, and two entries leave all
    // three buttons enabled.
    EXPECT_FALSE(AddOff() || BOff() || COff());
    EXPECT_EQ(1, panel->EnableControls(0));
}

TEST_F(IgnoreWindow, AnUnbuiltWindowDoesNothing)
{
    source.Fill(3);
    // Neither built nor added to the manager; the calls without an expectation pass by returning
    // normally.
    CIgnoreWindow bare(kTaskClassWindow, 0x7B12);
    bare.ShowInput(1);
    bare.ShowList(1);
    bare.Refresh();
    S_IGNORE_VIEW selected;
    EXPECT_FALSE(bare.GetSelectedEntry(selected));
    CIgnoreListPanel barePanel(kTaskClassWindow, 0x7B13);
    EXPECT_EQ(1, barePanel.EnableControls(1));
    barePanel.SetBusy(1);
    barePanel.Refresh(0);
    // The panel's row source reads the three entries even though the panel has no controls to show
    // them.
    EXPECT_EQ(3u, barePanel.GetSource()->GetIds().size());
}

} // namespace

}  // namespace CALYXO_TEST_FILE
