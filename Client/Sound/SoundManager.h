#pragma once
// The game's sound manager as the application core calls it: its start answers success and
// nothing is played.
#include <cstdint>

#include "Shared/StandIn.h"

struct S_GRAPHICS_STARTUP;

class CSoundManager {
public:
    // Nonzero on success.
    int Start(const S_GRAPHICS_STARTUP& startup)
    {
        CALYXO_STAND_IN("sound manager: no sound system, the program stays silent");
        return 1;
    }
    void Stop() {}
    void LoadTables() {}
    void ApplyVolumeOptions(int mute) {}
    void StopAll() {}
    // A non-positioned interface sound.
    void PlayInterfaceSound(int /*soundId*/) {}
    // Whether sound stays on while the main window is inactive.
    bool KeepsSoundInBackground() const { return false; }
    // The lock exists once the sound system has started; without one there is none.
    bool HasLock() const { return false; }
    void EnterWorldMusic() {}
    // The sound service thread's id, 0 while there is none.
    uint32_t GetServiceThreadId() const { return 0; }
};

inline CSoundManager g_SoundManager;
