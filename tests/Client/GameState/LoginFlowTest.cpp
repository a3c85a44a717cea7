// The game state's login flow against a scripted application: the happy paths, every timeout,
// the secure steps' errors, the login answers and the web results, and the edge cases of the
// states that wait for a closed connection.
#include "Client/Base/DelayedMessageTask.h"
#include "Client/GameState/AccountData.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/GameState/LoginFlowHost.h"
#include "Client/GameState/SecureEndpoint.h"
#include "tools/DataWriters/AccountResourceWriter.h"

#include "../TaskTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

// The application as the flow sees it; the test moves its state words by hand.
class CScriptedHost : public ILoginFlowHost {
public:
    int GetConnectionState() override { return connectionState; }
    int IsClosedFlagSet() override { return closedFlag; }
    int CheckClosed() override { return closed; }
    // The close completes at once here. A test that needs a slow close has to set closed back to 0
    // after the flow has called this.
    void CloseConnection() override
    {
        log.push_back("close");
        closed = 1;
    }
    void GetLoginServer(std::string& host, int& port) override
    {
        host = "login.test";
        port = 7001;
    }
    // The attempt is logged before connectWorks is looked at, so a failed start leaves its line
    // too. Success clears closed but leaves connectionState to BeginConnect and the test.
    int Connect(const std::string& host, int port, int mode) override
    {
        log.push_back("connect " + host + ":" + std::to_string(port) + " mode " + std::to_string(mode));
        if (!connectWorks)
            return 0;
        closed = 0;
        return 1;
    }
    // Overwrites connectionState and closedFlag, so a test has to set its own values after the
    // flow has started connecting; values set earlier are lost.
    void BeginConnect() override
    {
        connectionState = 1;
        closedFlag = 0;
    }
    // With the usual frame of 0.1 s, a step that gets no answer runs out after about ten frames.
    uint32_t GetStepTimeoutSeconds() override { return 1; }
    int FillLoginValues(S_LOGIN_VALUE_PAIR* pairs, int capacity) override
    {
        if (capacity < 1)
            return 0;
        // The first member, 10000, is the key that FindLoginReply accepts and the last number in
        // the logged record 21.
        pairs[0] = {10000, 5};
        return 1;
    }
    int PrepareReplyBuffer() override { return 1; }
    void FreeReplyBuffer() override { log.push_back("free-buffer"); }
    int BeginRequestList(int32_t version, const S_LOGIN_VALUE_PAIR*, int count) override
    {
        // The list exists only for a non-empty set of pairs with the expected version. Without it
        // FindLoginReply returns -1, whatever replyCode holds.
        requestList = count > 0 && version == kClientVersion;
        return requestList ? 1 : 0;
    }
    void DestroyRequestList() override { requestList = false; }
    int FindLoginReply(int32_t version, int32_t key) override
    {
        return requestList && version == kClientVersion && key == 10000 ? replyCode : -1;
    }
    int GetLoginResult() override { return loginResult; }
    void SetLoginResult(int result) override { loginResult = result; }
    // Sets the result to 8, which stands until the test replaces it with 9 to let the server list
    // step finish.
    void BeginServerListRequest() override { loginResult = 8; }
    int SendLoginRequest(int32_t version, const S_LOGIN_VALUE_PAIR* pairs, int count) override
    {
        // Reads pairs[0] without looking at count, so the caller must pass at least one pair.
        log.push_back("record 21 " + std::to_string(version) + " " + std::to_string(count) + " " +
                      std::to_string(pairs[0].nFirst));
        return sendWorks;
    }
    int SendVersionRecord(int32_t version) override
    {
        log.push_back("record 25 " + std::to_string(version));
        return sendWorks;
    }
    int SendServerListRequest(int32_t version, int32_t value) override
    {
        log.push_back("record 20 " + std::to_string(version) + " " + std::to_string(value));
        return sendWorks;
    }
    int GetVersionReplyState() override { return versionState; }
    void SetVersionReplyState(int state) override { versionState = state; }
    int GetAccountState() override { return accountState; }
    int GetSecureStepState() override { return secureState; }
    void SetSecureStepState(int state) override { secureState = state; }
    int GetSecureFirstValue() override { return secureFirst; }
    void SetSecureFirstValue(int value) override { secureFirst = value; }
    int GetSecureResultFlag() override { return secureResult; }
    void SetSecureResultFlag(int value) override { secureResult = value; }
    int SendSecureRecord(int kind, int32_t version, int32_t key) override
    {
        log.push_back("secure " + std::to_string(kind) + " " + std::to_string(version) + " " + std::to_string(key));
        return sendWorks;
    }
    // Builds a resource from accountText and loads it into the global account data, so the tests
    // read the key back from the real object instead of from this host.
    int LoadAccountData(int32_t key) override
    {
        if (!accountLoads)
            return 0;
        const auto bytes = tools::WriteAccountResource(accountText, u"Name");
        return GetAccountData().LoadFromBytes(bytes.data(), static_cast<uint32_t>(bytes.size()), "acc", key);
    }
    // 1 lets the request run on; the other values used by the tests are result codes that end the
    // step at once.
    int StartWebAuthentication() override
    {
        log.push_back("web start");
        return webStart;
    }
    int IsWebAuthenticationDone() override { return webDone; }
    void EndWebAuthentication() override { log.push_back("web end"); }
    int GetWebResult() override { return webResult; }
    int GetWebSecondValue() override { return webSecond; }
    int GetWorldCount() override { return static_cast<int>(worlds.size()); }
    int32_t GetFirstWorldKey() override { return worlds.empty() ? 0 : worlds[0].first; }
    // Leaves value untouched when the id is not listed, so the -1 logged for an unknown world
    // comes from the caller.
    bool FindWorldValue(int32_t id, int32_t& value) override
    {
        for (const auto& w : worlds)
            if (w.first == id) {
                value = w.second;
                return true;
            }
        return false;
    }
    void SetSelectedWorld(int32_t id, int32_t value) override
    {
        log.push_back("world " + std::to_string(id) + " " + std::to_string(value));
    }
    bool FindServer(int32_t id, std::string& host, int& port) override
    {
        if (id != serverId)
            return false;
        host = "world.test";
        port = 7002;
        return true;
    }
    void SetWorldServer(const std::string& host, int port) override
    {
        log.push_back("server " + host + ":" + std::to_string(port));
    }
    void SetWorldEntryState(int state) override { worldEntryState = state; }

    // Compares whole lines and ignores order and repeats; a test that cares how often something
    // happened has to count in log itself.
    bool Logged(const std::string& line) const
    {
        for (const auto& l : log)
            if (l == line)
                return true;
        return false;
    }

    std::vector<std::string> log;
    int connectionState = 0;
    int closedFlag = 0;
    // Starts as closed, so a connect command can go ahead without first passing through the wait
    // in state 51.
    int closed = 1;
    int connectWorks = 1;
    int sendWorks = 1;
    bool requestList = false;
    // -1 is also what FindLoginReply gives for a missing list or another key.
    int replyCode = -1;
    int loginResult = 0;
    int versionState = 0;
    int accountState = 0;
    int secureState = 0;
    int secureFirst = 0;
    int secureResult = 0;
    int accountLoads = 1;
    std::string accountText = "ACC";
    int webStart = 1;
    int webDone = 0;
    int webResult = 0;
    int webSecond = -1;
    // The keys appear in decimal in the log: 0x21 as 33 and 0x22 as 34.
    std::vector<std::pair<int32_t, int32_t>> worlds{{0x21, 70}, {0x22, 80}};
    int32_t serverId = 4;
    // Starts at a value the flow is not expected to write, so the 1 set on entering the world
    // shows up.
    int worldEntryState = -1;
};

// These ids arrive as the sub id of messages sent to the main menu, where the recording node picks
// them up.
constexpr int32_t kWindowLoginResult = 0x50005;
constexpr int32_t kWindowWebResult = 0x5000C;
constexpr int32_t kWindowAgreement = 0x50010;
constexpr int32_t kWindowFirstSecureError = 0x50014;
constexpr int32_t kWindowSecondSecureError = 0x50015;
constexpr int32_t kWindowWorldList = 0x50016;
constexpr int32_t kWindowServerList = 0x5001A;
constexpr int32_t kWindowEnterResult = 0x5001F;

// Places the game state in a task tree with recording nodes in the seats of the main menu and the
// request router, and installs the scripted host. A test starts a step by event or by state
// command, changes the host's fields, runs frames, and then reads the task state, the host's log
// and the messages received.
class LoginFlowTest : public CTaskTreeTest {
protected:
    void SetUp() override
    {
        CTaskTreeTest::SetUp();
        g_RootTask.SetFlags(TASK_FLAG_UPDATE | TASK_FLAG_DRAW);
        g_DelayedMessageTask.OnDestroy();
        task = new CGameStateTask;
        Attach(g_RootTask, *task);
        Attach(g_RootTask, g_DelayedMessageTask);
        Attach(g_RootTask, menu, false);
        Attach(g_RootTask, router, false);
        // The host pointer is global, so the former one is kept here and put back in TearDown.
        m_pPrevious = SetLoginFlowHost(&host);
        GetSecureEndpoint().SetFlag(0);
        // This address comes back in the connect lines of the secure steps, with mode 3.
        GetSecureEndpoint().SetFromText("secure.test:7003");
        task->SubscribeEvents();
    }
    void TearDown() override
    {
        // The host is a member of this fixture, so the global pointer must let go of it before the
        // fixture is destroyed.
        SetLoginFlowHost(m_pPrevious);
        g_RootTask.RemoveChild(&menu);
        g_RootTask.RemoveChild(&router);
        // The task is taken out of the tree before it is deleted, so the root does not keep a
        // pointer to freed memory.
        g_RootTask.RemoveChild(task);
        g_RootTask.RemoveChild(&g_DelayedMessageTask);
        delete task;
        g_DelayedMessageTask.OnDestroy();
        CTaskTreeTest::TearDown();
    }

    // Posts the state change and runs one frame. first follows the state in the message and last
    // fills its final word, which is where the router puts its result.
    void Command(int32_t state, intptr_t first = 0, intptr_t last = 0)
    {
        PostTaskMessage(S_TASK_MESSAGE(kTaskGameState, TASK_KIND_STATE, state, first, 0, 0, 0, 0, 0, last));
        Frame();
    }
    // Runs frames until the state is reached (or gives up after many).
    bool RunTo(int16_t state, int frames = 40)
    {
        // Stops as soon as the state is reached. The default 40 frames make 4 s, well past the
        // step timeout of 1 s, so a step that hangs shows up as a false result.
        for (int i = 0; i < frames && task->GetState() != state; ++i)
            Frame(0.1f);
        return task->GetState() == state;
    }
    void Frames(int n, float dt = 0.1f)
    {
        for (int i = 0; i < n; ++i)
            Frame(dt);
    }
    // The windows the flow opened, as (window, last word).
    std::vector<std::pair<int32_t, intptr_t>> Windows() const
    {
        std::vector<std::pair<int32_t, intptr_t>> out;
        for (const auto& m : menu.received)
            out.push_back({m.nSubId, m.anParam[6]});
        return out;
    }
    // Searches all messages received so far. Loops that run several cases in one test clear
    // menu.received first, or an earlier case could satisfy a later one.
    bool Opened(int32_t window, intptr_t value) const
    {
        for (const auto& w : Windows())
            if (w.first == window && w.second == value)
                return true;
        return false;
    }

    CScriptedHost host;
    CGameStateTask* task = nullptr;
    CRecordingNode menu{kTaskMainMenu, nullptr, "menu"};
    CRecordingNode router{kTaskRequestRouter, nullptr, "router"};

private:
    ILoginFlowHost* m_pPrevious = nullptr;
};

TEST_F(LoginFlowTest, LogsInThroughConnectLoginRequestAndVersionCheck)
{
    // The event reaches the task through the subscriptions made in SetUp; there is no direct call.
    g_EventBus.Fire(kEventLoginConnect, 0);
    ASSERT_TRUE(RunTo(2));
    EXPECT_TRUE(host.Logged("connect login.test:7001 mode 1"));
    EXPECT_TRUE(task->HasStepTimeout());
    // connectionState is still 1 from BeginConnect, so the flow has to stay in its wait.
    Frames(3);
    EXPECT_EQ(task->GetState(), 2);

    // 3 ends the wait for the login and secure connections, while 2 reports a failed connect.
    host.connectionState = 3;
    ASSERT_TRUE(RunTo(5));
    EXPECT_TRUE(host.Logged("record 21 1010000 1 10000"));
    EXPECT_EQ(host.loginResult, 1);
    EXPECT_TRUE(task->HasLoginRequest());

    // A reply code of 0 keeps the flow waiting even though the login result is already 2; the 1
    // set below moves it on.
    host.replyCode = 0;
    host.loginResult = 2;
    Frames(3);
    EXPECT_EQ(task->GetState(), 5);
    host.replyCode = 1;
    ASSERT_TRUE(RunTo(7));
    EXPECT_TRUE(host.Logged("record 25 1010000"));
    EXPECT_EQ(host.versionState, 1);

    // Version state 2 says that the answer is there, and account state 1 accepts it. The refusal
    // test uses 2 for the account state instead.
    host.versionState = 2;
    host.accountState = 1;
    // State 51 waits for the connection to close. The login request and the host's list are
    // already gone by then, and the result window follows after state 0.
    ASSERT_TRUE(RunTo(51));
    EXPECT_FALSE(task->HasLoginRequest());
    EXPECT_FALSE(host.requestList);
    ASSERT_TRUE(RunTo(0));
    Frames(2);
    EXPECT_TRUE(Opened(kWindowLoginResult, 1));
    EXPECT_FALSE(task->HasStepTimeout());
    EXPECT_EQ(g_EventBus.CountSubscriptions(kEventConnectionClosed), 0);
}

TEST_F(LoginFlowTest, ClearingTheGameStateDeletesAPendingLoginRequestWithoutTheHost)
{
    g_EventBus.Fire(kEventLoginConnect, 0);
    ASSERT_TRUE(RunTo(2));
    host.connectionState = 3;
    ASSERT_TRUE(RunTo(5));
    ASSERT_TRUE(task->HasLoginRequest());
    ASSERT_TRUE(host.requestList);

    // The clear drops the request held by the task. requestList stays true because
    // DestroyRequestList is not called on this path.
    task->ClearGameState();
    EXPECT_FALSE(task->HasLoginRequest());
    EXPECT_TRUE(host.requestList) << "the host's own list is not touched by the clear";
}

TEST_F(LoginFlowTest, WebAuthenticationEndsWithTheWebResultWindow)
{
    g_EventBus.Fire(kEventLoginAccount, 0);
    ASSERT_TRUE(RunTo(10));
    EXPECT_TRUE(host.Logged("web start"));
    Frames(3);
    host.webDone = 1;
    // A web result of 0 is success and reaches the window as 1.
    host.webResult = 0;
    ASSERT_TRUE(RunTo(11));
    Frames(1);
    EXPECT_TRUE(host.Logged("web end"));
    EXPECT_TRUE(Opened(kWindowWebResult, 1));
    EXPECT_FALSE(task->HasStepTimeout());
}

TEST_F(LoginFlowTest, SecureStepsConfirmTheAccountAndOpenTheWorldList)
{
    g_EventBus.Fire(kEventLoginProceed, 0);
    ASSERT_TRUE(RunTo(13));
    // The key is that of the first world in the host's list, and it appears again as 33 in both
    // secure records.
    EXPECT_EQ(GetAccountData().GetKeyValue(), 0x21);
    EXPECT_TRUE(host.Logged("connect secure.test:7003 mode 3"));
    EXPECT_EQ(host.secureState, 1);
    host.connectionState = 3;
    ASSERT_TRUE(RunTo(14));
    EXPECT_TRUE(host.Logged("secure 10 1010000 33"));
    // The step state counts up over both secure steps: the flow sets 1 and the answer makes it 2,
    // then the flow sets 3 and the answer makes it 4.
    host.secureState = 2;
    host.secureFirst = 1;
    ASSERT_TRUE(RunTo(0));
    Frames(2);
    EXPECT_TRUE(Opened(kWindowAgreement, 0));

    // The user accepts the agreement: the second secure step.
    g_EventBus.Fire(kEventAgreementAccepted, 0);
    ASSERT_TRUE(RunTo(17));
    EXPECT_EQ(host.secureState, 3);
    host.connectionState = 3;
    ASSERT_TRUE(RunTo(18));
    EXPECT_TRUE(host.Logged("secure 11 1010000 33"));
    host.secureState = 4;
    host.secureResult = 1;
    ASSERT_TRUE(RunTo(0, 60));
    Frames(2);
    EXPECT_TRUE(Opened(kWindowWorldList, 0));
    EXPECT_EQ(GetSecureEndpoint().GetFlag(), 0);
}

TEST_F(LoginFlowTest, ANegativeSecondSecureAnswerMarksTheEndpoint)
{
    Command(18);
    host.secureState = 4;
    host.secureResult = 0;
    ASSERT_TRUE(RunTo(0, 60));
    EXPECT_EQ(GetSecureEndpoint().GetFlag(), 1);
}

TEST_F(LoginFlowTest, ServerListOfAChangedWorld)
{
    // Choosing another world sets the changed flag, without which state 20 opens the server list
    // window with no connection at all.
    task->SelectWorld(0x22);
    task->SetSelectedServer(4);
    g_EventBus.Fire(kEventWorldChosen, 0);
    ASSERT_TRUE(RunTo(21));
    host.connectionState = 3;
    ASSERT_TRUE(RunTo(24));
    // 0x22 is 34 in decimal, and 80 is the value the host's list holds for it.
    EXPECT_TRUE(host.Logged("world 34 80"));
    EXPECT_TRUE(host.Logged("record 20 1010000 80"));
    EXPECT_EQ(host.loginResult, 8);
    host.loginResult = 9;
    ASSERT_TRUE(RunTo(51));
    EXPECT_FALSE(task->IsWorldChanged());
    ASSERT_TRUE(RunTo(26));
    Frames(2);
    EXPECT_TRUE(Opened(kWindowServerList, 1));
    EXPECT_EQ(task->GetState(), 0);
    // The flag comes back five seconds later.
    Frames(60);
    // The 60 frames of 0.1 s make 6 s, which is past the five-second delay.
    EXPECT_TRUE(task->IsWorldChanged());
}

TEST_F(LoginFlowTest, WithTheWorldUnchangedTheServerListWindowOpensAtOnce)
{
    Command(20);
    Frames(3);
    EXPECT_TRUE(Opened(kWindowServerList, 1));
    // An empty log shows that neither a connect nor a record was needed.
    EXPECT_TRUE(host.log.empty());
    Command(25);
    Frames(2);
    EXPECT_EQ(task->GetState(), 25);
    EXPECT_EQ(g_EventBus.CountSubscriptions(kEventConnectionClosed), 0);
}

TEST_F(LoginFlowTest, AWorldMissingFromTheListSendsMinusOne)
{
    // 0x77 is 119 in decimal and is not among the host's worlds, 0x21 and 0x22.
    task->SelectWorld(0x77);
    Command(23);
    EXPECT_TRUE(host.Logged("world 119 -1"));
    EXPECT_TRUE(host.Logged("record 20 1010000 -1"));
}

TEST_F(LoginFlowTest, SecondLoginConnectsToTheChosenServerAndEntersTheWorld)
{
    // The number has to match the host's serverId, or state 33 finds no address and fails.
    task->SetSelectedServer(4);
    g_EventBus.Fire(kEventServerChosen, 0);
    ASSERT_TRUE(RunTo(28));
    host.connectionState = 3;
    ASSERT_TRUE(RunTo(31));
    host.loginResult = 2;
    host.replyCode = 1;
    ASSERT_TRUE(RunTo(34, 60));
    EXPECT_TRUE(host.Logged("free-buffer"));
    EXPECT_TRUE(host.Logged("server world.test:7002"));
    EXPECT_TRUE(host.Logged("connect world.test:7002 mode 2"));
    // The world connection is complete at 5, not at 3 as in the login and secure steps.
    host.connectionState = 5;
    ASSERT_TRUE(RunTo(36));
    Frames(1);
    EXPECT_EQ(host.worldEntryState, 1);
    ASSERT_FALSE(router.received.empty());
    const S_TASK_MESSAGE& request = router.received.back();
    EXPECT_EQ(request.nSubId, 2051);
    // The request carries its own return address: the task's class code, the message kind and
    // state 37. The router's answer therefore arrives as an ordinary state command, which the test
    // then plays by hand.
    EXPECT_EQ(request.anParam[0], kTaskGameState.nClassCode);
    EXPECT_EQ(request.anParam[2], TASK_KIND_STATE);
    EXPECT_EQ(request.anParam[3], 37);
    // The router's reply: the result in the last word.
    Command(37, 0, 1);
    ASSERT_TRUE(RunTo(40));
    EXPECT_TRUE(Opened(kWindowEnterResult, 1));
    EXPECT_FALSE(task->HasStepTimeout());
}

TEST_F(LoginFlowTest, ARefusedEntryStaysAtTheResult)
{
    // The code travels in the first word and is handed to the window as it is. Unlike the accepted
    // entry, the flow does not go on to state 40.
    Command(38, 605);
    Frames(3);
    EXPECT_TRUE(Opened(kWindowEnterResult, 605));
    EXPECT_EQ(task->GetState(), 38);
}

TEST_F(LoginFlowTest, EveryStepTimesOutWithItsText)
{
    struct S_CASE {
        int32_t nCommand;
        std::function<void(CScriptedHost&, CGameStateTask&)> setUp;
        int32_t nText;
    };
    // State 20 needs a changed world, or it opens the window at once and has nothing to wait for.
    // State 33 needs a known server, or it fails at the start with 155033 and does not reach the
    // wait in state 34.
    const std::vector<S_CASE> cases = {
        {1, nullptr, 90002},
        {4, nullptr, 90003},
        {6, nullptr, 97003},
        {9, nullptr, 90004},
        {20, [](CScriptedHost&, CGameStateTask& t) { t.SelectWorld(0x21); }, 90005},
        {23, nullptr, 90006},
        {27, nullptr, 90007},
        {30, nullptr, 90008},
        // A failed connect in state 34 keeps waiting until the timeout.
        {33, [](CScriptedHost& h, CGameStateTask& t) { t.SetSelectedServer(h.serverId); }, 90009},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nCommand);
        // Assigning a fresh host resets all its fields while the object, and so the installed
        // pointer, stays the same. Command(0) then takes the task out of the previous case's end
        // state.
        host = CScriptedHost();
        Command(0);
        if (c.setUp)
            c.setUp(host, *task);
        Command(c.nCommand);
        Frames(2);
        // Set after two frames, since BeginConnect would overwrite an earlier value.
        if (c.nCommand == 33)
            host.connectionState = 2;
        // 20 frames make 2 s, twice the step timeout.
        Frames(20);
        EXPECT_EQ(task->GetState(), 46);
        EXPECT_EQ(task->GetLastShownText(), c.nText);
        EXPECT_FALSE(task->HasStepTimeout());
        // The steps started by commands 4 and 6 must not leave their login request behind when
        // they time out.
        if (c.nText == 90003 || c.nText == 97003) {
            EXPECT_FALSE(task->HasLoginRequest());
        }
        if (c.nText == 90004) {
            EXPECT_TRUE(host.Logged("web end"));
        }
    }
}

TEST_F(LoginFlowTest, SecureErrorsOpenTheirWindowWithTheText)
{
    struct S_CASE {
        const char* pName;
        int32_t nCommand;
        // before changes the host ahead of the command, for failures at the start of a step. after
        // changes it once the command's frame has run, for failures during the wait, because
        // starting a connect resets connectionState and closedFlag.
        std::function<void(CScriptedHost&)> before;
        std::function<void(CScriptedHost&)> after;
        int32_t nWindow;
        int32_t nText;
    };
    const std::vector<S_CASE> cases = {
        {"no start", 13, [](CScriptedHost& h) { h.connectWorks = 0; }, nullptr, kWindowFirstSecureError, 98002},
        {"closed while connecting", 13, nullptr, [](CScriptedHost& h) { h.closedFlag = 1; },
         kWindowFirstSecureError, 98003},
        {"connect failed", 13, nullptr, [](CScriptedHost& h) { h.connectionState = 2; }, kWindowFirstSecureError,
         98004},
        {"record not sent", 14, [](CScriptedHost& h) { h.sendWorks = 0; }, nullptr, kWindowFirstSecureError, 98006},
        {"answer missing", 14, nullptr, [](CScriptedHost& h) { h.secureState = 0; }, kWindowFirstSecureError, 98007},
        {"second no start", 17, [](CScriptedHost& h) { h.connectWorks = 0; }, nullptr, kWindowSecondSecureError,
         98002},
        {"second answer wrong", 18, nullptr, [](CScriptedHost& h) { h.secureState = 2; }, kWindowSecondSecureError,
         98007},
        {"timeout", 14, nullptr, nullptr, kWindowFirstSecureError, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pName);
        host = CScriptedHost();
        menu.received.clear();
        GetSecureEndpoint().SetFlag(0);
        Command(0);
        // The answer is awaited from the first frame on.
        if (c.nCommand == 14)
            host.secureState = 1;
        if (c.nCommand == 18)
            host.secureState = 3;
        if (c.before)
            c.before(host);
        Command(c.nCommand);
        if (c.after)
            c.after(host);
        // 25 frames make 2.5 s, enough for the last case, which has no failure set and ends by its
        // timeout with text 0.
        Frames(25);
        EXPECT_TRUE(Opened(c.nWindow, c.nText));
        // Each failure, the timeout included, marks the endpoint, which is why the flag is cleared
        // before every case.
        EXPECT_EQ(GetSecureEndpoint().GetFlag(), 1);
        EXPECT_EQ(task->GetState(), 0);
        EXPECT_FALSE(task->HasStepTimeout());
    }
}

TEST_F(LoginFlowTest, AccountDataFailureAndAnEmptyWorldList)
{
    host.accountLoads = 0;
    Command(12);
    EXPECT_EQ(task->GetLastShownText(), 98001);

    host = CScriptedHost();
    // With no world there is no key to confirm, so the world list opens without a secure step.
    host.worlds.clear();
    Command(12);
    EXPECT_TRUE(Opened(kWindowWorldList, 0));

    menu.received.clear();
    host = CScriptedHost();
    // The account data loads, but with this text the flow also goes straight to the world list and
    // does not enter state 13.
    host.accountText = "NONE";
    Command(12);
    Frames(2);
    EXPECT_TRUE(Opened(kWindowWorldList, 0));
    EXPECT_NE(task->GetState(), 13);
}

TEST_F(LoginFlowTest, LoginAnswerCodesShowTheirTexts)
{
    const struct {
        int nCode;
        int32_t nText;
        // Tells the two ways of reporting apart: true means the text number is the last word of
        // the login result window, false that it is shown as a text by the task.
        bool bWindow;
    } cases[] = {
        {2, 92001, true}, {3, 92002, false}, {4, 92003, false}, {5, 92004, true},
        {6, 92005, true}, {7, 92006, false}, {9, 79999, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nCode);
        host = CScriptedHost();
        menu.received.clear();
        Command(0);
        Command(4);
        // Result 2 makes the flow look at the reply code, which then picks the text. A code with
        // no text of its own, such as 9, ends in 79999.
        host.loginResult = 2;
        host.replyCode = c.nCode;
        Frames(3);
        EXPECT_EQ(task->GetState(), 0);
        EXPECT_FALSE(task->HasLoginRequest());
        // The error ends the step: its timeout does not show a second text later.
        EXPECT_FALSE(task->HasStepTimeout());
        if (c.bWindow) {
            EXPECT_TRUE(Opened(kWindowLoginResult, c.nText));
        } else {
            EXPECT_EQ(task->GetLastShownText(), c.nText);
        }
    }
}

TEST_F(LoginFlowTest, LoginResultsAboveTwoShowTheStatusTexts)
{
    const struct {
        int nResult;
        // Results 3 to 7 map to the result plus 91001, so 5 gives 91006. 8 falls outside that
        // range and gives 79999.
        int32_t nText;
    } cases[] = {{3, 91004}, {4, 91005}, {5, 91006}, {6, 91007}, {7, 91008}, {8, 79999}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nResult);
        host = CScriptedHost();
        Command(0);
        Command(30);
        // The reply code stays at 0, so the text can only come from the login result.
        host.replyCode = 0;
        host.loginResult = c.nResult;
        Frames(2);
        EXPECT_EQ(task->GetLastShownText(), c.nText);
        EXPECT_FALSE(task->HasLoginRequest());
        EXPECT_FALSE(task->HasStepTimeout());
    }
}

TEST_F(LoginFlowTest, AClosedConnectionWhileWaitingForTheLoginAnswer)
{
    Command(4);
    host.replyCode = 0;
    Frames(2);
    EXPECT_EQ(task->GetState(), 5);
    // Set after the flow has settled in state 5, so it is the closed connection that ends the wait
    // and not a failed start.
    host.closedFlag = 1;
    Frames(1);
    EXPECT_EQ(task->GetLastShownText(), 91009);
    EXPECT_FALSE(task->HasLoginRequest());
    EXPECT_FALSE(task->HasStepTimeout());
    // Long after, no timeout text replaces the closed connection's.
    Frames(30);
    // The 30 frames make 3 s, so a timeout left running would have replaced the text by now.
    EXPECT_EQ(task->GetLastShownText(), 91009);
}

TEST_F(LoginFlowTest, VersionCheckRefusalAndSendFailure)
{
    Command(6);
    host.versionState = 2;
    host.accountState = 2;
    Frames(1);
    EXPECT_EQ(task->GetLastShownText(), 97002);
    EXPECT_FALSE(task->HasStepTimeout());

    host = CScriptedHost();
    host.sendWorks = 0;
    Command(6);
    // The failed send is reported within the command's own frame, so no further frame is needed.
    EXPECT_EQ(task->GetLastShownText(), 97001);
}

TEST_F(LoginFlowTest, WebResultsShowTheirTexts)
{
    const struct {
        int nResult;
        // Matters for -150, which gives 93007 with a second value of -1 but 93012 with 3. A result
        // outside the table, such as -7, opens the window with 0.
        int nSecond;
        int32_t nText;
    } cases[] = {
        {21, -1, 93011},   {-202, -1, 93001}, {-201, -1, 93002}, {-200, -1, 93003}, {-153, -1, 93004},
        {-152, -1, 93005}, {-151, -1, 93006}, {-150, -1, 93007}, {-150, 3, 93012},  {-102, -1, 93008},
        {-101, -1, 93009}, {-100, -1, 93010}, {-7, -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nResult);
        // A start that fails and a finished request that reports the result end alike.
        for (int finished = 0; finished < 2; ++finished) {
            host = CScriptedHost();
            menu.received.clear();
            host.webSecond = c.nSecond;
            Command(0);
            if (finished) {
                Command(9);
                host.webDone = 1;
                host.webResult = c.nResult;
                Frames(3);
            } else {
                host.webStart = c.nResult;
                Command(9);
            }
            EXPECT_TRUE(Opened(kWindowWebResult, c.nText));
            EXPECT_EQ(task->GetState(), 0);
        }
    }
}

TEST_F(LoginFlowTest, CommandOneTwiceDoesNothingTheSecondTime)
{
    Command(1);
    Command(1);
    int connects = 0;
    // Counts lines that begin with "connect", because Logged cannot tell one attempt from two.
    for (const auto& l : host.log)
        connects += l.rfind("connect", 0) == 0 ? 1 : 0;
    EXPECT_EQ(connects, 1);
    EXPECT_EQ(task->GetState(), 1);
}

TEST_F(LoginFlowTest, AnOpenConnectionIsClosedThroughStateFiftyOneFirst)
{
    host.closed = 0;
    host.connectWorks = 1;
    // The close takes a few frames.
    Command(1);
    EXPECT_TRUE(host.Logged("close"));
    EXPECT_FALSE(host.Logged("connect login.test:7001 mode 1"));
    // CloseConnection has just set closed to 1. Putting it back to 0 holds the flow in state 51 as
    // if the close were still under way.
    host.closed = 0;
    ASSERT_TRUE(RunTo(51));
    Frames(3);
    EXPECT_EQ(task->GetState(), 51);
    host.closed = 1;
    // Once the close is done the held command goes on by itself; the test does not post it again.
    ASSERT_TRUE(RunTo(2));
    EXPECT_TRUE(host.Logged("connect login.test:7001 mode 1"));
    EXPECT_EQ(g_EventBus.CountSubscriptions(kEventConnectionClosed), 0);
}

TEST_F(LoginFlowTest, LeavingTheWorldWaitsForTheConnectionToCloseBeforeTheRootCleansUp)
{
    host.closed = 0;
    const int16_t rootState = g_RootTask.GetState();
    task->LeaveWorld();
    EXPECT_TRUE(host.Logged("close"));
    host.closed = 0;   // the connection is still going down
    ASSERT_TRUE(RunTo(51));
    Frames(3);
    EXPECT_EQ(task->GetState(), 51);
    EXPECT_EQ(rootState, g_RootTask.GetState()) << "the root waits for the close";
    // The root's leave-world command waits on the close event.
    ASSERT_EQ(1, g_EventBus.CountSubscriptions(kEventConnectionClosed));
    // The close event is not fired in this test, so the root's wait is still subscribed on the
    // global bus and is removed by hand.
    g_EventBus.Unsubscribe(kEventConnectionClosed, kTaskRoot);
    EXPECT_EQ(0, g_EventBus.CountSubscriptions(kEventConnectionClosed));
}

TEST_F(LoginFlowTest, AFailedConnectRepeatsItsTextEveryFrame)
{
    Command(1);
    Frames(1);
    host.connectionState = 2;
    // Counting from here leaves out texts shown earlier. Three frames of 0.1 s also stay well
    // below the step timeout, so its text does not mix in.
    const int32_t before = task->GetShownTextCount();
    Frames(3);
    EXPECT_EQ(task->GetShownTextCount() - before, 3);
    EXPECT_EQ(task->GetLastShownText(), 91002);
}

TEST_F(LoginFlowTest, AStarterThatFailsShowsItsStateText)
{
    host.connectWorks = 0;
    Command(27);
    // The text is 155000 plus the number of the state that failed: 27 here and 33 below.
    EXPECT_EQ(task->GetLastShownText(), 155027);
    host = CScriptedHost();
    Command(33);   // no server with the selected number
    EXPECT_EQ(task->GetLastShownText(), 155033);
}

TEST_F(LoginFlowTest, SelectingTheSameWorldKeepsTheFlagClear)
{
    // A new task takes 0 as no change of world, while 5 differs and sets the flag.
    task->SelectWorld(0);
    EXPECT_FALSE(task->IsWorldChanged());
    task->SelectWorld(5);
    EXPECT_TRUE(task->IsWorldChanged());
    EXPECT_EQ(task->GetSelectedWorld(), 5);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
