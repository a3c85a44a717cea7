/*
 * Resets the category-16 values and converts incoming UTF-8 text into the fixed buffer.
 */
#include "Client/GameState/Category16State.h"

#include "Shared/UString/UStringConvert.h"

#include <cstring>

void CCategory16State::Clear()
{
    m_nFlagA = 0;
    m_nFlagB = 0;
    m_nLastRefusalStatus = 1;
    m_nValueB = 1;
    m_nValueA = 0;
    std::memset(m_szText, 0, sizeof m_szText);
}

void CCategory16State::SetTextUtf8(const char* utf8, int length)
{
    std::memset(m_szText, 0, sizeof m_szText);
    // Null text or a length of 0 or less leaves the text empty.
    if (utf8 && length > 0)
        Utf8ToUtf16(m_szText, kTextUnits, utf8, length);
    m_szText[kTextUnits] = 0;
}
