#pragma once
// The constant handles of one created shader program: the program (held) and, per position, the
// handle of one parameter-block row in the program's constant table (null when the program does
// not declare that row).
#include <d3dx9shader.h>

#include <cstdint>

namespace qel2 {

class CDX9ShaderConstTable;
class IMemoryAllocator;

class CShaderConstMap {
public:
    // One zeroed allocation with room for capacity handles; takes a reference on the program.
    // Null when the allocator has no room.
    static CShaderConstMap* Create(uint32_t capacity, CDX9ShaderConstTable* program, IMemoryAllocator* allocator);
    // Releases the program and returns the memory to the allocator that made the map.
    void Destroy(IMemoryAllocator* allocator);

    CDX9ShaderConstTable* GetProgram() const { return m_pProgram; }
    uint32_t GetCapacity() const { return m_nCapacity; }
    // Handle at a position; null at or past the capacity.
    D3DXHANDLE GetHandle(uint32_t position) const { return position < m_nCapacity ? Handles()[position] : nullptr; }
    // False at or past the capacity.
    bool SetHandle(uint32_t position, D3DXHANDLE handle)
    {
        if (position >= m_nCapacity)
            return false;
        Handles()[position] = handle;
        return true;
    }

private:
    CShaderConstMap() = default;
    D3DXHANDLE* Handles() const
    {
        return reinterpret_cast<D3DXHANDLE*>(const_cast<uint8_t*>(reinterpret_cast<const uint8_t*>(this)) +
                                             sizeof(CShaderConstMap));
    }
    CDX9ShaderConstTable* m_pProgram = nullptr;
    uint32_t m_nCapacity = 0;
    uint32_t m_nPad = 0;
};

} // namespace qel2
