/*
 * Wraps the bytes of an effect file in a memory stream and has the engine parse them into pool B
 * of the effect system.
 */
#include "Client/Render/Resources/EffectDataResource.h"

#include "Client/Data/Files/ByteArrayInputStream.h"
#include "Client/3D_Engine/Effect/EffectData.h"
#include "Client/3D_Engine/Effect/EffectSystem.h"
#include "Client/Data/Files/RefBuffer.h"
#include "Client/Render/GraphicsTask.h"

qel2::CResource* BuildEffectDataResource(CRefBuffer& buffer, int)
{
    qel2::CEffectSystem* system = g_GraphicsTask.GetEffectSystem();
    if (!system || !buffer.GetData())
        return nullptr;
    // The stream ends with this call, so loaded data must not keep a pointer to it.
    qel2::CByteArrayInputStream stream;
    if (!stream.Open(buffer.GetData(), 0, buffer.GetSize()))
        return nullptr;
    return qel2::LoadEffectData(&stream, &system->GetPoolB());
}
