#pragma once
// What the match handlers ask of the match windows' controllers, which this area may not include:
// of the match window's controller (0x5001C) the entry selected in its list, the chat line of an
// entry notice and the refresh of an entry's mark; of the board controller (0x50017) the member
// entries a notice added (its command 0x6001B with the id). The application installs the
// controllers' side; until then nothing is selected and nothing is shown.
#include <cstdint>

class IMatchWindows {
public:
    // False when no entry is selected.
    virtual bool GetSelectedEntry(int32_t& entryId);
    virtual void PostEntryLine(const char* name, int32_t nameLength, int32_t subKind, int32_t number, int32_t rowKey);
    virtual void RefreshEntryMark(int32_t entryId);
    virtual void OnMemberAdded(int32_t id);

protected:
    ~IMatchWindows() = default;
};

IMatchWindows& GetMatchWindows();
// Installs the controllers' side (null puts the fallback back); returns the one before.
IMatchWindows* InstallMatchWindows(IMatchWindows* windows);
