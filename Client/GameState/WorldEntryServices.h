#pragma once
// What the world-entry task and the game state's actor purge ask of the parts above the game
// state: the graphics task's stored completion message, the scene events, the sounds, the UI,
// the environment, the world tasks, the benchmark run, the follow camera and the character
// preview. The game set-up installs the program's; without one every call does nothing and every
// question answers no.
#include "Client/Base/TaskMessage.h"
#include "Client/Base/VectorMath.h"

#include <cstdint>

class CActor;

class IWorldEntryServices {
public:
    // The message the graphics task posts when its map load is done.
    virtual void SetGraphicsCompletionMessage(const S_TASK_MESSAGE& /*msg*/) {}
    virtual void ResetSceneEvents() {}
    virtual void StopActorSounds(uint32_t /*actorId*/) {}
    // Stops the sounds of every actor.
    virtual void StopAllActorSounds() {}
    // True once the UI has its main panel.
    virtual bool HasMainPanel() { return false; }
    virtual void SetWeather(int32_t /*weather*/) {}
    virtual void SetTimeOfDay(int32_t /*value*/, int32_t /*hour*/, int32_t /*minute*/) {}
    // Shows and activates the environment, field and actor tasks.
    virtual void ActivateWorldTasks() {}
    virtual void StartBenchmarkRun() {}
    virtual void SetFrameCounting(int /*on*/) {}
    // A placement of the character preview (position with w, and direction); false when none.
    // The follow camera of player slot 0 follows the actor (the own player, once its model is
    // made at the end of the entry).
    virtual void AttachFollowCamera(CActor& /*actor*/) {}
    virtual bool GetPreviewPlacement(int32_t /*index*/, S_VECTOR4& /*position*/, S_VECTOR4& /*direction*/)
    {
        return false;
    }

protected:
    ~IWorldEntryServices() = default;
};

// Installs the services (null: none); the previous ones are returned.
IWorldEntryServices* SetWorldEntryServices(IWorldEntryServices* services);
IWorldEntryServices& GetWorldEntryServices();
