#pragma once
// The search and paged text controllers' view of the running game: the own location code, the
// search-allowed word, the three search values a reset of the search form clears, and the paged
// text record the board notices keep (mode, page index, selected entry id).
#include "Client/UI/Windows/Search/SearchSource.h"

class CGameSearchSource : public ISearchSource {
public:
    int32_t GetGlobalLocationCode() const override;
    int32_t GetSearchAllowed() const override;
    void ClearSearchValues() override;
    int32_t GetPagedMode() const override;
    void SetPagedMode(int32_t mode) override;
    int32_t GetPageIndex() const override;
    void SetPageIndex(int32_t page) override;
    int32_t GetSelectedEntry() const override;
    void SetSelectedEntry(int32_t id) override;
};

// Installs the source for the search and paged text controllers (and removes it again).
void InstallGameSearchSource();
void RemoveGameSearchSource();
