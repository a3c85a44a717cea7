/*
 * Forwards each request to the graphics task at the moment of the call, so no device or manager
 * pointer is kept here. A service slot starts on the static default object, and callers reach
 * whichever object is installed through it. The three acquire methods empty the caller's reference
 * before asking, so a reused reference does not carry an earlier resource into the new request.
 */
#include "Client/Visual/Field/PlacedObjectResources.h"

#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/3D_Engine/Device/DX9Texture.h"
#include "Client/Data/Resources/ResourceFactories.h"
#include "Client/Data/Resources/ResourceManager.h"
#include "Client/Data/Resources/TypedResources.h"
#include "Client/Render/GraphicsTask.h"
#include "Client/Base/ServiceSlot.h"

namespace {
IPlacedObjectResources s_GraphicsResources;
CServiceSlot<IPlacedObjectResources> s_Slot(s_GraphicsResources);
} // namespace

bool IPlacedObjectResources::AcquireModel(std::uint32_t id, CResourceRef& ref)
{
    ref.Release();
    g_GraphicsTask.GetResourceManager().Acquire(kResourceTypeModel, id, ref, 1);
    // The answer is read from ref itself: it was emptied above, so whatever it holds now came from
    // this call.
    return !ref.IsEmpty();
}

bool IPlacedObjectResources::AcquireTexture(std::uint32_t id, int level, CResourceRef& ref)
{
    ref.Release();
    g_GraphicsTask.GetResourceManager().Acquire(kResourceTypeTexture, id, ref, level);
    return !ref.IsEmpty();
}

qel2::CDX9TexContext* IPlacedObjectResources::CreateTextureSet(std::uint32_t count)
{
    qel2::CDX9GraphicsDevice* device = g_GraphicsTask.GetDevice();
    return device ? device->CreateTexContext(count, count, 0) : nullptr;
}

bool IPlacedObjectResources::AcquireRenderState(std::uint32_t flags, CResourceRef& ref)
{
    ref.Release();
    return g_GraphicsTask.GetContextCache().Acquire(static_cast<std::int32_t>(flags), ref);
}

int IPlacedObjectResources::GetTextureLevel() const
{
    return GetFieldTextureLevel();
}

IPlacedObjectResources& GetPlacedObjectResources()
{
    return s_Slot.Get();
}

IPlacedObjectResources* SetPlacedObjectResources(IPlacedObjectResources* pResources)
{
    return s_Slot.Install(pResources);
}
