#pragma once
// The rows of the match group window: five rows of {leader image, member name}; the row id is
// the member id. The match controller refills it from the group state.
#include "Client/UI/UIController.h"

#include <string>

class CMatchGroupSource : public IUIDataSource
{
public:
    static constexpr int32_t kRows = 5;
    static constexpr int32_t kLeaderImage = 283;
    // Longer names are shown as an empty text.
    static constexpr size_t kLongestName = 8;

    explicit CMatchGroupSource(bool wide = false) : m_bWide(wide) {}

    // A row: the member id (0 for an empty slot), its name (null when the member is not found)
    // and whether it leads the group.
    void SetRow(int32_t row, int32_t id, const wchar_t* name, bool leader);
    const std::wstring& GetName(int32_t row) const;
    int32_t GetImage(int32_t row) const;

    int32_t GetCount() override { return kRows; }
    int32_t GetColumnCount() override { return 2; }
    int32_t GetColumnKind(int32_t column) override { return column == 0 ? 1 : 0; }
    intptr_t GetCell(int32_t row, int32_t column, int32_t* pStyle) override;
    float GetCellWidth(int32_t /*column*/) override { return m_bWide ? 20.0f : 14.0f; }
    int32_t GetEntryId(int32_t row) override;

private:
    struct S_ROW
    {
        int32_t nId = 0;
        int32_t nImage = -1;
        std::wstring Name = L"-----";
    };
    S_ROW m_aRows[kRows];
    bool m_bWide;
};
