#pragma once
// The rows of the info popup's table prompt: two text columns and one value per row. For list
// kind 3 the row value (the entry's code) picks the text colour: 3 or 9 style 1, 4 to 6 or 10
// style 5, 7 or 11 style 6.
#include "Client/UI/Lists/UITableDataSource.h"

#include <cstdint>
#include <vector>

class CInfoListSource : public CUITableDataSource {
public:
    // The text size, the list kind and the column settings (kinds and capacities of two columns).
    void Setup(int32_t listKind, const int32_t (&kinds)[2], const int32_t (&capacities)[2]);
    // Appends a row of two texts (the second may be null) and its value.
    void AddRow(const wchar_t* first, const wchar_t* second, int32_t value);
    // The value of a row; -1 for none.
    int32_t GetRowValue(int32_t row) const;
    int32_t GetListKind() const { return m_nListKind; }
    // The style word of a row's cells for the list kind.
    static int32_t StyleFor(int32_t listKind, int32_t value);

    intptr_t GetCell(int32_t row, int32_t column, int32_t* pStyle) override;
    void Clear() override;

private:
    int32_t m_nListKind = 0;
    std::vector<int32_t> m_Values;
};
