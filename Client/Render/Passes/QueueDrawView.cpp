/*
 * Keeps what a queue needs while drawing: referenced shaders in slots, the begun shader, and a
 * cache of the item state last sent. The setters for colour, light mode and fog compare with that
 * cache, forward a change to the state manager and return whether they sent it. SetDefaultContext
 * lends the view's own light set to the manager, and the destructor takes it back.
 */
#include "Client/Render/Passes/QueueDrawView.h"

#include <cstring>

#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/3D_Engine/Scene/SceneContext.h"
#include "Client/3D_Engine/Shaders/Shader.h"
#include "Client/3D_Engine/Shaders/ShaderStateManager.h"

CQueueDrawView::CQueueDrawView(qel2::CDX9GraphicsDevice* device, qel2::CShaderStateManager* manager)
    : m_pDevice(device), m_pManager(manager)
{
    m_nDefaultCull = device ? device->GetStates().nCullMode : uint32_t(D3DCULL_NONE);
}

CQueueDrawView::~CQueueDrawView()
{
    EndCurrentShader();
    for (qel2::CShader*& shader : m_apShaders)
        qel2::ReleaseRef(shader);
    // The manager holds a pointer to this view's member, which is about to die. A set installed by
    // someone else since then is left in place.
    if (m_bLightsBound && m_pManager && m_pManager->GetLightSet() == &m_Lights)
        m_pManager->SetLightSet(m_pPreviousLights);
}

bool CQueueDrawView::SetShader(int32_t slot, qel2::CShader* shader)
{
    if (slot < 0 || slot >= kQueueViewSlots)
        return false;
    if (m_apShaders[slot] == shader)
        return true;
    // The current-shader pointer takes no reference of its own, so a begun shader is ended before
    // its slot releases it.
    if (m_apShaders[slot] && m_apShaders[slot] == m_pCurrentShader)
        EndCurrentShader();
    if (shader)
        shader->AddRef();
    qel2::ReleaseRef(m_apShaders[slot]);
    m_apShaders[slot] = shader;
    return true;
}

qel2::CShader* CQueueDrawView::GetShader(int32_t slot) const
{
    return slot >= 0 && slot < kQueueViewSlots ? m_apShaders[slot] : nullptr;
}

qel2::CShader* CQueueDrawView::ShaderFor(int32_t keyOffset, uint32_t key) const
{
    // Computed in 64 bits so that large keys do not wrap into a valid slot. Offset 3, key 4,
    // stride 2 and base 1 give slot 15.
    const int64_t slot = (int64_t(keyOffset) + int64_t(key)) * m_nStride + m_nBase;
    return slot >= 0 && slot < kQueueViewSlots ? m_apShaders[slot] : nullptr;
}

void CQueueDrawView::EndCurrentShader()
{
    if (m_pCurrentShader)
        m_pCurrentShader->End();
    m_pCurrentShader = nullptr;
}

void CQueueDrawView::SetDefaultContext(qel2::CSceneContext* context)
{
    m_pDefaultContext = context;
    m_pCurrentContext = context;
    if (!m_pManager)
        return;
    // Done on the first call only: later the manager may already point at m_Lights, and saving
    // that would lose the set to restore.
    if (!m_bLightsBound) {
        m_pPreviousLights = m_pManager->GetLightSet();
        if (m_pPreviousLights)
            m_Lights = *m_pPreviousLights;
        m_bLightsBound = true;
    }
    if (context)
        context->GetLightSet(&m_Lights);
    m_pManager->SetLightSet(&m_Lights);
}

bool CQueueDrawView::SetMaterialColour(const float colour[4])
{
    if (m_bColourSent && std::memcmp(m_afColour, colour, sizeof(m_afColour)) == 0)
        return false;
    std::memcpy(m_afColour, colour, sizeof(m_afColour));
    m_bColourSent = true;
    ++m_Sends.nColours;
    if (m_pManager)
        m_pManager->SetColourScale(m_afColour);
    return true;
}

bool CQueueDrawView::SetLightMode(int32_t mode)
{
    if (mode == m_nLightMode)
        return false;
    m_nLightMode = mode;
    ++m_Sends.nLightModes;
    if (m_pManager)
        m_pManager->SetMainLightKind(mode);
    return true;
}

bool CQueueDrawView::SetFogFlag(bool on)
{
    if (m_bFogSent && on == m_bFogFlag)
        return false;
    m_bFogFlag = on;
    m_bFogSent = true;
    ++m_Sends.nFogFlags;
    if (m_pManager) {
        m_pManager->SetFogAllowed(on);
        m_pManager->ApplyFog(m_bHaveFog ? &m_Fog : nullptr);
    }
    return true;
}

void CQueueDrawView::ResetItemState()
{
    m_bColourSent = false;
    m_bFogSent = false;
    // No sent flag is needed here: -1 differs from a real mode, so the next one is sent.
    m_nLightMode = -1;
}
