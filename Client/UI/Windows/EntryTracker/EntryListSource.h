#pragma once
// The entry tracker's row source for a list view: the entry ids of one group, each row showing
// the entry's name (the entry table's text column 2) and text 1284 formatted with the row's
// integer column 0.
#include "Client/UI/UIController.h"

#include <string>
#include <vector>

class CEntryListSource : public IUIDataSource {
public:
    static constexpr float kRowHeight = 14.0f;

    int32_t GetCount() override { return static_cast<int32_t>(m_Ids.size()); }
    int32_t GetColumnCount() override { return 2; }
    int32_t GetColumnKind(int32_t /*column*/) override { return 0; }
    intptr_t GetCell(int32_t row, int32_t column, int32_t* pStyle) override;
    int32_t GetEntryId(int32_t row) override;
    void Clear() override { m_Ids.clear(); }
    float GetRowHeight() const { return kRowHeight; }

    // The text of a cell (empty for ids at or below 0xC000, rows out of range and other columns).
    std::wstring GetText(int32_t row, int32_t column) const;
    // The ids of the group's list, in order; none when the group has no list.
    void Refill(int32_t groupKey);
    const std::vector<int32_t>& GetIds() const { return m_Ids; }

private:
    std::vector<int32_t> m_Ids;
    std::wstring m_strCell;
};
