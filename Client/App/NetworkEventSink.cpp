/*
 * Tracks the progress of connection, login, account and secure steps in a few state words. The
 * Begin and Set methods mark a step as pending, and OnNetworkEvent moves the words on itself or
 * through the record handlers. IsCloseExpected and IsConnectionActive judge by the same words, so
 * a changed state number must be checked against both. A world request or an accepted login arms
 * the heartbeat; ResetLogin and CloseConnection stop it.
 */
#include "Client/App/NetworkEventSink.h"

#include "Client/GameState/SecureEndpoint.h"

#include <string>
#include <vector>

// Only server records and failed replies return the dispatcher's result; everything else returns
// 0.
int CNetworkEventSink::OnNetworkEvent(int eventType, int category, int id, int statusOrCode, intptr_t payload)
{
    switch (eventType) {
    case NET_EVENT_CONNECTED:
        m_nConnectionState = 3;
        return 0;
    case NET_EVENT_CONNECT_FAILED:
        m_nConnectionState = 2;
        return 0;
    case NET_EVENT_CLOSED:
        if (!IsCloseExpected(statusOrCode))
            OnConnectionClosed(statusOrCode);
        return 0;
    case NET_EVENT_ERROR:
        ReportConnectionError(3, statusOrCode);
        return 0;
    case NET_EVENT_RECORD:
        return DispatchServerMessage(eventType, category, id, statusOrCode, payload);
    case NET_EVENT_FAILED_REPLY:
        // A failed reply is reported and then still dispatched like a normal record.
        ReportDisconnect(5, statusOrCode);
        return DispatchServerMessage(eventType, category, id, statusOrCode, payload);
    case NET_EVENT_LOGIN_RECORD:
        OnLoginMessage(eventType, category, id, statusOrCode, payload);
        return 0;
    case NET_EVENT_CONTROL:
        m_nConnectionState = payload != 0 ? 4 : 5;
        return 0;
    case NET_EVENT_MODE3_RECORD:
        OnMode3Message(eventType, category, id, statusOrCode, reinterpret_cast<const int32_t*>(payload));
        return 0;
    default:
        return 0;
    }
}

int CNetworkEventSink::DispatchServerMessage(int, int, int, int, intptr_t)
{
    return 0;
}

void CNetworkEventSink::ReportConnectionError(int, int) {}

void CNetworkEventSink::ReportDisconnect(int, int) {}

void CNetworkEventSink::OnLoginListRecord(int firstByte, intptr_t record)
{
    switch (firstByte) {
    case 30:
        if (const auto* obj = reinterpret_cast<const CWorldNotifyObj*>(record))
            m_LoginLists.UpsertServerEntry(obj->entry);
        break;
    case 31:
        if (const auto* obj = reinterpret_cast<const CWorldNotifyObj*>(record))
            m_LoginLists.ResizeServerList(obj->value);
        break;
    case 32:
        MergeServerListFile();
        // Level 9 is outside the pending values 1 and 8, so the list request no longer makes a
        // close count as expected.
        m_nLoginReplyLevel = 9;
        break;
    default:
        break;
    }
}

// A null record is dropped and leaves the reply level as it was. The endpoint changes only when
// the lists return true.
void CNetworkEventSink::OnRequestResult(int status, intptr_t record)
{
    const auto* obj = reinterpret_cast<const CVersionNotifyObj*>(record);
    if (!obj)
        return;
    std::string secureText;
    if (m_LoginLists.OnRequestResult(*obj, status, m_nLoginReplyLevel, secureText))
        OnSecureEndpointText(secureText);
}

void CNetworkEventSink::OnSecureEndpointText(const std::string& text)
{
    GetSecureEndpoint().SetFromText(text.c_str());
}

void CNetworkEventSink::MergeServerListFile()
{
    std::vector<S_SERVER_LIST_ENTRY> entries;
    uint32_t mode = 0;
    // If the file can't be read, the list stays as the records built it.
    if (ReadServerListFile(IsServerListFileAllowed(), entries, mode))
        m_LoginLists.MergeServerListFile(entries, mode);
}

void CNetworkEventSink::OnLoginMessage(int, int firstByte, int, int status, intptr_t record)
{
    switch (firstByte) {
    case 30:
    case 31:
    case 32:
        OnLoginListRecord(firstByte, record);
        break;
    case 34:
        OnRequestResult(status, record);
        break;
    case 38: {
        // The record's first data byte: bit 7 marks the second account state.
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(record);
        // 0x80 gives state 2 and leaves the flag alone; 0x01 gives state 1 with flag 1; 0x00 or a
        // null record gives state 1 with flag 0.
        const uint8_t value = bytes ? bytes[0] : 0;
        if (value & 0x80) {
            m_nAccountState = 2;
        } else {
            m_nAccountState = 1;
            m_nAccountFlag = value != 0 ? 1 : 0;
        }
        m_nAccountReply = 2;
        break;
    }
    default:
        break;
    }
}

// Kind 10 ends the pending state 1 and kind 11 the pending state 3. For kind 11, a value of -1
// gives result 0, and 0 or more gives 1.
void CNetworkEventSink::OnMode3Message(int, int recordKind, int, int, const int32_t* value)
{
    const int32_t v = value ? *value : 0;
    if (recordKind == 10) {
        m_nSecureState = 2;
        m_nSecureFlag = v;
    } else if (recordKind == 11) {
        m_nSecureState = 4;
        m_nSecureResult = v >= 0 ? 1 : 0;
    }
}

// Also records the close, so it is more than a query. A pending step is tested first: reason 2
// leaves m_nCloseRequested untouched only when nothing is pending.
int CNetworkEventSink::IsCloseExpected(int reason)
{
    const bool flowInProgress = m_nConnectionState == 1 || m_nLoginReplyLevel == 1 || m_nLoginReplyLevel == 8 ||
                                m_nAccountReply == 1 || m_nSecureState == 1 || m_nSecureState == 3;
    if (flowInProgress) {
        m_nCloseRequested = 1;
        return 1;
    }
    if (reason == 2)
        return 1;
    m_nCloseRequested = 1;
    return 0;
}

// A refused login, state 4, closes without a report.
void CNetworkEventSink::OnConnectionClosed(int status)
{
    if (m_nLoginState <= 3)
        ReportConnectionError(2, status);
}

// Login state 1 alone does not count, nor do the connection and secure states.
int CNetworkEventSink::IsConnectionActive() const
{
    return m_nLoginState == 2 || m_nLoginState == 3 || m_nLoginReplyLevel == 1 || m_nLoginReplyLevel == 8 ||
           m_nAccountReply == 1;
}

// Clears the close mark left by an earlier connection.
void CNetworkEventSink::BeginConnection()
{
    m_nConnectionState = 1;
    m_nCloseRequested = 0;
}

void CNetworkEventSink::SetLoginReplyPending()
{
    m_nLoginReplyLevel = 1;
}

void CNetworkEventSink::SetWorldReplyPending()
{
    m_nLoginReplyLevel = 8;
    ArmHeartbeat();
}

void CNetworkEventSink::SetAccountReplyPending()
{
    m_nAccountReply = 1;
}

void CNetworkEventSink::BeginLogin()
{
    m_nLoginState = 1;
    m_nLoginValue = 0;
}

void CNetworkEventSink::SetLoginResult(int failed, int value)
{
    m_nLoginValue = value;
    if (failed) {
        // A refused login goes back to the server list and may be tried again on another server
        // without the user typing again: the password stays.
        m_nLoginState = 4;
    } else {
        m_nLoginState = 2;
        ArmHeartbeat();
        // Every way back to a login from here passes the login window, where the password is
        // typed afresh: nothing needs this one any more.
        m_Credentials.ClearPassword();
    }
}

// Moves only between 2 and 3; in any other login state the call changes nothing.
void CNetworkEventSink::SetLoginSuspended(int on)
{
    if (on && m_nLoginState == 2)
        m_nLoginState = 3;
    else if (!on && m_nLoginState == 3)
        m_nLoginState = 2;
}

// Leaves the socket open, unlike CloseConnection.
void CNetworkEventSink::ResetLogin()
{
    m_nLoginState = 0;
    StopHeartbeat();
}

void CNetworkEventSink::CloseConnection()
{
    m_nLoginState = 0;
    // Stopped before the socket closes, so no heartbeat comes due on a closed one.
    StopHeartbeat();
    CloseSocket();
}

void CNetworkEventSink::BeginSecureConnection()
{
    m_nSecureState = 1;
    m_nSecureFlag = 1;
}

// Clears the old result, which the next kind 11 record sets again.
void CNetworkEventSink::BeginSecureRetry()
{
    m_nSecureState = 3;
    m_nSecureResult = 0;
}

void CNetworkEventSink::ClearAccountState()
{
    m_nAccountState = 0;
    m_nAccountFlag = 0;
}
