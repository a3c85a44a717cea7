/*
 * Creates and releases the device objects behind the six effect primitive kinds, writes the
 * defaults of their draw records, and looks after the effect texture set and the blend state.
 * InitKind builds a kind's geometry and vertex declaration and marks it ready only when both
 * exist; ShutdownKind gives them back, and the destructor runs it for each kind. The three quad
 * kinds share one counted geometry, while the streak, ribbon and band own theirs. The blend mode
 * is cached, so it holds only as long as other code leaves those device states alone.
 */
#include "Client/Render/EffectPrimitives.h"

#include <d3d9.h>

#include <vector>

#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/Data/Resources/ResourceRef.h"
#include "Client/Render/Shaders/BuiltinPrograms.h"

namespace {

constexpr uint32_t kQuadVertices = 16;
// Four quads of 4 indices plus 2 joining indices at each of the 3 gaps: 16 + 6 = 22.
constexpr uint32_t kQuadIndices = 22;
constexpr uint32_t kStreakSteps = 64;
constexpr uint32_t kStreakVertices = kStreakSteps * 4;
// The same sum for 64 steps: 256 corners and 63 x 2 joins make 382 indices.
constexpr uint32_t kStreakIndices = kStreakSteps * 6 - 2;
constexpr uint32_t kStripVertices = 16;
constexpr int kIndexFormat16 = 1;
constexpr int kManaged = 0;

// Each vertex is a single element: a pair of floats here, one float in kIndexSingle, which only
// the band uses. They must match what FillBlocks and MakeStrips write.
const qel2::S_DX9_VERTEX_ELEMENT kIndexPair[1] = {{0, 0, 1, 0, D3DDECLUSAGE_POSITION, 0}};
const qel2::S_DX9_VERTEX_ELEMENT kIndexSingle[1] = {{0, 0, 0, 0, D3DDECLUSAGE_POSITION, 0}};

// Indexed by primitive kind, so the order must follow EEffectPrimitiveKind.
const EBuiltinProgram kKindPrograms[kEffectPrimitiveKindCount] = {
    BUILTIN_RIBBON, BUILTIN_BILLBOARD, BUILTIN_ROTATED_BILLBOARD, BUILTIN_STREAK, BUILTIN_SPRITE, BUILTIN_BAND,
};

// Takes the pointer by reference and nulls it, so a second release does nothing and the creation
// code sees the object as missing.
template <class T> void ReleaseObject(T*& object)
{
    if (object)
        object->Release();
    object = nullptr;
}

// What every record kind starts with: white, the default texture, blend mode 2.
template <class Record>
void InitDrawFields(Record& r)
{
    r.vColor = {1.0f, 1.0f, 1.0f, 1.0f};
    r.nTexture = kDefaultEffectTexture;
    r.nBlendMode = 2;
}

// Steps (or quads) s = 0..count-1, corners k = 0..3, in that order, and the strip indices that
// join them: each block's four corners, with its last and the next block's first repeated.
void FillBlocks(float* vertices, uint16_t* indices, uint32_t count)
{
    // The caller provides room for count x 8 floats and count x 6 - 2 indices.
    for (uint32_t s = 0; s < count; ++s) {
        for (uint32_t k = 0; k < 4; ++k) {
            vertices[(s * 4 + k) * 2] = static_cast<float>(s);
            vertices[(s * 4 + k) * 2 + 1] = static_cast<float>(k);
        }
    }
    uint32_t n = 0;
    for (uint32_t s = 0; s < count; ++s) {
        // For two blocks the strip is 0 1 2 3, 3 4, 4 5 6 7. The repeated indices make triangles
        // without area, which draw nothing, so separate quads go out in one call. Indices are
        // 16-bit; the 64 streak steps end at 255.
        if (s > 0) {
            indices[n++] = static_cast<uint16_t>(4 * s - 1);
            indices[n++] = static_cast<uint16_t>(4 * s);
        }
        for (uint32_t k = 0; k < 4; ++k)
            indices[n++] = static_cast<uint16_t>(4 * s + k);
    }
}

} // namespace

// ---- quad geometry

bool CQuadGeometry::Acquire(qel2::CDX9GraphicsDevice* device)
{
    // Only the first holder creates the streams; later ones just raise the count and their device
    // is not looked at.
    if (m_nHolders == 0) {
        if (!device)
            return false;
        float vertices[kQuadVertices * 2];
        uint16_t indices[kQuadIndices];
        FillBlocks(vertices, indices, 4);
        m_pVertices = device->CreateVertexStream(vertices, sizeof(vertices), kManaged);
        m_pIndices = device->CreateIndexStream(indices, sizeof(indices), kIndexFormat16, kManaged);
        // One stream without the other is of no use, so both are dropped. The count stays 0 and
        // the next Acquire tries again.
        if (!m_pVertices || !m_pIndices) {
            Destroy();
            return false;
        }
    }
    ++m_nHolders;
    return true;
}

void CQuadGeometry::Release()
{
    if (m_nHolders == 0)
        return;
    if (--m_nHolders == 0)
        Destroy();
}

// Also run by the destructor, whatever the count is, so no holder may use the streams after that.
void CQuadGeometry::Destroy()
{
    ReleaseObject(m_pVertices);
    ReleaseObject(m_pIndices);
    m_nHolders = 0;
}

// ---- records

void CEffectPrimitives::InitRibbonRecord(S_EFFECT_RIBBON& r)
{
    r.afScale[0] = r.afScale[1] = r.afScale[2] = 1.0f;
    InitDrawFields(r);
    r.vOffset = {0.0f, 1.0f, 0.0f, 0.0f};
    r.nSpare = 0;
}

void CEffectPrimitives::InitBillboardRecord(S_EFFECT_BILLBOARD& r)
{
    InitDrawFields(r);
    r.nSpare = 0;
    r.nQuadCount = 4;
}

void CEffectPrimitives::InitRotatedBillboardRecord(S_EFFECT_ROTATED_BILLBOARD& r)
{
    InitDrawFields(r);
    r.nSpare = 0;
    r.nQuadCount = 4;
}

void CEffectPrimitives::InitStreakRecord(S_EFFECT_STREAK& r)
{
    InitDrawFields(r);
    r.nSpare = 0;
    r.nStreakCount = kMaxStreaksPerRecord;
}

void CEffectPrimitives::InitSpriteRecord(S_EFFECT_SPRITE& r)
{
    InitDrawFields(r);
    r.nOrientationMode = 5;
    r.nSpare0 = 0;
    r.nSpare1 = 0;
}

void CEffectPrimitives::InitBandRecord(S_EFFECT_BAND& r)
{
    InitDrawFields(r);
    r.nSpare = 0;
}

// The casts are not checked: a record of another kind would get its defaults at the wrong offsets,
// possibly past its end. An unknown kind writes nothing.
void CEffectPrimitives::InitRecord(int kind, S_EFFECT_OBJ* record)
{
    if (!record)
        return;
    switch (kind) {
    case PRIMITIVE_RIBBON:
        InitRibbonRecord(*static_cast<S_EFFECT_RIBBON*>(record));
        break;
    case PRIMITIVE_BILLBOARD:
        InitBillboardRecord(*static_cast<S_EFFECT_BILLBOARD*>(record));
        break;
    case PRIMITIVE_ROTATED_BILLBOARD:
        InitRotatedBillboardRecord(*static_cast<S_EFFECT_ROTATED_BILLBOARD*>(record));
        break;
    case PRIMITIVE_STREAK:
        InitStreakRecord(*static_cast<S_EFFECT_STREAK*>(record));
        break;
    case PRIMITIVE_SPRITE:
        InitSpriteRecord(*static_cast<S_EFFECT_SPRITE*>(record));
        break;
    case PRIMITIVE_BAND:
        InitBandRecord(*static_cast<S_EFFECT_BAND*>(record));
        break;
    default:
        break;
    }
}

// ---- kinds

CEffectPrimitives::~CEffectPrimitives()
{
    // Runs before the members are destroyed, so the quad geometry still exists when the quad kinds
    // give up their holds.
    for (int k = 0; k < kEffectPrimitiveKindCount; ++k)
        ShutdownKind(k);
}

bool CEffectPrimitives::MakeStreakGeometry(qel2::CDX9GraphicsDevice* device)
{
    // Streams that already exist are kept and only a missing one is made.
    if (m_pStreakVertices && m_pStreakIndices)
        return true;
    std::vector<float> vertices(kStreakVertices * 2);
    std::vector<uint16_t> indices(kStreakIndices);
    FillBlocks(vertices.data(), indices.data(), kStreakSteps);
    if (!m_pStreakVertices)
        m_pStreakVertices = device->CreateVertexStream(vertices.data(), kStreakVertices * 8, kManaged);
    if (!m_pStreakIndices)
        m_pStreakIndices = device->CreateIndexStream(indices.data(), kStreakIndices * 2, kIndexFormat16, kManaged);
    return m_pStreakVertices && m_pStreakIndices;
}

bool CEffectPrimitives::MakeStrips(qel2::CDX9GraphicsDevice* device, int kind)
{
    if (kind == PRIMITIVE_RIBBON && !m_pRibbonStrip) {
        float v[kStripVertices * 2];
        // Each of the 8 points gives two vertices, side +1 then side -1: point 3 becomes (3, 1)
        // and (3, -1).
        for (uint32_t i = 0; i < 8; ++i) {
            v[i * 4 + 0] = static_cast<float>(i);
            v[i * 4 + 1] = 1.0f;
            v[i * 4 + 2] = static_cast<float>(i);
            v[i * 4 + 3] = -1.0f;
        }
        m_pRibbonStrip = device->CreateVertexStream(v, sizeof(v), kManaged);
    }
    if (kind == PRIMITIVE_BAND && !m_pBandStrip) {
        // The band needs only the point number, 0 to 15, in each vertex.
        float v[kStripVertices];
        for (uint32_t i = 0; i < kStripVertices; ++i)
            v[i] = static_cast<float>(i);
        m_pBandStrip = device->CreateVertexStream(v, sizeof(v), kManaged);
    }
    return kind == PRIMITIVE_RIBBON ? m_pRibbonStrip != nullptr : m_pBandStrip != nullptr;
}

bool CEffectPrimitives::InitKind(int kind, qel2::CDX9GraphicsDevice* device)
{
    if (kind < 0 || kind >= kEffectPrimitiveKindCount || !device)
        return false;
    // Starting from a shut-down kind keeps a repeated call from leaking the declaration or holding
    // the quads twice. A ready kind is therefore lost if this call fails.
    ShutdownKind(kind);
    S_KIND& k = m_aKinds[kind];
    // Checked before anything is created, so there is nothing to undo on this exit.
    if (!GetBuiltinProgram(kKindPrograms[kind]) || !GetBuiltinProgram(BUILTIN_MODULATE))
        return false;
    bool geometry = false;
    switch (kind) {
    case PRIMITIVE_RIBBON:
    case PRIMITIVE_BAND:
        geometry = MakeStrips(device, kind);
        break;
    case PRIMITIVE_STREAK:
        geometry = MakeStreakGeometry(device);
        break;
    default:
        geometry = m_QuadGeometry.Acquire(device);
        // Remembers that this kind has one hold on the shared quads, so that ShutdownKind gives
        // back exactly that one.
        k.bHoldsQuads = geometry;
        break;
    }
    k.pDeclaration = device->CreateVertexDeclaration(kind == PRIMITIVE_BAND ? kIndexSingle : kIndexPair, 1);
    k.bReady = geometry && k.pDeclaration;
    // Also returns geometry that was made when only the declaration failed. k refers to the same
    // entry, so the return below still reads false.
    if (!k.bReady)
        ShutdownKind(kind);
    return k.bReady;
}

void CEffectPrimitives::ShutdownKind(int kind)
{
    if (kind < 0 || kind >= kEffectPrimitiveKindCount)
        return;
    S_KIND& k = m_aKinds[kind];
    k.bReady = false;
    ReleaseObject(k.pDeclaration);
    // Without the flag, shutting down a kind that never started would take away another kind's
    // hold. With billboard and sprite both ready the count is 2, and shutting down the sprite
    // leaves 1.
    if (k.bHoldsQuads)
        m_QuadGeometry.Release();
    k.bHoldsQuads = false;
    switch (kind) {
    case PRIMITIVE_RIBBON:
        ReleaseObject(m_pRibbonStrip);
        break;
    case PRIMITIVE_STREAK:
        ReleaseObject(m_pStreakVertices);
        ReleaseObject(m_pStreakIndices);
        break;
    case PRIMITIVE_BAND:
        ReleaseObject(m_pBandStrip);
        break;
    default:
        break;
    }
}

// ---- texture set and blend modes

bool CEffectPrimitives::LoadEffectTextures()
{
    CResourceRef& ref = m_Textures.GetRef();
    // The old set goes first, so a failed load leaves no textures rather than the previous ones.
    ref.Release();
    if (!AcquireResource0(kEffectTextureSetFileId, ref, 0) || ref.IsEmpty()) {
        ref.Release();
        return false;
    }
    return true;
}

bool CEffectPrimitives::BindEffectTexture(uint32_t index, qel2::CDX9GraphicsDevice* device)
{
    if (!device || m_Textures.GetRef().IsEmpty())
        return false;
    return SUCCEEDED(m_Textures.Bind(*device, 0, index));
}

void CEffectPrimitives::SetEffectBlendMode(int32_t mode, qel2::CDX9GraphicsDevice* device)
{
    // A null device leaves the cache alone too, so the mode is still applied on the next call with
    // a device.
    if (!device || mode == m_nBlendMode)
        return;
    // Mode 0 switches blending and colour writes off, so both are turned on again before each new
    // mode; otherwise they would stay off after it.
    device->SetAlphaBlendEnable(0, true);
    device->SetColorWriteEnable(0, true, true);
    switch (mode) {
    case 0:
        // Only alpha reaches the target.
        device->SetAlphaBlendEnable(0, false);
        device->SetColorWriteEnable(0, false, true);
        break;
    case 1:
        device->SetBlendMode(0x14510400u); // add, source alpha, inverse source alpha
        break;
    case 2:
        device->SetBlendMode(0x04110400u); // add, source alpha, one
        break;
    case 3:
        device->SetBlendMode(0x24920800u); // add, destination alpha, inverse destination alpha
        break;
    case 4:
        device->SetBlendMode(0x04120800u); // add, destination alpha, one
        break;
    // A mode outside 0 to 4 keeps the previous blend factors, but blending is on and the number is
    // cached below.
    default:
        break;
    }
    // If other code changes these states, ForgetBlendMode must be called, or the next request for
    // the same mode is skipped.
    m_nBlendMode = mode;
}
