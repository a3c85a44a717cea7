#pragma once
// A control that shows a 3D model inside the 2D interface: it interrupts the UI batch, points
// the device's viewport at its own screen rectangle, has the scene renderer draw one actor with
// a preset camera, and resumes the batch. A mask image can cut the model to a shape.
#include "Client/UI/UIControl.h"
#include "Client/UI/Draw/UIImageTable.h"

#include <cstdint>

class CUIModelViewport : public CUIControl {
public:
    CUIModelViewport();

    void Draw() override;

    void SetRenderSlot(int32_t slot) { m_nRenderSlot = slot; }
    int32_t GetRenderSlot() const { return m_nRenderSlot; }
    void SetObjectId(int32_t id) { m_nObjectId = id; }
    int32_t GetObjectId() const { return m_nObjectId; }
    void SetMaskImage(const S_UI_IMAGE& image) { m_MaskImage = image; }

private:
    int32_t m_nObjectId = 0;
    S_UI_IMAGE m_MaskImage;
    int32_t m_nRenderSlot = 3;
};
