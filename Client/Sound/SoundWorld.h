#pragma once
// What the sound manager reads of the game around it: the current camera, actors and their
// positions, the own and the replayed player, the motion sounds of actor models. The game
// set-up installs the program's implementation; until then there is no camera and no actor.
#include "Client/Base/VectorMath.h"

#include <cstdint>

// The camera index that means no camera has been chosen yet.
constexpr int kNoCameraChosen = 7;

class ISoundWorld {
public:
    virtual ~ISoundWorld() = default;
    // The current camera index (0..6, 7 = none chosen yet).
    virtual int GetCameraIndex() { return kNoCameraChosen; }
    // Eye and target of camera `index`; false for an empty entry.
    virtual bool GetCamera(int /*index*/, S_VECTOR4& /*eye*/, S_VECTOR4& /*target*/) { return false; }
    // The world position of an actor; false when no actor has that id.
    virtual bool FindActorPosition(uint32_t /*actorId*/, S_VECTOR4& /*position*/) { return false; }
    virtual uint32_t GetOwnPlayerId() { return 0; }
    // The player id of the replayed stream, 0 when nothing is replayed.
    virtual uint32_t GetReplayPlayerId() { return 0; }
    // The own player's state word; false without an own player.
    virtual bool GetOwnPlayerState(uint32_t& /*word*/) { return false; }
    // The sound and delay (1/60 s) an actor's model names for a motion; false without a model.
    virtual bool GetMotionSound(uint32_t /*actorId*/, uint32_t /*motion*/, int32_t& /*sound*/, int32_t& /*delay*/)
    {
        return false;
    }
};

ISoundWorld& GetSoundWorld();
// Installs the world (null puts back the empty one); returns the one installed before.
ISoundWorld* InstallSoundWorld(ISoundWorld* world);
