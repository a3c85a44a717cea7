/*
 * Stores what server notices say about a marker board as plain fields that readers take directly.
 * Row setters share ResetRows, which empties the rows and byte G before new data goes in, so rows
 * from an earlier notice never mix with later ones. Texts arrive as UTF-8 with a byte length and
 * are kept as zero-terminated wide strings. The point setters leave the rows alone.
 */
#include "Client/GameState/Dialogs/Category12List.h"

#include "Shared/UString/UStringConvert.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <iterator>

namespace {

// Bounds a received count to the row arrays: -5 gives 0, 70 gives 64.
int32_t ClampRows(int32_t count)
{
    return std::max(0, std::min(count, static_cast<int32_t>(CCategory12List::kRows)));
}

void CopyUtf8(wchar_t* field, int units, const char* text, int32_t length)
{
    // Clears the terminator slot too, so a shorter text leaves nothing of the previous one; null
    // or empty input ends as an empty string.
    std::wmemset(field, 0, static_cast<size_t>(units) + 1);
    if (text && length > 0)
        Utf8ToUtf16(field, units, text, length);
    field[units] = 0;
}

} // namespace

void CCategory12List::Zero()
{
    // The row count and point C are set here because neither Clear nor ResetRows touches them.
    m_nRowCount = 0;
    std::fill(std::begin(m_afPointC), std::end(m_afPointC), 0.0f);
    Clear();
    ResetRows();
}

void CCategory12List::Clear()
{
    std::fill(std::begin(m_afPointA), std::end(m_afPointA), 0.0f);
    std::fill(std::begin(m_afPointB), std::end(m_afPointB), 0.0f);
    m_nValue1 = m_nValue2 = 0;
    m_nValue3 = m_nValue4 = 0;
    m_nG = 0;
}

void CCategory12List::ResetRows()
{
    std::memset(m_anA, 0, sizeof m_anA);
    std::memset(m_anD, 0, sizeof m_anD);
    std::memset(m_anE, 0, sizeof m_anE);
    std::memset(m_anF, 0, sizeof m_anF);
    std::memset(m_anB, 0, sizeof m_anB);
    std::memset(m_anC, 0, sizeof m_anC);
    std::memset(m_szCode, 0, sizeof m_szCode);
    std::memset(m_szName, 0, sizeof m_szName);
    // G goes with the rows, so a setter that has a new G must store it after this call.
    m_nG = 0;
}

void CCategory12List::SetCodeAndName(int row, const char* code, int32_t codeLength, const char* name,
                                     int32_t nameLength)
{
    CopyUtf8(m_szCode[row], kCodeUnits, code, codeLength);
    CopyUtf8(m_szName[row], kNameUnits, name, nameLength);
}

void CCategory12List::SetPointA(float a, float b, int16_t word)
{
    m_afPointA[0] = a;
    m_afPointA[1] = b;
    m_nValue3 = word;
}

void CCategory12List::SetPoints(float a, float b, float c, float d, int16_t word)
{
    SetPointA(a, b, word);
    m_afPointB[0] = c;
    m_afPointB[1] = d;
}

void CCategory12List::SetPointC(int32_t value, int32_t x, int32_t z)
{
    m_nValue1 = value;
    // Integer thousandths become floats: 12500 gives 12.5.
    m_afPointC[0] = static_cast<float>(x) / 1000.0f;
    m_afPointC[1] = static_cast<float>(z) / 1000.0f;
}

void CCategory12List::SetRows(int32_t value1, int16_t value4, int32_t count, const S_CATEGORY12_ROW* rows)
{
    m_nValue1 = value1;
    m_nValue4 = value4;
    // Keeps the count as given while n bounds the copy: a count of 70 is stored as 70 and fills
    // rows 0 to 63.
    m_nRowCount = count;
    ResetRows();
    const int32_t n = rows ? ClampRows(count) : 0;
    for (int32_t i = 0; i < n; ++i) {
        const S_CATEGORY12_ROW& r = rows[i];
        m_anA[i] = r.a;
        m_anB[i] = r.b;
        m_anC[i] = r.c;
        m_anD[i] = r.d;
        m_anE[i] = r.e;
        m_anF[i] = r.f;
        SetCodeAndName(i, r.code, r.codeLength, r.name, r.nameLength);
    }
}

void CCategory12List::SetFirstRow(uint8_t a, int16_t b, int16_t c)
{
    // Only row 0 is filled; m_nRowCount keeps its earlier value, as it also does in SetFirstByte
    // and SetOneRow.
    ResetRows();
    m_anA[0] = a;
    m_anB[0] = b;
    m_anC[0] = c;
}

void CCategory12List::SetRowChain(int32_t count, const uint8_t* a, const int16_t* b, const int16_t* c, uint8_t g)
{
    m_nRowCount = ClampRows(count);
    ResetRows();
    // All three arrays are needed; with one absent the chain is empty, yet G is still stored
    // below.
    if (!a || !b || !c)
        m_nRowCount = 0;
    for (int32_t i = 0; i < m_nRowCount; ++i) {
        m_anA[i] = a[i];
        m_anB[i] = b[i];
        m_anC[i] = c[i];
    }
    // Runs after column A is complete, because F reads the following row. Bytes 5, 6, 7 give E =
    // 0, 5, 6 and F = 6, 7, 0, where 0 marks the end of the chain.
    for (int32_t i = 0; i < m_nRowCount; ++i) {
        if (i >= 1)
            m_anE[i] = m_anA[i - 1];
        if (i + 1 < m_nRowCount)
            m_anF[i] = m_anA[i + 1];
    }
    m_nG = g;
}

void CCategory12List::SetFirstByte(uint8_t a)
{
    ResetRows();
    m_anA[0] = a;
}

// The count is the block's length, which is at most the rows' 64.
void CCategory12List::SetBytes(const uint8_t* bytes, int32_t count)
{
    m_nRowCount = bytes ? ClampRows(count) : 0;
    ResetRows();
    for (int32_t i = 0; i < m_nRowCount; ++i)
        m_anA[i] = bytes[i];
}

void CCategory12List::SetOneRow(uint8_t a, uint8_t d, const char* code, int32_t codeLength, const char* name,
                                int32_t nameLength)
{
    ResetRows();
    m_anA[0] = a;
    m_anD[0] = d;
    SetCodeAndName(0, code, codeLength, name, nameLength);
}

void CCategory12List::SetBytesAndRow(int32_t value2, const uint8_t* bytes, int32_t count, uint8_t d, const char* code,
                                     int32_t codeLength, const char* name, int32_t nameLength)
{
    m_nValue2 = value2;
    m_nRowCount = bytes ? ClampRows(count) : 0;
    ResetRows();
    // D, code and name describe row 0 alone, while the bytes spread over column A. Row 0 is filled
    // even when the bytes are null and the count is 0.
    m_anD[0] = d;
    SetCodeAndName(0, code, codeLength, name, nameLength);
    for (int32_t i = 0; i < m_nRowCount; ++i)
        m_anA[i] = bytes[i];
}

void CCategory12List::ClearRows()
{
    m_nRowCount = 0;
    ResetRows();
}
