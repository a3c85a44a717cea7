// The server list: load states by state and load / capacity, the order by id with the last listed
// row selected, OK following the selected row's state, and Cancel's way back.
#include "Client/UI/Controls/UITextButton.h"
#include "Client/UI/Lists/UIListView.h"
#include "Client/UI/Windows/PreGame/ServerListSource.h"
#include "Client/UI/Windows/PreGame/ServerListWindow.h"
#include "PreGameTestSupport.h"

#include <string>

namespace CALYXO_TEST_FILE {

namespace {

// The name has a non-empty default because a server without a name is not listed.
S_SERVER_VIEW Server(int32_t id, int32_t state, int32_t load, int32_t capacity, const wchar_t* name = L"server")
{
    S_SERVER_VIEW s;
    s.nId = id;
    s.Name = name;
    s.nState = state;
    s.nLoad = load;
    s.nCapacity = capacity;
    return s;
}

class ServerListWindowTest : public PreGameTest {
protected:
    // Fill source.servers before calling this, as the rows are made from it when the window opens.
    // The result is null if the window did not come up.
    CServerListWindow* Open()
    {
        Menu(0x5001B);
        return Child<CServerListWindow>(kTaskMenuServerList.nId);
    }
};

TEST_F(ServerListWindowTest, LoadStatesFollowStateAndLoad)
{
    struct S_CASE {
        S_SERVER_VIEW server;
        int32_t loadState;
    };
    // Only state 9 looks at the load: 69 of 100 gives 2, 70 to 89 give 3, and 90 or more gives 4,
    // even at 500 of 100. A capacity of 0 or below gives 2, so there is no division by it. State 8
    // gives 1, state 0 gives 0, and state 5 stays at 2 despite a load of 99.
    const S_CASE cases[] = {
        {Server(1, 9, 69, 100), 2}, {Server(1, 9, 70, 100), 3}, {Server(1, 9, 89, 100), 3},
        {Server(1, 9, 90, 100), 4}, {Server(1, 9, 500, 100), 4}, {Server(1, 9, 50, 0), 2},
        {Server(1, 9, 50, -3), 2},  {Server(1, 8, 0, 100), 1},   {Server(1, 0, 0, 100), 0},
        {Server(1, 5, 99, 100), 2},
    };
    for (const S_CASE& c : cases) {
        const S_SERVER_VIEW& s = c.server;
        EXPECT_EQ(c.loadState, CServerListSource::LoadStateOf(s))
            << "state " << s.nState << " load " << s.nLoad << " capacity " << s.nCapacity;
    }
}

TEST_F(ServerListWindowTest, RowsShowTheLoadTextGreyWhileClosed)
{
    CServerListSource rows;
    for (int32_t state = 0; state <= 4; ++state)
        ASSERT_TRUE(rows.AddRow(state + 1, L"name", state));
    // An empty name and a load state above 4 are both refused and add no row, so the rows stay 0
    // to 4 for the checks below.
    EXPECT_FALSE(rows.AddRow(9, L"", 2));
    EXPECT_FALSE(rows.AddRow(9, L"name", 5));
    for (int32_t state = 0; state <= 4; ++state) {
        int32_t style = 0;
        // GetCell hands back an untyped pointer; for this column it points to wide text, and the
        // style comes through the last argument.
        const auto* text = reinterpret_cast<const wchar_t*>(rows.GetCell(state, 1, &style));
        // Load state 0 reads text 23 and load state 4 reads text 27.
        EXPECT_EQ(Txt(2, 23 + state), text);
        EXPECT_EQ(state <= 1 ? 4 : 1, style);
    }
    // Outside the rows, on either side, the answer is 5, one past the highest real load state.
    EXPECT_EQ(5, rows.GetRowState(-1));
    EXPECT_EQ(5, rows.GetRowState(5));
}

TEST_F(ServerListWindowTest, ServersAreListedByIdWithTheLastSelected)
{
    // Given as 7, 3, 5 so that the order by id shows. Their load states are 2 (10 of 100), 4 (95
    // of 100) and 1 (state 8).
    source.servers = {Server(7, 9, 10, 100, L"seven"), Server(3, 9, 95, 100, L"three"), Server(5, 8, 0, 100, L"five")};
    CServerListWindow* window = Open();
    ASSERT_NE(nullptr, window);
    CServerListSource* rows = window->GetSource();
    ASSERT_EQ(3, rows->GetCount());
    EXPECT_EQ(3, rows->GetEntryId(0));
    EXPECT_EQ(5, rows->GetEntryId(1));
    EXPECT_EQ(7, rows->GetEntryId(2));
    EXPECT_EQ(2, window->GetList()->GetSelectedRow());
    EXPECT_FALSE(window->GetOkButton()->IsDisabled());
    Command(window, CServerListWindow::kOk);
    std::vector<S_TASK_MESSAGE> chosen = PostedToMenu(0x5001D);
    ASSERT_EQ(1u, chosen.size());
    EXPECT_EQ(TaskPayloadWord(7), chosen[0].anParam[0]);

    // The full server: OK is disabled and Enter does nothing.
    window->GetList()->SelectRow(1);
    // Row 1 is server 5, whose state 8 gives load state 1: that alone turns OK off, although its
    // load is 0.
    EXPECT_TRUE(window->GetOkButton()->IsDisabled());
    Command(window, CServerListWindow::kOk);
    // The one message is still the choice of server 7, since reading the queue does not empty it;
    // a second would mean the disabled OK had posted.
    EXPECT_EQ(1u, PostedToMenu(0x5001D).size());
}

TEST_F(ServerListWindowTest, AServerLeftOutStillLeavesTheLastListedRowSelected)
{
    // The highest id has no name: it is not listed, and the selection goes to the last row that
    // is, so OK matches a row the user sees.
    source.servers = {Server(3, 8, 0, 100, L"three"), Server(5, 9, 1, 100, L"five"), Server(7, 9, 1, 100, L"")};
    CServerListWindow* window = Open();
    ASSERT_NE(nullptr, window);
    // Servers 3 and 5 are listed, so the last row is 1 and OK must post 5, not the highest id 7.
    ASSERT_EQ(2, window->GetSource()->GetCount());
    EXPECT_EQ(1, window->GetList()->GetSelectedRow());
    Command(window, CServerListWindow::kOk);
    const std::vector<S_TASK_MESSAGE> chosen = PostedToMenu(0x5001D);
    ASSERT_EQ(1u, chosen.size());
    EXPECT_EQ(TaskPayloadWord(5), chosen[0].anParam[0]);
}

TEST_F(ServerListWindowTest, CancelGoesBackAndAnEmptyListChoosesNoServer)
{
    CServerListWindow* window = Open();
    ASSERT_NE(nullptr, window);
    EXPECT_EQ(0, window->GetSource()->GetCount());
    // With no row to choose, OK still posts its command, carrying 0x80000000 in place of a server
    // id.
    Command(window, CServerListWindow::kOk);
    const std::vector<S_TASK_MESSAGE> chosen = PostedToMenu(0x5001D);
    ASSERT_EQ(1u, chosen.size());
    EXPECT_EQ(TaskPayloadWord(uint32_t(0x80000000u)), chosen[0].anParam[0]);
    Command(window, UI_EVENT_ESCAPE);
    EXPECT_EQ(1u, PostedToMenu(0x50019).size());
}

} // namespace

}  // namespace CALYXO_TEST_FILE
