/*
 * Keeps raw data files in memory as byte blocks, using a map from id into a list whose end is the
 * most recently used blob. Get answers from the map or falls through to Load, which reads the
 * file, runs the load callback and reports the new blob to the subclass through OnAdded. Files
 * come from the manager set by SetBlobCacheFiles; until that is called, a miss yields null.
 */
#include "Client/Data/ResourceCache.h"

#include "Client/Data/Files/IFileDataManager.h"

#include <cstdlib>
#include <new>

// 0x3200000 is 52,428,800 bytes, or 50 MiB; the 50 of the next cache counts blobs instead.
CByteCountCache g_MapDataCache(0x3200000);
CEntryCountCache g_ObjectListCache(50);
CResourceCache g_PlacementCache;
CResourceCache g_TableCache;
CResourceCache g_CollisionCache;

CResourceCache::~CResourceCache()
{
    Clear();
}

S_RESOURCE_BLOB* CResourceCache::Get(std::uint32_t id, ResourceBlobLoadFn load, ResourceBlobReleaseFn release)
{
    // A hit ignores both callbacks passed in: the blob keeps the release callback of its first
    // load.
    auto it = m_Map.find(id);
    if (it != m_Map.end()) {
        // Splicing moves the node without invalidating iterators, so the map entry needs no
        // update.
        auto position = it->second;
        if (std::next(position) != m_List.end())
            m_List.splice(m_List.end(), m_List, position);
        return *position;
    }
    return Load(id, load, release);
}

S_RESOURCE_BLOB* CResourceCache::Load(std::uint32_t id, ResourceBlobLoadFn load, ResourceBlobReleaseFn release)
{
    if (!m_pFiles)
        return nullptr;
    CSizedInputStream* stream = m_pFiles->Open(id);
    if (!stream)
        return nullptr;
    const std::uint32_t size = stream->GetSize();
    auto* blob = new (std::nothrow) S_RESOURCE_BLOB{id, size, nullptr, release, nullptr};
    // An empty file still gets one byte, because malloc(0) may return null and would look like a
    // failure.
    if (blob)
        blob->pBytes = static_cast<std::uint8_t*>(std::malloc(size != 0 ? size : 1));
    if (!blob || !blob->pBytes || (size != 0 && stream->Read(blob->pBytes, 0, size) != size)) {
        // Nothing was fixed up yet, so no release callback runs on these bytes.
        if (blob)
            std::free(blob->pBytes);
        delete blob;
        m_pFiles->Close(stream);
        return nullptr;
    }
    m_pFiles->Close(stream);
    // A callback that refuses must undo its own work first, since only the bytes and the record
    // are freed here.
    if (load && !load(*blob)) {
        std::free(blob->pBytes);
        delete blob;
        return nullptr;
    }
    try {
        m_List.push_back(blob);
        m_Map[id] = std::prev(m_List.end());
    } catch (const std::bad_alloc&) {
        // The blob is at the back only if the list took it and the map then failed.
        if (!m_List.empty() && m_List.back() == blob)
            m_List.pop_back();
        if (blob->pRelease)
            blob->pRelease(*blob);
        std::free(blob->pBytes);
        delete blob;
        return nullptr;
    }
    OnAdded(*blob);
    return blob;
}

void CResourceCache::Clear()
{
    // Both containers are emptied before the first release callback runs, so no callback can find
    // a freed blob in the cache.
    m_Map.clear();
    std::list<S_RESOURCE_BLOB*> blobs;
    blobs.swap(m_List);
    for (S_RESOURCE_BLOB* blob : blobs) {
        if (blob->pRelease)
            blob->pRelease(*blob);
        std::free(blob->pBytes);
        delete blob;
    }
    // Clearing is not an eviction: the policies' counts start again with the next blob.
    m_nUsage = 0;
}

std::list<std::uint32_t> CResourceCache::GetOrder() const
{
    std::list<std::uint32_t> ids;
    for (const S_RESOURCE_BLOB* blob : m_List)
        ids.push_back(blob->nId);
    return ids;
}

void CByteCountCache::OnAdded(const S_RESOURCE_BLOB& blob)
{
    m_nUsage += static_cast<std::int32_t>(blob.nSize);
}

void CByteCountCache::OnRemoved(const S_RESOURCE_BLOB& blob)
{
    m_nUsage -= static_cast<std::int32_t>(blob.nSize);
}

void SetBlobCacheFiles(IFileDataManager* files)
{
    g_MapDataCache.SetFileDataManager(files);
    g_ObjectListCache.SetFileDataManager(files);
    g_PlacementCache.SetFileDataManager(files);
    g_TableCache.SetFileDataManager(files);
    g_CollisionCache.SetFileDataManager(files);
}

void ClearBlobCaches()
{
    g_MapDataCache.Clear();
    g_ObjectListCache.Clear();
    g_PlacementCache.Clear();
    g_TableCache.Clear();
    g_CollisionCache.Clear();
}
