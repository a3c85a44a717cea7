/*
 * Plays background music on a looping main stream, and single pieces on a second stream while the
 * main one is faded down. Main music is asked for through one pending request, which Update loads
 * and starts once the stream has stopped. m_anSlots keeps the music wanted at each level, and
 * GetFallbackSlot searches it downwards when a level ends. Loading, loop detection, fallback and
 * fades all advance in Update, so it has to be called regularly with the elapsed seconds.
 */
#include "Client/Sound/BgmPlayer.h"

#include "Client/3D_Engine/Sound/SndStreamPlayer.h"
#include "Client/3D_Engine/SoundDevice.h"
#include "Client/Data/Resources/ResourceManager.h"
#include "Client/Data/UserOptions.h"
#include "Client/Data/Files/WholeFileRead.h"
#include "Client/Sound/SoundResources.h"
#include "Client/Sound/SoundWorld.h"
#include "Client/Base/TaskMessage.h"

namespace {

constexpr int kOptionMusicModeByte = 178;
constexpr int kOptionMusicVolumeByte = 179;
constexpr uint32_t kRequestFadeMs = 1000;
constexpr uint32_t kLoopFadeMs = 3000;
constexpr float kJingleFadeSeconds = 2.0f;

} // namespace

CBgmPlayer::CBgmPlayer() = default;

CBgmPlayer::~CBgmPlayer()
{
    Release();
}

// The option byte is a percentage: 80 gives 0.8.
float CBgmPlayer::MusicVolume() const
{
    return g_UserOptions.OptionBytes[kOptionMusicVolumeByte] * 0.01f;
}

// Returns false when either stream is missing, but keeps the one that was made; the other methods
// check each pointer for themselves.
bool CBgmPlayer::Init(qel2::CSoundDevice* device, CResourceManager* resources)
{
    m_pResources = resources;
    if (!device)
        return false;
    m_pMain = device->CreateStreamPlayer();
    if (m_pMain && m_pMain->GetPlayer())
        m_pMain->GetPlayer()->SetLoop(1);
    m_pSecond = device->CreateStreamPlayer();
    if (m_pSecond && m_pSecond->GetPlayer())
        m_pSecond->GetPlayer()->SetLoop(0);
    m_nMode = g_UserOptions.OptionBytes[kOptionMusicModeByte];
    SetVolume(m_nMode == 0 ? 0.0f : MusicVolume());
    return m_pMain && m_pSecond;
}

bool CBgmPlayer::LoadAreaTable()
{
    // Emptied first, so a failed load leaves no areas rather than the old ones.
    m_Areas.clear();
    if (!m_pResources || !m_pResources->GetFileDataManager())
        return false;
    std::vector<uint8_t> image;
    if (!ReadWholeDataFile(*m_pResources->GetFileDataManager(), kAreaMusicFileId, image))
        return false;
    return LoadAreaTableImage(image.data(), image.size());
}

bool CBgmPlayer::LoadAreaTableImage(const uint8_t* image, size_t size)
{
    return ParseAreaMusicTable(image, size, m_Areas);
}

bool CBgmPlayer::IsMainPlaying() const
{
    return m_pMain && m_pMain->GetPlayer() && (m_pMain->GetPlayer()->GetStatus() & SND_STREAM_PLAYING) != 0;
}

bool CBgmPlayer::IsSecondPlaying() const
{
    return m_pSecond && m_pSecond->GetPlayer() && (m_pSecond->GetPlayer()->GetStatus() & SND_STREAM_PLAYING) != 0;
}

void CBgmPlayer::StopMain(uint32_t fadeMs)
{
    if (m_pMain)
        m_pMain->StopStreamset(fadeMs);
}

// Holds a single request, so a later one replaces it. Music 0 fades the stream out and then starts
// nothing, because LoadMusic turns it down.
void CBgmPlayer::Request(uint32_t music, int slot)
{
    if (!m_pMain)
        return;
    // Asking again for the last requested music does not interrupt it; the request then waits
    // until the stream stops by itself.
    if (music != m_nLastRequested) {
        m_nLastRequested = music;
        StopMain(kRequestFadeMs);
    }
    m_bPending = true;
    m_nPendingMusic = music;
    m_nPendingSlot = slot;
}

// Searches from the current slot down, so music in higher slots is not considered. With slot 3
// current but empty and slot 2 filled, the answer is 2. Slot 0 is also the answer when nothing was
// found, so its music may be 0.
int CBgmPlayer::GetFallbackSlot() const
{
    for (int slot = m_nCurrentSlot; slot >= 0; --slot)
        if (slot != 1 && slot < kMusicSlotCount && m_anSlots[slot] != 0)
            return slot;
    return 0;
}

bool CBgmPlayer::LoadMusic(uint32_t music, CResourceRef& ref, qel2::CSoundStreamPlayer* player)
{
    // The player lets go of the stream set it played before the music that holds its bytes goes.
    if (player)
        player->StopStreamset(0);
    ref.Release();
    if (!m_pResources || music == 0)
        return false;
    // Music that is no longer held goes before the next one is read.
    m_pResources->Purge(kResourceTypeStreamSet);
    // The remainder keeps the file id within 65536 of the base: music 65537 reads the file at base
    // + 1.
    m_pResources->Acquire(kResourceTypeStreamSet, kMusicFileBase + (music % 65536u), ref, 0);
    return !ref.IsEmpty();
}

void CBgmPlayer::StartRequested()
{
    PlayStreamResource(m_MainMusic, m_pMain, 0, true, 0);
    // The loop watch starts over with the new piece; an old, larger position would make its first
    // seconds look like a wrap.
    m_fLastPosition = 0.0f;
    m_nPasses = 0;
    // The current slot changes only now that the piece has started, not when it was requested.
    m_nCurrentSlot = m_nPendingSlot;
}

void CBgmPlayer::SelectArea(uint32_t area)
{
    // These two area numbers leave the slots and the playing music as they are.
    if (area == 997 || area == 998)
        return;
    for (uint32_t& slot : m_anSlots)
        slot = 0;
    const auto it = m_Areas.find(area);
    if (it == m_Areas.end()) {
        // An unknown area empties the slots but requests nothing, so the main stream is not
        // stopped here.
        m_nArea = 0;
        m_nAreaKind = 0;
        m_nCurrentSlot = 0;
        return;
    }
    const S_AREA_MUSIC& record = it->second;
    m_nArea = area;
    m_nAreaKind = record.nKind;
    m_nCurrentSlot = 0;
    uint32_t music = 0;
    uint32_t state = 0;
    if (GetSoundWorld().GetOwnPlayerState(state)) {
        // Takes bits 14 to 19 of the state: 0x8000 gives 2 and so music 40. The values 0, 6 and 7
        // keep the area's own music, and 8 to 63 give none. Music also stays 0 when the player's
        // state cannot be read.
        const uint32_t field = (state >> 14) & 0x3F;
        if (field == 1 || field == 2)
            music = 40;
        else if (field == 3)
            music = 44;
        else if (field == 4 || field == 5)
            music = 35;
        else if (field > 7)
            music = 0;
        else
            music = record.nMusic;
    }
    m_anSlots[0] = music;
    Request(music, 0);
    if (record.nEntryValue != 0) {
        S_TASK_MESSAGE msg(kTaskEffectCommands, TASK_KIND_DATA, 72, record.nEntryValue);
        SendTaskMessage(msg);
    }
}

void CBgmPlayer::SetMainVolume(float volume)
{
    // Remembered even without a stream to set it on.
    m_fMainVolume = volume;
    if (m_pMain && m_pMain->GetPlayer())
        m_pMain->GetPlayer()->SetVolume(volume, 0);
}

void CBgmPlayer::Update(float dt)
{
    // 1. The main stream: loop detection while it plays, the pending request once it stopped.
    if (m_pMain) {
        if (IsMainPlaying()) {
            // In mode 2 the pieces outside slot 1 go on looping; otherwise a piece is ended after
            // its first pass.
            if (m_nMode != 2 || m_nCurrentSlot == 1) {
                SND_STREAM_PLAY_INFO info = {};
                if (m_pMain->GetPlayer()->GetPlayInfo(&info) == SND_OK) {
                    if (info.fPosition >= m_fLastPosition) {
                        m_fLastPosition = info.fPosition;
                    } else if (m_nPasses == 0) {
                        // A position below the last one means the stream wrapped, for example from
                        // 118.0 to 0.2. m_nPasses then keeps the three-second fade from being
                        // started again at each update.
                        StopMain(kLoopFadeMs);
                        m_nPasses = 1;
                    }
                }
            }
        } else if (m_bPending) {
            // Music that fails to load empties its slot, so the fallback does not ask for it again
            // and again.
            if (LoadMusic(m_nPendingMusic, m_MainMusic, m_pMain))
                StartRequested();
            else if (m_nPendingSlot >= 0 && m_nPendingSlot < kMusicSlotCount)
                m_anSlots[m_nPendingSlot] = 0;
            m_bPending = false;
        } else {
            // A time-of-day piece is over: its slot empties, and in mode 2 the fallback
            // (slot 1 never counts) starts again, so the area music comes back after it.
            if (m_nCurrentSlot == 1)
                m_anSlots[1] = 0;
            // In the other modes the stream stays silent until something makes a new request.
            if (m_nMode == 2) {
                const int slot = GetFallbackSlot();
                if (m_anSlots[slot] != 0)
                    Request(m_anSlots[slot], slot);
            }
        }
    }
    // 2. The second stream: a requested piece once the stream is free.
    if (m_bSecondRequested) {
        // Mode 0 drops the request instead of keeping it for later.
        if (m_nMode == 0) {
            m_bSecondRequested = false;
        } else if (!IsSecondPlaying()) {
            if (LoadMusic(m_nSecondMusic, m_SecondMusic, m_pSecond))
                PlayStreamResource(m_SecondMusic, m_pSecond, 0, false, 0);
            m_bSecondRequested = false;
        }
    }
    // 3..5. The main stream's fade around a piece.
    switch (m_nFadeState) {
    case 1:
        if (m_Fade.Advance(dt) && m_pMain && m_nMode != 0) {
            SetMainVolume(m_Fade.GetValue() * MusicVolume());
        } else {
            // Reached when the fade is over, and also at once without a main stream or in mode 0;
            // the volume then goes straight to the target.
            m_nFadeState = 2;
            m_Fade.Finish();
            SetMainVolume(m_Fade.GetTo() * MusicVolume());
        }
        break;
    case 2:
        if (!m_pSecond) {
            m_nFadeState = 0;
            SetMainVolume(m_nMode != 0 ? MusicVolume() : 0.0f);
        } else if (!IsSecondPlaying() && !m_bSecondRequested) {
            // Needs the second stream silent and no request waiting, so a piece that failed to
            // load also brings the main music back.
            m_nFadeState = 3;
            m_Fade.Start(kJingleFadeSeconds, 0.0f, 1.0f);
        }
        break;
    case 3:
        if (m_Fade.Advance(dt) && m_pMain && m_nMode != 0) {
            SetMainVolume(m_Fade.GetValue() * MusicVolume());
        } else {
            m_nFadeState = 0;
            m_Fade.Finish();
            SetMainVolume(m_nMode != 0 ? MusicVolume() : 0.0f);
        }
        break;
    default:
        break;
    }
}

// Modes other than 1 and 2 only mute the streams and do not stop them. The restart is for mode 1
// alone, since in mode 2 Update finds the fallback by itself.
void CBgmPlayer::SetMode(int mode, int restart)
{
    m_nMode = mode;
    if (mode == 1 || mode == 2) {
        if (mode == 1 && restart && !IsMainPlaying()) {
            const int slot = GetFallbackSlot();
            Request(m_anSlots[slot], slot);
        }
        SetVolume(MusicVolume());
    } else {
        SetVolume(0.0f);
    }
}

void CBgmPlayer::SetVolume(float volume)
{
    // During a fade the new volume is scaled by its present value, so a change of 0.8 at half fade
    // sets 0.4 and the main stream does not jump up. The second stream gets the full volume.
    const bool fading = m_nFadeState >= 1 && m_nFadeState <= 3;
    SetMainVolume(fading ? volume * m_Fade.GetValue() : volume);
    if (m_pSecond && m_pSecond->GetPlayer())
        m_pSecond->GetPlayer()->SetVolume(volume, 0);
}

void CBgmPlayer::PlayJingle(uint32_t music)
{
    if (!m_pSecond || m_nMode == 0)
        return;
    // Cuts off a piece still playing, so that Update can start the new one without waiting for its
    // end.
    m_pSecond->StopStreamset(0);
    m_bSecondRequested = true;
    m_nSecondMusic = music;
    // In states 1 and 2 the main stream is already going down or held, so the fade is left as it
    // is.
    if (m_nFadeState == 0) {
        m_nFadeState = 1;
        m_Fade.Start(kJingleFadeSeconds, 1.0f, 0.0f);
    } else if (m_nFadeState == 3) {
        // Turning round during the fade up starts from the value reached, which avoids a jump back
        // to full volume.
        const float now = m_Fade.GetValue();
        m_nFadeState = 1;
        m_Fade.Start(kJingleFadeSeconds, now, 0.0f);
    }
}

void CBgmPlayer::PlayEventMusic()
{
    if (KindLocksEvents())
        return;
    // Event music that is running, or music from a higher slot, is not interrupted; once the main
    // stream is silent the request is made again.
    if ((m_anSlots[2] != 0 || m_nCurrentSlot > 2) && IsMainPlaying())
        return;
    const auto it = m_Areas.find(m_nArea);
    if (it == m_Areas.end() || it->second.nEventMusic == 0)
        return;
    m_anSlots[2] = it->second.nEventMusic;
    Request(m_anSlots[2], 2);
}

void CBgmPlayer::StopEventMusic()
{
    // A request still waiting has to go too, or Update would start the piece after the stop.
    if (m_bPending && m_nPendingSlot == 2)
        m_bPending = false;
    // Emptied before the stream falls silent, so that the fallback search passes over this slot.
    m_anSlots[2] = 0;
    if (m_nCurrentSlot == 2 && !KindLocksEvents())
        StopMain(kRequestFadeMs);
}

void CBgmPlayer::PlaySlot3Music(uint32_t music)
{
    if (KindLocksEvents() || music == 0)
        return;
    // Recorded even while slot 4 plays, so a later fallback from there can find it.
    m_anSlots[3] = music;
    if (m_nCurrentSlot < 4 || !IsMainPlaying())
        Request(music, 3);
}

void CBgmPlayer::StopSlot3Music()
{
    if (m_bPending && m_nPendingSlot == 3)
        m_bPending = false;
    m_anSlots[3] = 0;
    if (m_nCurrentSlot == 3 && !KindLocksEvents()) {
        // Mode 1 has to request the fallback here, because Update does so only in mode 2.
        if (m_nMode == 1) {
            const int slot = GetFallbackSlot();
            Request(m_anSlots[slot], slot);
        } else {
            StopMain(kRequestFadeMs);
        }
    }
}

void CBgmPlayer::SelectTimeOfDayMusic(bool first)
{
    if (m_nAreaKind != 1)
        return;
    // Music from any slot above 0 keeps playing, an earlier time-of-day piece included; only the
    // area music gives way.
    if (m_nCurrentSlot > 0 && IsMainPlaying())
        return;
    const auto it = m_Areas.find(m_nArea);
    if (it == m_Areas.end())
        return;
    m_anSlots[1] = first ? it->second.nAlternative1 : it->second.nAlternative2;
    Request(m_anSlots[1], 1);
}

void CBgmPlayer::PlaySlot4Music()
{
    // Further calls do nothing until the slot is emptied by an area change, a reset or a failed
    // load.
    if (m_anSlots[4] != 0)
        return;
    m_anSlots[4] = kWorldEntryMusic;
    if (m_nCurrentSlot > 3 && IsMainPlaying())
        return;
    if (!m_pMain)
        return;
    if (m_nLastRequested != kWorldEntryMusic) {
        m_nLastRequested = kWorldEntryMusic;
        StopMain(kRequestFadeMs);
    }
    m_bPending = true;
    m_nPendingMusic = kWorldEntryMusic;
    m_nPendingSlot = 4;
}

void CBgmPlayer::StopAll(uint32_t fadeMs)
{
    StopMain(fadeMs);
    if (m_pSecond)
        m_pSecond->StopStreamset(0);
    m_bSecondRequested = false;
    // With the slots empty, Update finds no fallback to start in mode 2 once the stream is silent.
    ResetArea();
}

void CBgmPlayer::ResetArea()
{
    m_nArea = 0;
    for (uint32_t& slot : m_anSlots)
        slot = 0;
    m_nCurrentSlot = 0;
    m_nAreaKind = 0;
}

// Plays the music still held in m_MainMusic again, without loading it or going through a request.
void CBgmPlayer::RestartMain(uint32_t fadeInMs)
{
    PlayStreamResource(m_MainMusic, m_pMain, 0, true, fadeInMs);
}

void CBgmPlayer::Release()
{
    // Each stream is stopped and let go before the music it plays from, since the stream set reads
    // bytes that the music holds.
    if (m_pMain)
        m_pMain->StopStreamset(0);
    if (m_pSecond)
        m_pSecond->StopStreamset(0);
    qel2::ReleaseRef(m_pSecond);
    m_SecondMusic.Release();
    m_bSecondRequested = false;
    m_Areas.clear();
    qel2::ReleaseRef(m_pMain);
    m_MainMusic.Release();
    m_bPending = false;
    // Forgotten so that the same music counts as new the next time it is requested.
    m_nLastRequested = 0;
    m_nFadeState = 0;
}
