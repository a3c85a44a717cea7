#pragma once
// STAND-IN for the game-state task (2, 0): the static task the task-tree build adds, with the
// calls the application core makes and the actor lookup it serves. It keeps no actor map yet.
// The client game-state subsystem replaces this header.
#include "Client/Data/SkillBook.h"
#include "Client/GameState/ActorLookup.h"
#include "Client/StateTask.h"
#include "Shared/StandIn.h"

class CGameStateTask : public CStateTask, public IActorLookup {
public:
    CGameStateTask() : CStateTask(2, 0)
    {
        SetFlags(TASK_FLAG_KEPT);
        SetPriority(1002);
    }
    void UpdateState() override {}
    int HandleMessage(const S_TASK_MESSAGE& msg) override
    {
        CALYXO_STAND_IN("game-state task: no game state, its messages are accepted and dropped");
        return 1;
    }
    void SubscribeEvents() {}
    void ClearGameState() {}

    // The own player's skill book.
    CSkillBook& GetSkillBook() { return m_SkillBook; }

    bool FindActor(int32_t id, S_ACTOR_PLACEMENT& placement) const override
    {
        CALYXO_STAND_IN("game state: no actor map yet, actor records are not found");
        return IActorLookup::FindActor(id, placement);
    }
    bool FindCharacter(int32_t id, int32_t& sexCode, int32_t& heightPercent) const override
    {
        CALYXO_STAND_IN("game state: no actor map yet, character records are not found");
        return IActorLookup::FindCharacter(id, sexCode, heightPercent);
    }

private:
    CSkillBook m_SkillBook;
};

inline CGameStateTask g_GameStateTask;
