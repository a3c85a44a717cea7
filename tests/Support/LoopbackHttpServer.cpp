/*
 * Serves a single HTTP request on a thread of its own and keeps its head and body for the test.
 * The thread accepts, reads, stores the texts under the lock, then either replies or holds the
 * connection open until Stop.
 */
#include "Support/LoopbackHttpServer.h"

#include <chrono>
#include <cstdlib>

namespace testing_support {

int ReadHttpRequest(const std::function<std::string(int count)>& receive, std::string& head, std::string& body)
{
    constexpr size_t kLimit = 65536;
    head.clear();
    body.clear();
    // One byte at a time, so that nothing of the body is taken before its length is known.
    while (head.size() < kLimit && head.find("\r\n\r\n") == std::string::npos) {
        const std::string byte = receive(1);
        if (byte.empty())
            break;
        head += byte;
    }
    if (head.find("\r\n\r\n") == std::string::npos)
        return 0;
    size_t length = 0;
    const size_t at = head.find("Content-Length:");
    // The header's name and colon are 15 characters; strtoul skips the space after them. Without
    // the header the body stays empty.
    if (at != std::string::npos)
        length = static_cast<size_t>(std::strtoul(head.c_str() + at + 15, nullptr, 10));
    if (length)
        body = receive(static_cast<int>(length < kLimit ? length : kLimit));
    return 1;
}

// Gives no length: the closing of the connection marks the end of the text.
std::string MakeHttpReply(const std::string& text)
{
    return "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n" + text;
}

LoopbackHttpServer::LoopbackHttpServer(std::string reply, bool hold) : m_Reply(std::move(reply)), m_bHold(hold)
{
    m_Thread = std::thread([this] { Serve(); });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    Stop();
}

// May be called again, as the destructor does: a joined thread is no longer joinable.
void LoopbackHttpServer::Stop()
{
    m_bStop = true;
    if (m_Thread.joinable())
        m_Thread.join();
}

std::string LoopbackHttpServer::RequestHead() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Head;
}

std::string LoopbackHttpServer::RequestBody() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Body;
}

void LoopbackHttpServer::Serve()
{
    m_Listener.Accept();
    std::string head, body;
    ReadHttpRequest([this](int count) { return m_Listener.Receive(count); }, head, body);
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Head = head;
        m_Body = body;
    }
    // Counted after the texts are stored, and even when no whole head came.
    ++m_nRequests;
    if (m_bHold) {
        while (!m_bStop)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } else {
        m_Listener.Send(MakeHttpReply(m_Reply));
    }
    m_Listener.ClosePeer();
}

} // namespace testing_support
