#pragma once
// A test-only game server on 127.0.0.1 that speaks the framed records of the game socket: a
// thread of its own takes one connection after another; on each it runs the server side of the
// key exchange first when a cipher is given, sends the greeting records, then hands every record
// the client sends (batches unpacked) to the responder and sends back what it returns. Records
// are given and returned unframed; the server adds and removes the uint16 length framing and
// enciphers and deciphers.
//
//   LoopbackRecordServer server(VCE_CIPHER_RIJNDAEL, [](const Bytes& record) {
//       return record[0] == 1 ? std::vector<Bytes>{MakeAnswer(record)} : std::vector<Bytes>{};
//   });
//   ... connect the client to 127.0.0.1:server.Port() ...
//   server.WaitForRecords(1);   // server.Received() holds what the client sent
#include <winsock2.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace testing_support {

class KeyexPeer;

class LoopbackRecordServer {
public:
    using Bytes = std::vector<uint8_t>;
    using Responder = std::function<std::vector<Bytes>(const Bytes& record)>;

    // cipherKind: 0 for a plain connection (login mode), else the kit's cipher kind (Blowfish for
    // mode 3, Rijndael for mode 2). The responder runs on the server's thread.
    LoopbackRecordServer(int cipherKind, Responder responder, std::vector<Bytes> greeting = {});
    ~LoopbackRecordServer();
    LoopbackRecordServer(const LoopbackRecordServer&) = delete;
    LoopbackRecordServer& operator=(const LoopbackRecordServer&) = delete;

    int Port() const { return m_nPort; }
    // Connections taken so far.
    int Connections() const { return m_nConnections; }
    // Every record the clients sent, in order over all connections.
    std::vector<Bytes> Received() const;
    // Waits (up to 5 seconds) until at least count records arrived; false on time-out.
    bool WaitForRecords(size_t count) const;
    // Records to send on the current connection (or the next one) from the server's thread, for a
    // server that speaks first in the middle of a session.
    void Push(std::vector<Bytes> records);
    // Closes the connection and ends the thread.
    void Stop();

private:
    void Serve();
    void ServeConnection(SOCKET peer);
    void TakeRecord(SOCKET peer, const Bytes& record, KeyexPeer* cipher);
    void SendRecords(SOCKET peer, const std::vector<Bytes>& records, KeyexPeer* cipher);

    int m_nCipherKind;
    Responder m_pfnResponder;
    std::vector<Bytes> m_Greeting;
    SOCKET m_hListen = INVALID_SOCKET;
    int m_nPort = 0;
    std::atomic<bool> m_bStop{false};
    std::atomic<int> m_nConnections{0};
    mutable std::mutex m_Lock;
    std::vector<Bytes> m_Received;
    std::vector<Bytes> m_Pushed;
    std::thread m_Thread;
};

} // namespace testing_support
