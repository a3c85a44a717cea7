/*
 * Fetches typed data blocks from the global caches by group base plus number, with a fix-up run on
 * each block as it is loaded. Most kinds need only that fix-up; object lists also get placed
 * objects, one build call per record, while a map is current. Those objects hang on the blob's
 * pAttached, where GetOdfPlacedObject reads them and OnReleaseOdf takes them back. The map numbers
 * must therefore be set before an object list is loaded, or that load leaves it without objects.
 */
#include "Client/Data/Resources/TypedResources.h"

#include "Client/Base/ServiceSlot.h"

S_CURRENT_MAP_NUMBERS g_CurrentMapNumbers = {};

namespace {

// Until the game set-up installs the map-object code no object is built and there is nothing to
// release.
class CNoPlacedObjects : public IPlacedObjectBuilder {
public:
    void* BuildPlacedObject(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, const float*) override
    {
        return nullptr;
    }
    void ReleasePlacedObject(std::uint32_t, void*) override {}
};

CNoPlacedObjects s_NoPlacedObjects;
// The fallback is defined first because objects in one source file are constructed in the order of
// their definitions.
CServiceSlot<IPlacedObjectBuilder> s_PlacedObjects(s_NoPlacedObjects);

// The placed objects built for one object list, by record.
struct S_ODF_OBJECTS {
    // Entry i belongs to record i and stays null when the builder returned nothing, so indices
    // never shift.
    std::vector<void*> objects;
};

std::uint8_t* GetBlob(CResourceCache& cache, std::uint32_t id, ResourceBlobLoadFn load, ResourceBlobReleaseFn release)
{
    S_RESOURCE_BLOB* blob = cache.Get(id, load, release);
    return blob ? blob->pBytes : nullptr;
}

} // namespace

// ---- load callbacks of the blocks that make nothing

bool OnLoadMot(S_RESOURCE_BLOB& blob) { return FixUpMotBlock(blob.pBytes, blob.nSize); }
bool OnLoadMpf(S_RESOURCE_BLOB& blob) { return FixUpMpfBlock(blob.pBytes, blob.nSize); }
bool OnLoadOlf(S_RESOURCE_BLOB& blob) { return FixUpOlfBlock(blob.pBytes, blob.nSize); }
bool OnLoadOpf(S_RESOURCE_BLOB& blob) { return FixUpOpfBlock(blob.pBytes, blob.nSize); }
bool OnLoadOgf(S_RESOURCE_BLOB& blob) { return FixUpOgfBlock(blob.pBytes, blob.nSize); }
bool OnLoadTcf(S_RESOURCE_BLOB& blob) { return FixUpTcfBlock(blob.pBytes, blob.nSize); }

// ---- ODF20001

IPlacedObjectBuilder* SetPlacedObjectBuilder(IPlacedObjectBuilder* builder)
{
    return s_PlacedObjects.Install(builder);
}

bool OnLoadOdf(S_RESOURCE_BLOB& blob)
{
    if (!FixUpOdfBlock(blob.pBytes, blob.nSize))
        return false;
    // Objects are built only while a map is current.
    std::uint8_t* table = GetOdfRecordTable(blob.pBytes);
    const std::uint32_t count = table ? BlockTableCount(table + 4) : 0;
    const bool mapCurrent = g_CurrentMapNumbers.nObjectModelSet != 0 && g_CurrentMapNumbers.nObjectPlacementSet != 0;
    // An empty list or a missing map still counts as a successful load, only with nothing
    // attached.
    if (!mapCurrent || count == 0)
        return true;
    auto* objects = new S_ODF_OBJECTS;
    objects->objects.assign(count, nullptr);
    blob.pAttached = objects;
    for (std::uint32_t i = 0; i < count; ++i) {
        // The count sits at byte 4 of the table and the records start at byte 8, so record 2
        // begins at 8 + 2 * kOdfRecordSize. Widening i keeps the product from wrapping at 32 bits.
        std::uint8_t* record = table + 8 + std::uint64_t(i) * kOdfRecordSize;
        float transform[16];
        // Copied out so that the builder gets 16 properly aligned floats, taken from bytes 52 to
        // 115 of the record.
        std::memcpy(transform, record + 52, sizeof(transform));
        objects->objects[i] = s_PlacedObjects.Get().BuildPlacedObject(
            ReadBlockWord(record), ReadBlockWord(record + 4), g_CurrentMapNumbers.nObjectPlacementSet,
            g_CurrentMapNumbers.nObjectModelSet, transform);
    }
    return true;
}

void OnReleaseOdf(S_RESOURCE_BLOB& blob)
{
    auto* objects = static_cast<S_ODF_OBJECTS*>(blob.pAttached);
    blob.pAttached = nullptr;
    std::uint8_t* table = GetOdfRecordTable(blob.pBytes);
    const std::uint32_t count = table ? BlockTableCount(table + 4) : 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint8_t* record = table + 8 + std::uint64_t(i) * kOdfRecordSize;
        void* object = objects && i < objects->objects.size() ? objects->objects[i] : nullptr;
        const std::uint32_t objectId = ReadBlockWord(record);
        // A nonzero id is released even when its object is null, so a builder must accept null
        // here. The id has to be read before the record is zeroed below.
        if (objectId != 0 || object)
            s_PlacedObjects.Get().ReleasePlacedObject(objectId, object);
        std::memset(record, 0, kOdfRecordSize);
    }
    delete objects;
}

void* GetOdfPlacedObject(std::uint32_t n, std::int32_t index)
{
    if (n == 0 || index < 0)
        return nullptr;
    // The callbacks must match those in GetOdfResource: either getter may be the one that loads
    // the block, and its objects have to be built and released the same way.
    S_RESOURCE_BLOB* blob = g_ObjectListCache.Get(kOdfGroup + n, OnLoadOdf, OnReleaseOdf);
    auto* objects = blob ? static_cast<S_ODF_OBJECTS*>(blob->pAttached) : nullptr;
    if (!objects || static_cast<std::size_t>(index) >= objects->objects.size())
        return nullptr;
    return objects->objects[static_cast<std::size_t>(index)];
}

// ---- getters

std::uint8_t* GetMotResource(std::uint32_t n) { return GetBlob(g_MapDataCache, kMotGroup + n, OnLoadMot, nullptr); }
std::uint8_t* GetTdfResource(std::uint32_t n)
{
    // Number 0 means no block for this kind, as it does for odf and tcf; the other getters pass 0
    // on to the cache.
    return n == 0 ? nullptr : GetBlob(g_MapDataCache, kTdfGroup + n, OnLoadTdf, OnReleaseTdf);
}
std::uint8_t* GetOdfResource(std::uint32_t n)
{
    return n == 0 ? nullptr : GetBlob(g_ObjectListCache, kOdfGroup + n, OnLoadOdf, OnReleaseOdf);
}
std::uint8_t* GetMpfResource(std::uint32_t n) { return GetBlob(g_PlacementCache, kMpfGroup + n, OnLoadMpf, nullptr); }
std::uint8_t* GetOlfResource(std::uint32_t n) { return GetBlob(g_MapDataCache, kOlfGroup + n, OnLoadOlf, nullptr); }
std::uint8_t* GetOpfResource(std::uint32_t n) { return GetBlob(g_PlacementCache, kOpfGroup + n, OnLoadOpf, nullptr); }
std::uint8_t* GetOgfResource(std::uint32_t n) { return GetBlob(g_PlacementCache, kOgfGroup + n, OnLoadOgf, nullptr); }
std::uint8_t* GetTcfResource(std::uint32_t n)
{
    return n == 0 ? nullptr : GetBlob(g_MapDataCache, kTcfGroup + n, OnLoadTcf, nullptr);
}
