#pragma once
// What the marker, ground and state-sound effects read of the game beyond the actors and their
// models: the two target records, the player controller's walk, the ground under a point, the
// current field's ground kinds, a character's state flags, positioned sounds that are kept by
// handle, and a model's timed window. The program's answers go through the game state, the
// actor task, the terrain and the sound manager; tests install their own.
#include <cstdint>

#include "Client/Base/VectorMath.h"

struct S_MARKER_TARGET {
    int32_t nId = 0;
    int32_t nType = 0;        // 1 character, 2 object actor, 3 an actor of kinds 13 to 15
    int32_t nFlagWord = 0;    // the record's third word: set while the own player attacks it
    S_VECTOR4 vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
};

// What a ring under a target is scaled by and where the ground under it is looked for.
struct S_MARKER_SIZE {
    int32_t nKnown = 0;       // 0: nothing to measure (the ring keeps the identity)
    float fScale = 1.0f;      // already divided down to ring units
    S_VECTOR4 vPoint = {0.0f, 0.0f, 0.0f, 1.0f};
};

struct S_MARKER_ACTOR {
    int32_t nId = 0;
    int32_t nKind = 0;
    int32_t nStateWord = 0;    // actors of kind 3: their state word; characters: their state flags
    int32_t nHostile = 0;
    int32_t nPlayerCharacter = 0;
    S_VECTOR4 vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
};

class IMarkerWorld {
public:
    using Voice = void*; // a play handle of the sound manager, null for none

    virtual ~IMarkerWorld() = default;
    // The own player's id (0 before world entry).
    virtual int32_t OwnPlayerId() = 0;
    // The current (0) or second (1) target record; false when there is none.
    virtual bool GetTarget(int which, S_MARKER_TARGET& out) = 0;
    // The actor of an id (the replayed player's id maps to the own); false when it does not exist.
    virtual bool FindActor(int32_t id, S_MARKER_ACTOR& out) = 0;
    // The measure of a target's ring (character models, kinds 4, 7 and 8, object shapes).
    virtual S_MARKER_SIZE MeasureTarget(const S_MARKER_TARGET& target, const S_MARKER_ACTOR& actor) = 0;
    // The point a follow effect stands on: the model's label point; false without a model.
    virtual bool GetLabelPoint(int32_t id, S_VECTOR4& out) = 0;
    // The player controller walking to a point (its state 2): its destination and the surface
    // normal it keeps for that point; false in any other state.
    virtual bool GetWalkDestination(S_VECTOR4& point, S_VECTOR4& normal) = 0;
    // The ground height under a probe (terrain or collision meshes) and its normal.
    virtual float GetGroundHeight(const S_VECTOR4& probe, S_VECTOR4& normal) = 0;
    virtual float GetTerrainHeight(float x, float z) = 0;
    // 3 when the current field's ground comes from its collision meshes.
    virtual int32_t GetFieldGroundKind() = 0;
    // The second area byte of the terrain cell under (x, z) in world units; false outside the
    // grid or without one.
    virtual bool GetTerrainCellKind(float x, float z, uint8_t& kind) = 0;

    // Sounds: a 3-D positioned one-shot, a kept positional sound and its upkeep.
    virtual void Play3DSound(uint32_t soundId, const S_VECTOR4& position, int32_t remap) = 0;
    virtual Voice PlaySoundAt(uint32_t soundId, const S_VECTOR4& position, int32_t timed) = 0;
    virtual bool IsVoicePlaying(Voice voice) = 0;
    virtual void SetVoicePosition(Voice voice, const S_VECTOR4& position) = 0;
    virtual void StopVoice(Voice voice) = 0;

    // The timed window of the actor's model: opens after delay seconds and lasts length.
    virtual void SetModelTimedWindow(int32_t id, float delay, float length) = 0;
};

// The program's game.
IMarkerWorld& GetGameMarkerWorld();
