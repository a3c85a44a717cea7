#pragma once
// A holder's reference to a cached engine object: the cache that owns it, its key and the
// object. Releasing the last reference a holder had lets the owner drop the object at once
// when only the cache would be left holding it.
#include <cstdint>

namespace qel2 {
class CResource;
class CModelInstance;
} // namespace qel2

// What a reference's owner offers: drop the object cached under a key.
class IResourceOwner {
public:
    virtual void Remove(std::uint32_t id) = 0;

protected:
    ~IResourceOwner() = default;
};

class CResourceRef {
public:
    CResourceRef() = default;
    CResourceRef(const CResourceRef& other) { Assign(other); }
    CResourceRef& operator=(const CResourceRef& other)
    {
        if (this != &other) {
            Release();
            Assign(other);
        }
        return *this;
    }
    ~CResourceRef() { Release(); }

    // Takes a new reference: the three fields are copied and the object counts one more.
    void Assign(const CResourceRef& other);
    // Fills an empty reference with an object whose count already includes this reference.
    void Attach(IResourceOwner* owner, std::uint32_t id, qel2::CResource* object);
    // With an owner and a key and the object held by fewer than two, the owner removes the
    // key (dropping the cache's own reference); otherwise the count drops by one (the object
    // goes at zero). The fields are cleared either way.
    void Release();
    // The release of a reference whose owner is a keyed object cache: the cache lets the key go
    // (ReleaseKey); without owner or key the count drops by one. The fields are cleared.
    void ReleaseToCache();
    // The names by which effect, render, sound and resource code lets a reference go.
    void Reset() { Release(); }
    void ResetToCache() { ReleaseToCache(); }
    // Puts the object, with one more reference, into an engine holder's slot, releasing what the
    // slot held.
    void StoreInto(qel2::CResource*& slot) const;
    bool IsSameObject(const CResourceRef& other) const { return m_pObject == other.m_pObject; }

    // For a motion: its length in seconds (0 without an object), and its sampling into a model
    // instance's pose on channel 0 at a time, plain or blended with a weight; false without an
    // object or a target.
    float GetMotionLength() const;
    bool ApplyMotion(qel2::CModelInstance* target, float time) const;
    bool BlendMotion(qel2::CModelInstance* target, float time, float weight) const;

    qel2::CResource* Get() const { return m_pObject; }
    template <class T> T* As() const { return static_cast<T*>(m_pObject); }
    std::uint32_t GetId() const { return m_nId; }
    IResourceOwner* GetOwner() const { return m_pOwner; }
    bool IsEmpty() const { return m_pObject == nullptr; }

private:
    IResourceOwner* m_pOwner = nullptr;
    std::uint32_t m_nId = 0;
    qel2::CResource* m_pObject = nullptr;
};

// A resource-manager acquire on type slot 0, 1, 2, 3, 4, 5 or 8 with a file id into the caller's
// reference; true when the reference then holds an object. Only slot 0 takes the flag (the
// texture level to drop).
bool AcquireResource0(std::uint32_t id, CResourceRef& ref, int flag);
bool AcquireResource1(std::uint32_t id, CResourceRef& ref);
bool AcquireResource2(std::uint32_t id, CResourceRef& ref);
bool AcquireResource3(std::uint32_t id, CResourceRef& ref);
bool AcquireResource4(std::uint32_t id, CResourceRef& ref);
bool AcquireResource5(std::uint32_t id, CResourceRef& ref);
bool AcquireResource8(std::uint32_t id, CResourceRef& ref);
