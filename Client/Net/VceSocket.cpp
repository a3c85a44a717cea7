/*
 * Wraps one connection of the vce network kit in a socket class. InitNetworkKit comes first, then
 * SetFraming, then Connect; after that Poll drives everything, since its heartbeat runs the kit
 * and CheckConnect turns state 1 (connecting) into 2 (connected) or 3 (failed). Kit callbacks are
 * static and find their object through the address Connect stores in the connection's state
 * buffer. A process-wide flag gates polling and context cleanup.
 */
#include "Client/Net/VceSocket.h"

#include <cstring>

namespace {

bool s_bKitUp = false;
int s_nKitError = 0;

struct S_FRAMING_KIND
{
    vce_parser_t reader;
    vce_writer_t writer;
    int overhead;
};

// Indexed by the framing kind 0 to 3. The overhead is the number of bytes the writer adds to a
// body, which RawSend counts on, so it must change together with the writer.
const S_FRAMING_KIND kFramingKinds[4] = {
    {vce_parse_len16, vce_write_len16, 2},
    {vce_parse_len32, vce_write_len32, 4},
    {vce_parse_line, vce_write_line, 1},
    {vce_parse_raw, vce_write_raw, 0},
};

} // namespace

IMPLEMENT_DYNAMIC(CVceSocket, CObject)

int InitNetworkKit(int connectionLimit, int fourthLimit)
{
    vce_limit_t limit;
    vce_limit_clear(&limit);
    limit.nTcpContexts = 1;
    limit.nPool2 = 0;
    limit.nConnections = connectionLimit;
    limit.nPool4 = fourthLimit;
    if (!vce_initialize_limited(&limit)) {
        s_nKitError = vce_get_last_error();
        return 0;
    }
    s_bKitUp = true;
    return 1;
}

bool IsNetworkKitUp()
{
    return s_bKitUp;
}

// Only the flag changes: Poll stops, even in the middle of its rounds, and ReleaseKitContext no
// longer calls into the kit.
void SetNetworkKitDown()
{
    s_bKitUp = false;
}

int GetNetworkKitError()
{
    return s_nKitError;
}

CVceSocket::~CVceSocket()
{
    delete m_pFraming;
}

int CVceSocket::SetFraming(int writeKind, int readKind)
{
    // Both kinds are checked before anything is touched, so a refused call leaves the present
    // framing as it was.
    if (writeKind < 0 || writeKind > 3 || readKind < 0 || readKind > 3)
        return 0;
    if (!m_pFraming)
        m_pFraming = new S_VCE_FRAMING();
    // This also clears the context and connection handles, so choose the framing before Connect,
    // or after Close has released them.
    std::memset(m_pFraming, 0, sizeof *m_pFraming);
    vce_conn_clear(&m_pFraming->conn);
    m_pFraming->pReader = kFramingKinds[readKind].reader;
    m_pFraming->pWriter = kFramingKinds[writeKind].writer;
    m_pFraming->nWriteOverhead = kFramingKinds[writeKind].overhead;
    return 1;
}

void CVceSocket::Close()
{
    // The connection is closed while its context still exists; the context is cleaned up after it.
    CloseConnection();
    ReleaseKitContext();
}

void CVceSocket::ReleaseKitContext()
{
    if (m_pFraming && m_pFraming->pContext && s_bKitUp) {
        vce_tcpcontext_cleanup(m_pFraming->pContext);
        m_pFraming->pContext = nullptr;
        vce_conn_clear(&m_pFraming->conn);
    }
}

void CVceSocket::Poll(int count)
{
    // The flag is read again on every round because a callback run by the heartbeat may take the
    // kit down.
    for (int i = 0; i < count && s_bKitUp; ++i) {
        vce_heartbeat();
        CheckConnect();
    }
}

void CVceSocket::CheckConnect()
{
    if (m_nState != 1 || !m_pFraming)
        return;
    if (vce_conn_is_valid(m_pFraming->conn)) {
        // A valid connection without send room is not ready yet: the state stays 1 and the next
        // round asks again.
        if (vce_conn_get_send_free(m_pFraming->conn) >= 1) {
            // The state is set before the callback, so the handler sees the new state and anything
            // it sets itself is not overwritten.
            m_nState = 2;
            OnConnectResult(GetConnectedCode());
        }
    } else {
        m_nState = 3;
        OnConnectResult(GetFailedCode());
    }
}

int CVceSocket::Connect()
{
    if (!m_pFraming)
        return 0;
    s_nKitError = 0;
    // A context from an earlier Connect is reused; it lasts until ReleaseKitContext or a failed
    // connect cleans it up.
    if (!m_pFraming->pContext) {
        // The per-connection state buffer holds this object's address, so it is pointer-sized.
        m_pFraming->pContext =
            vce_tcpcontext_create(0, nullptr, 0, 1, GetReceiveBufferSize(), GetSendBufferSize(), GetIdleTimeout(),
                                  GetCipherKind(), GetKeyLength(), 1, 0, static_cast<int>(sizeof(CVceSocket*)));
        if (!m_pFraming->pContext) {
            s_nKitError = vce_get_last_error();
            return 0;
        }
    }
    vce_tcpcontext_set_conn_parser(m_pFraming->pContext, m_pFraming->pReader, &CVceSocket::OnKitMessage);
    vce_tcpcontext_set_conn_parse_count(m_pFraming->pContext, GetParseCount());
    vce_tcpcontext_set_conn_closewatcher(m_pFraming->pContext, &CVceSocket::OnKitClose);

    const char* host = GetHost();
    const vce_conn_t conn = vce_tcpcontext_connect(m_pFraming->pContext, host ? host : "", GetPort());
    if (vce_conn_is_valid(conn)) {
        m_pFraming->conn = conn;
        int size = 0;
        void* state = vce_conn_get_state_buffer(conn, &size);
        if (state && size >= static_cast<int>(sizeof(CVceSocket*))) {
            CVceSocket* self = this;
            // OwnerOf reads this address back in the callbacks, so the object must stay at the
            // same place while the kit can still call it.
            std::memcpy(state, &self, sizeof self);
        }
        m_nState = 1;
        OnConnecting();
        return 1;
    }
    // The error is read before the callback and the cleanup, whose own kit calls could replace it.
    // This failure is reported from within Connect, not from Poll.
    s_nKitError = vce_get_last_error();
    OnConnectResult(GetFailedCode());
    vce_tcpcontext_cleanup(m_pFraming->pContext);
    m_pFraming->pContext = nullptr;
    return 0;
}

// Gives 1 even when the connection was already invalid; 0 only means that no framing was set. The
// context is kept for another Connect.
int CVceSocket::CloseConnection()
{
    if (!m_pFraming)
        return 0;
    if (vce_conn_is_valid(m_pFraming->conn)) {
        vce_conn_close(m_pFraming->conn);
        vce_conn_set_user_data(m_pFraming->conn, 0);
    }
    return 1;
}

bool CVceSocket::IsConnected() const
{
    return m_pFraming && vce_conn_is_valid(m_pFraming->conn);
}

int CVceSocket::RawSend(const uint8_t* data, int length)
{
    if (!m_pFraming || !m_pFraming->pWriter || length < 0)
        return 0;
    // The whole frame must fit or nothing is written: a body of 100 bytes with 16-bit length
    // framing needs 102. The 64-bit sum keeps a length near the int limit from overflowing.
    const int64_t need = static_cast<int64_t>(length) + m_pFraming->nWriteOverhead;
    if (vce_conn_get_send_free(m_pFraming->conn) < need)
        return 0;
    return m_pFraming->pWriter(m_pFraming->conn, data, length) >= need ? 1 : 0;
}

CVceSocket* CVceSocket::OwnerOf(vce_conn_t conn)
{
    int size = 0;
    void* state = vce_conn_get_state_buffer(conn, &size);
    // A missing or too small buffer gives null, and the callbacks then skip the object.
    if (!state || size < static_cast<int>(sizeof(CVceSocket*)))
        return nullptr;
    CVceSocket* owner = nullptr;
    std::memcpy(&owner, state, sizeof owner);
    return owner;
}

int CVceSocket::OnKitMessage(vce_conn_t conn, const uint8_t* data, int length)
{
    if (!vce_conn_is_valid(conn))
        return -1;
    // Empty messages never reach OnData.
    if (length < 1)
        return 0;
    CVceSocket* owner = OwnerOf(conn);
    return owner ? owner->OnData(data, length) : 0;
}

int CVceSocket::OnKitClose(vce_conn_t conn, int code)
{
    // Only the object is told here; m_nState is not changed by this callback itself.
    if (CVceSocket* owner = OwnerOf(conn))
        owner->OnClosed(code);
    return 0;
}
