#pragma once
// The windows the own player tells about itself: the match board's controller (0x50017) and the
// field map's (0x5000C), found in the controller table when they are there.
#include "Client/Actor/LocalPlayer/OwnPlayerWindows.h"

class CGameOwnPlayerWindows : public IOwnPlayerWindows {
public:
    void OnMatchPlaceChecked(bool valid) override;
    void OnOwnPlayerDied() override;
    void OnSubAreaEntered() override;
};
