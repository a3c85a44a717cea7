#pragma once
// The blob-shadow module (shadow mode 2): one soft dark quad on the ground under every visible
// character, fitted to the ground's slope, fading out between 5000 and 7000 units from the
// camera. It draws late, after the world passes, with the vertex program of shader slot 7.
#include <cstdint>

#include "Client/3D_Engine/Math/VectorTypes.h"
#include "Client/Render/Passes/RenderModules.h"
#include "Client/Render/Resources/TextureSet.h"

namespace qel2 {
class CDX9IndexStream;
class CDX9VertexDeclaration;
class CDX9VertexStream;
} // namespace qel2

constexpr uint32_t kBlobTextureId = 0x04040011u;
// Squared distances: full strength up to 5000 units, none beyond 7000.
constexpr float kBlobFadeStart = 25000000.0f;
constexpr float kBlobFadeEnd = 49000000.0f;
constexpr float kBlobDefaultRadius = 50.0f;
// A ground point more than this above the model is a bridge or roof over it.
constexpr float kBlobGroundReach = 9.0f;

// The blob's strength from the squared distance to the camera; negative beyond the fade's end.
float BlobDistanceFade(float squaredDistance);

// What one blob is made from.
struct S_BLOB_INPUT {
    S_VECTOR4 vPosition;   // the model's position
    S_VECTOR4 vEye;        // the camera eye
    float fRadius;         // the larger radius of the model's bounds
    int32_t nScalePercent; // the character's scale
    float fGroundHeight;   // the ground under the model
    S_VECTOR4 vGroundNormal;
    float fShadowStrength;
    float fFadeAlpha;      // the model's own fade
};

// The blob's world matrix (rows: the quad's two axes scaled by its size, the ground normal, the
// place on the ground) and its alpha; false when the model is beyond the fade.
bool ComputeBlob(const S_BLOB_INPUT& in, S_MATRIX44& world, float& alpha);

// The ground height and normal under a point; false when there is none.
using PFN_BLOB_GROUND = bool (*)(const S_VECTOR4& position, float& height, S_VECTOR4& normal);

class CBlobShadowModule : public CShadowModule {
public:
    CBlobShadowModule() : CShadowModule(SHADOW_MODE_BLOB) {}
    ~CBlobShadowModule() override;
    CBlobShadowModule(const CBlobShadowModule&) = delete;
    CBlobShadowModule& operator=(const CBlobShadowModule&) = delete;

    // The declaration, both streams, the texture and the program's constants; true when the
    // declaration, the streams and the constants exist.
    bool Init() override;
    // The blob pass; always true, drawing nothing when something it needs is missing.
    bool Draw(int32_t cameraSlot, CActorRenderModule* actors, CFieldRenderModule* field) override;
    void Release() override;

    // Where the ground under a model comes from (the map's ground probe by default).
    void SetGroundQuery(PFN_BLOB_GROUND query) { m_pfnGround = query; }
    // Blobs drawn by the last pass.
    uint32_t GetDrawnCount() const { return m_nDrawn; }

private:
    qel2::CDX9VertexDeclaration* m_pDeclaration = nullptr;
    qel2::CDX9VertexStream* m_pVertices = nullptr;
    qel2::CDX9IndexStream* m_pIndices = nullptr;
    CTextureSet m_Texture;
    const char* m_ahConstants[4] = {};
    PFN_BLOB_GROUND m_pfnGround = nullptr;
    uint32_t m_nDrawn = 0;
};

// The game's blob-shadow module, made and not yet initialised (Init; the module is kept even when
// the program or its texture is missing: it then draws nothing); null when out of memory.
CShadowModule* CreateGameBlobShadowModule();
