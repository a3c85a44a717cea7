/*
 * Shares engine objects by type and file id: each type slot holds one reference per object and
 * hands out more through CResourceRef. Acquire reads and builds an object at once; AcquireAsync
 * queues a CResourceLoad, and later requests for the same file join it as listeners. A
 * CResourceRequestSet groups such requests, expects one Done for each and runs OnComplete once it
 * is closed and none is left. Init must create the slots and RegisterType give them factories
 * before anything can be built. Purge collects objects that only the slot still holds, on the
 * slot's timer or on demand.
 */
#include "Client/Data/Resources/ResourceManager.h"

#include "Client/3D_Engine/Resource.h"
#include "Client/Data/Files/IFileDataManager.h"
#include "Client/Data/Files/RefBuffer.h"

#include <algorithm>
#include <new>

CResourceManager g_ResourceManager;

// ---- factory defaults

qel2::CResource* IResourceFactory::LoadFromStream(CSizedInputStream* stream, int arg)
{
    CRefBuffer buffer;
    if (!ReadStream(stream, buffer))
        return nullptr;
    return Create(buffer, arg);
}

void IResourceFactory::Release(qel2::CResource* object)
{
    if (!object)
        return;
    // Every reference goes: the holders let go before a slot releases what it holds.
    object->SetRefCount(1);
    object->Release();
}

// The factory owns how a whole file is read: only a short read fails. An empty stream reads as an empty
// buffer, not a failure, so each factory's Create decides what an empty file means.
bool IResourceFactory::ReadStream(CSizedInputStream* stream, CRefBuffer& buffer)
{
    if (!stream)
        return false;
    const std::uint32_t size = stream->GetSize();
    if (!buffer.Allocate(size))
        return false;
    if (size != 0 && stream->Read(buffer.GetData(), 0, size) != size) {
        buffer.Release();
        return false;
    }
    return true;
}

// ---- a pending background load

// The manager's pending list links loads through this record, which points back at its load.
struct S_RESOURCE_LOAD_LINK : S_LINK {
    CResourceLoad* pLoad = nullptr;
};

class CResourceLoad final : public IFileRequest {
public:
    S_RESOURCE_LOAD_LINK m_Link;

    CResourceLoad(CResourceManager* manager, CResourceTypeSlot* slot, std::uint32_t id, int arg)
        : m_pManager(manager), m_pSlot(slot), m_nId(id), m_nArg(arg)
    {
        m_Link.pLoad = this;
    }

    // The downcast holds because AcquireAsync appends nothing but the m_Link of a load to the
    // pending list.
    static CResourceLoad* FromLink(S_LINK* link) { return static_cast<S_RESOURCE_LOAD_LINK*>(link)->pLoad; }

    CResourceTypeSlot* GetSlot() const { return m_pSlot; }
    std::uint32_t GetId() const { return m_nId; }
    bool HasListener(CResourceRequestSet* listener) const
    {
        return std::find(m_Listeners.begin(), m_Listeners.end(), listener) != m_Listeners.end();
    }
    void AddListener(CResourceRequestSet* listener) { m_Listeners.push_back(listener); }
    // Takes the listener out; its Done for this load's id follows.
    void RemoveListener(CResourceRequestSet* listener)
    {
        auto it = std::find(m_Listeners.begin(), m_Listeners.end(), listener);
        if (it == m_Listeners.end())
            return;
        m_Listeners.erase(it);
        listener->Done(m_nId);
    }
    // The manager goes away before the loader has finished with this load.
    void Orphan()
    {
        DoneAll();
        // Without a manager, Finish skips the unlinking that Shutdown has already done; without a
        // slot, Read fails and OnLoaded does nothing.
        m_pManager = nullptr;
        m_pSlot = nullptr;
    }

    int Finish(std::uint32_t) override
    {
        // The load stays pending until here, so listeners may have joined after OnLoaded or
        // OnFailed emptied the list; they still get their Done.
        DoneAll();
        if (m_pManager)
            S_LINK_LIST::Unlink(&m_Link);
        // A queued load owns itself, so its pointer is dead once Finish has run.
        delete this;
        return 1;
    }

    bool Read(std::uint32_t, CSizedInputStream* stream, CRefBuffer& buffer) override
    {
        return m_pSlot && m_pSlot->ReadStream(stream, buffer);
    }

    void OnLoaded(std::uint32_t id, CRefBuffer& buffer) override
    {
        if (!m_pSlot)
            return;
        // A direct Acquire may have inserted the same id while the file was being read; that
        // object is then shared and the bytes just read go unused.
        CResourceRef ref;
        if (!m_pSlot->Find(id, ref))
            m_pSlot->CreateAndInsert(id, buffer, ref, m_nArg);
        // The list is swapped out because Done can run OnComplete, whose new requests may add
        // listeners to this same load.
        std::vector<CResourceRequestSet*> listeners;
        listeners.swap(m_Listeners);
        if (ref.IsEmpty()) {
            for (CResourceRequestSet* listener : listeners)
                listener->OnFailed(id, RESOURCE_FAILED_NOT_BUILT);
        } else {
            for (CResourceRequestSet* listener : listeners)
                if (!listener->IsCancelled(id))
                    listener->Add(ref);
        }
        // Done comes in a second pass, after the results are handed out. The local ref still holds
        // the object, so a Purge run from OnComplete cannot collect it.
        for (CResourceRequestSet* listener : listeners)
            listener->Done(id);
        ref.Release();
    }

    void OnFailed(std::uint32_t id, int) override
    {
        std::vector<CResourceRequestSet*> listeners;
        listeners.swap(m_Listeners);
        for (CResourceRequestSet* listener : listeners)
            if (!listener->IsCancelled(id))
                listener->OnFailed(id, RESOURCE_FAILED_NOT_READ);
        for (CResourceRequestSet* listener : listeners)
            listener->Done(id);
    }

    int IsAbandoned(std::uint32_t id) override
    {
        // After an erase the next listener has moved to index i, so i advances only past listeners
        // that stay.
        for (std::size_t i = 0; i < m_Listeners.size();) {
            CResourceRequestSet* listener = m_Listeners[i];
            if (listener->IsCancelled(id)) {
                m_Listeners.erase(m_Listeners.begin() + static_cast<std::ptrdiff_t>(i));
                listener->Done(id);
            } else {
                ++i;
            }
        }
        return m_Listeners.empty() ? 1 : 0;
    }

private:
    ~CResourceLoad() = default;

    void DoneAll()
    {
        std::vector<CResourceRequestSet*> listeners;
        listeners.swap(m_Listeners);
        for (CResourceRequestSet* listener : listeners)
            listener->Done(m_nId);
    }

    CResourceManager* m_pManager;
    std::vector<CResourceRequestSet*> m_Listeners;
    CResourceTypeSlot* m_pSlot;
    std::uint32_t m_nId;
    int m_nArg;
};

// ---- type slot

CResourceTypeSlot::~CResourceTypeSlot()
{
    Clear();
}

void CResourceTypeSlot::Register(CResourceManager* manager, int typeIndex, IResourceFactory* factory, float interval)
{
    m_pManager = manager;
    m_nTypeIndex = typeIndex;
    m_pFactory = factory;
    m_fInterval = interval;
    m_fElapsed = 0.0f;
}

bool CResourceTypeSlot::Find(std::uint32_t id, CResourceRef& ref)
{
    auto it = m_Objects.find(id);
    if (it == m_Objects.end() || !it->second)
        return false;
    // Attach adds no count itself, so it is raised here first. If ref already held this object,
    // the count goes from 2 to 3 and back to 2.
    it->second->AddRef();
    ref.Attach(this, id, it->second);
    return true;
}

void CResourceTypeSlot::Insert(std::uint32_t id, qel2::CResource* object, CResourceRef& ref)
{
    if (!object)
        return;
    // The first object under an id stays, since holders may point at it; the newcomer goes back to
    // the factory and ref is left unchanged.
    if (m_Objects.count(id) != 0) {
        if (m_pFactory)
            m_pFactory->Release(object);
        return;
    }
    // The object arrives with count 1, which becomes the slot's own reference; AddRef makes it 2,
    // the second being for ref.
    m_Objects[id] = object;
    object->AddRef();
    ref.Attach(this, id, object);
}

void CResourceTypeSlot::LoadAndInsert(std::uint32_t id, CSizedInputStream* stream, CResourceRef& ref, int arg)
{
    if (!m_pFactory)
        return;
    // A null from the factory passes through Insert without effect, so ref stays as it was.
    Insert(id, m_pFactory->LoadFromStream(stream, arg), ref);
}

void CResourceTypeSlot::CreateAndInsert(std::uint32_t id, CRefBuffer& buffer, CResourceRef& ref, int arg)
{
    if (!m_pFactory)
        return;
    Insert(id, m_pFactory->Create(buffer, arg), ref);
}

bool CResourceTypeSlot::ReadStream(CSizedInputStream* stream, CRefBuffer& buffer)
{
    return m_pFactory && m_pFactory->ReadStream(stream, buffer);
}

void CResourceTypeSlot::Purge()
{
    if (!m_pFactory)
        return;
    for (auto it = m_Objects.begin(); it != m_Objects.end();) {
        // Count 1 means that only the slot is left; at 2 or more somebody still holds the object.
        if (it->second && it->second->GetRefCount() > 1) {
            ++it;
            continue;
        }
        qel2::CResource* object = it->second;
        it = m_Objects.erase(it);
        m_pFactory->Release(object);
    }
}

void CResourceTypeSlot::Clear()
{
    std::map<std::uint32_t, qel2::CResource*> objects;
    // The map is emptied first, so a lookup made while the objects are being released finds none
    // of them.
    objects.swap(m_Objects);
    if (!m_pFactory)
        return;
    for (auto& entry : objects)
        m_pFactory->Release(entry.second);
}

void CResourceTypeSlot::Remove(std::uint32_t id)
{
    auto it = m_Objects.find(id);
    if (it == m_Objects.end())
        return;
    qel2::CResource* object = it->second;
    m_Objects.erase(it);
    if (m_pFactory)
        m_pFactory->Release(object);
}

void CResourceTypeSlot::Advance(float seconds)
{
    m_fElapsed += seconds;
    // The comparison is strict: with an interval of 2.0 and steps of 0.5, the purge comes on the
    // fifth step, at 2.5. The excess is dropped, not carried over.
    if (m_fInterval < m_fElapsed) {
        Purge();
        m_fElapsed = 0.0f;
    }
}

// ---- manager

CResourceManager::~CResourceManager()
{
    Shutdown();
}

bool CResourceManager::Init(IFileDataManager* files, int n)
{
    // Starting over deletes the old slots with their registrations, so RegisterType must be called
    // again after each Init.
    Shutdown();
    if (n < 0)
        return false;
    m_pFiles = files;
    try {
        // Reserving first keeps push_back from reallocating, so it cannot throw and lose a slot
        // that was just created.
        m_Slots.reserve(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            m_Slots.push_back(new CResourceTypeSlot);
    } catch (const std::bad_alloc&) {
        Shutdown();
        return false;
    }
    return true;
}

void CResourceManager::Shutdown()
{
    // Loads are detached before the slots are deleted, because each load points at its slot.
    while (!m_Pending.IsEmpty()) {
        S_LINK* link = m_Pending.First();
        S_LINK_LIST::Unlink(link);
        // The loader still finishes the load; it now finds nobody waiting.
        CResourceLoad::FromLink(link)->Orphan();
    }
    for (CResourceTypeSlot* slot : m_Slots)
        delete slot;
    m_Slots.clear();
    m_pFiles = nullptr;
}

void CResourceManager::RegisterType(int index, IResourceFactory* factory, float interval)
{
    if (CResourceTypeSlot* slot = GetSlot(index))
        slot->Register(this, index, factory, interval);
}

CResourceTypeSlot* CResourceManager::GetSlot(int type)
{
    if (type < 0 || type >= static_cast<int>(m_Slots.size()))
        return nullptr;
    return m_Slots[static_cast<std::size_t>(type)];
}

void CResourceManager::Acquire(int type, std::uint32_t id, CResourceRef& ref, int arg)
{
    CResourceTypeSlot* slot = GetSlot(type);
    if (!slot)
        return;
    // Without a file manager only cached objects can be had. Failure leaves ref unchanged, so a
    // caller can detect it only if ref was empty before.
    if (slot->Find(id, ref) || !m_pFiles)
        return;
    CSizedInputStream* stream = m_pFiles->Open(id);
    if (!stream)
        return;
    slot->LoadAndInsert(id, stream, ref, arg);
    m_pFiles->Close(stream);
}

void CResourceManager::AcquireAsync(int type, std::uint32_t id, CResourceRequestSet* listener, int arg)
{
    if (!listener)
        return;
    CResourceTypeSlot* slot = GetSlot(type);
    if (slot) {
        CResourceRef ref;
        if (slot->Find(id, ref)) {
            listener->Add(ref);
            listener->Done(id);
            return;
        }
        for (S_LINK* link = m_Pending.First(); link != m_Pending.End(); link = link->next) {
            CResourceLoad* load = CResourceLoad::FromLink(link);
            if (load->GetSlot() != slot || load->GetId() != id)
                continue;
            // A listener is kept once per load and gets one Done from it, so a repeated request is
            // settled at once: two requests for one file count 2, drop to 1 here, and the load's
            // own Done brings 0.
            if (load->HasListener(listener))
                listener->Done(id);
            else
                load->AddListener(listener);
            return;
        }
    }
    // An unknown type, a missing file manager and a failed allocation end alike: one failure, then
    // Done, so the listener's count still balances.
    CResourceLoad* load = (slot && m_pFiles) ? new (std::nothrow) CResourceLoad(this, slot, id, arg) : nullptr;
    if (!load) {
        listener->OnFailed(id, RESOURCE_FAILED_NOT_QUEUED);
        listener->Done(id);
        return;
    }
    // The listener and the link go in before Load is called, because a load finished inside it
    // needs somebody to tell and a link to undo.
    load->AddListener(listener);
    m_Pending.Append(&load->m_Link);
    // A file that cannot be queued finishes (and deletes) the load inside Load.
    m_pFiles->Load(id, load);
}

void CResourceManager::UpdateTimers(float seconds)
{
    for (CResourceTypeSlot* slot : m_Slots)
        slot->Advance(seconds);
}

void CResourceManager::Purge(int type)
{
    if (type == -1) {
        for (CResourceTypeSlot* slot : m_Slots)
            slot->Purge();
    } else if (CResourceTypeSlot* slot = GetSlot(type)) {
        slot->Purge();
    }
}

void CResourceManager::ClearAll()
{
    for (CResourceTypeSlot* slot : m_Slots)
        slot->Clear();
}

void CResourceManager::CancelListener(int type, CResourceRequestSet* listener)
{
    RemoveListener(type, listener);
}

void CResourceManager::RemoveListener(int type, CResourceRequestSet* listener)
{
    CResourceTypeSlot* slot = type == -1 ? nullptr : GetSlot(type);
    if (type != -1 && !slot)
        return;
    // A load that loses its last listener stays in the list until the loader finishes it, and a
    // later AcquireAsync for the same file can join it again.
    for (S_LINK* link = m_Pending.First(); link != m_Pending.End();) {
        CResourceLoad* load = CResourceLoad::FromLink(link);
        link = link->next;
        if (!slot || load->GetSlot() == slot)
            load->RemoveListener(listener);
    }
}

int CResourceManager::CountPendingLoads()
{
    int n = 0;
    for (S_LINK* link = m_Pending.First(); link != m_Pending.End(); link = link->next)
        ++n;
    return n;
}

// ---- request set

CResourceRequestSet::~CResourceRequestSet()
{
    // A set that goes away while its requests are pending leaves their loads first.
    if (m_pManager && m_nPending > 0) {
        // In this state the Done calls end in Reset and do not reach OnComplete while the set is
        // being destroyed.
        m_nState = STATE_CANCELLED;
        m_pManager->RemoveListener(-1, this);
    }
}

void CResourceRequestSet::Done(std::uint32_t)
{
    --m_nPending;
    // Reaching zero while the set is still collecting does nothing, because more requests may
    // follow; Close then completes the batch.
    if (m_nPending > 0)
        return;
    if (m_nState == STATE_WAITING) {
        m_nState = STATE_COMPLETING;
        OnComplete();
        // OnComplete may call Begin for a new batch; the state is then collecting or waiting, and
        // a reset would throw that batch away.
        if (m_nState != STATE_COLLECTING && m_nState != STATE_WAITING)
            Reset();
    } else if (m_nState == STATE_CANCELLED || m_nState == STATE_COMPLETING) {
        Reset();
    }
}

void CResourceRequestSet::Add(const CResourceRef& ref)
{
    // Only the slot is noted, without a reference, so a purge may drop the object before anyone
    // looks it up there. The id alone is the key: if two types share an id, the later one stays.
    m_Added[ref.GetId()] = static_cast<CResourceTypeSlot*>(ref.GetOwner());
}

void CResourceRequestSet::OnFailed(std::uint32_t, int)
{
    ++m_nFailures;
}

bool CResourceRequestSet::IsCancelled(std::uint32_t)
{
    return m_nState == STATE_CANCELLED;
}

void CResourceRequestSet::Begin(CResourceManager* manager)
{
    if (m_nState == STATE_IDLE) {
        m_pManager = manager;
        m_nPending = 0;
        m_nFailures = 0;
        m_nState = STATE_COLLECTING;
        return;
    }
    if (manager == m_pManager && (m_nState == STATE_WAITING || m_nState == STATE_COLLECTING)) {
        // Reopening a waiting batch keeps its counts: with 3 loads pending, 2 further requests
        // make 5, and after Close the batch waits for all of them.
        if (m_nState == STATE_WAITING)
            m_nState = STATE_COLLECTING;
        else {
            m_nPending = 0;
            m_nFailures = 0;
        }
        return;
    }
    if (m_pManager && m_nPending > 0) {
        // Leave the old batch quietly: its Done calls must not complete anything now.
        m_nState = STATE_CANCELLED;
        m_pManager->RemoveListener(-1, this);
    }
    // Leaving the old loads can end in Reset, which clears the manager and the state, so the new
    // batch is set up only after it.
    m_Added.clear();
    m_pManager = manager;
    m_nPending = 0;
    m_nFailures = 0;
    m_nState = STATE_COLLECTING;
}

void CResourceRequestSet::Request(int type, std::uint32_t id)
{
    if (m_nState != STATE_COLLECTING || !m_pManager)
        return;
    // Counted before the call, since a cached object makes Done run inside AcquireAsync: the count
    // goes from 0 to 1 and back to 0.
    ++m_nPending;
    m_pManager->AcquireAsync(type, id, this, 0);
}

void CResourceRequestSet::Close()
{
    if (m_nState != STATE_COLLECTING)
        return;
    if (m_nPending > 0) {
        m_nState = STATE_WAITING;
        return;
    }
    // Nothing is pending when every request was answered at once or none was made, so completion
    // runs inside Close.
    m_nState = STATE_COMPLETING;
    OnComplete();
    if (m_nState != STATE_COLLECTING && m_nState != STATE_WAITING)
        Reset();
}

void CResourceRequestSet::Cancel()
{
    if (m_nState == STATE_IDLE)
        return;
    m_nState = STATE_CANCELLED;
    if (m_pManager && m_nPending > 0)
        m_pManager->RemoveListener(-1, this);
    // If loads were pending, the last Done has already made the set idle; this covers a batch with
    // none pending.
    if (m_nState == STATE_CANCELLED)
        Reset();
}

CResourceTypeSlot* CResourceRequestSet::FindAdded(std::uint32_t id) const
{
    auto it = m_Added.find(id);
    return it == m_Added.end() ? nullptr : it->second;
}

void CResourceRequestSet::Reset()
{
    // The failure count is left alone, so it can still be read after completion; the next Begin
    // clears it.
    m_Added.clear();
    m_nState = STATE_IDLE;
    m_pManager = nullptr;
    m_nPending = 0;
}
