#pragma once
// The shell calls with which the launcher opens web pages, behind a narrow interface so that
// tests can record them instead of starting a browser.
#include <string>

#include <windows.h>

class IShellActions {
public:
    virtual ~IShellActions() = default;
    // FindExecutable: the program associated with the document (result up to MAX_PATH units);
    // the answer is the shell's code (above 32 on success, 31 when nothing is associated).
    virtual INT_PTR FindProgramFor(const wchar_t* document, wchar_t* result) = 0;
    // ShellExecute: the shell's code.
    virtual INT_PTR OpenDocument(HWND owner, const wchar_t* verb, const wchar_t* file, int show) = 0;
};

// The installed shell actions (the system's own unless a test installed others).
IShellActions& GetShellActions();
// Installs other shell actions (null restores the system's).
void SetShellActions(IShellActions* actions);

// The maker's web site: one host for all pages.
constexpr const wchar_t* kWebSiteHost = L"http://www.example.com/";
// The address of a page of the web site from its path ("kav/", ...).
std::wstring WebPageAddress(const wchar_t* path);
