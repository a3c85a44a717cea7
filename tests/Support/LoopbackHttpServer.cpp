#include "Support/LoopbackHttpServer.h"

#include <chrono>
#include <cstdlib>

namespace testing_support {

LoopbackHttpServer::LoopbackHttpServer(std::string reply, bool hold) : m_Reply(std::move(reply)), m_bHold(hold)
{
    m_Thread = std::thread([this] { Serve(); });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    Stop();
}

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
    std::string head;
    while (head.size() < 65536 && head.find("\r\n\r\n") == std::string::npos) {
        const std::string byte = m_Listener.Receive(1);
        if (byte.empty())
            break;
        head += byte;
    }
    size_t length = 0;
    const size_t at = head.find("Content-Length:");
    if (at != std::string::npos)
        length = static_cast<size_t>(std::strtoul(head.c_str() + at + 15, nullptr, 10));
    const std::string body = length ? m_Listener.Receive(static_cast<int>(length < 65536 ? length : 65536)) : "";
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Head = head;
        m_Body = body;
    }
    ++m_nRequests;
    if (m_bHold) {
        while (!m_bStop)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } else {
        m_Listener.Send("HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n" + m_Reply);
    }
    m_Listener.ClosePeer();
}

} // namespace testing_support
