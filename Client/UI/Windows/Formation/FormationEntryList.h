#pragma once
// The formation window's two entry lists (offers received and requests sent) and the list source
// over each: entries of a short name, a value and an id.
#include "Client/UI/UIController.h"

#include <cstdint>
#include <string>
#include <vector>

// An entry of the formation window's two lists: a short name, a value and an id.
struct S_FORMATION_ENTRY
{
    static constexpr int kTextUnits = 8;
    wchar_t szText[kTextUnits + 1] = {};
    int32_t nValue = 0;
    int32_t nId = 0;
};

// The list source over one of the entry lists (three columns).
class CFormationEntryList : public IUIDataSource {
public:
    explicit CFormationEntryList(bool offers) : m_bOffers(offers) {}
    int32_t GetCount() override { return static_cast<int32_t>(m_Entries.size()); }
    int32_t GetColumnCount() override { return 3; }
    int32_t GetColumnKind(int32_t column) override { return m_bOffers && column == 0 ? 1 : 0; }
    intptr_t GetCell(int32_t row, int32_t column, int32_t* pStyle) override;
    float GetCellWidth(int32_t column) override;
    int32_t GetEntryId(int32_t row) override;
    void Clear() override { m_Entries.clear(); }

    // Appends an entry whose text is cut to eight units.
    void Add(const wchar_t* text, int32_t value, int32_t id);
    // Removes the entry of an id (or, with byName, of a name); its text goes to `removed`.
    bool Remove(int32_t id, std::wstring* removed = nullptr);
    bool RemoveByName(const wchar_t* name);
    S_FORMATION_ENTRY* FindByValue(int32_t value);
    bool HasId(int32_t id) const;
    size_t Size() const { return m_Entries.size(); }
    const S_FORMATION_ENTRY& At(size_t i) const { return m_Entries[i]; }

private:
    bool m_bOffers;
    std::vector<S_FORMATION_ENTRY> m_Entries;
    std::wstring m_Cell;
};

