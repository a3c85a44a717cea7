#include "Client/GameState/Category30Session.h"

#include <cstring>

void CCategory30Session::Clear()
{
    m_nState = 0;
    m_nMode = 2;
    std::memset(m_anCounters, 0, sizeof m_anCounters);
}
