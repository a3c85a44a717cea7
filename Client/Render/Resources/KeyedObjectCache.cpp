/*
 * Shares reference-counted engine objects by key, with the map itself counted as one holder.
 * Acquire looks a key up and creates its object on a miss; a handle comes back through Remove to
 * ReleaseKey, which normally leaves the object cached with a count of one. Age later sweeps out
 * such objects, so it has to be called regularly for anything to be freed before Clear.
 */
#include "Client/Render/Resources/KeyedObjectCache.h"

#include "Client/3D_Engine/Resource.h"
#include "Client/3D_Engine/Scene/Scene.h"
#include "Client/3D_Engine/Scene/SceneContext.h"

bool CKeyedObjectCache::Find(int32_t key, CResourceRef& handle)
{
    auto it = m_Objects.find(key);
    if (it == m_Objects.end())
        return false;
    it->second->AddRef();
    handle.Attach(this, static_cast<std::uint32_t>(key), it->second);
    return true;
}

bool CKeyedObjectCache::Acquire(int32_t key, CResourceRef& handle)
{
    if (key == 0)
        return false;
    if (Find(key, handle))
        return true;
    qel2::CResource* object = Create(key);
    if (!object) {
        // A failure empties the handle, so that no object of another key stays in it.
        handle.Release();
        return false;
    }
    m_Objects[key] = object;
    // The reference from Create stays with the map; this second one belongs to the handle.
    object->AddRef();
    handle.Attach(this, static_cast<std::uint32_t>(key), object);
    return true;
}

int CKeyedObjectCache::ReleaseKey(int32_t key)
{
    if (key == 0)
        return 0;
    auto it = m_Objects.find(key);
    if (it == m_Objects.end())
        return 0;
    qel2::CResource* object = it->second;
    // With the cache and one handle the count is 2: it falls to 1, and the entry waits for Age.
    if (object->GetRefCount() > 1)
        return object->Release();
    m_Objects.erase(it);
    object->Release();
    return 0;
}

void CKeyedObjectCache::Age(float dt)
{
    m_fElapsed += dt;
    if (m_fElapsed < m_fPurgeInterval)
        return;
    m_fElapsed = 0.0f;
    for (auto it = m_Objects.begin(); it != m_Objects.end();) {
        if (it->second->GetRefCount() <= 1) {
            qel2::CResource* object = it->second;
            // The entry is erased first, which also yields the next valid iterator; the object is
            // released after the map has forgotten it.
            it = m_Objects.erase(it);
            object->Release();
        } else {
            ++it;
        }
    }
}

void CKeyedObjectCache::Clear()
{
    for (auto& entry : m_Objects) {
        qel2::CResource* object = entry.second;
        // Forcing the count to one makes a single Release the last, even with handles still out,
        // so those must not use their object afterwards.
        object->SetRefCount(1);
        object->Release();
    }
    m_Objects.clear();
}

uint32_t CSceneContextCache::CapacityForKey(int32_t key)
{
    // Only bits 10 to 13 decide: 0x2400 and 0x6400 both mask to 0x2400 and give 0x8000, while
    // 0x2800 gives 0x9002.
    return (static_cast<uint32_t>(key) & 0x3C00u) == 0x2400u ? 0x8000u : 0x9002u;
}

qel2::CResource* CSceneContextCache::Create(int32_t key)
{
    if (!m_pScene)
        return nullptr;
    return m_pScene->CreateContext(CapacityForKey(key));
}
