#pragma once
// Engine objects made on demand by a 32-bit key and shared: the cache holds one reference to
// each, every handle given out one more. Objects no handle holds any more are dropped at the
// next purge, so that one asked for again soon after is reused.
#include <cstdint>
#include <map>

#include "Client/Data/Resources/ResourceRef.h"

namespace qel2 {
class CResource;
class CScene;
} // namespace qel2

class CKeyedObjectCache : public IResourceOwner {
public:
    explicit CKeyedObjectCache(float purgeInterval) : m_fPurgeInterval(purgeInterval) {}
    virtual ~CKeyedObjectCache() = default;
    CKeyedObjectCache(const CKeyedObjectCache&) = delete;
    CKeyedObjectCache& operator=(const CKeyedObjectCache&) = delete;

    // Fills the handle {cache, key, object} with one more reference when the key is cached.
    bool Find(int32_t key, CResourceRef& handle);
    // Find, or make the object by Create(key); false for key 0 (the handle left as it was) or
    // when nothing could be made (the handle is then emptied, its reference let go).
    bool Acquire(int32_t key, CResourceRef& handle);
    // A handle lets its reference go: above one reference the count drops and the new count is
    // returned; else the entry goes and its object is released. 0 for key 0 or an absent key.
    int ReleaseKey(int32_t key);
    // Advances the purge clock; when it reaches the interval the objects only the cache holds
    // are dropped.
    void Age(float dt);
    // Drops every object whatever its count (shut-down).
    void Clear();
    std::size_t GetCount() const { return m_Objects.size(); }

    void Remove(std::uint32_t id) override { ReleaseKey(static_cast<int32_t>(id)); }

protected:
    virtual qel2::CResource* Create(int32_t key) = 0;

private:
    float m_fPurgeInterval;
    float m_fElapsed = 0.0f;
    std::map<int32_t, qel2::CResource*> m_Objects;
};

// Scene contexts by light key: an ambient-only context for kind 9, else two directional lights,
// one hemisphere light and the ambient colour. Purged once a second (60 frame units).
class CSceneContextCache : public CKeyedObjectCache {
public:
    CSceneContextCache() : CKeyedObjectCache(60.0f) {}
    void SetScene(qel2::CScene* scene) { m_pScene = scene; }
    // The light counts of a context for a light key.
    static uint32_t CapacityForKey(int32_t key);

protected:
    qel2::CResource* Create(int32_t key) override;

private:
    qel2::CScene* m_pScene = nullptr;
};
