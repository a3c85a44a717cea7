#pragma once
// The built program started as a user starts it, for the tests that watch it from outside: its
// standard output goes to a file (with the benchmark windows' "ui-rect" reports switched on), its
// windows are found by process, its start screen is clicked through posted mouse messages at the
// rectangles it reports, and its message boxes are read and answered. A process still running
// when the object goes is ended.
#include <filesystem>
#include <string>
#include <vector>

#include <windows.h>

namespace testing_support {

// A folder of its own, <temporary folder>/<prefix><process id> (emptied first), holding a copy of
// the built program (from the tests' own folder) and the whole sample Data folder. False with the
// reason in error.
bool WriteProgramFolder(const std::wstring& prefix, const std::wstring& program, std::filesystem::path& root,
                        std::string& error);

// One "ui-rect <name> <x> <y> <width> <height>" report, in screen coordinates.
struct S_REPORTED_RECT {
    int nX = 0;
    int nY = 0;
    int nWidth = 0;
    int nHeight = 0;
};

class CProgramProcess {
public:
    CProgramProcess() = default;
    CProgramProcess(const CProgramProcess&) = delete;
    CProgramProcess& operator=(const CProgramProcess&) = delete;
    ~CProgramProcess();

    // Starts <folder>\<program> in folder, its output into <folder>\<outputName>.
    bool Start(const std::wstring& folder, const std::wstring& program, const std::wstring& outputName);

    // The output's lines so far, without line ends.
    std::vector<std::string> Lines() const;
    // The first line at or after index from that starts with prefix, waiting up to timeoutMs for
    // it; its index, or -1 (line is then left alone).
    int WaitForLine(const std::string& prefix, size_t from, DWORD timeoutMs, std::string* line = nullptr) const;
    // The rectangle of the first "ui-rect <name> " report at or after index from, waiting for it;
    // false when none comes.
    bool WaitForRect(const std::string& name, size_t from, DWORD timeoutMs, S_REPORTED_RECT& rect,
                     int* index = nullptr) const;

    // The visible main window (not a dialog box) of the process, or null after timeoutMs.
    HWND WaitForMainWindow(DWORD timeoutMs) const;
    // A visible message box of the process, or null after timeoutMs.
    HWND WaitForMessageBox(DWORD timeoutMs) const;
    static std::wstring MessageBoxText(HWND box);

    // A left click at the centre of a reported rectangle: move, press and release posted to the
    // main window in its client coordinates.
    static void Click(HWND mainWindow, const S_REPORTED_RECT& rect);

    // True when the process ended within timeoutMs; its exit code in code.
    bool WaitForExit(DWORD timeoutMs, DWORD& code);
    bool IsRunning() const;
    DWORD GetId() const { return m_Info.dwProcessId; }
    const std::wstring& GetOutputPath() const { return m_OutputPath; }

private:
    PROCESS_INFORMATION m_Info = {};
    std::wstring m_OutputPath;
};

} // namespace testing_support
