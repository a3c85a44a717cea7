/*
 * Builds engine objects from file buffers for the resource manager: textures through the graphics
 * device, raw bytes as CBufferResource objects. RegisterAll ties the nine factories to the
 * manager's slots. A null result from Create means that the slot caches nothing.
 */
#include "Client/Data/Resources/ResourceFactories.h"

#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/3D_Engine/Device/DX9System.h"
#include "Client/3D_Engine/Device/DX9Texture.h"

#include <new>

qel2::CResource* CTextureResourceFactory::Create(CRefBuffer& buffer, int arg)
{
    qel2::CDX9GraphicsDevice* device = qel2::CDX9GraphicsDevice::GetInstance();
    if (!device || buffer.IsEmpty())
        return nullptr;
    // A negative argument counts as 0, because the cast alone would turn -1 into 4294967295.
    const std::uint32_t levelDrop = arg > 0 ? static_cast<std::uint32_t>(arg) : 0;
    qel2::CDX9TexContext* context = device->LoadTextureFile(&buffer, levelDrop, kMaxSizeExponent);
    if (!context)
        return nullptr;
    for (std::uint32_t i = 0; i < context->GetTextureCount(); ++i)
        if (qel2::S_DX9_TEX_ENTRY* entry = context->GetEntry(i))
            entry->fMipLodBias = m_fLodBias;
    return context;
}

qel2::CResource* CBufferResourceFactory::Create(CRefBuffer& buffer, int)
{
    qel2::CDX9System* system = qel2::CDX9System::GetInstance();
    if (!system || buffer.IsEmpty() || buffer.GetSize() == 0)
        return nullptr;
    void* memory = system->GetMainHeap().AllocAligned(sizeof(CBufferResource), 16);
    if (!memory)
        return nullptr;
    // Placement new puts the object in the engine heap, so Destroy has to pair it with an explicit
    // destructor call and Free instead of delete.
    auto* object = new (memory) CBufferResource;
    object->m_Buffer.Assign(buffer);
    object->m_pFactory = this;
    object->SetRefCount(1);
    return object;
}

void CBufferResource::Destroy()
{
    m_Buffer.Release();
    this->~CBufferResource();
    if (qel2::CDX9System* system = qel2::CDX9System::GetInstance())
        system->GetMainHeap().Free(this);
}

void S_RESOURCE_FACTORIES::RegisterAll(CResourceManager& manager)
{
    // The slots must exist by now, since RegisterType ignores an index out of range. They keep
    // pointers to these factories, so this struct must outlive them.
    manager.RegisterType(0, &textures, 2.0f);
    manager.RegisterType(1, &models, 1.5f);
    manager.RegisterType(2, &motions, 7.0f);
    manager.RegisterType(3, &effects, 3.5f);
    manager.RegisterType(4, &soundHeaders, 5.0f);
    manager.RegisterType(5, &soundData, 5.0f);
    manager.RegisterType(6, &buffers6, 12.0f);
    manager.RegisterType(7, &buffers7, 3.0f);
    manager.RegisterType(8, &world, 4.2f);
}
