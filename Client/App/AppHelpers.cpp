/*
 * Gathers independent helpers for random numbers, paths, code texts, starting programs and finding
 * the main window. The path builders write into a caller's string, and GetPersonalFolder assembles
 * its result apart so that a failed shell lookup leaves that string alone.
 */
#include "Client/App/AppHelpers.h"

#include <cstdlib>

#include <shlobj.h>

#include "Client/Net/IdCode.h"
#include "Platform/MFC/Afx.h"

int32_t RandomInt(int32_t n)
{
    // With rand() at most 32767, n = 9 gives at most 32767 * 10 / 32768 = 9. The product is formed
    // in 64 bits so that a large n cannot overflow it.
    return static_cast<int32_t>(static_cast<int64_t>(std::rand()) * (static_cast<int64_t>(n) + 1) / 32768);
}

void BuildProgramPath(const wchar_t* fileName, std::wstring& path, const wchar_t* folderName)
{
    GetProgramFolder(path);
    if (folderName && *folderName) {
        path += folderName;
        if (path.back() != L'\\')
            path += L'\\';
    }
    if (fileName)
        path += fileName;
}

namespace {

void AppendFolder(std::wstring& path, const wchar_t* name, bool create)
{
    if (!path.empty() && path.back() != L'\\')
        path += L'\\';
    path += name;
    // CreateDirectoryW makes only the last level, so parents must be appended and created first.
    if (create && GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES)
        CreateDirectoryW(path.c_str(), nullptr);
}

} // namespace

void GetPersonalFolder(std::wstring& path, bool create, const wchar_t* profileName)
{
    LPITEMIDLIST list = nullptr;
    if (FAILED(SHGetSpecialFolderLocation(nullptr, CSIDL_PERSONAL, &list)) || !list)
        return;
    wchar_t buffer[MAX_PATH] = {};
    const BOOL ok = SHGetPathFromIDListW(list, buffer);
    CoTaskMemFree(list);
    if (!ok)
        return;
    std::wstring result = buffer;
    AppendFolder(result, L"Wemi", create);
    // An empty profile name still adds the separator, so the path then ends in a backslash, and no
    // folder is created for it.
    AppendFolder(result, profileName ? profileName : L"", create && profileName && *profileName);
    path = result;
}

bool IsCodeTextS(uint32_t code)
{
    char text[9] = {};
    return IdToCode(code, text) == 1 && text[0] == 'S';
}

int RunProgram(const wchar_t* programPath, const wchar_t* arguments, bool wait)
{
    if (!programPath || GetFileAttributesW(programPath) == INVALID_FILE_ATTRIBUTES)
        return 0;
    wchar_t full[MAX_PATH] = {};
    wchar_t* filePart = nullptr;
    if (!GetFullPathNameW(programPath, MAX_PATH, full, &filePart))
        return 0;
    // filePart points into full at the file name, so the folder keeps its trailing backslash.
    std::wstring folder(full, filePart ? static_cast<size_t>(filePart - full) : wcslen(full));
    std::wstring commandLine = L"\"";
    commandLine += full;
    commandLine += L"\" ";
    if (arguments)
        commandLine += arguments;

    HCURSOR previous = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    // CreateProcessW may write to its command line, hence the string's own buffer.
    const BOOL started = CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, CREATE_NEW_PROCESS_GROUP,
                                        nullptr, folder.c_str(), &startup, &process);
    if (started) {
        CloseHandle(process.hThread);
        // This waits until the new program is ready for input, not until it ends.
        if (wait)
            WaitForInputIdle(process.hProcess, INFINITE);
        CloseHandle(process.hProcess);
    }
    SetCursor(previous);
    return started ? 1 : 0;
}

CWnd* GetThreadMainWindow()
{
    CWinThread* thread = AfxGetThread();
    return thread != nullptr ? thread->GetMainWnd() : nullptr;
}
