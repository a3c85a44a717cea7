#pragma once
// A test-only HTTPS server on 127.0.0.1 whose certificate no system trusts. At start it makes a
// throwaway RSA key and a self-signed certificate for "127.0.0.1" in memory (nothing is kept
// on disk), current or expired a day ago, then takes connections one after another on a thread of its own until it is
// stopped. Each request that arrives over a finished handshake is answered with the fixed reply
// text. It counts the connections, the finished handshakes and the requests, so that a test
// can tell a client that gave up at the certificate from one that went on regardless.
//
// It is linked only into the test programs that use it (with the cross-built TLS library).
#include "Support/LoopbackListener.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace testing_support {

enum class TlsCertificateDates { Current, Expired };

class LoopbackTlsServer {
public:
    // reply: the body sent after "HTTP/1.0 200 OK".
    explicit LoopbackTlsServer(std::string reply, TlsCertificateDates dates = TlsCertificateDates::Current);
    ~LoopbackTlsServer();
    LoopbackTlsServer(const LoopbackTlsServer&) = delete;
    LoopbackTlsServer& operator=(const LoopbackTlsServer&) = delete;

    // 1 when the key, the certificate and the listening socket were made.
    int IsReady() const { return m_nReady; }
    int Port() const { return m_nPort; }
    std::string Host() const { return "127.0.0.1:" + std::to_string(m_nPort); }
    int Connections() const { return m_nConnections; }
    int Handshakes() const { return m_nHandshakes; }
    int Requests() const { return m_nRequests; }
    // The request line and headers of the last request.
    std::string RequestHead() const;
    // Ends the thread; the counts are final afterwards.
    void Stop();

private:
    struct S_TLS;

    void Serve();
    void ServeConnection(SOCKET peer);

    std::unique_ptr<S_TLS> m_pTls;
    SOCKET m_hListen = INVALID_SOCKET;
    int m_nPort = 0;
    int m_nReady = 0;
    std::string m_Reply;
    std::atomic<bool> m_bStop{false};
    std::atomic<int> m_nConnections{0};
    std::atomic<int> m_nHandshakes{0};
    std::atomic<int> m_nRequests{0};
    mutable std::mutex m_Lock;
    std::string m_Head;
    std::thread m_Thread;
};

} // namespace testing_support
