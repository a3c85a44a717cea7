#pragma once
// The start-up switches read by the graphics, cursor and sound start. SetDefaultStartupSwitches
// sets them once during start-up, before any reader runs; nothing else writes them.

void SetDefaultStartupSwitches();

int UseHardwareCursor();
int GetLoadLevelSwitchA();
int GetLoadLevelSwitchB();
int IsSafeGraphicsMode();
int GetAntialiasLevel();
int IsVSyncEnabled();
int GetBackBufferSwitch();
int GetSoundModeSwitch();
int IsSoundDisabled();
int IsBackgroundSoundEnabled();
// Turns sound off for this start (tests and a machine that must stay silent).
void SetSoundDisabledSwitch(int on);
