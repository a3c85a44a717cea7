#include "Client/GameState/Category30Manager.h"

#include <cstring>

void CCategory30Manager::Clear()
{
    m_nPhase = 0;
    m_nKind = 0;
    m_nObjectId = 0;
    m_nFlagWord = 0;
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
