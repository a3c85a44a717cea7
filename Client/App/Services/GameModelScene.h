#pragma once
// The model viewport's view of the world: the actor task's models and the scene render task's
// single-actor draw into a camera slot.
#include "Client/UI/UIModelScene.h"

class CGameModelScene : public IUIModelScene {
public:
    bool GetModelAlpha(int32_t objectId, float* pAlpha) override;
    void SetModelAlpha(int32_t objectId, float alpha) override;
    void RenderSlotObject(int32_t objectId, int32_t slot) override;
};
