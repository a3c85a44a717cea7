/*
 * Owns the world's render modules and draws each frame with them. Modules are made and destroyed
 * by commands that the task sends to itself or receives as messages, and the user's option bytes
 * are turned into such commands or into settings of the post effects and shading. Draw runs the
 * modules in a fixed order: actor visibility, shadow map, sky, field and actors, water, effects,
 * then the post effects and the copy to the back buffer. Targets borrowed on the way, such as the
 * shadow map and the world's colour and depth, are given back before the frame ends.
 */
#include "Client/Render/Passes/SceneRenderTask.h"

#include <initializer_list>

#include "Client/3D_Engine/Scene/Camera.h"
#include "Client/3D_Engine/Device/DX9System.h"
#include "Client/Data/FieldScene.h"
#include "Client/Data/UserOptions.h"
#include "Client/Base/GameClock.h"
#include "Client/Render/Field/FieldRenderModule.h"
#include "Client/Render/GraphicsTask.h"
#include "Client/Render/Passes/RenderModules.h"
#include "Client/Render/Passes/WorldPostEffects.h"
#include "Client/Base/StartupSwitches.h"
#include "Client/Base/TaskMessage.h"

CSceneRenderTask g_SceneRenderTask;

namespace {

constexpr int kPostEffectOptionByte = 167; // 0 none, 1 bloom and star, 2 HDR
constexpr int kGlareOptionByte = 168;      // glare on/off
constexpr int kDetailOptionByte = 174;     // Option174: 0, 1, 2 give the detail mode 2, 0, 1
constexpr int kShadowOptionByte = 173;     // 0 none, 1 blobs, 2 and 3 shadow maps
constexpr int kScatteringOptionByte = 175; // scattering on/off

// Commands of the task (kind 3), by sub-id.
enum : int32_t {
    CMD_CREATE_FIELD = 0,
    CMD_CREATE_SKY = 1,
    CMD_CREATE_ACTORS = 2,
    CMD_CREATE_EFFECTS = 3,
    CMD_CREATE_OVERLAY = 4,
    CMD_CREATE_MARKERS = 5,
    CMD_SHADOW_MODE = 6,
    CMD_CREATE_WATER = 7,
    CMD_CREATE_WATER_STEP = 8,
    // A destroy id is the matching create id plus 10, with shadow mode 6 paired to 16. These ids
    // have no case in OnCommand and reach DestroyModule through its default branch.
    CMD_DESTROY_FIELD = 10,
    CMD_DESTROY_SKY = 11,
    CMD_DESTROY_ACTORS = 12,
    CMD_DESTROY_EFFECTS = 13,
    CMD_DESTROY_OVERLAY = 14,
    CMD_DESTROY_MARKERS = 15,
    CMD_DESTROY_SHADOW = 16,
    CMD_DESTROY_WATER = 17,
    CMD_DESTROY_WATER_STEP = 18,
    CMD_NEXT_CAMERA = 21,
    CMD_TOGGLE_OVERLAY = 22,
};

// The maximum outlives a reset: five frames counted, a reset and three more leave a count of 3 and
// a maximum of 5.
struct S_FRAME_COUNT {
    bool bCounting = false;
    uint32_t nCount = 0;
    uint32_t nMax = 0;
};
S_FRAME_COUNT s_Frames;
void (*s_pfnDrawFrameCounter)() = nullptr;

// Asked before a new module is initialised: device, scene and system must all exist.
bool HaveEngine()
{
    return g_GraphicsTask.GetDevice() && g_GraphicsTask.GetScene() && qel2::CDX9System::GetInstance();
}

// The weaker test used on teardown: a module's Release is called only while the system object is
// still there.
bool HaveSystem()
{
    return qel2::CDX9System::GetInstance() != nullptr;
}

} // namespace

void CountBenchmarkFrame()
{
    if (!s_Frames.bCounting)
        return;
    ++s_Frames.nCount;
    if (s_Frames.nCount > s_Frames.nMax)
        s_Frames.nMax = s_Frames.nCount;
}

void SetBenchmarkFrameCounting(bool on) { s_Frames.bCounting = on; }
bool IsBenchmarkFrameCounting() { return s_Frames.bCounting; }
void ResetBenchmarkFrameCount() { s_Frames.nCount = 0; }
uint32_t GetBenchmarkFrameCount() { return s_Frames.nCount; }
uint32_t GetBenchmarkFrameCountMax() { return s_Frames.nMax; }

void SetFrameCounterDrawer(void (*pfnDraw)()) { s_pfnDrawFrameCounter = pfnDraw; }

// Draws nothing until SetFrameCounterDrawer has supplied a function.
void DrawFrameCounter()
{
    if (s_pfnDrawFrameCounter)
        s_pfnDrawFrameCounter();
}

CSceneRenderTask::CSceneRenderTask() : CStateTask(kTaskSceneRender)
{
    SetPriority(1007);
}

CSceneRenderTask::~CSceneRenderTask()
{
    // Modules still here go without their Release: the engine may be gone already.
    delete m_pField;
    delete m_pSky;
    delete m_pActors;
    delete m_pEffects;
    delete m_pShadow;
    delete m_pWaterStep;
    delete m_pWater;
    delete m_pOverlay;
    delete m_pMarkers;
}

// Without a source set by SetModuleSource, the modules come from the factory.
IRenderModuleSource& CSceneRenderTask::Source() const
{
    return m_pSource ? *m_pSource : GetFactoryModuleSource();
}

void CSceneRenderTask::SetModuleSource(IRenderModuleSource* source)
{
    m_pSource = source;
}

// The command runs at once inside this call, not through a queue, so its effect on the module
// pointers is visible on return. For a data message the result is 1 whenever the command was
// handled; it does not tell whether a module was made, so look at the pointer for that.
int CSceneRenderTask::SendSelf(int32_t subId, int32_t p0)
{
    return HandleMessage(S_TASK_MESSAGE(kTaskSceneRender, TASK_KIND_DATA, subId, p0));
}

int CSceneRenderTask::HandleMessage(const S_TASK_MESSAGE& msg)
{
    if (msg.nKind == TASK_KIND_NONE)
        return OnInit();
    if (msg.nKind == TASK_KIND_DATA)
        return OnCommand(msg);
    return 1;
}

// The shadow option also builds the field and actor modules, through RebuildWorldRenderers. Sky
// and effects are not made here; they wait for their own commands. An option byte out of range for
// shadows or detail makes the start fail with 0.
int CSceneRenderTask::OnInit()
{
    if (!SendSelf(CMD_CREATE_OVERLAY) || !SendSelf(CMD_CREATE_MARKERS))
        return 0;
    if (!ApplyShadowOption() || !ApplyDetailOption() || !ApplyGlareOption() || !ApplyPostEffectOption())
        return 0;
    ApplyScatteringOption();
    SendSelf(CMD_CREATE_WATER);
    m_nTintOverlay = 0;
    return 1;
}

// Field, sky, actors and effects are not touched here; they last until their own destroy commands
// or the destructor.
void CSceneRenderTask::OnDestroy()
{
    for (int32_t subId : {CMD_DESTROY_OVERLAY, CMD_DESTROY_MARKERS, CMD_DESTROY_WATER, CMD_DESTROY_SHADOW,
                          CMD_DESTROY_WATER_STEP})
        SendSelf(subId);
}

// The member takes ownership of the new module, or the module is deleted when its type is wrong or
// unknown. When the source makes nothing, the old module stays in place. Without a running engine
// the module is still stored, but not initialised.
bool CSceneRenderTask::CreateModule(int32_t type)
{
    CRenderModule* made = Source().CreateModule(type);
    if (!made)
        return false;
    const bool engine = HaveEngine();
    switch (type) {
    case RENDER_MODULE_SKY:
        if (!Replace(made, m_pSky, CMD_DESTROY_SKY))
            return false;
        if (engine)
            m_pSky->Create();
        return true;
    case RENDER_MODULE_FIELD:
        if (!Replace(made, m_pField, CMD_DESTROY_FIELD))
            return false;
        // A module whose renderers cannot all be made stays: its missing parts draw nothing.
        if (engine)
            m_pField->Create();
        return true;
    case RENDER_MODULE_ACTOR:
        if (!Replace(made, m_pActors, CMD_DESTROY_ACTORS))
            return false;
        if (engine)
            m_pActors->Init();
        return true;
    case RENDER_MODULE_EFFECT:
        if (!Replace(made, m_pEffects, CMD_DESTROY_EFFECTS))
            return false;
        if (engine)
            m_pEffects->Init();
        return true;
    case RENDER_MODULE_MARKER:
        if (!Replace(made, m_pMarkers, CMD_DESTROY_MARKERS))
            return false;
        if (engine)
            m_pMarkers->Init();
        return true;
    default:
        delete made;
        return false;
    }
}

// Takes ownership of made in every case. The type is checked before the old module is destroyed,
// so a wrong one costs nothing but itself. Old and new exist side by side for a moment, which lets
// a shared counted resource pass from one to the other without dropping to zero users. The destroy
// command must be the one that clears this same member.
template <typename T> bool CSceneRenderTask::Replace(CRenderModule* made, T*& member, int32_t destroyCommand)
{
    T* typed = dynamic_cast<T*>(made);
    if (!typed) {
        delete made;
        return false;
    }
    if (member)
        SendSelf(destroyCommand);
    member = typed;
    return true;
}

// Here the old module goes before the new one is made, the reverse of Replace, so a failed
// creation leaves no shadow at all. A mode other than the map mode gives blobs. Asking for the
// current mode keeps the module with its state.
void CSceneRenderTask::SetShadowMode(int32_t mode)
{
    if (m_pShadow && m_pShadow->GetMode() == mode)
        return;
    SendSelf(CMD_DESTROY_SHADOW);
    CShadowModule* made = nullptr;
    if (mode == SHADOW_MODE_MAP) {
        CRenderModule* module = Source().CreateModule(RENDER_MODULE_SHADOW_MAP);
        made = dynamic_cast<CShadowModule*>(module);
        if (!made)
            delete module;
    } else {
        made = Source().CreateBlobShadow();
    }
    if (!made)
        return;
    m_pShadow = made;
    if (HaveEngine())
        m_pShadow->Init();
}

// Release runs while the engine can still take resources back; after that the object is deleted
// and its pointer cleared, which makes a repeated destroy harmless. Ids that match no module are
// ignored.
void CSceneRenderTask::DestroyModule(int32_t subId)
{
    const bool system = HaveSystem();
    switch (subId) {
    case CMD_DESTROY_FIELD:
        if (m_pField && system)
            m_pField->Release();
        delete m_pField;
        m_pField = nullptr;
        break;
    case CMD_DESTROY_SKY:
        delete m_pSky;
        m_pSky = nullptr;
        break;
    case CMD_DESTROY_ACTORS:
        if (m_pActors && system)
            m_pActors->Release();
        delete m_pActors;
        m_pActors = nullptr;
        break;
    case CMD_DESTROY_EFFECTS:
        if (m_pEffects && system)
            m_pEffects->Release();
        delete m_pEffects;
        m_pEffects = nullptr;
        break;
    case CMD_DESTROY_OVERLAY:
        delete m_pOverlay;
        m_pOverlay = nullptr;
        break;
    case CMD_DESTROY_MARKERS:
        if (m_pMarkers && system)
            m_pMarkers->Release();
        delete m_pMarkers;
        m_pMarkers = nullptr;
        break;
    case CMD_DESTROY_SHADOW:
        // The shadow module is the one case that also needs the scene for its Release.
        if (m_pShadow && system && g_GraphicsTask.GetScene())
            m_pShadow->Release();
        delete m_pShadow;
        m_pShadow = nullptr;
        break;
    case CMD_DESTROY_WATER:
        // The module gives back both of its targets as it goes.
        delete m_pWater;
        m_pWater = nullptr;
        break;
    case CMD_DESTROY_WATER_STEP:
        delete m_pWaterStep;
        m_pWaterStep = nullptr;
        break;
    default:
        break;
    }
}

int CSceneRenderTask::OnCommand(const S_TASK_MESSAGE& msg)
{
    switch (msg.nSubId) {
    case CMD_CREATE_FIELD: CreateModule(RENDER_MODULE_FIELD); break;
    case CMD_CREATE_SKY: CreateModule(RENDER_MODULE_SKY); break;
    case CMD_CREATE_ACTORS: CreateModule(RENDER_MODULE_ACTOR); break;
    case CMD_CREATE_EFFECTS: CreateModule(RENDER_MODULE_EFFECT); break;
    case CMD_CREATE_OVERLAY:
        if (CWorldOverlay* overlay = Source().CreateOverlay())
            Replace<CWorldOverlay>(overlay, m_pOverlay, CMD_DESTROY_OVERLAY);
        break;
    case CMD_CREATE_MARKERS: CreateModule(RENDER_MODULE_MARKER); break;
    case CMD_SHADOW_MODE: SetShadowMode(static_cast<int32_t>(msg.anParam[0])); break;
    case CMD_CREATE_WATER:
        // The new module is kept only when no water module exists yet.
        if (!m_bNoWater) {
            CRenderModule* made = Source().CreateModule(RENDER_MODULE_WATER);
            if (m_pWater)
                delete made;
            else if (made)
                Replace(made, m_pWater, CMD_DESTROY_WATER);
        }
        break;
    case CMD_CREATE_WATER_STEP: {
        CRenderModule* made = Source().CreateModule(RENDER_MODULE_WATER_STEP);
        // Setup depends on both earlier tests: a module of the wrong type has already been deleted
        // by Replace, and without a device the module is kept but not set up.
        if (made && Replace(made, m_pWaterStep, CMD_DESTROY_WATER_STEP) && g_GraphicsTask.GetDevice())
            m_pWaterStep->Setup();
        break;
    }
    // The slot runs from 0 to 6 and wraps: after 5 comes 6, after 6 comes 0.
    case CMD_NEXT_CAMERA: m_nCameraSlot = m_nCameraSlot + 1 > 6 ? 0 : m_nCameraSlot + 1; break;
    case CMD_TOGGLE_OVERLAY:
        if (m_pOverlay)
            m_pOverlay->SetVisible(!m_pOverlay->IsVisible());
        break;
    default:
        DestroyModule(msg.nSubId);
        break;
    }
    return 1;
}

// Going from value 2 to 3 keeps the shadow module, since the mode is the same, but the field and
// actor modules are still rebuilt and so can pick up the new quality. Value 0 with no shadow
// module skips the destroy and also goes on to the rebuild. A value above 3 changes nothing and
// returns 0.
int CSceneRenderTask::ApplyShadowOption()
{
    int result = 1;
    switch (g_UserOptions.OptionBytes[kShadowOptionByte]) {
    case 0:
        if (m_pShadow)
            result = SendSelf(CMD_DESTROY_SHADOW);
        break;
    case 1: result = SendSelf(CMD_SHADOW_MODE, SHADOW_MODE_BLOB); break;
    case 2:
    case 3:
        // Value 3 asks for the high-quality renderers, which the graphics task's caps report
        // from the same option byte.
        result = SendSelf(CMD_SHADOW_MODE, SHADOW_MODE_MAP);
        break;
    default: return 0;
    }
    if (!result)
        return 0;
    return RebuildWorldRenderers();
}

int CSceneRenderTask::RebuildWorldRenderers()
{
    if (!SendSelf(CMD_CREATE_FIELD))
        return 0;
    return SendSelf(CMD_CREATE_ACTORS);
}

// An unknown value leaves the current mode as it was and returns 0.
int CSceneRenderTask::ApplyDetailOption()
{
    switch (g_UserOptions.OptionBytes[kDetailOptionByte]) {
    case 0: m_nDetailMode = 2; return 1;
    case 1: m_nDetailMode = 0; return 1;
    case 2: m_nDetailMode = 1; return 1;
    default: return 0;
    }
}

bool CSceneRenderTask::GetGlare() const
{
    return g_WorldPostEffects.IsGlareEnabled();
}

int CSceneRenderTask::GetPostEffectMode() const
{
    return g_WorldPostEffects.GetPostEffectMode();
}

int CSceneRenderTask::ApplyGlareOption()
{
    g_WorldPostEffects.SetGlareEnabled(g_UserOptions.OptionBytes[kGlareOptionByte] != 0);
    return 1;
}

int CSceneRenderTask::ApplyPostEffectOption()
{
    const uint8_t option = g_UserOptions.OptionBytes[kPostEffectOptionByte];
    // The safe graphics mode keeps the post effects off.
    g_WorldPostEffects.SetPostEffectMode(option == 2 ? 2 : option == 1 ? 1 : 0);
    return 1;
}

int CSceneRenderTask::ApplyScatteringOption()
{
    // Only the value 1 turns scattering on, whereas the glare option accepts any value but 0.
    g_GraphicsTask.GetShading().nScattering = g_UserOptions.OptionBytes[kScatteringOptionByte] == 1;
    return 1;
}

// Refreshes the slot's camera with the aspect ratio of the viewport now set, so the caller must
// set the viewport first. A viewport of height 0 is skipped to avoid dividing by zero. The actor
// is drawn even when the camera could not be updated; a negative actor id or a missing actor
// module gives 0.
int CSceneRenderTask::DrawActorInSlot(int32_t actorId, int32_t cameraSlot)
{
    qel2::CDX9GraphicsDevice* device = g_GraphicsTask.GetDevice();
    qel2::CCamera* camera = cameraSlot >= 0 && cameraSlot <= 6 && m_pfnCamera ? m_pfnCamera(cameraSlot) : nullptr;
    if (camera && device && device->GetD3DDevice()) {
        D3DVIEWPORT9 viewport = {};
        if (SUCCEEDED(device->GetD3DDevice()->GetViewport(&viewport)) && viewport.Height != 0) {
            camera->SetAspect(static_cast<float>(viewport.Width) / static_cast<float>(viewport.Height));
            camera->Update(false, false);
        }
    }
    if (actorId >= 0 && m_pActors)
        return m_pActors->DrawActorInSlot(actorId, cameraSlot);
    return 0;
}

// The caller must have checked that water, sky, actors and field all exist. With quality 1 or more
// outside safe mode the reflection includes the actors, and quality 2 adds the refraction except
// on maps of kind 3. Otherwise a map of kind 3 gets one flat colour, and other maps get a
// reflection without actors.
void CSceneRenderTask::DrawWater()
{
    const int32_t s = m_nCameraSlot;
    const bool mapKind3 = GetFieldScene().GetMapKind() == 3;
    if (m_nWaterQuality > 0 && !IsSafeGraphicsMode()) {
        m_pWater->RenderReflection(s, m_pSky, m_pActors, m_pField);
        if (m_nWaterQuality >= 2 && !mapKind3)
            m_pWater->RenderRefraction(s, m_pSky, m_pActors, m_pField);
    } else if (mapKind3) {
        // The flat water shows the upper colour of the second hemisphere light.
        const S_HEMI_LIGHT& hemi = g_GraphicsTask.GetShading().HemiLight1;
        const float d[3] = {hemi.vDifference.x, hemi.vDifference.y, hemi.vDifference.z};
        const float u[3] = {hemi.vSum.x, hemi.vSum.y, hemi.vSum.z};
        uint32_t argb = 0xFF000000u;
        for (int i = 0; i < 3; ++i) {
            // The factor maps a sum of 2.0 to 255. With 0.25 and 0.75 the sum is 1.0, the value
            // 127.5, and the cast below cuts it to 127.
            float value = (d[i] + u[i]) * 127.5f;
            // Out of 0..255 the shifted value would spill into the neighbouring channel.
            value = value < 0.0f ? 0.0f : value > 255.0f ? 255.0f : value;
            // The shifts are 16, 8 and 0, so the x component lands in red, y in green and z in
            // blue, under the opaque alpha set above.
            argb |= static_cast<uint32_t>(value) << (16 - 8 * i);
        }
        m_pWater->FillFlatReflection(argb);
    } else {
        m_pWater->RenderReflection(s, m_pSky, nullptr, m_pField);
    }
}

// Blends one untextured rectangle over the whole presented area. The default render states are
// restored at the end because blending was switched on for it. When the 2D mode cannot begin, no
// state has been changed and the method simply returns.
void CSceneRenderTask::DrawTint()
{
    qel2::CDX9GraphicsDevice* device = g_GraphicsTask.GetDevice();
    if (!device->Begin2D())
        return;
    device->FlushBatch();
    device->SetTexContext(0, nullptr);
    device->SetAlphaBlendEnable(0, true);
    const qel2::S_DX9_PRESENT_DESC& present = g_GraphicsTask.GetPresentDesc();
    const qel2::S_DX9_RECTF rect = {0.0f, 0.0f, static_cast<float>(present.nWidth), static_cast<float>(present.nHeight)};
    const qel2::S_DX9_RECTF uv = {0.0f, 0.0f, 1.0f, 1.0f};
    device->DrawRect2D(rect, uv, qel2::CDX9GraphicsDevice::SwapRedBlue(0x29D8B240u), 0.0f);
    device->End2D();
    device->SetDefaultRenderStates();
}

// Brings the world picture to the back buffer and adds the overlay, in one of three ways: no
// separate colour target, a colour target alone, or colour with its own depth. It has to run after
// the post effects, which still work on the world target.
void CSceneRenderTask::FinishWorldTarget(int32_t cameraSlot)
{
    qel2::CDX9GraphicsDevice* device = g_GraphicsTask.GetDevice();
    CSurfaceCache& cache = g_GraphicsTask.GetSurfaceCache();
    CResourceRef& colour = g_WorldPostEffects.GetWorldColourTarget();
    CResourceRef& depth = g_WorldPostEffects.GetWorldDepthTarget();
    qel2::CDX9Surface* world = colour.As<qel2::CDX9Surface>();
    qel2::CDX9Surface* back = device->GetBackBufferSurface(0);
    if (!world) {
        // The world was drawn into the back buffer, or the HDR chain wrote it there.
        if (m_pOverlay)
            m_pOverlay->Draw(cameraSlot);
    } else if (depth.IsEmpty()) {
        const bool copied = back && CopySurface(device, world->GetSurface(), back->GetSurface());
        device->SetZEnable(true);
        // The overlay goes straight onto the back buffer here, so it is drawn only when the world
        // picture has arrived there.
        if (copied && m_pOverlay)
            m_pOverlay->Draw(cameraSlot);
    } else {
        // A multisampled world keeps its own depth: the overlay joins it before the copy resolves it.
        qel2::CDX9Surface* colours[1] = {world};
        if (device->BeginTarget(colours, depth.As<qel2::CDX9Surface>(), 1, true, 0, 0, 1.0f, 0)) {
            if (m_pOverlay)
                m_pOverlay->Draw(cameraSlot);
            device->PopTargets();
        }
        if (back)
            CopySurface(device, world->GetSurface(), back->GetSurface());
        device->SetZEnable(true);
    }
    // Both loans end here whichever branch ran, so the next frame can borrow the same surfaces
    // again. An empty reference matches no cache entry.
    cache.Release(depth);
    cache.Release(colour);
}

// Returns before anything is borrowed or drawn unless the engine is up and the current slot has a
// camera. The later steps rely on this and use the device and the camera unchecked.
void CSceneRenderTask::Draw()
{
    qel2::CDX9GraphicsDevice* device = g_GraphicsTask.GetDevice();
    if (!device || !device->GetD3DDevice() || !g_GraphicsTask.GetScene() || !qel2::CDX9System::GetInstance())
        return;
    const int32_t s = m_nCameraSlot;
    if (s < 0 || s > 6 || !m_pfnCamera || !m_pfnCamera(s))
        return;
    // Read once, so every pass of this frame agrees on whether the field is shown.
    const bool fieldVisible = GetFieldScene().IsVisible();
    const bool environmentVisible = g_GraphicsTask.IsEnvironmentVisible();
    const float seconds = g_afFrameDelta[0];
    auto fieldPass = [&](int32_t pass) {
        if (m_pField && fieldVisible)
            m_pField->Draw(pass, s, true, seconds);
    };
    // Actor passes do not depend on the field's visibility, so actors are drawn even when the
    // field is hidden.
    auto actorPass = [&](int32_t pass) {
        if (m_pActors)
            m_pActors->DrawPass(pass, s);
    };

    // Which actors are seen this frame.
    actorPass(0);
    // The shadow map of the casters.
    bool shadowMapDrawn = false;
    // CreateTarget stands last in the test, so a target is asked for only when the map will really
    // be drawn.
    if (m_pShadow && m_pShadow->GetMode() == SHADOW_MODE_MAP && m_pActors && m_pField && fieldVisible &&
        m_pShadow->CreateTarget()) {
        m_pShadow->Draw(s, m_pActors, m_pField);
        m_pShadow->FillEmptyTexels(s);
        device->GetSentStates().SetRenderState(D3DRS_SCISSORTESTENABLE, FALSE);
        shadowMapDrawn = true;
    }
    // The game's effect module sets the post effects up with its programs; a scene drawn without
    // one sets them up at its first world frame (no glare measurement then).
    if (!g_WorldPostEffects.IsInitialised())
        g_WorldPostEffects.InitPostEffects(device, 0, 0);
    g_WorldPostEffects.BeginWorldTarget(device);
    if (m_pSky && environmentVisible)
        m_pSky->Draw(s);
    fieldPass(6);
    if (m_pSky)
        m_pSky->DrawMoon(s);
    device->Clear(48, 0, 1.0f, 0);
    // The shadowed shader variants darken everything no shadow map covers and sample the map the
    // mapper holds, so they are chosen only in a frame that drew the map (in any other frame the
    // mapper's texture is an earlier frame's loan, gone once the target cache lets it go).
    const uint8_t shadows = g_UserOptions.OptionBytes[kShadowOptionByte];
    g_GraphicsTask.GetShaderTable().SelectShadowVariant(shadows != 0 && shadows != 1 && fieldVisible &&
                                                        shadowMapDrawn);
    // The terrain and the objects, then the actors' opaque parts.
    fieldPass(5);
    fieldPass(1);
    actorPass(1);
    actorPass(8);
    if (m_pMarkers)
        m_pMarkers->DrawMarkers(s);
    // The deferred decals and translucent objects, and the far scenery's depth.
    fieldPass(3);
    fieldPass(6);
    // DrawWater uses all four modules without checking them, so one missing module drops the
    // reflection and refraction. Field pass 7 is still called.
    const bool water = m_pField && m_pSky && m_pActors && m_pWater;
    if (water)
        DrawWater();
    // The water surfaces sample the targets just rendered.
    fieldPass(7);
    // The targets may go back only now: released before field pass 7, they could be lent to
    // another borrower while the water still samples them.
    if (water)
        m_pWater->ReleaseTargets();
    if (m_pShadow && m_pShadow->GetMode() == SHADOW_MODE_BLOB)
        m_pShadow->Draw(s, m_pActors, m_pField);
    if (m_pEffects)
        m_pEffects->Draw(s);
    actorPass(3);
    // The flag is 1 only while actor pass 4 runs, and must be cleared right after it so that no
    // other pass is taken for the transparent one.
    m_nDrawingTransparent = 1;
    actorPass(4);
    m_nDrawingTransparent = 0;
    // The glare looks for the sun with the camera of the slot the world was drawn from; another
    // slot's camera would measure it where that camera sees it.
    g_WorldPostEffects.DrawGlare(device, m_pSky, s, m_pfnCamera(s));
    g_WorldPostEffects.ApplyPostEffects(device);
    FinishWorldTarget(s);
    // The loan goes back in every frame, also one that hid the field after drawing the map.
    if (m_pShadow)
        m_pShadow->ReleaseTarget();
    // The tint comes after the world and the overlay have reached the back buffer, so it colours
    // both.
    if (m_nTintOverlay)
        DrawTint();
    // Frames that left early at the checks above are not counted.
    CountBenchmarkFrame();
}
