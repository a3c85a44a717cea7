// A login-mode session over 127.0.0.1: the sample login server's script reaches the
// application's lists through the game socket and the kit.
#include "Client/App/CaretLines.h"
#include "Client/App/NetworkEventSink.h"
#include "Client/Net/GameClientSocket.h"
#include "Support/LoopbackListener.h"
#include "tools/DataWriters/Messages/LoginServerScript.h"
#include "tools/DataWriters/Messages/LoginServerWriters.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace CALYXO_TEST_FILE {

namespace {

// Keeps only the newest secure endpoint text; the other values the test checks come from the base
// sink's own getters.
class CAppSink : public CNetworkEventSink
{
public:
    std::string secureText;

protected:
    void OnSecureEndpointText(const std::string& text) override { secureText = text; }
};

// Returns nothing on a timeout, so a caller must check the condition again afterwards, as the test
// does after both waits.
void PumpUntil(CGameClientSocket& s, const std::function<bool()>& done)
{
    const DWORD start = GetTickCount();
    // The unsigned difference stays right when the tick count wraps to zero during the wait.
    while (!done() && GetTickCount() - start < 3000) {
        s.Poll(1);
        Sleep(2);
    }
}

} // namespace

TEST(LoginServerSession, SampleScriptFillsFlagsRequestListTextsAndServerList)
{
    CGameClientSocket s;
    ASSERT_EQ(s.Init(), 1);
    CAppSink app;
    s.SetEventSink(&app);
    const S_LOGIN_PAIR pair{tools::kSampleLoginItemId, 0};
    // The request list, the receive buffer and the pending mark are set before connecting, so they
    // are in place before any record can arrive.
    ASSERT_EQ(app.GetLoginLists().BuildRequestList(tools::kSampleLoginKey, &pair, 1), 1);
    ASSERT_EQ(app.GetLoginLists().AllocReceiveBuffer(), 1);
    app.SetLoginReplyPending();

    testing_support::LoopbackListener l;
    ASSERT_EQ(s.Connect("127.0.0.1", l.Port(), 1), 0);
    l.Accept();
    // The script is sent only after the session reaches state 3.
    PumpUntil(s, [&] { return app.GetConnectionState() == 3; });
    ASSERT_EQ(app.GetConnectionState(), 3);
    for (const auto& record : tools::SampleLoginServerScript(7001, 7002))
        l.Send(tools::FrameRecord(record));
    PumpUntil(s, [&] { return app.GetLoginReplyLevel() == 9; });

    EXPECT_EQ(app.GetLoginReplyLevel(), 9);
    EXPECT_EQ(app.GetAccountState(), 1);
    EXPECT_EQ(app.GetAccountFlag(), 0);
    EXPECT_EQ(app.secureText, "127.0.0.1:7001");
    EXPECT_EQ(app.GetLoginLists().GetRequestText(), "/sample/auth?step=1");
    const S_LOGIN_REQUEST_ITEM* item = app.GetLoginLists().FindCompleteItem();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->fill, 2);
    std::vector<std::string> pages;
    // The return value is not the number of pages: the call gives 1 while the text splits into
    // two.
    EXPECT_EQ(SplitCaretLines(app.GetLoginLists().GetReceiveText(), pages), 1);
    EXPECT_EQ(pages.size(), 2u);
    const std::vector<S_WORLD_ENTRY>& list = app.GetLoginLists().GetServerList();
    // Stops the test here on a wrong size, because the lines below index entries 0 and 1.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(list[1].name)), L"Sample Two");
    // 7002 is the script's second argument; the first, 7001, came back in the secure endpoint
    // text.
    EXPECT_EQ(list[0].value5, 7002);
    s.Close();
}

}  // namespace CALYXO_TEST_FILE
