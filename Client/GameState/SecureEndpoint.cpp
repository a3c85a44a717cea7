/*
 * Splits a "host:port" text into host and port and keeps them in one shared endpoint. Only
 * SetFromText writes the two strings, so the port is either empty or text that passed IsPort, and
 * GetPortNumber relies on that.
 */
#include "Client/GameState/SecureEndpoint.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace {

bool IsSpace(char c)
{
    // std::isspace is undefined for a negative char, hence the cast.
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

std::string Trim(const std::string& text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsSpace(text[begin]))
        ++begin;
    while (end > begin && IsSpace(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

// A port is kept only as a number the connect can use.
bool IsPort(const std::string& text)
{
    if (text.empty())
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    // strtol reports a number too large for long only through errno.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    return errno == 0 && end && *end == '\0' && value >= 1 && value <= 65535;
}

} // namespace

void CSecureEndpoint::SetFromText(const char* text)
{
    m_Host.clear();
    m_Port.clear();
    const std::string trimmed = Trim(text ? text : "");
    if (trimmed.empty())
        return;
    // The search starts at index 1, so ":80" becomes the host ":80" without a port.
    const size_t colon = trimmed.find(':', 1);
    if (colon == std::string::npos) {
        m_Host = trimmed;
        return;
    }
    std::string host = trimmed.substr(0, colon);
    while (!host.empty() && IsSpace(host.back()))
        host.pop_back();
    m_Host = host;
    const size_t next = trimmed.find(':', colon + 1);
    // A second colon ends the port: "host:8080:x" gives 8080. Inner spaces stay, so "host: 8080"
    // leaves the port empty.
    const std::string port = trimmed.substr(colon + 1, next == std::string::npos ? std::string::npos : next - colon - 1);
    if (IsPort(port))
        m_Port = port;
}

int CSecureEndpoint::GetPortNumber() const
{
    return m_Port.empty() ? 0 : static_cast<int>(std::strtol(m_Port.c_str(), nullptr, 10));
}

CSecureEndpoint& GetSecureEndpoint()
{
    static CSecureEndpoint s_Endpoint;
    return s_Endpoint;
}
