#pragma once
// The scene-event task's view of the game: the actor map, the action and skill tables of the
// data-table registry, the own skill book and the sound manager.
#include "Client/SceneEvents/SceneEventWorld.h"

class CDataTable;

class CGameSceneEventWorld : public ISceneEventWorld {
public:
    bool ActorExists(uint32_t actorId) override;
    void AddSceneEventReference(uint32_t actorId, int32_t delta) override;
    bool GetActionRow(int32_t action, int32_t& motion, int32_t& argument) override;
    bool CanCharacterAct(uint32_t actorId) override;
    void PlayCharacterMotion(uint32_t actorId, int32_t motion, int32_t argument) override;
    bool IsOwnPlayer(uint32_t actorId) override;
    void SetOwnActionFlag() override;
    void PlayFlatSound(uint32_t soundId) override;
    void PlayPlacedSound(uint32_t soundId, float x, float y, float z) override;
    bool GetSkillEffects(int32_t skillId, int32_t& column5, int32_t& column20) override;
    int GetActorSkills(uint32_t actorId, int32_t* skills, int capacity) override;
    bool IsSkillEffectHeld(int32_t skillId) override;
    void LookUpTables() override;

private:
    const CDataTable* m_pActionTable = nullptr;
    const CDataTable* m_pSkillTable = nullptr;
};
