#pragma once
// The world-entry task (kTaskWorldEntry): carries the client from the server's acceptance into a world to
// the running world. It clears what belonged to the previous world, has the graphics task load
// the own player's map, asks for the weather, the time of day and the actor index table, switches
// the world's tasks on, shows the own character's double and hands the game state its in-world
// state 43. Commands are kind-2 messages (its state follows them), controls kind-3 messages.
#include "Client/Base/StateTask.h"

#include <cstdint>

class CGameStateTask;

class CWorldEntryTask : public CStateTask {
public:
    // The double's character id is its task id.
    static constexpr int32_t kDoubleId = kTaskWorldEntryDouble.nId;
    // Requests to the request router and the control or command their replies come back as.
    static constexpr int32_t kRequestWorldValues = 32770;   // reply: control 1
    static constexpr int32_t kRequestTimeOfDay = 25602;     // reply: control 2
    static constexpr int32_t kRequestIndexTable = 3112;     // reply: command 7
    static constexpr int32_t kRequestEntered = 10250;       // reply: control 3 (nothing)
    static constexpr int32_t kRequestMainPanel = 12290;     // no reply

    CWorldEntryTask();

    void UpdateState() override;
    int HandleMessage(const S_TASK_MESSAGE& msg) override;
    void OnDestroy() override;
    int OnCommand(const S_TASK_MESSAGE& msg);
    int OnControl(const S_TASK_MESSAGE& msg);

    // Control 4 of this task under kEventReplayPreloaded and control 0 under kEventOwnPlayerPlaced,
    // both posted.
    static void SubscribeEvents();

    int ResetWorld();
    void RequestMap();
    void StartWorld();
    void CompleteEntry();
    // Makes the own player's double (character 16384) look like the own player and places it.
    void BuildDouble();

    // The game state whose actors and values it works with (the program's by default).
    void SetGameState(CGameStateTask* gameState) { m_pGameState = gameState; }
    int32_t IsSoundStopArmed() const { return m_nSoundStop; }

private:
    CGameStateTask& GameState() const;

    int32_t m_nSoundStop = 0;
    CGameStateTask* m_pGameState = nullptr;
};

// A request to the request router: kind 3, sub-id the request id, payload the reply's target
// class code, id, kind and sub-id.
S_TASK_MESSAGE MakeRouterRequest(int32_t requestId, S_TASK_ADDRESS reply, int32_t replyKind, int32_t replySubId);

extern CWorldEntryTask g_WorldEntryTask;
