/*
 * Draws a textured, camera-facing band between attachment points of two actors, with a head effect
 * at the source and an optional extra effect stretched between the points. Setup creates the
 * buffers, effects and texture and has to come first. After that UpdatePoints moves the ends,
 * Animate counts down the delay and picks the texture column, and Draw builds the matrix through
 * BeamMatrix and issues the strip. The effects belong to the command task and are held by handle,
 * so they are looked up again at each use.
 */
#include "Client/Visual/Effects/BeamEffect.h"

#include <cmath>

#include <d3d9.h>

#include "Client/3D_Engine/Device/DX9Buffers.h"
#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/3D_Engine/Resource.h"
#include "Client/3D_Engine/Scene/Camera.h"
#include "Client/3D_Engine/Shaders/DX9Shader.h"
#include "Client/Render/Shaders/ShaderTable.h"
#include "Client/Visual/Effects/AttachmentPointMap.h"
#include "Client/Visual/Effects/BeamGraphics.h"
#include "Client/Visual/Effects/EffectActors.h"
#include "Client/Visual/Effects/EffectCommandTask.h"

namespace {

constexpr int kManaged = 0;
constexpr int kIndexFormat16 = 1;
constexpr uint32_t kTriangleStrip = 4;
constexpr uint32_t kAdditiveBlend = 0x04110400u;     // add, source alpha, one
constexpr uint32_t kTranslucentBlend = 0x14510400u;  // add, source alpha, inverse source alpha
// Points closer than this on every axis count as one.
constexpr float kCoincident = 0.0011920929f;

constexpr uint32_t kHeadDefinitions[4] = {2210, 2211, 2212, 2213};
constexpr float kKindColours[4][4] = {
    {0.4588f, 0.7176f, 1.0f, 1.0f},
    {0.7412f, 0.5882f, 0.9961f, 1.0f},
    {0.6863f, 0.8039f, 0.4588f, 1.0f},
    {0.4588f, 1.0f, 0.8510f, 1.0f},
};

// The w of 0 marks a direction, as opposed to the points with w = 1.
S_VECTOR4 Minus(const S_VECTOR4& a, const S_VECTOR4& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z, 0.0f};
}

S_VECTOR4 Cross(const S_VECTOR4& a, const S_VECTOR4& b)
{
    S_VECTOR4 r;
    Vec3Cross(&r, a, b);
    return r;
}

// A zero vector stays zero.
S_VECTOR4 Unit(const S_VECTOR4& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (length <= 0.0f)
        return {0.0f, 0.0f, 0.0f, 0.0f};
    return {v.x / length, v.y / length, v.z / length, 0.0f};
}

bool SamePoint(const S_VECTOR4& a, const S_VECTOR4& b)
{
    return std::fabs(a.x - b.x) <= kCoincident && std::fabs(a.y - b.y) <= kCoincident &&
           std::fabs(a.z - b.z) <= kCoincident;
}

// Matrices here hold one axis per row and the origin in row 3, so w is 0 for the axes and 1 for
// the origin.
void SetRow(S_MATRIX44& m, int row, const S_VECTOR4& v, float scale, float w)
{
    m.m[row][0] = v.x * scale;
    m.m[row][1] = v.y * scale;
    m.m[row][2] = v.z * scale;
    m.m[row][3] = w;
}

} // namespace

// A strip of four vertex pairs along x from 0 to 1, half a unit to each side in y. The matrix
// stretches it to the beam's length and width. The first texture coordinate spans 0.125, one of
// eight columns; the second equals x, so the pairs at 0.05 and 0.95 set off the two ends.
const S_BEAM_VERTEX CBeamEffect::s_aVertices[kVertexCount] = {
    {0.0f, 0.5f, 0.0f, 0xFFFFFFFFu, 0.125f, 0.0f},   {0.0f, -0.5f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f},
    {0.05f, 0.5f, 0.0f, 0xFFFFFFFFu, 0.125f, 0.05f}, {0.05f, -0.5f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.05f},
    {0.95f, 0.5f, 0.0f, 0xFFFFFFFFu, 0.125f, 0.95f}, {0.95f, -0.5f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.95f},
    {1.0f, 0.5f, 0.0f, 0xFFFFFFFFu, 0.125f, 1.0f},   {1.0f, -0.5f, 0.0f, 0xFFFFFFFFu, 0.0f, 1.0f},
};

// Only the addresses are kept, so the task, the actors and the point map have to outlive the beam.
// The destructor still calls the task if effects are held.
CBeamEffect::CBeamEffect(CEffectCommandTask& task, IEffectActors& actors, const CAttachmentPointMap& points,
                         int32_t sourceId, int32_t sourcePointSet, int32_t targetId, int32_t targetPointSet)
    : m_nSourceId(sourceId), m_nSourcePointSet(sourcePointSet), m_nTargetId(targetId),
      m_nTargetPointSet(targetPointSet), m_pTask(&task), m_pActors(&actors), m_pPoints(&points)
{
}

CBeamEffect::~CBeamEffect()
{
    Release();
}

// Any other definition, 0 included, gives kind 0, which has a colour and a head effect of its own.
int32_t CBeamEffect::KindOf(int32_t kindDefinition)
{
    switch (kindDefinition) {
    case 2028:
        return 1;
    case 2029:
        return 2;
    case 2071:
        return 3;
    default:
        return 0;
    }
}

uint32_t CBeamEffect::HeadDefinition(int32_t kind)
{
    // The mask keeps the index inside the four entries: kind 5 reads entry 1.
    return kHeadDefinitions[kind & 3];
}

const float* CBeamEffect::KindColour(int32_t kind)
{
    return kKindColours[kind & 3];
}

bool CBeamEffect::Setup(IBeamGraphics& graphics, int32_t kindDefinition, int32_t extraDefinition, float delay,
                        bool own)
{
    m_pGraphics = &graphics;
    if (qel2::CDX9GraphicsDevice* device = graphics.GetDevice()) {
        static const uint16_t kIndices[kVertexCount] = {0, 1, 2, 3, 4, 5, 6, 7};
        // Position (three floats), the colour (four normalised bytes), texture coordinate 0.
        static const qel2::S_DX9_VERTEX_ELEMENT kElements[3] = {
            {0, 0, 2, 0, D3DDECLUSAGE_POSITION, 0},
            {0, 12, 13, 0, D3DDECLUSAGE_COLOR, 0},
            {0, 16, 1, 0, D3DDECLUSAGE_TEXCOORD, 0},
        };
        // Each resource is created only if it is missing, so one that exists is kept when Setup
        // runs again.
        if (!m_pVertices)
            m_pVertices = device->CreateVertexStream(s_aVertices, sizeof(s_aVertices), kManaged);
        if (!m_pIndices)
            m_pIndices = device->CreateIndexStream(kIndices, sizeof(kIndices), kIndexFormat16, kManaged);
        if (!m_pDeclaration)
            m_pDeclaration = device->CreateVertexDeclaration(kElements, 3);
    }
    const CShaderPair* pair = graphics.GetBeamPair();
    // The result is held back until the end, so the effects, the texture and the delay are set up
    // even when the shader is not ready. Draw looks the constants up again later.
    const bool constants = pair && LookUpConstants(*pair);

    m_nKind = KindOf(kindDefinition);
    // The head and the extra effect are made in the same category, which depends on whether the
    // beam is the player's own.
    const int32_t category = own ? 2 : 3;
    m_nHeadHandle = m_pTask->CreateEffect(HeadDefinition(m_nKind), category);
    if (extraDefinition != 0)
        m_nExtraHandle = m_pTask->CreateEffect(static_cast<uint32_t>(extraDefinition), category);
    if (m_Texture.GetRef().IsEmpty())
        graphics.AcquireTextureSet(kBeamTextureSetId, m_Texture.GetRef());
    m_fDelay = delay;
    return constants && HasDeviceResources() && !m_Texture.GetRef().IsEmpty();
}

bool CBeamEffect::LookUpConstants(const CShaderPair& pair)
{
    // Cleared first, so that a failed lookup leaves no program and Draw refuses to draw with
    // handles from an older one.
    m_pProgram = nullptr;
    if (!pair.pVertex)
        return false;
    m_hW2C = pair.pVertex->GetConstantByName("g_matW2C");
    m_hL2W = pair.pVertex->GetConstantByName("g_matL2W");
    m_hColour = pair.pVertex->GetConstantByName("g_vColor");
    m_hTexMove = pair.pVertex->GetConstantByName("g_vTexMove");
    m_hInfo = pair.pVertex->GetConstantByName("g_vInfo");
    // g_vInfo is not required: Draw sends it only when the shader has it.
    if (!m_hW2C || !m_hL2W || !m_hColour || !m_hTexMove)
        return false;
    m_pProgram = pair.pVertex;
    return true;
}

bool CBeamEffect::UpdatePoints()
{
    S_EFFECT_ACTOR_MODEL source;
    S_EFFECT_ACTOR_MODEL target;
    if (!m_pActors->FindModel(m_nSourceId, source) || !m_pActors->FindModel(m_nTargetId, target))
        return false;
    // Both ends are worked out in locals and stored together. If either model or point is not
    // found, the beam keeps its last two points.
    S_VECTOR4 from;
    S_VECTOR4 to;
    if (!m_pPoints->GetFirstAttachmentPoint(from, source, m_nSourceId, m_nSourcePointSet) ||
        !m_pPoints->GetFirstAttachmentPoint(to, target, m_nTargetId, m_nTargetPointSet))
        return false;
    m_vSource = from;
    m_vTarget = to;
    if (CEffectInstance* head = m_pTask->FindEffect(m_nHeadHandle))
        head->SetPosition(from.x, from.y, from.z, from.w);
    if (CEffectInstance* extra = m_pTask->FindEffect(m_nExtraHandle)) {
        // Not normalised: the extra effect stretches with the distance.
        const S_VECTOR4 v = Minus(from, to);
        // For v = (0, 0, 4) the row x has length 4 and the row y length 16, so the thickness grows
        // faster than the distance. The origin is the target, and the third axis reaches exactly
        // to the source.
        const S_VECTOR4 x = Cross(v, {0.0f, 1.0f, 0.0f, 0.0f});
        const S_VECTOR4 y = Cross(v, x);
        S_MATRIX44 m;
        SetRow(m, 0, x, 1.0f, 0.0f);
        SetRow(m, 1, y, 1.0f, 0.0f);
        SetRow(m, 2, v, 1.0f, 0.0f);
        SetRow(m, 3, to, 1.0f, 1.0f);
        extra->SetWorldMatrix(m);
    }
    return true;
}

uint32_t CBeamEffect::NextRandom()
{
    // xorshift32: the flicker needs no more than a cheap, well spread sequence.
    uint32_t x = m_nRandom;
    // A state of 0 would stay 0 for good, so m_nRandom has to start from another value.
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    m_nRandom = x;
    // The lowest byte is dropped, so the three bits Animate uses are bits 8 to 10 of the state.
    return x >> 8;
}

void CBeamEffect::Animate(float dt)
{
    // Both timers run during the delay, so the first frame change can come as soon as the delay
    // ends.
    m_fFrameTimer += dt;
    m_fDelay -= dt;
    if (m_fDelay > 0.0f || m_fFrameTimer <= kFrameSeconds)
        return;
    // Only the fraction of a frame is carried over: after a pause of 2.5 frames the column changes
    // once and half a frame remains.
    m_fFrameTimer = std::fmod(m_fFrameTimer, kFrameSeconds);
    int32_t frame = static_cast<int32_t>(NextRandom() & 7u);
    // A repeated draw moves on to the next column, 7 wrapping to 0, so that each change can be
    // seen.
    if (frame == m_nFrame)
        frame = (frame + 1) & 7;
    m_nFrame = frame;
    // Frame 5 gives an offset of 0.625; the step equals the width of texture the vertices span.
    m_afTexMove[0] = static_cast<float>(frame) * 0.125f;
}

bool CBeamEffect::Draw(qel2::CDX9GraphicsDevice* device, const qel2::CCamera& camera)
{
    const CShaderPair* pair = m_pGraphics ? m_pGraphics->GetBeamPair() : nullptr;
    // The slot may have been rebuilt since: handles belong to the program they were found in.
    if (pair && pair->pVertex != m_pProgram)
        LookUpConstants(*pair);
    if (!device || !pair || !m_pProgram || !HasDeviceResources())
        return false;
    // A beam that is still waiting counts as drawn: true here means it is ready, not that anything
    // was shown.
    if (m_fDelay > 0.0f)
        return true;

    device->SetVertexDeclaration(m_pDeclaration);
    device->SetVertexStream(0, m_pVertices, sizeof(S_BEAM_VERTEX), 0);
    device->SetIndexStream(m_pIndices);
    device->SetBlendMode(kAdditiveBlend);
    qel2::CDX9SentStates* d3d = &device->GetSentStates();
    d3d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    d3d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d3d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
    d3d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    d3d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    d3d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_CURRENT);

    // Built anew for each draw, because the band turns with the camera as well as with its ends.
    const S_MATRIX44 band = BeamMatrix(*this, camera);
    device->SetVertexShader(pair->pVertex);
    device->SetPixelShader(pair->pPixel);
    device->SetVertexShaderMatrix(m_hL2W, &band.m[0][0]);
    device->SetVertexShaderMatrix(m_hW2C, &camera.mViewProjection.m[0][0]);
    device->SetVertexShaderVector(m_hColour, KindColour(m_nKind));
    if (m_hInfo) {
        const S_VECTOR4 d = Minus(m_vTarget, m_vSource);
        // The squared length goes to the shader: ends 30 apart give 900.
        const float info[4] = {d.x * d.x + d.y * d.y + d.z * d.z, 0.0f, 0.0f, 0.0f};
        device->SetVertexShaderVector(m_hInfo, info);
    }
    device->SetVertexShaderVector(m_hTexMove, m_afTexMove);
    m_Texture.Bind(*device, 0, 0);
    device->DrawIndexed(kTriangleStrip, 0, kVertexCount, 0, kVertexCount);
    // Additive blending would otherwise carry over to whatever is drawn next.
    device->SetBlendMode(kTranslucentBlend);
    return true;
}

void CBeamEffect::Release()
{
    if (!m_Texture.GetRef().IsEmpty())
        m_Texture.GetRef().Release();
    // Zero stands for no effect. The handles are zeroed below, so another Release, such as the
    // destructor's, does not destroy the effects twice.
    if (m_nHeadHandle != 0)
        m_pTask->DestroyEffect(m_nHeadHandle);
    if (m_nExtraHandle != 0)
        m_pTask->DestroyEffect(m_nExtraHandle);
    m_nHeadHandle = 0;
    m_nExtraHandle = 0;
    qel2::ReleaseRef(m_pDeclaration);
    qel2::ReleaseRef(m_pVertices);
    qel2::ReleaseRef(m_pIndices);
    m_pProgram = nullptr;
}

S_MATRIX44 BeamMatrix(const CBeamEffect& beam, const qel2::CCamera& camera)
{
    const S_VECTOR4& source = beam.GetSourcePoint();
    const S_VECTOR4& target = beam.GetTargetPoint();
    // Ends that coincide have no direction, so z stands in for it; the length stays 0 and the band
    // shrinks to nothing.
    S_VECTOR4 d = {0.0f, 0.0f, 1.0f, 0.0f};
    float length = 0.0f;
    if (!SamePoint(source, target)) {
        const S_VECTOR4 diff = Minus(target, source);
        length = std::sqrt(diff.x * diff.x + diff.y * diff.y + diff.z * diff.z);
        d = Unit(diff);
    }
    // The line of sight is taken from the eye to the source, or to the target when the eye sits on
    // the source; the x axis serves only when both ends are at the eye.
    S_VECTOR4 c = {1.0f, 0.0f, 0.0f, 0.0f};
    if (!SamePoint(source, camera.vEye))
        c = Minus(source, camera.vEye);
    else if (!SamePoint(target, camera.vEye))
        c = Minus(target, camera.vEye);
    // This axis is at right angles to both the line of sight and the beam, which turns the band's
    // flat side to the camera. Looking straight along the beam the product is zero, Unit keeps it
    // zero, and the band has no width.
    const S_VECTOR4 a = Unit(Cross(c, d));
    const S_VECTOR4 across = Unit(Cross(a, d));
    S_MATRIX44 m;
    // Vertices run from 0 to 1 in x, so x = 0 falls on the source and x = 1 on the target.
    SetRow(m, 0, d, length, 0.0f);
    // With y at 0.5 to either side, the full width of the band is kBandWidth.
    SetRow(m, 1, a, CBeamEffect::kBandWidth, 0.0f);
    SetRow(m, 2, across, 1.0f, 0.0f);
    SetRow(m, 3, source, 1.0f, 1.0f);
    return m;
}
