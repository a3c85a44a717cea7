// The application's profile: an INI file, or the registry once a registry key is set.
#include "Platform/MFC/WinApp.h"

#include <cstdlib>
#include <vector>

// Switches every later profile call from the INI file to the registry, because the other methods
// branch on m_pszRegistryKey alone. Entries already in the INI file are not carried over. Pointers
// previously taken from m_pszRegistryKey or m_pszProfileName are invalid after this call.
void CWinApp::SetRegistryKey(LPCTSTR lpszRegistryKey)
{
    free(const_cast<LPTSTR>(m_pszRegistryKey));
    m_pszRegistryKey = lpszRegistryKey ? _tcsdup(lpszRegistryKey) : nullptr;
    // The profile name becomes the application name: the key under the company key.
    free(const_cast<LPTSTR>(m_pszProfileName));
    m_pszProfileName = _tcsdup(AfxGetAppName());
}

void CWinApp::SetRegistryKey(UINT nIDRegistryKey)
{
    // The temporary string may go out of scope here, since the other overload keeps its own
    // duplicate.
    CString key;
    key.LoadString(nIDRegistryKey);
    SetRegistryKey(key);
}

// Opens the application's key, creating the missing levels below Software: key "Acme" and profile
// name "Editor" give Software\Acme\Editor. The caller owns the returned handle and must close it
// with RegCloseKey.
HKEY CWinApp::GetAppRegistryKey()
{
    if (!m_pszRegistryKey || !m_pszProfileName)
        return nullptr;
    HKEY software = nullptr, company = nullptr, app = nullptr;
    if (::RegOpenKeyEx(HKEY_CURRENT_USER, _T("Software"), 0, KEY_WRITE | KEY_READ, &software) != ERROR_SUCCESS)
        return nullptr;
    DWORD disp = 0;
    if (::RegCreateKeyEx(software, m_pszRegistryKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE | KEY_READ, nullptr,
                         &company, &disp) == ERROR_SUCCESS) {
        ::RegCreateKeyEx(company, m_pszProfileName, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE | KEY_READ, nullptr, &app,
                         &disp);
        ::RegCloseKey(company);
    }
    ::RegCloseKey(software);
    // Still null when either create call failed, so callers need only a null test. Closing the
    // parent keys does not affect this handle.
    return app;
}

// Creates the section when it does not exist, so even reading an entry through this method leaves
// an empty section key behind. The caller closes the result.
HKEY CWinApp::GetSectionKey(LPCTSTR lpszSection)
{
    if (!lpszSection)
        return nullptr;
    HKEY app = GetAppRegistryKey();
    if (!app)
        return nullptr;
    HKEY section = nullptr;
    DWORD disp = 0;
    ::RegCreateKeyEx(app, lpszSection, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE | KEY_READ, nullptr, &section, &disp);
    ::RegCloseKey(app);
    return section;
}

// The result is unsigned: a stored -1 comes back as 0xFFFFFFFF and becomes -1 again when cast to
// int.
UINT CWinApp::GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault)
{
    if (!lpszSection || !lpszEntry)
        return static_cast<UINT>(nDefault);
    if (m_pszRegistryKey) {
        HKEY key = GetSectionKey(lpszSection);
        if (!key)
            return static_cast<UINT>(nDefault);
        DWORD value = 0, type = 0, size = sizeof(value);
        LONG r = ::RegQueryValueEx(key, lpszEntry, nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size);
        ::RegCloseKey(key);
        // An entry of another type, such as a number stored as text, counts as absent and gives
        // the default.
        if (r == ERROR_SUCCESS && type == REG_DWORD && size == sizeof(value))
            return value;
        return static_cast<UINT>(nDefault);
    }
    return ::GetPrivateProfileInt(lpszSection, lpszEntry, nDefault, m_pszProfileName);
}

BOOL CWinApp::WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue)
{
    if (!lpszSection || !lpszEntry)
        return FALSE;
    if (m_pszRegistryKey) {
        HKEY key = GetSectionKey(lpszSection);
        if (!key)
            return FALSE;
        DWORD value = static_cast<DWORD>(nValue);
        LONG r = ::RegSetValueEx(key, lpszEntry, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
        ::RegCloseKey(key);
        return r == ERROR_SUCCESS;
    }
    // Sixteen characters are enough for the longest 32-bit value, "-2147483648", which takes 11
    // plus the terminator.
    TCHAR text[16];
    _stprintf(text, _T("%d"), nValue);
    return ::WritePrivateProfileString(lpszSection, lpszEntry, text, m_pszProfileName);
}

CString CWinApp::GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault)
{
    if (!lpszDefault)
        lpszDefault = _T("");
    if (!lpszSection || !lpszEntry)
        return lpszDefault;
    if (m_pszRegistryKey) {
        HKEY key = GetSectionKey(lpszSection);
        if (!key)
            return lpszDefault;
        DWORD type = 0, size = 0;
        CString value;
        // The first query passes no buffer and only learns the type and the size in bytes.
        LONG r = ::RegQueryValueEx(key, lpszEntry, nullptr, &type, nullptr, &size);
        if (r == ERROR_SUCCESS && type == REG_SZ) {
            // Room for a terminator the stored value may lack.
            DWORD units = size / sizeof(TCHAR) + 1;
            r = ::RegQueryValueEx(key, lpszEntry, nullptr, &type,
                                  reinterpret_cast<LPBYTE>(value.GetBufferSetLength(static_cast<int>(units))), &size);
            // With two-byte characters, "Hello" stored with its terminator has size 12, so units
            // is 7 and index 6 is zeroed; stored without one, size is 10, units is 6 and index 5
            // is zeroed. ReleaseBuffer then finds length 5 in both cases.
            value.GetBuffer()[units - 1] = 0;
            value.ReleaseBuffer();
        }
        ::RegCloseKey(key);
        // Checked again because the second query overwrites both r and type, and the entry may
        // have changed between the two calls.
        if (r == ERROR_SUCCESS && type == REG_SZ)
            return value;
        return lpszDefault;
    }
    // GetPrivateProfileString truncates silently: grow until the value fits.
    CString value;
    for (DWORD size = 256;; size *= 2) {
        DWORD n = ::GetPrivateProfileString(lpszSection, lpszEntry, lpszDefault, value.GetBufferSetLength(static_cast<int>(size)),
                                            size, m_pszProfileName);
        // A result of size - 1 may mean a cut value, so 255 characters in a buffer of 256 cause a
        // retry with 512. The loop ends at 0x100000 characters, where the value is returned even
        // if cut.
        if (n < size - 1 || size >= 0x100000) {
            value.ReleaseBuffer(static_cast<int>(n < size ? n : size - 1));
            return value;
        }
    }
}

// A null value deletes the entry and a null entry deletes the section, in the registry as in an
// INI file.
BOOL CWinApp::WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue)
{
    if (!lpszSection)
        return FALSE;
    if (m_pszRegistryKey) {
        if (!lpszEntry) {
            // No entry: remove the whole section.
            HKEY app = GetAppRegistryKey();
            // The section is deleted by name from its parent key; going through GetSectionKey
            // would first create a section that was absent. RegDeleteKey fails when the section
            // has subkeys.
            if (!app)
                return FALSE;
            LONG r = ::RegDeleteKey(app, lpszSection);
            ::RegCloseKey(app);
            return r == ERROR_SUCCESS;
        }
        HKEY key = GetSectionKey(lpszSection);
        if (!key)
            return FALSE;
        LONG r;
        if (!lpszValue)
            r = ::RegDeleteValue(key, lpszEntry);
        else
            r = ::RegSetValueEx(key, lpszEntry, 0, REG_SZ, reinterpret_cast<const BYTE*>(lpszValue),
                                static_cast<DWORD>((_tcslen(lpszValue) + 1) * sizeof(TCHAR)));
        ::RegCloseKey(key);
        return r == ERROR_SUCCESS;
    }
    return ::WritePrivateProfileString(lpszSection, lpszEntry, lpszValue, m_pszProfileName);
}

BOOL CWinApp::GetProfileBinary(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPBYTE* ppData, UINT* pBytes)
{
    if (!ppData || !pBytes)
        return FALSE;
    *ppData = nullptr;
    *pBytes = 0;
    // The outputs are cleared before this test, so a caller sees null and zero after any later
    // failure.
    if (!lpszSection || !lpszEntry)
        return FALSE;
    if (m_pszRegistryKey) {
        HKEY key = GetSectionKey(lpszSection);
        if (!key)
            return FALSE;
        DWORD type = 0, size = 0;
        LONG r = ::RegQueryValueEx(key, lpszEntry, nullptr, &type, nullptr, &size);
        if (r == ERROR_SUCCESS && type == REG_BINARY) {
            // At least one byte is allocated, so an empty registry value succeeds with a count of
            // 0 and a block that the caller must still delete.
            BYTE* data = new BYTE[size ? size : 1];
            r = ::RegQueryValueEx(key, lpszEntry, nullptr, &type, data, &size);
            if (r == ERROR_SUCCESS) {
                *ppData = data;
                *pBytes = size;
            } else {
                delete[] data;
            }
        }
        ::RegCloseKey(key);
        return *ppData != nullptr;
    }
    // In an INI file each byte is two letters 'A'..'P': the low four bits, then the high four.
    CString text = GetProfileString(lpszSection, lpszEntry, nullptr);
    // A missing entry and an empty one look the same here, and both fail.
    if (text.IsEmpty())
        return FALSE;
    // An odd last letter is ignored.
    int n = text.GetLength() / 2;
    if (n <= 0)
        return FALSE;
    // All letters are checked before the block is allocated, so a malformed entry leaves nothing
    // to free.
    for (int i = 0; i < n * 2; ++i)
        if (text[i] < _T('A') || text[i] > _T('P'))
            return FALSE;
    BYTE* data = new BYTE[static_cast<size_t>(n)];
    for (int i = 0; i < n; ++i)
        data[i] = static_cast<BYTE>(((text[i * 2 + 1] - _T('A')) << 4) | (text[i * 2] - _T('A')));
    *ppData = data;
    *pBytes = static_cast<UINT>(n);
    return TRUE;
}

BOOL CWinApp::WriteProfileBinary(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPBYTE pData, UINT nBytes)
{
    // A null pData is accepted only together with a zero length.
    if (!lpszSection || !lpszEntry || (!pData && nBytes))
        return FALSE;
    if (m_pszRegistryKey) {
        HKEY key = GetSectionKey(lpszSection);
        if (!key)
            return FALSE;
        LONG r = ::RegSetValueEx(key, lpszEntry, 0, REG_BINARY, pData, nBytes);
        ::RegCloseKey(key);
        return r == ERROR_SUCCESS;
    }
    CString text;
    LPTSTR p = text.GetBufferSetLength(static_cast<int>(nBytes * 2));
    for (UINT i = 0; i < nBytes; ++i) {
        // Byte 0x4F becomes "PE": low half 15 gives 'P', high half 4 gives 'E'. GetProfileBinary
        // relies on this order when it rebuilds (4 << 4) | 15.
        p[i * 2] = static_cast<TCHAR>((pData[i] & 0x0F) + _T('A'));
        p[i * 2 + 1] = static_cast<TCHAR>(((pData[i] >> 4) & 0x0F) + _T('A'));
    }
    text.ReleaseBuffer(static_cast<int>(nBytes * 2));
    return WriteProfileString(lpszSection, lpszEntry, text);
}
