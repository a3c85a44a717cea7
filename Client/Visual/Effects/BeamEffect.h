#pragma once
// One beam: a flickering band of light from a point on one actor to a point on another, drawn as
// a camera-facing strip of eight vertices through the program pair of shader slot 8, with a
// texture strip of eight frames chosen at random, and an effect of the effect-command task on
// the source point (the head) and, when asked for, one stretched along the band (the extra).
#include <cstdint>

#include "Client/Base/VectorMath.h"
#include "Client/Render/Resources/TextureSet.h"

class CAttachmentPointMap;
class CEffectCommandTask;
class IBeamGraphics;
class IEffectActors;
struct CShaderPair;
namespace qel2 {
class CCamera;
class CDX9GraphicsDevice;
class CDX9HLVertexShader;
class CDX9IndexStream;
class CDX9VertexDeclaration;
class CDX9VertexStream;
} // namespace qel2

#pragma pack(push, 1)
struct S_BEAM_VERTEX {
    float fX;         // +0  0 at the source, 1 at the target
    float fY;         // +4  across the band, -0.5 to 0.5
    float fZ;         // +8
    uint32_t nColour; // +12 opaque white
    float fU;         // +16
    float fV;         // +20
};
static_assert(sizeof(S_BEAM_VERTEX) == 24, "beam vertices are 24 bytes");
#pragma pack(pop)

constexpr uint32_t kBeamTextureSetId = 0x04040012u;

class CBeamEffect {
public:
    static constexpr int kVertexCount = 8;
    static constexpr int kFrameCount = 8;
    static constexpr float kFrameSeconds = 0.08f;
    static constexpr float kBandWidth = 50.0f;
    static const S_BEAM_VERTEX s_aVertices[kVertexCount];

    CBeamEffect(CEffectCommandTask& task, IEffectActors& actors, const CAttachmentPointMap& points, int32_t sourceId,
                int32_t sourcePointSet, int32_t targetId, int32_t targetPointSet);
    virtual ~CBeamEffect();
    CBeamEffect(const CBeamEffect&) = delete;
    CBeamEffect& operator=(const CBeamEffect&) = delete;

    // True when drawn, or held back by the delay; false when something it draws with is missing.
    virtual bool Draw(qel2::CDX9GraphicsDevice* device, const qel2::CCamera& camera);
    // The device resources (when there is a device), the slot-8 constants, the kind, the head
    // and extra effects (category 2 when own, else 3), the texture set and the delay. True when
    // everything the drawing needs was made.
    virtual bool Setup(IBeamGraphics& graphics, int32_t kindDefinition, int32_t extraDefinition, float delay, bool own);
    // Both models and both first attachment points found: the points are stored, the head moves
    // to the source and the extra is stretched from the target to the source. False otherwise.
    bool UpdatePoints();
    void Animate(float dt);
    // The effects end at once and the device resources and the texture go.
    void Release();

    // 1 for 2028, 2 for 2029, 3 for 2071, else 0.
    static int32_t KindOf(int32_t kindDefinition);
    static uint32_t HeadDefinition(int32_t kind);
    // (r, g, b, a) of "g_vColor".
    static const float* KindColour(int32_t kind);

    const S_VECTOR4& GetSourcePoint() const { return m_vSource; }
    const S_VECTOR4& GetTargetPoint() const { return m_vTarget; }
    int32_t GetSourceId() const { return m_nSourceId; }
    int32_t GetTargetId() const { return m_nTargetId; }
    int32_t GetKind() const { return m_nKind; }
    int32_t GetFrame() const { return m_nFrame; }
    float GetDelay() const { return m_fDelay; }
    const float* GetTexMove() const { return m_afTexMove; }
    uint32_t GetHeadHandle() const { return m_nHeadHandle; }
    uint32_t GetExtraHandle() const { return m_nExtraHandle; }
    bool HasDeviceResources() const { return m_pDeclaration && m_pVertices && m_pIndices; }
    // The seed of the frame choice (tests start it where they like).
    void SetRandomSeed(uint32_t seed) { m_nRandom = seed != 0 ? seed : 1u; }

private:
    // The four constants the drawing needs looked up again when the slot's program changed;
    // false when one is missing.
    bool LookUpConstants(const CShaderPair& pair);
    uint32_t NextRandom();

    S_VECTOR4 m_vSource = {0.0f, 0.0f, 0.0f, 1.0f};
    S_VECTOR4 m_vTarget = {0.0f, 0.0f, 0.0f, 1.0f};
    int32_t m_nSourceId;
    int32_t m_nSourcePointSet;
    int32_t m_nTargetId;
    int32_t m_nTargetPointSet;
    int32_t m_nKind = 0;
    float m_fFrameTimer = 0.0f;
    float m_afTexMove[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float m_fDelay = 0.0f;
    const char* m_hW2C = nullptr;
    const char* m_hL2W = nullptr;
    const char* m_hColour = nullptr;
    const char* m_hTexMove = nullptr;
    const char* m_hInfo = nullptr;
    qel2::CDX9VertexDeclaration* m_pDeclaration = nullptr;
    qel2::CDX9VertexStream* m_pVertices = nullptr;
    qel2::CDX9IndexStream* m_pIndices = nullptr;
    const qel2::CDX9HLVertexShader* m_pProgram = nullptr;
    IBeamGraphics* m_pGraphics = nullptr;
    CTextureSet m_Texture;
    int32_t m_nFrame = 0;
    uint32_t m_nHeadHandle = 0;
    uint32_t m_nExtraHandle = 0;
    uint32_t m_nRandom = 0x2545F491u;

    CEffectCommandTask* m_pTask;
    IEffectActors* m_pActors;
    const CAttachmentPointMap* m_pPoints;
};

// The band's world matrix: rows L x D, 50 x A, C' and (source, 1), where D is the unit direction
// from source to target (or (0, 0, 1) with length 0 when the points coincide), A the unit
// normal of the plane through D and the camera, and C' the unit vector across both.
S_MATRIX44 BeamMatrix(const CBeamEffect& beam, const qel2::CCamera& camera);
