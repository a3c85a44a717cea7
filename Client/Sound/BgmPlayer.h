#pragma once
// The music player: the area's music on a looping stream, prioritised slots that events put
// other music into, one-off pieces on a second stream while the area music is faded down and
// back up, and the music option. Every operation runs under the sound manager's lock.
#include "Client/Data/Resources/ResourceRef.h"
#include "Client/Data/Formats/SoundTables.h"
#include "Client/Base/FadeTimer.h"

#include <cstdint>
#include <map>

class CResourceManager;
namespace qel2 {
class CSoundDevice;
class CSoundStreamPlayer;
} // namespace qel2

constexpr int kMusicSlotCount = 5;
constexpr uint32_t kMusicFileBase = 0x06010000u;
// The music the application asks for on world entry.
constexpr uint32_t kWorldEntryMusic = 2;

class CBgmPlayer {
public:
    CBgmPlayer();
    ~CBgmPlayer();

    // Makes the two stream players; mode and volume from the options. False when a player
    // cannot be made.
    bool Init(qel2::CSoundDevice* device, CResourceManager* resources);
    // Empties the area map and reads the "ZBF " table.
    bool LoadAreaTable();
    bool LoadAreaTableImage(const uint8_t* image, size_t size);
    void SelectArea(uint32_t area);
    void Update(float dt);
    void SetMode(int mode, int restart);
    void SetVolume(float volume);
    void PlayJingle(uint32_t music);
    void PlayEventMusic();
    void StopEventMusic();
    void PlaySlot3Music(uint32_t music);
    void StopSlot3Music();
    void SelectTimeOfDayMusic(bool first);
    void PlaySlot4Music();
    void StopAll(uint32_t fadeMs);
    // Stops both streams at once and lets players, music and the area map go.
    void Release();
    // Clears the area state (area, slots, current slot, kind).
    void ResetArea();
    // Restarts the main stream's music (looping, with a fade-in) after sound was off.
    void RestartMain(uint32_t fadeInMs);
    void StopMain(uint32_t fadeMs);

    // State tests read.
    qel2::CSoundStreamPlayer* GetMainPlayer() const { return m_pMain; }
    qel2::CSoundStreamPlayer* GetSecondPlayer() const { return m_pSecond; }
    uint32_t GetSlot(int i) const { return m_anSlots[i]; }
    int GetCurrentSlot() const { return m_nCurrentSlot; }
    int GetMode() const { return m_nMode; }
    int GetFadeState() const { return m_nFadeState; }
    float GetFadeValue() const { return m_Fade.GetValue(); }
    uint32_t GetArea() const { return m_nArea; }
    uint32_t GetAreaKind() const { return m_nAreaKind; }
    bool HasPending() const { return m_bPending; }
    uint32_t GetPendingMusic() const { return m_nPendingMusic; }
    int GetPasses() const { return m_nPasses; }
    uint32_t GetMainMusicId() const { return m_MainMusic.IsEmpty() ? 0 : m_MainMusic.GetId() - kMusicFileBase; }
    uint32_t GetSecondMusicId() const { return m_SecondMusic.IsEmpty() ? 0 : m_SecondMusic.GetId() - kMusicFileBase; }
    uint32_t GetLastRequested() const { return m_nLastRequested; }
    float GetMainVolume() const { return m_fMainVolume; }
    size_t GetAreaCount() const { return m_Areas.size(); }

private:
    void Request(uint32_t music, int slot);
    int GetFallbackSlot() const;
    bool IsMainPlaying() const;
    bool IsSecondPlaying() const;
    bool LoadMusic(uint32_t music, CResourceRef& ref, qel2::CSoundStreamPlayer* player);
    void StartRequested();
    float MusicVolume() const;
    void SetMainVolume(float volume);
    bool KindLocksEvents() const { return m_nAreaKind == 4 || m_nAreaKind == 5; }

    std::map<uint32_t, S_AREA_MUSIC> m_Areas;
    qel2::CSoundStreamPlayer* m_pMain = nullptr;
    CResourceRef m_MainMusic;
    int m_nPasses = 0;
    float m_fLastPosition = 0.0f;
    uint32_t m_nArea = 0;
    bool m_bPending = false;
    uint32_t m_nPendingMusic = 0;
    int m_nPendingSlot = 0;
    uint32_t m_anSlots[kMusicSlotCount] = {};
    int m_nMode = 0;
    int m_nCurrentSlot = 0;
    uint32_t m_nAreaKind = 0;
    qel2::CSoundStreamPlayer* m_pSecond = nullptr;
    CResourceRef m_SecondMusic;
    bool m_bSecondRequested = false;
    uint32_t m_nSecondMusic = 0;
    int m_nFadeState = 0;
    CFadeTimer m_Fade;
    CResourceManager* m_pResources = nullptr;
    // The music id last asked of the main player (a repeated request does not fade).
    uint32_t m_nLastRequested = 0;
    float m_fMainVolume = 0.0f;
};
