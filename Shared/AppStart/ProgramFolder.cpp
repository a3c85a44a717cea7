/*
 * Finds the folder the program runs from and registers a window class once per module. The folder
 * comes from the module's full path, read into a growing buffer and cut after its last backslash;
 * failure gives an empty string.
 */
#include "Shared/AppStart/ProgramFolder.h"

#include <vector>

#include "Platform/MFC/Afx.h"

std::wstring FolderOfPath(const std::wstring& modulePath)
{
    const size_t slash = modulePath.find_last_of(L'\\');
    return slash == std::wstring::npos ? std::wstring() : modulePath.substr(0, slash + 1);
}

void EnsureTrailingBackslash(std::wstring& path)
{
    if (!path.empty() && path.back() != L'\\')
        path += L'\\';
}

void GetProgramFolder(std::wstring& path)
{
    // Long folder names are allowed: the buffer grows until the whole name fits.
    std::vector<wchar_t> buffer(MAX_PATH + 1);
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) {
            path.clear();
            return;
        }
        // A truncated name returns the whole buffer size, 261 at first, so a result below 260 is
        // certainly complete; exactly 260 merely costs another round.
        if (n < buffer.size() - 1) {
            path = FolderOfPath(std::wstring(buffer.data(), n));
            return;
        }
        // Doubling from 261 ends at 33408 characters; a name that still fills that gives an empty
        // path instead of looping on.
        if (buffer.size() >= 32768) {
            path.clear();
            return;
        }
        buffer.resize(buffer.size() * 2);
    }
}

bool RegisterWindowClassIfAbsent(const wchar_t* className, UINT style, HCURSOR cursor, HBRUSH background,
                                 HICON icon, HICON smallIcon)
{
    HINSTANCE instance = AfxGetInstanceHandle();
    if (!instance)
        instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    if (GetClassInfoExW(instance, className, &wc))
        return true;
    // Start again from zero so that nothing left by the lookup reaches the registration.
    wc = {};
    wc.cbSize = sizeof(wc);
    wc.style = style;
    wc.lpfnWndProc = AfxWndProc;
    wc.hInstance = instance;
    wc.hIcon = icon;
    wc.hCursor = cursor;
    wc.hbrBackground = background;
    wc.lpszClassName = className;
    wc.hIconSm = smallIcon;
    return RegisterClassExW(&wc) != 0;
}
