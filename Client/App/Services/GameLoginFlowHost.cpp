#include "Client/App/Services/GameLoginFlowHost.h"

#include "Client/App/AppProfile.h"
#include "Client/App/BenchmarkApp.h"
#include "Client/GameState/AccountData.h"
#include "Client/Net/LoginRecords.h"
#include "Client/Net/SecretText.h"
#include "Client/UI/Windows/CharacterPreview/CharacterPreviewTask.h"
#include "Shared/UString/UStringConvert.h"

#include <cstring>
#include <vector>

namespace {

constexpr wchar_t kBuiltInLoginHost[] = L"127.0.0.1";
constexpr int kTextCapacity = 64;

std::string Narrow(const std::wstring& text)
{
    std::string out;
    for (wchar_t c : text)
        out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

// The command file's text as the path of a web request: only plain printable ASCII can be one,
// so a text with anything else is refused whole rather than sent altered.
bool CommandPath(const std::wstring& text, std::string& path)
{
    path.clear();
    for (wchar_t c : text) {
        if (c <= 0x20 || c >= 0x7F)
            return false;
        path += static_cast<char>(c);
    }
    return true;
}

std::vector<S_LOGIN_PAIR> ToPairs(const S_LOGIN_VALUE_PAIR* pairs, int count)
{
    std::vector<S_LOGIN_PAIR> out;
    for (int i = 0; pairs && i < count; ++i)
        out.push_back({pairs[i].nFirst, pairs[i].nSecond});
    return out;
}

} // namespace

int CGameLoginFlowHost::GetConnectionState()
{
    return m_App.GetConnectionState();
}

int CGameLoginFlowHost::IsClosedFlagSet()
{
    return m_App.IsCloseRequested();
}

int CGameLoginFlowHost::CheckClosed()
{
    // The kit's connection decides: it lives while connecting and connected, and is gone once
    // either side closed it or the connect failed (a close of our own leaves the socket's state
    // word at 2, since the kit reports only the closes it decides on). A connection that is gone
    // has its kit context released, so the flow's next connect (in any mode) starts afresh.
    CGameClientSocket& socket = m_App.GetSocket();
    if (socket.IsConnected())
        return 0;
    socket.ReleaseContext();
    m_App.SetConnectionState(0);
    return 1;
}

void CGameLoginFlowHost::CloseConnection()
{
    // Only the connection ends; the network kit stays up for the flow's next connect (closing the
    // socket itself would shut the kit down).
    m_nWorldEntryState = 0;
    m_App.ResetLogin();
    m_App.GetSocket().CloseConnection();
}

void CGameLoginFlowHost::GetLoginServer(std::string& host, int& port)
{
    std::wstring wideHost;
    ReadLoginServer(m_App, kBuiltInLoginHost, wideHost, port);
    host = Narrow(wideHost);
}

int CGameLoginFlowHost::Connect(const std::string& host, int port, int mode)
{
    return m_App.GetSocket().Connect(host.c_str(), port, mode) == 0 ? 1 : 0;
}

void CGameLoginFlowHost::BeginConnect()
{
    m_App.BeginConnection();
}

uint32_t CGameLoginFlowHost::GetStepTimeoutSeconds()
{
    return static_cast<uint32_t>(m_App.GetStepTimeoutSeconds());
}

int CGameLoginFlowHost::FillLoginValues(S_LOGIN_VALUE_PAIR* pairs, int capacity)
{
    // One request: the login key, whose answer the flow waits for.
    if (capacity < 1)
        return 0;
    pairs[0] = {10000, 0};
    return 1;
}

int CGameLoginFlowHost::PrepareReplyBuffer()
{
    return m_App.GetLoginLists().AllocReceiveBuffer();
}

void CGameLoginFlowHost::FreeReplyBuffer()
{
    m_App.GetLoginLists().FreeReceiveBuffer();
}

int CGameLoginFlowHost::BeginRequestList(int32_t version, const S_LOGIN_VALUE_PAIR* pairs, int count)
{
    const std::vector<S_LOGIN_PAIR> list = ToPairs(pairs, count);
    return m_App.GetLoginLists().BuildRequestList(version, list.data(), static_cast<int>(list.size()));
}

void CGameLoginFlowHost::DestroyRequestList()
{
    m_App.GetLoginLists().DestroyRequestList();
}

int CGameLoginFlowHost::FindLoginReply(int32_t version, int32_t key)
{
    const S_LOGIN_REQUEST_ITEM* item = m_App.GetLoginLists().FindRequestItem(version, key);
    return item ? item->state : -1;
}

int CGameLoginFlowHost::GetLoginResult()
{
    return m_App.GetLoginReplyLevel();
}

void CGameLoginFlowHost::SetLoginResult(int result)
{
    if (result == 1)
        m_App.SetLoginReplyPending();
    else
        m_App.RaiseLoginReplyLevel(result);
}

void CGameLoginFlowHost::BeginServerListRequest()
{
    m_App.SetWorldReplyPending();
}

int CGameLoginFlowHost::SendLoginRequest(int32_t version, const S_LOGIN_VALUE_PAIR* pairs, int count)
{
    const std::vector<S_LOGIN_PAIR> list = ToPairs(pairs, count);
    return m_App.GetSocket().SendLoginRecord21(version, list.data(), static_cast<int>(list.size())) > 0 ? 1 : 0;
}

int CGameLoginFlowHost::SendVersionRecord(int32_t version)
{
    return m_App.GetSocket().SendLoginRecord25(version) > 0 ? 1 : 0;
}

int CGameLoginFlowHost::SendServerListRequest(int32_t version, int32_t worldValue)
{
    return m_App.GetSocket().SendLoginRecord20(version, worldValue) > 0 ? 1 : 0;
}

int CGameLoginFlowHost::GetVersionReplyState()
{
    return m_App.GetAccountReply();
}

void CGameLoginFlowHost::SetVersionReplyState(int state)
{
    if (state == 1)
        m_App.SetAccountReplyPending();
}

int CGameLoginFlowHost::GetAccountState()
{
    return m_App.GetAccountState();
}

int CGameLoginFlowHost::GetSecureStepState()
{
    return m_App.GetSecureState();
}

void CGameLoginFlowHost::SetSecureStepState(int state)
{
    // The sink sets the state with its companion value: 1 with the first value 1, 3 with the
    // result flag 0.
    if (state == 1)
        m_App.BeginSecureConnection();
    else if (state == 3)
        m_App.BeginSecureRetry();
}

int CGameLoginFlowHost::GetSecureFirstValue()
{
    return m_App.GetSecureFlag();
}

void CGameLoginFlowHost::SetSecureFirstValue(int) {}

int CGameLoginFlowHost::GetSecureResultFlag()
{
    return m_App.GetSecureResult();
}

void CGameLoginFlowHost::SetSecureResultFlag(int) {}

int CGameLoginFlowHost::SendSecureRecord(int kind, int32_t version, int32_t keyValue)
{
    CGameClientSocket& socket = m_App.GetSocket();
    const int sent = kind == 10 ? socket.SendMode3Record10(version, keyValue) : socket.SendMode3Record11(version, keyValue);
    return sent > 0 ? 1 : 0;
}

int CGameLoginFlowHost::LoadAccountData(int32_t keyValue)
{
    char id[kTextCapacity] = {};
    m_App.GetAccountId(id, kTextCapacity);
    const int loaded = GetAccountData().Load(id, keyValue);
    SecureZeroMemory(id, sizeof id);
    return loaded;
}

std::string CGameLoginFlowHost::GetWebHost()
{
    return Narrow(static_cast<LPCTSTR>(m_App.GetProfileString(L"Login", L"Web", L"")));
}

int CGameLoginFlowHost::StartWebFetch(WebFetchStart start)
{
    // An empty default text (no login server gave one) disables both requests, whatever the
    // command file holds.
    const std::string& defaultText = m_App.GetLoginLists().GetRequestText();
    if (defaultText.empty())
        return -201;
    // The command file, when the developer switches name one, replaces the login server's text.
    // Either text only chooses the path on the profile's web host: the address builder refuses
    // anything that is not a plain path, so neither can send the account elsewhere.
    std::string command = defaultText;
    std::wstring fileText;
    if (ReadAuthCommandFile(fileText) && !CommandPath(fileText, command))
        return -200;
    CAppWebFetches& fetches = m_App.GetWebFetches();
    CWnd* main = AfxGetMainWnd();
    fetches.SetWindow(main ? main->GetSafeHwnd() : nullptr);
    char id[kTextCapacity] = {};
    char password[kTextCapacity] = {};
    m_App.GetAccountId(id, kTextCapacity);
    m_App.GetPassword(password, kTextCapacity);
    int result = 0;
    {
        // The requests take strings: the copies are made here, to be zeroed with the arrays.
        const CSecretText idText(id, strnlen(id, kTextCapacity));
        const CSecretText passwordText(password, strnlen(password, kTextCapacity));
        result = (fetches.*start)(GetWebHost(), command, idText.Get(), passwordText.Get(), UseSecureWebRequests());
    }
    SecureZeroMemory(id, sizeof id);
    SecureZeroMemory(password, sizeof password);
    return result;
}

int CGameLoginFlowHost::StartWebAuthentication()
{
    return StartWebFetch(&CAppWebFetches::StartWebAuthentication);
}

int CGameLoginFlowHost::StartNoticeReadRequest()
{
    return StartWebFetch(&CAppWebFetches::StartNoticeReadRequest);
}

int CGameLoginFlowHost::IsWebAuthenticationDone()
{
    return m_App.GetWebFetches().IsWebFetchDone();
}

void CGameLoginFlowHost::EndWebAuthentication()
{
    m_App.GetWebFetches().EndWebFetch(0);
}

int CGameLoginFlowHost::GetWebResult()
{
    return m_App.GetWebFetches().GetResult();
}

int CGameLoginFlowHost::GetWebSecondValue()
{
    return m_App.GetWebFetches().GetResultDetail();
}

int CGameLoginFlowHost::GetWorldCount()
{
    return static_cast<int>(m_App.GetWebFetches().GetWorlds().size());
}

int32_t CGameLoginFlowHost::GetFirstWorldKey()
{
    const auto& worlds = m_App.GetWebFetches().GetWorlds();
    return worlds.empty() ? 0 : worlds.front().nKey;
}

bool CGameLoginFlowHost::FindWorldValue(int32_t worldId, int32_t& value)
{
    for (const auto& world : m_App.GetWebFetches().GetWorlds()) {
        if (world.nKey == worldId) {
            value = world.nValue2;
            return true;
        }
    }
    return false;
}

void CGameLoginFlowHost::SetSelectedWorld(int32_t worldId, int32_t value)
{
    m_nSelectedWorld = worldId;
    m_nSelectedWorldValue = value;
}

bool CGameLoginFlowHost::FindServer(int32_t serverId, std::string& host, int& port)
{
    for (const S_WORLD_ENTRY& entry : m_App.GetLoginLists().GetServerList()) {
        if (entry.inUse == 1 && static_cast<int32_t>(entry.id) == serverId) {
            host = static_cast<const char*>(entry.text2);
            // The record carries the port in 16 bits: ports above 32767 arrive negative.
            port = entry.value5 & 0xFFFF;
            return true;
        }
    }
    return false;
}

void CGameLoginFlowHost::SetWorldServer(const std::string& host, int port)
{
    m_WorldServerHost = host;
    m_nWorldServerPort = port;
}

void CGameLoginFlowHost::SetWorldEntryState(int state)
{
    m_nWorldEntryState = state;
}

int CGameLoginFlowHost::GetAccountId(char* out, int capacity)
{
    return m_App.GetAccountId(out, capacity);
}

int CGameLoginFlowHost::GetPassword(char* out, int capacity)
{
    return m_App.GetPassword(out, capacity);
}

uint32_t CGameLoginFlowHost::GetPreviewCharacterId()
{
    // The preset the user chose in character make stands in the make scene as actor 1 to 8.
    return static_cast<uint32_t>(g_CharacterPreviewTask.GetMakeActorId());
}
