/*
 * Runs one web request at a time and turns its end into a result, a detail and, after an
 * authentication, two entry lists. A start method checks its input, replaces the current request,
 * builds URL and body and hands them over; OnWebFetchEnd later translates the end code. SetWindow
 * has to come before a start, which passes the handle on. A replaced request that still runs is
 * parked, and ReapWebFetches must be called now and then to delete it.
 */
#include "Client/App/AppWebFetches.h"

#include <new>

int CAppWebFetches::StartWebFetch(ESuccessStep step)
{
    EndWebFetch(0);
    m_pCurrent = new (std::nothrow) CWebRequest;
    if (!m_pCurrent)
        return 0;
    // -1 in both means no outcome yet; a successful read request sets only the result and leaves
    // the detail at -1.
    m_nResult = -1;
    m_nResultDetail = -1;
    m_nSuccessStep = step;
    return m_pCurrent->Begin(m_hWindow, kWebFetchMessage, &CAppWebFetches::OnWebFetchEnd, this);
}

int CAppWebFetches::StartWebAuthentication(const std::string& host, const std::string& path,
                                           const std::string& account, const std::string& password, int secure)
{
    if (host.empty() || path.empty())
        return -201;
    // Starting precedes building, so even a failed build has already replaced the former request.
    if (!StartWebFetch(STEP_STORE_ENTRIES))
        return -202;
    std::string url, body;
    const int built = BuildWebAuthRequest(url, body, host, path, account, password, {kRequestKey}, 0, secure);
    if (built != 1) {
        EndWebFetch(1);
        return built;
    }
    // The body carries the account: Fetch wipes it.
    if (!m_pCurrent->Fetch(url, body)) {
        EndWebFetch(1);
        return -152;
    }
    return 1;
}

int CAppWebFetches::StartNoticeReadRequest(const std::string& host, const std::string& path,
                                           const std::string& account, const std::string& password, int secure)
{
    if (host.empty() || path.empty())
        return -201;
    std::vector<int32_t> numbers;
    for (const auto& notice : m_NoticeTexts)
        numbers.push_back(notice.nKey);
    if (!StartWebFetch(STEP_RESULT_ZERO))
        return -202;
    std::string url, body;
    const int built = BuildReadRequest(url, body, host, path, account, password, numbers, secure);
    if (built != 1) {
        EndWebFetch(1);
        return built;
    }
    if (!m_pCurrent->Fetch(url, body)) {
        EndWebFetch(1);
        return -152;
    }
    return 1;
}

void CAppWebFetches::OnWebFetchEnd(int code, CWebRequest& request, void* context)
{
    auto& self = *static_cast<CAppWebFetches*>(context);
    switch (code) {
    case 0:
        if (self.m_nSuccessStep == STEP_STORE_ENTRIES)
            self.StoreWebAuthEntries(request.GetLines());
        else
            self.m_nResult = 0;
        break;
    case 4:
        self.m_nResult = -150;
        self.m_nResultDetail = static_cast<int32_t>(request.GetDetail());
        break;
    case 6:
        self.m_nResult = -153;
        self.m_nResultDetail = static_cast<int32_t>(request.GetDetail());
        break;
    // Any other code becomes the detail itself: code 3 gives result -152 and detail 3.
    default:
        self.m_nResult = -152;
        self.m_nResultDetail = code;
        break;
    }
}

int CAppWebFetches::OnWebFetchMessage(int code, LPARAM data)
{
    if (!m_pCurrent) {
        // A line of a request that is no longer current is still the receiver's to free.
        if (code == 1 && data)
            HeapFree(GetProcessHeap(), 0, reinterpret_cast<void*>(data));
        return 0;
    }
    m_pCurrent->OnProgress(code, data);
    // The request is used again after OnProgress, so nothing run by that call may end or replace
    // it; OnWebFetchEnd only stores results.
    return m_pCurrent->GetState() == 0 ? 1 : 0;
}

int CAppWebFetches::IsWebFetchDone() const
{
    if (!m_pCurrent)
        return 0;
    const int state = m_pCurrent->GetState();
    return state == 0 || (state >= 2 && state <= 6) ? 1 : 0;
}

void CAppWebFetches::EndWebFetch(int abort)
{
    if (!m_pCurrent)
        return;
    // The abort value reaches only a request that is done. Otherwise m_Finished takes over
    // ownership until the request is reaped.
    if (m_pCurrent->IsDone()) {
        m_pCurrent->Stop(abort);
        delete m_pCurrent;
    } else {
        m_pCurrent->Cancel();
        m_Finished.push_back(m_pCurrent);
    }
    m_pCurrent = nullptr;
}

void CAppWebFetches::ReapWebFetches()
{
    for (auto it = m_Finished.begin(); it != m_Finished.end();) {
        if ((*it)->IsDone()) {
            (*it)->Stop(0);
            delete *it;
            // erase returns the next element, so the iterator advances by hand only when nothing
            // was removed.
            it = m_Finished.erase(it);
        } else {
            ++it;
        }
    }
}

void CAppWebFetches::FinishAllWebFetches()
{
    // A current request that still runs is parked by this call and so is stopped and deleted in
    // the loop below.
    EndWebFetch(1);
    // Each waits a bounded time; a worker that does not end keeps only what it co-owns.
    for (CWebRequest* request : m_Finished) {
        request->Stop(0);
        delete request;
    }
    m_Finished.clear();
}

void CAppWebFetches::StoreWebAuthEntries(const std::vector<std::string>& lines)
{
    std::vector<S_WEB_NOTICE> worlds, texts;
    int32_t detail = m_nResultDetail;
    m_nResult = ParseWebAuthReply(lines, worlds, texts, 0, detail);
    m_nResultDetail = detail;
    // Whatever the reply, the lists are what it gave: a failed one leaves them empty.
    m_Worlds.swap(worlds);
    // The swap replaces the former entries instead of adding to them.
    m_NoticeTexts.swap(texts);
}
