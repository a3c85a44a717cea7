#pragma once
// What the category-30 map controller reads and writes of the category-30 state, and the
// controller's side of the match handlers' seam: the selected entry, entry chat lines and the own
// side of an entry.
#include "Client/Net/Handlers/Matches/MatchWindows.h"
#include "Client/UI/Windows/MatchMap/MatchMapSource.h"

class CGameMatchMapSource : public IMatchMapSource {
public:
    int32_t GetEntryCount() const override;
    bool GetEntry(int32_t index, S_MATCH_MAP_ENTRY& entry) const override;
    int32_t GetLastChangedEntry() const override;
    void SetEntryKind(int32_t entryId, uint16_t kind) override;
    void SetEntryDetailKind(int32_t entryId, uint16_t kind) override;
    void SetEntrySideSelector(int32_t entryId, int32_t selector) override;
    int32_t GetOwnSide() const override;
    bool IsEntryWindowHidden() const override;
};

// The 0x5001C half of the match handlers' seam; members added by a notice are the board
// controller's (0x50017) and keep the seam's default.
class CGameMatchMapWindows : public IMatchWindows {
public:
    bool GetSelectedEntry(int32_t& entryId) override;
    void PostEntryLine(const char* name, int32_t nameLength, int32_t subKind, int32_t number, int32_t rowKey) override;
    void RefreshEntryMark(int32_t entryId) override;
};

// Installs the source and the seam (and removes them again).
void InstallGameMatchMapSource();
void RemoveGameMatchMapSource();
