/*
 * Resets an entry and stores its position and short texts. Cells and links are merely forgotten
 * here, so taking the entry out of the grid is the board's task.
 */
#include "Client/UI/Windows/FieldMap/MarkerEntry.h"

void CMarkerEntry::Reset()
{
    m_Cells.clear();
    m_fX = m_fY = m_fPrevX = m_fPrevY = 0.0f;
    m_nLock = 0;
    m_nKey = 0;
    m_nPriority = 0;
    m_nKind = 1;
    m_pPrev = m_pNext = nullptr;
    m_szLetter[0] = m_szLetter[1] = 0;
    for (wchar_t& c : m_szName)
        c = 0;
}

void CMarkerEntry::SetPosition(float x, float y, bool keepPrevious)
{
    if (keepPrevious && m_nLock == 0) {
        m_fPrevX = m_fX;
        m_fPrevY = m_fY;
    }
    m_fX = x;
    m_fY = y;
}

void CMarkerEntry::SetLetter(const wchar_t* letter)
{
    if (letter == nullptr)
        return;
    m_szLetter[0] = letter[0];
    m_szLetter[1] = 0;
}

void CMarkerEntry::SetName(const wchar_t* name)
{
    if (name == nullptr)
        return;
    for (wchar_t& c : m_szName)
        c = 0;
    // Copying stops after 20 characters, so the last unit, zeroed above, stays the terminator.
    for (int i = 0; i < kNameUnits - 1 && name[i] != 0; ++i)
        m_szName[i] = name[i];
}
