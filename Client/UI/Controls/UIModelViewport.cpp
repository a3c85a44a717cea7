/*
 * Renders a 3D object in the middle of the 2D interface pass. Draw saves the viewport and the clip
 * rectangles, switches to the control's own rectangle, optionally lays a depth mask, ends the UI
 * batch and lets the scene draw the object. It then begins a new batch and puts the viewport and
 * the clips back, so that the controls drawn next find the state they expect.
 */
#include "Client/UI/Controls/UIModelViewport.h"

#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/UI/UIModelScene.h"
#include "Client/UI/Draw/UIRenderer.h"

namespace {
constexpr uint32_t kLessEqual = 3;
} // namespace

CUIModelViewport::CUIModelViewport()
{
    m_MaskImage = S_UI_IMAGE{};
    // Draw takes a negative texture id to mean that there is no mask.
    m_MaskImage.nTextureId = -1;
}

void CUIModelViewport::Draw()
{
    qel2::CDX9GraphicsDevice* device = qel2::CDX9GraphicsDevice::GetInstance();
    if (m_nObjectId == 0 || (GetStateWord() & UI_WORD_DISABLED2) != 0 || device == nullptr)
        return;
    // Without the old viewport nothing could be restored later, so a failure here returns before
    // any device state is changed.
    qel2::S_DX9_VIEWPORT_RECORD saved{};
    if (!device->GetViewport(saved))
        return;
    // The new batch below starts with an empty clip stack: keep the rectangles pushed so far
    // (a scroll panel's band) to push them again, so that their pops still pair up.
    const int clipDepth = g_UIRenderer.GetClipDepth();
    S_UI_CLIP_RECT clips[CUIRenderer::kClipSlots];
    for (int i = 0; i < clipDepth && i < CUIRenderer::kClipSlots; ++i)
        clips[i] = g_UIRenderer.GetClipRect(i);

    device->Clear(qel2::kClearDepth, 0, 1.0f, 0);
    const CUIPoint screen = GetScreenPosition();
    const qel2::S_DX9_VIEWPORT_RECORD own = {static_cast<uint32_t>(GetSize().GetPixelX()),
                                             static_cast<uint32_t>(GetSize().GetPixelY()),
                                             static_cast<int32_t>(screen.GetPixelX()),
                                             static_cast<int32_t>(screen.GetPixelY()), 0.0f, 1.0f};
    device->SetViewport(own);
    const bool masked = m_MaskImage.nTextureId >= 0;
    if (masked) {
        // Only the mask's fully transparent pixels pass: they write the nearest depth there and
        // hide the model; colour is not written.
        device->SetColorWriteEnable(0, false, false);
        device->SetZEnable(true);
        device->SetZWriteEnable(true);
        device->SetAlphaTestEnable(true);
        device->SetAlphaFunc(kLessEqual, 0);
        g_UIRenderer.DrawImageRect(m_MaskImage, UI_AXIS_STRETCH, UI_AXIS_STRETCH, 0, 0, m_MaskImage.nWidth,
                                   m_MaskImage.nHeight, 0.0f, CColor32::FromArgb(0xFFFFFFFFu));
    }
    g_UIRenderer.End();
    // Undone only after End, so the mask states still apply to whatever is submitted when the
    // batch closes. Colour writing has to be on again before the object is rendered.
    if (masked) {
        device->SetColorWriteEnable(0, true, true);
        device->SetAlphaTestEnable(false);
        device->SetZEnable(false);
        device->SetZFunc(kLessEqual);
    }
    IUIModelScene& scene = GetUIModelScene();
    float alpha = 1.0f;
    // The object is drawn fully opaque here, and its own alpha is put back afterwards. Both steps
    // are skipped when the scene reports no alpha for it.
    const bool hasModel = scene.GetModelAlpha(m_nObjectId, &alpha);
    if (hasModel)
        scene.SetModelAlpha(m_nObjectId, 1.0f);
    scene.RenderSlotObject(m_nObjectId, m_nRenderSlot);
    if (hasModel)
        scene.SetModelAlpha(m_nObjectId, alpha);
    if (masked)
        device->SetDefaultRenderStates();
    g_UIRenderer.Begin();
    device->SetViewport(saved);
    // Pushes in the old order, outermost first. When the depth exceeds kClipSlots, the last saved
    // rectangle is pushed again for each extra level, so the number of pushes still equals the old
    // depth.
    for (int i = 0; i < clipDepth; ++i) {
        const S_UI_CLIP_RECT& c = clips[i < CUIRenderer::kClipSlots ? i : CUIRenderer::kClipSlots - 1];
        g_UIRenderer.PushClipRect(float(c.x), float(c.y), float(c.w), float(c.h));
    }
}
