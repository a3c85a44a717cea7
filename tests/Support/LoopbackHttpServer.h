#pragma once
// A test-only web server on 127.0.0.1: it takes one request at a time on a thread of its own,
// keeps what arrived (request line, headers, body), and answers with a fixed reply text, or
// holds the connection open until it is stopped (a transfer that never ends).
#include "Support/LoopbackListener.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace testing_support {

// Reads one request through receive (up to count bytes; fewer at the end of the stream): the
// head up to its blank line and the body its Content-Length announces, each at most 64 KB. 1
// when the head arrived whole.
int ReadHttpRequest(const std::function<std::string(int count)>& receive, std::string& head, std::string& body);
// The reply the test web servers send: status 200, plain text, the connection closed after it.
std::string MakeHttpReply(const std::string& text);

class LoopbackHttpServer {
public:
    // reply: the body sent after "HTTP/1.0 200 OK"; hold: never answer.
    LoopbackHttpServer(std::string reply, bool hold = false);
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    int Port() const { return m_Listener.Port(); }
    std::string Host() const { return "127.0.0.1:" + std::to_string(Port()); }
    // What the last request brought.
    std::string RequestHead() const;
    std::string RequestBody() const;
    int Requests() const { return m_nRequests; }
    // Ends a held connection and the thread.
    void Stop();

private:
    void Serve();

    LoopbackListener m_Listener;
    std::string m_Reply;
    bool m_bHold;
    std::atomic<bool> m_bStop{false};
    std::atomic<int> m_nRequests{0};
    mutable std::mutex m_Lock;
    std::string m_Head;
    std::string m_Body;
    std::thread m_Thread;
};

} // namespace testing_support
