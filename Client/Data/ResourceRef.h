#pragma once
// A holder's reference to a cached engine object: the cache that owns it, its key and the
// object. Releasing the last reference a holder had lets the owner drop the object at once
// when only the cache would be left holding it.
#include <cstdint>

namespace qel2 {
class CResource;
}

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
