// The graphics task's effect objects: made on its effect system and handed the system camera.
#include <cstdint>

#include "Client/3D_Engine/Device/DX9Texture.h"
#include "Client/3D_Engine/Effect/EffectData.h"
#include "Client/3D_Engine/Effect/EffectObject.h"
#include "Client/Render/GraphicsTask.h"

bool CGraphicsTask::CreateEffectObject(S_GRAPHICS_EFFECT_OBJECT& out, const CResourceRef& effectData,
                                       const CResourceRef& textureSet)
{
    qel2::ReleaseRef(out.pObject);
    if (!m_pEffectSystem || effectData.IsEmpty())
        return false;
    qel2::CEffectObject* object =
        qel2::CreateEffectObject(effectData.As<qel2::CEffectData>(), textureSet.As<qel2::CDX9TexContext>(),
                                 &m_pEffectSystem->GetPoolA(), m_pEffectSystem->GetParticlePool(), 0);
    if (!object)
        return false;
    // Elements that follow the camera read it from user slot 1.
    const uintptr_t camera = reinterpret_cast<uintptr_t>(&m_pEffectSystem->GetCamera());
    for (uint32_t i = 0; i < object->GetContainerCount(); ++i)
        object->GetContainer(i)->SetUserValue(1, camera);
    out.pObject = object;
    out.dataRef = effectData;
    out.textureRef = textureSet;
    return true;
}
