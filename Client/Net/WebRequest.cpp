/*
 * Keeps one web request's state, copies the fetcher's reply lines as progress messages arrive and
 * hands every other status, except the stored-only one, to the callback given at Begin.
 */
#include "Client/Net/WebRequest.h"

#include <cstring>

int CWebRequest::Begin(HWND window, UINT message, Callback callback, void* context)
{
    m_nState = -1;
    m_nDetail = 0;
    m_Fetcher.SetTarget(window, message);
    m_Lines.clear();
    m_pfnCallback = callback;
    m_pContext = context;
    return 1;
}

void CWebRequest::OnProgress(int status, LPARAM detail)
{
    if (status == 1) {
        auto* line = reinterpret_cast<char*>(detail);
        if (!line)
            return;
        // Lines past kMaxLines are dropped yet still freed below, since the message hands over its
        // heap copy.
        if (m_Lines.size() < static_cast<size_t>(CHttpLineFetcher::kMaxLines))
            m_Lines.emplace_back(line, strnlen(line, CHttpLineFetcher::kMaxLineBytes));
        HeapFree(GetProcessHeap(), 0, line);
        return;
    }
    m_nState = status;
    m_nDetail = detail;
    // Status 7 only records where the fetch stands; it does not end the request.
    if (status == kStatusStoredOnly)
        return;
    if (m_pfnCallback)
        m_pfnCallback(status, *this, m_pContext);
}
