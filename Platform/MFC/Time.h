/*
 * Holds points in time and differences between them as 64-bit second counts. Subtracting two CTime
 * values gives a CTimeSpan, and adding or subtracting a span gives a CTime again. Arithmetic and
 * comparison work on the raw seconds; the time zone matters only when calendar fields are read or
 * a time is built from them.
 */
#pragma once
// CTime (seconds since 1970, UTC) and CTimeSpan, enough for file times and local dates.
#include "Platform/MFC/String.h"

#include <ctime>

class CTimeSpan {
public:
    CTimeSpan() = default;
    explicit CTimeSpan(__time64_t seconds) : m_span(seconds) {}
    // The cast comes first so that the whole sum is done in 64 bits. 1 day, 2 hours, 3 minutes and
    // 4 seconds give 93784.
    CTimeSpan(LONG days, int hours, int mins, int secs)
        : m_span(((static_cast<__time64_t>(days) * 24 + hours) * 60 + mins) * 60 + secs)
    {
    }
    __time64_t GetTimeSpan() const { return m_span; }
    LONGLONG GetDays() const { return m_span / (24 * 3600); }
    LONGLONG GetTotalHours() const { return m_span / 3600; }
    LONGLONG GetTotalMinutes() const { return m_span / 60; }
    LONGLONG GetTotalSeconds() const { return m_span; }
    // The part left after whole days: 93784 seconds are 26 total hours, less 24, so 2. Division
    // truncates toward zero, so a negative span has negative parts: -90 seconds is -1 minute and
    // -30 seconds.
    int GetHours() const { return static_cast<int>(GetTotalHours() - GetDays() * 24); }
    int GetMinutes() const { return static_cast<int>(GetTotalMinutes() - GetTotalHours() * 60); }
    int GetSeconds() const { return static_cast<int>(GetTotalSeconds() - GetTotalMinutes() * 60); }
    bool operator==(CTimeSpan o) const { return m_span == o.m_span; }
    bool operator<(CTimeSpan o) const { return m_span < o.m_span; }

private:
    __time64_t m_span = 0;
};

class CTime {
public:
    CTime() = default;
    explicit CTime(__time64_t t) : m_time(t) {}
    // A local date and time (nDST < 0: let the run-time decide daylight saving).
    CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST = -1);
    explicit CTime(const FILETIME& ft, int nDST = -1);
    explicit CTime(const SYSTEMTIME& st, int nDST = -1);
    static CTime PASCAL GetCurrentTime() { return CTime(_time64(nullptr)); }

    __time64_t GetTime() const { return m_time; }
    struct tm* GetLocalTm(struct tm* ptm) const;
    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    int GetDayOfWeek() const; // 1 = Sunday
    BOOL GetAsSystemTime(SYSTEMTIME& st) const;
    CString Format(LPCTSTR pszFormat) const;

    // Elapsed seconds, not calendar days: two local midnights across a daylight saving change lie
    // 23 or 25 hours apart where the shift is one hour.
    CTimeSpan operator-(CTime o) const { return CTimeSpan(m_time - o.m_time); }
    CTime operator+(CTimeSpan s) const { return CTime(m_time + s.GetTimeSpan()); }
    CTime operator-(CTimeSpan s) const { return CTime(m_time - s.GetTimeSpan()); }
    bool operator==(CTime o) const { return m_time == o.m_time; }
    bool operator!=(CTime o) const { return m_time != o.m_time; }
    bool operator<(CTime o) const { return m_time < o.m_time; }
    bool operator>(CTime o) const { return m_time > o.m_time; }

private:
    __time64_t m_time = 0;
};
