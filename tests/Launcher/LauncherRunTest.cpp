// The built launcher under Wine, run from a copy of its folder whose name holds a space and
// characters outside the ANSI code page: its skinned window, hover buttons, start button,
// single instance, failure boxes, ways to end and dragging. The pointer is moved and clicked
// with xdotool on the shared display; places are asked of the windows, never guessed.
#include <string>
#include <vector>

#include <windows.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include "Launcher/LauncherIds.h"
#include "Shared/AppStart/ProgramFolder.h"
#include "tools/DataWriters/Models/BmpWriter.h"

namespace CALYXO_TEST_FILE {

namespace {

// Drives the built launcher as a separate process and judges it from outside, by its windows,
// screen pixels, message boxes and exit. The LauncherRun fixture copies the programs into a folder
// of its own, starts launchers from there and keeps their process handles for waiting and for
// TearDown. Windows are found by process id and class, the pointer and keys go through xdotool,
// and captured pixels are compared with bitmaps read from the skin DLL. Since other processes
// answer in their own time, the tests poll with a limit or sleep before they look. BinFolder is
// where the originals are.
std::wstring BinFolder()
{
    std::wstring bin;
    GetProgramFolder(bin);
    return bin;
}

// Runs xdotool with the given arguments and returns its exit code, or -1 when it could not be
// started. Drive Z: is Wine's usual view of the Unix root. The wait ends after ten seconds, and a
// program still running then gives 259 (STILL_ACTIVE), which is not a success either.
int RunUnixProgram(const std::wstring& args)
{
    const std::wstring path = L"Z:\\usr\\bin\\xdotool";
    // CreateProcessW may write into the command line, so it must be a modifiable string and not a
    // literal.
    std::wstring cmd = L"\"" + path + L"\" " + args;
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(path.c_str(), &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return -1;
    WaitForSingleObject(pi.hProcess, 10000);
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return static_cast<int>(code);
}

void MovePointer(POINT p)
{
    RunUnixProgram(L"mousemove " + std::to_wstring(p.x) + L" " + std::to_wstring(p.y));
    // Time for the launcher to receive the move and repaint before a test samples the screen.
    Sleep(250);
}

// Screen pixels of a rectangle, top row first, as 0xRRGGBB.
std::vector<uint32_t> CaptureScreen(const RECT& rc)
{
    const int w = rc.right - rc.left;
    const int h = rc.bottom - rc.top;
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = w;
    // A negative height makes the rows run from the top down, so pixel (x, y) is at y * w + x.
    // Rows of 32-bit pixels need no padding.
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(mem, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(mem, dib);
    BitBlt(mem, 0, 0, w, h, screen, rc.left, rc.top, SRCCOPY);
    // GDI may hold drawing back in a batch; the bits can be read directly only once it is flushed.
    GdiFlush();
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<const uint32_t*>(bits)[i] & 0xFFFFFF;
    // A bitmap still selected into a device context cannot be deleted, so the old one goes back
    // first.
    SelectObject(mem, old);
    DeleteObject(dib);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    return pixels;
}

// A bitmap of a module as 0xRRGGBB pixels, top row first.
struct S_IMAGE {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    // There is no range check, so the size has to be asserted before this is called; an image that
    // failed to load has no pixels at all.
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Converts whatever depth the bitmap has to 32 bits, with the unused top byte cleared so that
// values compare directly with CaptureScreen's. A missing bitmap gives a 0 by 0 image, which a
// check of the width catches.
S_IMAGE LoadModuleBitmap(HMODULE module, UINT id)
{
    S_IMAGE image;
    HBITMAP bitmap = LoadBitmapW(module, MAKEINTRESOURCEW(id));
    if (!bitmap)
        return image;
    BITMAP bm = {};
    GetObjectW(bitmap, sizeof(bm), &bm);
    image.width = bm.bmWidth;
    image.height = bm.bmHeight;
    image.pixels.resize(static_cast<size_t>(bm.bmWidth) * bm.bmHeight);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = bm.bmWidth;
    info.bmiHeader.biHeight = -bm.bmHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    HDC dc = GetDC(nullptr);
    GetDIBits(dc, bitmap, 0, bm.bmHeight, image.pixels.data(), &info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, dc);
    for (uint32_t& p : image.pixels)
        p &= 0xFFFFFF;
    DeleteObject(bitmap);
    return image;
}

// Allows each channel to differ by up to 3, for small changes on the way to the screen: 0x102030
// matches 0x132030 but not 0x142030.
bool CloseColours(uint32_t a, uint32_t b)
{
    for (int shift : {0, 8, 16}) {
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (d > 3 || d < -3)
            return false;
    }
    return true;
}

// Carries the search through the LPARAM of EnumWindows: pid and className go in, and found stays
// null unless a window matches.
struct S_FIND {
    DWORD pid;
    const wchar_t* className;
    HWND found;
};

// Hidden windows are passed over, so a window that is found is already shown. Returning FALSE
// stops the enumeration at the first match.
BOOL CALLBACK FindProcessWindow(HWND wnd, LPARAM lp)
{
    auto* find = reinterpret_cast<S_FIND*>(lp);
    DWORD pid = 0;
    GetWindowThreadProcessId(wnd, &pid);
    wchar_t cls[128] = {};
    GetClassNameW(wnd, cls, 128);
    if (pid == find->pid && IsWindowVisible(wnd) && std::wstring(cls) == find->className) {
        find->found = wnd;
        return FALSE;
    }
    return TRUE;
}

// Looks at least once, even with a timeout of 0, and returns null when time runs out. The unsigned
// difference of tick counts stays right when the counter wraps.
HWND WaitForWindow(DWORD pid, const wchar_t* className, DWORD timeoutMs)
{
    const DWORD start = GetTickCount();
    do {
        S_FIND find = {pid, className, nullptr};
        EnumWindows(FindProcessWindow, reinterpret_cast<LPARAM>(&find));
        if (find.found)
            return find.found;
        Sleep(100);
    } while (GetTickCount() - start < timeoutMs);
    return nullptr;
}

BOOL CALLBACK FindChildById(HWND wnd, LPARAM lp)
{
    auto* find = reinterpret_cast<std::pair<int, HWND>*>(lp);
    // EnumChildWindows walks through all descendants, so the id alone could match some other
    // control; the owner-draw style narrows it to the launcher's buttons.
    if (GetDlgCtrlID(wnd) == find->first && (GetWindowLongPtrW(wnd, GWL_STYLE) & BS_TYPEMASK) == BS_OWNERDRAW) {
        find->second = wnd;
        return FALSE;
    }
    return TRUE;
}

HWND FindButton(HWND frame, int id)
{
    std::pair<int, HWND> find(id, nullptr);
    EnumChildWindows(frame, FindChildById, reinterpret_cast<LPARAM>(&find));
    return find.second;
}

RECT WindowRect(HWND wnd)
{
    RECT rc = {};
    GetWindowRect(wnd, &rc);
    return rc;
}

POINT Centre(const RECT& rc)
{
    return {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

// Each test works in its own copy of the program folder, so it may delete or replace files there
// without touching the build. StartLauncher returns an index into m_Processes, which the other
// helpers take to say which launcher they mean.
class LauncherRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Bin = BinFolder();
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        m_Folder = std::wstring(temp) + L"Tessaly run \x30C6\x30B9\x30C8 " + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(m_Folder.c_str(), nullptr);
        // The stub takes the name of the main program, so the launcher starts it in place of the
        // real one. The chain stops at the first copy that fails, and tests assert m_bReady.
        m_bReady = Copy(L"Tessaly.exe", L"Tessaly.exe") && Copy(L"Tessaly.dll", L"Tessaly.dll") &&
                   Copy(L"LauncherStub.exe", L"Calyxo.bin");
        m_hSkin = LoadLibraryExW((m_Bin + L"Tessaly.dll").c_str(), nullptr, 0);
        // Loaded as data only: its strings can be read, but none of its code runs.
        m_hStrings = LoadLibraryExW((m_Bin + L"Tessaly.exe").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    }
    void TearDown() override
    {
        for (PROCESS_INFORMATION& pi : m_Processes) {
            if (WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT)
                TerminateProcess(pi.hProcess, 99);
            // TerminateProcess returns before the process is gone, and files of a running program
            // cannot be deleted, so its end is awaited first.
            WaitForSingleObject(pi.hProcess, 5000);
            CloseHandle(pi.hProcess);
            CloseHandle(pi.hThread);
        }
        if (m_hSkin)
            FreeLibrary(m_hSkin);
        if (m_hStrings)
            FreeLibrary(m_hStrings);
        // RemoveDirectoryW removes only an empty folder, so a file that a new test leaves here has
        // to be added to this list.
        for (const wchar_t* name : {L"Tessaly.exe", L"Tessaly.dll", L"Calyxo.bin", L"stub-run.txt"})
            DeleteFileW((m_Folder + L"\\" + name).c_str());
        RemoveDirectoryW((m_Folder + L"\\Data").c_str());
        RemoveDirectoryW(m_Folder.c_str());
    }
    bool Copy(const wchar_t* from, const wchar_t* to)
    {
        // FALSE lets the copy overwrite, which is how a test swaps the stub for the real program.
        return CopyFileW((m_Bin + from).c_str(), (m_Folder + L"\\" + to).c_str(), FALSE) != 0;
    }
    // Starts the launcher copy; the index of its process.
    size_t StartLauncher()
    {
        // The folder's name holds spaces, so the path must be quoted to be taken as one argument.
        std::wstring cmd = L"\"" + m_Folder + L"\\Tessaly.exe\"";
        STARTUPINFOW si = {};
        si.cb = sizeof(si);
        PROCESS_INFORMATION pi = {};
        EXPECT_TRUE(CreateProcessW(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, m_Folder.c_str(), &si, &pi));
        m_Processes.push_back(pi);
        return m_Processes.size() - 1;
    }
    HWND WaitForFrame(size_t n) { return WaitForWindow(m_Processes[n].dwProcessId, launcher::kFrameClassName, 20000); }
    // With 0 ms this only asks whether the process has ended by now.
    bool Ends(size_t n, DWORD ms) { return WaitForSingleObject(m_Processes[n].hProcess, ms) == WAIT_OBJECT_0; }
    // Read from the launcher's own resources, so the tests compare a message by its id and do not
    // repeat the text.
    std::wstring LauncherString(UINT id)
    {
        wchar_t text[512] = {};
        LoadStringW(m_hStrings, id, text, 512);
        return text;
    }
    // The text of the launcher's message box, which is then closed with OK.
    std::wstring TakeMessageBox(size_t n)
    {
        // #32770 is the window class of dialogs and message boxes. EnumWindows sees top-level
        // windows only, so a dialog that is a child of the frame is not mistaken for the box.
        HWND box = WaitForWindow(m_Processes[n].dwProcessId, L"#32770", 20000);
        if (!box)
            return L"(no message box)";
        wchar_t text[512] = {};
        // The text must be fetched before OK is posted, as the box and its controls then go away.
        GetDlgItemTextW(box, 0xFFFF, text, 512);
        PostMessageW(box, WM_COMMAND, IDOK, 0);
        return text;
    }
    // Returns an empty string while the file does not exist yet, so a caller can simply poll until
    // there is something.
    std::string ReadStubRun()
    {
        HANDLE f = CreateFileW((m_Folder + L"\\stub-run.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                               OPEN_EXISTING, 0, nullptr);
        if (f == INVALID_HANDLE_VALUE)
            return {};
        char buf[8192] = {};
        DWORD n = 0;
        ReadFile(f, buf, sizeof(buf) - 1, &n, nullptr);
        CloseHandle(f);
        return std::string(buf, n);
    }
    std::string Utf8(const std::wstring& s)
    {
        // A length of -1 makes the count include the terminating null: "ab" gives n = 3, and the
        // resize below cuts the string back to 2.
        const int n = WideCharToMultiByte(CP_UTF8, 0, s.c_str(), -1, nullptr, 0, nullptr, nullptr);
        std::string out(static_cast<size_t>(n), '\0');
        WideCharToMultiByte(CP_UTF8, 0, s.c_str(), -1, &out[0], n, nullptr, nullptr);
        out.resize(static_cast<size_t>(n) - 1);
        return out;
    }

    std::wstring m_Bin;
    std::wstring m_Folder;
    bool m_bReady = false;
    HMODULE m_hSkin = nullptr;
    HMODULE m_hStrings = nullptr;
    std::vector<PROCESS_INFORMATION> m_Processes;
};

} // namespace

TEST_F(LauncherRun, ShowsTheSkinLightsStartUnderThePointerAndItsClickStartsTheProgramAndEnds)
{
    ASSERT_TRUE(m_bReady) << "Tessaly.exe, Tessaly.dll and LauncherStub.exe must be built beside the tests";
    ASSERT_EQ(RunUnixProgram(L"version"), 0) << "xdotool could not be run";
    const S_IMAGE background = LoadModuleBitmap(m_hSkin, launcher::IDB_BACKGROUND);
    ASSERT_EQ(background.width, 440);
    ASSERT_EQ(background.height, 480);

    const size_t n = StartLauncher();
    HWND frame = WaitForFrame(n);
    ASSERT_NE(frame, nullptr) << "no launcher window appeared";
    // The pointer is parked in the corner of the screen so that no button is lit in the capture.
    MovePointer({2, 2});
    Sleep(500);

    // The borderless frame is exactly the background's size.
    const RECT rc = WindowRect(frame);
    EXPECT_EQ(rc.right - rc.left, 440);
    EXPECT_EQ(rc.bottom - rc.top, 480);
    const std::vector<uint32_t> shot = CaptureScreen(rc);
    const std::wstring artefact = m_Bin + L"launcher-window.bmp";
    // Saved before any pixel is compared, so the picture is there to look at when a comparison
    // fails.
    ASSERT_TRUE(bmp::SaveBmp24(artefact, 440, 480, shot));
    std::printf("launcher window saved as %ls\n", artefact.c_str());
    auto at = [&](int x, int y) { return shot[static_cast<size_t>(y) * 440 + x]; };

    for (POINT p : {POINT{20, 20}, POINT{220, 100}, POINT{50, 240}, POINT{400, 450}, POINT{7, 7}})
        EXPECT_TRUE(CloseColours(at(p.x, p.y), background.At(p.x, p.y))) << "background at " << p.x << "," << p.y;

    struct S_BUTTON {
        int id;
        POINT pos;
        UINT normal, hover;
    };
    const S_BUTTON buttons[] = {
        {1001, launcher::kStartButtonPos, launcher::IDB_START_NORMAL, launcher::IDB_START_HOVER},
        {1007, launcher::kSiteButtonPos, launcher::IDB_SITE_NORMAL, launcher::IDB_SITE_HOVER},
        {IDCANCEL, launcher::kExitButtonPos, launcher::IDB_EXIT_NORMAL, launcher::IDB_EXIT_HOVER},
    };
    for (const S_BUTTON& b : buttons) {
        const S_IMAGE normal = LoadModuleBitmap(m_hSkin, b.normal);
        ASSERT_EQ(normal.width, 228);
        ASSERT_EQ(normal.height, 30);
        HWND button = FindButton(frame, b.id);
        ASSERT_NE(button, nullptr);
        RECT br = WindowRect(button);
        EXPECT_EQ(br.left - rc.left, b.pos.x);
        EXPECT_EQ(br.top - rc.top, b.pos.y);
        EXPECT_EQ(br.right - br.left, 228);
        // The point (220, 25) lies in the strips that ignore the pointer; they must be drawn all
        // the same.
        for (POINT p : {POINT{108, 10}, POINT{3, 3}, POINT{220, 25}})
            EXPECT_TRUE(CloseColours(at(b.pos.x + p.x, b.pos.y + p.y), normal.At(p.x, p.y)))
                << "button " << b.id << " at " << p.x << "," << p.y;
    }

    // Hover: the pointer on the start face lights it; on its right or bottom strip it does not.
    const S_IMAGE startNormal = LoadModuleBitmap(m_hSkin, launcher::IDB_START_NORMAL);
    const S_IMAGE startHover = LoadModuleBitmap(m_hSkin, launcher::IDB_START_HOVER);
    // If both faces had the same colour at this pixel, the hover checks below would pass whatever
    // the button did.
    ASSERT_FALSE(CloseColours(startNormal.At(30, 10), startHover.At(30, 10)));
    HWND start = FindButton(frame, 1001);
    const RECT sr = WindowRect(start);
    auto startPixel = [&]() { return CaptureScreen({sr.left + 30, sr.top + 10, sr.left + 31, sr.top + 11})[0]; };
    MovePointer({sr.left + 100, sr.top + 10});
    EXPECT_TRUE(CloseColours(startPixel(), startHover.At(30, 10))) << "the start button did not light up";
    MovePointer({rc.left + 30, rc.top + 240});
    EXPECT_TRUE(CloseColours(startPixel(), startNormal.At(30, 10))) << "the start button stayed lit";
    // Column 228 - 5 = 223 is beyond the active 217, and the next move goes to row 30 - 4 = 26,
    // beyond the active 21.
    MovePointer({sr.right - 5, sr.top + 8});
    EXPECT_TRUE(CloseColours(startPixel(), startNormal.At(30, 10))) << "the right strip lit the button";
    MovePointer({sr.left + 100, sr.bottom - 4});
    EXPECT_TRUE(CloseColours(startPixel(), startNormal.At(30, 10))) << "the bottom strip lit the button";

    // A click at the centre of the button's rectangle starts the program and ends the launcher.
    const POINT c = Centre(sr);
    // The centre is at (114, 15) of the button, inside its active area. Move and click go in one
    // xdotool call.
    RunUnixProgram(L"mousemove " + std::to_wstring(c.x) + L" " + std::to_wstring(c.y) + L" click 1");
    EXPECT_TRUE(Ends(n, 15000)) << "the launcher did not end after starting the program";
    std::string run;
    // The launcher may end before the program it started has written its record, so the file is
    // polled for up to 5 seconds.
    for (int i = 0; i < 50 && run.empty(); ++i) {
        Sleep(100);
        run = ReadStubRun();
    }
    // First line: the program's quoted path and a space, so no arguments. Second line: the
    // launcher's folder. The Japanese part of the name must come through both unharmed.
    EXPECT_EQ(run, "\"" + Utf8(m_Folder) + "\\Calyxo.bin\" \n" + Utf8(m_Folder) + "\n");
}

TEST_F(LauncherRun, TheRealProgramStartsAndTakesItsSingleInstanceMutex)
{
    ASSERT_TRUE(m_bReady);
    // Puts the built main program over the stub that SetUp placed under this name.
    ASSERT_TRUE(Copy(L"Calyxo.bin", L"Calyxo.bin"));
    CreateDirectoryW((m_Folder + L"\\Data").c_str(), nullptr);
    const size_t n = StartLauncher();
    HWND frame = WaitForFrame(n);
    ASSERT_NE(frame, nullptr);
    PostMessageW(frame, WM_COMMAND, launcher::ID_START_GAME, 0);
    EXPECT_TRUE(Ends(n, 15000));

    HANDLE mutex = nullptr;
    // The program needs time to get as far as its mutex: up to 300 * 100 ms, 30 seconds.
    // OpenMutexA only succeeds on a mutex that exists, so the test never creates it by asking.
    for (int i = 0; i < 300 && !mutex; ++i) {
        mutex = OpenMutexA(SYNCHRONIZE, FALSE, "Sorvanti Dizizo Benchmark Game Mutex");
        if (!mutex)
            Sleep(100);
    }
    EXPECT_NE(mutex, nullptr) << "the main program's mutex did not appear";
    if (mutex)
        CloseHandle(mutex);

    // The started program is a child of the launcher: end it by its id.
    DWORD child = 0;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    // A process keeps its parent's id after the parent has ended. The fixture still holds the
    // launcher's handle, so that id cannot have been given to another process meanwhile.
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
        if (entry.th32ParentProcessID == m_Processes[n].dwProcessId && _wcsicmp(entry.szExeFile, L"Calyxo.bin") == 0)
            child = entry.th32ProcessID;
    CloseHandle(snapshot);
    ASSERT_NE(child, 0u) << "no Calyxo.bin started by the launcher";
    HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, child);
    ASSERT_NE(process, nullptr);
    TerminateProcess(process, 0);
    // The program's file can be deleted by TearDown only after the process has really ended.
    WaitForSingleObject(process, 15000);
    CloseHandle(process);
}

TEST_F(LauncherRun, ASecondLauncherEndsAtOnceAndBringsTheFirstForward)
{
    ASSERT_TRUE(m_bReady);
    const size_t first = StartLauncher();
    HWND frame = WaitForFrame(first);
    ASSERT_NE(frame, nullptr);
    // Starting from a minimised frame makes the second launcher restore the window as well as
    // bring it to the front.
    ShowWindow(frame, SW_MINIMIZE);
    // The window belongs to another process, so its new state is polled for, up to 5 seconds.
    for (int i = 0; i < 50 && !IsIconic(frame); ++i)
        Sleep(100);
    ASSERT_TRUE(IsIconic(frame));

    const size_t second = StartLauncher();
    EXPECT_TRUE(Ends(second, 15000)) << "the second launcher kept running";
    bool forward = false;
    for (int i = 0; i < 50 && !forward; ++i) {
        forward = !IsIconic(frame) && GetForegroundWindow() == frame;
        Sleep(100);
    }
    EXPECT_TRUE(forward) << "the first launcher was not restored and brought forward";
    EXPECT_FALSE(Ends(first, 0));
}

TEST_F(LauncherRun, FailuresShowTheLaunchersMessages)
{
    ASSERT_TRUE(m_bReady);
    // Without the skin: 10001, then the launcher ends.
    DeleteFileW((m_Folder + L"\\Tessaly.dll").c_str());
    size_t n = StartLauncher();
    EXPECT_EQ(TakeMessageBox(n), LauncherString(launcher::IDS_INIT_FAILED));
    EXPECT_TRUE(Ends(n, 15000));
    // The skin is put back so that the next launcher gets as far as its window.
    ASSERT_TRUE(Copy(L"Tessaly.dll", L"Tessaly.dll"));

    // Without the main program: 10018, and the launcher stays.
    DeleteFileW((m_Folder + L"\\Calyxo.bin").c_str());
    n = StartLauncher();
    HWND frame = WaitForFrame(n);
    ASSERT_NE(frame, nullptr);
    // Posted, not sent: SendMessage would not return while the message box is open, and the test
    // has to close that box itself.
    PostMessageW(frame, WM_COMMAND, launcher::ID_START_GAME, 0);
    EXPECT_EQ(TakeMessageBox(n), LauncherString(launcher::IDS_NOT_INSTALLED));
    EXPECT_FALSE(Ends(n, 1000));

    // With a main program that cannot start: 10019, and the launcher stays.
    HANDLE f = CreateFileW((m_Folder + L"\\Calyxo.bin").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(f, "not a program\r\n", 15, &written, nullptr);
    // Opened without sharing, so an open handle would itself keep the launcher from reading the
    // file and the start would fail for the wrong reason.
    CloseHandle(f);
    PostMessageW(frame, WM_COMMAND, launcher::ID_START_GAME, 0);
    EXPECT_EQ(TakeMessageBox(n), LauncherString(launcher::IDS_CANNOT_START));
    EXPECT_FALSE(Ends(n, 1000));
    EXPECT_TRUE(IsWindow(frame));
    // Two empty strings would also be equal, so the text compared above must be shown to exist.
    EXPECT_FALSE(LauncherString(launcher::IDS_CANNOT_START).empty());
}

// Three launchers run one after the other. Each must have ended before the next starts, since a
// second instance gives way to a running one.
TEST_F(LauncherRun, ExitButtonEscapeAndCloseEachEndIt)
{
    ASSERT_TRUE(m_bReady);
    // The exit button.
    size_t n = StartLauncher();
    HWND frame = WaitForFrame(n);
    ASSERT_NE(frame, nullptr);
    HWND exitButton = FindButton(frame, IDCANCEL);
    ASSERT_NE(exitButton, nullptr);
    const POINT c = Centre(WindowRect(exitButton));
    RunUnixProgram(L"mousemove " + std::to_wstring(c.x) + L" " + std::to_wstring(c.y) + L" click 1");
    EXPECT_TRUE(Ends(n, 15000)) << "the exit button did not end the launcher";

    // Escape.
    n = StartLauncher();
    frame = WaitForFrame(n);
    ASSERT_NE(frame, nullptr);
    MovePointer({2, 2});
    const POINT inside = {WindowRect(frame).left + 30, WindowRect(frame).top + 30};
    // xdotool sends keys to the window that has the focus, so a click on the background first
    // makes the launcher active.
    RunUnixProgram(L"mousemove " + std::to_wstring(inside.x) + L" " + std::to_wstring(inside.y) + L" click 1");
    Sleep(300);
    RunUnixProgram(L"key Escape");
    EXPECT_TRUE(Ends(n, 15000)) << "Escape did not end the launcher";

    // The window's close command.
    n = StartLauncher();
    frame = WaitForFrame(n);
    ASSERT_NE(frame, nullptr);
    PostMessageW(frame, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(Ends(n, 15000)) << "close did not end the launcher";
}

// Compares the frame's total shift with the pointer's, so a lost or doubled move shows as a wrong
// distance, and checks that the size is unchanged.
TEST_F(LauncherRun, ADragFromTheBackgroundMovesTheFrameWithThePointerAlsoPastItsEdge)
{
    ASSERT_TRUE(m_bReady);
    const size_t n = StartLauncher();
    HWND frame = WaitForFrame(n);
    ASSERT_NE(frame, nullptr);
    const RECT before = WindowRect(frame);
    const POINT grab = {before.left + 40, before.top + 240};
    MovePointer(grab);
    RunUnixProgram(L"mousedown 1");
    Sleep(200);
    // A small step, then one jump to a point beyond the frame's right edge.
    const int dx = 470, dy = 60;
    MovePointer({grab.x + 10, grab.y + 10});
    // The grab is at x = 40 in the frame, so the jump ends at 40 + 470 = 510. That is past the
    // right edge, which after the first step of 10 is at 450, and such a move reaches the launcher
    // only through mouse capture.
    MovePointer({grab.x + dx, grab.y + dy});
    RunUnixProgram(L"mouseup 1");
    Sleep(300);
    const RECT after = WindowRect(frame);
    EXPECT_EQ(after.left - before.left, dx);
    EXPECT_EQ(after.top - before.top, dy);
    EXPECT_EQ(after.right - after.left, before.right - before.left);
    EXPECT_FALSE(Ends(n, 0));
}

}  // namespace CALYXO_TEST_FILE
