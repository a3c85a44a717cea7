#pragma once
// Small application helpers: random numbers, program-relative paths, the personal data folder
// and starting another program (the program folder and the window-class registration, shared
// with the launcher, come from Shared/AppStart).
#include <cstdint>
#include <map>
#include <string>

#include <windows.h>

#include "Shared/AppStart/ProgramFolder.h"

// rand() x (n + 1) / 32768: 0 to n for small n.
int32_t RandomInt(int32_t n);

// The program's folder, then the folder name and one backslash (when a folder is given),
// then the file name.
void BuildProgramPath(const wchar_t* fileName, std::wstring& path, const wchar_t* folderName = nullptr);

// The documents folder, then "Wemi", then the application's profile-specific name; each level
// created when asked. The path is left unchanged when the shell has no documents folder.
void GetPersonalFolder(std::wstring& path, bool create, const wchar_t* profileName = L"");

// Starts a program (quoted path, a space, the arguments) in its own folder; 1 on success,
// 0 when the program does not exist or could not start.
int RunProgram(const wchar_t* programPath, const wchar_t* arguments, bool wait);

// True when the code forms its 8-character text and that text begins with the letter S.
bool IsCodeTextS(uint32_t code);

// The main window of the current MFC thread, or null.
class CWnd;
CWnd* GetThreadMainWindow();

template <class T>
T* FindObject(const std::map<uint32_t, T*>& map, uint32_t key)
{
    auto it = map.find(key);
    return it == map.end() ? nullptr : it->second;
}
