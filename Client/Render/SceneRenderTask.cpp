/*
 * Runs the 3D part of a frame: Draw checks that device, scene, engine system and camera are there,
 * has the field module draw its passes, lays an optional tint over the picture and counts the
 * frame. Messages decide what there is to draw: one of kind none makes the marker module and reads
 * the detail option, while data messages make or delete modules and step the camera slot. The
 * modules belong to this task, in an array indexed by type. The field appears only after a command
 * has made its module and a slot with a camera is chosen.
 */
#include "Client/Render/SceneRenderTask.h"

#include "Client/3D_Engine/DX9System.h"
#include "Client/Data/FieldScene.h"
#include "Client/Data/UserOptions.h"
#include "Client/GameClock.h"
#include "Client/Render/FieldRenderModule.h"
#include "Client/Render/GraphicsTask.h"
#include "Client/Render/RenderModuleFactory.h"
#include "Client/TaskMessage.h"
#include "Shared/StandIn.h"

CSceneRenderTask g_SceneRenderTask;

namespace {

constexpr int kDetailOptionByte = 171; // other characters shown: 0 none, 1 near, 2 all
constexpr int kShadowOptionByte = 173; // 0 none, 1 blobs, 2 and 3 shadow maps

struct S_FRAME_COUNT {
    bool bCounting = false;
    int32_t nCount = 0;
    int32_t nMax = 0;
};
// A reset clears nCount but leaves nMax: after 300 frames, a reset and 250 more, the maximum is
// still 300.
S_FRAME_COUNT s_Frames;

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
void ResetBenchmarkFrameCount() { s_Frames.nCount = 0; }
int32_t GetBenchmarkFrameCount() { return s_Frames.nCount; }
int32_t GetBenchmarkFrameCountMax() { return s_Frames.nMax; }

CSceneRenderTask::CSceneRenderTask() : CStateTask(4, 7)
{
    SetPriority(1007);
}

int CSceneRenderTask::HandleMessage(const S_TASK_MESSAGE& msg)
{
    if (msg.nKind == TASK_KIND_NONE) {
        CALYXO_STAND_IN("scene render task: no overlay, shadow, glare, post-effect or water modules");
        CreateModule(RENDER_MODULE_MARKER);
        // An option byte above 2 answers 0 here; the marker module made just before is kept.
        if (!ApplyDetailOption())
            return 0;
        m_nTintOverlay = 0;
        return 1;
    }
    if (msg.nKind == TASK_KIND_DATA)
        return OnCommand(msg);
    return 1;
}

CSceneRenderTask::~CSceneRenderTask()
{
    for (CRenderModule*& module : m_apModules) {
        delete module;
        module = nullptr;
    }
}

bool CSceneRenderTask::CreateModule(int type)
{
    const S_RENDER_MODULE_FACTORY* row = FindModuleFactory(type);
    if (!row || !row->pfnCreate)
        return false;
    CRenderModule* module = row->pfnCreate();
    if (!module)
        return false;
    // The old module goes only once its successor exists, so a missing factory or a failed
    // creation leaves the current one working.
    DestroyModule(type);
    m_apModules[type] = module;
    return true;
}

void CSceneRenderTask::DestroyModule(int type)
{
    // Deleting an empty slot does nothing. Clearing it afterwards keeps the drawing code and the
    // destructor away from the deleted module.
    delete m_apModules[type];
    m_apModules[type] = nullptr;
}

int CSceneRenderTask::OnCommand(const S_TASK_MESSAGE& msg)
{
    // A delete command is its make command plus 10: 3 makes the effect module and 13 deletes it.
    // Making a type that already exists replaces it, and unknown numbers are ignored but still
    // answer 1.
    switch (msg.nSubId) {
    case 0: CreateModule(RENDER_MODULE_FIELD); break;
    case 1: CreateModule(RENDER_MODULE_SKY); break;
    case 2: CreateModule(RENDER_MODULE_ACTOR); break;
    case 3: CreateModule(RENDER_MODULE_EFFECT); break;
    case 5: CreateModule(RENDER_MODULE_MARKER); break;
    case 10: DestroyModule(RENDER_MODULE_FIELD); break;
    case 11: DestroyModule(RENDER_MODULE_SKY); break;
    case 12: DestroyModule(RENDER_MODULE_ACTOR); break;
    case 13: DestroyModule(RENDER_MODULE_EFFECT); break;
    case 15: DestroyModule(RENDER_MODULE_MARKER); break;
    // Wraps within 0..6: 5 goes to 6, and both 6 and the initial 7 go to 0. Whether the new slot
    // holds a camera is only asked in Draw.
    case 21: m_nCameraSlot = m_nCameraSlot + 1 > 6 ? 0 : m_nCameraSlot + 1; break;
    default: break;
    }
    return 1;
}

void CSceneRenderTask::DrawField()
{
    // The cast gives null for an empty slot as well as for a module of another class.
    auto* field = dynamic_cast<CFieldRenderModule*>(m_apModules[RENDER_MODULE_FIELD]);
    if (!field || !GetFieldScene().IsVisible())
        return;
    const float seconds = g_afFrameDelta[0];
    field->Draw(6, m_nCameraSlot, true, seconds);
    // The shadowed shader variants darken everything the shadow map does not cover, so they are
    // chosen only while a shadow map is drawn.
    const uint8_t shadows = g_UserOptions.OptionBytes[kShadowOptionByte];
    const bool shadowMap = m_apModules[RENDER_MODULE_SHADOW_MAP] != nullptr;
    g_GraphicsTask.GetShaderTable().SelectShadowVariant(shadows != 0 && shadows != 1 && shadowMap);
    // The terrain and the objects, the deferred decals and translucent objects, and the far
    // scenery's depth.
    for (int32_t pass : {5, 1, 3, 6})
        field->Draw(pass, m_nCameraSlot, true, seconds);
}

int CSceneRenderTask::ApplyDetailOption()
{
    // Option and mode are numbered differently: none, near and all (0, 1, 2) become modes 2, 0 and
    // 1. Any other value leaves the mode as it was.
    switch (g_UserOptions.OptionBytes[kDetailOptionByte]) {
    case 0: m_nDetailMode = 2; return 1;
    case 1: m_nDetailMode = 0; return 1;
    case 2: m_nDetailMode = 1; return 1;
    default: return 0;
    }
}

void CSceneRenderTask::Draw()
{
    qel2::CDX9GraphicsDevice* device = g_GraphicsTask.GetDevice();
    if (!device || !device->GetD3DDevice() || !g_GraphicsTask.GetScene() || !qel2::CDX9System::GetInstance())
        return;
    // The range test comes first, so the installed query is only asked about slots 0..6. A frame
    // turned away here or above is not counted.
    if (m_nCameraSlot < 0 || m_nCameraSlot > 6 || !m_pfnHasCamera || !m_pfnHasCamera(m_nCameraSlot))
        return;
    CALYXO_STAND_IN("render modules: no sky, actor, effect, shadow or water module draws its passes");
    DrawField();
    // When Begin2D fails the tint is skipped, but the frame still counts as drawn.
    if (m_nTintOverlay && device->Begin2D()) {
        device->FlushBatch();
        // Without a texture the rectangle takes its colour from the value passed to DrawRect2D
        // alone.
        device->SetTexContext(0, nullptr);
        device->SetAlphaBlendEnable(0, true);
        const qel2::S_DX9_PRESENT_DESC& present = g_GraphicsTask.GetPresentDesc();
        const qel2::S_DX9_RECTF rect = {0.0f, 0.0f, static_cast<float>(present.nWidth),
                                        static_cast<float>(present.nHeight)};
        const qel2::S_DX9_RECTF uv = {0.0f, 0.0f, 1.0f, 1.0f};
        device->DrawRect2D(rect, uv, qel2::CDX9GraphicsDevice::SwapRedBlue(0x29D8B240u), 0.0f);
        device->End2D();
        // The tint changed the texture and blending, so the default states are put back for
        // whatever draws next.
        device->SetDefaultRenderStates();
    }
    CountBenchmarkFrame();
}
