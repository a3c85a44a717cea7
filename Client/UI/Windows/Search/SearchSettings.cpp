/*
 * Defines the one global settings object and its reset to zero.
 */
#include "Client/UI/Windows/Search/SearchSettings.h"

CSearchSettings g_SearchSettings;

void CSearchSettings::Clear()
{
    m_uFlags = 0;
    m_uFlagWord = 0;
    for (uint8_t& v : m_auValues)
        v = 0;
}
