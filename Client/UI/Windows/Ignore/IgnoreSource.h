#pragma once
// The rows of the ignore window's list: the ids of the ignore list's entries in list order, with
// a copy of each entry taken when the list is rebuilt. The list shows one text column, the name;
// entries of kind 1 are drawn in the second text colour so that the two kinds can be told apart.
#include "Client/UI/UIController.h"
#include "Client/UI/Windows/Ignore/IgnoreControllerSource.h"

#include <cstdint>
#include <vector>

class CIgnoreSource : public IUIDataSource {
public:
    static constexpr int32_t kKindStyle = 2;   // the list view's second text colour

    // Empties the ids, takes a copy of the whole ignore list and appends each entry's id in order.
    void Rebuild();

    int32_t GetCount() override { return static_cast<int32_t>(m_Ids.size()); }
    int32_t GetColumnCount() override { return 1; }
    int32_t GetColumnKind(int32_t /*column*/) override { return 0; }
    intptr_t GetCell(int32_t row, int32_t column, int32_t* pStyle) override;
    // 0 for a row out of range.
    int32_t GetEntryId(int32_t row) override;
    void Clear() override;

    const std::vector<int32_t>& GetIds() const { return m_Ids; }

private:
    std::vector<int32_t> m_Ids;
    std::vector<S_IGNORE_VIEW> m_Entries;
};
