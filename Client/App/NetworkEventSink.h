#pragma once
// The application's network event sink: everything the game socket learns reaches the
// application here. It keeps the connection state words that the game flow polls, and hands
// received records on to the benchmark's category dispatch. The application class derives
// from it; main thread only.
#include "Client/App/AccountCredentials.h"
#include "Client/App/LoginServerLists.h"
#include "Client/Net/NetEventSink.h"

#include <cstdint>
#include <string>

class CNetworkEventSink : public INetEventSink {
public:
    // Text numbers sent to the game-state task for connection problems.
    static constexpr int32_t kTextClosedBase = 161000;
    static constexpr int32_t kTextErrorBase = 200000;
    static constexpr int32_t kTextOther = 79999;

    int OnNetworkEvent(int eventType, int category, int id, int statusOrCode, intptr_t payload) override;

    // The benchmark's category dispatch; returns the category handler's result, 0 without a record.
    virtual int DispatchServerMessage(int eventType, int category, int id, int status, intptr_t record);
    // Reports a connection problem to the game-state task; the framework's version does nothing.
    virtual void ReportConnectionError(int kind, int code);
    virtual void ReportDisconnect(int kind, int status);
    // Login-protocol records (event 6) and mode-3 records (event 8).
    virtual void OnLoginMessage(int eventType, int firstByte, int b, int status, intptr_t record);
    void OnMode3Message(int eventType, int recordKind, int b, int status, const int32_t* value);
    // Server-list and request-list records (30, 31, 32, 34) of the login protocol.
    virtual void OnLoginListRecord(int firstByte, intptr_t record);

    // Record 34: the result of one request of the request list, with its status.
    void OnRequestResult(int status, intptr_t record);

    // The login server's lists and texts.
    CLoginServerLists& GetLoginLists() { return m_LoginLists; }
    const CLoginServerLists& GetLoginLists() const { return m_LoginLists; }
    // Record 32: the server-list file's entries join the server list (see IsServerListFileAllowed).
    void MergeServerListFile();
    // True when the login server left a text in the receive buffer.
    bool HasWebReplyText() const { return m_LoginLists.GetReceiveLength() > 0; }

    // The account the user typed, kept sealed in memory for the login requests. The password goes
    // once the world server has accepted the login (see SetLoginResult); the account id stays to
    // fill the login window again, until the network is shut down.
    void SetAccount(const char* id, const char* password) { m_Credentials.SetAccount(id, password); }
    int GetAccountId(char* out, int capacity) const { return m_Credentials.GetAccountId(out, capacity); }
    int GetPassword(char* out, int capacity) const { return m_Credentials.GetPassword(out, capacity); }
    void ClearAccount() { m_Credentials.Clear(); }

    // Whether a close needs no report (the game flow handles it and polls close requested).
    int IsCloseExpected(int reason);
    void OnConnectionClosed(int status);
    int IsConnectionActive() const;

    // Setters the game flow calls.
    void BeginConnection();
    void SetLoginReplyPending();
    void SetWorldReplyPending();
    void SetAccountReplyPending();
    void BeginLogin();
    // The world server's answer to the login request; an accepted login forgets the password.
    void SetLoginResult(int failed, int value);
    void SetLoginSuspended(int on);
    void ResetLogin();
    // Ends the session: login state 0, the heartbeat stopped and the socket closed.
    void CloseConnection();
    void BeginSecureConnection();
    void BeginSecureRetry();
    void ClearAccountState();

    int GetAccountState() const { return m_nAccountState; }
    int HasAccountState() const { return m_nAccountState != 0; }
    int IsAccountFlagClear() const { return m_nAccountState != 0 && m_nAccountFlag == 0; }

    // The account value of the game-server login reply (0 when refused).
    int GetAccountValue() const { return m_nAccountValue; }
    void SetAccountValue(int value) { m_nAccountValue = value; }

    int GetConnectionState() const { return m_nConnectionState; }
    void SetConnectionState(int state) { m_nConnectionState = state; }
    int IsCloseRequested() const { return m_nCloseRequested; }
    int GetLoginReplyLevel() const { return m_nLoginReplyLevel; }
    void RaiseLoginReplyLevel(int level)
    {
        if (m_nLoginReplyLevel < level)
            m_nLoginReplyLevel = level;
    }
    int GetAccountReply() const { return m_nAccountReply; }
    int GetLoginState() const { return m_nLoginState; }
    int GetLoginValue() const { return m_nLoginValue; }
    int GetSecureState() const { return m_nSecureState; }
    int GetSecureFlag() const { return m_nSecureFlag; }
    int GetSecureResult() const { return m_nSecureResult; }
    int GetAccountFlag() const { return m_nAccountFlag; }

protected:
    // Heartbeat control of the main loop (interval 0 stops it).
    virtual void ArmHeartbeat() {}
    virtual void StopHeartbeat() {}
    // Closes the game socket; the sink alone holds none.
    virtual void CloseSocket() {}
    // Whether the server-list file may be read; the benchmark never reads it.
    virtual bool IsServerListFileAllowed() const { return false; }
    // The secure server's "host:port" from a request result goes to the login holder.
    virtual void OnSecureEndpointText(const std::string& text);

private:
    int m_nConnectionState = 0;
    int m_nAccountValue = 0;
    int m_nCloseRequested = 0;
    int m_nLoginReplyLevel = 0;
    int m_nAccountReply = 0;
    int m_nLoginState = 0;
    int m_nLoginValue = 0;
    int m_nSecureState = 0;
    int m_nSecureFlag = 1;
    int m_nSecureResult = 0;
    int m_nAccountState = 0;
    int m_nAccountFlag = 0;
    CLoginServerLists m_LoginLists;
    CAccountCredentials m_Credentials;
};
