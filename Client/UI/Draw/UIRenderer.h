#pragma once
// The one drawing context of the user interface: images, nine-slice frames, gradients, outlines,
// triangles, glyph text and digit images go through it into the engine device's 2D batch, and it
// keeps the stack of nested clip rectangles (the device's scissor rectangle).
#include "Client/UI/UIPoint.h"

#include <cstdint>

// The UI's DrawText is its own: take windows.h first so that its DrawText macro (GDI's
// DrawTextA/W) cannot rename the renderer's and the element's functions in some files only.
// GDI's function stays reachable as DrawTextW.
#include <windows.h>
#undef DrawText

struct S_UI_IMAGE;
struct S_UI_FRAME_SKIN;
struct S_UI_TEXTURE_RECORD;

namespace qel2 {
class CDX9GraphicsDevice;
class CDX9Texture;
struct S_DX9_TEX_ENTRY;
} // namespace qel2

// Axis modes of an image placed in a rectangle.
enum EUIAxisMode : int {
    UI_AXIS_START = 1,
    UI_AXIS_END = 4,
    UI_AXIS_REPEAT = 8,
    UI_AXIS_REPEAT2 = 16,
    UI_AXIS_STRETCH = 32,
};

struct S_UI_CLIP_RECT {
    int32_t x, y, w, h;
};

struct S_UI_QUAD {
    float fLeft, fTop, fRight, fBottom;
    float fU0, fV0, fU1, fV1;
    CColor32 aColours[4]; // top-left, top-right, bottom-left, bottom-right
    float fDepth;
    const qel2::S_DX9_TEX_ENTRY* pTexture; // null: untextured
};

// Receives every primitive instead of the device (tests and tools that need no device).
class IUIDrawRecorder {
public:
    virtual ~IUIDrawRecorder() = default;
    virtual void OnQuad(const S_UI_QUAD& quad) = 0;
    virtual void OnTriangle(const float (&xy)[6], const CColor32 (&colours)[3]) = 0;
    // enabled false: the scissor test was switched off.
    virtual void OnScissor(bool enabled, const S_UI_CLIP_RECT& rect) = 0;
};

class CUIRenderer {
public:
    static constexpr int kClipSlots = 5;

    CUIRenderer();

    bool Begin();
    void End();
    int GetScreenWidth() const;
    int GetScreenHeight() const;
    // The screen size used when no device exists (recording); the device's back buffer wins.
    void SetScreenSize(int width, int height) { m_nScreenWidth = width; m_nScreenHeight = height; }

    void SetBlendNormal();
    void SetBlendAdditive();
    void EnableDepth();
    void DisableDepth();
    void EnableAlphaTest();
    void DisableAlphaTest();
    static bool ClearTexture(qel2::CDX9Texture* texture);
    void ReleaseCaches();

    void DrawImage(const S_UI_IMAGE& image, float x, float y, float depth, CColor32 colour);
    void DrawImageRect(const S_UI_IMAGE& image, int hMode, int vMode, int x, int y, int w, int h, float depth,
                       CColor32 colour);
    void DrawImageRect(const S_UI_IMAGE& image, int hMode, int vMode, int x, int y, int w, int h, CColor32 colour)
    {
        DrawImageRect(image, hMode, vMode, x, y, w, h, 0.0f, colour);
    }
    void DrawFrameSkin(int x, int y, int w, int h, const S_UI_FRAME_SKIN& skin, float depth, CColor32 colour);
    // rect {x, y, w, h}; clip {left, top, right, bottom}.
    void DrawImageClipped(const S_UI_IMAGE& image, int hMode, int vMode, const int32_t (&rect)[4],
                          const int32_t (&clip)[4], float depth, CColor32 colour);
    void DrawFrameSkinPart(int x, int y, int w, int h, float fLeft, float fTop, float fRight, float fBottom,
                           const S_UI_FRAME_SKIN& skin, float depth, CColor32 colour);
    void DrawGradientRect(float x, float y, float w, float h, CColor32 topLeft, CColor32 topRight,
                          CColor32 bottomLeft, CColor32 bottomRight);
    void FillRect(float x, float y, float w, float h, CColor32 colour);
    void DrawRectOutline(float x, float y, float w, float h, CColor32 colour);
    void DrawGradientTriangle(float x0, float y0, float x1, float y1, float x2, float y2, CColor32 c0, CColor32 c1,
                              CColor32 c2);
    void FillTriangle(float x0, float y0, float x1, float y1, float x2, float y2, CColor32 colour);

    // Returns the number of characters walked (the string's length without a device).
    int DrawText(const wchar_t* text, int count, CColor32 colour, float x, float y, float depth, float size, int style);
    int DrawText(const wchar_t* text, CColor32 colour, float x, float y, float depth, float size, int style);
    int DrawText(const wchar_t* text, CColor32 colour, float x, float y, float size, int style);
    int DrawText(const wchar_t* text, int count, CColor32 colour, float x, float y, float size, int style);
    // flags: 4 centre, 2 right, 8 vertical centre, 0x20 bottom. count -1: the whole string.
    void DrawTextAligned(const wchar_t* text, int count, CColor32 colour, float size, int flags, int x, int y, int w,
                         int h);
    void DrawDigits(const wchar_t* text, CColor32 colour, float x, float y, float depth, float scale);

    int PushClipRect(float x, float y, float w, float h);
    void PopClipRect();
    // Nesting depth (pushes beyond five are counted but not stored) and the stored rectangles.
    int GetClipDepth() const { return m_nClipTop + 1; }
    const S_UI_CLIP_RECT& GetClipRect(int i) const { return m_aClip[i < 0 ? 0 : (i >= kClipSlots ? kClipSlots - 1 : i)]; }

    IUIDrawRecorder* SetRecorder(IUIDrawRecorder* recorder);

private:
    bool CanDraw() const;
    void PrepareTextured(const qel2::S_DX9_TEX_ENTRY* texture);
    void PrepareUntextured();
    void EmitQuad(const S_UI_QUAD& quad);
    void EmitRect(float l, float t, float r, float b, float u0, float v0, float u1, float v1, CColor32 colour,
                  float depth, const qel2::S_DX9_TEX_ENTRY* texture);
    void SetScissor(bool enabled, const S_UI_CLIP_RECT& rect);

    S_UI_CLIP_RECT m_aClip[kClipSlots];
    int32_t m_nClipTop;
    int m_nScreenWidth;
    int m_nScreenHeight;
    IUIDrawRecorder* m_pRecorder;
};

extern CUIRenderer g_UIRenderer;

// A position rounded as the UI does: add 0.5 and truncate toward zero.
inline int UIRound(float f)
{
    return static_cast<int>(f + 0.5f);
}
