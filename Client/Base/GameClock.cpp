/*
 * Holds the shared clock sample and frame delta as plain globals; Sample only reads the system
 * timer, and its result reaches GetAppTimeMs only through SetAppTimeMs.
 */
#include "Client/Base/GameClock.h"

#include <windows.h>
#include <mmsystem.h>

float g_afFrameDelta[2] = {0.0f, 0.0f};

namespace {
uint32_t s_nAppTimeMs = 0;
}

uint32_t GetAppTimeMs()
{
    return s_nAppTimeMs;
}

void SetAppTimeMs(uint32_t ms)
{
    s_nAppTimeMs = ms;
}

void StoreFrameDelta(float seconds)
{
    g_afFrameDelta[0] = seconds;
    // A step of 0.05 s stores 3.0 here.
    g_afFrameDelta[1] = seconds * 60.0f;
}

CGameClock::CGameClock()
{
    TIMECAPS caps = {};
    if (timeGetDevCaps(&caps, sizeof(caps)) == TIMERR_NOERROR) {
        m_nPeriod = caps.wPeriodMin;
        timeBeginPeriod(m_nPeriod);
    }
}

CGameClock::~CGameClock()
{
    // Zero means the constructor raised nothing; otherwise timeEndPeriod must get the same period
    // as timeBeginPeriod.
    if (m_nPeriod)
        timeEndPeriod(m_nPeriod);
}

uint32_t CGameClock::Sample()
{
    return timeGetTime();
}
