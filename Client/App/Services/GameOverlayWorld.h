#pragma once
// The world overlay's view of the game: the actor map and the actor models, the camera task's
// cameras, the clan table and the benchmark's frame counter.
#include "Client/Visual/Overlay/OverlayWorld.h"

class CGameOverlayWorld : public IOverlayWorld {
public:
    bool IsReady() override;
    bool GetCamera(int32_t slot, S_OVERLAY_CAMERA& camera) override;
    void GetActorIds(std::vector<int32_t>& ids) override;
    bool GetCharacter(int32_t actorId, S_OVERLAY_CHARACTER& out) override;
    bool GetNamedObject(int32_t actorId, S_OVERLAY_OBJECT& out) override;
    bool IsSideBattle() override;
    int32_t GetClanEmblem(int32_t clanId) override;
    void DrawFrameCounter() override;
};
