#pragma once
// A web request on a worker thread of its own over WinINet: the form body goes out as a POST,
// the reply comes back line by line as posted window messages. Progress messages (status,
// detail): 0 the reply was read to its end; 1 one line (a process-heap copy, zero-terminated,
// without its line end, freed by the receiver); 2 the Internet client could not start; 3 no
// connection; 4 sending failed (the WinINet error code; a certificate the system does not trust
// is such a failure); 5 a line could not be copied or the reply passed its bounds; 6 the request
// could not be opened (0, or the system error code).
//
// The worker and the fetcher share one small block (the address parts, the body, the target
// and a cancel flag), freed by whichever lets go of it last, so that stopping never frees what
// the worker still reads: a worker that does not end in time is left to end on its own.
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>

class CHttpLineFetcher {
public:
    // The most lines a reply may have and the longest line.
    static constexpr int kMaxLines = 4096;
    static constexpr int kMaxLineBytes = 8192;
    // How long Stop(0) and the destructor wait for a cancelled worker.
    static constexpr DWORD kStopWaitMs = 2000;

    CHttpLineFetcher() = default;
    ~CHttpLineFetcher();
    CHttpLineFetcher(const CHttpLineFetcher&) = delete;
    CHttpLineFetcher& operator=(const CHttpLineFetcher&) = delete;

    void SetTarget(HWND window, UINT message);
    // Starts the worker for "http(s)://host[:port]/path" with the form body: 1 when it runs; 0
    // when one already runs, the address is not of that form, or no thread could be made. The
    // caller's body is wiped in every case.
    int Start(const std::string& url, std::string& body);
    // 1 when there is no worker or it ends within the time.
    int IsDone(DWORD milliseconds);
    // Asks the worker to end without waiting: it posts nothing more.
    void Cancel();
    // Cancels the worker and waits for it (without limit when wait is set, else a bounded time);
    // 1 when it ended, 0 when it was left running.
    int Stop(int wait);

    // The address parts Start takes (exposed for tests): 1 when the address is of that form.
    static int SplitUrl(const std::string& url, std::string& host, int& port, std::string& object, int& secure);

private:
    struct S_SHARED;
    static DWORD WINAPI ThreadMain(void* parameter);
    static void Run(S_SHARED& shared);
    static void Release(S_SHARED* shared);

    HWND m_hWindow = nullptr;
    UINT m_nMessage = 0;
    HANDLE m_hThread = nullptr;
    S_SHARED* m_pShared = nullptr;
};
