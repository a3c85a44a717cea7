/*
 * Converts text between the two widths, reads string resources straight from their blocks, and
 * holds the substring and assertion helpers. Both LoadString versions share FindStringResource,
 * and the narrow one then converts what it found.
 */
#include "Platform/MFC/String.h"

#include "Platform/MFC/WinApp.h"

namespace mfc_detail {

std::wstring StrTraits<wchar_t>::Convert(const char* s, int n, UINT cp)
{
    if (!s)
        return std::wstring();
    // A negative length means terminated text. The explicit count passed on leaves the terminator
    // out of the result.
    if (n < 0)
        n = static_cast<int>(strlen(s));
    if (n == 0)
        return std::wstring();
    // The first call only measures; a result of zero or less, as on failure, gives an empty
    // string.
    int units = MultiByteToWideChar(cp, 0, s, n, nullptr, 0);
    std::wstring out(static_cast<size_t>(units > 0 ? units : 0), L'\0');
    if (units > 0)
        MultiByteToWideChar(cp, 0, s, n, &out[0], units);
    return out;
}

std::string StrTraits<char>::Convert(const wchar_t* s, int n, UINT cp)
{
    if (!s)
        return std::string();
    if (n < 0)
        n = static_cast<int>(wcslen(s));
    if (n == 0)
        return std::string();
    int bytes = WideCharToMultiByte(cp, 0, s, n, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(bytes > 0 ? bytes : 0), '\0');
    if (bytes > 0)
        WideCharToMultiByte(cp, 0, s, n, &out[0], bytes, nullptr, nullptr);
    return out;
}

// String resources live in blocks of 16 counted UTF-16 strings; block id = id / 16 + 1.
static bool FindStringResource(HINSTANCE inst, UINT id, const wchar_t*& text, int& length)
{
    // Id 100, for example, is in block 100 / 16 + 1 = 7, where 100 & 15 = 4 strings must be
    // skipped.
    HRSRC res = FindResourceW(inst, MAKEINTRESOURCEW((id >> 4) + 1), MAKEINTRESOURCEW(6));
    if (!res)
        return false;
    HGLOBAL mem = LoadResource(inst, res);
    DWORD size = SizeofResource(inst, res);
    const WORD* p = mem ? static_cast<const WORD*>(LockResource(mem)) : nullptr;
    if (!p)
        return false;
    const WORD* end = p + size / sizeof(WORD);
    for (UINT i = 0; i < (id & 15); ++i) {
        if (p >= end)
            return false;
        // Each string is a length word followed by that many units, so an empty one still takes
        // one word.
        p += 1 + *p;
    }
    // An empty entry counts as absent, and one that would run past the block is refused. The text
    // has no terminator, which is why the length is returned with it.
    if (p >= end || *p == 0 || p + 1 + *p > end)
        return false;
    text = reinterpret_cast<const wchar_t*>(p + 1);
    length = *p;
    return true;
}

int StrTraits<wchar_t>::LoadString(HINSTANCE inst, UINT id, std::wstring& out)
{
    const wchar_t* text = nullptr;
    int length = 0;
    if (!FindStringResource(inst, id, text, length))
        return 0;
    out.assign(text, static_cast<size_t>(length));
    return 1;
}

int StrTraits<char>::LoadString(HINSTANCE inst, UINT id, std::string& out)
{
    const wchar_t* text = nullptr;
    int length = 0;
    if (!FindStringResource(inst, id, text, length))
        return 0;
    out = StrTraits<char>::Convert(text, length);
    return 1;
}

HINSTANCE StringResourceHandle()
{
    return AfxGetResourceHandle();
}

} // namespace mfc_detail

// With "a\nb" split at the newline, field 1 is "b" and field 2 gives FALSE. An empty field inside
// the text gives TRUE with an empty result. Since out is cleared first, fullString must not point
// into it.
BOOL AFXAPI AfxExtractSubString(CString& out, LPCTSTR fullString, int subString, TCHAR sep)
{
    out.Empty();
    if (!fullString || subString < 0)
        return FALSE;
    const TCHAR* p = fullString;
    while (subString-- > 0) {
        p = _tcschr(p, sep);
        if (!p)
            return FALSE;
        ++p;
    }
    const TCHAR* end = _tcschr(p, sep);
    out = CString(p, end ? static_cast<int>(end - p) : static_cast<int>(_tcslen(p)));
    return TRUE;
}

void AFXAPI AfxAssertFailed(const char* file, int line)
{
    char text[512];
    _snprintf(text, sizeof(text), "MFC assertion failed: %s(%d)\n", file, line);
    // _snprintf leaves the buffer unterminated when the text is cut, so the last byte is always
    // set. The function only logs and returns.
    text[sizeof(text) - 1] = 0;
    OutputDebugStringA(text);
}
