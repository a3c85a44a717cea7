/*
 * Runs a built program as a child process for tests and watches it from outside. Start sends the
 * child's output to a file and keeps the process handles; the waiting methods then poll, rereading
 * that file or enumerating top-level windows every 100 ms until a match or the timeout. Rectangles
 * parsed from the output feed Click, which posts mouse messages to the child's window. The
 * destructor ends a child that is still running.
 */
#include "Support/ProgramProcess.h"

#include <cwchar>
#include <sstream>

#include "Shared/AppStart/ProgramFolder.h"
#include "tools/DataBuilder/SampleData.h"

namespace testing_support {

bool WriteProgramFolder(const std::wstring& prefix, const std::wstring& program, std::filesystem::path& root,
                        std::string& error)
{
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    root = std::filesystem::path(temp) / (prefix + std::to_wstring(GetCurrentProcessId()));
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    if (!tools::BuildSampleData(root.string(), error))
        return false;
    std::wstring bin;
    GetProgramFolder(bin);
    // The copy comes after the sample data because CopyFileW creates no folders, and nothing else
    // here makes root.
    if (!CopyFileW((bin + program).c_str(), (root / program).c_str(), FALSE)) {
        error = "the built program is not beside the tests";
        return false;
    }
    return true;
}

namespace {

struct S_WINDOW_SEARCH {
    DWORD nProcessId;
    bool bDialog;
    HWND hFound;
};

// Returning TRUE moves EnumWindows on to the next window; FALSE stops it at the first match, which
// is left in hFound.
BOOL CALLBACK FindProcessWindow(HWND wnd, LPARAM lp)
{
    auto* search = reinterpret_cast<S_WINDOW_SEARCH*>(lp);
    DWORD pid = 0;
    GetWindowThreadProcessId(wnd, &pid);
    if (pid != search->nProcessId || !IsWindowVisible(wnd))
        return TRUE;
    wchar_t className[64] = {};
    GetClassNameW(wnd, className, 64);
    // #32770 is the system's window class for dialog boxes, message boxes included, so it
    // separates them from the main window.
    const bool dialog = std::wstring(className) == L"#32770";
    if (dialog != search->bDialog)
        return TRUE;
    search->hFound = wnd;
    return FALSE;
}

HWND WaitForWindow(DWORD pid, bool dialog, DWORD timeoutMs)
{
    const DWORD start = GetTickCount();
    for (;;) {
        S_WINDOW_SEARCH search = {pid, dialog, nullptr};
        EnumWindows(FindProcessWindow, reinterpret_cast<LPARAM>(&search));
        if (search.hFound)
            return search.hFound;
        // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
        // is 32 ms. Checking after the search means a timeout of 0 still looks once.
        if (GetTickCount() - start >= timeoutMs)
            return nullptr;
        Sleep(100);
    }
}

} // namespace

CProgramProcess::~CProgramProcess()
{
    if (m_Info.hProcess) {
        if (IsRunning()) {
            TerminateProcess(m_Info.hProcess, 99);
            // TerminateProcess only begins the ending, so this waits for the process to be really
            // gone before its handles are closed.
            WaitForSingleObject(m_Info.hProcess, 10000);
        }
        CloseHandle(m_Info.hProcess);
        CloseHandle(m_Info.hThread);
    }
}

bool CProgramProcess::Start(const std::wstring& folder, const std::wstring& program, const std::wstring& outputName)
{
    m_OutputPath = folder + L"\\" + outputName;
    // The TRUE makes the file handle inheritable; without it the child could not write through the
    // handle passed in startup.
    SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
    HANDLE output = CreateFileW(m_OutputPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (output == INVALID_HANDLE_VALUE)
        return false;

    // This process's environment with the windows' reports switched on.
    std::wstring environment;
    // The block is a run of null-terminated strings closed by an empty one. An inherited setting
    // of the variable (22 characters with its equals sign) is dropped, so the child gets just the
    // value added below.
    if (wchar_t* block = GetEnvironmentStringsW()) {
        for (const wchar_t* p = block; *p; p += wcslen(p) + 1)
            if (wcsncmp(p, L"CALYXO_PRINT_UI_RECTS=", 22) != 0)
                environment.append(p).push_back(L'\0');
        FreeEnvironmentStringsW(block);
    }
    environment.append(L"CALYXO_PRINT_UI_RECTS=1").push_back(L'\0');
    environment.push_back(L'\0');

    std::wstring command = L"\"" + folder + L"\\" + program + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = output;
    startup.hStdError = output;
    // CreateProcessW may write into the command line, so it gets a mutable buffer. The Unicode
    // flag must match the wide environment block.
    const BOOL started = CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT,
                                        &environment[0], folder.c_str(), &startup, &m_Info);
    // The child holds its own inherited handle, so the parent's copy can go whether or not the
    // start succeeded.
    CloseHandle(output);
    return started != 0;
}

std::vector<std::string> CProgramProcess::Lines() const
{
    std::vector<std::string> lines;
    // Write sharing is required here: the running child still has the file open for writing, and
    // the open would fail without it.
    HANDLE file = CreateFileW(m_OutputPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return lines;
    std::string text;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof(buffer), &got, nullptr) && got > 0)
        text.append(buffer, got);
    CloseHandle(file);
    // Only whole lines: the last one may still be being written.
    size_t start = 0;
    // For example, "a\r\nb\nc" gives "a" and "b"; "c" appears in a later call, once its line end
    // is written.
    for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

int CProgramProcess::WaitForLine(const std::string& prefix, size_t from, DWORD timeoutMs, std::string* line) const
{
    const DWORD start = GetTickCount();
    for (;;) {
        // The file is reread from its beginning each time, so indexes count from its first line,
        // and a caller can pass a returned index plus one to look for the next match.
        const std::vector<std::string> lines = Lines();
        for (size_t i = from; i < lines.size(); ++i) {
            if (lines[i].compare(0, prefix.size(), prefix) == 0) {
                if (line)
                    *line = lines[i];
                return static_cast<int>(i);
            }
        }
        if (GetTickCount() - start >= timeoutMs)
            return -1;
        Sleep(100);
    }
}

bool CProgramProcess::WaitForRect(const std::string& name, size_t from, DWORD timeoutMs, S_REPORTED_RECT& rect,
                                  int* index) const
{
    std::string line;
    const int at = WaitForLine("ui-rect " + name + " ", from, timeoutMs, &line);
    if (at < 0)
        return false;
    // The 9 is "ui-rect " (8) plus the space after the name: for "start", reading begins at 14, so
    // "ui-rect start 10 20 100 40" leaves "10 20 100 40".
    std::istringstream fields(line.substr(9 + name.size()));
    if (!(fields >> rect.nX >> rect.nY >> rect.nWidth >> rect.nHeight))
        return false;
    if (index)
        *index = at;
    return true;
}

HWND CProgramProcess::WaitForMainWindow(DWORD timeoutMs) const
{
    return WaitForWindow(m_Info.dwProcessId, false, timeoutMs);
}

HWND CProgramProcess::WaitForMessageBox(DWORD timeoutMs) const
{
    return WaitForWindow(m_Info.dwProcessId, true, timeoutMs);
}

std::wstring CProgramProcess::MessageBoxText(HWND box)
{
    // The message box's text is the static control with id 0xFFFF.
    wchar_t text[256] = {};
    GetDlgItemTextW(box, 0xFFFF, text, 256);
    return text;
}

void CProgramProcess::Click(HWND mainWindow, const S_REPORTED_RECT& rect)
{
    // A rectangle at 10, 20 sized 100 x 40 gives the screen point 60, 40, which is then converted
    // because mouse messages carry client coordinates.
    POINT at = {rect.nX + rect.nWidth / 2, rect.nY + rect.nHeight / 2};
    ScreenToClient(mainWindow, &at);
    const LPARAM where = MAKELPARAM(at.x, at.y);
    // Paced a little, so that the hover of the move is seen before the press.
    PostMessageW(mainWindow, WM_MOUSEMOVE, 0, where);
    Sleep(150);
    PostMessageW(mainWindow, WM_LBUTTONDOWN, MK_LBUTTON, where);
    Sleep(150);
    PostMessageW(mainWindow, WM_LBUTTONUP, 0, where);
}

bool CProgramProcess::WaitForExit(DWORD timeoutMs, DWORD& code)
{
    if (!m_Info.hProcess || WaitForSingleObject(m_Info.hProcess, timeoutMs) != WAIT_OBJECT_0)
        return false;
    code = 0;
    GetExitCodeProcess(m_Info.hProcess, &code);
    return true;
}

bool CProgramProcess::IsRunning() const
{
    // A zero wait that times out means the process handle is not signalled yet, so the process has
    // not ended.
    return m_Info.hProcess && WaitForSingleObject(m_Info.hProcess, 0) == WAIT_TIMEOUT;
}

} // namespace testing_support
