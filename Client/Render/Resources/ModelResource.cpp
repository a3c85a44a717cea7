#include "Client/Render/Resources/ModelResource.h"

#include "Client/Data/Files/ByteArrayInputStream.h"
#include "Client/3D_Engine/Scene/ModelData.h"
#include "Client/3D_Engine/Scene/MotionData.h"
#include "Client/3D_Engine/Scene/Scene.h"
#include "Client/Data/Files/RefBuffer.h"
#include "Client/Render/GraphicsTask.h"

qel2::CResource* BuildModelResource(CRefBuffer& buffer, int arg)
{
    qel2::CScene* scene = g_GraphicsTask.GetScene();
    if (!scene || !buffer.GetData())
        return nullptr;
    qel2::CByteArrayInputStream stream;
    if (!stream.Open(buffer.GetData(), 0, buffer.GetSize()))
        return nullptr;
    return scene->LoadModelData(&stream, arg);
}

qel2::CResource* BuildMotionResource(CRefBuffer& buffer, int)
{
    qel2::CScene* scene = g_GraphicsTask.GetScene();
    if (!scene || !buffer.GetData())
        return nullptr;
    qel2::CByteArrayInputStream stream;
    if (!stream.Open(buffer.GetData(), 0, buffer.GetSize()))
        return nullptr;
    return scene->LoadMotionData(&stream);
}
