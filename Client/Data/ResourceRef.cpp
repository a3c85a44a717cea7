/*
 * Counts the holders of cached engine objects: Assign adds a count, Attach takes over one already
 * made, and Release gives one back.
 */
#include "Client/Data/ResourceRef.h"

#include "Client/3D_Engine/Resource.h"

void CResourceRef::Assign(const CResourceRef& other)
{
    if (this == &other)
        return;
    // A reference held before is let go, never overwritten.
    Release();
    m_pOwner = other.m_pOwner;
    m_nId = other.m_nId;
    m_pObject = other.m_pObject;
    if (m_pObject)
        m_pObject->AddRef();
}

void CResourceRef::Attach(IResourceOwner* owner, std::uint32_t id, qel2::CResource* object)
{
    Release();
    m_pOwner = owner;
    m_nId = id;
    m_pObject = object;
}

void CResourceRef::Release()
{
    IResourceOwner* owner = m_pOwner;
    const std::uint32_t id = m_nId;
    qel2::CResource* object = m_pObject;
    // The fields are cleared before calling out, so a nested Release finds this reference empty.
    m_pOwner = nullptr;
    m_nId = 0;
    m_pObject = nullptr;
    if (!object)
        return;
    // A slot's object with one holder has count 2; the plain branch leaves it at 1, still cached.
    if (owner && id != 0 && object->GetRefCount() < 2)
        owner->Remove(id);
    else
        object->Release();
}
