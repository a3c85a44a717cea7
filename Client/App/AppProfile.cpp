/*
 * Reads start-up settings from the application profile, from registry switches under the current
 * user, and from text files whose paths those switches name. The registry readers go through
 * CSpecialKey, which turns a missing key or a value of the wrong type into a plain false. For the
 * two file-based settings, the registry gates are checked first, then ReadTextLines loads the file
 * and a separate parser picks out the useful lines. The parsers take lines rather than paths, so
 * they work without registry or disk.
 */
#include "Client/App/AppProfile.h"

#include "Platform/MFC/Afx.h"

#include <windows.h>

#include <cstdio>
#include <cwchar>

const wchar_t* const kSpecialSwitchesKey = L"Software\\Wemi\\Calyxo\\Special";

namespace {

bool IsSpace(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'\v' || c == L'\f'; }

std::wstring TrimRight(const std::wstring& text)
{
    size_t end = text.size();
    while (end > 0 && IsSpace(text[end - 1]))
        --end;
    return text.substr(0, end);
}

// Expects a trimmed line; with leading spaces a comment mark would not be seen.
bool IsCommentOrEmpty(const std::wstring& line)
{
    return line.empty() || line[0] == L'#' || line.compare(0, 2, L"//") == 0;
}

// Parses a decimal number the way the profile values are read: leading digits only.
bool ParseDecimal(const std::wstring& text, long long& value)
{
    value = 0;
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'-' || text[i] == L'+'))
        negative = text[i++] == L'-';
    const size_t digits = i;
    // The limit stops the loop before value can overflow, after at most 12 significant digits;
    // later digits are ignored.
    while (i < text.size() && text[i] >= L'0' && text[i] <= L'9' && value < 100000000000LL)
        value = value * 10 + (text[i++] - L'0');
    if (negative)
        value = -value;
    // True needs at least one digit: "12ab" gives 12, while a lone "-" gives false.
    return i > digits;
}

// A subkey of "Special" opened for reading, closed again at the end of the scope.
class CSpecialKey {
public:
    // A null subkey opens "Special" itself. A failed open leaves a null handle, on which both
    // readers return false.
    explicit CSpecialKey(const wchar_t* subkey)
    {
        std::wstring path = kSpecialSwitchesKey;
        if (subkey) {
            path += L"\\";
            path += subkey;
        }
        if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &m_hKey) != ERROR_SUCCESS)
            m_hKey = nullptr;
    }
    ~CSpecialKey()
    {
        if (m_hKey)
            RegCloseKey(m_hKey);
    }
    CSpecialKey(const CSpecialKey&) = delete;
    CSpecialKey& operator=(const CSpecialKey&) = delete;

    bool IsOpen() const { return m_hKey != nullptr; }
    // 1 found, 0 missing or another type.
    bool ReadDword(const wchar_t* name, uint32_t& value) const
    {
        DWORD type = 0, data = 0, size = sizeof(data);
        if (!m_hKey || RegQueryValueExW(m_hKey, name, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size) != ERROR_SUCCESS ||
            type != REG_DWORD || size != sizeof(data))
            return false;
        value = data;
        return true;
    }
    // Values of any size are read whole; the text ends at its first 0 unit.
    bool ReadString(const wchar_t* name, std::wstring& value) const
    {
        DWORD type = 0, size = 0;
        if (!m_hKey || RegQueryValueExW(m_hKey, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
            (type != REG_SZ && type != REG_EXPAND_SZ))
            return false;
        // Registry text may be stored without a terminator. The extra unit is left out of the size
        // passed below, so it stays 0 and ends the text.
        std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1, 0);
        DWORD got = static_cast<DWORD>((buffer.size() - 1) * sizeof(wchar_t));
        if (RegQueryValueExW(m_hKey, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &got) != ERROR_SUCCESS)
            return false;
        value = buffer.data();
        return true;
    }

private:
    HKEY m_hKey = nullptr;
};

} // namespace

std::wstring TrimSpaces(const std::wstring& text)
{
    size_t begin = 0;
    while (begin < text.size() && IsSpace(text[begin]))
        ++begin;
    return TrimRight(text.substr(begin));
}

// Host and port are overwritten only by the parts the text supplies, so the caller sets defaults
// first. "host:5000:x" gives "host" and 5000, as a second colon ends the port; "host" alone keeps
// the old port.
void ParseLoginServer(const std::wstring& raw, std::wstring& host, int& port)
{
    const std::wstring value = TrimSpaces(raw);
    if (value.empty())
        return;
    // Searching from position 1 means that the host part has at least one character.
    const size_t colon = value.find(L':', 1);
    if (colon == std::wstring::npos) {
        host = value;
        return;
    }
    host = TrimRight(value.substr(0, colon));
    const size_t next = value.find(L':', colon + 1);
    const std::wstring portText = value.substr(colon + 1, next == std::wstring::npos ? std::wstring::npos : next - colon - 1);
    long long number = 0;
    if (!portText.empty() && ParseDecimal(portText, number))
        port = static_cast<int>(number);
}

void ReadLoginServer(CWinApp& app, const std::wstring& defaultHost, std::wstring& host, int& port)
{
    host = defaultHost;
    port = kDefaultLoginPort;
    const CString value = app.GetProfileString(L"Login", L"Server", defaultHost.c_str());
    ParseLoginServer(static_cast<LPCTSTR>(value), host, port);
}

// A missing switch and a stored 0 look the same to the caller.
uint32_t ReadSpecialSwitch(const wchar_t* name)
{
    CSpecialKey key(nullptr);
    uint32_t value = 0;
    if (!key.ReadDword(name, value))
        return 0;
    return value;
}

// The sense is inverted: secure requests are on unless the switch holds a nonzero value.
int UseSecureWebRequests() { return ReadSpecialSwitch(L"HTTP") != 0 ? 0 : 1; }
int IsWorldRealUsersOn() { return ReadSpecialSwitch(L"WorldRealUsers") != 0 ? 1 : 0; }
int IsEnableLockedWorldOn() { return ReadSpecialSwitch(L"EnableLockedWorld") != 0 ? 1 : 0; }

bool ReadTextLines(const std::wstring& path, std::vector<std::wstring>& lines)
{
    if (path.empty())
        return false;
    FILE* file = _wfopen(path.c_str(), L"rt");
    if (!file)
        return false;
    std::string line;
    char chunk[512];
    // The line is converted only once it is whole, because a chunk boundary may fall inside a
    // multibyte character. The newline stays in the text, and the parsers trim it.
    auto flush = [&]() {
        const int n = MultiByteToWideChar(CP_ACP, 0, line.data(), static_cast<int>(line.size()), nullptr, 0);
        std::wstring wide(static_cast<size_t>(n), L'\0');
        if (n > 0)
            MultiByteToWideChar(CP_ACP, 0, line.data(), static_cast<int>(line.size()), &wide[0], n);
        lines.push_back(wide);
        line.clear();
    };
    bool pending = false;
    // fgets returns at most 511 characters at a time, so a longer line is gathered over several
    // passes until its newline arrives.
    while (std::fgets(chunk, sizeof(chunk), file)) {
        line += chunk;
        pending = true;
        if (!line.empty() && line.back() == '\n') {
            flush();
            pending = false;
        }
    }
    // A last line without a newline is still waiting here.
    if (pending)
        flush();
    std::fclose(file);
    return true;
}

std::wstring PickAuthCommandLine(const std::vector<std::wstring>& lines)
{
    std::wstring text;
    for (const std::wstring& raw : lines) {
        const std::wstring line = TrimSpaces(raw);
        // Later lines replace earlier ones, so the last usable line wins.
        if (!IsCommentOrEmpty(line))
            text = line;
    }
    return text;
}

int ReadAuthCommandFile(std::wstring& text)
{
    CSpecialKey special(nullptr);
    CSpecialKey auth(L"AUTH");
    if (!special.IsOpen() || !auth.IsOpen())
        return 0;
    // Starting from 1 makes a missing Enable value count as enabled; a stored value other than 1
    // turns the command off.
    uint32_t enable = 1;
    if (auth.ReadDword(L"Enable", enable) && enable != 1)
        return 0;
    std::wstring path;
    if (!auth.ReadString(L"Cmd", path))
        return 0;
    std::vector<std::wstring> lines;
    if (!ReadTextLines(path, lines))
        return 0;
    // From here text is replaced even when the file holds no usable line and the result is 0.
    text = PickAuthCommandLine(lines);
    return text.empty() ? 0 : 1;
}

// "Alpha: 12" adds the name "Alpha" with number 12. Lines without a colon after the first
// character, without a name, or with a number that is missing or 0 are skipped. Entries are
// appended, so clearing the list is left to the caller.
void ParseServerListLines(const std::vector<std::wstring>& lines, std::vector<S_SERVER_LIST_ENTRY>& list)
{
    for (const std::wstring& raw : lines) {
        const std::wstring line = TrimSpaces(raw);
        if (IsCommentOrEmpty(line))
            continue;
        const size_t colon = line.find(L':', 1);
        if (colon == std::wstring::npos)
            continue;
        const std::wstring name = TrimSpaces(line.substr(0, colon));
        long long number = 0;
        if (name.empty() || !ParseDecimal(TrimSpaces(line.substr(colon + 1)), number) || number == 0)
            continue;
        S_SERVER_LIST_ENTRY e;
        e.name = name;
        e.number = static_cast<int>(number);
        list.push_back(e);
    }
}

int ReadServerListFile(bool allowed, std::vector<S_SERVER_LIST_ENTRY>& list, uint32_t& mode)
{
    if (!allowed)
        return 0;
    CSpecialKey special(nullptr);
    CSpecialKey swp(L"SWP");
    if (!special.IsOpen() || !swp.IsOpen())
        return 0;
    uint32_t add = 0;
    // Unlike Enable above, Add must be present, and only 1 and 2 are accepted; the value is handed
    // on as the mode.
    if (!swp.ReadDword(L"Add", add) || (add != 1 && add != 2))
        return 0;
    std::wstring path;
    if (!swp.ReadString(L"List", path))
        return 0;
    // Failures before this point leave the caller's list and mode untouched.
    list.clear();
    std::vector<std::wstring> lines;
    // An unreadable file leaves no lines, so the list ends up empty and the result is 0, though
    // mode has been written.
    ReadTextLines(path, lines);
    ParseServerListLines(lines, list);
    mode = add;
    return list.empty() ? 0 : 1;
}
