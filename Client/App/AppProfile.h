#pragma once
// The application's profile entries and developer switches.
//
// Profile entries go through MFC's profile functions (the application sets no registry key, so
// they live in the program's INI-file profile). The developer switches are read with plain
// registry calls from one fixed key, HKEY_CURRENT_USER\Software\Wemi\Calyxo\Special, each opened
// for reading at the moment it is needed.
#include <cstdint>
#include <string>
#include <vector>

class CWinApp;

constexpr int kDefaultLoginPort = 9070;
extern const wchar_t* const kSpecialSwitchesKey;

// Splits a "Login"/"Server" value: host, optionally ":" and a decimal port, optionally a second
// ":" and ignored text. Empty keeps the defaults; a colon at the very start is part of the host.
void ParseLoginServer(const std::wstring& value, std::wstring& host, int& port);
// The login server from the profile, with the given defaults.
void ReadLoginServer(CWinApp& app, const std::wstring& defaultHost, std::wstring& host, int& port);

// DWORD switches under "Special": 0 when missing or not a DWORD.
uint32_t ReadSpecialSwitch(const wchar_t* name);
// 1 unless "HTTP" is nonzero.
int UseSecureWebRequests();
int IsWorldRealUsersOn();
int IsEnableLockedWorldOn();

// The last line of the text that is not empty and does not begin with "#" or "//" (each line
// trimmed on both sides), or empty.
std::wstring PickAuthCommandLine(const std::vector<std::wstring>& lines);
// 1 with the command text of the file named by "Special\AUTH\Cmd" unless "Enable" is a DWORD
// other than 1; else 0.
int ReadAuthCommandFile(std::wstring& text);

struct S_SERVER_LIST_ENTRY {
    std::wstring name;
    int number = 0;
    int flag = 0;
};

// Lines of "name:number" (trimmed; empty, "#" and "//" lines skipped): the entries with a
// nonempty name and a nonzero number.
void ParseServerListLines(const std::vector<std::wstring>& lines, std::vector<S_SERVER_LIST_ENTRY>& list);
// 1 with the entries and the mode ("Special\SWP\Add", 1 or 2) of the file "Special\SWP\List"
// when allowed; else 0.
int ReadServerListFile(bool allowed, std::vector<S_SERVER_LIST_ENTRY>& list, uint32_t& mode);

// Reads a text file as lines in the ANSI code page; false when it does not open.
bool ReadTextLines(const std::wstring& path, std::vector<std::wstring>& lines);
std::wstring TrimSpaces(const std::wstring& text);
