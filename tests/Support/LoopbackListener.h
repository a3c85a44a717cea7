#pragma once
// A TCP listener on 127.0.0.1 with one accepted peer, for tests that talk to the network kit
// or the game socket over a real connection.
#include <winsock2.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace testing_support {

// A listening TCP socket on 127.0.0.1 at a port the system picks, written to port.
SOCKET ListenOnLoopback(int& port);

// Waits up to 50 ms for the socket to become readable (or, listening, to have a connection).
bool Readable(SOCKET s);

// Takes one connection after another on the listening socket until stop is set (looking at it
// every 50 ms), hands each to serve and closes it afterwards.
void AcceptConnections(SOCKET listening, const std::atomic<bool>& stop, const std::function<void(SOCKET peer)>& serve);

class LoopbackListener {
public:
    LoopbackListener();
    ~LoopbackListener();
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    int Port() const { return m_nPort; }
    // Takes the next connection; its reads time out after 3 seconds.
    void Accept();
    void Send(const void* data, size_t length);
    void Send(const std::string& bytes) { Send(bytes.data(), bytes.size()); }
    void Send(const std::vector<uint8_t>& bytes) { Send(bytes.data(), bytes.size()); }
    // Up to count bytes: fewer when the peer closes or the read times out.
    std::string Receive(int count);
    std::vector<uint8_t> ReceiveBytes(int count);
    // Bytes that arrived from the peer and wait to be received (does not block).
    int Pending() const;
    void ClosePeer();

private:
    SOCKET m_hListen = INVALID_SOCKET;
    SOCKET m_hPeer = INVALID_SOCKET;
    int m_nPort = 0;
};

} // namespace testing_support
