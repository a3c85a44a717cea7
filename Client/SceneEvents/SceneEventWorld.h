#pragma once
// What the scene-event task asks of the actors, the data tables and the sound around it. The
// game installs its answer at set-up; without one every actor is unknown and nothing plays.
#include <cstdint>

class ISceneEventWorld {
public:
    virtual ~ISceneEventWorld() = default;
    virtual bool ActorExists(uint32_t actorId) = 0;
    // The actor's count of scene events that refer to it.
    virtual void AddSceneEventReference(uint32_t actorId, int32_t delta) = 0;
    // The action table's row: motion id and argument; false without the row.
    virtual bool GetActionRow(int32_t action, int32_t& motion, int32_t& argument) = 0;
    virtual bool CanCharacterAct(uint32_t actorId) = 0;
    // The character (the recorded player id standing for the own player) plays the motion
    // through its motion controller (motion, argument, 2, 0); nothing without the character.
    virtual void PlayCharacterMotion(uint32_t actorId, int32_t motion, int32_t argument) = 0;
    virtual bool IsOwnPlayer(uint32_t actorId) = 0;
    // The player control's flag for an own action playing a low motion.
    virtual void SetOwnActionFlag() = 0;
    virtual void PlayFlatSound(uint32_t soundId) = 0;
    virtual void PlayPlacedSound(uint32_t soundId, float x, float y, float z) = 0;
    // The skill table's effect columns 5 and 20 of a skill; false without the table or row.
    virtual bool GetSkillEffects(int32_t skillId, int32_t& column5, int32_t& column20) = 0;
    // The skills of the conditions lying on the actor, at most capacity of them; 0 without the
    // actor or when it keeps no conditions.
    virtual int GetActorSkills(uint32_t actorId, int32_t* skills, int capacity) = 0;
    // The own skill book's row of the skill has its column-17 flag set.
    virtual bool IsSkillEffectHeld(int32_t skillId) = 0;
    // Looks the action and skill tables up again.
    virtual void LookUpTables() = 0;
};
