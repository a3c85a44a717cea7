// The application's login-flow host over an application that is not started: the profile's
// servers, the state words it hands to the sink, the web authentication's worlds, the server list
// entries in use, the typed account and the chosen world of the login requests, the command file
// of the web requests and the account copies they and the login request leave, and what it does
// without a connection.
#include "Client/App/AppProfile.h"
#include "Client/App/BenchmarkApp.h"
#include "Client/App/Services/GameLoginFlowHost.h"
#include "Client/Net/Handlers/RequestGroupTestSupport.h"
#include "Client/Net/PendingRequests.h"
#include "Client/Net/VceSocket.h"
#include "Client/UI/Windows/CharacterPreview/CharacterPreviewTask.h"
#include "Support/HeapScan.h"
#include "Support/LoopbackHttpServer.h"
#include "Support/LoopbackListener.h"
#include "Support/TestWindow.h"
#include "tools/DataBuilder/Runs/SampleWebReply.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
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
    char text[64];
    EXPECT_EQ(m_Host.GetAccountId(text, sizeof text), 6);
    EXPECT_STREQ(text, "SAMPLE");
    EXPECT_EQ(m_Host.GetPassword(text, sizeof text), 11);
    EXPECT_STREQ(text, "sample pass");
    // A text that does not fit the caller's room is not given at all.
    EXPECT_EQ(m_Host.GetPassword(text, 11), 0);
    EXPECT_STREQ(text, "");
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

// Request 1/1 through the router and a world connection's socket, which batches what it sends:
// once it has gone, no plain copy of the password is left on the heap, where the host lives as
// the game's does for the whole run. The socket's record of what it sent and the application's
// sealed copy are wiped first (the system may keep the sealed copy readable: Wine's sealing does
// not encrypt).
TEST_F(GameLoginFlowHostTest, NoPlainCopyOfThePasswordOutlivesTheLoginRequest)
{
    // The request's text fields hold at most 33 bytes: a 32-letter password goes out whole. The
    // heap keeps its links in the first bytes of a freed block, so its last 24 letters are sought.
    char marker[41];
    testing_support::MakeHeapMarker(marker, 5);
    char password[33] = {};
    std::memcpy(password, marker, 32);
    m_App.SetAccount("SAMPLE", password);

    CCapturingClientSocket socket;
    ASSERT_EQ(socket.Init(), 1);
    socket.Pretend(2, 2);
    CConnectedRouter router;
    CPendingRequests pending;
    router.SetSocket(&socket);
    router.SetPendingRequests(&pending);
    InstallRequestGroups(router);
    IRequestGroupHost* previous = SetRequestGroupHost(&m_Host);
    router.HandleMessage(S_TASK_MESSAGE(kTaskRequestRouter, TASK_KIND_DATA, 2051, kTaskGameState.nClassCode,
                                        kTaskGameState.nId, TASK_KIND_STATE, 37));
    SetRequestGroupHost(previous);
    // The world connection batches the record until the frame's flush.
    EXPECT_TRUE(socket.writes.empty());
    ASSERT_EQ(socket.Flush(), 1);
    ASSERT_EQ(socket.writes.size(), 1u);
    const Bytes& sent = socket.writes[0];
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0], CGameClientSocket::kBatchMarker);
    EXPECT_NE(std::search(sent.begin(), sent.end(), password, password + 32), sent.end());
    EXPECT_EQ(pending.GetCount(), 1u);

    for (Bytes& w : socket.writes)
        SecureZeroMemory(w.data(), w.size());
    m_App.ClearAccount();
    EXPECT_EQ(testing_support::CountInHeaps(password + 8, 24), 0);
    socket.Close();
}

// Once the network is shut down nothing can send the account: both texts go.
TEST_F(GameLoginFlowHostTest, ShuttingTheNetworkDownForgetsTheAccount)
{
    m_App.SetAccount("SAMPLE", "sample pass");
    m_App.ShutDownNetwork();
    char text[64];
    EXPECT_EQ(m_App.GetAccountId(text, sizeof text), 0);
    EXPECT_EQ(m_App.GetPassword(text, sizeof text), 0);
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

// The web requests against a loopback web server, with and without a command file named by the
// developer switches: the path the server sees, or the code when nothing may go out.
class WebCommandTest : public GameLoginFlowHostTest {
protected:
    void SetUp() override
    {
        static const int s_nStarted = [] {
            WSADATA data;
            return WSAStartup(MAKEWORD(2, 2), &data) == 0 ? 1 : 0;
        }();
        ASSERT_EQ(s_nStarted, 1);
        RegDeleteTreeW(HKEY_CURRENT_USER, AuthKey().c_str());
        // Plain http, which the fetcher allows to a loopback host only.
        const DWORD on = 1;
        RegSetKeyValueW(HKEY_CURRENT_USER, kSpecialSwitchesKey, L"HTTP", REG_DWORD, &on, sizeof on);
        m_MainWnd.Attach(m_Window.Handle());
        m_App.m_pMainWnd = &m_MainWnd;
        m_App.SetAccount("SAMPLE", "sample pass");
    }
    void TearDown() override
    {
        m_App.GetWebFetches().FinishAllWebFetches();
        m_App.m_pMainWnd = nullptr;
        m_MainWnd.Detach();
        RegDeleteTreeW(HKEY_CURRENT_USER, AuthKey().c_str());
        RegDeleteKeyValueW(HKEY_CURRENT_USER, kSpecialSwitchesKey, L"HTTP");
        std::error_code ec;
        std::filesystem::remove(m_CommandFile, ec);
    }

    static std::wstring AuthKey() { return std::wstring(kSpecialSwitchesKey) + L"\\AUTH"; }
    // Names a command file holding the text; null names none.
    void SetCommandFile(const char* text, DWORD enable)
    {
        RegDeleteTreeW(HKEY_CURRENT_USER, AuthKey().c_str());
        if (!text)
            return;
        std::ofstream(m_CommandFile, std::ios::binary) << "# the path of the web requests\n" << text << "\n";
        const std::wstring path = m_CommandFile.wstring();
        ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, AuthKey().c_str(), L"Cmd", REG_SZ, path.c_str(),
                                  static_cast<DWORD>((path.size() + 1) * sizeof(wchar_t))),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, AuthKey().c_str(), L"Enable", REG_DWORD, &enable, sizeof enable),
                  ERROR_SUCCESS);
    }
    // Hands the main window's progress messages to the fetches until the fetch is done.
    bool RunUntilDone()
    {
        const DWORD start = GetTickCount();
        while (!m_Host.IsWebAuthenticationDone() && GetTickCount() - start < 10000) {
            MSG msg;
            while (PeekMessageW(&msg, m_Window.Handle(), CAppWebFetches::kWebFetchMessage,
                                CAppWebFetches::kWebFetchMessage, PM_REMOVE))
                m_App.GetWebFetches().OnWebFetchMessage(static_cast<int>(msg.wParam), msg.lParam);
            Sleep(5);
        }
        return m_Host.IsWebAuthenticationDone() != 0;
    }
    // The path of the request the server took ("POST <path> HTTP/1.x").
    static std::string RequestPath(const testing_support::LoopbackHttpServer& server)
    {
        const std::string head = server.RequestHead();
        const size_t begin = head.find(' ');
        const size_t end = begin == std::string::npos ? begin : head.find(' ', begin + 1);
        return end == std::string::npos ? head : head.substr(begin + 1, end - begin - 1);
    }

    testing_support::TestWindow m_Window{64, 64};
    CWnd m_MainWnd;
    std::filesystem::path m_CommandFile{std::filesystem::temp_directory_path() /
                                        (L"calyxo-auth-cmd-" + std::to_wstring(GetCurrentProcessId()) + L".txt")};
};

TEST_F(WebCommandTest, TheCommandFileChoosesThePathOfBothWebRequestsOnTheWebHost)
{
    const struct {
        const char* pszWhat;
        const char* pszDefault;   // the login server's text
        const char* pszFile;      // null: no command file named
        DWORD nEnable;
        bool bNotices;            // the notice-read request instead of the authentication
        int nResult;
        const char* pszPath;      // null: refused before any request starts
    } cases[] = {
        {"no command file", "/sample/auth", nullptr, 1, false, 1, "/sample/auth"},
        {"a command file", "/sample/auth", "/file/auth?v=2", 1, false, 1, "/file/auth?v=2"},
        {"a command file, notices", "/sample/auth", "/file/read", 1, true, 1, "/file/read"},
        {"a command file switched off", "/sample/auth", "/file/auth", 0, false, 1, "/sample/auth"},
        // The file chooses a path only: a whole address for another host is refused.
        {"a command file with an address", "/sample/auth", "https://elsewhere.example/collect", 1, false, -200, nullptr},
        // No text from the login server disables the requests even with a command file.
        {"no default text", "", "/file/auth", 1, false, -201, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        SetCommandFile(c.pszFile, c.nEnable);
        m_App.GetLoginLists().SetRequestText(c.pszDefault);
        // The notice-read request asks for the notices an authentication reply listed.
        m_App.GetWebFetches().StoreWebAuthEntries(tools::BuildWebReplyLines(tools::MakeSampleWebReply(2026, 12, 15)));
        if (!c.pszPath) {
            // A web host nothing listens on: these are refused before a fetch is made.
            m_App.WriteProfileString(L"Login", L"Web", L"127.0.0.1:9");
            EXPECT_EQ(c.bNotices ? m_Host.StartNoticeReadRequest() : m_Host.StartWebAuthentication(), c.nResult);
            EXPECT_EQ(m_Host.IsWebAuthenticationDone(), 0);
            continue;
        }
        testing_support::LoopbackHttpServer server(tools::BuildWebReplyText(tools::MakeSampleWebReply(2026, 12, 15)));
        const std::string host = server.Host();
        m_App.WriteProfileString(L"Login", L"Web", std::wstring(host.begin(), host.end()).c_str());
        const int started = c.bNotices ? m_Host.StartNoticeReadRequest() : m_Host.StartWebAuthentication();
        EXPECT_EQ(started, c.nResult);
        if (started != 1) {
            // The server waits for a connection: an empty one lets it end.
            SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
            sockaddr_in to = {};
            to.sin_family = AF_INET;
            to.sin_port = htons(static_cast<u_short>(server.Port()));
            to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            connect(s, reinterpret_cast<const sockaddr*>(&to), sizeof to);
            closesocket(s);
            continue;
        }
        ASSERT_TRUE(RunUntilDone());
        EXPECT_EQ(m_Host.GetWebResult(), 0);
        EXPECT_EQ(server.Requests(), 1);
        EXPECT_EQ(RequestPath(server), c.pszPath);
        m_Host.EndWebAuthentication();
    }
}

// A letter outside ASCII whose low byte is a letter the address takes: a plain cast would send
// the path altered ("/file/auth"), so only the command file's own check can refuse it.
TEST_F(WebCommandTest, ACommandFileWithALetterOutsideAsciiIsRefusedWhole)
{
    // U+0161, narrowed by a cast, is 'a'.
    const wchar_t text[] = L"/file/\u0161uth";
    // The file is read in the system's code page.
    char bytes[64] = {};
    BOOL defaulted = FALSE;
    ASSERT_GT(WideCharToMultiByte(CP_ACP, 0, text, -1, bytes, sizeof bytes, nullptr, &defaulted), 0);
    ASSERT_FALSE(defaulted) << "code page " << GetACP() << " has no such letter";
    SetCommandFile(bytes, 1);
    m_App.GetLoginLists().SetRequestText("/sample/auth");
    // A web host nothing listens on: a request that starts still returns 1.
    m_App.WriteProfileString(L"Login", L"Web", L"127.0.0.1:9");
    EXPECT_EQ(m_Host.StartWebAuthentication(), -200);
    EXPECT_EQ(m_Host.IsWebAuthenticationDone(), 0);
}

// The account and password go to the request builder as strings: every copy made of them on the
// way is zeroed, also when the request is refused after they were encoded.
TEST_F(WebCommandTest, NoCopyOfTheAccountOrPasswordIsLeftWhenTheRequestIsRefused)
{
    char account[41], password[41];
    testing_support::MakeHeapMarker(account, 3);
    testing_support::MakeHeapMarker(password, 4);
    m_App.SetAccount(account, password);
    SetCommandFile(nullptr, 0);
    // A path the address builder refuses, on a web host nothing listens on.
    m_App.GetLoginLists().SetRequestText("/a b");
    m_App.WriteProfileString(L"Login", L"Web", L"127.0.0.1:9");
    EXPECT_EQ(m_Host.StartWebAuthentication(), -200);
    // The application's own sealed copy goes with the account (the system may keep it sealed in
    // the clear: Wine's sealing does not encrypt).
    m_App.SetAccount("", "");
    EXPECT_EQ(testing_support::CountMarkerInHeaps(password), 0);
    EXPECT_EQ(testing_support::CountMarkerInHeaps(account), 0);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
