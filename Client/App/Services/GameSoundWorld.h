#pragma once
// What the sound manager reads of the game: the scene's camera, the game state's actors and own
// player, the replayed player, and the motion sounds that the actors' models name.
#include "Client/Sound/SoundWorld.h"

class CGameSoundWorld : public ISoundWorld {
public:
    int GetCameraIndex() override;
    bool GetCamera(int index, S_VECTOR4& eye, S_VECTOR4& target) override;
    bool FindActorPosition(uint32_t actorId, S_VECTOR4& position) override;
    uint32_t GetOwnPlayerId() override;
    uint32_t GetReplayPlayerId() override;
    bool GetOwnPlayerState(uint32_t& word) override;
    // The actor task's model of the actor names the sound and its delay for the motion (its
    // kind parameter of that key); false when the actor has no model.
    bool GetMotionSound(uint32_t actorId, uint32_t motion, int32_t& sound, int32_t& delay) override;
};
