#pragma once
// What the effect families read of actors and their models: the actor of an id as the game state
// keeps it (the replayed player's id maps to the own), the model the actor task shows for an id
// with the few values the families place effects by, a model bone's world matrix and the hit
// shake. The program's answers go through the actor world and the actor task; tests install
// their own.
#include <cstdint>

#include "Client/Base/VectorMath.h"
#include "Client/Visual/Effects/EffectInstance.h"

struct S_EFFECT_ACTOR {
    int32_t nId = 0;         // the id the game state keeps
    int32_t nKind = 0;
    int32_t nOwnPlayer = 0;  // 1 for the own player
    // Characters (kinds 1 to 3): the effective sex code and the item ids of equipment slots 0
    // and 4, the look override honoured.
    int32_t nSexCode = 0;
    uint32_t nEquipSlot0 = 0;
    uint32_t nEquipSlot4 = 0;
    // The actor's own model (its visual holder's) and that model's look values; a model without
    // a look counts as none.
    int32_t nHasModel = 0;
    int32_t nModelType = 0;
    int32_t nTemplate = 0;
    S_VECTOR4 vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
    int8_t nHeading = 0;     // 2-degree units
    // 1 for a character, with its state word.
    int32_t nCharacter = 0;
    uint32_t nStateWord = 0;
};

struct S_EFFECT_ACTOR_MODEL {
    S_EFFECT_ATTACH_TARGET target; // bone source, bone count, actor id, ready to be followed
    int32_t nLoaded = 0;           // it has its engine model
    int32_t nInView = 0;
    int32_t nLeftHandShown = 0;    // the look shows the left-hand and right-hand items
    int32_t nRightHandShown = 0;
    int32_t nModelType = 0;        // the look's, -1 without a look
    S_VECTOR4 vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
    S_VECTOR4 vReferencePoint = {0.0f, 0.0f, 0.0f, 1.0f};
    float fMinY = 0.0f;            // the model's bounds on the y axis
    float fMaxY = 0.0f;
    uintptr_t nModelObject = 0;    // the model object the first emitter of an instance is given
};

class IEffectActors {
public:
    virtual ~IEffectActors() = default;
    // The own player's id (0 before world entry).
    virtual int32_t OwnPlayerId() = 0;
    virtual bool FindActor(int32_t id, S_EFFECT_ACTOR& out) = 0;
    // The model the actor task shows for the id; false without one (or a released one).
    virtual bool FindModel(int32_t id, S_EFFECT_ACTOR_MODEL& out) = 0;
    // The world matrix of a bone of that model; false without the model, or for a bone outside
    // its node count or without a matrix this frame.
    virtual bool GetBoneMatrix(int32_t id, int32_t bone, S_MATRIX44& out) = 0;
    virtual void StartHitShake(int32_t id, float strength, int32_t mode, float duration, float period) = 0;
};

// The program's actors.
IEffectActors& GetGameEffectActors();
