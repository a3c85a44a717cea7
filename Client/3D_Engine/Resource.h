#pragma once
// Reference-counted base of every engine object.
#include <cstdint>

namespace qel2 {

class CResource {
public:
    CResource() = default;
    CResource(const CResource&) = delete;
    CResource& operator=(const CResource&) = delete;

    // Runs only the destructor bodies; memory goes back through Destroy.
    virtual ~CResource() = default;
    // Releases what the object holds and returns its memory to the allocator that made it.
    virtual void Destroy() = 0;

    // Main-thread counting, without a lock.
    int32_t AddRef() { return ++m_nRefCount; }
    int32_t Release()
    {
        const int32_t n = --m_nRefCount;
        if (n == 0)
            Destroy();
        return n;
    }
    // Counting for objects other threads also hold: under the engine lock.
    int32_t AddRefLocked();
    int32_t ReleaseLocked();

    int32_t GetRefCount() const { return m_nRefCount; }
    void SetRefCount(int32_t n) { m_nRefCount = n; }

protected:
    int32_t m_nRefCount = 0;
};

// Releases a held reference and clears the holder.
template <class T> inline void ReleaseRef(T*& p)
{
    if (p) {
        T* q = p;
        p = nullptr;
        q->Release();
    }
}

} // namespace qel2
