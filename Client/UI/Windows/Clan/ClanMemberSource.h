#pragma once
// The rows of the clan window's member list: the indexes of the clan's member entries that are
// shown (the online ones, or all with the show-all flag), in display order, sorted by one of four
// keys. Each key remembers its direction in one byte that every clan window shares for the whole
// run; a click on a column header sorts by that column and reverses its direction, a refresh
// keeps the order the list shows.
#include "Client/UI/UIController.h"

#include <cstdint>
#include <string>
#include <vector>

class CClanMemberSource : public IUIDataSource {
public:
    // Sort keys, one per list column.
    enum : int32_t { KEY_NAME = 0, KEY_VALUE_B = 1, KEY_RANK = 2, KEY_VALUE_A = 3, KEY_COUNT = 4 };

    // Rebuilds the shown members from the clan and sorts them in the order the list shows.
    void Refresh();
    // Sorts by the key in the direction its bit gives, then reverses that bit.
    void Sort(int32_t key);

    int32_t GetSortKey() const { return m_nSortKey; }
    int32_t GetShowAll() const { return m_nShowAll; }
    void SetShowAll(int32_t on) { m_nShowAll = on; }
    // The member-entry index shown at a row, -1 outside the rows.
    int32_t GetMemberIndex(int32_t row) const;
    const std::vector<int32_t>& GetShown() const { return m_Shown; }

    // The shared direction bits: bit k set sorts key k ascending.
    static uint8_t GetDirectionBits();
    static void SetDirectionBits(uint8_t bits);

    int32_t GetCount() override { return static_cast<int32_t>(m_Shown.size()); }
    int32_t GetColumnCount() override { return KEY_COUNT; }
    int32_t GetColumnKind(int32_t column) override { return column >= 0 && column < KEY_COUNT ? 0 : -1; }
    intptr_t GetCell(int32_t row, int32_t column, int32_t* pStyle) override;
    int32_t GetEntryId(int32_t row) override { return GetMemberIndex(row); }
    void Clear() override;

private:
    void SortIn(int32_t key, bool ascending);
    void MakeCells();

    int32_t m_nShowAll = 0;
    std::vector<int32_t> m_Shown;
    int32_t m_nSortKey = 0;
    // The texts of the shown rows, KEY_COUNT a row.
    std::vector<std::wstring> m_Cells;
};
