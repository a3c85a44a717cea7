// The drawing of the effect lists: the effect shaders made with the effect render module, and
// the per-frame drawing of the primitive types 1 to 6.
#include "Client/Visual/Effects/EffectList.h"

#include <d3d9.h>

#include "Client/3D_Engine/Scene/Camera.h"
#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/Render/Shaders/BuiltinPrograms.h"

namespace {

constexpr DWORD kShaderModel2 = 0x0200;

} // namespace

bool CEffectList::CreateEffectShaders(qel2::CDX9GraphicsDevice* device)
{
    ResetEffectLists();
    if (!m_Primitives.LoadEffectTextures())
        return false;
    IDirect3DDevice9* d3d = device ? device->GetD3DDevice() : nullptr;
    D3DCAPS9 caps = {};
    if (!d3d || FAILED(d3d->GetDeviceCaps(&caps)))
        return true;
    // A second start-up lets the first one's programs and kinds go first.
    ReleasePrograms();
    if ((caps.VertexShaderVersion & 0xFFFF) < kShaderModel2 || (caps.PixelShaderVersion & 0xFFFF) < kShaderModel2)
        return true; // the effect lists are then never drawn
    bool ok = CreateBuiltinPrograms(device);
    for (int kind = 0; ok && kind < kEffectPrimitiveKindCount; ++kind)
        ok = m_Primitives.InitKind(kind, device);
    if (!ok) {
        // Nothing half-made is kept: the kinds and programs made so far go again.
        m_nShadersMade = 1;
        ReleasePrograms();
        return false;
    }
    m_nShadersMade = 1;
    return true;
}

void CEffectList::ReleasePrograms()
{
    if (!m_nShadersMade)
        return;
    for (int kind = 0; kind < kEffectPrimitiveKindCount; ++kind)
        m_Primitives.ShutdownKind(kind);
    ReleaseBuiltinPrograms();
    m_nShadersMade = 0;
}

void CEffectList::ReleaseEffectShaders()
{
    ReleasePrograms();
    m_Primitives.ReleaseEffectTextures();
}

void CEffectList::DrawEffectLists(qel2::CDX9GraphicsDevice* device, const qel2::S_CAMERA& camera)
{
    if (!m_nShadersMade || !device)
        return;
    device->SetDefaultRenderStates();
    device->SetZWriteEnable(false);
    m_Primitives.ForgetBlendMode();
    for (int type = 1; type < kEffectObjTypeCount; ++type) {
        S_EFFECT_OBJ* record = m_apActive[type];
        if (!record)
            continue;
        const int kind = type - 1;
        m_Primitives.Begin(kind, device, camera);
        for (; record; record = record->pNext)
            m_Primitives.Draw(kind, device, record);
        m_Primitives.End(kind, device);
    }
    device->SetDefaultRenderStates();
}
