#pragma once
// The game's sound manager: starts the sound library and the engine's sound objects, loads the
// sound tables and the banks of the area, plays plain, positioned, actor and ambient sounds
// with its own distance law, applies the volume groups, keeps positioned sounds up to date
// every frame and owns the music player. Everything it does to the library happens under its
// lock, which the sound thread also takes for the service step.
#include "Client/3D_Engine/Sound/SndTypes.h"
#include "Client/Data/Formats/SoundSetTable.h"
#include "Client/Data/Formats/SoundTables.h"
#include "Client/Sound/BgmPlayer.h"
#include "Client/Sound/ISoundManager.h"
#include "Client/Base/VectorMath.h"

// Included here so that every user sees the same name for PlaySound, which <mmsystem.h> maps.
#include <windows.h>
#include <mmsystem.h>

#include <cstdint>
#include <map>
#include <set>

class CSndSystem;
class CResourceManager;
class CDoSound;
namespace qel2 {
class CDX9CriticalSection;
class CSoundDevice;
class CSoundEffectManager;
} // namespace qel2

// A sound the manager plays; it owns every one it hands out.
struct S_SOUND_PLAY {
    uint32_t nVoice;       // library voice handle
    float fLife;           // seconds left
    uint32_t nRow;
    uint32_t nColumn;
    uint32_t nMinDistance; // squared for 3-D sounds
    uint32_t nMaxDistance; // squared for 3-D sounds
    uint32_t bPersistent;
};

struct S_ACTOR_SOUND {
    S_SOUND_PLAY* pPlay; // null while out of range
    float fLife;
    uint32_t bPersistent;
};

struct S_AMBIENT_SOUND_SLOT {
    uint32_t nKey;
    uint32_t nSoundId;
    float fDistance2; // FLT_MAX when empty
    S_SOUND_PLAY* pPlay; // null in a taken slot once its sound has ended
    S_VECTOR4 vPosition;
};

// Where and how far a positioned sound is heard.
struct S_SOUND_PLACEMENT {
    S_VECTOR4 vPosition;
    S_VECTOR4 vVelocity;
    float fMinDistance;
    float fMaxDistance;
};

// What an ambient source says about its sound.
struct S_AMBIENT_SOURCE {
    float fVolume;
    uint32_t nMinDistance;
    uint32_t nMaxDistance;
};

// A sound's settings record (seven words of the "SET " table).
struct S_SOUND_SETTINGS {
    uint32_t nBank;
    uint32_t nSound;
    uint32_t nMinDistance;
    uint32_t nMaxDistance;
    float fLowPitch;
    float fHighPitch;
    uint32_t bPersistent;
};

constexpr float kSoundLawNear = 10000.0f;
constexpr float kSoundLawFar = 100000000.0f;
constexpr int kAmbientSlotCount = 30;
constexpr uint32_t kSoundBankRows = 16;
constexpr uint32_t kSoundBanksPerRow = 16;
constexpr uint32_t kRemapRow = 12;
constexpr int kRemapCount = 16;
constexpr uint32_t kOwnActorSoundLimit = 20;
constexpr uint32_t kOtherActorSoundLimit = 10;
// Option bytes of the sound page: music mode, music volume, six enables, six volumes.
constexpr int kOptionMusicMode = 178;
constexpr int kOptionMusicVolume = 179;
constexpr int kOptionGroupEnable = 180;
constexpr int kOptionGroupVolume = 186;

// 0 up to the near square, the square itself from the far square on, a ramp between.
float SoundDistanceLaw(float distance2);

class CSoundManager : public ISoundManager {
public:
    CSoundManager();
    ~CSoundManager() override;

    // ISoundManager.
    int Start(void* const* mainWindow) override;
    void LoadTables() override;
    bool EnterArea(uint32_t area) override;
    void Update(float frames) override;
    void ApplyVolumeOptions(int mute) override;
    void StopAll() override;
    void Stop() override;
    void Shutdown() override;
    bool KeepsSoundInBackground() const override { return m_bPlayInBackground != 0; }
    bool HasLock() const override { return m_pLock != nullptr; }
    void EnterWorldMusic() override;
    void SetDaytime(int32_t flag) override;
    uint32_t GetServiceThreadId() const override;
    void PlayInterfaceSound(uint32_t soundId) override { PlaySound(soundId, 0.0f, 1, 30.0f); }
    int PlayActorSound(uint32_t soundId, uint32_t actorId) override;

    // Banks.
    int LoadBank(uint32_t bank);
    bool LoadBankSet(uint32_t area);
    void ClearAllBanks();

    // Play operations; handles stay registered in the map the flag names (1 timed, 0 untimed).
    S_SOUND_PLAY* PlaySound(uint32_t soundId, float pan, int timed, float life);
    S_SOUND_PLAY* Play3DSound(uint32_t soundId, S_SOUND_PLACEMENT& placement, int remap, int timed, float life,
                              int rangeMode);
    S_SOUND_PLAY* PlaySoundAt(uint32_t soundId, const S_VECTOR4& position, int timed, float life);
    S_SOUND_PLAY* PlaySoundAtListener(uint32_t soundId, int timed, float life);
    int PlayAmbientSound(uint32_t soundId, uint32_t key, const S_VECTOR4& position, const S_AMBIENT_SOURCE& source,
                         float life);
    int StopAmbientSound(uint32_t soundId, uint32_t key);
    // The sound the actor's model names for the motion: at once, or after its delay through the
    // delayed-message task as effect command 63; 0 without a model or a sound.
    int PlayActorMotionSound(uint32_t motion, uint32_t actorId);
    // Stops the actor's sound registered under the motion key (the sound an effect command 63
    // started under that id); 1 also when none was.
    int StopActorMotionSound(uint32_t motion, uint32_t actorId);
    void StopActorSound(uint32_t soundId, uint32_t actorId);
    void PruneActorSounds();
    void StopActorSounds(uint32_t actorId) override;
    // Empties the ambient slots, the sounds placed on the map.
    void ReleasePositionedSounds() override;
    void StopAllActorSounds() override;
    S_SOUND_PLAY* FindVoice(S_SOUND_PLAY* handle, int timed) const;
    void StopHandle(S_SOUND_PLAY* handle, int timed);
    bool StopVoice(S_SOUND_PLAY* handle);
    void ReleaseVoice(uint32_t voice);
    bool SetVolumeLocked(S_SOUND_PLAY* handle, float volume);
    bool SetPositionLocked(S_SOUND_PLAY* handle, const S_VECTOR4& position);
    bool GetStatusLocked(S_SOUND_PLAY* handle, uint32_t& status);
    bool SetVoicePosition(S_SOUND_PLAY* handle, int timed, const S_VECTOR4& position);

    // Volume groups 1..6 (one body for the six).
    void SetGroupVolume(int group, float volume);
    void ApplyGroupVolumeOption(int group, int mute);
    void SetMusicMode(int mode, int restart);

    // Music wrappers: take the lock (nothing without one) and call the music player.
    void PlayJingle(uint32_t music);
    void PlayEventMusic();
    void StopEventMusic();
    void PlaySlot3Music(uint32_t music);
    void StopSlot3Music();
    void SelectTimeOfDayMusic(bool first);

    void Enable(int on);
    bool IsOff() const { return m_bOff != 0; }

    // The listener point: 100 units in front of the current camera's eye.
    S_VECTOR4 GetListenerPosition() const;

    // Where tables, banks and music come from (the program's resource manager by default).
    void SetResourceManager(CResourceManager* resources) { m_pResources = resources; }
    CResourceManager* GetResourceManager() const;
    // The longest the start waits for the sound thread, in milliseconds.
    void SetThreadStartTimeout(uint32_t ms) { m_nThreadStartTimeout = ms; }

    // State tests and the sound thread read.
    qel2::CSoundDevice* GetDevice() const { return m_pDevice; }
    qel2::CSoundEffectManager* GetEffectManager() const { return m_pEffects; }
    CSndSystem* GetSystem() const { return m_pSystem; }
    CBgmPlayer& GetMusic() { return m_Music; }
    CDoSound* GetThread() const { return m_pThread; }
    const CSbrtTable& GetBankRecords() const { return m_BankRecords; }
    const CIndexedTableFile& GetBankSets() const { return m_BankSets; }
    const CIndexedTableFile& GetVolumeGroups() const { return m_VolumeGroups; }
    const CSoundSetTable& GetSettings() const { return m_Settings; }
    uint32_t GetRemap(int i) const { return m_anRemap[i]; }
    size_t GetHandleCount(int timed) const { return (timed ? m_Timed : m_Untimed).size(); }
    const std::map<uint32_t, std::map<uint32_t, S_ACTOR_SOUND>>& GetActorSounds() const { return m_ActorSounds; }
    const S_AMBIENT_SOUND_SLOT& GetAmbientSlot(int i) const { return m_aAmbient[i]; }

    // Runs one library service step under the lock (the sound thread's work for a timer message).
    void Service();
    void Lock() const;
    void Unlock() const;

private:
    bool LookupSound(uint32_t soundId, S_SOUND_SETTINGS& settings, uint32_t& row, uint32_t& column) const;
    bool LoadSettingsFile();
    void ClearAmbientSlot(S_AMBIENT_SOUND_SLOT& slot);
    void DeleteHandle(S_SOUND_PLAY* handle, int timed);
    // Drops an untimed handle about to be deleted from the actor entry or ambient slot holding it.
    void ForgetHeldHandle(const S_SOUND_PLAY* handle);
    // The voice position of a source: its direction from the listener point, scaled by the law.
    S_VECTOR4 PlaceFromListener(const S_VECTOR4& listener, const S_VECTOR4& source, float* law = nullptr) const;
    bool StartThread();
    void EndThread();
    bool HasValidCamera(int& index) const;

    CIndexedTableFile m_BankSets;
    CSoundSetTable m_Settings;
    CDoSound* m_pThread = nullptr;
    qel2::CSoundEffectManager* m_pEffects = nullptr;
    qel2::CDX9CriticalSection* m_pLock = nullptr;
    qel2::CSoundDevice* m_pDevice = nullptr;
    CSbrtTable m_BankRecords;
    CIndexedTableFile m_VolumeGroups;
    CBgmPlayer m_Music;
    uint32_t m_bOff = 0;
    uint32_t m_bPlayInBackground = 1;
    CSndSystem* m_pSystem = nullptr;
    void* m_pSystemBlock = nullptr;

    std::set<S_SOUND_PLAY*> m_Timed;
    std::set<S_SOUND_PLAY*> m_Untimed;
    std::map<uint32_t, std::map<uint32_t, S_ACTOR_SOUND>> m_ActorSounds;
    S_AMBIENT_SOUND_SLOT m_aAmbient[kAmbientSlotCount];
    uint32_t m_anRemap[kRemapCount] = {};
    CResourceManager* m_pResources = nullptr;
    // The start waits at most 10 s for the sound thread: a thread that never answers would
    // otherwise hang the program.
    uint32_t m_nThreadStartTimeout = 10000;
};

// The list of banks that also go to row 12 for the own player's 2-D sounds.
extern const uint32_t kSoundRemapBanks[kRemapCount];

extern CSoundManager g_SoundManager;
