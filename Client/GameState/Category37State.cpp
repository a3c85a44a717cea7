/*
 * Runs a countdown whose start and end are decided by the server. StartFromReply stores the
 * duration that ApplyNotice2 reuses for a restart, so the reply has to come before such a notice
 * for it to have a time to count. Tick works while m_nRunning is set, and each start or step
 * announces the new time with the same event.
 */
#include "Client/GameState/Category37State.h"

#include "Client/Base/EventBus.h"
#include "Client/Base/EventIds.h"

void CCategory37State::Clear()
{
    m_nFirstId = 0;
    m_nSecondId = 0;
    m_nTimerId = 0;
    m_nSecondRequestValue = 0;
    m_nDuration = 0;
    m_nThirdValue = 0;
    m_nRunning = 0;
    m_nFirstRequestValue = 0;
    m_fRemaining = 0.0f;
    m_nLastValue = 0;
}

bool CCategory37State::StartFromReply(uint32_t duration, int32_t firstValue, int32_t secondValue, int32_t timerId)
{
    m_nDuration = duration;
    m_nFirstRequestValue = firstValue;
    m_nSecondRequestValue = secondValue;
    m_nTimerId = timerId;
    m_fRemaining = static_cast<float>(duration);
    g_EventBus.Fire(kEventCategory37Tick, 0);
    m_nRunning = 1;
    return true;
}

void CCategory37State::StopTimer()
{
    m_nTimerId = 0;
    m_nRunning = 0;
}

void CCategory37State::ApplyNotice2(int32_t firstId, int32_t secondId, int32_t thirdValue, int32_t timerId)
{
    m_nFirstId = firstId;
    m_nSecondId = secondId;
    m_nThirdValue = thirdValue;
    m_nTimerId = timerId;
    // Stops a running countdown even when no timer id follows; with one, the time starts over from
    // the full duration.
    m_nRunning = 0;
    if (timerId == 0)
        return;
    m_fRemaining = static_cast<float>(m_nDuration);
    g_EventBus.Fire(kEventCategory37Tick, 0);
    m_nRunning = 1;
}

void CCategory37State::ApplyNotice3(int32_t value)
{
    m_nSecondId = 0;
    m_nRunning = 0;
    m_nLastValue = value;
}

void CCategory37State::Tick(float seconds)
{
    if (m_nRunning == 0)
        return;
    // Deliberately not stopped at 0: the server's reply or notice ends the timer.
    m_fRemaining -= seconds;
    g_EventBus.Fire(kEventCategory37Tick, 0);
}
