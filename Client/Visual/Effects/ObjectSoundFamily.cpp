/*
 * Turns four effect commands into positioned sounds, a projectile launch and a hit effect at the
 * actors they name. One-shot sounds are started and forgotten, while loop sounds are kept in a map
 * from actor id to voice, so that a later command can move or stop them. The update has to keep
 * running, since it is what ends the loops of actors that have disappeared.
 */
#include "Client/Visual/Effects/ObjectSoundFamily.h"

#include "Client/Sound/SoundManager.h"
#include "Client/Visual/Effects/EffectActors.h"
#include "Client/Visual/Effects/EffectCommandTask.h"

namespace {

constexpr int32_t kShotPointSet = 3;
constexpr int32_t kShotBody = 2;
constexpr float kShotArc = 0.5f;

// Gates shots and loops only; hits accept an actor of any kind.
bool IsObjectKind(int32_t kind)
{
    return kind >= 13 && kind <= 15;
}

class CGameObjectSounds : public IObjectSounds {
public:
    Voice PlaySoundAt(uint32_t soundId, const S_VECTOR4& position, int32_t timed, float life) override
    {
        return g_SoundManager.PlaySoundAt(soundId, position, timed, life);
    }
    void SetVoicePosition(Voice voice, const S_VECTOR4& position) override
    {
        if (voice)
            g_SoundManager.SetVoicePosition(static_cast<S_SOUND_PLAY*>(voice), 0, position);
    }
    void StopVoice(Voice voice) override
    {
        // Only a voice the manager still finds is stopped, so a handle whose sound has ended is
        // harmless here.
        if (S_SOUND_PLAY* play = voice ? g_SoundManager.FindVoice(static_cast<S_SOUND_PLAY*>(voice), 0) : nullptr)
            g_SoundManager.StopVoice(play);
    }
};

} // namespace

IObjectSounds& GetGameObjectSounds()
{
    static CGameObjectSounds s_Sounds;
    return s_Sounds;
}

// This and the two accessors below choose on each call, so a replacement takes effect at once and
// null means the game's own object.
CEffectCommandTask& CObjectSoundFamily::Task() const
{
    return m_pTask ? *m_pTask : g_EffectCommandTask;
}

IEffectActors& CObjectSoundFamily::Actors() const
{
    return m_pActors ? *m_pActors : GetGameEffectActors();
}

IObjectSounds& CObjectSoundFamily::Sounds() const
{
    return m_pSounds ? *m_pSounds : GetGameObjectSounds();
}

// True means the command belongs to this family, even when its actor does not exist and nothing
// happens.
bool CObjectSoundFamily::OnCommand(const S_TASK_MESSAGE& msg)
{
    const TaskPayloadWord* p = msg.anParam;
    switch (msg.nSubId) {
    case 53:
        PlayObjectShot(static_cast<int32_t>(p[0]), static_cast<int32_t>(p[1]), static_cast<int32_t>(p[2]),
                       static_cast<int32_t>(p[3]), static_cast<uint32_t>(p[4]));
        return true;
    case 54:
        // Here the actor is the second word; in the other three commands it is the first.
        PlayObjectHit(static_cast<uint32_t>(p[0]), static_cast<int32_t>(p[1]));
        return true;
    case 56:
        PlayObjectSound(static_cast<int32_t>(p[0]));
        return true;
    case 57:
        SetObjectLoopSound(static_cast<int32_t>(p[0]), p[1] != 0);
        return true;
    default:
        return false;
    }
}

// Kind 13 launches a projectile and sounds, kind 14 only sounds, and kind 15 passes the check but
// does neither.
void CObjectSoundFamily::PlayObjectShot(int32_t actorId, int32_t x, int32_t y, int32_t z, uint32_t milliseconds)
{
    S_EFFECT_ACTOR actor;
    if (!Actors().FindActor(actorId, actor) || !IsObjectKind(actor.nKind))
        return;
    uint32_t sound = 0;
    if (actor.nKind == 13) {
        const S_VECTOR4 point = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), 1.0f};
        // Without a launcher the shot is still heard. The flight time is passed in seconds: 1500
        // milliseconds become 1.5.
        if (m_pLauncher)
            m_pLauncher->LaunchProjectileAtPoint(actor.nId, point, kShotDefinition, kShotBody, kShotPointSet,
                                                 static_cast<float>(milliseconds) / 1000.0f, kShotArc);
        sound = 1019;
    } else if (actor.nKind == 14) {
        sound = 1023;
    }
    if (sound != 0)
        Sounds().PlaySoundAt(sound, actor.vPosition, 1, kSoundLife);
}

void CObjectSoundFamily::PlayObjectSound(int32_t actorId)
{
    S_EFFECT_ACTOR actor;
    if (!Actors().FindActor(actorId, actor))
        return;
    if (actor.nKind == 13)
        Sounds().PlaySoundAt(1024, actor.vPosition, 1, kSoundLife);
    else if (actor.nKind == 14)
        Sounds().PlaySoundAt(1022, actor.vPosition, 1, kSoundLife);
}

void CObjectSoundFamily::PlayObjectHit(uint32_t id, int32_t actorId)
{
    S_EFFECT_ACTOR actor;
    if (!Actors().FindActor(actorId, actor))
        return;
    // Bit 30 and the low 23 bits are ignored: 0xA2000005 and 0xE2000005 match, 0xA2800000 does
    // not.
    const bool classHit = (id & 0xBF800000u) == 0xA2000000u;
    // Negative ids with bit 28 or 29 set, such as 0x90000001. Both tests decide only the sound;
    // the effect below appears for any actor found.
    const bool objectId = actorId < 0 && (static_cast<uint32_t>(actorId) & 0xB0000000u) != 0x80000000u;
    if (classHit && objectId)
        Sounds().PlaySoundAt(kHitSound, actor.vPosition, 1, kSoundLife);
    CEffectCommandTask& task = Task();
    // The new effect is looked up by its handle and may be missing. It is placed once and does not
    // follow the actor.
    if (CEffectInstance* instance = task.FindEffect(task.CreateEffect(kHitDefinition, 5)))
        instance->SetPosition(actor.vPosition.x, actor.vPosition.y, actor.vPosition.z, 1.0f);
}

void CObjectSoundFamily::SetObjectLoopSound(int32_t actorId, bool on)
{
    // Switching off needs no actor lookup, so it also works after the actor has gone.
    if (!on) {
        const auto it = m_LoopSounds.find(actorId);
        if (it == m_LoopSounds.end())
            return;
        Sounds().StopVoice(it->second);
        m_LoopSounds.erase(it);
        return;
    }
    S_EFFECT_ACTOR actor;
    if (!Actors().FindActor(actorId, actor) || !IsObjectKind(actor.nKind))
        return;
    const auto it = m_LoopSounds.find(actorId);
    // A repeated switch-on moves the running loop to the actor's present position instead of
    // starting a second one.
    if (it != m_LoopSounds.end() && it->second) {
        Sounds().SetVoicePosition(it->second, actor.vPosition);
        return;
    }
    // Stored only when a voice was returned, so after a failed start the next command tries again.
    if (IObjectSounds::Voice voice = Sounds().PlaySoundAt(kLoopSound, actor.vPosition, 0, kSoundLife))
        m_LoopSounds[actorId] = voice;
}

// Checks only that the actor still exists; a loop that stays is not moved here.
void CObjectSoundFamily::UpdateObjectLoopSounds()
{
    IEffectActors& actors = Actors();
    for (auto it = m_LoopSounds.begin(); it != m_LoopSounds.end();) {
        S_EFFECT_ACTOR actor;
        if (actors.FindActor(it->first, actor)) {
            ++it;
            continue;
        }
        // Stopped before the erase, which drops the kept handle. The erase returns the next entry,
        // so the iterator advances once on either path.
        Sounds().StopVoice(it->second);
        it = m_LoopSounds.erase(it);
    }
}
