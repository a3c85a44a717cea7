/*
 * Loads nine animated marker models and draws them one at a time, each as a complete small pass.
 * LoadMarkers must succeed before DrawMarker does anything; ReleaseMarkers takes the models,
 * context and pose buffer down together. A draw runs in a fixed order: pose the model into the
 * shared buffer, place it, queue its parts, set the lights, bind the shader, then play the opaque
 * and alpha ranges. The next marker reuses the buffer, queue and context, so nothing of one draw
 * may be kept for later. The remaining methods look up targets, actors, cameras and positions for
 * the marker module.
 */
#include "Client/Actor/Drawing/GameMarkerDrawHost.h"

#include <cmath>
#include <new>

#include "Client/3D_Engine/Scene/Camera.h"
#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/3D_Engine/Device/DX9System.h"
#include "Client/3D_Engine/Scene/Scene.h"
#include "Client/3D_Engine/Scene/SceneContext.h"
#include "Client/3D_Engine/Shaders/ShaderStateManager.h"
#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/Models/ActorModel.h"
#include "Client/Actor/ActorTask.h"
#include "Client/Actor/ActorWorld.h"
#include "Client/Base/GameClock.h"
#include "Client/Render/Environment/EnvironmentShading.h"
#include "Client/Render/Field/GameFieldHost.h"
#include "Client/Render/GraphicsTask.h"
#include "Client/Render/Field/MapObjectQueues.h"
#include "Client/Render/Field/ModelPartDrawer.h"
#include "Client/Render/Passes/QueueDrawView.h"

// The numbers are added to the file groups: instance 0 takes model 0x0101025D, texture 0x0102025D
// and motion 0x0103003A. Instances 5 and 8 name the same files but keep separate attachments and
// clocks. The row order must match the MARKER_ instance numbers that index this table.
const S_MARKER_FILES kMarkerFiles[MARKER_INSTANCE_COUNT] = {
    {0x25D, 0x3A}, {0x25C, 0x39}, {0x25B, 0x38}, {0x25A, 0x37}, {0x04C, 0x32},
    {0x257, 0x34}, {0x258, 0x35}, {0x259, 0x36}, {0x257, 0x34},
};

namespace {

// The light counts of the markers' context: two directional lights, one hemisphere light and
// the ambient colour.
constexpr uint32_t kMarkerContextCounts = 0x9002;
constexpr int32_t kMarkerShaderSlot = 36;
constexpr int32_t kMarkerShaderSlotFixed = 37;
// Alpha is compared on a scale of 0 to 255: in the alpha range, pixels of 100 or less are dropped
// and those from 101 up are blended.
constexpr uint32_t kMarkerAlphaReference = 100;

qel2::CDX9GraphicsDevice* Device()
{
    return g_GraphicsTask.GetDevice();
}

// Directional lights are {direction, colour}; the hemisphere light {axis, difference, sum}.
const S_SHADING_DIR_LIGHT kTargetLights[2] = {
    {{0.0f, 1.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f, 1.0f}},
    {{0.0f, -1.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f, 1.0f}},
};
const S_SHADING_DIR_LIGHT kGroundLight = {{0.0f, 0.0f, 0.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}};
const S_SHADING_DIR_LIGHT kHeadLights[2] = {
    {{0.0f, 1.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}},
    {{0.0f, -1.0f, 0.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}},
};
const S_HEMI_LIGHT kMarkerHemisphere = {
    {0.0f, 1.0f, 0.0f, 1.0f}, {0.5f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.5f, 0.0f, 1.0f}};

} // namespace

CGameMarkerDrawHost::CGameMarkerDrawHost(bool fixedFunction) : m_bFixedFunction(fixedFunction) {}

CGameMarkerDrawHost::~CGameMarkerDrawHost()
{
    ReleaseMarkers();
}

bool CGameMarkerDrawHost::LoadMarkers()
{
    ReleaseMarkers();
    qel2::CScene* scene = g_GraphicsTask.GetScene();
    qel2::CDX9System* system = qel2::CDX9System::GetInstance();
    if (!scene || !system)
        return false;
    // Made before the models, since each of them is handed this context below.
    m_pContext = scene->CreateContext(kMarkerContextCounts);
    if (!m_pContext)
        return false;
    uint32_t largest = 0;
    for (int32_t i = 0; i < MARKER_INSTANCE_COUNT; ++i) {
        S_MARKER_MODEL& marker = m_aModels[i];
        // Loading is all or nothing: the first missing model or motion releases the markers loaded
        // so far and fails the whole call.
        if (!marker.body.SetModel(kMarkerModelGroup + kMarkerFiles[i].nModel) ||
            !AcquireResource2(static_cast<uint32_t>(kMarkerMotionGroup + kMarkerFiles[i].nMotion), marker.motion)) {
            ReleaseMarkers();
            return false;
        }
        // Each marker model wears the texture of its own number; a missing one leaves the model
        // untextured rather than unloaded.
        marker.body.SetTextureDefaultQuality(kMarkerTextureGroup + kMarkerFiles[i].nModel);
        marker.body.SetSceneContext(m_pContext);
        for (uint32_t level = 0; level < marker.body.GetLevelCount(); ++level)
            if (marker.body.GetLevelNodeCount(static_cast<int32_t>(level)) > largest)
                largest = marker.body.GetLevelNodeCount(static_cast<int32_t>(level));
    }
    // One buffer serves all the markers, so it is sized for the level with the most nodes: 40
    // nodes at 320 bytes would need 12800 bytes.
    m_PoseBuffer.assign(size_t(largest) * kPoseBytesPerNode, 0);
    m_bQueueReady = m_Queue.Init(&system->GetMainHeap(), 2, 8192, 10);
    if (!m_bQueueReady) {
        ReleaseMarkers();
        return false;
    }
    return true;
}

// Also runs at the start of a load, after a failed one and from the destructor, so it has to cope
// with a half-filled host. Clearing the context pointer keeps a second call from releasing it
// twice.
void CGameMarkerDrawHost::ReleaseMarkers()
{
    // The view holds a reference on the marker shader: it goes while the device still exists.
    m_pView.reset();
    for (S_MARKER_MODEL& marker : m_aModels) {
        marker.body.ReleaseResources();
        marker.motion.Release();
        marker.fTime = 0.0f;
    }
    m_PoseBuffer.clear();
    m_PoseBuffer.shrink_to_fit();
    if (m_pContext) {
        m_pContext->Release();
        m_pContext = nullptr;
    }
    m_bQueueReady = false;
}

bool CGameMarkerDrawHost::IsMarkerLoaded(int32_t instance)
{
    // The range test comes first so that a number outside 0..8 never indexes the array. A model
    // without its motion counts as not loaded.
    return instance >= 0 && instance < MARKER_INSTANCE_COUNT && m_aModels[instance].body.HasModel() &&
           !m_aModels[instance].motion.IsEmpty();
}

bool CGameMarkerDrawHost::BindMarkerShader()
{
    qel2::CShader* shader =
        g_GraphicsTask.GetShaderTable().GetShader(m_bFixedFunction ? kMarkerShaderSlotFixed : kMarkerShaderSlot);
    qel2::CDX9GraphicsDevice* device = Device();
    qel2::CShaderStateManager* manager = qel2::CShaderStateManager::GetInstance();
    if (!shader || !device || !manager)
        return false;
    // The view is kept between draws and rebuilt only when the device or the state manager is no
    // longer the one it was made for.
    if (!m_pView || m_pView->GetDevice() != device || m_pView->GetStateManager() != manager)
        m_pView = std::make_unique<CQueueDrawView>(device, manager);
    return m_pView->SetShader(0, shader);
}

// The lights are set again for each draw because all instances share one context. The caller must
// have checked that the context exists.
void CGameMarkerDrawHost::LoadLights(int32_t lights)
{
    switch (lights) {
    case MARKER_LIGHTS_TARGET:
        m_pContext->SetDirectionalLights(2, kTargetLights);
        m_pContext->SetHemisphereLights(1, &kMarkerHemisphere);
        break;
    case MARKER_LIGHTS_GROUND:
        // One directional light; the hemisphere light stays as the last marker left it.
        m_pContext->SetDirectionalLights(1, &kGroundLight);
        break;
    default:
        // Only the white ambient lights the head markers.
        m_pContext->SetDirectionalLights(0, kHeadLights);
        m_pContext->SetHemisphereLights(0, &kMarkerHemisphere);
        break;
    }
    m_pContext->SetAmbient({1.0f, 1.0f, 1.0f, 1.0f});
}

void CGameMarkerDrawHost::DrawMarker(int32_t instance, const S_MATRIX44& matrix, int32_t lights, int16_t stateValue,
                                     int32_t cameraSlot)
{
    qel2::CDX9GraphicsDevice* device = Device();
    qel2::CScene* scene = g_GraphicsTask.GetScene();
    qel2::CCamera* camera = GetGameFieldHost().GetCamera(cameraSlot);
    if (!IsMarkerLoaded(instance) || !device || !scene || !camera || !m_pContext || !m_bQueueReady)
        return;
    S_MARKER_MODEL& marker = m_aModels[instance];
    // The pose: the level's node matrices from the shared buffer, the motion sampled at the
    // marker's own clock, which loops over the motion's length.
    S_RENDER_SCRATCH pose = {m_PoseBuffer.data(), 0, static_cast<uint32_t>(m_PoseBuffer.size())};
    if (!marker.body.PrepareFrame(0, pose))
        return;
    const float length = marker.motion.GetMotionLength();
    // The clock moves only when this marker is drawn, so a hidden one resumes where it stopped.
    // With a length of 2, a time of 2.25 wraps to 0.25; fmod also covers a step longer than the
    // whole motion, and the length test keeps zero out of the divisor.
    marker.fTime += g_afFrameDelta[0];
    if (length > 0.0f && marker.fTime >= length)
        marker.fTime = std::fmod(marker.fTime, length);
    qel2::CModelInstance* instanceOfPose = marker.body.GetPoseInstance();
    marker.body.BuildNodeMatrices();
    // The matrices are rebuilt from the sampled pose only when the motion could be applied;
    // otherwise those of the call above stay in use.
    if (instanceOfPose && marker.motion.ApplyMotion(instanceOfPose, marker.fTime))
        instanceOfPose->BuildNodeMatricesFromPose(instanceOfPose->GetPose());
    marker.body.PlaceWorld(matrix);

    if (!m_Queue.Begin(-1, -1))
        return;
    marker.body.PushToQueue(m_Queue, 0, 0, stateValue);
    m_Queue.End();
    LoadLights(lights);
    // Bound before the scene is begun, so that a missing shader can return without leaving an open
    // scene behind.
    if (!BindMarkerShader())
        return;
    const qel2::S_FOG fog = {};
    if (scene->Begin(*camera, &fog, m_pContext)) {
        m_pView->SetFog(fog);
        m_pView->SetDefaultContext(m_pContext);
        // Opaque parts go first, because the blended ones mix with what is already drawn behind
        // them.
        for (int range = 0; range < 2; ++range) {
            const bool alpha = range == 1;
            device->SetAlphaTestEnable(alpha);
            device->SetAlphaBlendEnable(0, alpha);
            if (alpha)
                device->SetAlphaFunc(kCmpGreater, kMarkerAlphaReference);
            const int32_t count = alpha ? m_Queue.AlphaDrawCount() : m_Queue.OpaqueDrawCount();
            if (count <= 0)
                continue;
            S_QUEUE_DRAW_STATE state = {};
            ResetPartDrawCache(&state.part);
            state.nPassKind = alpha ? 1 : 0;
            DrawQueueRange(*m_pView, count, alpha ? m_Queue.AlphaDrawFirst() : m_Queue.OpaqueDrawFirst(), &state);
        }
        m_pView->EndCurrentShader();
        scene->End();
        ++m_nDrawn;
    }
    // Reached even when the scene did not begin. The loop ends with alpha test and blending
    // switched on, and later passes must not inherit that.
    device->SetDefaultRenderStates();
}

bool CGameMarkerDrawHost::GetCameraEye(int32_t cameraSlot, S_VECTOR4& eye)
{
    const qel2::CCamera* camera = GetGameFieldHost().GetCamera(cameraSlot);
    if (!camera)
        return false;
    eye = camera->vEye;
    return true;
}

const S_TARGET* CGameMarkerDrawHost::GetTarget(int which)
{
    return GetActorWorld().GetTargetRecord(which);
}

CActor* CGameMarkerDrawHost::FindActor(int32_t id)
{
    return GetActorWorld().FindWorldActor(id);
}

// Fails for a missing or invisible model and leaves the point untouched, so no marker hangs over a
// hidden character.
bool CGameMarkerDrawHost::GetCharacterMarkerPoint(int32_t id, S_VECTOR4& point)
{
    CActorModel* model = g_ActorTask.FindActorModel(id);
    if (!model || !model->m_nVisible)
        return false;
    model->GetMarkerPoint(point);
    return true;
}

// Fails for an actor that is not an object or has no box. The corners may come in either order: y
// values of 10 and 250 give a height of 240 both ways. The cast only suits AsObjectActor's
// parameter; the result is held as const again.
bool CGameMarkerDrawHost::GetObjectBoxHeight(const CActor& actor, float& height)
{
    const CObjectActor* object = AsObjectActor(const_cast<CActor*>(&actor));
    float boxMin[3];
    float boxMax[3];
    if (!object || !object->GetShapeBox(boxMin, boxMax))
        return false;
    height = std::fabs(boxMax[1] - boxMin[1]);
    // A box that is not finite places no marker.
    return std::isfinite(height);
}

bool CGameMarkerDrawHost::GetPendingGroundPoint(S_VECTOR4& point)
{
    return GetActorWorld().GetPendingGroundPoint(point);
}

float CGameMarkerDrawHost::GetFrameDelta()
{
    return g_afFrameDelta[0];
}

namespace {

// The module with the host it draws through, made first and gone last.
struct S_MARKER_HOST_HOLDER {
    explicit S_MARKER_HOST_HOLDER(bool fixedFunction) : m_OwnHost(fixedFunction) {}
    CGameMarkerDrawHost m_OwnHost;
};

// The order of the bases matters: they are built as listed and destroyed in reverse. With the
// holder first, the module's constructor receives a finished host, and its destructor, which
// releases the markers through that host, still finds it alive.
class CHostedMarkerModule : private S_MARKER_HOST_HOLDER, public CGameMarkerRenderModule {
public:
    explicit CHostedMarkerModule(bool fixedFunction)
        : S_MARKER_HOST_HOLDER(fixedFunction), CGameMarkerRenderModule(m_OwnHost)
    {
    }
};

} // namespace

CRenderModule* CreateGameMarkerModule(bool fixedFunction)
{
    // Only built: the scene render task runs Init once the engine is there.
    return new (std::nothrow) CHostedMarkerModule(fixedFunction);
}
