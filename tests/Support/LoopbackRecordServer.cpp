/*
 * Runs the server end of the framed record protocol for tests. The thread started by the
 * constructor takes connections one at a time; ServeConnection turns received bytes into plain
 * text and cuts it into records, TakeRecord logs each one and asks the responder, and SendRecords
 * frames and enciphers the answers. The test's thread and the server's thread share the received
 * and pushed records, both guarded by m_Lock.
 */
#include "Support/LoopbackRecordServer.h"

#include "Support/KeyexPeer.h"
#include "Support/LoopbackListener.h"

#include <chrono>
#include <memory>

namespace testing_support {

namespace {

// A record whose first byte has this value is unpacked as a batch by TakeRecord.
constexpr uint8_t kBatchMarker = 254;

void SendAll(SOCKET peer, const std::vector<uint8_t>& bytes)
{
    size_t sent = 0;
    // send may take only part of the bytes, so the rest is offered again until all are gone or the
    // connection fails.
    while (sent < bytes.size()) {
        const int n = send(peer, reinterpret_cast<const char*>(bytes.data() + sent), static_cast<int>(bytes.size() - sent), 0);
        if (n <= 0)
            return;
        sent += static_cast<size_t>(n);
    }
}

} // namespace

LoopbackRecordServer::LoopbackRecordServer(int cipherKind, Responder responder, std::vector<Bytes> greeting)
    : m_nCipherKind(cipherKind), m_pfnResponder(std::move(responder)), m_Greeting(std::move(greeting))
{
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    m_hListen = ListenOnLoopback(m_nPort);
    // Started last, because Serve uses the listening socket at once.
    m_Thread = std::thread([this] { Serve(); });
}

LoopbackRecordServer::~LoopbackRecordServer()
{
    // The thread must have ended before its listening socket is closed and Winsock is released.
    Stop();
    closesocket(m_hListen);
    WSACleanup();
}

void LoopbackRecordServer::Stop()
{
    m_bStop = true;
    if (m_Thread.joinable())
        m_Thread.join();
}

std::vector<LoopbackRecordServer::Bytes> LoopbackRecordServer::Received() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Received;
}

bool LoopbackRecordServer::WaitForRecords(size_t count) const
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < until) {
        {
            // The lock is held only for the check, not during the sleep, so the server thread can
            // add records between two looks.
            std::lock_guard<std::mutex> lock(m_Lock);
            if (m_Received.size() >= count)
                return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

void LoopbackRecordServer::Push(std::vector<Bytes> records)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    for (auto& record : records)
        m_Pushed.push_back(std::move(record));
}

void LoopbackRecordServer::Serve()
{
    AcceptConnections(m_hListen, m_bStop, [this](SOCKET peer) {
        ++m_nConnections;
        ServeConnection(peer);
    });
}

void LoopbackRecordServer::ServeConnection(SOCKET peer)
{
    std::unique_ptr<KeyexPeer> cipher = m_nCipherKind ? std::make_unique<KeyexPeer>(m_nCipherKind) : nullptr;
    // A plain connection is greeted at once; an enciphered one gets its greeting only after the
    // key exchange below.
    if (!cipher)
        SendRecords(peer, m_Greeting, nullptr);
    Bytes plain;
    char buffer[4096];
    while (!m_bStop) {
        std::vector<Bytes> pushed;
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            // Until the keys are set, pushed records stay queued. The swap empties the queue under
            // the lock, so the sending itself runs without it.
            if (!cipher || cipher->IsKeyed())
                pushed.swap(m_Pushed);
        }
        SendRecords(peer, pushed, cipher.get());
        // Waits at most 50 ms, so an idle connection still comes round to notice the stop flag and
        // newly pushed records.
        if (!Readable(peer))
            continue;
        const int n = recv(peer, buffer, sizeof buffer, 0);
        if (n <= 0)
            return;   // the client closed: wait for the next connection
        Bytes chunk(buffer, buffer + n);
        if (cipher && !cipher->IsKeyed()) {
            const Bytes reply = cipher->TakeExchange(chunk);
            if (!reply.empty())
                SendAll(peer, reply);
            // A negative result ends this connection; the server then waits for the next one.
            if (cipher->LastResult() < 0)
                return;
            if (!cipher->IsKeyed())
                continue;
            // Keyed: bytes past the exchange stay with the peer until deciphered below.
            chunk.clear();
            SendRecords(peer, m_Greeting, cipher.get());
        }
        const Bytes got = cipher ? cipher->Decipher(chunk) : chunk;
        plain.insert(plain.end(), got.begin(), got.end());
        // Received chunks need not match record borders: one may hold several records or part of
        // one. An incomplete record stays in plain until more bytes arrive.
        while (plain.size() >= 2) {
            // The length is high byte first and does not count its own two bytes: 1, 44 means 300
            // bytes follow.
            const size_t length = (static_cast<size_t>(plain[0]) << 8) | plain[1];
            if (plain.size() < 2 + length)
                break;
            const Bytes record(plain.begin() + 2, plain.begin() + 2 + static_cast<std::ptrdiff_t>(length));
            plain.erase(plain.begin(), plain.begin() + 2 + static_cast<std::ptrdiff_t>(length));
            TakeRecord(peer, record, cipher.get());
        }
    }
}

void LoopbackRecordServer::TakeRecord(SOCKET peer, const Bytes& record, KeyexPeer* cipher)
{
    std::vector<Bytes> records;
    if (!record.empty() && record[0] == kBatchMarker) {
        // A batch: length-framed records after the marker.
        size_t at = 1;
        // For the batch 254, 0, 1, 7, 0, 2, 8, 9 the first pass takes {7} and moves at from 1 to
        // 4, the second takes {8, 9} and moves it to 8, the end.
        while (at + 2 <= record.size()) {
            const size_t length = (static_cast<size_t>(record[at]) << 8) | record[at + 1];
            // An entry that claims more bytes than are left ends the unpacking; the entries before
            // it are kept.
            if (at + 2 + length > record.size())
                break;
            records.emplace_back(record.begin() + static_cast<std::ptrdiff_t>(at + 2),
                                 record.begin() + static_cast<std::ptrdiff_t>(at + 2 + length));
            at += 2 + length;
        }
    } else {
        records.push_back(record);
    }
    for (const Bytes& one : records) {
        {
            // Logged before the responder runs, so a client that has the answer finds its record
            // in Received. The lock is released first, so the responder may itself call Received
            // or Push.
            std::lock_guard<std::mutex> lock(m_Lock);
            m_Received.push_back(one);
        }
        if (m_pfnResponder)
            SendRecords(peer, m_pfnResponder(one), cipher);
    }
}

void LoopbackRecordServer::SendRecords(SOCKET peer, const std::vector<Bytes>& records, KeyexPeer* cipher)
{
    if (records.empty())
        return;
    Bytes framed;
    for (const Bytes& record : records) {
        // Only the low 16 bits of the size are sent, so a record must not exceed 65535 bytes.
        framed.push_back(static_cast<uint8_t>(record.size() >> 8));
        framed.push_back(static_cast<uint8_t>(record.size()));
        framed.insert(framed.end(), record.begin(), record.end());
    }
    // The records are joined first, so the whole group is enciphered in one call.
    SendAll(peer, cipher ? cipher->Encipher(framed) : framed);
}

} // namespace testing_support
