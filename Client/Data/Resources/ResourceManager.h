#pragma once
// Client/Data/Resources/ holds the part of Data that stands on the engine: this manager, its
// engine-object factories and references, and the typed block caches with their device objects.
//
// The resource manager: engine objects (textures, models, motions, effect data, sound banks,
// raw byte blocks) kept by file id in typed slots. Each slot builds its objects through a
// registered factory and purges, on its own timer, every object that only the cache still
// holds. Objects are handed out as CResourceRef, at once (Acquire, read on the main thread) or
// in the background (AcquireAsync, read on the file loader's thread; a listener learns of it).
// Everything runs on the main thread except the factories' ReadStream.
#include "Client/Data/FileLoader.h"
#include "Client/Data/Resources/ResourceRef.h"

#include <cstdint>
#include <map>
#include <vector>

namespace qel2 {
class CResource;
}
class CRefBuffer;
class CResourceManager;
class CResourceRequestSet;
class CSizedInputStream;
class IFileDataManager;

// Builds one kind of engine object from a whole file.
class IResourceFactory {
public:
    virtual ~IResourceFactory() = default;
    // The object (count 1) from a buffer that holds the whole file, or null.
    virtual qel2::CResource* Create(CRefBuffer& buffer, int arg) = 0;
    // ReadStream, then Create; null when reading fails.
    virtual qel2::CResource* LoadFromStream(CSizedInputStream* stream, int arg);
    // Drops every reference of the object and destroys it; nothing for null.
    virtual void Release(qel2::CResource* object);
    // The whole stream into a new buffer in one read; a short read frees the buffer and fails.
    // Runs on the loader thread for background loads.
    virtual bool ReadStream(CSizedInputStream* stream, CRefBuffer& buffer);
};

// Listener codes of OnFailed.
enum EResourceFailure {
    RESOURCE_FAILED_NOT_READ = 2,
    RESOURCE_FAILED_NOT_BUILT = 3,
    RESOURCE_FAILED_NOT_QUEUED = 4,
};

// One type slot: file id -> object, one reference each, with the slot's factory and timer.
class CResourceTypeSlot final : public IResourceOwner {
public:
    static constexpr float kDefaultInterval = 2.0f;

    CResourceTypeSlot() = default;
    CResourceTypeSlot(const CResourceTypeSlot&) = delete;
    CResourceTypeSlot& operator=(const CResourceTypeSlot&) = delete;
    ~CResourceTypeSlot();

    void Register(CResourceManager* manager, int typeIndex, IResourceFactory* factory, float interval);

    // A hit adds one reference for ref.
    bool Find(std::uint32_t id, CResourceRef& ref);
    // A new id keeps the object (the map takes the factory's reference) and ref gets one more;
    // an id already present releases the object instead.
    void Insert(std::uint32_t id, qel2::CResource* object, CResourceRef& ref);
    void LoadAndInsert(std::uint32_t id, CSizedInputStream* stream, CResourceRef& ref, int arg);
    void CreateAndInsert(std::uint32_t id, CRefBuffer& buffer, CResourceRef& ref, int arg);
    bool ReadStream(CSizedInputStream* stream, CRefBuffer& buffer);
    // Releases every object held by nobody else.
    void Purge();
    // Releases every object.
    void Clear();
    void Remove(std::uint32_t id) override;
    // Elapsed time; a purge when it passes the interval.
    void Advance(float seconds);

    int GetTypeIndex() const { return m_nTypeIndex; }
    IResourceFactory* GetFactory() const { return m_pFactory; }
    float GetInterval() const { return m_fInterval; }
    std::size_t GetCount() const { return m_Objects.size(); }
    bool Holds(std::uint32_t id) const { return m_Objects.count(id) != 0; }

private:
    std::map<std::uint32_t, qel2::CResource*> m_Objects;
    int m_nTypeIndex = -1;
    CResourceManager* m_pManager = nullptr;
    IResourceFactory* m_pFactory = nullptr;
    float m_fInterval = kDefaultInterval;
    float m_fElapsed = 0.0f;
};

class CResourceLoad;

class CResourceManager {
public:
    CResourceManager() = default;
    CResourceManager(const CResourceManager&) = delete;
    CResourceManager& operator=(const CResourceManager&) = delete;
    ~CResourceManager();

    // n empty slots; false when memory is short.
    bool Init(IFileDataManager* files, int n);
    // Frees the slots (their objects first) and forgets every pending load.
    void Shutdown();
    void RegisterType(int index, IResourceFactory* factory, float interval);

    void Acquire(int type, std::uint32_t id, CResourceRef& ref, int arg);
    void AcquireAsync(int type, std::uint32_t id, CResourceRequestSet* listener, int arg);
    // The frame step's elapsed milliseconds / 1000.
    void UpdateTimers(float seconds);
    // One slot, or every slot for -1.
    void Purge(int type);
    void ClearAll();
    // Takes the listener out of every pending load of the type (each removal calls its Done).
    void CancelListener(int type, CResourceRequestSet* listener);

    CResourceTypeSlot* GetSlot(int type);
    int GetSlotCount() const { return static_cast<int>(m_Slots.size()); }
    IFileDataManager* GetFileDataManager() const { return m_pFiles; }
    int CountPendingLoads();

private:
    friend class CResourceLoad;
    friend class CResourceRequestSet;
    // Removes a listener from every pending load (any type for -1).
    void RemoveListener(int type, CResourceRequestSet* listener);

    IFileDataManager* m_pFiles = nullptr;
    std::vector<CResourceTypeSlot*> m_Slots;
    S_LINK_LIST m_Pending;
};

// Gathers one batch of background requests and completes when every one of them has ended.
class CResourceRequestSet {
public:
    enum EState { STATE_IDLE = 0, STATE_COLLECTING = 1, STATE_WAITING = 2, STATE_CANCELLED = 3, STATE_COMPLETING = 4 };

    CResourceRequestSet() = default;
    CResourceRequestSet(const CResourceRequestSet&) = delete;
    CResourceRequestSet& operator=(const CResourceRequestSet&) = delete;
    virtual ~CResourceRequestSet();

    // One request of the batch has ended, with or without its resource.
    virtual void Done(std::uint32_t id);
    // The resource of the reference is available (no reference is taken).
    virtual void Add(const CResourceRef& ref);
    virtual void OnFailed(std::uint32_t id, int code);
    virtual bool IsCancelled(std::uint32_t id);
    // The batch is complete.
    virtual void OnComplete() = 0;

    void Begin(CResourceManager* manager);
    void Request(int type, std::uint32_t id);
    void Close();
    // Stops listening: the set leaves every pending load and completes no more.
    void Cancel();

    int GetState() const { return m_nState; }
    int GetPendingCount() const { return m_nPending; }
    int GetFailureCount() const { return m_nFailures; }
    // The slot that holds an added id, or null.
    CResourceTypeSlot* FindAdded(std::uint32_t id) const;

private:
    void Reset();

    std::map<std::uint32_t, CResourceTypeSlot*> m_Added;
    CResourceManager* m_pManager = nullptr;
    std::int32_t m_nPending = 0;
    std::int32_t m_nFailures = 0;
    std::int32_t m_nState = STATE_IDLE;
};

// The program's one manager.
extern CResourceManager g_ResourceManager;
