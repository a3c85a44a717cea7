#pragma once
// What the ignore controller and the ignore window read of the game state: the own player's
// ignore list, the own name and the selected target.
#include "Client/UI/Windows/Ignore/IgnoreControllerSource.h"

class CGameIgnoreSource : public IIgnoreControllerSource {
public:
    int GetCount() override;
    bool GetEntry(int position, S_IGNORE_VIEW& out) override;
    bool FindEntry(int32_t id, S_IGNORE_VIEW& out) override;
    S_IGNORE_VIEW GetNoticeEntry() override;
    bool GetOwnName(wchar_t* out, int capacity) override;
    bool GetSelectedTarget(S_IGNORE_TARGET& out) override;
};

// Installs the source for the ignore controller and window (and removes it again).
void InstallGameIgnoreSource();
void RemoveGameIgnoreSource();
