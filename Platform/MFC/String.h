/*
 * Wraps a std::basic_string of one character width and leaves to StrTraits the work that differs
 * by width: formatting, conversion, case, collation and resource loading. Text of the other width
 * is converted on its way in, by constructors, assignment and +=. Format arguments pass through
 * FormatArg and end in AppendFormatV, which measures, grows the string and writes. Direct writes
 * go through GetBuffer and are closed by ReleaseBuffer, which sets the length again. The converter
 * classes near the end give calls a plain pointer of the width they need.
 */
#pragma once
// The framework's string classes: CStringT over wide (CStringW) and narrow (CStringA) characters,
// CString being the wide one in this UNICODE program. Conversion between the two widths uses
// the thread's ANSI code page, as the framework does. Format follows the Microsoft run-time's
// printf rules: %s takes a string of the format's own width, %S one of the other width.
#include "Platform/MFC/AfxDefs.h"

#include <cstdarg>
#include <cstring>
#include <cwchar>
#include <string>
#include <type_traits>

[[noreturn]] void AFXAPI AfxThrowInvalidArgException();

namespace mfc_detail {

// Character traits of one width: length, formatting and conversion from the other width.
template <typename T> struct StrTraits;

template <> struct StrTraits<wchar_t> {
    // The opposite width; CStringT builds its converting constructors and assignments on this
    // type.
    typedef char Other;
    static int Length(const wchar_t* s) { return s ? static_cast<int>(wcslen(s)) : 0; }
    // Gives the length without the terminator, or a negative value on failure. It uses up the
    // argument list, so a caller that formats afterwards must pass a copy.
    static int FormatLength(const wchar_t* fmt, va_list args) { return _vscwprintf(fmt, args); }
    // _vsnwprintf writes no terminator when the text fills all n characters, so n should be one
    // more than the measured length.
    static int FormatInto(wchar_t* buf, size_t n, const wchar_t* fmt, va_list args)
    {
        return _vsnwprintf(buf, n, fmt, args);
    }
    static std::wstring Convert(const char* s, int n, UINT cp = CP_THREAD_ACP);
    // CharUpperW accepts a single character in place of a pointer when the upper bits are zero,
    // and returns the result the same way; the casts pack and unpack it.
    static wchar_t ToUpper(wchar_t c) { return static_cast<wchar_t>(reinterpret_cast<UINT_PTR>(CharUpperW(reinterpret_cast<LPWSTR>(static_cast<UINT_PTR>(c))))); }
    static wchar_t ToLower(wchar_t c) { return static_cast<wchar_t>(reinterpret_cast<UINT_PTR>(CharLowerW(reinterpret_cast<LPWSTR>(static_cast<UINT_PTR>(c))))); }
    static bool IsSpace(wchar_t c) { return iswspace(c) != 0; }
    static int CompareNoCase(const wchar_t* a, const wchar_t* b) { return _wcsicmp(a, b); }
    static int Collate(const wchar_t* a, const wchar_t* b) { return wcscoll(a, b); }
    static int LoadString(HINSTANCE inst, UINT id, std::wstring& out);
};

template <> struct StrTraits<char> {
    typedef wchar_t Other;
    static int Length(const char* s) { return s ? static_cast<int>(strlen(s)) : 0; }
    static int FormatLength(const char* fmt, va_list args) { return _vscprintf(fmt, args); }
    static int FormatInto(char* buf, size_t n, const char* fmt, va_list args)
    {
        return _vsnprintf(buf, n, fmt, args);
    }
    static std::string Convert(const wchar_t* s, int n, UINT cp = CP_THREAD_ACP);
    // toupper is defined only for unsigned char values and EOF, so a char above 127, negative
    // where char is signed, has to pass through unsigned char. ToLower and IsSpace do the same.
    static char ToUpper(char c) { return static_cast<char>(toupper(static_cast<unsigned char>(c))); }
    static char ToLower(char c) { return static_cast<char>(tolower(static_cast<unsigned char>(c))); }
    static bool IsSpace(char c) { return isspace(static_cast<unsigned char>(c)) != 0; }
    static int CompareNoCase(const char* a, const char* b) { return _stricmp(a, b); }
    static int Collate(const char* a, const char* b) { return strcoll(a, b); }
    static int LoadString(HINSTANCE inst, UINT id, std::string& out);
};

HINSTANCE StringResourceHandle();

} // namespace mfc_detail

class CW2A;
class CA2W;

template <typename T> class CStringT {
public:
    typedef T XCHAR;
    typedef T* PXSTR;
    typedef const T* PCXSTR;
    typedef typename mfc_detail::StrTraits<T>::Other YCHAR;
    typedef const YCHAR* PCYSTR;
    typedef mfc_detail::StrTraits<T> Traits;

    CStringT() = default;
    CStringT(const CStringT&) = default;
    CStringT(CStringT&&) noexcept = default;
    // A null pointer or a resource that cannot be loaded gives an empty string. Assignment and +=
    // have no such rule for ids: they read any non-null pointer as text.
    CStringT(PCXSTR s)
    {
        // A string resource id passed as MAKEINTRESOURCE loads that resource.
        if (s != nullptr && IS_INTRESOURCE(s))
            LoadString(static_cast<UINT>(reinterpret_cast<UINT_PTR>(s)));
        else if (s)
            m_str.assign(s);
    }
    // Copies n characters without looking for a terminator, so s must have that many to read, and
    // zeros among them are kept.
    CStringT(PCXSTR s, int n) { if (s && n > 0) m_str.assign(s, static_cast<size_t>(n)); }
    CStringT(PCYSTR s)
    {
        if (s != nullptr && IS_INTRESOURCE(s))
            LoadString(static_cast<UINT>(reinterpret_cast<UINT_PTR>(s)));
        else if (s)
            m_str = Traits::Convert(s, -1);
    }
    CStringT(PCYSTR s, int n) { if (s && n > 0) m_str = Traits::Convert(s, n); }
    // Passing the length along keeps zeros inside the text through the conversion.
    CStringT(const CStringT<YCHAR>& other) : CStringT(other.GetString(), other.GetLength()) {}
    explicit CStringT(T ch, int repeat = 1) { if (repeat > 0) m_str.assign(static_cast<size_t>(repeat), ch); }
    CStringT(const std::basic_string<T>& s) : m_str(s) {}
    // Narrow strings of unsigned char, as the framework accepts them.
    CStringT(const unsigned char* s) : CStringT(reinterpret_cast<const char*>(s)) {}

    CStringT& operator=(const CStringT&) = default;
    CStringT& operator=(CStringT&&) noexcept = default;
    // Null clears the string here, whereas += ignores it.
    CStringT& operator=(PCXSTR s) { if (s) m_str.assign(s); else m_str.clear(); return *this; }
    CStringT& operator=(PCYSTR s) { if (s) m_str = Traits::Convert(s, -1); else m_str.clear(); return *this; }
    CStringT& operator=(const CStringT<YCHAR>& s) { m_str = Traits::Convert(s.GetString(), s.GetLength()); return *this; }
    CStringT& operator=(T ch) { m_str.assign(1, ch); return *this; }

    CStringT& operator+=(const CStringT& s) { m_str += s.m_str; return *this; }
    CStringT& operator+=(PCXSTR s) { if (s) m_str += s; return *this; }
    CStringT& operator+=(PCYSTR s) { if (s) m_str += Traits::Convert(s, -1); return *this; }
    CStringT& operator+=(T ch) { m_str += ch; return *this; }

    // Access.
    int GetLength() const { return static_cast<int>(m_str.size()); }
    bool IsEmpty() const { return m_str.empty(); }
    void Empty() { m_str.clear(); }
    // The pointer belongs to the string and may go stale as soon as the text is changed.
    PCXSTR GetString() const { return m_str.c_str(); }
    operator PCXSTR() const { return m_str.c_str(); }
    // An index outside the string (the terminator's position may be read) is an invalid
    // argument, thrown as CInvalidArgException.
    T GetAt(int i) const
    {
        if (i < 0 || i > GetLength())
            AfxThrowInvalidArgException();
        return i == GetLength() ? T(0) : m_str[static_cast<size_t>(i)];
    }
    T operator[](int i) const { return GetAt(i); }
    void SetAt(int i, T ch)
    {
        // Stricter than GetAt: the terminator's position may be read but not written.
        if (i < 0 || i >= GetLength())
            AfxThrowInvalidArgException();
        m_str[static_cast<size_t>(i)] = ch;
    }
    const std::basic_string<T>& Std() const { return m_str; }

    // Buffer access: the caller may write up to the requested length; ReleaseBuffer with -1
    // takes the length from the first terminator.
    PXSTR GetBuffer() { return &m_str[0]; }
    // Never shrinks. Growing pads with zeros and changes the length at once: "abc" with
    // GetBuffer(10) reports length 10 until ReleaseBuffer. If the caller writes "hello" there,
    // ReleaseBuffer() stops at the zero in position 5 and the length becomes 5.
    PXSTR GetBuffer(int minLength)
    {
        if (minLength > GetLength())
            m_str.resize(static_cast<size_t>(minLength));
        return &m_str[0];
    }
    // Cuts or pads with zeros to exactly this length; a negative one counts as 0.
    PXSTR GetBufferSetLength(int length)
    {
        m_str.resize(static_cast<size_t>(length < 0 ? 0 : length));
        return &m_str[0];
    }
    // The scan stays within the current size, so text that fills the whole buffer needs no
    // terminator. An explicit length beyond the size is ignored, leaving the string as it is.
    void ReleaseBuffer(int newLength = -1)
    {
        if (newLength < 0) {
            size_t n = 0;
            while (n < m_str.size() && m_str[n] != T(0))
                ++n;
            m_str.resize(n);
        } else if (static_cast<size_t>(newLength) <= m_str.size()) {
            m_str.resize(static_cast<size_t>(newLength));
        }
    }
    // A negative length is turned into 0 here, because ReleaseBuffer would take it as a request to
    // scan.
    void ReleaseBufferSetLength(int newLength) { ReleaseBuffer(newLength < 0 ? 0 : newLength); }
    void Preallocate(int n) { if (n > 0) m_str.reserve(static_cast<size_t>(n)); }
    void FreeExtra() { m_str.shrink_to_fit(); }
    PXSTR LockBuffer() { return GetBuffer(); }
    // LockBuffer sets no state, so there is nothing to undo.
    void UnlockBuffer() {}
    // Only shortens; a negative or larger n changes nothing.
    void Truncate(int n) { if (n >= 0 && n < GetLength()) m_str.resize(static_cast<size_t>(n)); }

    // Comparison.
    int Compare(PCXSTR s) const { return CompareRaw(m_str.c_str(), s ? s : Empty0()); }
    // Null compares as an empty string, by way of Empty0.
    int CompareNoCase(PCXSTR s) const { return Traits::CompareNoCase(m_str.c_str(), s ? s : Empty0()); }
    int Collate(PCXSTR s) const { return Traits::Collate(m_str.c_str(), s ? s : Empty0()); }
    int CollateNoCase(PCXSTR s) const { return CompareNoCase(s); }

    // Search; every position is a character index, -1 when absent.
    int Find(T ch, int start = 0) const
    {
        if (start < 0 || start >= GetLength())
            return -1;
        size_t p = m_str.find(ch, static_cast<size_t>(start));
        return p == std::basic_string<T>::npos ? -1 : static_cast<int>(p);
    }
    int Find(PCXSTR sub, int start = 0) const
    {
        // A start equal to the length is allowed, unlike in the character search, since an empty
        // substring is found there: in "abc", "" from 3 gives 3.
        if (!sub || start < 0 || start > GetLength())
            return -1;
        size_t p = m_str.find(sub, static_cast<size_t>(start));
        return p == std::basic_string<T>::npos ? -1 : static_cast<int>(p);
    }
    int ReverseFind(T ch) const
    {
        size_t p = m_str.rfind(ch);
        return p == std::basic_string<T>::npos ? -1 : static_cast<int>(p);
    }
    int FindOneOf(PCXSTR set) const
    {
        if (!set)
            return -1;
        size_t p = m_str.find_first_of(set);
        return p == std::basic_string<T>::npos ? -1 : static_cast<int>(p);
    }

    // Extraction.
    CStringT Mid(int first) const { return Mid(first, GetLength() - (first < 0 ? 0 : first)); }
    // Out-of-range arguments are clamped and do not throw: on "hello", Mid(3, 10) gives "lo" and
    // Mid(-2, 2) gives "he".
    CStringT Mid(int first, int count) const
    {
        if (first < 0)
            first = 0;
        if (count < 0)
            count = 0;
        if (first > GetLength())
            return CStringT();
        // The limit is found by subtraction, because first + count could overflow for a large
        // count.
        if (count > GetLength() - first)
            count = GetLength() - first;
        return CStringT(m_str.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
    }
    CStringT Left(int count) const
    {
        if (count < 0)
            count = 0;
        return count >= GetLength() ? *this : CStringT(m_str.substr(0, static_cast<size_t>(count)));
    }
    // Starts at length - count: Right(2) of "hello" starts at 3 and gives "lo". The test against
    // the length keeps that subtraction from going below zero.
    CStringT Right(int count) const
    {
        if (count < 0)
            count = 0;
        return count >= GetLength() ? *this : CStringT(m_str.substr(m_str.size() - static_cast<size_t>(count)));
    }
    // When no character falls outside the set, the whole string is returned. A null set holds no
    // characters, so the result is empty.
    CStringT SpanIncluding(PCXSTR set) const
    {
        size_t p = m_str.find_first_not_of(set ? set : Empty0());
        return Left(p == std::basic_string<T>::npos ? GetLength() : static_cast<int>(p));
    }
    // A null set, or one with no match, gives the whole string.
    CStringT SpanExcluding(PCXSTR set) const
    {
        int p = FindOneOf(set);
        return p < 0 ? *this : Left(p);
    }
    // Call it repeatedly with the same start, first 0, until start becomes -1; an empty result
    // alone is not the signal to test. For "a,,b" split at commas the calls give "a" with start 2,
    // "b" with start 5, then "" with start -1. Runs of separators are skipped, so no empty tokens
    // come out.
    CStringT Tokenize(PCXSTR tokens, int& start) const
    {
        if (start < 0 || start >= GetLength() || !tokens) {
            start = -1;
            return CStringT();
        }
        std::basic_string<T> set(tokens);
        size_t from = m_str.find_first_not_of(set, static_cast<size_t>(start));
        if (from == std::basic_string<T>::npos) {
            start = -1;
            return CStringT();
        }
        size_t to = m_str.find_first_of(set, from);
        if (to == std::basic_string<T>::npos)
            to = m_str.size();
        // Steps over the separator that ended the token. After the last token this lies past the
        // end, which makes the next call finish with -1.
        start = static_cast<int>(to) + 1;
        return CStringT(m_str.substr(from, to - from));
    }

    // Changes in place.
    CStringT& MakeUpper() { for (auto& c : m_str) c = Traits::ToUpper(c); return *this; }
    CStringT& MakeLower() { for (auto& c : m_str) c = Traits::ToLower(c); return *this; }
    CStringT& MakeReverse() { m_str.assign(m_str.rbegin(), m_str.rend()); return *this; }
    CStringT& TrimLeft() { size_t i = 0; while (i < m_str.size() && Traits::IsSpace(m_str[i])) ++i; m_str.erase(0, i); return *this; }
    CStringT& TrimRight() { size_t n = m_str.size(); while (n > 0 && Traits::IsSpace(m_str[n - 1])) --n; m_str.resize(n); return *this; }
    // Cutting the end first leaves fewer characters to move when the front is erased.
    CStringT& Trim() { return TrimRight().TrimLeft(); }
    CStringT& TrimLeft(T ch) { size_t i = 0; while (i < m_str.size() && m_str[i] == ch) ++i; m_str.erase(0, i); return *this; }
    CStringT& TrimRight(T ch) { size_t n = m_str.size(); while (n > 0 && m_str[n - 1] == ch) --n; m_str.resize(n); return *this; }
    CStringT& Trim(T ch) { return TrimRight(ch).TrimLeft(ch); }
    // If every character is in the set there is no first one to keep, and the whole text goes. A
    // null set trims nothing.
    CStringT& TrimLeft(PCXSTR set) { size_t i = m_str.find_first_not_of(set ? set : Empty0()); m_str.erase(0, i == std::basic_string<T>::npos ? m_str.size() : i); return *this; }
    // The last character to keep is at i, so the new length is i + 1, or 0 when none is kept.
    CStringT& TrimRight(PCXSTR set) { size_t i = m_str.find_last_not_of(set ? set : Empty0()); m_str.resize(i == std::basic_string<T>::npos ? 0 : i + 1); return *this; }
    CStringT& Trim(PCXSTR set) { return TrimRight(set).TrimLeft(set); }
    int Replace(T oldCh, T newCh)
    {
        int n = 0;
        for (auto& c : m_str)
            if (c == oldCh) {
                c = newCh;
                ++n;
            }
        return n;
    }
    // Replaces from left to right and returns the number of replacements. A null newText deletes
    // the matches; a null or empty oldText does nothing, as it would match everywhere. oldText is
    // read again on each pass, so it must not point into this string.
    int Replace(PCXSTR oldText, PCXSTR newText)
    {
        int oldLen = Traits::Length(oldText);
        if (oldLen == 0)
            return 0;
        // Copied before the text changes, so newText may point into this string.
        std::basic_string<T> repl(newText ? newText : Empty0());
        int n = 0;
        size_t p = 0;
        while ((p = m_str.find(oldText, p, static_cast<size_t>(oldLen))) != std::basic_string<T>::npos) {
            m_str.replace(p, static_cast<size_t>(oldLen), repl);
            // Continues after the inserted text. Replacing "a" by "aa" in "aa" moves p from 0 to 2
            // to 4 and ends with 2 replacements; searching the new text again would never end.
            p += repl.size();
            ++n;
        }
        return n;
    }
    // Collects the characters to keep in a second string and swaps it in; the drop in length is
    // the number removed.
    int Remove(T ch)
    {
        size_t before = m_str.size();
        std::basic_string<T> kept;
        kept.reserve(before);
        for (T c : m_str)
            if (c != ch)
                kept += c;
        m_str.swap(kept);
        return static_cast<int>(before - m_str.size());
    }
    // An index out of range is moved to the nearer end: inserting 'd' at 9 in "abc" gives "abcd".
    // The result is the new length, as it is for the text version and Delete.
    int Insert(int index, T ch)
    {
        if (index < 0)
            index = 0;
        if (index > GetLength())
            index = GetLength();
        m_str.insert(static_cast<size_t>(index), 1, ch);
        return GetLength();
    }
    int Insert(int index, PCXSTR s)
    {
        if (index < 0)
            index = 0;
        if (index > GetLength())
            index = GetLength();
        if (s)
            m_str.insert(static_cast<size_t>(index), s);
        return GetLength();
    }
    int Delete(int index, int count = 1)
    {
        if (index < 0)
            index = 0;
        // erase stops at the end by itself, so Delete(3, 10) on "hello" leaves "hel". The index
        // test matters because erase throws on a start beyond the length.
        if (count > 0 && index < GetLength())
            m_str.erase(static_cast<size_t>(index), static_cast<size_t>(count));
        return GetLength();
    }
    void Append(PCXSTR s) { if (s) m_str += s; }
    // Does not stop at a terminator, so s must have n characters to read.
    void Append(PCXSTR s, int n) { if (s && n > 0) m_str.append(s, static_cast<size_t>(n)); }
    void Append(const CStringT& s) { m_str += s.m_str; }
    void AppendChar(T ch) { m_str += ch; }
    void SetString(PCXSTR s) { *this = s; }
    void SetString(PCXSTR s, int n) { m_str.clear(); Append(s, n); }

    // Formatting. The arguments go to the run-time's printf; string objects among them are
    // passed as their text pointers (as the framework's strings, which are one pointer, are),
    // and other class objects are refused at compile time instead of printing garbage.
    template <typename... Args> void Format(PCXSTR fmt, const Args&... args)
    {
        FormatRaw(fmt, FormatArg(args)...);
    }
    // If the resource cannot be loaded, the format is empty and so is the result.
    template <typename... Args> void Format(UINT formatId, const Args&... args)
    {
        CStringT fmt;
        fmt.LoadString(formatId);
        FormatRaw(fmt.GetString(), FormatArg(args)...);
    }
    template <typename... Args> void AppendFormat(PCXSTR fmt, const Args&... args)
    {
        AppendFormatRaw(fmt, FormatArg(args)...);
    }
    // The variadic step behind Format. Called directly, it has none of FormatArg's checks, so
    // string objects must be passed as pointers.
    void AFX_CDECL FormatRaw(PCXSTR fmt, ...)
    {
        va_list args;
        va_start(args, fmt);
        FormatV(fmt, args);
        va_end(args);
    }
    void AFX_CDECL AppendFormatRaw(PCXSTR fmt, ...)
    {
        va_list args;
        va_start(args, fmt);
        AppendFormatV(fmt, args);
        va_end(args);
    }
    // The old text is cleared before the arguments are read, so none of them may point into this
    // string.
    void FormatV(PCXSTR fmt, va_list args)
    {
        m_str.clear();
        AppendFormatV(fmt, args);
    }
    // Works in two passes, one to measure and one to write behind the existing text. Growing the
    // string can move its buffer, so no argument may point into it.
    void AppendFormatV(PCXSTR fmt, va_list args)
    {
        if (!fmt)
            return;
        va_list count;
        // Measuring uses up a va_list, and the second pass still needs args, so the first one
        // works on a copy.
        va_copy(count, args);
        int n = Traits::FormatLength(fmt, count);
        va_end(count);
        // A negative length means the format failed; the string then keeps the text it had.
        if (n <= 0)
            return;
        size_t old = m_str.size();
        m_str.resize(old + static_cast<size_t>(n));
        // The extra character is the terminator. Appending "42" to "x=" gives old = 2, n = 2 and
        // size 4; the digits go to positions 2 and 3, and the zero lands on the string's own
        // terminator at 4.
        Traits::FormatInto(&m_str[old], static_cast<size_t>(n) + 1, fmt, args);
    }

    // Loads a string resource from the framework's resource module; FALSE when absent.
    BOOL LoadString(UINT id) { return LoadString(mfc_detail::StringResourceHandle(), id); }
    BOOL LoadString(HINSTANCE inst, UINT id)
    {
        // Loads into a separate string and swaps only on success, so a missing resource leaves the
        // present text alone.
        std::basic_string<T> s;
        if (!Traits::LoadString(inst, id, s))
            return FALSE;
        m_str.swap(s);
        return TRUE;
    }

    // These operators copy the left side and append to the copy. Null pointers count as empty on
    // either side, since both the constructor and += accept them.
    friend CStringT operator+(const CStringT& a, const CStringT& b) { CStringT r(a); r += b; return r; }
    friend CStringT operator+(const CStringT& a, PCXSTR b) { CStringT r(a); r += b; return r; }
    friend CStringT operator+(PCXSTR a, const CStringT& b) { CStringT r(a); r += b; return r; }
    friend CStringT operator+(const CStringT& a, T b) { CStringT r(a); r += b; return r; }
    friend CStringT operator+(T a, const CStringT& b) { CStringT r(a, 1); r += b; return r; }
    friend CStringT operator+(const CStringT& a, PCYSTR b) { CStringT r(a); r += b; return r; }

    // Two string objects are compared over their full lengths, zeros included. The pointer forms
    // and the ordering operators use Compare, which ends at the first zero.
    friend bool operator==(const CStringT& a, const CStringT& b) { return a.m_str == b.m_str; }
    friend bool operator==(const CStringT& a, PCXSTR b) { return a.Compare(b) == 0; }
    friend bool operator==(PCXSTR a, const CStringT& b) { return b.Compare(a) == 0; }
    // True only for a string of exactly this one character.
    friend bool operator==(const CStringT& a, T b) { return a.GetLength() == 1 && a.m_str[0] == b; }
    friend bool operator!=(const CStringT& a, const CStringT& b) { return !(a == b); }
    friend bool operator!=(const CStringT& a, PCXSTR b) { return !(a == b); }
    friend bool operator!=(PCXSTR a, const CStringT& b) { return !(b == a); }
    friend bool operator!=(const CStringT& a, T b) { return !(a == b); }
    friend bool operator<(const CStringT& a, const CStringT& b) { return a.Compare(b) < 0; }
    friend bool operator<(const CStringT& a, PCXSTR b) { return a.Compare(b) < 0; }
    friend bool operator>(const CStringT& a, const CStringT& b) { return a.Compare(b) > 0; }
    friend bool operator>(const CStringT& a, PCXSTR b) { return a.Compare(b) > 0; }
    friend bool operator<=(const CStringT& a, const CStringT& b) { return a.Compare(b) <= 0; }
    friend bool operator>=(const CStringT& a, const CStringT& b) { return a.Compare(b) >= 0; }

private:
    // Returns the text pointer that printf expects for a string. The caller's object lives through
    // the whole Format call, and so does the pointer.
    static const wchar_t* FormatArg(const CStringT<wchar_t>& a) { return a.GetString(); }
    static const char* FormatArg(const CStringT<char>& a) { return a.GetString(); }
    // Only declared here, because CW2A and CA2W are still incomplete types; the definitions follow
    // those classes.
    static const char* FormatArg(const CW2A& a);
    static const wchar_t* FormatArg(const CA2W& a);
    // Decay turns an array such as a string literal into a pointer, while numbers and pointers
    // pass by value. An object that is not trivially copyable, such as std::string, stops the
    // build here.
    template <typename A> static typename std::decay<const A>::type FormatArg(const A& a)
    {
        static_assert(std::is_trivially_copyable<typename std::decay<const A>::type>::value,
                      "only numbers, characters and pointers (and strings of this library) can be formatted");
        return a;
    }

    // A string of just the terminator, used wherever a null argument should act as empty.
    static PCXSTR Empty0() { static const T zero = T(0); return &zero; }
    static int CompareRaw(PCXSTR a, PCXSTR b)
    {
        // Ordinal comparison of code units, as the framework's Compare.
        for (;; ++a, ++b) {
            // Units are compared as unsigned, so the narrow unit 0xE9 counts as 233 and sorts
            // after 'a' (97); as a signed char it would be -23 and sort before it.
            typedef typename std::make_unsigned<T>::type U;
            U ua = static_cast<U>(*a), ub = static_cast<U>(*b);
            if (ua != ub)
                return ua < ub ? -1 : 1;
            // Both strings end here. A shorter string is settled by the test above, where its
            // terminator is less than the other's next unit: "ab" before "abc".
            if (ua == 0)
                return 0;
        }
    }

    std::basic_string<T> m_str;
};

typedef CStringT<wchar_t> CStringW;
typedef CStringT<char> CStringA;
#ifdef UNICODE
typedef CStringW CString;
#else
typedef CStringA CString;
#endif

// Conversion helpers in the framework's style: CW2A(wide, code page), CA2W(narrow, code page)
// and the T forms, each holding the converted text for the life of the temporary.
class CW2A {
public:
    // Converts once and keeps the result. m_null remembers a null source, so the operators give
    // back null and not an empty string.
    explicit CW2A(const wchar_t* s, UINT cp = CP_THREAD_ACP) : m_s(s ? mfc_detail::StrTraits<char>::Convert(s, -1, cp) : std::string()), m_null(s == nullptr) {}
    // The pointer leads into this object. Stored from an unnamed CW2A, it is left dangling at the
    // end of the statement, so keep a named converter when the text is needed longer.
    operator LPSTR() { return m_null ? nullptr : &m_s[0]; }
    operator LPCSTR() const { return m_null ? nullptr : m_s.c_str(); }
private:
    std::string m_s;
    bool m_null;
};
class CA2W {
public:
    explicit CA2W(const char* s, UINT cp = CP_THREAD_ACP) : m_s(s ? mfc_detail::StrTraits<wchar_t>::Convert(s, -1, cp) : std::wstring()), m_null(s == nullptr) {}
    operator LPWSTR() { return m_null ? nullptr : &m_s[0]; }
    operator LPCWSTR() const { return m_null ? nullptr : m_s.c_str(); }
private:
    std::wstring m_s;
    bool m_null;
};
// Same-width "conversions" only hand the pointer through.
class CW2W {
public:
    // Keeps no copy, so the pointer lasts only as long as the caller's text. The code page is
    // accepted to match the converting classes and is ignored.
    explicit CW2W(const wchar_t* s, UINT = CP_THREAD_ACP) : m_p(s) {}
    operator LPCWSTR() const { return m_p; }
    // Writes through this pointer reach the caller's original text, so that text must be writable.
    operator LPWSTR() const { return const_cast<LPWSTR>(m_p); }
private:
    const wchar_t* m_p;
};
class CA2A {
public:
    explicit CA2A(const char* s, UINT = CP_THREAD_ACP) : m_p(s) {}
    operator LPCSTR() const { return m_p; }
    operator LPSTR() const { return const_cast<LPSTR>(m_p); }
private:
    const char* m_p;
};
typedef CW2A CW2CA;
typedef CA2W CA2CW;
#ifdef UNICODE
// In a UNICODE build T is wide: the forms between T and A convert and own their text, while those
// between T and W only pass the pointer on.
typedef CW2A CT2A;
typedef CW2A CT2CA;
typedef CA2W CA2T;
typedef CA2W CA2CT;
typedef CW2W CT2W;
typedef CW2W CT2CW;
typedef CW2W CW2T;
typedef CW2W CW2CT;
#else
// In a narrow build the roles swap, and the forms between T and W convert.
typedef CA2A CT2A;
typedef CA2A CT2CA;
typedef CA2A CA2T;
typedef CA2A CA2CT;
typedef CA2W CT2W;
typedef CA2W CT2CW;
typedef CW2A CW2T;
typedef CW2A CW2CT;
#endif

template <typename T> inline const char* CStringT<T>::FormatArg(const CW2A& a)
{
    // a is const, so this picks the read-only conversion, which gives null for a converter built
    // from null.
    return static_cast<LPCSTR>(a);
}
template <typename T> inline const wchar_t* CStringT<T>::FormatArg(const CA2W& a)
{
    return static_cast<LPCWSTR>(a);
}

// Splits a newline-separated resource string: the n-th field into `out`; FALSE past the end.
BOOL AFXAPI AfxExtractSubString(CString& out, LPCTSTR fullString, int subString, TCHAR sep = _T('\n'));
