#pragma once
// What the game state's login flow asks of the application: the connection state words its
// pollers read, the game socket's connects and login records, the login request list, the web
// authentication, and the world and server lists. The game set-up installs the application's;
// without one nothing connects, nothing is sent and every step fails at once.
#include <cstdint>
#include <string>

// One value pair of the login request (8 bytes).
struct S_LOGIN_VALUE_PAIR {
    int32_t nFirst;    // +0 the request's id
    int32_t nSecond;   // +4
};
static_assert(sizeof(S_LOGIN_VALUE_PAIR) == 8, "a login value pair is two words");

class ILoginFlowHost {
public:
    // The client version the login records carry.
    static constexpr int32_t kClientVersion = 1010000;

    // Connection state: 1 connecting, 3 connected, 2 connect failed, 0 closed, 4 or 5 after the
    // server's control record.
    virtual int GetConnectionState() { return 0; }
    // Set when the connection closed while a login step was waiting.
    virtual int IsClosedFlagSet() { return 0; }
    // 1 when the connection is closed (0 while connecting or connected).
    virtual int CheckClosed() { return 1; }
    virtual void CloseConnection() {}
    // The login server's host and port.
    virtual void GetLoginServer(std::string& /*host*/, int& /*port*/) {}
    // Starts connecting the game socket in the mode (1 login, 2 world, 3 secure); 1 when started.
    virtual int Connect(const std::string& /*host*/, int /*port*/, int /*mode*/) { return 0; }
    // Marks the application as connecting (connection state 1, closed flag cleared).
    virtual void BeginConnect() {}
    virtual uint32_t GetStepTimeoutSeconds() { return 60; }

    // Login request: the value pairs, the reply buffer and the request list.
    virtual int FillLoginValues(S_LOGIN_VALUE_PAIR* /*pairs*/, int /*capacity*/) { return 0; }
    virtual int PrepareReplyBuffer() { return 0; }
    virtual void FreeReplyBuffer() {}
    virtual int BeginRequestList(int32_t /*version*/, const S_LOGIN_VALUE_PAIR* /*pairs*/, int /*count*/) { return 0; }
    virtual void DestroyRequestList() {}
    // The answer code (0 none yet, 1 success, 2 to 7 failures) of the request list's entry for
    // (version, key); -1 when there is no such entry.
    virtual int FindLoginReply(int32_t /*version*/, int32_t /*key*/) { return -1; }
    // Login result: 1 waiting, 2 to 7 the request list's summary, 8 server list requested, 9 done.
    virtual int GetLoginResult() { return 0; }
    virtual void SetLoginResult(int /*result*/) {}
    // Login result 8 and the step's start noted (the heartbeat runs from here).
    virtual void BeginServerListRequest() {}
    // Record 21, record 25 and record 20 on the login connection; 1 when sent.
    virtual int SendLoginRequest(int32_t /*version*/, const S_LOGIN_VALUE_PAIR* /*pairs*/, int /*count*/) { return 0; }
    virtual int SendVersionRecord(int32_t /*version*/) { return 0; }
    virtual int SendServerListRequest(int32_t /*version*/, int32_t /*worldValue*/) { return 0; }
    // Version reply state: 1 waiting for the answer to record 25, 2 answered.
    virtual int GetVersionReplyState() { return 0; }
    virtual void SetVersionReplyState(int /*state*/) {}
    // Account state of login record 38: 0 unknown, 1 accepted, 2 refused.
    virtual int GetAccountState() { return 0; }

    // Secure steps: state 1 waiting for kind 10, 2 answered, 3 waiting for kind 11, 4 answered.
    virtual int GetSecureStepState() { return 0; }
    virtual void SetSecureStepState(int /*state*/) {}
    virtual int GetSecureFirstValue() { return 0; }
    virtual void SetSecureFirstValue(int /*value*/) {}
    virtual int GetSecureResultFlag() { return 0; }
    virtual void SetSecureResultFlag(int /*value*/) {}
    // The 13-byte record of the given kind (10 or 11) with the client version and the key value.
    virtual int SendSecureRecord(int /*kind*/, int32_t /*version*/, int32_t /*keyValue*/) { return 0; }
    // Loads the account data for the typed account and the key value: 1 on success.
    virtual int LoadAccountData(int32_t /*keyValue*/) { return 0; }

    // Web authentication with the typed account: 1 when it runs, else its negative code.
    virtual int StartWebAuthentication() { return -201; }
    virtual int IsWebAuthenticationDone() { return 0; }
    virtual void EndWebAuthentication() {}
    virtual int GetWebResult() { return 0; }
    virtual int GetWebSecondValue() { return -1; }

    // The world list of the web authentication.
    virtual int GetWorldCount() { return 0; }
    virtual int32_t GetFirstWorldKey() { return 0; }
    // The value of the world with that id; false when the list has none.
    virtual bool FindWorldValue(int32_t /*worldId*/, int32_t& /*value*/) { return false; }
    virtual void SetSelectedWorld(int32_t /*worldId*/, int32_t /*value*/) {}
    // The first server entry in use with that server number: its host and port.
    virtual bool FindServer(int32_t /*serverId*/, std::string& /*host*/, int& /*port*/) { return false; }
    virtual void SetWorldServer(const std::string& /*host*/, int /*port*/) {}
    // World entry state: 1 requested, 0 none.
    virtual void SetWorldEntryState(int /*state*/) {}

protected:
    ~ILoginFlowHost() = default;
};

// Installs the host (null: none); the previous one is returned.
ILoginFlowHost* SetLoginFlowHost(ILoginFlowHost* host);
ILoginFlowHost& GetLoginFlowHost();
