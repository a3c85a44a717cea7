// The application's login-flow host over an application that is not started: the profile's
// servers, the state words it hands to the sink, the web authentication's worlds, the server list
// entries in use, the typed account and the chosen world of the login requests, and what it does
// without a connection.
#include "Client/App/AppProfile.h"
#include "Client/App/BenchmarkApp.h"
#include "Client/App/Services/GameLoginFlowHost.h"
#include "Client/Net/VceSocket.h"
#include "Client/UI/Windows/CharacterPreview/CharacterPreviewTask.h"
#include "Support/LoopbackListener.h"
#include "tools/DataBuilder/Runs/SampleWebReply.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace CALYXO_TEST_FILE {

namespace {

class CProfiledApp : public CBenchmarkApp {
public:
    explicit CProfiledApp(const std::wstring& profile)
    {
        free(const_cast<LPTSTR>(m_pszProfileName));
        m_pszProfileName = _wcsdup(profile.c_str());
    }
};

class GameLoginFlowHostTest : public ::testing::Test {
protected:
    GameLoginFlowHostTest()
        : m_Profile(std::filesystem::temp_directory_path() /
                    (L"calyxo-login-host-" + std::to_wstring(GetCurrentProcessId()) + L".ini")),
          m_App(m_Profile.wstring()), m_Host(m_App)
    {
    }
    ~GameLoginFlowHostTest() override
    {
        std::error_code ec;
        std::filesystem::remove(m_Profile, ec);
    }

    std::filesystem::path m_Profile;
    CProfiledApp m_App;
    CGameLoginFlowHost m_Host;
};

TEST_F(GameLoginFlowHostTest, TheLoginServerAndTheWebHostComeFromTheProfile)
{
    const struct {
        const wchar_t* pszServer;   // null: no value
        const char* pszHost;
        int nPort;
    } cases[] = {
        {nullptr, "127.0.0.1", kDefaultLoginPort},
        {L"127.0.0.1:7101", "127.0.0.1", 7101},
        {L"login.example", "login.example", kDefaultLoginPort},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszHost);
        m_App.WriteProfileString(L"Login", L"Server", c.pszServer);
        std::string host;
        int port = 0;
        m_Host.GetLoginServer(host, port);
        EXPECT_EQ(host, c.pszHost);
        EXPECT_EQ(port, c.nPort);
    }
    EXPECT_EQ(m_Host.GetWebHost(), "");
    m_App.WriteProfileString(L"Login", L"Web", L"127.0.0.1:8080");
    EXPECT_EQ(m_Host.GetWebHost(), "127.0.0.1:8080");
}

TEST_F(GameLoginFlowHostTest, StepsSetTheSinksStateWords)
{
    m_Host.SetLoginResult(1);
    EXPECT_EQ(m_Host.GetLoginResult(), 1);
    m_Host.BeginServerListRequest();
    EXPECT_EQ(m_Host.GetLoginResult(), 8);
    m_Host.SetVersionReplyState(1);
    EXPECT_EQ(m_Host.GetVersionReplyState(), 1);

    m_Host.SetSecureStepState(1);
    EXPECT_EQ(m_Host.GetSecureStepState(), 1);
    EXPECT_EQ(m_Host.GetSecureFirstValue(), 1);
    m_Host.SetSecureStepState(3);
    EXPECT_EQ(m_Host.GetSecureStepState(), 3);
    EXPECT_EQ(m_Host.GetSecureResultFlag(), 0);

    // The socket decides whether the connection is closed, not the sink's word: a socket that
    // never connected is closed, and the check resets the word.
    m_Host.BeginConnect();
    EXPECT_EQ(m_Host.GetConnectionState(), 1);
    EXPECT_EQ(m_Host.CheckClosed(), 1);
    EXPECT_EQ(m_Host.GetConnectionState(), 0);
}

TEST_F(GameLoginFlowHostTest, TheLoginRequestAsksForTheLoginKeyOnly)
{
    S_LOGIN_VALUE_PAIR pairs[4] = {};
    ASSERT_EQ(m_Host.FillLoginValues(pairs, 4), 1);
    EXPECT_EQ(pairs[0].nFirst, 10000);
    EXPECT_EQ(pairs[0].nSecond, 0);
    EXPECT_EQ(m_Host.FillLoginValues(pairs, 0), 0);

    ASSERT_EQ(m_Host.BeginRequestList(ILoginFlowHost::kClientVersion, pairs, 1), 1);
    EXPECT_EQ(m_Host.FindLoginReply(ILoginFlowHost::kClientVersion, 10000), 0);
    EXPECT_EQ(m_Host.FindLoginReply(ILoginFlowHost::kClientVersion, 10001), -1);
    m_Host.DestroyRequestList();
    EXPECT_EQ(m_Host.FindLoginReply(ILoginFlowHost::kClientVersion, 10000), -1);
}

TEST_F(GameLoginFlowHostTest, WorldsComeFromTheWebReplyAndServersFromTheEntriesInUse)
{
    EXPECT_EQ(m_Host.GetWorldCount(), 0);
    EXPECT_EQ(m_Host.GetFirstWorldKey(), 0);
    m_App.GetWebFetches().StoreWebAuthEntries(tools::BuildWebReplyLines(tools::MakeSampleWebReply(2026, 12, 15)));
    EXPECT_EQ(m_Host.GetWorldCount(), 3);
    EXPECT_EQ(m_Host.GetFirstWorldKey(), 0x21);
    const struct {
        int32_t nWorld;
        bool bFound;
        int32_t nValue;
    } worlds[] = {{0x21, true, 70}, {0x22, true, 80}, {-3, true, 90}, {0x77, false, -1}};
    for (const auto& w : worlds) {
        SCOPED_TRACE(w.nWorld);
        int32_t value = -1;
        EXPECT_EQ(m_Host.FindWorldValue(w.nWorld, value), w.bFound);
        EXPECT_EQ(value, w.nValue);
    }

    m_App.GetLoginLists().ResizeServerList(3);
    S_WORLD_ENTRY used;
    used.inUse = 1;
    used.id = 4;
    used.text2 = "127.0.0.1";
    // Port 40000 as the 16-bit field of the server record brings it.
    used.value5 = static_cast<int16_t>(40000);
    m_App.GetLoginLists().UpsertServerEntry(used);
    S_WORLD_ENTRY unused = used;
    unused.inUse = 0;
    unused.id = 5;
    m_App.GetLoginLists().UpsertServerEntry(unused);
    const struct {
        int32_t nServer;
        bool bFound;
    } servers[] = {{4, true}, {5, false}, {6, false}};
    for (const auto& s : servers) {
        SCOPED_TRACE(s.nServer);
        std::string host;
        int port = 0;
        EXPECT_EQ(m_Host.FindServer(s.nServer, host, port), s.bFound);
        EXPECT_EQ(host, s.bFound ? "127.0.0.1" : "");
        EXPECT_EQ(port, s.bFound ? 40000 : 0);
    }
}

TEST_F(GameLoginFlowHostTest, RequestsCarryTheTypedAccountTheChosenWorldAndTheClientValue)
{
    m_App.SetAccount("SAMPLE", "sample pass");
    EXPECT_STREQ(m_Host.GetAccountId(), "SAMPLE");
    EXPECT_STREQ(m_Host.GetPassword(), "sample pass");
    EXPECT_EQ(m_Host.GetSelectedWorldId(), 0);
    m_Host.SetSelectedWorld(0x22, 80);
    EXPECT_EQ(m_Host.GetSelectedWorldId(), 0x22);
    EXPECT_EQ(m_Host.GetClientValue(), 1010000);
    EXPECT_EQ(m_Host.GetPreviewCharacterId(), 0u);
    // The preset chosen in character make is the character request 2/2 is made from.
    g_CharacterPreviewTask.SetMakeActorId(4);
    EXPECT_EQ(m_Host.GetPreviewCharacterId(), 4u);
    g_CharacterPreviewTask.SetMakeActorId(0);
}

// The flow closes and reconnects several times (login, secure, login again, world): closing one
// connection must leave the network kit up, and the closed check must see a close of our own.
TEST_F(GameLoginFlowHostTest, ClosingAConnectionKeepsTheKitForTheNextConnect)
{
    ASSERT_EQ(m_App.GetSocket().Init(), 1);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        testing_support::LoopbackListener listener;
        ASSERT_EQ(m_Host.Connect("127.0.0.1", listener.Port(), 1), 1);
        m_Host.BeginConnect();
        listener.Accept();
        EXPECT_EQ(m_Host.CheckClosed(), 0);
        m_Host.CloseConnection();
        EXPECT_TRUE(IsNetworkKitUp());
        EXPECT_EQ(m_Host.CheckClosed(), 1);
        EXPECT_EQ(m_Host.GetConnectionState(), 0);
    }
    m_App.GetSocket().Close();
}

TEST_F(GameLoginFlowHostTest, WithoutAConnectionNothingIsSentAndWithoutAWebHostNoFetchStarts)
{
    ASSERT_EQ(m_App.GetSocket().Init(), 1);
    const S_LOGIN_VALUE_PAIR pair{10000, 0};
    EXPECT_EQ(m_Host.SendLoginRequest(ILoginFlowHost::kClientVersion, &pair, 1), 0);
    EXPECT_EQ(m_Host.SendVersionRecord(ILoginFlowHost::kClientVersion), 0);
    EXPECT_EQ(m_Host.SendServerListRequest(ILoginFlowHost::kClientVersion, 70), 0);
    EXPECT_EQ(m_Host.SendSecureRecord(10, ILoginFlowHost::kClientVersion, 0x21), 0);
    EXPECT_EQ(m_Host.SendSecureRecord(11, ILoginFlowHost::kClientVersion, 0x21), 0);

    m_App.SetAccount("SAMPLE", "sample pass");
    EXPECT_EQ(m_Host.StartWebAuthentication(), -201);
    EXPECT_EQ(m_Host.IsWebAuthenticationDone(), 0);
    // No data files: no account data.
    EXPECT_EQ(m_Host.LoadAccountData(0x21), 0);
    m_App.GetSocket().Close();
}

} // namespace

}  // namespace CALYXO_TEST_FILE
