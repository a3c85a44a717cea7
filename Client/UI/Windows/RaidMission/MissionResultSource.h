#pragma once
// The rows of a raid mission's result page: up to 20 named rows with their points.
#include "Client/UI/UIController.h"

#include <cstdint>
#include <string>

class CMissionResultSource : public IUIDataSource {
public:
    static constexpr int kRows = 20;
    static constexpr int kNameChars = 20;

    int32_t GetCount() override { return m_nRows; }
    int32_t GetColumnCount() override { return 2; }
    int32_t GetColumnKind(int32_t /*column*/) override { return 0; }
    intptr_t GetCell(int32_t row, int32_t column, int32_t* pStyle) override;
    float GetCellWidth(int32_t /*column*/) override { return 14.0f; }
    int32_t GetEntryId(int32_t row) override { return row >= 0 && row < kRows ? m_anIds[row] : 0; }

    // The row count from a notice, kept within the 20 rows.
    void SetRowCount(int32_t rows);
    // A row's name (a longer one leaves the name empty) and points; false outside the rows.
    bool SetRow(int32_t row, const wchar_t* name, int32_t points);
    // Whether result id [row] is set: only then column 1 shows the points.
    void SetRowIdSet(int32_t row, bool set);
    const wchar_t* GetName(int32_t row) const { return row >= 0 && row < kRows ? m_szNames[row] : L""; }
    int32_t GetPoints(int32_t row) const { return row >= 0 && row < kRows ? m_anValues[row] : 0; }

private:
    int32_t m_anIds[kRows] = {};
    wchar_t m_szNames[kRows][34] = {};
    int32_t m_anValues[kRows] = {};
    bool m_abIdSet[kRows] = {};
    int32_t m_nRows = 0;
    std::wstring m_Cell;
};
