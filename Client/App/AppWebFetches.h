#pragma once
// The application's web fetches: one current request with its result, the requests given up
// while still running (reaped by the frame tick once they end), and the two entry lists of the
// last web authentication (the dated worlds and the notice texts). Main thread only; the fetch
// itself runs on its worker and reports through the main window's message 0x8201.
#include "Client/Net/WebRequest.h"
#include "Client/Net/WebRequests.h"

#include <cstdint>
#include <string>
#include <vector>

class CAppWebFetches {
public:
    static constexpr UINT kWebFetchMessage = 0x8201;
    // The client value the web authentication names.
    static constexpr int32_t kRequestKey = 1010000;

    CAppWebFetches() = default;
    ~CAppWebFetches() { FinishAllWebFetches(); }
    CAppWebFetches(const CAppWebFetches&) = delete;
    CAppWebFetches& operator=(const CAppWebFetches&) = delete;

    void SetWindow(HWND window) { m_hWindow = window; }

    // The web authentication with the account: 1 when started, -201 without a web host or
    // request text, -202 when no request could be made, -152 when the fetch did not start, or
    // the builder's code.
    int StartWebAuthentication(const std::string& host, const std::string& path, const std::string& account,
                               const std::string& password, int secure);
    // The notice read request for every entry of the second list.
    int StartNoticeReadRequest(const std::string& host, const std::string& path, const std::string& account,
                               const std::string& password, int secure);

    // The main frame's message 0x8201: 1 when the current fetch has then ended with status 0.
    int OnWebFetchMessage(int code, LPARAM data);
    // 1 when a fetch exists and its status is 0 or 2 to 6.
    int IsWebFetchDone() const;
    // Ends the current fetch: a finished one is deleted, a running one is cancelled and parked.
    void EndWebFetch(int abort);
    void ReapWebFetches();
    void FinishAllWebFetches();

    int32_t GetResult() const { return m_nResult; }
    int32_t GetResultDetail() const { return m_nResultDetail; }
    const std::vector<S_WEB_NOTICE>& GetWorlds() const { return m_Worlds; }
    const std::vector<S_WEB_NOTICE>& GetNoticeTexts() const { return m_NoticeTexts; }
    size_t GetParkedCount() const { return m_Finished.size(); }

    // The reply lines of a finished request become the two lists (exposed for tests).
    void StoreWebAuthEntries(const std::vector<std::string>& lines);

private:
    enum ESuccessStep { STEP_STORE_ENTRIES, STEP_RESULT_ZERO };
    int StartWebFetch(ESuccessStep step);
    static void OnWebFetchEnd(int code, CWebRequest& request, void* context);

    HWND m_hWindow = nullptr;
    CWebRequest* m_pCurrent = nullptr;
    ESuccessStep m_nSuccessStep = STEP_STORE_ENTRIES;
    int32_t m_nResult = 0;
    int32_t m_nResultDetail = 0;
    std::vector<CWebRequest*> m_Finished;
    std::vector<S_WEB_NOTICE> m_Worlds;
    std::vector<S_WEB_NOTICE> m_NoticeTexts;
};
