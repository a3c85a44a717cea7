#pragma once
// The web request the application holds while one runs: the line fetcher, the reply lines
// received so far, and the completion callback that runs when the final status arrives.
#include "Client/Net/HttpLineFetcher.h"

#include <string>
#include <vector>

class CWebRequest {
public:
    using Callback = void (*)(int status, CWebRequest& request, void* context);

    // State -1, the fetcher's target set, the lines emptied, the callback stored; 1.
    int Begin(HWND window, UINT message, Callback callback, void* context);
    // Starts the fetch; the body is wiped in every case.
    int Fetch(const std::string& url, std::string& body) { return m_Fetcher.Start(url, body); }
    int IsDone() { return m_Fetcher.IsDone(0); }
    int Stop(int wait) { return m_Fetcher.Stop(wait); }
    void Cancel() { m_Fetcher.Cancel(); }

    // A status that becomes the state and detail without ending the request.
    static constexpr int kStatusStoredOnly = 7;

    // A progress message: status 1 takes the line (and frees its copy) up to the fetcher's
    // bounds; any other status becomes the state and detail, and for every status but 7 the
    // callback runs.
    void OnProgress(int status, LPARAM detail);

    // -1 while running, then the final status.
    int GetState() const { return m_nState; }
    LPARAM GetDetail() const { return m_nDetail; }
    const std::vector<std::string>& GetLines() const { return m_Lines; }

private:
    int m_nState = -1;
    LPARAM m_nDetail = 0;
    CHttpLineFetcher m_Fetcher;
    std::vector<std::string> m_Lines;
    Callback m_pfnCallback = nullptr;
    void* m_pContext = nullptr;
};
