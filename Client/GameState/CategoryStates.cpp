/*
 * Returns small feature states to their starting values and appends ids to the category-30 list,
 * whose count also bounds what GetId returns.
 */
#include "Client/GameState/CategoryStates.h"

#include <cstring>

void CCategory30Manager::Reset()
{
    m_nPhase = 0;
    m_nKind = 0;
    m_nObjectId = 0;
    std::memset(m_anIds, 0, sizeof m_anIds);
    m_nIdCount = 0;
}

bool CCategory30Manager::AppendId(uint32_t id)
{
    if (m_nIdCount >= kMaxIds)
        return false;
    m_anIds[m_nIdCount++] = id;
    return true;
}

void CCategory30Session::Reset()
{
    m_nState = 0;
    // The mode goes to 2, not to the 0 of a new session.
    m_nMode = 2;
    std::memset(m_anCounters, 0, sizeof m_anCounters);
}

void CCategory16State::Clear()
{
    m_anOnes[0] = 1;
    m_anOnes[1] = 1;
    std::memset(m_anWords, 0, sizeof m_anWords);
    std::memset(m_aBlock, 0, sizeof m_aBlock);
    m_nShort = 0;
    m_nLast = 0;
}
