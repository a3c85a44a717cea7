#pragma once
// Where the field's sound-and-effect points and the own player's model place their sounds and
// effects: the placed emitters of the effect-command task. The effect code implements the
// interface and the game set-up installs it; with nothing installed nothing is placed.
#include <cstdint>

#include "Client/Data/FieldScene.h"
#include "Client/3D_Engine/Math/VectorTypes.h"

// The own player's model places ambient emitters along the map's keyed lines within this range.
constexpr float kAmbientEmitterRange = 10000.0f;
// Seconds an emitter lives without being placed again: looping points and ambient lines renew
// it every frame, a one-shot point's sound and effect get a minute.
constexpr float kLoopingEmitterTime = 1.0f;
constexpr float kOneShotEmitterTime = 60.0f;

// An ambient emitter: the effect set (the line's key), where it plays, how long it lives
// without renewal and the radius it is heard within.
struct S_AMBIENT_EMITTER_PLACEMENT {
    uint32_t nDefinition = 0;
    S_VECTOR4 vPosition = {};
    float fTime = kLoopingEmitterTime;
    float fRadius = kAmbientEmitterRange;
};

class IPlacedEmitters {
public:
    virtual ~IPlacedEmitters() = default;

    // The activation distance and continuous flag of an effect set; false when it is unknown.
    virtual bool FindEffectSetEntry(uint32_t setId, uint32_t& distance, int32_t& continuous)
    {
        (void)setId, (void)distance, (void)continuous;
        return false;
    }
    // An object emitter played once or kept while it is renewed, within the squared distance
    // of the camera; false when refused (inactive set, no camera, table full of nearer ones).
    virtual bool PlaceObjectEmitterOnce(const S_SOUND_EFFECT_POINT& point, float time, float distance2)
    {
        (void)point, (void)time, (void)distance2;
        return true;
    }
    virtual bool PlaceObjectEmitterLooping(const S_SOUND_EFFECT_POINT& point, float time, float distance2)
    {
        (void)point, (void)time, (void)distance2;
        return true;
    }
    virtual bool PlaceAmbientEmitter(const S_AMBIENT_EMITTER_PLACEMENT& placement)
    {
        (void)placement;
        return true;
    }
};

// The installed emitters; never null (places nothing when none is installed).
IPlacedEmitters& GetPlacedEmitters();
IPlacedEmitters* SetPlacedEmitters(IPlacedEmitters* emitters);

// The per-frame update of one sound-and-effect point: nothing while it is disabled or its set is
// unknown; a continuous set renews a looping emitter, any other plays once and disables the
// point. The activation distance is squared here, as the field's octree entries square it.
void UpdateSoundEffectPoint(S_SOUND_EFFECT_POINT& point);
