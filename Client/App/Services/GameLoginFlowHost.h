#pragma once
// The application's side of the login flow and of the login requests: the connection state words
// of the network sink, the game socket's connects and login records, the request list and server
// list of the login server, the web authentication and the typed account. Installed at game
// set-up; nothing here starts the flow, which only the UI's login events do.
#include "Client/GameState/LoginFlowHost.h"
#include "Client/Net/Handlers/RequestGroupHost.h"

#include <string>

class CAppWebFetches;
class CBenchmarkApp;

class CGameLoginFlowHost : public ILoginFlowHost, public IRequestGroupHost {
public:
    explicit CGameLoginFlowHost(CBenchmarkApp& app) : m_App(app) {}

    // ILoginFlowHost
    int GetConnectionState() override;
    int IsClosedFlagSet() override;
    int CheckClosed() override;
    void CloseConnection() override;
    void GetLoginServer(std::string& host, int& port) override;
    int Connect(const std::string& host, int port, int mode) override;
    void BeginConnect() override;
    uint32_t GetStepTimeoutSeconds() override;
    int FillLoginValues(S_LOGIN_VALUE_PAIR* pairs, int capacity) override;
    int PrepareReplyBuffer() override;
    void FreeReplyBuffer() override;
    int BeginRequestList(int32_t version, const S_LOGIN_VALUE_PAIR* pairs, int count) override;
    void DestroyRequestList() override;
    int FindLoginReply(int32_t version, int32_t key) override;
    int GetLoginResult() override;
    void SetLoginResult(int result) override;
    void BeginServerListRequest() override;
    int SendLoginRequest(int32_t version, const S_LOGIN_VALUE_PAIR* pairs, int count) override;
    int SendVersionRecord(int32_t version) override;
    int SendServerListRequest(int32_t version, int32_t worldValue) override;
    int GetVersionReplyState() override;
    void SetVersionReplyState(int state) override;
    int GetAccountState() override;
    int GetSecureStepState() override;
    void SetSecureStepState(int state) override;
    int GetSecureFirstValue() override;
    void SetSecureFirstValue(int value) override;
    int GetSecureResultFlag() override;
    void SetSecureResultFlag(int value) override;
    int SendSecureRecord(int kind, int32_t version, int32_t keyValue) override;
    int LoadAccountData(int32_t keyValue) override;
    int StartWebAuthentication() override;
    // The notices' read report, with the same host, path and account as the authentication.
    int StartNoticeReadRequest();
    int IsWebAuthenticationDone() override;
    void EndWebAuthentication() override;
    int GetWebResult() override;
    int GetWebSecondValue() override;
    int GetWorldCount() override;
    int32_t GetFirstWorldKey() override;
    bool FindWorldValue(int32_t worldId, int32_t& value) override;
    void SetSelectedWorld(int32_t worldId, int32_t value) override;
    bool FindServer(int32_t serverId, std::string& host, int& port) override;
    void SetWorldServer(const std::string& host, int port) override;
    void SetWorldEntryState(int state) override;

    // IRequestGroupHost: the typed account (unsealed straight into the caller's buffer, which
    // lives only while the request is built), the selected world, the client value and the
    // character make's make actor.
    int GetAccountId(char* out, int capacity) override;
    int GetPassword(char* out, int capacity) override;
    int32_t GetSelectedWorldId() override { return m_nSelectedWorld; }
    int32_t GetClientValue() override { return kClientVersion; }
    uint32_t GetPreviewCharacterId() override;

    // The web host: the profile value "Web" of section "Login" (host with an optional port).
    std::string GetWebHost();

private:
    // A web request of the application's fetches with the web host, the command text (the
    // command file's, else the login server's), the typed account and the secure setting.
    using WebFetchStart = int (CAppWebFetches::*)(const std::string&, const std::string&, const std::string&,
                                                  const std::string&, int);
    int StartWebFetch(WebFetchStart start);

    CBenchmarkApp& m_App;
    int32_t m_nSelectedWorld = 0;
    int32_t m_nSelectedWorldValue = -1;
    int m_nWorldEntryState = 0;
    std::string m_WorldServerHost;
    int m_nWorldServerPort = 0;
};
