#pragma once
// The sound manager as the application core, the frame loop, the replay host and the user
// interface call it. The program's manager is installed at game set-up; tests install fakes.
#include <cstdint>

class ISoundManager {
public:
    virtual ~ISoundManager() = default;
    // Always nonzero for the program's manager (a machine without sound runs silently); a zero
    // answer makes the start-up fail.
    virtual int Start(void* const* mainWindow) = 0;
    virtual void LoadTables() = 0;
    virtual bool EnterArea(uint32_t area) = 0;
    // Frame delta in 1/60 s units.
    virtual void Update(float frames) = 0;
    virtual void ApplyVolumeOptions(int mute) = 0;
    virtual void StopAll() = 0;
    // Stops everything and ends the sound thread; Shutdown then lets the engine objects go.
    virtual void Stop() = 0;
    virtual void Shutdown() = 0;
    // Whether sound stays on while the main window is inactive.
    virtual bool KeepsSoundInBackground() const = 0;
    // The lock exists once the sound system has started.
    virtual bool HasLock() const = 0;
    // The world-entry music, under the manager's lock.
    virtual void EnterWorldMusic() = 0;
    // The area music's day (1) or night (0) track, under the manager's lock; a playing track is
    // not interrupted. Nothing without the lock.
    virtual void SetDaytime(int32_t /*flag*/) {}
    // The sound service thread's id, 0 while there is none.
    virtual uint32_t GetServiceThreadId() const = 0;
    // A non-positioned sound; the handle stays the manager's.
    virtual void PlayInterfaceSound(uint32_t soundId) = 0;
    virtual int PlayActorSound(uint32_t soundId, uint32_t actorId) = 0;
    // Stops the sounds registered for one actor.
    virtual void StopActorSounds(uint32_t /*actorId*/) {}
    // Stops the sounds of every actor.
    virtual void StopAllActorSounds() {}
    // Releases every sound placed at a world position (the map they belong to is going).
    virtual void ReleasePositionedSounds() {}
};

// The installed manager (the program's own until something else is installed).
ISoundManager& GetSoundManager();
// Installs a manager (null puts the program's own back); returns the one installed before.
ISoundManager* InstallSoundManager(ISoundManager* manager);
