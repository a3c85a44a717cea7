#pragma once
// The lens flare: seven sprites on the line from the sun's screen position through the screen
// centre. It is drawn right after the glare pass wrote the sun's measured visibility into the
// alpha channel, blending by destination alpha, so the sprites fade as the sun is hidden.
#include <cstdint>

#include "Client/3D_Engine/Math/VectorTypes.h"
#include "Client/Render/Resources/TextureSet.h"

namespace qel2 {
class CDX9GraphicsDevice;
struct S_CAMERA;
} // namespace qel2

constexpr uint32_t kLensFlareTextureSetId = 0x04040004;
constexpr int kLensFlareElementCount = 8; // element 0 is kept but not drawn

struct S_LENS_FLARE_ELEMENT {
    int32_t nSize;
    float fPosition; // 0 at the sun, 1 at the screen centre
    int32_t nTexture;
    uint8_t anColour[4]; // R, G, B, A
};

// One sprite as it is drawn: a pixel rectangle, its colour and its texture number.
struct S_LENS_FLARE_SPRITE {
    int32_t nLeft, nTop, nRight, nBottom;
    uint8_t anColour[4]; // R, G, B, A
    int32_t nTexture;
};

// The day-time factor that pulls the sprites towards the sun around dusk (t the day fraction).
float LensFlareDayFactor(float t);
// The sun's pixel position for a camera and a back buffer; false when the sun is behind the
// camera or outside the region the flare accepts.
bool LocateLensFlareSun(const S_MATRIX44& sunWorld, const qel2::S_CAMERA& camera, int32_t width, int32_t height,
                        int32_t& mx, int32_t& my);

class CLensFlare {
public:
    CLensFlare();
    ~CLensFlare();
    CLensFlare(const CLensFlare&) = delete;
    CLensFlare& operator=(const CLensFlare&) = delete;

    // Loads the texture set (false when it cannot be had) and sets the elements either way.
    bool Init(qel2::CDX9GraphicsDevice* device, int32_t a, int32_t b);
    void Release();
    // 1 (also when nothing is drawn); 0 only without a texture set.
    int Draw(qel2::CDX9GraphicsDevice* device, const qel2::S_CAMERA& camera);

    // The seven sprites for a sun at (mx, my) on a width x height screen with day factor k and
    // the sun colour's bytes; false (nothing to draw) when the sun lies beyond the screen's
    // half-diagonal from the centre.
    bool BuildSprites(int32_t mx, int32_t my, int32_t width, int32_t height, float k, const uint8_t sun[4],
                      S_LENS_FLARE_SPRITE out[kLensFlareElementCount - 1]) const;

    const S_LENS_FLARE_ELEMENT& GetElement(int i) const { return m_aElements[i]; }
    bool HasTextures() const { return m_pTextures != nullptr; }

private:
    CTextureSet* m_pTextures = nullptr;
    S_LENS_FLARE_ELEMENT m_aElements[kLensFlareElementCount] = {};
};
