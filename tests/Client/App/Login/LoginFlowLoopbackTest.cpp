// The whole login flow of the real client against the loopback servers: the login server's
// request list and version check, the web authentication over http to 127.0.0.1, the two secure
// steps on enciphered mode 3, the server list, and the second login with the world entry on
// enciphered mode 2 up to reply 1/1 and the entry's result; then the character list the select
// screen asks for. The client's own classes run as the program has them: the application's
// socket, sink and web fetches, its login-flow host, the game state and the request router.
#include "Client/App/AppProfile.h"
#include "Client/App/BenchmarkApp.h"
#include "Client/App/Services/GameLoginFlowHost.h"
#include "Client/App/Services/GameMenuServices.h"
#include "Client/Base/DelayedMessageTask.h"
#include "Client/Base/EventBus.h"
#include "Client/Data/FileDataManager.h"
#include "Client/GameState/AccountData.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/GameState/LoginFlowHost.h"
#include "Client/GameState/WorldEntryTask.h"
#include "Client/Net/Handlers/RequestGroupHost.h"
#include "Client/Net/NetRequestTask.h"
#include "Support/LoginFlowServers.h"
#include "Support/SampleDataFolder.h"
#include "Support/TestWindow.h"
#include "tools/DataBuilder/Runs/SampleWebReply.h"

#include "../../TaskTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

using Bytes = testing_support::LoopbackRecordServer::Bytes;

constexpr int32_t kWindowLoginResult = 0x50005;
constexpr int32_t kWindowWebResult = 0x5000C;
constexpr int32_t kWindowAgreement = 0x50010;
constexpr int32_t kWindowWorldList = 0x50016;
constexpr int32_t kWindowServerList = 0x5001A;
constexpr int32_t kWindowEnterResult = 0x5001F;
// The states the flow rests in after a step opened its window: idle, or the web step's own.
constexpr int16_t kStateIdle = 0;
constexpr int16_t kStateWebResult = 11;
// The request router's character list request (group 3, request 5) and the asker's reply id.
constexpr int32_t kCharacterListRequest = (3 << 10) | 5;
constexpr int32_t kCharacterListReply = 77;

// The application with a profile file of its own.
class CFlowApp : public CBenchmarkApp {
public:
    explicit CFlowApp(const std::wstring& profile)
    {
        free(const_cast<LPTSTR>(m_pszProfileName));
        m_pszProfileName = _wcsdup(profile.c_str());
    }
};

std::wstring Widen(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

bool Sent(const std::vector<Bytes>& records, uint8_t first)
{
    for (const Bytes& r : records)
        if (!r.empty() && r[0] == first)
            return true;
    return false;
}

class LoginFlowLoopbackTest : public CTaskTreeTest {
protected:
    void SetUp() override
    {
        CTaskTreeTest::SetUp();
        std::string error;
        ASSERT_TRUE(testing_support::WriteSampleDataFolder(L"calyxo-login-flow-", m_Root, m_Files, error)) << error;
        // The web server answers with the reply file the builder left in the Data folder.
        std::ifstream in(m_Root / tools::kSampleWebReplyFile, std::ios::binary);
        ASSERT_TRUE(in.good());
        std::stringstream reply;
        reply << in.rdbuf();
        m_pServers = std::make_unique<testing_support::LoginFlowServers>(reply.str());

        // Web requests go over http, which the fetcher allows to a loopback host only.
        RegSetKeyValueW(HKEY_CURRENT_USER, kSpecialSwitchesKey, L"HTTP", REG_DWORD, &kOn, sizeof kOn);
        m_pApp = std::make_unique<CFlowApp>((m_Root / L"Calyxo.ini").wstring());
        m_pApp->WriteProfileString(L"Login", L"Server", Widen(m_pServers->LoginAddress()).c_str());
        m_pApp->WriteProfileString(L"Login", L"Web", Widen(m_pServers->WebHost()).c_str());
        m_pApp->SetAccount("SAMPLE", "sample pass");
        ASSERT_EQ(m_pApp->GetSocket().Init(), 1);
        m_MainWnd.Attach(m_Window.Handle());
        m_pApp->m_pMainWnd = &m_MainWnd;
        GetAccountData().SetFiles(&m_Files);

        m_pHost = std::make_unique<CGameLoginFlowHost>(*m_pApp);
        m_pPreviousHost = SetLoginFlowHost(m_pHost.get());
        m_pPreviousGroupHost = SetRequestGroupHost(m_pHost.get());
        m_Router.SetSocket(&m_pApp->GetSocket());
        m_Router.SetPendingRequests(&m_pApp->GetPendingRequests());
        InstallRequestGroups(m_Router);

        g_RootTask.SetFlags(TASK_FLAG_UPDATE | TASK_FLAG_DRAW);
        g_DelayedMessageTask.OnDestroy();
        m_pTask = new CGameStateTask;
        Attach(g_RootTask, *m_pTask);
        Attach(g_RootTask, g_DelayedMessageTask);
        Attach(g_RootTask, m_Menu, false);
        Attach(g_RootTask, m_Router, false);
        Attach(g_RootTask, m_Asker, false);
        m_pTask->SubscribeEvents();
    }

    void TearDown() override
    {
        if (m_pTask) {
            g_RootTask.RemoveChild(&m_Menu);
            g_RootTask.RemoveChild(&m_Router);
            g_RootTask.RemoveChild(&m_Asker);
            g_RootTask.RemoveChild(m_pTask);
            g_RootTask.RemoveChild(&g_DelayedMessageTask);
            delete m_pTask;
            g_DelayedMessageTask.OnDestroy();
        }
        if (m_pApp) {
            SetLoginFlowHost(m_pPreviousHost);
            SetRequestGroupHost(m_pPreviousGroupHost);
            m_pHost.reset();
            m_pApp->GetWebFetches().FinishAllWebFetches();
            m_pApp->GetSocket().Close();
            m_pApp->m_pMainWnd = nullptr;
            m_MainWnd.Detach();
            m_pApp.reset();
        }
        GetAccountData().SetFiles(nullptr);
        RegDeleteKeyValueW(HKEY_CURRENT_USER, kSpecialSwitchesKey, L"HTTP");
        m_pServers.reset();
        std::error_code ec;
        std::filesystem::remove_all(m_Root, ec);
        CTaskTreeTest::TearDown();
    }

    // Runs the client as the program's loop does (network step, batch flush, the main window's
    // web fetch messages, a frame of the task tree) until done holds; false after 20 seconds.
    bool RunUntil(const std::function<bool()>& done)
    {
        const DWORD start = GetTickCount();
        while (!done()) {
            if (GetTickCount() - start > 20000)
                return false;
            m_pApp->GetSocket().Poll(1);
            m_pApp->GetSocket().Flush();
            MSG msg;
            while (PeekMessageW(&msg, m_Window.Handle(), CAppWebFetches::kWebFetchMessage,
                                CAppWebFetches::kWebFetchMessage, PM_REMOVE))
                m_pApp->GetWebFetches().OnWebFetchMessage(static_cast<int>(msg.wParam), msg.lParam);
            Frame(0.02f);
            Sleep(2);
        }
        return true;
    }

    bool Opened(int32_t window, intptr_t value) const
    {
        for (const auto& m : m_Menu.received)
            if (m.nSubId == window && m.anParam[6] == value)
                return true;
        return false;
    }

    // Fires the UI's event and runs until the window opens with the value and the flow rests in
    // the state.
    bool StepTo(S_EVENT_ID event, int32_t window, intptr_t value, int16_t state)
    {
        g_EventBus.Fire(event, 0);
        return RunUntil([&] { return Opened(window, value) && m_pTask->GetState() == state; });
    }

    // Where the flow stands, for a failed step.
    std::string Describe() const
    {
        std::string text = "state " + std::to_string(m_pTask->GetState()) + ", text " +
                           std::to_string(m_pTask->GetLastShownText()) + ", connection " +
                           std::to_string(m_pApp->GetConnectionState()) + ", login reply " +
                           std::to_string(m_pApp->GetLoginReplyLevel()) + ", account reply " +
                           std::to_string(m_pApp->GetAccountReply()) + ", secure " +
                           std::to_string(m_pApp->GetSecureState()) + ", web " +
                           std::to_string(m_pApp->GetWebFetches().GetResult()) + "; windows";
        for (const auto& m : m_Menu.received)
            text += " " + std::to_string(m.nSubId) + "/" + std::to_string(m.anParam[6]);
        for (auto* server : {&m_pServers->Login(), &m_pServers->Secure(), &m_pServers->World()}) {
            text += "; server " + std::to_string(server->Port()) + " connections " +
                    std::to_string(server->Connections()) + " records";
            for (const Bytes& r : server->Received())
                text += " " + std::to_string(r.empty() ? -1 : r[0]);
        }
        return text;
    }

    static constexpr DWORD kOn = 1;
    std::filesystem::path m_Root;
    CFileDataManager m_Files;
    std::unique_ptr<testing_support::LoginFlowServers> m_pServers;
    testing_support::TestWindow m_Window{64, 64};
    CWnd m_MainWnd;
    std::unique_ptr<CFlowApp> m_pApp;
    std::unique_ptr<CGameLoginFlowHost> m_pHost;
    ILoginFlowHost* m_pPreviousHost = nullptr;
    IRequestGroupHost* m_pPreviousGroupHost = nullptr;
    CNetRequestTask m_Router;
    CGameStateTask* m_pTask = nullptr;
    CRecordingNode m_Menu{kTaskMainMenu, nullptr, "menu"};
    CRecordingNode m_Asker{kProbeClass, 1, nullptr, "asker"};
};

TEST_F(LoginFlowLoopbackTest, RunsFromTheLoginCommandToTheWorldEntryAndTheCharacterList)
{
    // States 1-8: login server, request list, version check.
    ASSERT_TRUE(StepTo(kEventLoginConnect, kWindowLoginResult, 1, kStateIdle)) << Describe();
    const std::vector<Bytes> login = m_pServers->Login().Received();
    EXPECT_TRUE(Sent(login, 21));
    EXPECT_TRUE(Sent(login, 25));
    EXPECT_EQ(m_pApp->GetAccountState(), 1);
    EXPECT_EQ(m_pApp->GetLoginLists().GetRequestText(), "/sample/auth?step=1");

    // States 9-11: the web authentication against the web server, with the sample reply. The
    // main-menu panel reads its lists through the program's menu services: empty until it came.
    CGameMenuServices menu;
    EXPECT_TRUE(menu.IsNoticeListEmpty());
    EXPECT_TRUE(menu.IsWebEntryListEmpty());
    ASSERT_TRUE(StepTo(kEventLoginAccount, kWindowWebResult, 1, kStateWebResult)) << Describe();
    // The notices open the notice pages; the worlds lead on to the secure steps.
    EXPECT_FALSE(menu.IsNoticeListEmpty());
    EXPECT_FALSE(menu.IsWebEntryListEmpty());
    EXPECT_EQ(m_pServers->Web().Requests(), 1);
    // The account travels in the body of a POST, never in the address.
    const std::string head = m_pServers->Web().RequestHead();
    EXPECT_EQ(head.compare(0, 5, "POST "), 0) << head;
    EXPECT_EQ(head.find("pass"), std::string::npos) << head;
    EXPECT_NE(m_pServers->Web().RequestBody().find("pass"), std::string::npos);
    ASSERT_EQ(m_pApp->GetWebFetches().GetWorlds().size(), 3u);
    EXPECT_EQ(m_pApp->GetWebFetches().GetWorlds()[0].nKey, 0x21);
    EXPECT_EQ(m_pApp->GetWebFetches().GetNoticeTexts().size(), 2u);

    // States 12-15: the sample account is not confirmed yet: the first secure step, then the agreement.
    ASSERT_TRUE(StepTo(kEventLoginProceed, kWindowAgreement, 0, kStateIdle)) << Describe();
    EXPECT_TRUE(Sent(m_pServers->Secure().Received(), 10));
    EXPECT_EQ(GetAccountData().GetKeyValue(), 0x21);

    // States 16-19: the agreement accepted, the second secure step, then the world list.
    ASSERT_TRUE(StepTo(kEventAgreementAccepted, kWindowWorldList, 0, kStateIdle)) << Describe();
    EXPECT_TRUE(Sent(m_pServers->Secure().Received(), 11));
    EXPECT_EQ(m_pServers->Secure().Connections(), 2);
    EXPECT_EQ(m_pApp->GetSecureResult(), 1);

    // States 20-26: a world chosen: the login server's server list for its value.
    m_pTask->SelectWorld(0x21);
    m_pTask->SetSelectedServer(1);
    ASSERT_TRUE(StepTo(kEventWorldChosen, kWindowServerList, 1, kStateIdle)) << Describe();
    // Record 20: the client version 1010000 and the world's value 70 (0x46), big-endian.
    bool listAsked = false;
    for (const Bytes& r : m_pServers->Login().Received())
        listAsked = listAsked || r == Bytes{20, 0, 0x0F, 0x69, 0x50, 0, 0, 0, 70};
    EXPECT_TRUE(listAsked);
    EXPECT_EQ(m_pApp->GetLoginLists().GetServerList().size(), 2u);
    EXPECT_EQ(m_pHost->GetSelectedWorldId(), 0x21);

    // States 27-40: the second login, the world server, request 2051 as record 1/1 and its answer.
    g_EventBus.Fire(kEventServerChosen, 0);
    ASSERT_TRUE(RunUntil([&] { return Opened(kWindowEnterResult, 1) && m_pTask->GetState() == 40; })) << Describe();
    const std::vector<Bytes> world = m_pServers->World().Received();
    bool entered = false;
    for (const Bytes& r : world)
        entered = entered || (r.size() >= 4 && r[0] == 1 && r[1] == 1);
    EXPECT_TRUE(entered);
    EXPECT_EQ(m_pServers->Login().Connections(), 3);
    EXPECT_EQ(m_pApp->GetConnectionState(), 5);
    EXPECT_EQ(m_pApp->GetLoginState(), 2);
    EXPECT_EQ(m_pApp->GetAccountValue(), 7);
    // The accepted login needs the password no more; the account id stays for the login window.
    char text[64];
    EXPECT_EQ(m_pApp->GetPassword(text, sizeof text), 0);
    EXPECT_EQ(m_pApp->GetAccountId(text, sizeof text), 6);
    EXPECT_FALSE(m_pTask->HasStepTimeout());

    // The select screen's character list: request 2/7 and its reply.
    S_TASK_MESSAGE list = MakeRouterRequest(kCharacterListRequest, {kProbeClass, 1}, TASK_KIND_DATA, kCharacterListReply);
    SendTaskMessage(list);
    ASSERT_TRUE(RunUntil([&] {
        for (const auto& m : m_Asker.received)
            if (m.nSubId == kCharacterListReply)
                return true;
        return false;
    })) << Describe();
    bool listed = false;
    for (const Bytes& r : m_pServers->World().Received())
        listed = listed || (r.size() >= 4 && r[0] == 2 && r[1] == 7);
    EXPECT_TRUE(listed);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
