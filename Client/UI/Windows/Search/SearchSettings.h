#pragma once
// The global search settings the search form writes: a flag byte, a 16-bit flag word and four
// value bytes (first range low and high, second range low and high).
#include <cstdint>

class CSearchSettings {
public:
    void Clear();

    uint8_t m_uFlags = 0;
    uint16_t m_uFlagWord = 0;
    uint8_t m_auValues[4] = {};
};

extern CSearchSettings g_SearchSettings;
