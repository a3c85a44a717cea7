// What the stream control's thread does with a command: play, stop, pause, resume, the
// volume, pitch and pan changes, and the fades it runs on each pass.
#include "Client/3D_Engine/Sound/SndStreamControl.h"

#include "Client/3D_Engine/Sound/SndFileReader.h"
#include "Client/3D_Engine/Sound/SndLock.h"

#include <cmath>
#include <cstring>

// Stops the current stream, opens the source, starts the ring on it and then the buffer on the
// ring. The old stream is gone even when the new one fails. The lock is open during the slow
// steps, so other threads can read the status or post meanwhile.
HRESULT CSndStreamControl::PlayLocked(SND_STREAM_COMMAND& command, uint32_t nTick)
{
    StopNowLocked();
    const SND_STREAM_PLAY_PARAMS& play = command.play;
    uint32_t unit = CSndStreamRing::UNIT_FRAMES;
    uint32_t position = play.nPosition;
    HRESULT hr = S_OK;
    switch (play.nFlags & SND_STREAM_UNIT_MASK) {
    case SND_STREAM_UNIT_FRAMES: break;
    case SND_STREAM_UNIT_MS: unit = CSndStreamRing::UNIT_MS; break;
    case SND_STREAM_UNIT_FRACTION: {
        unit = CSndStreamRing::UNIT_PERMYRIAD;
        const float f = play.fPosition;
        // Maps 0..1 to 0..9999: 0.5 gives 4999, and 1 or more gives 9999, so the position stays
        // short of 10000. Negative values and NaN fail the first comparison and give 0.
        position = f > 0.0f ? (f < 1.0f ? static_cast<uint32_t>(f * 9999.0f) : 9999u) : 0u;
        break;
    }
    // An unknown unit skips the opening but still passes the reader release and the common failure
    // path below.
    default: hr = E_INVALIDARG; break;
    }
    CSndVorbisSource* source = m_pSource;
    CSndFileReader* reader = command.pReader;
    // Taken out of the command so that ReleaseReader in Execute does not give the same use back
    // twice.
    command.pReader = nullptr;
    if (SUCCEEDED(hr)) {
        CSndUnlock unlock(m_Lock);
        hr = source->Open(reader, command.nOffset);
        if (SUCCEEDED(hr))
            hr = m_Ring.Start(source, position, unit, source->GetLoopStart());
    }
    if (reader)
        reader->ReleaseUse();
    if (SUCCEEDED(hr)) {
        m_pActiveSource = source;
        m_nRate = source->GetFormatRef().Format.nSamplesPerSec;
        source->GetInfo(&m_StreamInfo);

        // The envelope is set to 0 before the starting volume is worked out, so a stream that
        // fades in starts silent.
        if (play.nFadeInMs > 0) {
            m_Envelope.fCurrent = 0.0f;
            SndFadeStart(m_Envelope, 1.0f, play.nFadeInMs);
            m_nState |= SND_STREAM_FADING_IN;
        } else {
            SndFadeReset(m_Envelope, 1.0f);
        }
        // Unfinished volume and pitch fades are cut short here; values given with the play come
        // afterwards and so replace them.
        if (m_Volume.nDuration)
            SndFadeJump(m_Volume);
        if (m_Pitch.nDuration)
            SndFadeJump(m_Pitch);
        if (play.nFlags & SND_STREAM_HAS_VOLUME)
            SndFadeReset(m_Volume, play.fVolume);
        if (play.nFlags & SND_STREAM_HAS_PITCH)
            SndFadeReset(m_Pitch, play.fPitch);
        m_nState &= ~(SND_STREAM_FADING_OUT | SND_STREAM_VOLUME_FADE | SND_STREAM_PITCH_GLIDE);
        if (play.nLoopCount != 0)
            m_nState |= SND_STREAM_LOOPING;

        const float e = m_Envelope.fCurrent;
        const int32_t volume =
            m_bMute ? -10000 : SndVolumeToHundredths(e * e * m_Volume.fCurrent * m_Master.fCurrent);
        const bool paused = (play.nFlags & SND_STREAM_START_PAUSED) != 0;
        // Copied while the lock is held, because Set3DAlgorithm may change the algorithm from
        // another thread once it is open for the start.
        const uint32_t flags = m_nCreateFlags;
        const GUID algorithm = m_3DAlgorithm;
        CSndUnlock unlock(m_Lock);
        hr = m_Buffer.Start(&m_Ring, volume, play.nLoopCount, paused, flags, algorithm);
    }
    // Undoes whatever part was started. The state is overwritten, not masked, so the error bit is
    // all that remains, and no pending mark hides the failure.
    if (FAILED(hr)) {
        {
            CSndUnlock unlock(m_Lock);
            m_Buffer.Stop();
            m_Ring.Stop();
            source->Close();
        }
        m_pActiveSource = nullptr;
        std::memset(&m_StreamInfo, 0, sizeof(m_StreamInfo));
        m_nState = SND_STREAM_ERROR;
        m_nBusy = 0;
        return hr;
    }
    m_nState |= SND_STREAM_PLAYING;
    // A stream that starts paused leaves its fades without a start time; ResumeLocked supplies it,
    // so a fade-in is not used up in silence.
    if (play.nFlags & SND_STREAM_START_PAUSED) {
        m_nState |= SND_STREAM_PAUSED;
    } else {
        SndFadeTakeStart(m_Envelope, nTick);
        SndFadeTakeStart(m_Volume, nTick);
        SndFadeTakeStart(m_Pitch, nTick);
        SndFadeTakeStart(m_Master, nTick);
        WriteVolumeLocked();
        WriteFrequencyLocked();
    }
    return S_OK;
}

// TogglePause flips the buffer's state, so without this guard a second pause would start the sound
// again. The master fade is left out because it runs on during a pause.
void CSndStreamControl::PauseLocked()
{
    if ((m_nState & SND_STREAM_PLAYING) == 0 || (m_nState & SND_STREAM_PAUSED))
        return;
    const uint32_t tick = SndGetTick();
    SndFadePause(m_Envelope, tick);
    SndFadePause(m_Volume, tick);
    SndFadePause(m_Pitch, tick);
    m_Buffer.TogglePause();
    m_nState |= SND_STREAM_PAUSED;
}

void CSndStreamControl::ResumeLocked(uint32_t nTick)
{
    if ((m_nState & SND_STREAM_PLAYING) == 0 || (m_nState & SND_STREAM_PAUSED) == 0)
        return;
    SndFadeTakeStart(m_Envelope, nTick);
    SndFadeTakeStart(m_Volume, nTick);
    SndFadeTakeStart(m_Pitch, nTick);
    SndFadeTakeStart(m_Master, nTick);
    // Volume and frequency are written before the buffer runs again, so changes made during the
    // pause hold from the first sound.
    WriteVolumeLocked();
    WriteFrequencyLocked();
    m_Buffer.TogglePause();
    m_nState &= ~SND_STREAM_PAUSED;
}

// The bits are handled in a fixed order, whatever the caller had in mind: play, stop, pause,
// resume, then the values. One command can thus start a stream and also set its pan and loop
// count, which then reach the new buffer.
void CSndStreamControl::Execute(SND_STREAM_COMMAND& command, uint32_t nTick)
{
    const uint32_t bits = command.nBits;
    if (bits & SND_CMD_PLAY)
        PlayLocked(command, nTick);
    // Gives back a reader that came with a command without the play bit; after a play there is
    // nothing left to release.
    ReleaseReader(command);
    if (bits & SND_CMD_STOP) {
        // Longer fade-outs are cut to kSndMaxFadeMs.
        const uint32_t ms = command.nFadeOutMs < kSndMaxFadeMs ? command.nFadeOutMs : kSndMaxFadeMs;
        if (ms > 0) {
            if (m_nState & SND_STREAM_PLAYING) {
                SndFadeStart(m_Envelope, 0.0f, ms);
                // The clock starts at once instead of waiting for a later start. RunFadesLocked
                // does the actual stop when the envelope reaches zero; with nothing playing, a
                // stop with a fade does nothing.
                m_Envelope.nStart = nTick;
                m_Envelope.bStartPending = 0;
                WriteVolumeLocked();
                m_nState = (m_nState | SND_STREAM_FADING_OUT) & ~SND_STREAM_FADING_IN;
            }
        } else {
            StopNowLocked();
            SndFadeJump(m_Envelope);
            SndFadeJump(m_Volume);
            SndFadeJump(m_Pitch);
            m_nState &= ~(SND_STREAM_FADING_IN | SND_STREAM_FADING_OUT);
        }
    }
    if (bits & SND_CMD_PAUSE)
        PauseLocked();
    if (bits & SND_CMD_RESUME)
        ResumeLocked(nTick);
    // A fade asked for while nothing plays, or while the stream is paused, starts its clock at
    // the play or the resume.
    const bool live = (m_nState & SND_STREAM_PLAYING) && !(m_nState & SND_STREAM_PAUSED);
    // A time of 0 applies the value directly and clears the state bit. The master passes 0 as its
    // bit, so its fades never show in the state.
    auto setFade = [&](SND_FADE& fade, float value, uint32_t ms, uint32_t bit) {
        SndFadeStart(fade, value, ms);
        if (ms > 0) {
            if (live)
                SndFadeTakeStart(fade, nTick);
            m_nState |= bit;
        } else {
            m_nState &= ~bit;
        }
    };
    if (bits & SND_CMD_MASTER) {
        setFade(m_Master, command.fMasterVolume, command.nMasterMs, 0);
        WriteVolumeLocked();
    }
    if (bits & SND_CMD_VOLUME) {
        setFade(m_Volume, command.fVolume, command.nVolumeMs, SND_STREAM_VOLUME_FADE);
        WriteVolumeLocked();
    }
    if (bits & SND_CMD_PITCH) {
        setFade(m_Pitch, command.fPitch, command.nPitchMs, SND_STREAM_PITCH_GLIDE);
        WriteFrequencyLocked();
    }
    if (bits & SND_CMD_PAN)
        m_Buffer.SetPan(SndPanToDirectSound(command.fPan));
    if (bits & SND_CMD_LOOP)
        m_Buffer.SetLoops(command.nLoopCount);
}

// Returns true while some fade still has a duration, which makes ThreadLoop wake every 30 ms
// instead of sleeping without limit.
bool CSndStreamControl::RunFadesLocked(uint32_t nTick)
{
    // A started master fade runs on while the stream is paused; one still waiting for its start
    // does not move.
    bool volumeChanged = SndFadeStep(m_Master, nTick);
    // With no stream to hear them, these three fades are ended at once so that they do not keep
    // the thread awake.
    if ((m_nState & SND_STREAM_PLAYING) == 0) {
        SndFadeJump(m_Envelope);
        SndFadeJump(m_Volume);
        SndFadeJump(m_Pitch);
    } else if ((m_nState & SND_STREAM_PAUSED) == 0) {
        volumeChanged |= SndFadeStep(m_Envelope, nTick);
        // A duration of 0 means the envelope has arrived. Near 0 it was a fade-out, so the stream
        // is stopped here; a finished fade-in ends at 1 and only loses its flag.
        if ((m_nState & (SND_STREAM_FADING_IN | SND_STREAM_FADING_OUT)) && m_Envelope.nDuration == 0) {
            if (m_Envelope.fCurrent < 0.00001f) {
                StopNowLocked();
                m_nState &= SND_STREAM_ERROR;
                // After the stop only the master fade can still need the thread.
                return m_Master.nDuration != 0;
            }
            m_nState &= ~(SND_STREAM_FADING_IN | SND_STREAM_FADING_OUT);
        }
        volumeChanged |= SndFadeStep(m_Volume, nTick);
        if (SndFadeStep(m_Pitch, nTick))
            WriteFrequencyLocked();
    }
    // Master, envelope and volume share one output value, so it is written once after all three
    // have moved.
    if (volumeChanged && (m_nState & SND_STREAM_PLAYING))
        WriteVolumeLocked();
    bool busy = m_Master.nDuration != 0 || m_Envelope.nDuration != 0;
    if (m_Volume.nDuration != 0)
        busy = true;
    else
        m_nState &= ~SND_STREAM_VOLUME_FADE;
    if (m_Pitch.nDuration != 0)
        busy = true;
    else
        m_nState &= ~SND_STREAM_PITCH_GLIDE;
    return busy;
}
