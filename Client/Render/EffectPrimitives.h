#pragma once
// The effect primitives the game draws with the built-in programs: ribbons, batches of
// view-aligned billboards (plain and rotated), streaks of billboards along a line, single sprites
// and sixteen-point bands at a fixed depth. Each kind has a draw record that the effect code fills
// (they live in the effect lists' pools), a record initialiser, a kind initialiser that takes the
// kind's program and shared geometry, and Begin / Draw / End. The per-vertex data is only
// indices: every placement is in program constants.
#include <cstdint>

#include "Client/3D_Engine/Math/VectorTypes.h"
#include "Client/Render/Resources/TextureSet.h"

namespace qel2 {
class CDX9GraphicsDevice;
class CDX9IndexStream;
class CDX9VertexDeclaration;
class CDX9VertexStream;
struct S_CAMERA;
} // namespace qel2

struct S_EFFECT_OBJ;
using EffectObjUpdateFn = void (*)(S_EFFECT_OBJ* record, float dt);

// The layout every effect-list record starts with, so that one walker serves all types.
struct S_EFFECT_OBJ {
    S_EFFECT_OBJ* pNext;         // next record in the active list, or in the free list
    S_EFFECT_OBJ* pPrev;         // previous record in the active list (null for the head)
    int32_t anWords[7];          // the type's own words
    EffectObjUpdateFn pfnUpdate; // per-frame callback, null = none
};

// Every primitive record continues with a world position; only the band reads its w.
struct S_EFFECT_PRIMITIVE : S_EFFECT_OBJ {
    S_VECTOR4 vPosition;
};

struct S_EFFECT_RIBBON : S_EFFECT_PRIMITIVE {
    float afAngles[4];           // rotation about x, y, z in radians; one spare
    float afScale[4];            // x, y, z (default 1); one spare
    S_VECTOR4 avPositions[8];
    S_VECTOR4 avTexCoords[8];    // u, v for side +1, then u, v for side -1
    S_VECTOR4 vColor;            // default 1, 1, 1, 1
    S_VECTOR4 vOffset;           // default 0, 1, 0, 0
    uint16_t nTexture;           // default 11
    uint8_t nBlendMode;          // default 2
    uint8_t nSpare;
};

struct S_EFFECT_BILLBOARD : S_EFFECT_PRIMITIVE {
    S_VECTOR4 avPositions[4];
    S_VECTOR4 avTexRects[4];     // left u, top v, right u, bottom v
    S_VECTOR4 vColor;
    float afSize[2];
    uint16_t nTexture;
    uint8_t nBlendMode;
    uint8_t nSpare;
    uint8_t nQuadCount;          // default 4
};

struct S_EFFECT_ROTATED_BILLBOARD : S_EFFECT_PRIMITIVE {
    S_VECTOR4 avPositions[4];
    S_VECTOR4 avTexRects[4];
    float afAngles[4];           // radians, one per quad
    S_VECTOR4 vColor;
    float afSize[2];
    uint16_t nTexture;
    uint8_t nBlendMode;
    uint8_t nSpare;
    uint8_t nQuadCount;
};

constexpr uint32_t kMaxStreaksPerRecord = 8;

struct S_EFFECT_STREAK : S_EFFECT_PRIMITIVE {
    S_VECTOR4 avHeads[kMaxStreaksPerRecord]; // position and half size
    S_VECTOR4 avSteps[kMaxStreaksPerRecord]; // step vectors
    S_VECTOR4 vColor;
    uint16_t nTexture;
    uint8_t nBlendMode;
    uint8_t nSpare;
    uint8_t nStreakCount;        // default 8
};

struct S_EFFECT_SPRITE : S_EFFECT_PRIMITIVE {
    S_VECTOR4 vTexRect;
    S_VECTOR4 vColor;
    float afSize[2];
    float afOrientation[4];
    uint8_t nOrientationMode;    // default 5
    uint8_t nSpare0;
    uint16_t nTexture;
    uint8_t nBlendMode;
    uint8_t nSpare1;
};

struct S_EFFECT_BAND : S_EFFECT_PRIMITIVE {
    S_VECTOR4 avPoints[16];
    S_VECTOR4 vColor;
    uint16_t nTexture;
    uint8_t nBlendMode;
    uint8_t nSpare;
};

enum EEffectPrimitiveKind : int {
    PRIMITIVE_RIBBON = 0,
    PRIMITIVE_BILLBOARD,
    PRIMITIVE_ROTATED_BILLBOARD,
    PRIMITIVE_STREAK,
    PRIMITIVE_SPRITE,
    PRIMITIVE_BAND,
    kEffectPrimitiveKindCount
};

constexpr uint32_t kEffectTextureSetFileId = 0x05020001u;
constexpr uint16_t kDefaultEffectTexture = 11;
// The cached blend mode before the first SetEffectBlendMode of a frame.
constexpr int32_t kEffectBlendModeUnset = 5;

// The quad geometry shared by the billboard, rotated billboard and sprite kinds: 16 vertices
// (quad 0..3, corner 0..3) and 22 indices joining the quads into one strip. Made by the first
// holder, let go by the last.
class CQuadGeometry {
public:
    ~CQuadGeometry() { Destroy(); }
    bool Acquire(qel2::CDX9GraphicsDevice* device);
    void Release();
    uint32_t GetHolders() const { return m_nHolders; }
    bool IsCreated() const { return m_pVertices != nullptr; }
    qel2::CDX9VertexStream* GetVertices() const { return m_pVertices; }
    qel2::CDX9IndexStream* GetIndices() const { return m_pIndices; }

private:
    void Destroy();
    qel2::CDX9VertexStream* m_pVertices = nullptr;
    qel2::CDX9IndexStream* m_pIndices = nullptr;
    uint32_t m_nHolders = 0;
};

class CEffectPrimitives {
public:
    CEffectPrimitives() = default;
    ~CEffectPrimitives();
    CEffectPrimitives(const CEffectPrimitives&) = delete;
    CEffectPrimitives& operator=(const CEffectPrimitives&) = delete;

    // Record initialisers: clear nothing, write the kind's defaults.
    static void InitRibbonRecord(S_EFFECT_RIBBON& r);
    static void InitBillboardRecord(S_EFFECT_BILLBOARD& r);
    static void InitRotatedBillboardRecord(S_EFFECT_ROTATED_BILLBOARD& r);
    static void InitStreakRecord(S_EFFECT_STREAK& r);
    static void InitSpriteRecord(S_EFFECT_SPRITE& r);
    static void InitBandRecord(S_EFFECT_BAND& r);
    // The initialiser of a kind for a record of that kind's layout.
    static void InitRecord(int kind, S_EFFECT_OBJ* record);

    // Kind initialisers (the built-in programs must exist): false when the kind's program, the
    // modulate program or its geometry is missing. Shutdown lets go what Init took.
    bool InitKind(int kind, qel2::CDX9GraphicsDevice* device);
    void ShutdownKind(int kind);
    bool IsKindReady(int kind) const { return kind >= 0 && kind < kEffectPrimitiveKindCount && m_aKinds[kind].bReady; }

    // Binds the kind's programs and the camera's matrices; the kind's geometry is bound too.
    void Begin(int kind, qel2::CDX9GraphicsDevice* device, const qel2::S_CAMERA& camera);
    // One record of the kind (its layout); nothing when the kind is not initialised.
    void Draw(int kind, qel2::CDX9GraphicsDevice* device, const S_EFFECT_OBJ* record);
    void End(int kind, qel2::CDX9GraphicsDevice* device);

    void DrawRibbon(qel2::CDX9GraphicsDevice* device, const S_EFFECT_RIBBON& r);
    void DrawBillboard(qel2::CDX9GraphicsDevice* device, const S_EFFECT_BILLBOARD& r);
    void DrawRotatedBillboard(qel2::CDX9GraphicsDevice* device, const S_EFFECT_ROTATED_BILLBOARD& r);
    void DrawStreak(qel2::CDX9GraphicsDevice* device, const S_EFFECT_STREAK& r);
    void DrawSprite(qel2::CDX9GraphicsDevice* device, const S_EFFECT_SPRITE& r);
    void DrawBand(qel2::CDX9GraphicsDevice* device, const S_EFFECT_BAND& r);

    // The effect texture set 0x05020001: false (the reference released) when it cannot be loaded.
    bool LoadEffectTextures();
    void ReleaseEffectTextures() { m_Textures.GetRef().Release(); }
    // Binds texture number index of the set to stage 0; false when the set is not loaded.
    bool BindEffectTexture(uint32_t index, qel2::CDX9GraphicsDevice* device);
    CTextureSet& GetTextures() { return m_Textures; }

    // Blend modes 0..4 of the effect primitives; a mode equal to the cached one changes nothing.
    void SetEffectBlendMode(int32_t mode, qel2::CDX9GraphicsDevice* device);
    void ForgetBlendMode() { m_nBlendMode = kEffectBlendModeUnset; }
    int32_t GetBlendMode() const { return m_nBlendMode; }

    CQuadGeometry& GetQuadGeometry() { return m_QuadGeometry; }

private:
    struct S_KIND {
        bool bReady = false;
        bool bHoldsQuads = false;
        qel2::CDX9VertexDeclaration* pDeclaration = nullptr;
    };
    bool MakeStreakGeometry(qel2::CDX9GraphicsDevice* device);
    bool MakeStrips(qel2::CDX9GraphicsDevice* device, int kind);
    void DrawQuads(qel2::CDX9GraphicsDevice* device, uint32_t quads);

    S_KIND m_aKinds[kEffectPrimitiveKindCount];
    CQuadGeometry m_QuadGeometry;
    qel2::CDX9VertexStream* m_pStreakVertices = nullptr;
    qel2::CDX9IndexStream* m_pStreakIndices = nullptr;
    qel2::CDX9VertexStream* m_pRibbonStrip = nullptr;
    qel2::CDX9VertexStream* m_pBandStrip = nullptr;
    CTextureSet m_Textures;
    int32_t m_nBlendMode = kEffectBlendModeUnset;
    // The band's Begin keeps the view-projection for its depth; cleared by its End.
    S_MATRIX44 m_mBandViewProjection = {};
    bool m_bHaveBandViewProjection = false;
};
