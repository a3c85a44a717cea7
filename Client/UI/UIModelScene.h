#pragma once
// What the model viewport needs of the world's drawing, which lives above the UI: the opacity
// of an actor's model and the scene renderer's drawing of one object with a render slot's preset
// camera. The game set-up installs the program's implementation; the defaults answer as a world
// without models would.
#include <cstdint>

class IUIModelScene {
public:
    virtual ~IUIModelScene() = default;

    // The opacity of the actor's model; false when the actor has no model.
    virtual bool GetModelAlpha(int32_t objectId, float* pAlpha);
    // Sets the model's opacity (and its render parameters' copy); nothing without a model.
    virtual void SetModelAlpha(int32_t /*objectId*/, float /*alpha*/) {}
    // Draws the object into the current viewport with the preset camera of render slot 1..6,
    // fitted to the viewport's aspect ratio.
    virtual void RenderSlotObject(int32_t objectId, int32_t slot);
};

// The installed scene; never null (the defaults when none is installed).
IUIModelScene& GetUIModelScene();
// Installs the scene (null restores the defaults); returns the previous one.
IUIModelScene* SetUIModelScene(IUIModelScene* pScene);
