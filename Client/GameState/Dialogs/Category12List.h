#pragma once
// The marker board's second object: three points, four values and up to 64 rows (an entry byte,
// a position, three link or kind bytes, a two-unit code and a name). Only notices fill it.
#include "Client/GameState/FeatureState.h"

#include <cstdint>

// One row as a notice gives it: UTF-8 code and name with their byte lengths.
struct S_CATEGORY12_ROW
{
    uint8_t a;
    int16_t b;
    int16_t c;
    uint8_t d;
    uint8_t e;
    uint8_t f;
    const char* code;
    int32_t codeLength;
    const char* name;
    int32_t nameLength;
};

class CCategory12List : public CFeatureState {
public:
    static constexpr int kRows = 64;
    static constexpr int kCodeUnits = 2;
    static constexpr int kNameUnits = 21;

    explicit CCategory12List(CFeatureStates& owner) : CFeatureState(owner) { Zero(); }

    // Points A and B, values 1 to 4 and the byte G 0; the rows and their count stay.
    void Clear() override;
    void Zero();

    void SetPointA(float a, float b, int16_t word);
    void SetPoints(float a, float b, float c, float d, int16_t word);
    // Point C from thousandths.
    void SetPointC(int32_t value, int32_t x, int32_t z);
    void SetValue2(int32_t value) { m_nValue2 = value; }
    // Value 1, value 4, the count and the first rows (at most 64).
    void SetRows(int32_t value1, int16_t value4, int32_t count, const S_CATEGORY12_ROW* rows);
    void SetFirstRow(uint8_t a, int16_t b, int16_t c);
    // Rows chained by their neighbours' bytes; G the final byte.
    void SetRowChain(int32_t count, const uint8_t* a, const int16_t* b, const int16_t* c, uint8_t g);
    void SetFirstByte(uint8_t a);
    void SetBytes(const uint8_t* bytes, int32_t count);
    void SetOneRow(uint8_t a, uint8_t d, const char* code, int32_t codeLength, const char* name, int32_t nameLength);
    void SetBytesAndRow(int32_t value2, const uint8_t* bytes, int32_t count, uint8_t d, const char* code,
                        int32_t codeLength, const char* name, int32_t nameLength);
    void ClearRows();

    float m_afPointA[2];
    float m_afPointB[2];
    float m_afPointC[2];
    int32_t m_nValue1;
    int32_t m_nValue2;
    int32_t m_nRowCount;
    int16_t m_nValue3;
    int16_t m_nValue4;
    uint8_t m_anA[kRows];
    uint8_t m_anD[kRows];
    uint8_t m_anE[kRows];
    uint8_t m_anF[kRows];
    uint8_t m_nG;
    int16_t m_anB[kRows];
    int16_t m_anC[kRows];
    wchar_t m_szCode[kRows][kCodeUnits + 1];
    wchar_t m_szName[kRows][kNameUnits + 1];

private:
    void ResetRows();
    void SetCodeAndName(int row, const char* code, int32_t codeLength, const char* name, int32_t nameLength);
};
