/*
 * Converts between a count of seconds and local calendar fields using the C run-time. The
 * constructors pass local dates through _mktime64, and the getters, GetAsSystemTime and Format go
 * back through the Local helper, so both directions follow the run-time's time zone rules.
 */
#include "Platform/MFC/Time.h"

CTime::CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST)
{
    struct tm t = {};
    // struct tm counts years from 1900 and months from 0: March 2024 becomes 124 and 2. _mktime64
    // also normalises fields, so month 13 becomes January of the next year.
    t.tm_year = nYear - 1900;
    t.tm_mon = nMonth - 1;
    t.tm_mday = nDay;
    t.tm_hour = nHour;
    t.tm_min = nMin;
    t.tm_sec = nSec;
    t.tm_isdst = nDST;
    m_time = _mktime64(&t);
}

CTime::CTime(const SYSTEMTIME& st, int nDST) : CTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, nDST) {}

CTime::CTime(const FILETIME& ft, int nDST)
{
    FILETIME local;
    SYSTEMTIME st;
    // If either conversion fails, m_time keeps its initial 0.
    if (::FileTimeToLocalFileTime(&ft, &local) && ::FileTimeToSystemTime(&local, &st))
        *this = CTime(st, nDST);
}

struct tm* CTime::GetLocalTm(struct tm* ptm) const
{
    if (!ptm)
        return nullptr;
    return _localtime64_s(ptm, &m_time) == 0 ? ptm : nullptr;
}

namespace {
struct tm Local(__time64_t t)
{
    struct tm r = {};
    _localtime64_s(&r, &t);
    return r;
}
} // namespace

int CTime::GetYear() const { return Local(m_time).tm_year + 1900; }
int CTime::GetMonth() const { return Local(m_time).tm_mon + 1; }
int CTime::GetDay() const { return Local(m_time).tm_mday; }
int CTime::GetHour() const { return Local(m_time).tm_hour; }
int CTime::GetMinute() const { return Local(m_time).tm_min; }
int CTime::GetSecond() const { return Local(m_time).tm_sec; }
int CTime::GetDayOfWeek() const { return Local(m_time).tm_wday + 1; }

BOOL CTime::GetAsSystemTime(SYSTEMTIME& st) const
{
    struct tm t = Local(m_time);
    st = {};
    st.wYear = static_cast<WORD>(t.tm_year + 1900);
    st.wMonth = static_cast<WORD>(t.tm_mon + 1);
    st.wDay = static_cast<WORD>(t.tm_mday);
    // Both structures count Sunday as 0, so no 1 is added here, unlike in GetDayOfWeek.
    st.wDayOfWeek = static_cast<WORD>(t.tm_wday);
    st.wHour = static_cast<WORD>(t.tm_hour);
    st.wMinute = static_cast<WORD>(t.tm_min);
    st.wSecond = static_cast<WORD>(t.tm_sec);
    return TRUE;
}

CString CTime::Format(LPCTSTR pszFormat) const
{
    if (!pszFormat)
        return CString();
    struct tm t = Local(m_time);
    TCHAR buf[512];
    // Returns 0 when the text does not fit the buffer, which gives an empty string rather than a
    // cut one.
    size_t n = _tcsftime(buf, 512, pszFormat, &t);
    return CString(buf, static_cast<int>(n));
}
