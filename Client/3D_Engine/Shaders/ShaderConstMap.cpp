/*
 * Creates and destroys the handle map as a single allocation, with the handle array directly
 * behind the object, holding a program reference for the map's lifetime.
 */
#include "Client/3D_Engine/Shaders/ShaderConstMap.h"

#include "Client/3D_Engine/Shaders/DX9Shader.h"
#include "Client/3D_Engine/MemoryAllocator.h"

#include <new>

namespace qel2 {

CShaderConstMap* CShaderConstMap::Create(uint32_t capacity, CDX9ShaderConstTable* program, IMemoryAllocator* allocator)
{
    if (!allocator || capacity > 0x10000u)
        return nullptr;
    // The capacity limit of 0x10000 keeps this sum far below 32 bits, so the cast loses nothing.
    const uint64_t bytes = sizeof(CShaderConstMap) + uint64_t(capacity) * sizeof(D3DXHANDLE);
    void* memory = allocator->AllocZeroed(static_cast<uint32_t>(bytes));
    if (!memory)
        return nullptr;
    CShaderConstMap* map = new (memory) CShaderConstMap();
    map->m_nCapacity = capacity;
    map->m_pProgram = program;
    if (program)
        program->AddRef();
    return map;
}

void CShaderConstMap::Destroy(IMemoryAllocator* allocator)
{
    ReleaseRef(m_pProgram);
    this->~CShaderConstMap();
    if (allocator)
        allocator->Free(this);
}

} // namespace qel2
