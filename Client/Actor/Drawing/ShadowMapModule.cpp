/*
 * Picks the characters and map objects around the view that can cast a shadow and draws them into
 * a depth-tested colour map for the receiving shaders. Init fetches the shader, mapper and queue
 * first. Each frame CreateTarget borrows the map, Draw fills it, FillEmptyTexels whitens what is
 * left and ReleaseTarget gives it back. Inside Draw the volume comes first, because casters are
 * gathered against it; the mapper then tests their boxes and fits its projection before the queue
 * is drawn. Without a borrowed map, Draw still gathers and fits but renders nothing.
 */
#include "Client/Actor/Drawing/ShadowMapModule.h"

#include <new>

#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/3D_Engine/Device/DX9Surface.h"
#include "Client/3D_Engine/Device/DX9System.h"
#include "Client/3D_Engine/Device/DX9Texture.h"
#include "Client/3D_Engine/Shaders/ParamBlock.h"
#include "Client/3D_Engine/Scene/Scene.h"
#include "Client/3D_Engine/Scene/SceneContext.h"
#include "Client/3D_Engine/Shaders/Shader.h"
#include "Client/3D_Engine/Shaders/ShaderStateManager.h"
#include "Client/Actor/Models/ActorModel.h"
#include "Client/Actor/ActorTask.h"
#include "Client/Data/FieldScene.h"
#include "Client/Data/UserOptions.h"
#include "Client/Render/EffectPrimitives.h"
#include "Client/Render/Field/FieldRenderModule.h"
#include "Client/Render/Field/GameFieldHost.h"
#include "Client/Render/Passes/GameShadowMapper.h"
#include "Client/Render/GraphicsTask.h"
#include "Client/Render/Passes/QueueDrawView.h"
#include "Client/Render/Shaders/ShaderTable.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Compared with the raw eye-to-target offset in world units, before it is normalised.
constexpr float kStraightDownEpsilon = 1.1920929e-5f;
constexpr float kMapperFirstParameter = 1.0f;
constexpr float kMapperSecondParameter = 0.003f;
constexpr float kShadowFadeEnd = 3500.0f;
constexpr int kShadowOptionByte = 173; // 0 none, 1 blobs, 2 and 3 shadow maps
constexpr int32_t kMapKindNoObjectShadows = 3;
constexpr int32_t kShadowLightDefault = 0;
constexpr int32_t kShadowLightMapKind3 = 4;
constexpr int32_t kShadowSceneContextKey = 1030;
constexpr int kShadowColourFormat = 1; // A8R8G8B8
constexpr int kShadowDepthFormat = 5;  // D24S8
constexpr uint8_t kClampUV = 0x11;
constexpr float kFillDepth = 0.99f;
constexpr uint32_t kWhiteAbgr = 0xFFFFFFFFu;

// Row-vector transform of a point. The result's w is set to 1 with no perspective divide, so it is
// only right for affine matrices.
S_VECTOR4 Transform(const S_VECTOR4& p, const S_MATRIX44& m)
{
    return S_VECTOR4{p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + p.w * m.m[3][0],
                     p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + p.w * m.m[3][1],
                     p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + p.w * m.m[3][2], 1.0f};
}

} // namespace

// The box may point at the model's own world matrix, so it must not outlive the model or be kept
// after the model moves. The body bounds are used only when they have a positive extent on all
// three axes.
qel2::S_SHADOW_BOX CasterBoxOf(CActorModel& model)
{
    model.UpdateBounds();
    const S_VECTOR4& lo = model.m_aBounds[0];
    const S_VECTOR4& hi = model.m_aBounds[1];
    if (hi.x > lo.x && hi.y > lo.y && hi.z > lo.z)
        return qel2::S_SHADOW_BOX{lo, hi, &model.m_mWorld};
    // Without body metrics the box is empty: the nodes' world-space box, grown by the margin a
    // body has around its bones, is used in its place.
    model.UpdateBoneBounds();
    // With neither kind of bounds the empty box is still returned, so the caller tests it like any
    // other.
    if (!model.HasBoneBounds())
        return qel2::S_SHADOW_BOX{lo, hi, &model.m_mWorld};
    const S_VECTOR4& a = model.m_aBoneBounds[0];
    const S_VECTOR4& b = model.m_aBoneBounds[1];
    const float m = kCasterBoneMargin;
    // Node positions are already in world space, hence the null matrix. Nodes spanning 10 to 50 on
    // an axis give a box from -20 to 80.
    return qel2::S_SHADOW_BOX{{a.x - m, a.y - m, a.z - m, 1.0f}, {b.x + m, b.y + m, b.z + m, 1.0f}, nullptr};
}

// The volume is a cube pushed forward by its own half size, so the eye lies on or inside its edge
// and little is spent behind the view. Eye (0,100,0) looking along +z without a player gives a
// centre of (0,100,1750), with z from 0 to 3500 and x from -1750 to 1750.
void ComputeShadowVolume(const S_VECTOR4& eye, const S_VECTOR4& target, const float* playerY, S_VECTOR4& min,
                         S_VECTOR4& max)
{
    S_VECTOR4 d = {target.x - eye.x, target.y - eye.y, target.z - eye.z, 0.0f};
    // Looking straight down: the view covers the ground around the eye in every direction.
    if (std::fabs(d.x) < kStraightDownEpsilon && std::fabs(d.z) < kStraightDownEpsilon) {
        // This branch also takes a view straight up and an eye equal to its target; the player's
        // height plays no part in it.
        const float h = kShadowVolumeStraightDown;
        min = {eye.x - h, eye.y - h, eye.z - h, 1.0f};
        max = {eye.x + h, eye.y + h, eye.z + h, 1.0f};
        return;
    }
    // Cannot be zero: an eye equal to its target has already returned above, so the division is
    // defined.
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    d = {d.x / length, d.y / length, d.z / length, 0.0f};
    const float h = kShadowVolumeHalf;
    // With a player the vertical centre lies halfway between eye and player whatever the pitch:
    // eye at 300 and player at 100 give 200, so y runs from -1550 to 1950.
    const S_VECTOR4 centre = {eye.x + h * d.x, playerY ? (eye.y + *playerY) * 0.5f : eye.y + h * d.y,
                              eye.z + h * d.z, 1.0f};
    min = {centre.x - h, centre.y - h, centre.z - h, 1.0f};
    max = {centre.x + h, centre.y + h, centre.z + h, 1.0f};
}

// The outputs must not be the box's own corners, because those are read again for each of the
// eight corners while the outputs are being written.
void WorldBoxOf(const qel2::S_SHADOW_BOX& box, S_VECTOR4& min, S_VECTOR4& max)
{
    if (!box.pWorld) {
        min = box.vMin;
        max = box.vMax;
        return;
    }
    // All eight corners are needed, since after a rotation any of them can be the extreme one. The
    // bits of i pick the side per axis: i = 5 takes max x, min y and max z.
    for (int i = 0; i < 8; ++i) {
        const S_VECTOR4 corner = {(i & 4) ? box.vMax.x : box.vMin.x, (i & 2) ? box.vMax.y : box.vMin.y,
                                  (i & 1) ? box.vMax.z : box.vMin.z, 1.0f};
        const S_VECTOR4 p = Transform(corner, *box.pWorld);
        // The first corner seeds both outputs, so the caller may pass them uninitialised.
        if (i == 0) {
            min = max = p;
            continue;
        }
        min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z), 1.0f};
        max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z), 1.0f};
    }
}

// The boxes are apart as soon as one axis separates them. A NaN coordinate fails its comparison,
// so such a box counts as not overlapping.
bool ShadowBoxesOverlap(const S_VECTOR4& aMin, const S_VECTOR4& aMax, const S_VECTOR4& bMin, const S_VECTOR4& bMax)
{
    return aMin.x <= bMax.x && bMin.x <= aMax.x && aMin.y <= bMax.y && bMin.y <= aMax.y && aMin.z <= bMax.z &&
           bMin.z <= aMax.z;
}

bool IsShadowlessActorId(int32_t id)
{
    return (id >= 4096 && id <= 4145) || id == 16384;
}

CShadowMapModule::CShadowMapModule() : CShadowModule(SHADOW_MODE_MAP)
{
    m_Volume.vMin.w = 1.0f;
    m_Volume.vMax.w = 1.0f;
}

// Release reaches into the global graphics task, so the module must be destroyed while that task
// still exists.
CShadowMapModule::~CShadowMapModule()
{
    Release();
}

// May be repeated: the queue and the scene context are only acquired when not yet held. A missing
// caster shader does not fail here; it makes Draw return false later.
bool CShadowMapModule::Init()
{
    qel2::CDX9System* system = qel2::CDX9System::GetInstance();
    CShaderTable& table = g_GraphicsTask.GetShaderTable();
    m_pShader = table.GetShader(SHADER_SLOT_SHADOW_CASTER);
    m_pMapper = table.GetGameShadowMapper();
    if (!m_pMapper)
        return false;
    if (!m_bQueueReady && system)
        m_bQueueReady =
            m_Queue.Init(&system->GetMainHeap(), kShadowQueueBuckets, kShadowQueueEntries, kShadowQueueItems);
    m_pMapper->SetParameters(kMapperFirstParameter, kMapperSecondParameter);
    m_pMapper->ApplyParameters();
    if (CParamBlock* block = m_pMapper->GetParamBlock()) {
        // Only w changes, to 0.5; x, y and z are read back and written again because the vector is
        // set as a whole.
        if (const S_PARAM_ROW* row = block->GetRow(0)) {
            const float bias[4] = {row->value.f[0], row->value.f[1], row->value.f[2], 0.5f};
            block->SetVector(0, bias);
        }
    }
    // The scene is handed a plain pointer, which Release takes back.
    if (qel2::CScene* scene = g_GraphicsTask.GetScene())
        scene->SetShadowMapper(m_pMapper);
    if (qel2::CShaderStateManager* manager = qel2::CShaderStateManager::GetInstance()) {
        manager->SetShadowDepthRange(0.0f, kShadowFadeEnd);
        manager->UpdateShadowPlane();
    }
    if (!m_Context.Get())
        g_GraphicsTask.GetContextCache().Acquire(kShadowSceneContextKey, m_Context);
    return m_bQueueReady;
}

// The target goes first, because ReleaseTarget needs the mapper pointer to make it drop the map.
// Shader and mapper came from the shader table, so their pointers are cleared and not deleted.
void CShadowMapModule::Release()
{
    ReleaseTarget();
    delete m_pView;
    m_pView = nullptr;
    // Another mapper registered in the meantime stays in place.
    if (qel2::CScene* scene = g_GraphicsTask.GetScene())
        if (m_pMapper && scene->GetShadowMapper() == m_pMapper)
            scene->SetShadowMapper(nullptr);
    m_Context.Release();
    if (m_bQueueReady)
        m_Queue.Release();
    m_bQueueReady = false;
    m_pShader = nullptr;
    m_pMapper = nullptr;
}

bool CShadowMapModule::CreateTarget()
{
    qel2::CDX9GraphicsDevice* device = g_GraphicsTask.GetDevice();
    // A second call while the map is held borrows nothing more, so one ReleaseTarget is enough.
    if (m_bTargetReady)
        return true;
    if (!device)
        return false;
    // The receivers read the map's x value as the share of light that reaches them: white where
    // no caster stands, black under one.
    if (!g_GraphicsTask.GetAuxTargetCache().Acquire(device, m_Target, kShadowMapSide, kShadowMapSide, 1,
                                                    kShadowColourFormat))
        return false;
    if (!g_GraphicsTask.GetSurfaceCache().Acquire(device, m_Depth, kShadowMapSide, kShadowMapSide,
                                                  kShadowDepthFormat, 0)) {
        // Both surfaces or neither: the colour map goes back when there is no depth surface, and
        // the ready flag stays false.
        g_GraphicsTask.GetAuxTargetCache().Release(m_Target.texture);
        m_Target.pSurface = nullptr;
        return false;
    }
    if (qel2::CDX9Texture* texture = m_Target.texture.As<qel2::CDX9Texture>())
        texture->GetEntry().nAddressUV = kClampUV;
    m_bTargetReady = true;
    return true;
}

void CShadowMapModule::ReleaseTarget()
{
    // Done before the early return and before the caches get the surfaces back, so the mapper
    // never keeps a map that could be lent to someone else.
    if (m_pMapper)
        m_pMapper->SetTarget(nullptr, nullptr);
    if (!m_bTargetReady)
        return;
    g_GraphicsTask.GetAuxTargetCache().Release(m_Target.texture);
    m_Target.pSurface = nullptr;
    g_GraphicsTask.GetSurfaceCache().Release(m_Depth);
    m_bTargetReady = false;
}

// Replaces the second mapper parameter and keeps the first at 1. Ignored before Init, and a later
// Init sets the value back to 0.003.
void CShadowMapModule::SetMapperBias(float value)
{
    if (!m_pMapper)
        return;
    m_pMapper->SetParameters(kMapperFirstParameter, value);
    m_pMapper->ApplyParameters();
}

// Counters are reset before the mapper and queue checks, so a frame that skips the pass reports
// zero casters. That case still returns true.
bool CShadowMapModule::Draw(int32_t cameraSlot, CActorRenderModule* actors, CFieldRenderModule* field)
{
    (void)actors;
    qel2::CCamera* camera = GetGameFieldHost().GetCamera(cameraSlot);
    if (!camera || !m_pShader)
        return false;
    m_nActorCasters = 0;
    m_nObjectCasters = 0;
    m_nModelCasters = 0;
    m_nSubmitted = 0;
    if (!m_pMapper || !m_bQueueReady)
        return true;

    const CActorModel* player = g_ActorTask.FindPlayerModel();
    const float playerY = player ? player->m_vPosition.y : 0.0f;
    ComputeShadowVolume(camera->vEye, camera->vTarget, player ? &playerY : nullptr, m_Volume.vMin, m_Volume.vMax);
    // The volume is already in world space, so it carries no matrix.
    m_Volume.pWorld = nullptr;

    // The actors whose boxes reach into the volume.
    std::vector<CActorModel*> casters;
    for (CActorModel* model : g_ActorTask.GetDrawList()) {
        if (!model || IsShadowlessActorId(model->GetActorId()))
            continue;
        const qel2::S_SHADOW_BOX box = CasterBoxOf(*model);
        S_VECTOR4 lo, hi;
        WorldBoxOf(box, lo, hi);
        if (ShadowBoxesOverlap(lo, hi, m_Volume.vMin, m_Volume.vMax))
            casters.push_back(model);
    }
    m_nActorCasters = static_cast<uint32_t>(casters.size());
    IFieldScene& scene = GetFieldScene();
    const int32_t mapKind = scene.GetMapKind();
    m_ObjectCasters.clear();
    m_ModelCasters.clear();
    if (mapKind != kMapKindNoObjectShadows && field)
        CollectObjectCasters(scene, *field);

    // The mapper covers the volume and fits its view to the casters that reach it.
    const S_ENVIRONMENT_SHADING& shading = g_GraphicsTask.GetShading();
    const S_SHADING_DIR_LIGHT& light =
        shading.aDirLights[mapKind == kMapKindNoObjectShadows ? kShadowLightMapKind3 : kShadowLightDefault];
    // The mapper gets the light as two consecutive vectors, direction then colour.
    const S_VECTOR4 lightRecord[2] = {light.vDirection, light.vColour};
    if (m_pMapper->BeginFocus(1, *camera, lightRecord))
        m_pMapper->AddFocus(m_Volume);
    m_pMapper->CollectCasters();

    // Placed objects draw on this before the object map's models do, so the models are the first
    // of the two to go short.
    int32_t budget = kShadowQueueEntries;
    // If the queue cannot be opened, the bounds tests below still run and the projection is still
    // fitted; only the submission is left out.
    const bool open = m_Queue.Begin(-1, -1);
    // The upper limit of the bounds tests to come; fewer run if the budget ends early.
    const size_t total = casters.size() + m_ObjectCasters.size() + m_ModelCasters.size();
    if (m_pMapper->BeginBoundsTests(static_cast<int32_t>(total))) {
        for (CActorModel* model : casters) {
            if (!m_pMapper->TestBounds(CasterBoxOf(*model)))
                continue;
            if (open && model->SubmitParts(m_Queue, 0, 0, budget) != 0)
                ++m_nSubmitted;
        }
        SubmitObjectCasters(m_ObjectCasters, budget, open);
        SubmitObjectCasters(m_ModelCasters, budget, open);
    }
    // Has to follow the bounds tests and precede the drawing, which uses the fitted view.
    m_pMapper->FitProjection();
    if (open)
        m_Queue.End();

    // Without casters the map is still cleared: the receivers then find it all lit.
    if (m_bTargetReady)
        DrawQueueIntoMap(*camera);
    // The lists point at this frame's objects only.
    m_ObjectCasters.clear();
    m_ModelCasters.clear();
    const uint8_t shadows = g_UserOptions.OptionBytes[kShadowOptionByte];
    // Read anew in every pass, so a changed option takes effect at the next Draw. Values 0 and 1
    // pass false; 2 and 3 pass true while the field scene is visible.
    g_GraphicsTask.GetShaderTable().SelectShadowVariant(shadows != 0 && shadows != 1 && scene.IsVisible());
    if (qel2::CDX9GraphicsDevice* device = g_GraphicsTask.GetDevice())
        device->SetDefaultRenderStates();
    return true;
}

// Expects a mapper, which Draw has checked. The other objects are tested together before anything
// is bound, so a missing one leaves the state untouched.
bool CShadowMapModule::DrawQueueIntoMap(const qel2::CCamera& camera)
{
    qel2::CDX9GraphicsDevice* device = g_GraphicsTask.GetDevice();
    qel2::CScene* scene = g_GraphicsTask.GetScene();
    qel2::CShaderStateManager* manager = qel2::CShaderStateManager::GetInstance();
    qel2::CSceneContext* context = m_Context.As<qel2::CSceneContext>();
    qel2::CDX9Texture* texture = m_Target.texture.As<qel2::CDX9Texture>();
    if (!device || !scene || !manager || !context || !texture)
        return false;
    m_pMapper->SetTarget(texture, m_Depth.As<qel2::CDX9Surface>());
    // The view is kept between frames and rebuilt only when the device or state manager it was
    // made for has been replaced.
    if (!m_pView || m_pView->GetDevice() != device || m_pView->GetStateManager() != manager) {
        delete m_pView;
        m_pView = new CQueueDrawView(device, manager);
    }
    // Every entry draws with the caster shader of the view's shadow slot.
    m_pView->SetShader(kShadowViewSlot, m_pShader);
    // Pass 0 is redirected to the shadow slot, so entries queued under it pick up the caster
    // shader.
    m_pView->SetSlotMapping(0, kShadowViewSlot);
    if (!scene->Begin(camera, &scene->GetFog(), context))
        return false;
    m_pView->SetDefaultContext(context);
    bool drawn = false;
    if (scene->BeginShadowPass(m_pMapper, nullptr, 0, 0)) {
        m_Queue.Draw(*m_pView);
        m_pView->EndCurrentShader();
        scene->EndShadowPass();
        drawn = true;
    }
    // Also reached when the shadow pass did not begin; the shader is ended before the scene is.
    m_pView->EndCurrentShader();
    scene->End();
    return drawn;
}

// Belongs after Draw and before ReleaseTarget: it relies on the depths the casters left and on the
// map still being held.
void CShadowMapModule::FillEmptyTexels(int32_t cameraSlot)
{
    (void)cameraSlot;
    qel2::CDX9GraphicsDevice* device = g_GraphicsTask.GetDevice();
    if (!device || !m_bTargetReady)
        return;
    if (!g_GraphicsTask.BindRenderTargetTexture(m_Target, m_Depth, 1, 0, 0, 1.0f, 0))
        return;
    if (device->Begin2D()) {
        device->SetColorWriteEnable(0, true, true);
        // The effect primitives' default texture modulates the white rectangle; without the
        // effect set nothing is bound and the rectangle is plain white.
        device->SetTexContext(0, nullptr);
        if (IEffectCommandHost* effects = g_GraphicsTask.GetEffectHost())
            effects->BindEffectTexture(kDefaultEffectTexture, device);
        // The depth test keeps the casters: their nearer texels hide the rectangle at 0.99, which
        // shows only where nothing was drawn.
        device->SetZEnable(true);
        const float side = static_cast<float>(kShadowMapSide);
        // With a side of 1024 the rectangle runs from 1 to 1023, leaving the outermost texel on
        // each edge as it was.
        device->DrawRect2D({1.0f, 1.0f, side - 1.0f, side - 1.0f}, {0.0f, 0.0f, 1.0f, 1.0f}, kWhiteAbgr, kFillDepth);
        device->End2D();
    }
    // Outside the 2D block, so the previous targets come back even when Begin2D fails.
    g_GraphicsTask.RestoreRenderTargets();
    device->SetDefaultRenderStates();
}

// The caller owns the module. Until Init has run there is no caster shader, so Draw returns false.
CRenderModule* CreateGameShadowMapModule()
{
    // Only built: the scene render task runs Init once the engine is there.
    return new (std::nothrow) CShadowMapModule();
}
