/*
 * Winsock helpers that open a listening socket on the loopback address and take connections from
 * it. AcceptConnections serves a thread that feeds peer after peer to a callback, while
 * LoopbackListener keeps one accepted peer for blocking exchanges driven by the test itself.
 * Nothing here calls WSAStartup, so Winsock must already be started when a socket is made.
 */
#include "LoopbackListener.h"

#include <ws2tcpip.h>

namespace testing_support {

SOCKET ListenOnLoopback(int& port)
{
    const SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // sin_port is still zero here, which makes the system choose a free port; getsockname below
    // reads back which one it was.
    bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    listen(s, 4);
    int len = sizeof addr;
    getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
    return s;
}

bool Readable(SOCKET s)
{
    fd_set set;
    FD_ZERO(&set);
    FD_SET(s, &set);
    timeval wait{0, 50000};
    // select returns the number of ready sockets, so a time-out (0) and an error (-1) both give
    // false.
    return select(0, &set, nullptr, nullptr, &wait) == 1;
}

void AcceptConnections(SOCKET listening, const std::atomic<bool>& stop, const std::function<void(SOCKET peer)>& serve)
{
    // The flag is looked at only between connections, so a long-running serve has to watch it
    // itself.
    while (!stop) {
        if (!Readable(listening))
            continue;
        const SOCKET peer = accept(listening, nullptr, nullptr);
        if (peer == INVALID_SOCKET)
            continue;
        serve(peer);
        // The socket is closed here, so serve must not close it.
        closesocket(peer);
    }
}

LoopbackListener::LoopbackListener()
{
    m_hListen = ListenOnLoopback(m_nPort);
}

LoopbackListener::~LoopbackListener()
{
    if (m_hPeer != INVALID_SOCKET)
        closesocket(m_hPeer);
    closesocket(m_hListen);
}

void LoopbackListener::Accept()
{
    m_hPeer = accept(m_hListen, nullptr, nullptr);
    DWORD timeout = 3000;
    setsockopt(m_hPeer, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
}

void LoopbackListener::Send(const void* data, size_t length)
{
    send(m_hPeer, static_cast<const char*>(data), static_cast<int>(length), 0);
}

std::string LoopbackListener::Receive(int count)
{
    std::string out;
    char buf[4096];
    // One recv may bring less than asked, so it repeats: for 5000 bytes it asks for at most 4096,
    // then for the rest.
    while (static_cast<int>(out.size()) < count) {
        const int want = count - static_cast<int>(out.size());
        const int n = recv(m_hPeer, buf, want < int(sizeof buf) ? want : int(sizeof buf), 0);
        if (n <= 0)
            break;
        out.append(buf, static_cast<size_t>(n));
    }
    return out;
}

std::vector<uint8_t> LoopbackListener::ReceiveBytes(int count)
{
    const std::string bytes = Receive(count);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

int LoopbackListener::Pending() const
{
    u_long count = 0;
    if (m_hPeer == INVALID_SOCKET || ioctlsocket(m_hPeer, FIONREAD, &count) != 0)
        return 0;
    return static_cast<int>(count);
}

void LoopbackListener::ClosePeer()
{
    closesocket(m_hPeer);
    m_hPeer = INVALID_SOCKET;
}

} // namespace testing_support
