/*
 * Turns a loaded file buffer into a scene resource. Both builders wrap the buffer's bytes in a
 * stream on the stack and pass it to the graphics task's scene, which reads the model or motion
 * data.
 */
#include "Client/Render/ModelResource.h"

#include "Client/3D_Engine/ByteArrayInputStream.h"
#include "Client/3D_Engine/ModelData.h"
#include "Client/3D_Engine/MotionData.h"
#include "Client/3D_Engine/Scene.h"
#include "Client/Data/RefBuffer.h"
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

// The second argument is ignored, as the scene's motion reader takes only the stream; it keeps the
// signature equal to the model builder's.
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
