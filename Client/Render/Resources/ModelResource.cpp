/*
 * Turns the bytes of model and motion files into engine objects through the graphics task's scene.
 * Both builders take the same path: check scene and data, open a memory stream over the whole
 * buffer, and let the scene parse it.
 */
#include "Client/Render/Resources/ModelResource.h"

#include "Client/Data/Files/ByteArrayInputStream.h"
#include "Client/3D_Engine/Scene/ModelData.h"
#include "Client/3D_Engine/Scene/MotionData.h"
#include "Client/3D_Engine/Scene/Scene.h"
#include "Client/Data/Files/RefBuffer.h"
#include "Client/Render/GraphicsTask.h"

namespace {
constexpr int32_t kModelLoadOption = 1;
} // namespace

// Model data always loads with its vertex and index data in device buffers (option 1), whatever
// argument the request carried.
qel2::CResource* BuildModelResource(CRefBuffer& buffer, int)
{
    qel2::CScene* scene = g_GraphicsTask.GetScene();
    if (!scene || !buffer.GetData())
        return nullptr;
    qel2::CByteArrayInputStream stream;
    if (!stream.Open(buffer.GetData(), 0, buffer.GetSize()))
        return nullptr;
    return scene->LoadModelData(&stream, kModelLoadOption);
}

// Unlike the model load, the motion load takes no option; the request's argument is ignored here
// too.
qel2::CResource* BuildMotionResource(CRefBuffer& buffer, int)
{
    qel2::CScene* scene = g_GraphicsTask.GetScene();
    if (!scene || !buffer.GetData())
        return nullptr;
    // The stream only lives for this call, so the scene has to finish reading before it returns.
    qel2::CByteArrayInputStream stream;
    if (!stream.Open(buffer.GetData(), 0, buffer.GetSize()))
        return nullptr;
    return scene->LoadMotionData(&stream);
}
