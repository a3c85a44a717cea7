#include "Client/Net/HttpLineFetcher.h"

#include <wininet.h>

#include <cstring>
#include <new>
#include <vector>

struct CHttpLineFetcher::S_SHARED {
    std::atomic<int> nReferences{2};
    std::atomic<bool> bCancel{false};
    std::string Host;
    int nPort = 0;
    std::string Object;
    int nSecure = 1;
    std::vector<char> Body;
    HWND hWindow = nullptr;
    UINT nMessage = 0;
};

namespace {

constexpr char kFormHeader[] = "Content-Type: application/x-www-form-urlencoded\r\n";

void WipeString(std::string& text)
{
    if (!text.empty())
        SecureZeroMemory(&text[0], text.size());
    text.clear();
}

// A heap copy of the line for the receiver; null when memory ran out.
char* CopyLine(const std::string& line)
{
    auto* copy = static_cast<char*>(HeapAlloc(GetProcessHeap(), 0, line.size() + 1));
    if (!copy)
        return nullptr;
    std::memcpy(copy, line.data(), line.size());
    copy[line.size()] = '\0';
    return copy;
}

// The inside of a bracketed host: an IPv6 address, hexadecimal groups split by colons (at least
// two), with an IPv4 tail allowed.
bool IsBracketedAddress(const std::string& address)
{
    if (address.empty() || address.size() > 45 ||
        address.find_first_not_of("0123456789abcdefABCDEF:.") != std::string::npos)
        return false;
    size_t colons = 0;
    for (char c : address)
        colons += c == ':' ? 1 : 0;
    return colons >= 2 && colons <= 7;
}

} // namespace

CHttpLineFetcher::~CHttpLineFetcher()
{
    Stop(0);
}

void CHttpLineFetcher::SetTarget(HWND window, UINT message)
{
    m_hWindow = window;
    m_nMessage = message;
}

int CHttpLineFetcher::SplitUrl(const std::string& url, std::string& host, int& port, std::string& object, int& secure)
{
    size_t rest = 0;
    if (url.rfind("https://", 0) == 0) {
        secure = 1;
        port = INTERNET_DEFAULT_HTTPS_PORT;
        rest = 8;
    } else if (url.rfind("http://", 0) == 0) {
        secure = 0;
        port = INTERNET_DEFAULT_HTTP_PORT;
        rest = 7;
    } else {
        return 0;
    }
    const size_t slash = url.find('/', rest);
    std::string authority = url.substr(rest, slash == std::string::npos ? std::string::npos : slash - rest);
    object = slash == std::string::npos ? "/" : url.substr(slash);
    // The host ends at its port's colon; an IPv6 address stands in brackets, which stay on the
    // host, and only a colon after the closing bracket starts the port.
    size_t hostEnd = authority.size();
    if (!authority.empty() && authority[0] == '[') {
        const size_t close = authority.find(']');
        if (close == std::string::npos || !IsBracketedAddress(authority.substr(1, close - 1)))
            return 0;
        hostEnd = close + 1;
        if (hostEnd < authority.size() && authority[hostEnd] != ':')
            return 0;
    } else {
        const size_t colon = authority.find(':');
        if (colon != std::string::npos)
            hostEnd = colon;
        if (authority.find_first_of("[]") != std::string::npos)
            return 0;
    }
    if (hostEnd < authority.size()) {
        const std::string digits = authority.substr(hostEnd + 1);
        if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
            return 0;
        port = std::stoi(digits);
        if (port < 1 || port > 65535)
            return 0;
        authority.resize(hostEnd);
    }
    host = authority;
    return host.empty() ? 0 : 1;
}

int CHttpLineFetcher::Start(const std::string& url, std::string& body)
{
    // One fetch at a time: a second Start would overwrite the worker's handle, which could then
    // never be waited on or closed.
    if (m_hThread) {
        WipeString(body);
        return 0;
    }
    auto* shared = new (std::nothrow) S_SHARED;
    if (!shared || !SplitUrl(url, shared->Host, shared->nPort, shared->Object, shared->nSecure)) {
        delete shared;
        WipeString(body);
        return 0;
    }
    shared->Body.assign(body.begin(), body.end());
    WipeString(body);
    shared->hWindow = m_hWindow;
    shared->nMessage = m_nMessage;
    m_hThread = CreateThread(nullptr, 0, &CHttpLineFetcher::ThreadMain, shared, 0, nullptr);
    if (!m_hThread) {
        SecureZeroMemory(shared->Body.data(), shared->Body.size());
        delete shared;
        return 0;
    }
    m_pShared = shared;
    return 1;
}

void CHttpLineFetcher::Cancel()
{
    if (m_pShared)
        m_pShared->bCancel = true;
}

int CHttpLineFetcher::IsDone(DWORD milliseconds)
{
    return !m_hThread || WaitForSingleObject(m_hThread, milliseconds) == WAIT_OBJECT_0 ? 1 : 0;
}

int CHttpLineFetcher::Stop(int wait)
{
    if (!m_hThread)
        return 1;
    m_pShared->bCancel = true;
    const int ended = WaitForSingleObject(m_hThread, wait ? INFINITE : kStopWaitMs) == WAIT_OBJECT_0 ? 1 : 0;
    // A worker still running keeps its half of the shared block and frees it when it ends.
    CloseHandle(m_hThread);
    m_hThread = nullptr;
    Release(m_pShared);
    m_pShared = nullptr;
    return ended;
}

void CHttpLineFetcher::Release(S_SHARED* shared)
{
    if (shared && --shared->nReferences == 0) {
        SecureZeroMemory(shared->Body.data(), shared->Body.size());
        delete shared;
    }
}

DWORD WINAPI CHttpLineFetcher::ThreadMain(void* parameter)
{
    auto* shared = static_cast<S_SHARED*>(parameter);
    Run(*shared);
    Release(shared);
    return 0;
}

void CHttpLineFetcher::Run(S_SHARED& shared)
{
    auto post = [&shared](WPARAM status, LPARAM detail) {
        const bool sent = shared.hWindow && !shared.bCancel &&
                          PostMessageA(shared.hWindow, shared.nMessage, status, detail);
        if (!sent && status == 1 && detail)
            HeapFree(GetProcessHeap(), 0, reinterpret_cast<void*>(detail));
    };

    HINTERNET session = InternetOpenA(nullptr, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    if (!session) {
        post(2, 0);
        return;
    }
    HINTERNET connection = InternetConnectA(session, shared.Host.c_str(), static_cast<INTERNET_PORT>(shared.nPort),
                                            nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 1);
    if (!connection) {
        InternetCloseHandle(session);
        post(3, 0);
        return;
    }
    DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE;
    if (shared.nSecure)
        flags |= INTERNET_FLAG_SECURE;
    HINTERNET request = HttpOpenRequestA(connection, "POST", shared.Object.c_str(), nullptr, nullptr, nullptr, flags, 1);
    if (!request) {
        const DWORD error = GetLastError();
        InternetCloseHandle(connection);
        InternetCloseHandle(session);
        post(6, static_cast<LPARAM>(error));
        return;
    }

    WPARAM status = 0;
    LPARAM detail = 0;
    // A certificate the system does not trust ends the request like any other send failure.
    const BOOL sent = HttpSendRequestA(request, kFormHeader, static_cast<DWORD>(sizeof kFormHeader - 1),
                                       shared.Body.empty() ? nullptr : shared.Body.data(),
                                       static_cast<DWORD>(shared.Body.size()));
    const DWORD sendError = sent ? 0 : GetLastError();
    SecureZeroMemory(shared.Body.data(), shared.Body.size());
    shared.Body.clear();
    if (!sent) {
        status = 4;
        detail = static_cast<LPARAM>(sendError);
    } else {
        std::string line;
        int lines = 0;
        // Hands one whole line to the window; false (status 5) past the line cap or when no copy
        // can be made. The last line, without a line end, goes the same way.
        auto postLine = [&]() {
            char* copy = ++lines > kMaxLines ? nullptr : CopyLine(line);
            if (!copy) {
                status = 5;
                return false;
            }
            post(1, reinterpret_cast<LPARAM>(copy));
            line.clear();
            return true;
        };
        char buffer[4096];
        DWORD got = 0;
        bool ended = false;
        while (!ended && !shared.bCancel) {
            // A read error is a failure, not the end: the fetch would otherwise pass for complete.
            if (!InternetReadFile(request, buffer, sizeof buffer, &got)) {
                status = 4;
                detail = static_cast<LPARAM>(GetLastError());
                break;
            }
            if (got == 0) {
                if (!line.empty())
                    postLine();
                break;
            }
            for (DWORD i = 0; i < got && !ended; ++i) {
                const char c = buffer[i];
                if (c == '\r')
                    continue;
                if (c != '\n') {
                    if (line.size() >= static_cast<size_t>(kMaxLineBytes)) {
                        status = 5;
                        ended = true;
                    } else {
                        line += c;
                    }
                    continue;
                }
                if (!postLine()) {
                    ended = true;
                    break;
                }
            }
        }
    }
    InternetCloseHandle(request);
    InternetCloseHandle(connection);
    InternetCloseHandle(session);
    post(status, detail);
}
