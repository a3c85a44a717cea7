#pragma once
// The effect handler families the effect-command task drives (actor lights and state sounds,
// the actor effect tree with projectiles, beams, markers, effect sets and character effects,
// decals and object sounds, placed emitters) and the attachment-point map. The task reaches the
// families through one interface, which the program installs at set-up.
#include <cstdint>

#include "Client/Base/TaskMessage.h"

class CGameCamera;
class IFileDataManager;
namespace qel2 {
class CCamera;
class CDX9GraphicsDevice;
} // namespace qel2

class IEffectFamilies {
public:
    virtual ~IEffectFamilies() = default;
    // Reset: the attachment-point map " MBM" 0x05020006 (1, or 0 when it cannot be loaded).
    virtual int LoadAttachmentPointMap(IFileDataManager* files) = 0;
    // Reset: the families' init hooks, in their order.
    virtual void InitAll() = 0;
    // Every frame after the effect lists, in their order.
    virtual void UpdateAll(float dt) = 0;
    // Command 25: every effect the families keep ends.
    virtual void ClearAll() = 0;
    // OnDestroy: the release hooks, and the attachment-point map is cleared.
    virtual void ReleaseAll() = 0;
    // Command 39: every effect attached to the actor ends.
    virtual void RemoveActor(int32_t actorId) = 0;
    // The commands a family owns (26 to 36, 38, 40 to 62); command 50 writes its result into
    // p0 of the message.
    virtual void OnCommand(S_TASK_MESSAGE& msg) = 0;
    // The render step: every beam between actors, after the effect lists, with the slot camera.
    virtual void DrawBeams(qel2::CDX9GraphicsDevice* device, const qel2::CCamera& camera) = 0;
};

// The program's families.
IEffectFamilies& GetGameEffectFamilies();
