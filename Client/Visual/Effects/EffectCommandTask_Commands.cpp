// The effect commands: the switch over sub-ids 0 to 71 and the commands the task runs itself
// (camera slot, precipitation and ambient sounds, screen fades, the run's transitions, the
// effect lists, placed effects, sounds and music). The other commands go to the families.
#include "Client/Visual/Effects/EffectCommandTask.h"

#include "Client/Data/DataTableRegistry.h"
#include "Client/Base/DelayedMessageTask.h"
#include "Client/Base/EffectCommandBuilders.h"
#include "Client/Base/EventBus.h"
#include "Client/Replay/PacketRecorder.h"
#include "Client/Sound/SoundManager.h"

namespace {

// Upper bound of the accepted sub-ids. Commands from 63 up to this value go to
// RunSoundOrMusicCommand.
constexpr int32_t kLastCommand = 71;
constexpr float kRunFadeDelay = 1.2f;
constexpr float kRunFadeInSeconds = 2.5f;
constexpr uint32_t kAreaMusicTable = 0x6B09FF94u;

// Commands whose payload words carry addresses of the sender's blocks (command 35 carries a
// handle of the effect point table instead).
bool CarriesAddress(int32_t command)
{
    // These commands reach the families through the default branch. They are dropped when they
    // arrive queued and run only when sent directly.
    return command == 36 || command == 45 || command == 49 || command == 50;
}

} // namespace

// Fades from the present intensity and not from zero, so a change in mid-fade does not jump:
// command 1 at intensity 0.7 fades from 0.7 down to 0.1.
void CEffectCommandTask::StartStreak(float to)
{
    m_nStreakOn = 1;
    m_fStreakFrom = m_fStreakIntensity;
    m_fStreakTo = to;
    m_StreakFade.Restart();
}

// A channel that already plays only has its volume adjusted, so repeating a command does not start
// the sound again. Stopping the other channel over the same five seconds makes the change a
// crossfade.
void CEffectCommandTask::PlayAmbient(CAmbientSoundChannel& play, int32_t sound, CAmbientSoundChannel& other)
{
    IEffectSounds& sounds = Sounds();
    if (!play.IsPlaying())
        play.Start(sounds, sound, AmbientVolume(), kAmbientFadeSeconds);
    else
        play.SetVolume(sounds, AmbientVolume(), kAmbientFadeSeconds);
    if (other.IsPlaying())
        other.Stop(sounds, kAmbientFadeSeconds);
}

// Serves both flake fields through references to their members. When switching off, the flag drops
// at once, but the restarted timer keeps UpdateField running while the intensity falls to 0.
void CEffectCommandTask::StartFlake(int32_t& on, float& from, float& to, CFadeTimer& fade, float intensity, bool wanted)
{
    on = wanted ? 1 : 0;
    from = intensity;
    to = wanted ? 1.0f : 0.0f;
    fade.Restart();
}

// Answers 1 even for an ignored sub-id. The message is not const because a directly sent one can
// carry results back to its sender.
int CEffectCommandTask::OnEffectCommand(S_TASK_MESSAGE& msg)
{
    const int32_t n = msg.nSubId;
    if (n < 0 || n > kLastCommand)
        return 1;
    const TaskPayloadWord* p = msg.anParam;
    if (CarriesAddress(n) && msg.nQueued) {
        // An address is only taken from a message its sender still holds: a posted or delayed
        // copy may outlive the block it names.
        return 1;
    }
    IEffectSounds& sounds = Sounds();
    switch (n) {
    case 0:
        // Steps through slots 0 to 6 and wraps: 5 goes to 6, 6 goes to 0, and the initial 7 also
        // goes to 0.
        m_nCameraSlot = m_nCameraSlot + 1 >= 7 ? 0 : m_nCameraSlot + 1;
        break;
    case 1:
        StartStreak(0.1f);
        PlayAmbient(m_ChannelB, kSoundB, m_ChannelA);
        break;
    case 2:
    case 3:
        // Commands 1, 2 and 3 set the same field to 0.1, 0.4 and 1.0. Commands 2 and 3 share a
        // channel, so moving between them changes the intensity without restarting the sound.
        StartStreak(n == 2 ? 0.4f : 1.0f);
        PlayAmbient(m_ChannelA, kSoundA, m_ChannelB);
        break;
    case 4:
        m_nStreakOn = 0;
        m_fStreakFrom = m_fStreakIntensity;
        m_fStreakTo = 0.0f;
        m_StreakFade.Restart();
        m_ChannelA.Stop(sounds, kAmbientFadeSeconds);
        m_ChannelB.Stop(sounds, kAmbientFadeSeconds);
        break;
    case 5:
        // The setting is remembered, so sounds started later by PlayAmbient use it too.
        m_nVolumeHalved = p[0] != 0 ? 1 : 0;
        m_ChannelA.SetVolume(sounds, AmbientVolume(), kAmbientFadeSeconds);
        m_ChannelB.SetVolume(sounds, AmbientVolume(), kAmbientFadeSeconds);
        break;
    case 6:
        // Only the value 1 switches the field on; any other value fades it out.
        StartFlake(m_nFlake2On, m_fFlake2From, m_fFlake2To, m_Flake2Fade, m_fFlake2Intensity, p[0] == 1);
        break;
    case 7:
    case 8:
        // A one-second fade in (7) or out (8) in the message's colour; the timer keeps any
        // completion message it still holds.
        StartScreenFade(static_cast<int>(p[0]), static_cast<int>(p[1]), static_cast<int>(p[2]), 1.0f,
                        n == 7 ? 0.0f : 1.0f);
        m_nFadeOn = n == 7 ? 0 : 1;
        m_FadeTimer.Restart();
        break;
    case 9:
    case 10:
        m_abFadeColour[0] = static_cast<uint8_t>(p[0]);
        m_abFadeColour[1] = static_cast<uint8_t>(p[1]);
        m_abFadeColour[2] = static_cast<uint8_t>(p[2]);
        if (n == 10)
            m_FadeTimer.SetDuration(1.0f);
        // With all three values equal there is nothing left to blend, so the screen is clear (9)
        // or fully covered (10) at once.
        m_fFadeAlpha = m_fFadeFrom = m_fFadeTo = n == 9 ? 0.0f : 1.0f;
        m_nFadeOn = n == 9 ? 0 : 1;
        m_FadeTimer.Complete();
        break;
    case 11: {
        S_TASK_MESSAGE hide(kTaskPlayerControl, TASK_KIND_DISABLE, 0);
        SendTaskMessage(hide);
        // Carries an empty message because the next step comes from the delayed command 12 and not
        // from the end of this fade.
        FadeScreenOut(0, 0, 0, 1.0f, S_TASK_MESSAGE());
        g_DelayedMessageTask.Add(S_TASK_MESSAGE(kTaskEffectCommands, TASK_KIND_DATA, 12), kRunFadeDelay);
        m_ChannelA.Stop(sounds, 2.0f);
        m_ChannelB.Stop(sounds, 2.0f);
        // The channels stay disabled after this run; Reset and ReleaseResetState enable them
        // again.
        m_ChannelA.SetEnabled(0);
        m_ChannelB.SetEnabled(0);
        break;
    }
    case 12:
        PreloadReplayFiles();
        // Fired after the preload call has returned, so subscribers run once that call is done.
        g_EventBus.Fire(kEventReplayPreloaded, 0);
        break;
    case 13:
        // The last argument is the fade's completion message, which moves the transition on; the
        // fades in commands 15 to 22 pass one in the same way.
        FadeScreenIn(0, 0, 0, kRunFadeInSeconds, S_TASK_MESSAGE(kTaskWorldEntry, TASK_KIND_STATE, 9));
        LoadReplaySceneScript();
        break;
    case 14: {
        S_TASK_MESSAGE entry(kTaskWorldEntry, TASK_KIND_STATE, 2);
        SendTaskMessage(entry);
        break;
    }
    case 15:
        FadeScreenOut(0, 0, 0, 1.0f, S_TASK_MESSAGE(kTaskGameState, TASK_KIND_STATE, 41));
        break;
    case 16:
        FadeScreenIn(0, 0, 0, 1.0f, S_TASK_MESSAGE(kTaskCharacterPreview, TASK_KIND_STATE, 9));
        break;
    case 17:
        // White belongs to the steps between the select and make scenes, black to the others. The
        // fade out of one scene and the fade into the next share a colour (19 with 20, 21 with
        // 17), so the covered screen does not change colour between them.
        FadeScreenIn(255, 255, 255, 1.0f, S_TASK_MESSAGE(kTaskCharacterPreview, TASK_KIND_STATE, 12));
        break;
    case 18:
        FadeScreenOut(0, 0, 0, 1.0f, S_TASK_MESSAGE(kTaskCharacterPreview, TASK_KIND_STATE, 22));
        break;
    case 19:
        FadeScreenOut(255, 255, 255, 1.0f, S_TASK_MESSAGE(kTaskCharacterPreview, TASK_KIND_STATE, 19));
        break;
    case 20:
        FadeScreenIn(255, 255, 255, 1.0f, S_TASK_MESSAGE(kTaskCharacterPreview, TASK_KIND_STATE, 32));
        break;
    case 21:
        FadeScreenOut(255, 255, 255, 1.0f, S_TASK_MESSAGE(kTaskCharacterPreview, TASK_KIND_STATE, 35));
        break;
    case 22:
        FadeScreenOut(0, 0, 0, 1.0f, S_TASK_MESSAGE(kTaskCharacterPreview, TASK_KIND_STATE, 26));
        break;
    case 23:
    case 24:
        StartFlake(m_nFlake1On, m_fFlake1From, m_fFlake1To, m_Flake1Fade, m_fFlake1Intensity, n == 23);
        break;
    case 25:
        m_EffectList.ResetEffectLists();
        m_ActorLights.Clear();
        Families().ClearAll();
        break;
    case 32: {
        // Six special looping effects are lights on the actor's model, not engine effects.
        m_ActorLights.SetTables(&m_Tables);
        const int32_t on = p[3] != 0 ? 1 : 0;
        // A false answer means the effect is not one of the special ones, and the whole message
        // goes on to the families. The sixth word is read as a float only when switching on.
        if (!m_ActorLights.StartSpecialEffect(static_cast<int32_t>(p[0]), static_cast<int32_t>(p[1]), on,
                                              static_cast<uint32_t>(p[2]), on ? PayloadToFloat(p[5]) : 0.0f))
            Families().OnCommand(msg);
        break;
    }
    case 37: {
        const uint32_t handle = CreateEffect(static_cast<uint32_t>(p[0]), 3);
        if (CEffectInstance* instance = FindEffect(handle)) {
            S_MATRIX44 m;
            // A scale of 1 gives an identity matrix, and the position then goes into row 3, the
            // translation row. The effect is created under category 3.
            MakeScaleMatrix(m, 1.0f, 1.0f, 1.0f);
            m.m[3][0] = PayloadToFloat(p[1]);
            m.m[3][1] = PayloadToFloat(p[2]);
            m.m[3][2] = PayloadToFloat(p[3]);
            instance->SetWorldMatrix(m);
        }
        break;
    }
    case 39:
        // Command 32 may have placed an actor's effect with either the families or the actor
        // lights, so both are told.
        Families().RemoveActor(static_cast<int32_t>(p[0]));
        m_ActorLights.RemoveActor(static_cast<int32_t>(p[0]));
        break;
    case 42:
    case 43:
        // Accepted and ignored; without these labels both would fall through to the families.
        break;
    default:
        if (n >= 63)
            return RunSoundOrMusicCommand(msg);
        Families().OnCommand(msg);
        break;
    }
    return 1;
}

// Handles commands 63 to 71. Words that hold floats are read again from the payload, because the
// integer copies would not give their value.
int CEffectCommandTask::RunSoundOrMusicCommand(const S_TASK_MESSAGE& msg)
{
    IEffectSounds& sounds = Sounds();
    const TaskPayloadWord* p = msg.anParam;
    const uint32_t a = static_cast<uint32_t>(p[0]);
    const uint32_t b = static_cast<uint32_t>(p[1]);
    switch (msg.nSubId) {
    case 63:
        sounds.PlayActorSound(a, b);
        break;
    case 64:
        // Stopping first makes command 64 restart the motion sound, while command 65 plays it
        // without a stop.
        sounds.StopActorMotionSound(a, b);
        sounds.PlayActorMotionSound(a, b);
        break;
    case 65:
        sounds.PlayActorMotionSound(a, b);
        break;
    case 66:
        // Command 66 uses a fixed 30 where command 67 takes the value from the fifth word.
        sounds.PlaySoundAt(a, PayloadToFloat(p[1]), PayloadToFloat(p[2]), PayloadToFloat(p[3]), 30.0f);
        break;
    case 67:
        sounds.PlaySoundAt(a, PayloadToFloat(p[1]), PayloadToFloat(p[2]), PayloadToFloat(p[3]), PayloadToFloat(p[4]));
        break;
    case 68:
        sounds.StopActorSounds(a);
        break;
    case 69:
        if (p[0] != 0) {
            const CDataTable* table = g_DataTableRegistry.GetTable(kAreaMusicTable);
            // The key is the top 12 bits of the second word: 0x12345678 gives 0x123, or 291. A
            // missing table or row counts as kind 0, and a kind outside 1 to 3 starts nothing and
            // leaves music that is already playing alone.
            const int32_t key = static_cast<int32_t>(b >> 20);
            const CTableRowRef row = table ? table->FindRow(&key) : CTableRowRef();
            const int32_t kind = row.IsValid() ? row.GetInt(0) : 0;
            if (kind >= 1 && kind <= 3)
                sounds.PlayEventMusic();
        } else {
            sounds.StopEventMusic();
        }
        break;
    case 70:
        sounds.PlayJingle(a);
        break;
    case 71:
        // The second word matters only when starting; a stop ignores it.
        if (p[0] != 0)
            sounds.PlaySlot3Music(b);
        else
            sounds.StopSlot3Music();
        break;
    default:
        break;
    }
    return 1;
}
