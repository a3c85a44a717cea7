#pragma once
// The rows of the world list: one per world of the web authentication, with its code and name,
// kind, date and status columns, coloured by the account's state on that world, and the rule
// whether it may be entered.
#include "Client/UI/UIController.h"
#include "Client/UI/Windows/PreGame/PreGameSource.h"

#include <cstdint>
#include <vector>

// Flag bits of a world entry.
constexpr uint32_t kWorldFlagB = 0x08000000u;
constexpr uint32_t kWorldFlagA = 0x20000000u;
constexpr uint32_t kWorldFlagClear = 0x40000000u;

struct S_WORLD_LIST_ROW {
    static constexpr int kTextUnits = 128;
    int32_t nKind = 0;   // 0-4 as the date rating, 6 and 7 closed
    int32_t nStatus = 0; // selects the status text
    int32_t nStyle = 1;  // text colour index: 1 white, 2 gold, 3 red, 4 grey
    S_WEB_WORLD_VIEW Entry;
    wchar_t awcName[kTextUnits] = {};
    wchar_t awcKind[kTextUnits] = {};
    wchar_t awcDate[kTextUnits] = {};
};

// A: bit 29 without bit 30; B: bit 27 without bit 30.
bool IsWorldFlagA(uint32_t flags);
bool IsWorldFlagB(uint32_t flags);

// One row from a world entry; accountFlag is the account flag F; the id code comes from the
// source.
S_WORLD_LIST_ROW BuildWorldRow(const S_WEB_WORLD_VIEW& entry, bool accountFlag, IPreGameSource& source);

class CWorldListSource : public IUIDataSource {
public:
    static constexpr int kColumns = 4;

    CWorldListSource();

    void AddEntry(const S_WEB_WORLD_VIEW& entry, bool accountFlag, IPreGameSource& source);
    // Whether the row's world may be entered; false for a row out of range.
    bool IsSelectable(int32_t row, bool accountFlag) const;
    static bool IsSelectable(const S_WORLD_LIST_ROW& row, bool accountFlag);
    const S_WORLD_LIST_ROW* GetRow(int32_t row) const;
    // Status text of a status (text table 2).
    static const wchar_t* StatusText(int32_t status);

    int32_t GetCount() override { return static_cast<int32_t>(m_Rows.size()); }
    int32_t GetColumnCount() override { return kColumns; }
    int32_t GetColumnKind(int32_t /*column*/) override { return 0; }
    intptr_t GetCell(int32_t row, int32_t column, int32_t* pStyle) override;
    int32_t GetEntryId(int32_t row) override;
    void Clear() override { m_Rows.clear(); }

private:
    std::vector<S_WORLD_LIST_ROW> m_Rows;
};
