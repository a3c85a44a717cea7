/*
 * Keeps match messages in a fixed ring where a write index of -1 stands for full, so that equal
 * read and write indexes can only mean empty.
 */
#include "Client/UI/Windows/Match/MatchMessageRing.h"

void CMatchMessageRing::Clear()
{
    for (S_MATCH_MESSAGE& slot : m_aSlots)
        slot = S_MATCH_MESSAGE();
    m_nRead = 0;
    m_nWrite = 0;
}

bool CMatchMessageRing::Push(int32_t type, int32_t value)
{
    if (m_nWrite < 0)
        return false;
    S_MATCH_MESSAGE& slot = m_aSlots[m_nWrite];
    slot.nType = type;
    slot.nValue = value;
    slot.nUsed = 1;
    ++m_nWrite;
    if (m_nWrite >= kSlots) {
        // Past the last slot: the first free slot below the read index, or full.
        m_nWrite = -1;
        for (int i = 0; i < m_nRead; ++i)
            if (m_aSlots[i].nUsed == 0) {
                m_nWrite = i;
                break;
            }
    } else if (m_aSlots[m_nWrite].nUsed != 0) {
        m_nWrite = -1;
    }
    return true;
}

bool CMatchMessageRing::Pop()
{
    if (IsEmpty())
        return false;
    m_aSlots[m_nRead].nUsed = 0;
    // A full ring has no write position, so the slot just freed becomes it. With the read index at
    // 15, writing resumes at 15 and reading moves on to 0.
    if (m_nWrite < 0)
        m_nWrite = m_nRead;
    m_nRead = (m_nRead + 1) % kSlots;
    return true;
}

int CMatchMessageRing::Count() const
{
    if (m_nWrite < 0)
        return kSlots;
    return ((m_nWrite - m_nRead) % kSlots + kSlots) % kSlots;
}
