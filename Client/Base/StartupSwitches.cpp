/*
 * Holds one set of start-up values that the graphics, cursor and sound code read through plain
 * getters. SetDefaultStartupSwitches has to run before the first reader, and
 * SetSoundDisabledSwitch after it.
 */
#include "Client/Base/StartupSwitches.h"

namespace {

struct S_STARTUP_SWITCHES {
    int nHardwareCursor;
    int nLoadLevelA;
    int nLoadLevelB;
    int nSafeGraphics;
    int nAntialias;
    int nVSync;
    int nBackBuffers;
    int nSoundMode;
    int nSoundDisabled;
    int nBackgroundSound;
};

// Until the defaults are set every switch reads 0, so the hardware cursor would read as off and
// both load levels as 0 instead of 2.
S_STARTUP_SWITCHES g_StartupSwitches = {};

} // namespace

void SetDefaultStartupSwitches()
{
    g_StartupSwitches.nHardwareCursor = 1;
    g_StartupSwitches.nLoadLevelA = 2;
    g_StartupSwitches.nLoadLevelB = 2;
    g_StartupSwitches.nSafeGraphics = 0;
    g_StartupSwitches.nAntialias = 0;
    g_StartupSwitches.nVSync = 0;
    g_StartupSwitches.nBackBuffers = 1;
    g_StartupSwitches.nSoundMode = 0;
    g_StartupSwitches.nSoundDisabled = 0;
    g_StartupSwitches.nBackgroundSound = 0;
}

int UseHardwareCursor() { return g_StartupSwitches.nHardwareCursor; }
int GetLoadLevelSwitchA() { return g_StartupSwitches.nLoadLevelA; }
int GetLoadLevelSwitchB() { return g_StartupSwitches.nLoadLevelB; }
int IsSafeGraphicsMode() { return g_StartupSwitches.nSafeGraphics; }
int GetAntialiasLevel() { return g_StartupSwitches.nAntialias; }
int IsVSyncEnabled() { return g_StartupSwitches.nVSync; }
int GetBackBufferSwitch() { return g_StartupSwitches.nBackBuffers; }
int GetSoundModeSwitch() { return g_StartupSwitches.nSoundMode; }
int IsSoundDisabled() { return g_StartupSwitches.nSoundDisabled; }
int IsBackgroundSoundEnabled() { return g_StartupSwitches.nBackgroundSound; }
// Calling SetDefaultStartupSwitches later puts this back to 0 and turns sound on again.
void SetSoundDisabledSwitch(int on) { g_StartupSwitches.nSoundDisabled = on; }
