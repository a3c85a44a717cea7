#pragma once
// Start-up helpers both programs use: the running program's folder and the registration of a
// main-window class.
#include <string>

#include <windows.h>

// The folder part of a module path: everything up to and including its last backslash (empty
// when the path has none). A program at a drive's root gives "C:\".
std::wstring FolderOfPath(const std::wstring& modulePath);
// Appends a backslash unless the path already ends with one (an empty path stays empty).
void EnsureTrailingBackslash(std::wstring& path);

// The running program's folder, ending with a backslash.
void GetProgramFolder(std::wstring& path);

// True when the class exists in the module; otherwise registers it with the framework's window
// procedure and answers whether that worked.
bool RegisterWindowClassIfAbsent(const wchar_t* className, UINT style, HCURSOR cursor, HBRUSH background,
                                 HICON icon, HICON smallIcon);
