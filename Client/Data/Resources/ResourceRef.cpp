/*
 * Implements the counted handle to a cached engine object, plus helpers that fill one from a
 * manager slot and judge success by whether it then holds an object. Copying adds a count,
 * attaching takes over one already counted, and the release paths either pass the key to the owner
 * or drop the count directly. The motion helpers only borrow the object.
 */
#include "Client/Data/Resources/ResourceRef.h"

#include "Client/3D_Engine/Scene/ModelInstance.h"
#include "Client/3D_Engine/Scene/MotionData.h"
#include "Client/3D_Engine/Resource.h"
#include "Client/Data/Resources/ResourceManager.h"

void CResourceRef::Assign(const CResourceRef& other)
{
    // Without this check, Release would clear the source's own fields before they are copied.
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
    // The fields are copied out and cleared before any outside call, so a call that comes back to
    // this handle finds it empty.
    IResourceOwner* owner = m_pOwner;
    const std::uint32_t id = m_nId;
    qel2::CResource* object = m_pObject;
    m_pOwner = nullptr;
    m_nId = 0;
    m_pObject = nullptr;
    if (!object)
        return;
    if (owner && id != 0 && object->GetRefCount() < 2)
        owner->Remove(id);
    else
        object->Release();
}

// Unlike Release, this ignores the count: Remove is called even while others hold the object, so
// the owner must count off one reference there.
void CResourceRef::ReleaseToCache()
{
    IResourceOwner* owner = m_pOwner;
    const std::uint32_t id = m_nId;
    qel2::CResource* object = m_pObject;
    m_pOwner = nullptr;
    m_nId = 0;
    m_pObject = nullptr;
    if (!object)
        return;
    // A keyed cache's Remove is its ReleaseKey: the handle's reference is counted off there.
    if (owner && id != 0)
        owner->Remove(id);
    else
        object->Release();
}

void CResourceRef::StoreInto(qel2::CResource*& slot) const
{
    if (m_pObject)
        m_pObject->AddRef();
    // The slot is switched before the old object is released, so code run by that release sees the
    // new one. Storing the same object again takes a count of 2 to 3 and back.
    qel2::CResource* old = slot;
    slot = m_pObject;
    if (old)
        old->Release();
}

float CResourceRef::GetMotionLength() const
{
    // The cast in As is unchecked, so the handle must really hold a motion.
    return m_pObject ? As<qel2::CMotionData>()->GetDuration() : 0.0f;
}

bool CResourceRef::ApplyMotion(qel2::CModelInstance* target, float time) const
{
    if (!m_pObject || !target)
        return false;
    target->SampleMotion(0, As<qel2::CMotionData>(), time);
    return true;
}

bool CResourceRef::BlendMotion(qel2::CModelInstance* target, float time, float weight) const
{
    if (!m_pObject || !target)
        return false;
    target->BlendMotion(0, As<qel2::CMotionData>(), time, weight);
    return true;
}

namespace {
bool AcquireFromSlot(int type, std::uint32_t id, CResourceRef& ref, int flag)
{
    g_ResourceManager.Acquire(type, id, ref, flag);
    return !ref.IsEmpty();
}
} // namespace

bool AcquireResource0(std::uint32_t id, CResourceRef& ref, int flag)
{
    return AcquireFromSlot(0, id, ref, flag);
}
bool AcquireResource1(std::uint32_t id, CResourceRef& ref)
{
    return AcquireFromSlot(1, id, ref, 0);
}
bool AcquireResource2(std::uint32_t id, CResourceRef& ref)
{
    return AcquireFromSlot(2, id, ref, 0);
}
bool AcquireResource3(std::uint32_t id, CResourceRef& ref)
{
    return AcquireFromSlot(3, id, ref, 0);
}
bool AcquireResource4(std::uint32_t id, CResourceRef& ref)
{
    return AcquireFromSlot(4, id, ref, 0);
}
bool AcquireResource5(std::uint32_t id, CResourceRef& ref)
{
    return AcquireFromSlot(5, id, ref, 0);
}
bool AcquireResource8(std::uint32_t id, CResourceRef& ref)
{
    return AcquireFromSlot(8, id, ref, 0);
}
