#pragma once
// A general list source of typed columns: wide texts of a fixed capacity or 4-byte values, one
// zero-filled row buffer per row.
#include "Client/UI/UIController.h"

#include <cstdint>
#include <vector>

class CUITableDataSource : public IUIDataSource {
public:
    static constexpr int32_t kMaxColumns = 16;
    static constexpr int32_t kMaxColumnBytes = 1024;

    // Clears the rows; stops at the first column that is empty, too large or of an unknown kind.
    void SetColumns(int32_t count, const int32_t* kinds, const int32_t* capacities);
    // A pointer into the row buffer; row = row count appends a new row first. Null for a row
    // further on, a column outside the table or rows of no size.
    uint8_t* GetCellPointer(int32_t row, int32_t column);
    // Copies at most capacity - 1 characters and a terminator.
    void SetCellText(int32_t row, int32_t column, const wchar_t* text);
    void SetColumnWidth(int32_t column, float width);

    int32_t GetCount() override { return static_cast<int32_t>(m_Rows.size()); }
    int32_t GetColumnCount() override { return m_nColumns; }
    int32_t GetColumnKind(int32_t column) override;
    intptr_t GetCell(int32_t row, int32_t column, int32_t* pStyle) override;
    float GetCellWidth(int32_t column) override;
    void Clear() override { m_Rows.clear(); }

private:
    static bool IsTextKind(int32_t kind) { return kind == 0 || kind == 3; }

    int32_t m_nColumns = 0;
    int32_t m_anKind[kMaxColumns] = {};
    int32_t m_anCapacity[kMaxColumns] = {};
    float m_afWidth[kMaxColumns] = {};
    int32_t m_anOffset[kMaxColumns] = {};
    int32_t m_nRowSize = 0;
    std::vector<std::vector<uint8_t>> m_Rows;
};
