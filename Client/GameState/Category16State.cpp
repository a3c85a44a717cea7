#include "Client/GameState/Category16State.h"

#include <cstring>

void CCategory16State::Clear()
{
    m_anOnes[0] = 1;
    m_anOnes[1] = 1;
    std::memset(m_anWords, 0, sizeof m_anWords);
    std::memset(m_anBlock, 0, sizeof m_anBlock);
    m_nShort = 0;
    m_nLast = 0;
}
