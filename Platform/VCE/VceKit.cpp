// The kit's connection layer over Winsock 2. All state lives in one kit object created by
// vce_initialize_limited and destroyed by vce_finalize.
#include "Platform/VCE/Vce.h"

#include "Platform/VCE/VceCipher.h"
#include "Platform/VCE/VceLog.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <climits>
#include <cstring>
#include <memory>
#include <vector>

struct vce_tcpcontext
{
    uint32_t nId = 0;
    int nMaxConnections = 1;
    int nReceiveBufferSize = 4096;
    int nSendBufferSize = 4096;
    int nIdleTimeoutSeconds = 0;
    int nStateBufferSize = 0;
    int nParseCount = 1;
    int nCipherKind = VCE_CIPHER_NONE;
    int nKeyLength = 0;
    vce_parser_t pParser = nullptr;
    vce_message_callback_t pCallback = nullptr;
    vce_close_watcher_t pCloseWatcher = nullptr;
};

namespace {

enum class ConnPhase
{
    Free,
    Connecting,
    Connected,
    Closing,   // inside the close watcher: invalid, but the state buffer is still readable
};

constexpr int kBytesPerPass = 8192;   // read from, and written to, the socket per pass and connection

struct KeyexFree
{
    void operator()(vce_keyex* k) const { vce_keyex_destroy(k); }
};

struct ProvenModulusFree
{
    void operator()(vce_proven_modulus* p) const { vce_proven_modulus_destroy(p); }
};

// An enciphered connection has two more streams: the caller writes into plainSend and the
// parser reads plainReceive, while send and receive carry the exchange and the blocks.
struct Connection
{
    ConnPhase phase = ConnPhase::Free;
    uint32_t nSerial = 0;
    vce_tcpcontext* pContext = nullptr;
    SOCKET hSocket = INVALID_SOCKET;
    std::vector<uint8_t> receive;
    int nReceived = 0;
    std::vector<uint8_t> send;
    int nPending = 0;
    std::vector<uint8_t> state;
    intptr_t userData = 0;
    DWORD dwLastTraffic = 0;
    std::unique_ptr<vce_keyex, KeyexFree> keyex;
    std::vector<uint8_t> plainReceive;
    int nPlainReceived = 0;
    std::vector<uint8_t> plainSend;
    int nPlainPending = 0;
    // A deciphered block's payload that did not fit the plaintext receive stream yet: it moves on
    // as the parser makes room, so a block never waits for room for its whole payload.
    std::vector<uint8_t> held;
    int nHeld = 0;

    bool IsEnciphered() const { return keyex != nullptr; }
    bool IsKeyed() const { return !keyex || vce_keyex_state(keyex.get()) == VCE_KEYEX_KEYED; }
    // The bytes the parser reads and the caller writes.
    std::vector<uint8_t>& ParseBytes() { return keyex ? plainReceive : receive; }
    int& ParseUsed() { return keyex ? nPlainReceived : nReceived; }
    std::vector<uint8_t>& WriteBytes() { return keyex ? plainSend : send; }
    int& WriteUsed() { return keyex ? nPlainPending : nPending; }
};

// The socket's number as the log lines give it.
int SocketNumber(const Connection& c)
{
    return static_cast<int>(c.hSocket);
}

vce_stream StreamOf(std::vector<uint8_t>& bytes, int used)
{
    return vce_stream{bytes.data(), static_cast<int>(bytes.size()), used};
}

// Winsock's calls in the kit's socket-call table.
int WinsockConnect(const char* host, int port, uintptr_t* socketOut)
{
    addrinfo hints = {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* found = nullptr;
    char portText[8];
    wsprintfA(portText, "%d", port);
    if (getaddrinfo(host, portText, &hints, &found) != 0 || !found)
        return VCE_E_RESOLVE;
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) {
        freeaddrinfo(found);
        return VCE_E_WINSOCK;
    }
    u_long nonBlocking = 1;
    ioctlsocket(s, FIONBIO, &nonBlocking);
    const int rc = ::connect(s, found->ai_addr, static_cast<int>(found->ai_addrlen));
    freeaddrinfo(found);
    if (rc == SOCKET_ERROR && WSAGetLastError() != WSAEWOULDBLOCK) {
        closesocket(s);
        return VCE_E_WINSOCK;
    }
    *socketOut = s;
    return rc == 0 ? 1 : 0;
}

int WinsockConnectState(uintptr_t s)
{
    fd_set writable, failed;
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    FD_SET(static_cast<SOCKET>(s), &writable);
    FD_SET(static_cast<SOCKET>(s), &failed);
    timeval none = {0, 0};
    const int n = select(0, nullptr, &writable, &failed, &none);
    if (n == SOCKET_ERROR || FD_ISSET(static_cast<SOCKET>(s), &failed))
        return -1;
    if (!FD_ISSET(static_cast<SOCKET>(s), &writable))
        return 0;
    int err = 0;
    int len = sizeof(err);
    getsockopt(static_cast<SOCKET>(s), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&err), &len);
    return err == 0 ? 1 : -1;
}

int WinsockSend(uintptr_t s, const uint8_t* data, int length)
{
    const int n = ::send(static_cast<SOCKET>(s), reinterpret_cast<const char*>(data), length, 0);
    if (n != SOCKET_ERROR)
        return n;
    return WSAGetLastError() == WSAEWOULDBLOCK ? 0 : -1;
}

int WinsockReceive(uintptr_t s, uint8_t* data, int capacity)
{
    const int n = ::recv(static_cast<SOCKET>(s), reinterpret_cast<char*>(data), capacity, 0);
    if (n != SOCKET_ERROR)
        return n;
    return WSAGetLastError() == WSAEWOULDBLOCK ? -1 : -2;
}

void WinsockClose(uintptr_t s)
{
    closesocket(static_cast<SOCKET>(s));
}

const vce_socket_calls kWinsockCalls = {WinsockConnect, WinsockConnectState, WinsockSend, WinsockReceive,
                                        WinsockClose};

struct Kit
{
    const vce_socket_calls* pCalls = &kWinsockCalls;
    int nMaxContexts = 100;
    int nMaxConnections = 16;
    // The group modulus last proved prime: declared before the connections, whose exchanges
    // use it, so that it outlives them.
    std::unique_ptr<vce_proven_modulus, ProvenModulusFree> pProvenModulus{vce_proven_modulus_create()};
    std::vector<std::unique_ptr<vce_tcpcontext>> contexts;
    std::vector<Connection> connections;
    uint32_t nNextSerial = 1;
    uint32_t nNextContextId = 1;
};

std::unique_ptr<Kit> s_pKit;   // the kit is up while this is set
int s_nLastError = 0;

int Fail(int code)
{
    s_nLastError = code;
    return code;
}

Connection* Find(vce_conn_t conn, bool allowClosing = false)
{
    if (!s_pKit || conn.nSerial == 0 || conn.nSlot >= s_pKit->connections.size())
        return nullptr;
    Connection& c = s_pKit->connections[conn.nSlot];
    if (c.nSerial != conn.nSerial || !c.pContext || c.pContext->nId != conn.nContext)
        return nullptr;
    if (c.phase == ConnPhase::Connecting || c.phase == ConnPhase::Connected)
        return &c;
    if (allowClosing && c.phase == ConnPhase::Closing)
        return &c;
    return nullptr;
}

vce_conn_t HandleOf(uint32_t slot)
{
    const Connection& c = s_pKit->connections[slot];
    return vce_conn_t{slot, c.nSerial, c.pContext->nId};
}

void Release(Connection& c)
{
    if (c.hSocket != INVALID_SOCKET)
        s_pKit->pCalls->pClose(c.hSocket);
    if (c.IsEnciphered()) {
        // The plaintext streams may hold what the caller sent or received in confidence.
        SecureZeroMemory(c.plainSend.data(), c.plainSend.size());
        SecureZeroMemory(c.plainReceive.data(), c.plainReceive.size());
        SecureZeroMemory(c.held.data(), c.held.size());
    }
    c = Connection();
}

// A close the kit decides on: the watcher sees the connection once more, then it is gone.
void CloseByKit(uint32_t slot, int code)
{
    Connection& c = s_pKit->connections[slot];
    if (c.phase != ConnPhase::Connected && c.phase != ConnPhase::Connecting)
        return;
    const vce_conn_t handle = HandleOf(slot);
    vce_close_watcher_t watcher = c.pContext->pCloseWatcher;
    c.phase = ConnPhase::Closing;
    if (c.hSocket != INVALID_SOCKET) {
        s_pKit->pCalls->pClose(c.hSocket);
        c.hSocket = INVALID_SOCKET;
    }
    if (watcher)
        watcher(handle, code);
    // The watcher may have shut the whole kit or the context down already.
    if (s_pKit && slot < s_pKit->connections.size() && s_pKit->connections[slot].nSerial == handle.nSerial)
        Release(s_pKit->connections[slot]);
}

// A close of the kit's own: before the keys are set the connection just goes (the caller sees a
// failed connect), afterwards the close watcher hears the code.
void EndByKit(uint32_t slot, int code)
{
    Connection& c = s_pKit->connections[slot];
    if (!c.IsKeyed()) {
        Release(c);
        return;
    }
    CloseByKit(slot, code);
}

bool IsOwnSlotStill(uint32_t slot, uint32_t serial)
{
    return s_pKit && slot < s_pKit->connections.size() && s_pKit->connections[slot].nSerial == serial &&
           (s_pKit->connections[slot].phase == ConnPhase::Connected);
}

int FrameLength(int length, int overhead, int64_t largest, vce_conn_t conn)
{
    if (length < 0 || static_cast<int64_t>(length) > largest)
        return Fail(VCE_E_TOOLONG);
    const int free = vce_conn_get_send_free(conn);
    if (static_cast<int64_t>(free) < static_cast<int64_t>(length) + overhead)
        return Fail(VCE_E_NOROOM);
    return 0;
}

// Moves what the held block payload can into the plaintext receive stream; the bytes moved.
int MoveHeld(Connection& c)
{
    const int room = static_cast<int>(c.plainReceive.size()) - c.nPlainReceived;
    const int n = c.nHeld < room ? c.nHeld : room;
    if (n <= 0)
        return 0;
    std::memcpy(c.plainReceive.data() + c.nPlainReceived, c.held.data(), static_cast<size_t>(n));
    std::memmove(c.held.data(), c.held.data() + n, static_cast<size_t>(c.nHeld - n));
    c.nPlainReceived += n;
    c.nHeld -= n;
    return n;
}

// Deciphers up to the given number of blocks of a keyed connection. Each block's payload goes
// into the plaintext receive stream as far as its room goes; the rest is held and moves on as the
// parser takes records, and no further block is deciphered while any is held. Returns how many
// bytes moved (blocks taken and plaintext moved on), or the decoder's negative code.
int Decipher(Connection& c, int blocks)
{
    const vce_decoder_t decoder = vce_decoder_for(vce_keyex_cipher_kind(c.keyex.get()));
    int moved = MoveHeld(c);
    for (int i = 0; i < blocks && c.nHeld == 0 && c.nReceived > 0; ++i) {
        vce_stream in = StreamOf(c.receive, c.nReceived);
        vce_stream held = StreamOf(c.held, 0);
        const int rc = decoder(c.keyex.get(), &in, &held);
        if (rc < 0)
            return rc;
        c.nReceived = in.used;
        c.nHeld = held.used;
        if (rc == 0)
            break;
        moved += rc + MoveHeld(c);
    }
    return moved;
}

// Parses up to count records of the connection's plaintext; the callback may close or write.
// Returns the records taken, or -1 when the connection was closed (from inside the callback, on a
// protocol error, or because a record cannot fit the receive stream).
int Parse(uint32_t slot, uint32_t serial, int count)
{
    int parsed = 0;
    for (int i = 0; i < count; ++i) {
        Connection& c = s_pKit->connections[slot];
        if (c.ParseUsed() == 0 || !c.pContext->pParser)
            break;
        vce_tcpcontext* ctx = c.pContext;
        const int used = ctx->pParser(HandleOf(slot), c.ParseBytes().data(), c.ParseUsed(), ctx->pCallback);
        if (!IsOwnSlotStill(slot, serial))
            return -1;   // closed from inside the callback
        Connection& after = s_pKit->connections[slot];
        if (used < 0) {
            vce_log("Note:10326 conn_t detected protocol error on fd %d error code: %d", SocketNumber(after), used);
            CloseByKit(slot, VCE_CLOSE_PROTOCOL);
            return -1;
        }
        std::vector<uint8_t>& bytes = after.ParseBytes();
        int& available = after.ParseUsed();
        if (used == 0) {
            // The record needs more bytes than the stream can ever hold.
            if (available == static_cast<int>(bytes.size())) {
                CloseByKit(slot, VCE_CLOSE_OVERFLOW);
                return -1;
            }
            break;
        }
        const int take = used > available ? available : used;
        std::memmove(bytes.data(), bytes.data() + take, static_cast<size_t>(available - take));
        available -= take;
        ++parsed;
    }
    return parsed;
}

// Step of one connected connection: write, read, parse. Returns true when anything moved.
bool Service(uint32_t slot)
{
    bool active = false;
    const uint32_t serial = s_pKit->connections[slot].nSerial;
    {
        Connection& c = s_pKit->connections[slot];
        // One block per pass from the waiting plaintext; larger plaintext leaves over several passes.
        if (c.IsEnciphered() && c.IsKeyed() && c.nPlainPending > 0) {
            vce_stream plain = StreamOf(c.plainSend, c.nPlainPending);
            vce_stream out = StreamOf(c.send, c.nPending);
            const int rc = vce_encoder_for(vce_keyex_cipher_kind(c.keyex.get()))(c.keyex.get(), &plain, &out);
            if (rc < 0) {
                vce_log("Note:10325 conn_t detected encoding error on fd %d error code: %d", SocketNumber(c), rc);
                CloseByKit(slot, VCE_CLOSE_ENCODER);
                return true;
            }
            c.nPlainPending = plain.used;
            c.nPending = out.used;
        }
        // The rest of a larger backlog leaves in later passes. The outgoing stream holds the
        // largest block, so a block that waits for room finds it once the backlog has gone.
        int budget = kBytesPerPass;
        while (c.nPending > 0 && budget > 0) {
            const int length = c.nPending < budget ? c.nPending : budget;
            const int n = s_pKit->pCalls->pSend(c.hSocket, c.send.data(), length);
            if (n == 0)
                break;
            if (n < 0 || n > length) {
                EndByKit(slot, VCE_CLOSE_PEER);
                return true;
            }
            // Without a cipher this is the caller's plaintext: the sent bytes are zeroed as taken.
            vce_stream sent = StreamOf(c.send, c.nPending);
            vce_stream_take(&sent, n);
            c.nPending = sent.used;
            budget -= n;
            c.dwLastTraffic = GetTickCount();
            active = true;
        }
    }

    bool peerClosed = false;
    {
        Connection& c = s_pKit->connections[slot];
        int room = static_cast<int>(c.receive.size()) - c.nReceived;
        if (room > kBytesPerPass)
            room = kBytesPerPass;
        if (room > 0) {
            const int n = s_pKit->pCalls->pReceive(c.hSocket, c.receive.data() + c.nReceived, room);
            if (n == 0) {
                peerClosed = true;
            } else if (n < 0 || n > room) {
                if (n != -1) {
                    EndByKit(slot, VCE_CLOSE_PEER);
                    return true;
                }
            } else {
                c.nReceived += n;
                c.dwLastTraffic = GetTickCount();
                active = true;
            }
        }
    }

    // An enciphered connection first finishes the exchange, then deciphers up to parse count + 1
    // blocks into the plaintext the parser reads.
    const int parseCount = peerClosed ? INT_MAX : s_pKit->connections[slot].pContext->nParseCount;
    if (s_pKit->connections[slot].IsEnciphered() && !s_pKit->connections[slot].IsKeyed()) {
        Connection& c = s_pKit->connections[slot];
        if (c.nReceived > 0) {
            vce_stream in = StreamOf(c.receive, c.nReceived);
            vce_stream out = StreamOf(c.send, c.nPending);
            const int rc = keyex_client_step(c.keyex.get(), &in, &out);
            if (rc < 0) {
                vce_log("Note:10323 conn_t detected encryption negotiation error on fd %d error code:%d",
                        SocketNumber(c), rc);
                Release(c);
                return true;
            }
            c.nReceived = in.used;
            c.nPending = out.used;
            active = active || rc > 0;
        }
    }
    // When the peer has gone, deciphering and parsing go on while anything moves, so that
    // nothing that arrived is lost.
    for (;;) {
        int moved = 0;
        Connection& c = s_pKit->connections[slot];
        if (c.IsEnciphered() && c.IsKeyed()) {
            moved = Decipher(c, parseCount == INT_MAX ? INT_MAX : parseCount + 1);
            if (moved < 0) {
                vce_log("Note:10324 conn_t detected decoding error on fd %d error code: %d", SocketNumber(c), moved);
                CloseByKit(slot, VCE_CLOSE_DECODER);
                return true;
            }
        }
        const int parsed = Parse(slot, serial, parseCount);
        if (parsed < 0)
            return true;
        if (parsed > 0)
            active = true;
        if (!peerClosed || moved + parsed == 0)
            break;
    }

    if (peerClosed) {
        EndByKit(slot, VCE_CLOSE_PEER);
        return true;
    }
    Connection& c = s_pKit->connections[slot];
    if (c.pContext->nIdleTimeoutSeconds > 0 &&
        GetTickCount() - c.dwLastTraffic > static_cast<DWORD>(c.pContext->nIdleTimeoutSeconds) * 1000u) {
        EndByKit(slot, VCE_CLOSE_TIMEOUT);
        return true;
    }
    return active;
}

// A connect in progress: established, failed, or still waiting.
bool CheckConnecting(uint32_t slot)
{
    Connection& c = s_pKit->connections[slot];
    const int state = s_pKit->pCalls->pConnectState(c.hSocket);
    if (state < 0) {
        // A failed connect ends the handle without the close watcher: the owner sees the handle
        // turn invalid while it waits for the connect.
        Release(c);
        return true;
    }
    if (state > 0) {
        c.phase = ConnPhase::Connected;
        c.dwLastTraffic = GetTickCount();
        return true;
    }
    return false;
}

} // namespace

void vce_limit_clear(vce_limit_t* limit)
{
    if (!limit)
        return;
    limit->nTcpContexts = VCE_LIMIT_DEFAULT;
    limit->nPool2 = VCE_LIMIT_DEFAULT;
    limit->nConnections = VCE_LIMIT_DEFAULT;
    limit->nPool4 = VCE_LIMIT_DEFAULT;
}

int vce_initialize_limited(const vce_limit_t* limit)
{
    if (s_pKit) {
        Fail(VCE_E_ALREADY);
        return 0;
    }
    auto kit = std::make_unique<Kit>();
    if (limit) {
        if (limit->nTcpContexts != VCE_LIMIT_DEFAULT)
            kit->nMaxContexts = limit->nTcpContexts;
        if (limit->nConnections != VCE_LIMIT_DEFAULT)
            kit->nMaxConnections = limit->nConnections;
    }
    if (kit->nMaxContexts < 0 || kit->nMaxConnections < 0 || kit->nMaxConnections > 4096) {
        Fail(VCE_E_BADARG);
        return 0;
    }
    WSADATA wsa;
    if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0) {
        Fail(VCE_E_WINSOCK);
        return 0;
    }
    kit->connections.resize(static_cast<size_t>(kit->nMaxConnections));
    s_pKit = std::move(kit);
    s_nLastError = 0;
    return 1;
}

void vce_finalize()
{
    if (!s_pKit)
        return;
    for (Connection& c : s_pKit->connections)
        Release(c);
    s_pKit.reset();
    WSACleanup();
}

void vce_set_socket_calls(const vce_socket_calls* calls)
{
    if (s_pKit)
        s_pKit->pCalls = calls ? calls : &kWinsockCalls;
}

int vce_get_last_error()
{
    return s_nLastError;
}

int vce_is_initialized()
{
    return s_pKit ? 1 : 0;
}

void vce_conn_clear(vce_conn_t* conn)
{
    if (conn)
        *conn = vce_conn_t{0, 0, 0};
}

int vce_conn_is_valid(vce_conn_t conn)
{
    return Find(conn) ? 1 : 0;
}

void vce_conn_close(vce_conn_t conn)
{
    if (Connection* c = Find(conn))
        Release(*c);
}

void vce_conn_set_user_data(vce_conn_t conn, intptr_t value)
{
    if (Connection* c = Find(conn, true))
        c->userData = value;
}

intptr_t vce_conn_get_user_data(vce_conn_t conn)
{
    const Connection* c = Find(conn, true);
    return c ? c->userData : 0;
}

void* vce_conn_get_state_buffer(vce_conn_t conn, int* size)
{
    Connection* c = Find(conn, true);
    if (!c || c->state.empty()) {
        if (size)
            *size = 0;
        return nullptr;
    }
    if (size)
        *size = static_cast<int>(c->state.size());
    return c->state.data();
}

int vce_conn_get_send_free(vce_conn_t conn)
{
    Connection* c = Find(conn);
    if (!c || c->phase != ConnPhase::Connected || !c->IsKeyed())
        return 0;
    return static_cast<int>(c->WriteBytes().size()) - c->WriteUsed();
}

int vce_conn_write(vce_conn_t conn, const uint8_t* data, int length)
{
    Connection* c = Find(conn);
    if (!c)
        return Fail(VCE_E_INVALIDCONN);
    if (length < 0 || (length > 0 && !data))
        return Fail(VCE_E_BADARG);
    std::vector<uint8_t>& bytes = c->WriteBytes();
    int& used = c->WriteUsed();
    if (c->phase != ConnPhase::Connected || !c->IsKeyed() || static_cast<int>(bytes.size()) - used < length)
        return Fail(VCE_E_NOROOM);
    if (length > 0)
        std::memcpy(bytes.data() + used, data, static_cast<size_t>(length));
    used += length;
    return length;
}

int vce_parse_len16(vce_conn_t conn, const uint8_t* data, int length, vce_message_callback_t callback)
{
    if (length < 2)
        return 0;
    const int body = (data[0] << 8) | data[1];
    if (length < body + 2)
        return 0;
    if (callback && callback(conn, data + 2, body) < 0)
        return -1;
    return body + 2;
}

int vce_parse_len32(vce_conn_t conn, const uint8_t* data, int length, vce_message_callback_t callback)
{
    if (length < 4)
        return 0;
    const uint32_t body = (uint32_t(data[0]) << 24) | (uint32_t(data[1]) << 16) | (uint32_t(data[2]) << 8) | data[3];
    if (body > 0x40000000u)
        return -1;
    if (static_cast<int64_t>(length) < static_cast<int64_t>(body) + 4)
        return 0;
    if (callback && callback(conn, data + 4, static_cast<int>(body)) < 0)
        return -1;
    return static_cast<int>(body) + 4;
}

int vce_parse_line(vce_conn_t conn, const uint8_t* data, int length, vce_message_callback_t callback)
{
    const void* lf = std::memchr(data, '\n', static_cast<size_t>(length));
    if (!lf)
        return 0;
    const int end = static_cast<int>(static_cast<const uint8_t*>(lf) - data);
    const int body = (end > 0 && data[end - 1] == '\r') ? end - 1 : end;
    if (callback && callback(conn, data, body) < 0)
        return -1;
    return end + 1;
}

int vce_parse_raw(vce_conn_t conn, const uint8_t* data, int length, vce_message_callback_t callback)
{
    if (length < 1)
        return 0;
    if (callback && callback(conn, data, length) < 0)
        return -1;
    return length;
}

int vce_write_len16(vce_conn_t conn, const uint8_t* data, int length)
{
    const int check = FrameLength(length, 2, 0xFFFF, conn);
    if (check < 0)
        return check;
    const uint8_t head[2] = {uint8_t(length >> 8), uint8_t(length)};
    vce_conn_write(conn, head, 2);
    vce_conn_write(conn, data, length);
    return length + 2;
}

int vce_write_len32(vce_conn_t conn, const uint8_t* data, int length)
{
    const int check = FrameLength(length, 4, 0x40000000, conn);
    if (check < 0)
        return check;
    const uint8_t head[4] = {uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8), uint8_t(length)};
    vce_conn_write(conn, head, 4);
    vce_conn_write(conn, data, length);
    return length + 4;
}

int vce_write_line(vce_conn_t conn, const uint8_t* data, int length)
{
    const int check = FrameLength(length, 1, 0x7FFFFFFE, conn);
    if (check < 0)
        return check;
    const uint8_t lf = '\n';
    vce_conn_write(conn, data, length);
    vce_conn_write(conn, &lf, 1);
    return length + 1;
}

int vce_write_raw(vce_conn_t conn, const uint8_t* data, int length)
{
    const int check = FrameLength(length, 0, 0x7FFFFFFF, conn);
    if (check < 0)
        return check;
    return vce_conn_write(conn, data, length);
}

vce_tcpcontext_t vce_tcpcontext_create(int listening, const char* localAddress, int localPort, int maxConnections,
                                       int receiveBufferSize, int sendBufferSize, int idleTimeoutSeconds,
                                       int cipherKind, int keyLength, int nonBlockingConnect, int noDelay,
                                       int stateBufferSize)
{
    if (!s_pKit) {
        Fail(VCE_E_NOTINIT);
        return nullptr;
    }
    if (listening || maxConnections < 1 || receiveBufferSize < 1 || sendBufferSize < 1 || idleTimeoutSeconds < 0 ||
        stateBufferSize < 0 || stateBufferSize > 65536 || keyLength < 0) {
        Fail(VCE_E_BADARG);
        return nullptr;
    }
    if (cipherKind != VCE_CIPHER_NONE) {
        if (cipherKind != VCE_CIPHER_BLOWFISH && cipherKind != VCE_CIPHER_RIJNDAEL) {
            Fail(VCE_E_CIPHER);
            return nullptr;
        }
        // Both ciphers run with 16-byte keys only.
        if (keyLength != VCE_KEYEX_KEY_LENGTH) {
            Fail(VCE_E_BADARG);
            return nullptr;
        }
    }
    if (static_cast<int>(s_pKit->contexts.size()) >= s_pKit->nMaxContexts) {
        Fail(VCE_E_LIMIT);
        return nullptr;
    }
    auto ctx = std::make_unique<vce_tcpcontext>();
    ctx->nId = s_pKit->nNextContextId++;
    ctx->nMaxConnections = maxConnections;
    ctx->nReceiveBufferSize = receiveBufferSize;
    ctx->nSendBufferSize = sendBufferSize;
    ctx->nIdleTimeoutSeconds = idleTimeoutSeconds;
    ctx->nStateBufferSize = stateBufferSize;
    ctx->nCipherKind = cipherKind;
    ctx->nKeyLength = cipherKind == VCE_CIPHER_NONE ? 0 : keyLength;
    vce_tcpcontext* raw = ctx.get();
    s_pKit->contexts.push_back(std::move(ctx));
    return raw;
}

void vce_tcpcontext_cleanup(vce_tcpcontext_t context)
{
    if (!s_pKit || !context)
        return;
    for (Connection& c : s_pKit->connections)
        if (c.pContext == context)
            Release(c);
    for (auto it = s_pKit->contexts.begin(); it != s_pKit->contexts.end(); ++it) {
        if (it->get() == context) {
            s_pKit->contexts.erase(it);
            return;
        }
    }
}

void vce_tcpcontext_set_conn_parser(vce_tcpcontext_t context, vce_parser_t parser, vce_message_callback_t callback)
{
    if (!context)
        return;
    context->pParser = parser;
    context->pCallback = callback;
}

void vce_tcpcontext_set_conn_parse_count(vce_tcpcontext_t context, int count)
{
    if (context)
        context->nParseCount = count < 1 ? 1 : count;
}

void vce_tcpcontext_set_conn_closewatcher(vce_tcpcontext_t context, vce_close_watcher_t watcher)
{
    if (context)
        context->pCloseWatcher = watcher;
}

vce_conn_t vce_tcpcontext_connect(vce_tcpcontext_t context, const char* host, int port)
{
    vce_conn_t none{0, 0, 0};
    if (!s_pKit) {
        Fail(VCE_E_NOTINIT);
        return none;
    }
    if (!context || !host || port < 1 || port > 65535) {
        Fail(VCE_E_BADARG);
        return none;
    }
    int inContext = 0;
    uint32_t slot = UINT32_MAX;
    for (uint32_t i = 0; i < s_pKit->connections.size(); ++i) {
        const Connection& c = s_pKit->connections[i];
        if (c.phase == ConnPhase::Free) {
            if (slot == UINT32_MAX)
                slot = i;
        } else if (c.pContext == context) {
            ++inContext;
        }
    }
    if (slot == UINT32_MAX || inContext >= context->nMaxConnections) {
        Fail(VCE_E_LIMIT);
        return none;
    }

    uintptr_t s = INVALID_SOCKET;
    const int rc = s_pKit->pCalls->pConnect(host, port, &s);
    if (rc < 0) {
        Fail(rc);
        return none;
    }

    Connection& c = s_pKit->connections[slot];
    c.phase = rc > 0 ? ConnPhase::Connected : ConnPhase::Connecting;
    c.nSerial = s_pKit->nNextSerial++;
    if (s_pKit->nNextSerial == 0)
        s_pKit->nNextSerial = 1;
    c.pContext = context;
    c.hSocket = s;
    c.receive.assign(static_cast<size_t>(context->nReceiveBufferSize), 0);
    c.nReceived = 0;
    c.send.assign(static_cast<size_t>(context->nSendBufferSize), 0);
    c.nPending = 0;
    c.state.assign(static_cast<size_t>(context->nStateBufferSize), 0);
    c.userData = 0;
    c.dwLastTraffic = GetTickCount();
    if (context->nCipherKind != VCE_CIPHER_NONE) {
        // The byte streams must hold the largest block either way and the exchange's messages;
        // the plaintext streams keep the context's sizes.
        const int incoming = vce_block_accept_max(context->nCipherKind);
        const int outgoing = vce_block_send_max(context->nCipherKind);
        if (static_cast<int>(c.receive.size()) < incoming)
            c.receive.assign(static_cast<size_t>(incoming), 0);
        if (static_cast<int>(c.send.size()) < outgoing)
            c.send.assign(static_cast<size_t>(outgoing), 0);
        c.plainReceive.assign(static_cast<size_t>(context->nReceiveBufferSize), 0);
        c.held.assign(static_cast<size_t>(incoming), 0);
        c.nHeld = 0;
        c.plainSend.assign(static_cast<size_t>(context->nSendBufferSize), 0);
        c.keyex.reset(vce_keyex_create(context->nCipherKind, context->nKeyLength));
        vce_keyex_share_proven_modulus(c.keyex.get(), s_pKit->pProvenModulus.get());
        vce_stream out = StreamOf(c.send, c.nPending);
        if (!c.keyex || keyex_start_client(c.keyex.get(), &out) < 0) {
            vce_log("Fatal:1214 keyex_start_client fail on fd:%d", SocketNumber(c));
            Release(c);
            Fail(VCE_E_CIPHER);
            return none;
        }
        c.nPending = out.used;
    }
    s_nLastError = 0;
    return HandleOf(slot);
}

int vce_heartbeat()
{
    if (!s_pKit)
        return 0;
    int active = 0;
    for (uint32_t slot = 0; s_pKit && slot < s_pKit->connections.size(); ++slot) {
        const ConnPhase phase = s_pKit->connections[slot].phase;
        if (phase == ConnPhase::Connecting) {
            if (CheckConnecting(slot))
                ++active;
        } else if (phase == ConnPhase::Connected) {
            if (Service(slot))
                ++active;
        }
    }
    return active;
}
