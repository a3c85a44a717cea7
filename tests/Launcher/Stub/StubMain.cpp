// A stand-in main program for the launcher's tests: it writes its command line and its current
// folder, one per line in UTF-8, into "stub-run.txt" beside itself and ends.
#include <string>

#include <windows.h>

namespace {

std::string Utf8(const std::wstring& text)
{
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &out[0], n, nullptr, nullptr);
    return out;
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int)
{
    wchar_t module[4096] = {};
    GetModuleFileNameW(nullptr, module, 4096);
    std::wstring folder = module;
    folder.resize(folder.find_last_of(L'\\') + 1);
    wchar_t current[4096] = {};
    GetCurrentDirectoryW(4096, current);
    const std::string text = Utf8(GetCommandLineW()) + "\n" + Utf8(current) + "\n";
    HANDLE f = CreateFileW((folder + L"stub-run.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE)
        return 1;
    DWORD written = 0;
    WriteFile(f, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(f);
    return 0;
}
