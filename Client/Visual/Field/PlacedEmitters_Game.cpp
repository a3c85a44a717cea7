// The placed emitters' neighbours in the program: the camera of the effect-command task's slot,
// the environment's time of day and weather, the task's effect set table and pooled effects,
// and the sound manager.
#include "Client/Visual/Field/PlacedEmitters.h"

#include "Client/Visual/Cameras/CameraTask.h"
#include "Client/Render/Environment/EnvironmentTask.h"
#include "Client/Sound/SoundManager.h"
#include "Client/Visual/Effects/EffectCommandTask.h"
#include "Client/Visual/Cameras/GameCamera.h"

namespace {

// Adapter between the placed emitters and the game's global tasks. It has no fields of its own, so
// one shared instance serves every caller.
class CGamePlacedEmitterWorld : public IPlacedEmitterWorld {
public:
    bool GetCamera(S_VECTOR4& eye, S_VECTOR4& target) override
    {
        // Only slots 0 to 6 are looked up; a slot of -1 or 7 counts as no camera. On false, eye
        // and target keep what the caller had in them.
        const int32_t slot = g_EffectCommandTask.GetCameraSlot();
        const CGameCamera* camera = slot >= 0 && slot <= 6 ? g_CameraTask.GetCamera(slot) : nullptr;
        if (!camera)
            return false;
        eye = camera->vEye;
        target = camera->vTarget;
        return true;
    }
    // The leading :: reaches the global function. Without it the name would find this member and
    // call itself without end.
    bool IsOptionalEffectsOn() override { return ::IsOptionalEffectsOn(); }
    const S_EFFECT_SET_ENTRY* FindEffectSet(uint32_t setId) override
    {
        return g_EffectCommandTask.GetTables().FindEffectSet(setId);
    }
    float GetDayFraction() override { return g_EnvironmentTask.GetDayFraction(); }
    int32_t GetWeatherKind() override { return g_EnvironmentTask.GetWeatherKind(); }

    uint32_t CreateEffect(uint32_t definitionId) override
    {
        return g_EffectCommandTask.CreateEffect(definitionId, CPlacedEmitters::kEffectCategory);
    }
    bool PlaceEffect(uint32_t handle, const S_MATRIX44& world) override
    {
        // The handle is resolved anew on each call instead of a pointer being kept, so an effect
        // that can no longer be found gives false and the caller learns that its handle is dead.
        CEffectInstance* instance = g_EffectCommandTask.FindEffect(handle);
        if (!instance)
            return false;
        instance->SetWorldMatrix(world);
        return true;
    }
    void ReleaseEffect(uint32_t handle) override { g_EffectCommandTask.ReleaseEffect(handle); }
    void DestroyEffect(uint32_t handle) override { g_EffectCommandTask.DestroyEffect(handle); }

    void PlayObjectSound(uint32_t soundId, int32_t objectId, const S_VECTOR4& position, const S_EFFECT_SET_ENTRY& set,
                         float time) override
    {
        const S_AMBIENT_SOURCE source = {set.fVolume, set.nMinDistance, set.nMaxDistance};
        // The sound id and object id together name the sound, and StopObjectSound must pass the
        // same pair. Both cast the id alike, so a negative one still matches: -1 becomes
        // 4294967295 in each.
        g_SoundManager.PlayAmbientSound(soundId, static_cast<uint32_t>(objectId), position, source, time);
    }
    void StopObjectSound(uint32_t soundId, int32_t objectId) override
    {
        g_SoundManager.StopAmbientSound(soundId, static_cast<uint32_t>(objectId));
    }
    void PlaySoundOnce(uint32_t soundId, const S_VECTOR4& position) override
    {
        g_SoundManager.PlaySoundAt(soundId, position, 1, 30.0f);
    }
    void* Play3DSound(uint32_t soundId, const S_VECTOR4& position, uint32_t minDistance, uint32_t maxDistance) override
    {
        // The casts are needed because brace initialisation rejects a narrowing from integer to
        // float.
        S_SOUND_PLACEMENT placement = {position, {0.0f, 0.0f, 0.0f, 0.0f}, static_cast<float>(minDistance),
                                       static_cast<float>(maxDistance)};
        return g_SoundManager.Play3DSound(soundId, placement, 0, 0, 30.0f, 1);
    }
    bool IsSoundPlaying(void* handle) override
    {
        // A null handle answers false before any lookup. Any other must be a value Play3DSound
        // returned, since the cast from void* checks nothing.
        return handle && g_SoundManager.FindVoice(static_cast<S_SOUND_PLAY*>(handle), 0) != nullptr;
    }
    void MoveSound(void* handle, const S_VECTOR4& position) override
    {
        // Index 0 is the same one that IsSoundPlaying looks up and StopSound stops, so all three
        // act on the same voice of the handle.
        g_SoundManager.SetVoicePosition(static_cast<S_SOUND_PLAY*>(handle), 0, position);
    }
    void StopSound(void* handle) override { g_SoundManager.StopHandle(static_cast<S_SOUND_PLAY*>(handle), 0); }
};

} // namespace

IPlacedEmitterWorld& GetGamePlacedEmitterWorld()
{
    // Built on the first call, so it does not depend on the order in which globals of other source
    // files are initialised.
    static CGamePlacedEmitterWorld s_World;
    return s_World;
}

CPlacedEmitters& GetGamePlacedEmitters()
{
    static CPlacedEmitters s_Emitters;
    return s_Emitters;
}

CPlacedEmitterFieldEffects& GetGamePlacedFieldEffects()
{
    // The argument builds the emitters before the field effects are finished. Statics are
    // destroyed in reverse order, so the emitters also outlive the field effects that were given
    // them.
    static CPlacedEmitterFieldEffects s_FieldEffects(GetGamePlacedEmitters());
    return s_FieldEffects;
}
