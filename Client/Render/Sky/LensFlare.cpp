/*
 * Turns the sun's place on screen into seven textured rectangles and draws them in the device's 2D
 * mode. Draw projects the sun with LocateLensFlareSun, turns the shading sun colour into bytes and
 * hands both, with the day factor, to BuildSprites, whose result it sends to the device sprite by
 * sprite. The texture set is the gate: Init creates it, Release deletes it, and Draw returns 0
 * without it. BuildSprites touches no device and works from its arguments and the element table.
 */
#include "Client/Render/Sky/LensFlare.h"

#include <cmath>

#include "Client/3D_Engine/Scene/Camera.h"
#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/Render/Environment/EnvironmentTask.h"
#include "Client/Render/GraphicsTask.h"
#include "Client/Base/VectorMath.h"

namespace {

// The device's 2D mode that multiplies the texture by the vertex colour.
constexpr uint32_t kPixelTextureTimesColour = 3;

// Columns: size, position, texture number, colour. Size is not in pixels: BuildSprites multiplies
// it by 15 and by a factor that falls with the sun's distance from the centre.
const S_LENS_FLARE_ELEMENT kElements[kLensFlareElementCount] = {
    {23, 0.0f, 0, {255, 255, 255, 255}}, // kept, not drawn
    {30, 0.0f, 1, {100, 255, 100, 0}},
    {15, 0.4f, 1, {0, 0, 255, 255}},
    {15, 0.6f, 2, {0, 255, 100, 255}},
    {15, 0.7f, 4, {100, 255, 100, 255}},
    {13, 0.85f, 3, {255, 255, 255, 255}},
    {11, 0.87f, 3, {255, 100, 100, 255}},
    {12, 0.9f, 3, {100, 255, 100, 255}},
};

} // namespace

float LensFlareDayFactor(float t)
{
    // Falls linearly from 1 to 0.25: t = 0.469 gives 1 - 0.014 / 0.028 x 0.75 = 0.625. It ends on
    // the value the next branch holds, so nothing jumps at 0.483.
    if (t >= 0.455f && t <= 0.483f)
        return 1.0f - (t - 0.455f) / 0.028f * 0.75f;
    if (t > 0.483f && t <= 0.55f)
        return 0.25f;
    // Reached before 0.455 and after 0.55; at the upper end the factor steps from 0.25 straight to
    // 1.
    return 1.0f;
}

bool LocateLensFlareSun(const S_MATRIX44& sunWorld, const qel2::S_CAMERA& camera, int32_t width, int32_t height,
                        int32_t& mx, int32_t& my)
{
    // The sun is the local point (0, 1, 0), so the world matrix decides where it stands.
    S_VECTOR4 p = {0.0f, 1.0f, 0.0f, 1.0f};
    Vec4Transform(&p, sunWorld, p);
    Vec4Transform(&p, camera.mView, p);
    // The view looks down -z: a positive z lies behind the camera.
    if (p.z > 0.0f)
        return false;
    Vec4Transform(&p, camera.mProjection, p);
    if (p.w == 0.0f)
        return false;
    const float x = p.x / p.w;
    // Pixel rows grow downwards while projected y grows upwards, hence the sign change.
    const float y = -p.y / p.w;
    mx = static_cast<int32_t>((x + 1.0f) * 0.5f * static_cast<float>(width));
    my = static_cast<int32_t>((y + 1.0f) * 0.5f * static_cast<float>(height));
    // The region is taller than the screen, so a sun off the top or bottom can still flare: at
    // 1280 x 720 my may run from -560 to 1280.
    if (height < width)
        return mx >= 0 && mx <= width && my >= height - width && my <= width;
    return mx >= 0 && mx <= height && my >= width - height && my <= height;
}

CLensFlare::CLensFlare()
{
    for (int i = 0; i < kLensFlareElementCount; ++i)
        m_aElements[i] = kElements[i];
}

CLensFlare::~CLensFlare()
{
    Release();
}

bool CLensFlare::Init(qel2::CDX9GraphicsDevice* device, int32_t a, int32_t b)
{
    (void)device, (void)a, (void)b;
    bool ok = true;
    if (!m_pTextures)
        m_pTextures = new CTextureSet;
    // A failed load deletes the set again, so Draw returns 0 until a later Init succeeds.
    if (!AcquireResource0(kLensFlareTextureSetId, m_pTextures->GetRef(), 0)) {
        Release();
        ok = false;
    }
    for (int i = 0; i < kLensFlareElementCount; ++i)
        m_aElements[i] = kElements[i];
    return ok;
}

void CLensFlare::Release()
{
    if (!m_pTextures)
        return;
    m_pTextures->GetRef().Release();
    delete m_pTextures;
    m_pTextures = nullptr;
}

bool CLensFlare::BuildSprites(int32_t mx, int32_t my, int32_t width, int32_t height, float k, const uint8_t sun[4],
                              S_LENS_FLARE_SPRITE out[kLensFlareElementCount - 1]) const
{
    const int32_t cx = width / 2;
    const int32_t cy = height / 2;
    const float ex = static_cast<float>(mx - cx);
    const float ey = static_cast<float>(my - cy);
    const float half = std::sqrt(static_cast<float>(cx) * cx + static_cast<float>(cy) * cy);
    // Width and height both below 2 give a zero half-diagonal, which the next step divides by.
    if (half <= 0.0f)
        return false;
    // The sun's distance from the centre as a share of the half-diagonal. At 1280 x 720 a sun at
    // (320, 360) gives 320 / 734.3, about 0.436.
    const float d = std::sqrt(ex * ex + ey * ey) / half;
    if (d > 1.0f)
        return false;
    // The vector from the sun to its mirror point across the centre, shortened by k. With k = 1,
    // position 0.5 is the centre and 1 the mirror point; in the example above dx is 640, so
    // position 0.4 lands at x = 320 + 256 = 576.
    const float dx = static_cast<float>(2 * cx - 2 * mx) * k;
    const float dy = static_cast<float>(2 * cy - 2 * my) * k;
    // The sprites darken as the sun nears the centre and are black when it is exactly there.
    const float alpha = d < 0.3f ? d : 0.3f;
    for (int i = 1; i < kLensFlareElementCount; ++i) {
        const S_LENS_FLARE_ELEMENT& e = m_aElements[i];
        S_LENS_FLARE_SPRITE& s = out[i - 1];
        // Size 30 at d = 0.5 gives 225 pixels; at d = 1 nothing is left.
        const int32_t side = static_cast<int32_t>(static_cast<float>(e.nSize) * (1.0f - d) * 15.0f);
        const int32_t centreX = static_cast<int32_t>(e.fPosition * dx + static_cast<float>(mx));
        const int32_t centreY = static_cast<int32_t>(e.fPosition * dy + static_cast<float>(my));
        const int32_t halfSide = side / 2;
        s.nLeft = centreX - halfSide;
        s.nTop = centreY - halfSide;
        s.nRight = s.nLeft + side;
        s.nBottom = s.nTop + side;
        for (int c = 0; c < 4; ++c) {
            // Half sun, half element; alpha then scales R, G and B but not A. Sun 255 with element
            // 100 gives 177, then 53 at alpha 0.3.
            const uint32_t blended = static_cast<uint32_t>(sun[c] * 0.5f + e.anColour[c] * 0.5f);
            s.anColour[c] = static_cast<uint8_t>(c < 3 ? static_cast<uint32_t>(blended * alpha) : blended);
        }
        s.nTexture = e.nTexture;
    }
    return true;
}

int CLensFlare::Draw(qel2::CDX9GraphicsDevice* device, const qel2::S_CAMERA& camera)
{
    if (!m_pTextures)
        return 0;
    uint32_t width = 0, height = 0;
    if (!device || !g_GraphicsTask.GetBackBufferSize(width, height))
        return 1;
    const int32_t w = static_cast<int32_t>(width);
    const int32_t h = static_cast<int32_t>(height);
    int32_t mx = 0, my = 0;
    if (!LocateLensFlareSun(g_EnvironmentTask.GetSun().GetWorldMatrix(), camera, w, h, mx, my))
        return 1;
    const S_VECTOR4& sunColour = g_GraphicsTask.GetShading().vSunColour;
    const float components[4] = {sunColour.x, sunColour.y, sunColour.z, sunColour.w};
    uint8_t sun[4];
    for (int c = 0; c < 4; ++c) {
        // The 0.3 share keeps a black sun at byte 76. The clamp matters because converting a float
        // outside the byte's range is undefined.
        float v = (0.3f + 0.7f * components[c]) * 255.0f;
        v = v < 0.0f ? 0.0f : v > 255.0f ? 255.0f : v;
        sun[c] = static_cast<uint8_t>(v);
    }
    S_LENS_FLARE_SPRITE sprites[kLensFlareElementCount - 1];
    if (!BuildSprites(mx, my, w, h, LensFlareDayFactor(g_EnvironmentTask.GetDayFraction()), sun, sprites))
        return 1;
    // The early returns all come before 2D mode is entered, so a successful Begin2D is paired with
    // End2D.
    if (!device->Begin2D())
        return 1;
    device->SetPixelFunction(kPixelTextureTimesColour, nullptr);
    device->SetTexContext(0, nullptr);
    const qel2::S_DX9_RECTF uv = {0.0f, 0.0f, 1.0f, 1.0f};
    for (const S_LENS_FLARE_SPRITE& s : sprites) {
        m_pTextures->Bind(*device, 0, static_cast<uint32_t>(s.nTexture));
        const qel2::S_DX9_RECTF rect = {static_cast<float>(s.nLeft), static_cast<float>(s.nTop),
                                        static_cast<float>(s.nRight), static_cast<float>(s.nBottom)};
        const uint32_t abgr = uint32_t(s.anColour[3]) << 24 | uint32_t(s.anColour[2]) << 16 |
                              uint32_t(s.anColour[1]) << 8 | s.anColour[0];
        device->DrawRect2D(rect, uv, abgr, 0.0f);
    }
    device->End2D();
    return 1;
}
