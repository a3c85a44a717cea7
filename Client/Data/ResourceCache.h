#pragma once
// Blob caches: raw data files kept as plain byte blocks by file id. An entry is read once,
// handed to a load callback that checks and fixes it up in place, and then kept (most recently
// used last) until the whole cache is cleared. Main thread only.
#include <cstdint>
#include <list>
#include <map>

class IFileDataManager;
struct S_RESOURCE_BLOB;

// Load callback: checks and fixes up a fresh block; false refuses it (it is then not cached
// and its release callback never runs).
using ResourceBlobLoadFn = bool (*)(S_RESOURCE_BLOB& blob);
// Release callback: undoes what the load callback made, before the bytes are freed.
using ResourceBlobReleaseFn = void (*)(S_RESOURCE_BLOB& blob);

struct S_RESOURCE_BLOB {
    std::uint32_t nId;
    std::uint32_t nSize;
    std::uint8_t* pBytes;
    ResourceBlobReleaseFn pRelease;   // may be null
    void* pAttached;                  // objects the load callback made for the block, or null
};

class CResourceCache {
public:
    CResourceCache() = default;
    CResourceCache(const CResourceCache&) = delete;
    CResourceCache& operator=(const CResourceCache&) = delete;
    virtual ~CResourceCache();

    // The cached blob, or the file read whole and fixed up by the load callback; null when the
    // file is missing, short or refused (the next call tries again).
    S_RESOURCE_BLOB* Get(std::uint32_t id, ResourceBlobLoadFn load, ResourceBlobReleaseFn release);
    // Runs every release callback and frees every blob.
    void Clear();

    void SetFileDataManager(IFileDataManager* files) { m_pFiles = files; }
    void SetLimit(std::int32_t limit) { m_nLimit = limit; }
    std::int32_t GetLimit() const { return m_nLimit; }
    std::int32_t GetUsage() const { return m_nUsage; }
    std::size_t GetCount() const { return m_Map.size(); }
    // The ids from least to most recently used.
    std::list<std::uint32_t> GetOrder() const;

    virtual bool IsOverLimit() const { return m_nUsage > m_nLimit; }

protected:
    virtual void OnAdded(const S_RESOURCE_BLOB&) {}
    virtual void OnRemoved(const S_RESOURCE_BLOB&) {}
    std::int32_t m_nLimit = 0;
    std::int32_t m_nUsage = 0;

private:
    S_RESOURCE_BLOB* Load(std::uint32_t id, ResourceBlobLoadFn load, ResourceBlobReleaseFn release);

    std::list<S_RESOURCE_BLOB*> m_List;
    std::map<std::uint32_t, std::list<S_RESOURCE_BLOB*>::iterator> m_Map;
    IFileDataManager* m_pFiles = nullptr;
};

// Counts the bytes of the cached blobs.
class CByteCountCache : public CResourceCache {
public:
    explicit CByteCountCache(std::int32_t limit) { m_nLimit = limit; }

protected:
    void OnAdded(const S_RESOURCE_BLOB& blob) override;
    void OnRemoved(const S_RESOURCE_BLOB& blob) override;
};

// Counts the cached blobs.
class CEntryCountCache : public CResourceCache {
public:
    explicit CEntryCountCache(std::int32_t limit) { m_nLimit = limit; }

protected:
    void OnAdded(const S_RESOURCE_BLOB&) override { ++m_nUsage; }
    void OnRemoved(const S_RESOURCE_BLOB&) override { --m_nUsage; }
};

// The program's caches: map data (groups 0x0201, 0x0202, 0x020A, 0x020F), object lists
// (0x0204), placements (0x0205, 0x020C, 0x020E), the tagged table cache and the collision cache.
extern CByteCountCache g_MapDataCache;
extern CEntryCountCache g_ObjectListCache;
extern CResourceCache g_PlacementCache;
extern CResourceCache g_TableCache;
extern CResourceCache g_CollisionCache;

// Points the five caches at the program's data files (null detaches them).
void SetBlobCacheFiles(IFileDataManager* files);
// Clears the five caches (shut-down).
void ClearBlobCaches();
