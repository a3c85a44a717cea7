#pragma once
// Private helpers shared by the aspect files of CDX9GraphicsDevice.
#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"

#include <new>

namespace qel2 {

// Every wrapper comes from the device pool, zeroed, with `extra` bytes after the object.
template <class T> T* CDX9GraphicsDevice::PoolNew(uint32_t extra)
{
    const uint32_t size = static_cast<uint32_t>((sizeof(T) + 15) & ~static_cast<size_t>(15)) + extra;
    void* mem = m_Pool.AllocZeroed(size);
    if (!mem)
        return nullptr;
    return new (mem) T();
}

template <class T> void CDX9GraphicsDevice::PoolDelete(T* object)
{
    if (!object)
        return;
    object->~T();
    m_Pool.Free(object);
}

template <class T> void CDX9GraphicsDevice::UnlinkFromList(T*& head, T* item)
{
    for (T** pp = &head; *pp; pp = &(*pp)->m_pNext) {
        if (*pp == item) {
            *pp = item->m_pNext;
            return;
        }
    }
}

template <class T> inline void SafeReleaseCom(T*& p)
{
    if (p) {
        p->Release();
        p = nullptr;
    }
}

inline uint32_t PoolObjectSize(size_t size)
{
    return static_cast<uint32_t>((size + 15) & ~static_cast<size_t>(15));
}

} // namespace qel2
