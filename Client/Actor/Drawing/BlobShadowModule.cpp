/*
 * Draws a textured quad on the ground under the characters in the actor task's draw list. Init
 * builds the quad, its vertex declaration, the texture and the shader constant handles, and Draw
 * does nothing while one of them is missing. For each model that qualifies, Draw gathers position,
 * radius, ground and opacity into an S_BLOB_INPUT; ComputeBlob, which touches no device, turns
 * that into a world matrix and an alpha or rejects it. Draw moves the slot camera's clip range for
 * the duration of the pass and has to put it back before it returns.
 */
#include "Client/Actor/Drawing/BlobShadowModule.h"

#include <new>

#include "Client/3D_Engine/Scene/Camera.h"
#include "Client/3D_Engine/Device/DX9Buffers.h"
#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/3D_Engine/Shaders/DX9Shader.h"
#include "Client/Actor/Actor.h"
#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/ActorIds.h"
#include "Client/Actor/Models/ActorModel.h"
#include "Client/Actor/ActorTask.h"
#include "Client/Actor/MobileActor/GroundProbe.h"
#include "Client/Actor/Drawing/ShadowMapModule.h"
#include "Client/Render/Field/GameFieldHost.h"
#include "Client/Render/GraphicsTask.h"
#include "Client/Render/Shaders/ShaderTable.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

constexpr uint32_t kTriangleStrip = 4;
constexpr float kDepthPush = 1e-5f;
// The two bits are compared together: a state word with 0x100 alone matches kExcludedFlagValue,
// one with 0x300 does not.
constexpr uint32_t kExcludedFlagBits = 0x300;
constexpr uint32_t kExcludedFlagValue = 0x100;
constexpr uint32_t kExcludedLowFlags = 37;

// Position (3 floats), colour, texture coordinate: 24 bytes.
struct S_BLOB_VERTEX {
    float afPosition[3]; // +0
    uint32_t nColour;    // +12
    float afUv[2];       // +16
};
// The vertex declaration in Init names the byte offsets 0, 12 and 16, so the struct and those
// elements have to change together.
static_assert(sizeof(S_BLOB_VERTEX) == 24, "blob vertex is 24 bytes");

// The corners run top left, bottom left, top right, bottom right, the order in which a strip
// covers the square with two triangles. They reach 1 from the centre, so the size ComputeBlob
// scales by is half the blob's width.
const S_BLOB_VERTEX kQuad[4] = {
    {{-1.0f, 1.0f, 0.0f}, 0xFFFFFFFFu, {0.0f, 0.0f}},
    {{-1.0f, -1.0f, 0.0f}, 0xFFFFFFFFu, {0.0f, 1.0f}},
    {{1.0f, 1.0f, 0.0f}, 0xFFFFFFFFu, {1.0f, 0.0f}},
    {{1.0f, -1.0f, 0.0f}, 0xFFFFFFFFu, {1.0f, 1.0f}},
};
const uint16_t kQuadIndices[4] = {0, 1, 2, 3};

// Clears the caller's pointer as well, so a second Release does nothing and Init builds the object
// anew.
template <typename T> void ReleaseObject(T*& object)
{
    if (object)
        object->Release();
    object = nullptr;
}

S_VECTOR4 Cross(const S_VECTOR4& a, const S_VECTOR4& b)
{
    return S_VECTOR4{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}

S_VECTOR4 Normalized(const S_VECTOR4& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // Written as a negation so that a NaN length gives the zero vector too, which ComputeBlob then
    // replaces with straight up.
    if (!(length > 0.0f))
        return S_VECTOR4{0.0f, 0.0f, 0.0f, 0.0f};
    return S_VECTOR4{v.x / length, v.y / length, v.z / length, 0.0f};
}

bool ProbeGround(const S_VECTOR4& position, float& height, S_VECTOR4& normal)
{
    // The layer lookup takes thousandths in 32 bits: a point beyond that range has no ground.
    constexpr float kReach = 2.0e6f;
    // 2.0e6 times 1000 is 2.0e9, which still fits below the 32-bit limit of 2147483647. The
    // negated form turns NaN coordinates away as well.
    if (!(std::fabs(position.x) < kReach && std::fabs(position.y) < kReach && std::fabs(position.z) < kReach))
        return false;
    const int32_t at[3] = {static_cast<int32_t>(position.x * 1000.0f), static_cast<int32_t>(position.y * 1000.0f),
                           static_cast<int32_t>(position.z * 1000.0f)};
    uint8_t surface = kTerrainPiece;
    int allLayers = 0;
    GetGroundLayerAt(at, surface, allLayers);
    // The height is asked for from kGroundProbeRise above the position, not from the position
    // itself, while the layer lookup above uses the position unraised.
    const S_VECTOR4 probe = {position.x, position.y + kGroundProbeRise, position.z, 1.0f};
    S_COLLISION_HIT hit;
    normal = {0.0f, 1.0f, 0.0f, 0.0f};
    height = GetGroundHeight(probe, surface, allLayers, hit, &normal);
    return true;
}

// The larger of the model's two ground radii.
float BlobRadius(const CActorModel& model)
{
    // A model without data or without a body row gets the default radius.
    const S_BODY_METRICS* row = model.HasModelData() ? model.GetBodyRow() : nullptr;
    if (!row)
        return kBlobDefaultRadius;
    return std::max(row->afExtents[0], row->afExtents[2]);
}

} // namespace

// q is a squared distance, so the fade is linear in the square and not in the distance. Halfway
// between the two limits gives 0.5. At kBlobFadeEnd exactly it is 0, which ComputeBlob still
// accepts; -1 stands for out of range.
float BlobDistanceFade(float q)
{
    if (q < kBlobFadeStart)
        return 1.0f;
    if (q > kBlobFadeEnd)
        return -1.0f;
    return 1.0f - (q - kBlobFadeStart) / (kBlobFadeEnd - kBlobFadeStart);
}

// Returns false only for a model too far from the eye, and then leaves world and alpha unwritten.
bool ComputeBlob(const S_BLOB_INPUT& in, S_MATRIX44& world, float& alpha)
{
    const float dx = in.vPosition.x - in.vEye.x;
    const float dy = in.vPosition.y - in.vEye.y;
    const float dz = in.vPosition.z - in.vEye.z;
    const float fade = BlobDistanceFade(dx * dx + dy * dy + dz * dz);
    if (fade < 0.0f)
        return false;
    // A scale of 150 percent with a radius of 20 gives 30.
    const float size = static_cast<float>(in.nScalePercent) * in.fRadius / 100.0f;

    // Raised by 1 so that the quad does not lie in the same plane as the ground.
    float height = in.fGroundHeight + 1.0f;
    S_VECTOR4 normal = in.vGroundNormal;
    // Ground well above the model (a bridge over it): a flat blob at the model's own height.
    if (height > in.vPosition.y + kBlobGroundReach) {
        normal = {0.0f, 1.0f, 0.0f, 0.0f};
        height = in.vPosition.y + 1.0f;
    }
    normal = Normalized(normal);
    if (normal.x == 0.0f && normal.y == 0.0f && normal.z == 0.0f)
        normal = {0.0f, 1.0f, 0.0f, 0.0f};
    // Two axes across the normal: the one least along it seeds the first.
    const S_VECTOR4 seed = std::fabs(normal.x) < 0.9f ? S_VECTOR4{1.0f, 0.0f, 0.0f, 0.0f}
                                                       : S_VECTOR4{0.0f, 0.0f, 1.0f, 0.0f};
    // The seed must not run along the normal, or the cross product would vanish; that is why a
    // normal close to the x axis takes z instead. For flat ground (0, 1, 0) the inner product is
    // (0, 0, 1), first becomes (1, 0, 0) and second (0, 0, -1).
    const S_VECTOR4 first = Normalized(Cross(normal, Cross(seed, normal)));
    const S_VECTOR4 second = Cross(normal, first);

    world = {};
    const S_VECTOR4 rows[3] = {first, second, normal};
    for (int r = 0; r < 3; ++r) {
        // Only the two axes in the ground plane are scaled. The quad's own z is 0, so the normal
        // row does not move its corners.
        const float s = r < 2 ? size : 1.0f;
        world.m[r][0] = rows[r].x * s;
        world.m[r][1] = rows[r].y * s;
        world.m[r][2] = rows[r].z * s;
        world.m[r][3] = 0.0f;
    }
    // The blob stays centred under the model in x and z; only its height comes from the ground.
    world.m[3][0] = in.vPosition.x;
    world.m[3][1] = height;
    world.m[3][2] = in.vPosition.z;
    world.m[3][3] = 1.0f;
    // With strength, opacity and fade all at 1 the alpha is 0.5.
    alpha = in.fShadowStrength * 0.5f * in.fFadeAlpha * fade;
    return true;
}

CBlobShadowModule::~CBlobShadowModule()
{
    Release();
}

// Builds only what is missing, so it can run again after a failure. The constant handles are
// looked up anew each time, since they come from the program now in the shader slot.
bool CBlobShadowModule::Init()
{
    qel2::CDX9GraphicsDevice* device = g_GraphicsTask.GetDevice();
    if (!device)
        return false;
    if (!m_pDeclaration) {
        const qel2::S_DX9_VERTEX_ELEMENT elements[3] = {
            {0, 0, 2, 0, D3DDECLUSAGE_POSITION, 0},
            {0, 12, 14, 0, D3DDECLUSAGE_COLOR, 0},
            {0, 16, 1, 0, D3DDECLUSAGE_TEXCOORD, 0},
        };
        m_pDeclaration = device->CreateVertexDeclaration(elements, 3);
    }
    if (!m_pVertices)
        m_pVertices = device->CreateVertexStream(kQuad, sizeof(kQuad), 0);
    if (!m_pIndices)
        m_pIndices = device->CreateIndexStream(kQuadIndices, sizeof(kQuadIndices), 1, 0);
    // The texture does not count towards the result; Draw checks for it and draws nothing while it
    // is empty.
    if (m_Texture.GetRef().IsEmpty())
        AcquireResource0(kBlobTextureId, m_Texture.GetRef(), 0);
    const S_SHADER_SLOT* slot = g_GraphicsTask.GetShaderTable().GetSlot(SHADER_SLOT_BLOB_SHADOW);
    qel2::CDX9HLVertexShader* program = slot && slot->pPair ? slot->pPair->pVertex : nullptr;
    static const char* const kNames[4] = {"g_matL2W", "g_matW2C", "g_vColor", "g_vTexMove"};
    bool constants = program != nullptr;
    for (int i = 0; i < 4; ++i) {
        // Draw uses these by index: 0 takes the world matrix, 1 the view-projection matrix, 2 the
        // colour and 3 a zero vector.
        m_ahConstants[i] = program ? program->GetConstantByName(kNames[i]) : nullptr;
        constants = constants && m_ahConstants[i];
    }
    // A ground function set beforehand is kept.
    if (!m_pfnGround)
        m_pfnGround = ProbeGround;
    return m_pDeclaration && m_pVertices && m_pIndices && constants;
}

void CBlobShadowModule::Release()
{
    ReleaseObject(m_pDeclaration);
    ReleaseObject(m_pVertices);
    ReleaseObject(m_pIndices);
    m_Texture.GetRef().Release();
    // With the handles cleared, Draw stops at its handle check until Init has run again.
    std::memset(m_ahConstants, 0, sizeof(m_ahConstants));
}

// Returns true even when something is missing and nothing is drawn; m_nDrawn tells how many blobs
// went out.
bool CBlobShadowModule::Draw(int32_t cameraSlot, CActorRenderModule* actors, CFieldRenderModule* field)
{
    (void)actors, (void)field;
    m_nDrawn = 0;
    qel2::CDX9GraphicsDevice* device = g_GraphicsTask.GetDevice();
    qel2::CCamera* camera = GetGameFieldHost().GetCamera(cameraSlot);
    const S_SHADER_SLOT* slot = g_GraphicsTask.GetShaderTable().GetSlot(SHADER_SLOT_BLOB_SHADOW);
    const CShaderPair* pair = slot ? slot->pPair : nullptr;
    if (!device || !camera || !pair || !pair->pVertex || !m_pDeclaration || !m_pVertices || !m_pIndices ||
        m_Texture.GetRef().IsEmpty() || !m_pfnGround)
        return true;
    for (const char* handle : m_ahConstants)
        if (!handle)
            return true;

    qel2::CDX9SentStates* d3d = &device->GetSentStates();
    // No pixel shader is bound below, so these stage states do the shading: the texture is
    // multiplied by the diffuse colour the vertex shader puts out, in colour and in alpha.
    d3d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    d3d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d3d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
    d3d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    d3d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    d3d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
    // The blobs lie on the ground: both clip planes move out a little so the ground does not
    // hide them.
    const float savedNear = camera->fNear;
    const float savedFar = camera->fFar;
    // Proportional to the depth range: planes at 10 and 100010 both move out by 1.
    const float push = (savedFar - savedNear) * kDepthPush;
    camera->SetClipRange(savedNear + push, savedFar + push);
    camera->Update(true, true);

    device->SetVertexDeclaration(m_pDeclaration);
    device->SetIndexStream(m_pIndices);
    device->SetVertexStream(0, m_pVertices, sizeof(S_BLOB_VERTEX), 0);
    m_Texture.Bind(*device, 0, 0);
    // Blobs that overlap each other must not hide one another by depth.
    device->SetZWriteEnable(false);
    device->SetVertexShader(pair->pVertex);
    device->SetPixelShader(nullptr);
    device->SetVertexShaderMatrix(m_ahConstants[1], &camera->mViewProjection.m[0][0]);
    const float zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    device->SetVertexShaderVector(m_ahConstants[3], zero);

    for (CActorModel* model : g_ActorTask.GetDrawList()) {
        if (!model || IsShadowlessActorId(model->GetActorId()))
            continue;
        // Only characters have blobs; a dead one (posture bits 0x100) or one in state 37 has none.
        CActor* actor = FindActorForModel(model->GetActorId());
        const CCharacter* character = actor ? AsCharacter(actor) : nullptr;
        if (!character || (character->m_nStateWord & kExcludedFlagBits) == kExcludedFlagValue ||
            (character->m_nStateWord & 0xFFu) == kExcludedLowFlags)
            continue;
        if (!model->m_nVisible || !model->m_nCastsShadow)
            continue;
        S_BLOB_INPUT in = {};
        in.vPosition = model->m_vPosition;
        in.vEye = camera->vEye;
        in.fRadius = BlobRadius(*model);
        in.nScalePercent = static_cast<int16_t>(model->m_nScale);
        // Straight up, in case the ground function leaves the normal alone.
        in.vGroundNormal = {0.0f, 1.0f, 0.0f, 0.0f};
        if (!m_pfnGround(model->m_vPosition, in.fGroundHeight, in.vGroundNormal))
            continue;
        in.fShadowStrength = model->GetShadowStrength();
        in.fFadeAlpha = model->m_fOpacity;
        S_MATRIX44 world;
        float alpha = 0.0f;
        if (!ComputeBlob(in, world, alpha))
            continue;
        const float colour[4] = {1.0f, 1.0f, 1.0f, alpha};
        // Only the colour and the world matrix differ between blobs; the other constants were set
        // once before the loop.
        device->SetVertexShaderVector(m_ahConstants[2], colour);
        device->SetVertexShaderMatrix(m_ahConstants[0], &world.m[0][0]);
        device->DrawIndexed(kTriangleStrip, 0, 4, 0, 4);
        ++m_nDrawn;
    }

    // The early returns all lie above the change of the clip range and the loop only skips models,
    // so this is reached whenever the range was moved.
    camera->SetClipRange(savedNear, savedFar);
    camera->Update(true, true);
    device->SetDefaultRenderStates();
    return true;
}

// Gives null when the allocation fails, so the caller has to test the result.
CShadowModule* CreateGameBlobShadowModule()
{
    // Only built: the scene render task runs Init once the engine is there.
    return new (std::nothrow) CBlobShadowModule();
}
