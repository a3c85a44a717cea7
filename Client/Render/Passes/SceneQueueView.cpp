/*
 * Holds what one drawing host needs to open the scene and draw queue ranges into it: a counted
 * scene context, a table of shader slots and a queue view built on demand. AcquireContext must
 * succeed before Begin, which loads the frame's lights into the context, opens the scene and hands
 * fog and context to the view. DrawRange then draws into that view, and End closes the last shader
 * and the scene. The slot table outlives the view, so a rebuilt view gets the same shaders.
 */
#include "Client/Render/Passes/SceneQueueView.h"

#include "Client/3D_Engine/Scene/Scene.h"
#include "Client/3D_Engine/Scene/SceneContext.h"
#include "Client/3D_Engine/Shaders/ShaderStateManager.h"
#include "Client/Render/Environment/LightPresets.h"
#include "Client/Render/Field/ModelPartDrawer.h"
#include "Client/Render/GraphicsTask.h"
#include "Client/Render/Passes/QueueDrawView.h"
#include "Client/Render/Passes/RenderQueue.h"

CSceneQueueView::CSceneQueueView(int32_t contextKey, int slotCount)
    : m_nContextKey(contextKey), m_Shaders(static_cast<size_t>(slotCount > 0 ? slotCount : 0), nullptr)
{
}

CSceneQueueView::~CSceneQueueView()
{
    ReleaseAll();
}

// A failed acquire is not counted, so it must not be paired with a ReleaseContext.
bool CSceneQueueView::AcquireContext()
{
    if (!m_Context.Get()) {
        if (!g_GraphicsTask.GetContextCache().Acquire(m_nContextKey, m_Context))
            return false;
    }
    ++m_nUsers;
    return true;
}

void CSceneQueueView::ReleaseContext()
{
    if (m_nUsers > 0 && --m_nUsers == 0)
        ReleaseAll();
}

// End comes first because it needs the view to close the current shader, and the view goes before
// the context it was given as its default. The user count is zeroed too, so releases that arrive
// later from former users do nothing.
void CSceneQueueView::ReleaseAll()
{
    m_nUsers = 0;
    End();
    m_pView.reset();
    for (qel2::CShader*& shader : m_Shaders)
        shader = nullptr;
    m_Context.Release();
}

// A pointer from an earlier call is dangling once the view has been rebuilt, so fetch it again
// rather than keep it across a device change.
CQueueDrawView* CSceneQueueView::GetView()
{
    qel2::CDX9GraphicsDevice* device = g_GraphicsTask.GetDevice();
    qel2::CShaderStateManager* manager = qel2::CShaderStateManager::GetInstance();
    if (!device || !manager)
        return nullptr;
    if (!m_pView || m_pView->GetDevice() != device || m_pView->GetStateManager() != manager) {
        m_pView = std::make_unique<CQueueDrawView>(device, manager);
        for (size_t i = 0; i < m_Shaders.size(); ++i)
            m_pView->SetShader(static_cast<int>(i), m_Shaders[i]);
    }
    return m_pView.get();
}

void CSceneQueueView::SetShader(int32_t slot, qel2::CShader* shader)
{
    if (slot < 0 || static_cast<size_t>(slot) >= m_Shaders.size())
        return;
    m_Shaders[static_cast<size_t>(slot)] = shader;
    if (m_pView)
        m_pView->SetShader(slot, shader);
}

qel2::CShader* CSceneQueueView::GetShader(int32_t slot) const
{
    return slot >= 0 && static_cast<size_t>(slot) < m_Shaders.size() ? m_Shaders[static_cast<size_t>(slot)] : nullptr;
}

// The view is fetched before the scene is opened, so a missing view cannot leave the scene open.
bool CSceneQueueView::Begin(const qel2::CCamera& camera)
{
    qel2::CSceneContext* context = m_Context.As<qel2::CSceneContext>();
    if (!context || m_bOpen || !g_GraphicsTask.GetScene())
        return false;
    CQueueDrawView* view = GetView();
    if (!view || !BeginWith(camera, *context))
        return false;
    view->SetFog(ShadingFog(g_GraphicsTask.GetShading()));
    view->SetDefaultContext(context);
    return true;
}

bool CSceneQueueView::BeginWith(const qel2::CCamera& camera, qel2::CSceneContext& context)
{
    qel2::CScene* scene = g_GraphicsTask.GetScene();
    if (!scene || m_bOpen)
        return false;
    // Models with a light set of their own replace these lights item by item; the context
    // carries the world's lights of this frame, and the scene the shading record's fog.
    const S_ENVIRONMENT_SHADING& shading = g_GraphicsTask.GetShading();
    LoadWorldLights(context, shading);
    const qel2::S_FOG fog = ShadingFog(shading);
    m_bOpen = scene->Begin(camera, &fog, &context);
    return m_bOpen;
}

// May be called when nothing is open. The shader a range left begun is ended before the scene
// closes.
void CSceneQueueView::End()
{
    if (!m_bOpen)
        return;
    if (m_pView)
        m_pView->EndCurrentShader();
    if (qel2::CScene* scene = g_GraphicsTask.GetScene())
        scene->End();
    m_bOpen = false;
}

// Unlike CRenderQueue::Draw, this sets no depth, alpha test or blend states; the caller has to set
// them first. The pass kind decides which of an item's no-cull flags counts.
void CSceneQueueView::DrawRange(CQueueDrawView* view, CRenderQueue& queue, bool alpha)
{
    const int32_t count = alpha ? queue.AlphaDrawCount() : queue.OpaqueDrawCount();
    if (!view || count <= 0)
        return;
    S_QUEUE_DRAW_STATE state = {};
    ResetPartDrawCache(&state.part);
    state.nPassKind = alpha ? 1 : 0;
    DrawQueueRange(*view, count, alpha ? queue.AlphaDrawFirst() : queue.OpaqueDrawFirst(), &state);
}
