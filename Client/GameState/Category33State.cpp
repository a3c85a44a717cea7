#include "Client/GameState/Category33State.h"

void CCategory33State::Clear()
{
    m_nState = 0;
}
