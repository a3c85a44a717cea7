#pragma once
// What other code reads of the actors' visual models by actor id. The actor task, the owner of
// the models, implements it and the game set-up installs it; tests install their own models.
// With nothing installed there are no models.
#include <cstdint>

#include "Client/Base/VectorMath.h"

// What the cameras read of an actor model.
struct S_ACTOR_MODEL_POSE {
    S_VECTOR4 vReferencePoint; // the point cameras look at (position + height offset)
    S_VECTOR4 vTurnedFacing;   // the facing direction with the model's turn applied (w = 0)
};

// The key times of a motion as its model reads them.
struct S_MOTION_TIMING {
    int32_t nGroup = 0;
    int32_t nId = 0;
    float afKeys[2][16] = {};   // two tables of key times in seconds from the motion's start
    float fLength = 0.0f;       // length of the motion the model's controller plays
};

class IActorModels {
public:
    virtual ~IActorModels() = default;

    // The pose of the model of an actor id; false for id 0, ids without a model and models
    // being removed.
    virtual bool FindModel(int32_t /*actorId*/, S_ACTOR_MODEL_POSE& /*pose*/) const { return false; }
    // The model's position; false without a model.
    virtual bool GetModelPosition(int32_t /*actorId*/, S_VECTOR4& /*position*/) const { return false; }
    // The timing of the motion a model plays now: its group and id, its two tables of key times
    // and the length of the motion its controller plays; false without a model.
    virtual bool GetCurrentMotionTiming(int32_t /*actorId*/, S_MOTION_TIMING& /*timing*/) const { return false; }
    // The timing of the first entry of the model's motion set for (group, id, variant); false
    // without a model or when the model has no such motion.
    virtual bool FindMotionTiming(int32_t /*actorId*/, int32_t /*group*/, int32_t /*id*/, int32_t /*variant*/,
                                  S_MOTION_TIMING& /*timing*/) const
    {
        return false;
    }
};

// The installed models; never null (an instance without models when none is installed).
IActorModels& GetActorModels();
// Installs the models (null restores the default); returns the previous ones (null for the default).
IActorModels* SetActorModels(IActorModels* pModels);
