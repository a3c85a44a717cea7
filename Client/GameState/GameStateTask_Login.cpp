// The game state's login flow: a command (a state message) runs the starter of its state, and the
// states that wait for an answer poll the application every frame. Each network step arms one
// timeout through the delayed messages; the poller that sees the answer cancels it. The flow
// starts only from the UI's login events; a benchmark run never fires them.
#include "Client/GameState/GameStateTask.h"

#include "Client/Base/DelayedMessageTask.h"
#include "Client/Base/EventBus.h"
#include "Client/Base/TaskMessage.h"
#include "Client/GameState/AccountData.h"
#include "Client/GameState/SecureEndpoint.h"
#include "Client/GameState/WorldEntryTask.h"

#include <new>

namespace {

// Steps through the login by state number: OnCommand hands a state message to StartLoginState,
// which acts for m_nState and often posts the next state, while PollLoginState watches the host in
// the waiting states and posts the successor or reports an error. Connections, requests and
// answers go through the ILoginFlowHost set by SetLoginFlowHost. The steps share m_hStepTimeout,
// the values in m_pLoginRequest, the selected world and the flag of the secure endpoint. A step
// that needs the old connection closed detours through state 51 and is resumed by the
// connection-closed event.
constexpr int32_t kLoginKey = 10000;
constexpr int32_t kStarterFailedTextBase = 155000;
// Fallback for a connection state, login result or login status that has no text of its own.
constexpr int32_t kOtherText = 79999;
constexpr float kWorldChangeRearmSeconds = 5.0f;
constexpr int32_t kMaxLoginValues = 64;
constexpr int32_t kEnterWorldRequest = 2051;

// Windows of the main menu the flow opens.
constexpr int32_t kWindowLoginResult = 0x50005;
constexpr int32_t kWindowWebResult = 0x5000C;
constexpr int32_t kWindowAgreement = 0x50010;
constexpr int32_t kWindowFirstSecureError = 0x50014;
constexpr int32_t kWindowSecondSecureError = 0x50015;
constexpr int32_t kWindowWorldList = 0x50016;
constexpr int32_t kWindowServerList = 0x5001A;
constexpr int32_t kWindowEnterResult = 0x5001F;

// Root commands.
constexpr int32_t kRootToTitle = 2;
constexpr int32_t kRootToSelect = 3;
constexpr int32_t kRootLeaveWorld = 6;

// Without the application: nothing connects and every step fails at once.
class CNoLoginFlowHost : public ILoginFlowHost {
};
CNoLoginFlowHost s_NoLoginHost;
ILoginFlowHost* s_pLoginHost = nullptr;

} // namespace

// The host is not owned: nothing here deletes it, and the caller gets the former one back to
// restore later. Passing null returns the flow to s_NoLoginHost.
ILoginFlowHost* SetLoginFlowHost(ILoginFlowHost* host)
{
    ILoginFlowHost* previous = s_pLoginHost;
    s_pLoginHost = host;
    return previous;
}

ILoginFlowHost& GetLoginFlowHost()
{
    return s_pLoginHost ? *s_pLoginHost : s_NoLoginHost;
}

void CGameStateTask::PostCommand(int32_t state, intptr_t firstWord)
{
    PostTaskMessage(S_TASK_MESSAGE(kTaskGameState, TASK_KIND_STATE, state, firstWord));
}

void CGameStateTask::SendCommand(int32_t state)
{
    S_TASK_MESSAGE command(kTaskGameState, TASK_KIND_STATE, state);
    SendTaskMessage(command);
}

void CGameStateTask::ShowText(int32_t textId)
{
    S_TASK_MESSAGE text(kTaskGameState, TASK_KIND_DATA, 0, textId);
    SendTaskMessage(text);
}

void CGameStateTask::OpenWindow(int32_t window, intptr_t value, bool post)
{
    S_TASK_MESSAGE open(kTaskMainMenu, TASK_KIND_DATA, window, 0, 0, 0, 0, 0, 0, value);
    if (post)
        PostTaskMessage(open);
    else
        SendTaskMessage(open);
}

// lastWord follows six zeros and so arrives as anParam[6], where states 47 and 48 read their text;
// the firstWord of PostCommand arrives as anParam[0].
void CGameStateTask::AfterDisconnectCommand(int32_t state, intptr_t lastWord)
{
    WaitForDisconnectThen(S_TASK_MESSAGE(kTaskGameState, TASK_KIND_STATE, state, 0, 0, 0, 0, 0, 0, lastWord));
}

void CGameStateTask::AfterDisconnectOpenWindow(int32_t window, intptr_t value)
{
    WaitForDisconnectThen(S_TASK_MESSAGE(kTaskMainMenu, TASK_KIND_DATA, window, 0, 0, 0, 0, 0, 0, value));
}

// The text id travels as anParam[0]; state 46 shows it and also tells from it which step ran out
// of time.
void CGameStateTask::StartTimeout(int32_t state, int32_t textId)
{
    // One step timeout at a time: a step that arms a new one drops the old.
    CancelTimeout();
    const float seconds = static_cast<float>(GetLoginFlowHost().GetStepTimeoutSeconds());
    m_hStepTimeout =
        g_DelayedMessageTask.Add(S_TASK_MESSAGE(kTaskGameState, TASK_KIND_STATE, state, textId), seconds);
}

void CGameStateTask::CancelTimeout()
{
    if (m_hStepTimeout)
        g_DelayedMessageTask.Cancel(m_hStepTimeout);
    m_hStepTimeout = nullptr;
}

// Returns 1 when the connection is closed. Otherwise it starts closing, arranges for the current
// state to be entered again afterwards and returns 0, on which the starter must stop. The repeated
// command carries no words, so a starter calling this must not depend on those of its message.
int CGameStateTask::EnsureDisconnected()
{
    if (GetLoginFlowHost().CheckClosed())
        return 1;
    WaitForDisconnectThen(S_TASK_MESSAGE(kTaskGameState, TASK_KIND_STATE, m_nState));
    return 0;
}

void CGameStateTask::WaitForDisconnectThen(const S_TASK_MESSAGE& msg)
{
    GetLoginFlowHost().CloseConnection();
    // Subscribed before state 51 is posted, since the poll of that state fires the event that
    // delivers msg.
    g_EventBus.Subscribe(kEventConnectionClosed, msg, 0);
    PostCommand(51);
}

// A return of 1 means only that connecting has begun; the outcome shows later in
// GetConnectionState, which the pollers read.
int CGameStateTask::ConnectPrimary()
{
    ILoginFlowHost& host = GetLoginFlowHost();
    std::string server;
    int port = 0;
    host.GetLoginServer(server, port);
    if (!host.Connect(server, port, 1))
        return 0;
    host.BeginConnect();
    return 1;
}

int CGameStateTask::ConnectSecure()
{
    ILoginFlowHost& host = GetLoginFlowHost();
    const CSecureEndpoint& endpoint = GetSecureEndpoint();
    if (!host.Connect(endpoint.GetHost(), endpoint.GetPortNumber(), 3))
        return 0;
    host.BeginConnect();
    return 1;
}

int CGameStateTask::SendLoginRequest()
{
    ILoginFlowHost& host = GetLoginFlowHost();
    delete m_pLoginRequest;
    m_pLoginRequest = new (std::nothrow) std::vector<S_LOGIN_VALUE_PAIR>;
    if (!m_pLoginRequest)
        return 0;
    S_LOGIN_VALUE_PAIR values[kMaxLoginValues] = {};
    int count = host.FillLoginValues(values, kMaxLoginValues);
    // The array holds 64 pairs: a count of 70 is cut to 64 and a negative one raised to 0 before
    // the copy.
    if (count < 0)
        count = 0;
    if (count > kMaxLoginValues)
        count = kMaxLoginValues;
    m_pLoginRequest->assign(values, values + count);
    const int32_t version = ILoginFlowHost::kClientVersion;
    // Until BeginRequestList has succeeded there is no host list to destroy, so only the values
    // are freed here; a later failure goes through DropLoginRequest, which undoes both.
    if (!host.PrepareReplyBuffer() || !host.BeginRequestList(version, m_pLoginRequest->data(), count)) {
        delete m_pLoginRequest;
        m_pLoginRequest = nullptr;
        return 0;
    }
    // PollLoginAnswer takes 1 as still waiting. It is set before sending, so that it cannot
    // overwrite the result of an answer.
    host.SetLoginResult(1);
    if (!host.SendLoginRequest(version, m_pLoginRequest->data(), count)) {
        DropLoginRequest();
        return 0;
    }
    return 1;
}

void CGameStateTask::DropLoginRequest()
{
    // The host's list was begun on the vector's data, so it goes before the vector does.
    GetLoginFlowHost().DestroyRequestList();
    delete m_pLoginRequest;
    m_pLoginRequest = nullptr;
}

void CGameStateTask::SelectWorld(int32_t worldId)
{
    // Choosing the same world again leaves the mark as it is; state 20 reads it to decide between
    // a new connection and going straight to 26.
    if (worldId == m_nSelectedWorld)
        return;
    m_nSelectedWorld = worldId;
    m_bWorldChanged = true;
}

void CGameStateTask::ShowConnectStateError(int state)
{
    switch (state) {
    case 0: ShowText(91001); break;
    case 2: ShowText(91002); break;
    case 4: ShowText(91003); break;
    default: ShowText(kOtherText); break;
    }
}

void CGameStateTask::ShowLoginResultError(int code)
{
    static const struct {
        int nCode;
        int32_t nText;
        bool bWindow;
    } kTexts[] = {
        {2, 92001, true}, {3, 92002, false}, {4, 92003, false},
        {5, 92004, true}, {6, 92005, true},  {7, 92006, false},
    };
    // These defaults hold for a code not in the table. Code 5 gives 92004 in the window, code 4
    // gives 92003 through ShowText and code 9 gives 79999.
    int32_t text = kOtherText;
    bool window = false;
    for (const auto& row : kTexts) {
        if (row.nCode == code) {
            text = row.nText;
            window = row.bWindow;
        }
    }
    if (window)
        OpenWindow(kWindowLoginResult, text);
    else
        ShowText(text);
    SendCommand(0);
}

void CGameStateTask::ShowLoginStatusError(int code)
{
    // Codes 3 to 7 map onto 91004 to 91008: 5 gives 91006, while 8 falls back to 79999.
    ShowText(code >= 3 && code <= 7 ? 91004 + (code - 3) : kOtherText);
}

void CGameStateTask::ShowWebAuthError(int code)
{
    static const struct {
        int nCode;
        int32_t nText;
    } kTexts[] = {
        {21, 93011},   {-202, 93001}, {-201, 93002}, {-200, 93003}, {-153, 93004}, {-152, 93005},
        {-151, 93006}, {-150, 93007}, {-102, 93008}, {-101, 93009}, {-100, 93010},
    };
    int32_t text = 0;
    for (const auto& row : kTexts)
        if (row.nCode == code)
            text = row.nText;
    // The table gives 93007 for -150, and a second value other than -1 replaces it with 93012. A
    // code not in the table opens the window with 0.
    if (code == -150 && GetLoginFlowHost().GetWebSecondValue() != -1)
        text = 93012;
    OpenWindow(kWindowWebResult, text);
    SendCommand(0);
}

int CGameStateTask::OnCommand(const S_TASK_MESSAGE& msg)
{
    // The failure text names the state: a failing starter of state 4 shows 155004. The return
    // value is 1 either way.
    if (!StartLoginState(msg))
        ShowText(kStarterFailedTextBase + m_nState);
    return 1;
}

void CGameStateTask::FailSecureStep(int32_t window, int32_t textId)
{
    // The raised flag makes state 19 skip StoreConfirmation; state 12 lowers it again for a new
    // run.
    GetSecureEndpoint().SetFlag(1);
    OpenWindow(window, textId);
    SendCommand(0);
}

// Returns 1 even when sending fails, because the failure reports itself: once disconnected,
// errorCommand shows 98006, and OnCommand must not add its own text.
int CGameStateTask::SendSecureStep(int kind, int32_t timeoutState, int32_t errorCommand)
{
    ILoginFlowHost& host = GetLoginFlowHost();
    if (host.SendSecureRecord(kind, ILoginFlowHost::kClientVersion, GetAccountData().GetKeyValue())) {
        StartTimeout(timeoutState, 0);
    } else {
        AfterDisconnectCommand(errorCommand, 98006);
    }
    return 1;
}

// The starter of the state just entered; 0 when it failed.
int CGameStateTask::StartLoginState(const S_TASK_MESSAGE& msg)
{
    ILoginFlowHost& host = GetLoginFlowHost();
    const int32_t version = ILoginFlowHost::kClientVersion;
    switch (m_nState) {
    case 0:
        m_bConnectFromStart = true;
        return 1;
    case 1:
        // A repeated command for state 1 must not start a second connection attempt.
        if (m_nPrevState == 1)
            return 1;
        m_bConnectFromStart = true;
        if (!EnsureDisconnected())
            return 1;
        if (!ConnectPrimary())
            return 0;
        StartTimeout(46, 90002);
        PostCommand(2);
        return 1;
    case 3: PostCommand(4); return 1;
    case 4:
        if (!SendLoginRequest())
            return 0;
        StartTimeout(46, 90003);
        PostCommand(5);
        return 1;
    case 6:
        // The poll of state 7 waits for 2, so the value is reset before the record goes out and
        // not after.
        host.SetVersionReplyState(1);
        if (host.SendVersionRecord(version)) {
            StartTimeout(46, 97003);
            PostCommand(7);
        } else {
            DropLoginRequest();
            ShowText(97001);
        }
        return 1;
    case 8:
        DropLoginRequest();
        AfterDisconnectOpenWindow(kWindowLoginResult, 1);
        return 1;
    case 9: {
        if (!EnsureDisconnected())
            return 1;
        const int result = host.StartWebAuthentication();
        if (result == 1) {
            StartTimeout(46, 90004);
            PostCommand(10);
        } else {
            ShowWebAuthError(result);
        }
        return 1;
    }
    case 11: {
        // The poll of state 10 put the result into the first word. 0 opens the window with 1, and
        // other values are looked up as errors.
        const int result = static_cast<int>(msg.anParam[0]);
        if (result == 0)
            OpenWindow(kWindowWebResult, 1);
        else
            ShowWebAuthError(result);
        return 1;
    }
    case 12: {
        if (!EnsureDisconnected())
            return 1;
        GetSecureEndpoint().SetFlag(0);
        if (host.GetWorldCount() <= 0) {
            OpenWindow(kWindowWorldList, 0);
            return 1;
        }
        // The account data must be loaded before they are judged below. When there are none, or
        // they are already confirmed, the world list opens at once; otherwise the secure steps
        // begin at 13.
        if (!host.LoadAccountData(host.GetFirstWorldKey())) {
            ShowText(98001);
            return 1;
        }
        const CAccountData& account = GetAccountData();
        if (account.IsNone() || account.IsConfirmed())
            OpenWindow(kWindowWorldList, 0);
        else
            PostCommand(13);
        return 1;
    }
    case 13:
        // Reset before connecting: PollSecureAnswer waits while the step state is 1, and a first
        // value still non-zero in state 15 leads to the agreement window. No next state is posted
        // on success, as state 13 is itself polled until connected.
        host.SetSecureStepState(1);
        host.SetSecureFirstValue(1);
        if (ConnectSecure())
            StartTimeout(49, 0);
        else
            FailSecureStep(kWindowFirstSecureError, 98002);
        return 1;
    case 14: return SendSecureStep(10, 49, 47);
    case 15:
        if (host.GetSecureFirstValue() != 0)
            AfterDisconnectOpenWindow(kWindowAgreement, 0);
        else
            PostCommand(19);
        return 1;
    case 16:
        if (!EnsureDisconnected())
            return 1;
        PostCommand(17);
        return 1;
    case 17:
        // The second secure step waits on 3 and expects 4. Its result flag starts at 0 and must be
        // 1 by then, or no confirmation is stored.
        host.SetSecureStepState(3);
        host.SetSecureResultFlag(0);
        if (ConnectSecure())
            StartTimeout(50, 0);
        else
            FailSecureStep(kWindowSecondSecureError, 98002);
        return 1;
    case 18: return SendSecureStep(11, 50, 48);
    case 19:
        if (GetSecureEndpoint().GetFlag() == 0)
            GetAccountData().StoreConfirmation();
        AfterDisconnectOpenWindow(kWindowWorldList, 0);
        return 1;
    case 20:
        // An unchanged world needs no new request, so the flow goes on at 26 without connecting.
        if (!m_bWorldChanged) {
            PostCommand(26);
            return 1;
        }
        if (!EnsureDisconnected())
            return 1;
        if (!ConnectPrimary())
            return 0;
        StartTimeout(46, 90005);
        PostCommand(21);
        return 1;
    case 22: PostCommand(23); return 1;
    case 23: {
        int32_t value = -1;
        // Restores -1 in case the failed lookup wrote to value.
        if (!host.FindWorldValue(m_nSelectedWorld, value))
            value = -1;
        host.SetSelectedWorld(m_nSelectedWorld, value);
        host.BeginServerListRequest();
        if (!host.SendServerListRequest(version, value))
            return 0;
        StartTimeout(46, 90006);
        PostCommand(24);
        return 1;
    }
    case 25:
        if (!m_bWorldChanged)
            return 1;
        AfterDisconnectCommand(26, 0);
        // Once cleared, choosing the same world within 5 seconds goes from state 20 straight to
        // 26. If the delayed message cannot be added, the mark is raised again at once instead of
        // later.
        m_bWorldChanged = false;
        // The flag comes back after a while, so that a later choice of the same world asks again.
        if (!g_DelayedMessageTask.Add(S_TASK_MESSAGE(kTaskGameState, TASK_KIND_DATA, 1), kWorldChangeRearmSeconds))
            m_bWorldChanged = true;
        return 1;
    case 26:
        PostCommand(0);
        OpenWindow(kWindowServerList, 1, true);
        return 1;
    // From here the login request is sent again on a fresh connection, and its answer leads to 32
    // instead of 6.
    case 27:
        if (!EnsureDisconnected())
            return 1;
        if (!ConnectPrimary())
            return 0;
        StartTimeout(46, 90007);
        PostCommand(28);
        return 1;
    case 29: PostCommand(30); return 1;
    case 30:
        if (!SendLoginRequest())
            return 0;
        StartTimeout(46, 90008);
        PostCommand(31);
        return 1;
    case 32:
        DropLoginRequest();
        host.FreeReplyBuffer();
        AfterDisconnectCommand(33, 0);
        return 1;
    case 33: {
        if (!EnsureDisconnected())
            return 1;
        std::string server;
        int port = 0;
        // An unknown server returns 0, so OnCommand shows text 155033 and no connection is tried.
        if (!host.FindServer(m_nSelectedServer, server, port))
            return 0;
        host.SetWorldServer(server, port);
        if (!host.Connect(server, port, 2))
            return 0;
        host.BeginConnect();
        StartTimeout(46, 90009);
        PostCommand(34);
        return 1;
    }
    case 35: PostCommand(36); return 1;
    case 36: {
        host.SetWorldEntryState(1);
        // The request names state 37 for its reply, and that state hands the seventh word of the
        // message on to 38 as the first.
        S_TASK_MESSAGE request = MakeRouterRequest(kEnterWorldRequest, kTaskGameState, TASK_KIND_STATE, 37);
        SendTaskMessage(request);
        return 1;
    }
    case 37: PostCommand(38, msg.anParam[6]); return 1;
    case 38: {
        const intptr_t result = msg.anParam[0];
        OpenWindow(kWindowEnterResult, result);
        // The window opens for every result, but only 1 carries on to 39.
        if (result == 1)
            PostCommand(39);
        return 1;
    }
    case 39:
        g_EventBus.Fire(kEventSceneToSelect, 0);
        PostCommand(40);
        return 1;
    case 41:
        for (int32_t n = 0; n < kListedSlots; ++n)
            RemoveSpecialActor(n);
        PostTaskMessage(S_TASK_MESSAGE(kTaskRoot, TASK_KIND_STATE, kRootToSelect));
        return 1;
    case 44:
        WaitForDisconnectThen(S_TASK_MESSAGE(kTaskRoot, TASK_KIND_STATE, kRootLeaveWorld));
        host.SetWorldEntryState(0);
        return 1;
    case 45:
        PostCommand(0);
        PostTaskMessage(S_TASK_MESSAGE(kTaskRoot, TASK_KIND_STATE, kRootToTitle));
        return 1;
    case 46: {
        const int32_t text = static_cast<int32_t>(msg.anParam[0]);
        CancelTimeout();
        // The text id identifies the step: 90003 and 97003 belong to steps that still hold the
        // login request, 90004 to a running web authentication.
        if (text == 90003 || text == 97003)
            DropLoginRequest();
        else if (text == 90004)
            host.EndWebAuthentication();
        ShowText(text);
        return 1;
    }
    case 47: FailSecureStep(kWindowFirstSecureError, static_cast<int32_t>(msg.anParam[6])); return 1;
    case 48: FailSecureStep(kWindowSecondSecureError, static_cast<int32_t>(msg.anParam[6])); return 1;
    case 49:
        // Unlike 47, this state is entered by the timeout itself, so the handle is dropped here;
        // 47 follows a poll that has already cancelled it.
        CancelTimeout();
        FailSecureStep(kWindowFirstSecureError, static_cast<int32_t>(msg.anParam[6]));
        return 1;
    case 50:
        CancelTimeout();
        FailSecureStep(kWindowSecondSecureError, static_cast<int32_t>(msg.anParam[6]));
        return 1;
    default:
        // States without a starter (2, 5, 40, 43, ...) are only recorded.
        return 1;
    }
}

// A negative code changes nothing. Result 1 waits unless the connection has closed. Under result
// 2, code 0 waits on, code 1 goes to next and other codes are login errors. Any remaining result,
// such as 3, is reported as a status error.
void CGameStateTask::PollLoginAnswer(int32_t next)
{
    ILoginFlowHost& host = GetLoginFlowHost();
    const int code = host.FindLoginReply(ILoginFlowHost::kClientVersion, kLoginKey);
    if (code < 0)
        return;
    const int result = host.GetLoginResult();
    // Every end of the wait drops the step's timeout, so that an error is not followed by the
    // timeout's text as well.
    if (result == 1) {
        if (host.IsClosedFlagSet()) {
            CancelTimeout();
            DropLoginRequest();
            ShowText(91009);
        }
        return;
    }
    if (result == 2) {
        if (code == 0)
            return;
        CancelTimeout();
        // Success keeps the login request, as states 8 and 32 drop it later.
        if (code == 1) {
            PostCommand(next);
            return;
        }
        DropLoginRequest();
        ShowLoginResultError(code);
        return;
    }
    CancelTimeout();
    DropLoginRequest();
    ShowLoginStatusError(result);
}

void CGameStateTask::PollSecureConnect(int32_t next, int32_t errorCommand)
{
    ILoginFlowHost& host = GetLoginFlowHost();
    const int state = host.GetConnectionState();
    int32_t error = 0;
    // State 1 is still connecting and 3 is connected. A connection closed while at 1 gives 98003,
    // any other state 98004.
    if (state == 1) {
        if (!host.IsClosedFlagSet())
            return;
        error = 98003;
    } else if (state != 3) {
        error = 98004;
    }
    CancelTimeout();
    if (error == 0)
        PostCommand(next);
    else
        AfterDisconnectCommand(errorCommand, error);
}

void CGameStateTask::PollSecureAnswer(int32_t waiting, int32_t answered, int32_t next, int32_t errorCommand)
{
    ILoginFlowHost& host = GetLoginFlowHost();
    const int state = host.GetSecureStepState();
    // For state 14 the pair is 1 and 2: at 1 it waits and at 2 it goes on to 15. A closed
    // connection ends the wait at 1, and as that is not the answered value, it fails with 98007.
    if (state == waiting && !host.IsClosedFlagSet())
        return;
    CancelTimeout();
    if (state != answered) {
        AfterDisconnectCommand(errorCommand, 98007);
        return;
    }
    // Only the second step answers with 4. A result flag other than 1 raises the endpoint's flag,
    // so state 19 is still reached but stores no confirmation.
    if (answered == 4 && GetSecureEndpoint().GetFlag() == 0 && host.GetSecureResultFlag() != 1)
        GetSecureEndpoint().SetFlag(1);
    PostCommand(next);
}

void CGameStateTask::PollLoginState()
{
    ILoginFlowHost& host = GetLoginFlowHost();
    switch (m_nState) {
    case 2:
    case 21:
    case 28: {
        // State 21 waits only when the world changed (else it was never entered through 20).
        if (m_nState == 21 && !m_bWorldChanged)
            return;
        const int state = host.GetConnectionState();
        if (state == 1)
            return;
        if (state == 3) {
            CancelTimeout();
            PostCommand(m_nState == 2 ? 3 : m_nState == 21 ? 22 : 29);
        } else {
            ShowConnectStateError(state);
        }
        return;
    }
    case 5: PollLoginAnswer(6); return;
    case 31: PollLoginAnswer(32); return;
    case 7:
        if (host.GetVersionReplyState() == 2) {
            CancelTimeout();
            // The version reply alone is not enough: an account state of 2 ends the login here
            // with 97002.
            if (host.GetAccountState() == 2) {
                DropLoginRequest();
                ShowText(97002);
            } else {
                PostCommand(8);
            }
        } else if (host.IsClosedFlagSet()) {
            CancelTimeout();
            DropLoginRequest();
            ShowText(91009);
        }
        return;
    case 10:
        if (host.IsWebAuthenticationDone()) {
            // Read before the authentication is ended, since the result is still needed for state
            // 11.
            const int result = host.GetWebResult();
            host.EndWebAuthentication();
            PostCommand(11, result);
            CancelTimeout();
        }
        return;
    case 13: PollSecureConnect(14, 47); return;
    case 17: PollSecureConnect(18, 48); return;
    case 14: PollSecureAnswer(1, 2, 15, 47); return;
    case 18: PollSecureAnswer(3, 4, 19, 48); return;
    case 24:
        // The server list step waits for login result 9, not for the 2 that PollLoginAnswer looks
        // for.
        if (host.GetLoginResult() == 9) {
            PostCommand(25);
            CancelTimeout();
        }
        return;
    case 34: {
        const int state = host.GetConnectionState();
        // Here 0 to 4 all mean waiting and 5 is the goal, whereas the other polled connections are
        // ready at 3.
        if (state >= 0 && state <= 4)
            return;
        if (state == 5) {
            PostCommand(35);
            CancelTimeout();
        } else {
            ShowConnectStateError(state);
        }
        return;
    }
    case 51:
        if (host.CheckClosed()) {
            PostCommand(0);
            g_EventBus.Fire(kEventConnectionClosed, 0);
            // Fire has delivered the stored follow-up; removing the event keeps a later close from
            // delivering it again.
            g_EventBus.RemoveEvent(kEventConnectionClosed);
        }
        return;
    default:
        return;
    }
}
