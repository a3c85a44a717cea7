// The application's web fetches: the authentication against a loopback web server, the end
// codes of a fetch, and a fetch given up mid-transfer and finished at shut-down.
#include "Client/App/AppWebFetches.h"
#include "Support/LoopbackHttpServer.h"
#include "Support/TestWindow.h"
#include "tools/DataBuilder/Runs/SampleWebReply.h"

#include <gtest/gtest.h>

namespace CALYXO_TEST_FILE {

namespace {

void StartWinsock()
{
    static const int s_nStarted = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0 ? 1 : 0;
    }();
    ASSERT_EQ(s_nStarted, 1);
}

// Hands the window's progress messages to the fetches until the current fetch is done.
bool RunUntilDone(CAppWebFetches& fetches, HWND window)
{
    const DWORD start = GetTickCount();
    while (!fetches.IsWebFetchDone() && GetTickCount() - start < 10000) {
        MSG msg;
        while (PeekMessageW(&msg, window, CAppWebFetches::kWebFetchMessage, CAppWebFetches::kWebFetchMessage,
                            PM_REMOVE))
            fetches.OnWebFetchMessage(static_cast<int>(msg.wParam), msg.lParam);
        Sleep(5);
    }
    return fetches.IsWebFetchDone() != 0;
}

TEST(AppWebFetches, AuthenticationFillsTheWorldAndNoticeLists)
{
    StartWinsock();
    testing_support::LoopbackHttpServer server(tools::BuildWebReplyText(tools::MakeSampleWebReply(2026, 12, 15)));
    testing_support::TestWindow window(64, 64);
    CAppWebFetches fetches;
    fetches.SetWindow(window.Handle());
    ASSERT_EQ(fetches.StartWebAuthentication(server.Host(), "/auth", "user", "pass", 0), 1);
    EXPECT_EQ(fetches.IsWebFetchDone(), 0);
    ASSERT_TRUE(RunUntilDone(fetches, window.Handle()));
    EXPECT_EQ(fetches.GetResult(), 0);
    ASSERT_EQ(fetches.GetWorlds().size(), 3u);
    EXPECT_EQ(fetches.GetWorlds()[1].nKey, 0x22);
    EXPECT_EQ(fetches.GetNoticeTexts().size(), 2u);
    fetches.EndWebFetch(0);
    EXPECT_EQ(fetches.IsWebFetchDone(), 0);
    // The worker posts its last message just before it ends, so an ended fetch may wait in the
    // parked list for a moment; reaping frees it once the worker has ended.
    const DWORD start = GetTickCount();
    while (fetches.GetParkedCount() != 0 && GetTickCount() - start < 10000) {
        Sleep(5);
        fetches.ReapWebFetches();
    }
    EXPECT_EQ(fetches.GetParkedCount(), 0u);
}

// Every reply replaces both lists: one that cannot be read leaves them empty, not as the last
// good reply left them.
TEST(AppWebFetches, AFailedReplyLeavesBothListsEmpty)
{
    CAppWebFetches fetches;
    fetches.StoreWebAuthEntries(tools::BuildWebReplyLines(tools::MakeSampleWebReply(2026, 12, 15)));
    ASSERT_EQ(fetches.GetResult(), 0);
    ASSERT_EQ(fetches.GetWorlds().size(), 3u);
    ASSERT_EQ(fetches.GetNoticeTexts().size(), 2u);
    fetches.StoreWebAuthEntries({"x 1"});
    EXPECT_EQ(fetches.GetResult(), -151);
    EXPECT_TRUE(fetches.GetWorlds().empty());
    EXPECT_TRUE(fetches.GetNoticeTexts().empty());
}

TEST(AppWebFetches, RequestsWithoutHostOrTextAreNotStarted)
{
    CAppWebFetches fetches;
    EXPECT_EQ(fetches.StartWebAuthentication("", "/auth", "u", "p", 1), -201);
    EXPECT_EQ(fetches.StartWebAuthentication("web.example", "", "u", "p", 1), -201);
    EXPECT_EQ(fetches.StartWebAuthentication("web.example", "/auth", "", "p", 1), -200);
    EXPECT_EQ(fetches.StartWebAuthentication("web/example", "/auth", "u", "p", 1), -200);
}

// Each status the fetcher posts, as the main window hands it on: the final ones end the fetch
// with their result; 7 only records where the fetch stands, so it still runs with no result.
TEST(AppWebFetches, FinalStatusesBecomeResultsAndStatusSevenEndsNothing)
{
    const struct {
        int nStatus;
        LPARAM nDetail;
        int nReturned;  // what the window's handler answers
        int nDone;
        int32_t nResult;
        int32_t nResultDetail;
    } cases[] = {
        {4, 12045, 0, 1, -150, 12045}, {6, 5, 0, 1, -153, 5}, {2, 0, 0, 1, -152, 2}, {3, 0, 0, 1, -152, 3},
        {5, 0, 0, 1, -152, 5},
        // The whole reply read with no line in it.
        {0, 0, 1, 1, -150, -1},
        {7, 0x1234, 0, 0, -1, -1},
        // A status the fetcher never posts still ends the fetch, and is not one of the done ones.
        {8, 0, 0, 0, -152, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nStatus);
        StartWinsock();
        testing_support::LoopbackHttpServer server("", true);
        testing_support::TestWindow window(64, 64);
        CAppWebFetches fetches;
        fetches.SetWindow(nullptr);
        ASSERT_EQ(fetches.StartWebAuthentication(server.Host(), "/auth", "u", "p", 0), 1);
        // The status arrives as the fetcher would post it.
        EXPECT_EQ(fetches.OnWebFetchMessage(c.nStatus, c.nDetail), c.nReturned);
        EXPECT_EQ(fetches.IsWebFetchDone(), c.nDone);
        EXPECT_EQ(fetches.GetResult(), c.nResult);
        EXPECT_EQ(fetches.GetResultDetail(), c.nResultDetail);
        if (c.nStatus == 7) {
            // The final status after it still ends the fetch.
            EXPECT_EQ(fetches.OnWebFetchMessage(4, 12002), 0);
            EXPECT_EQ(fetches.IsWebFetchDone(), 1);
            EXPECT_EQ(fetches.GetResult(), -150);
            EXPECT_EQ(fetches.GetResultDetail(), 12002);
        }
        server.Stop();
        fetches.FinishAllWebFetches();
    }
}

TEST(AppWebFetches, AFetchDroppedMidTransferIsFinishedAtShutDown)
{
    StartWinsock();
    testing_support::LoopbackHttpServer server("", true);
    testing_support::TestWindow window(64, 64);
    CAppWebFetches fetches;
    fetches.SetWindow(window.Handle());
    ASSERT_EQ(fetches.StartWebAuthentication(server.Host(), "/auth", "u", "p", 0), 1);
    while (server.Requests() == 0)
        Sleep(5);
    // A new request ends the running one: it is parked, and the frame tick cannot reap it yet.
    fetches.EndWebFetch(0);
    EXPECT_EQ(fetches.GetParkedCount(), 1u);
    fetches.ReapWebFetches();
    EXPECT_EQ(fetches.GetParkedCount(), 1u);
    // Shut-down finishes it with a bounded wait; the worker, still waiting, keeps only its share.
    const DWORD before = GetTickCount();
    fetches.FinishAllWebFetches();
    EXPECT_LT(GetTickCount() - before, 10000u);
    EXPECT_EQ(fetches.GetParkedCount(), 0u);
    server.Stop();
    Sleep(200);
    MSG msg;
    EXPECT_FALSE(PeekMessageW(&msg, window.Handle(), CAppWebFetches::kWebFetchMessage,
                              CAppWebFetches::kWebFetchMessage, PM_REMOVE));
}

} // namespace

}  // namespace CALYXO_TEST_FILE
