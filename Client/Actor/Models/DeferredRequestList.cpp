/*
 * Requests a group of resources from the resource manager and applies them to the attachment
 * together. Start makes one entry with its own listener for each id and then sends the requests;
 * each Done lowers a shared pending count, and the answer that brings it to zero runs Apply and
 * Reset. Cancel withdraws what is still waiting and applies nothing. Answers may arrive inside
 * Start itself, so the entries and the count must be ready before a request goes out.
 */
#include "Client/Actor/Models/DeferredRequestList.h"

#include "Client/Actor/Models/DeferredAttachment.h"
#include "Client/Data/Resources/ResourceManager.h"
#include "Client/Data/Resources/ResourceRef.h"
#include "Client/Render/GraphicsTask.h"

// The resource manager's listener of one entry.
class CDeferredRequestList::CListener : public CResourceRequestSet {
public:
    CListener(CDeferredRequestList& list, S_DEFERRED_REQUEST& entry) : m_List(list), m_Entry(entry) {}
    void Done(std::uint32_t id) override;
    void Add(const CResourceRef& ref) override;
    void OnFailed(std::uint32_t id, int code) override;
    bool IsCancelled(std::uint32_t id) override;
    void OnComplete() override {}

private:
    CDeferredRequestList& m_List;
    S_DEFERRED_REQUEST& m_Entry;
};

struct CDeferredRequestList::S_DEFERRED_REQUEST {
    // The id is kept apart from nWaiting because Apply still needs it after the answer has cleared
    // nWaiting.
    int32_t nId = 0;
    int32_t nWaiting = -1;   // the id still waited for, -1 once answered
    CResourceRef Resource;
    std::unique_ptr<CListener> pListener;
};

CDeferredRequestList::CDeferredRequestList(CDeferredAttachment& owner, EKind kind) : m_Owner(owner), m_nKind(kind) {}

CDeferredRequestList::~CDeferredRequestList()
{
    Cancel();
}

void CDeferredRequestList::Start(int32_t type, uint32_t count, const int32_t* ids, int32_t quality)
{
    Cancel();
    m_nType = type;
    m_nPending = 1;
    m_pManager = &g_GraphicsTask.GetResourceManager();
    m_Entries.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        auto entry = std::make_unique<S_DEFERRED_REQUEST>();
        entry->nId = ids ? ids[i] : 0;
        entry->nWaiting = entry->nId;
        // The listener refers to its entry and the manager is given the listener's address, so
        // both live on the heap, where growth of the vector cannot move them.
        entry->pListener = std::make_unique<CListener>(*this, *entry);
        m_Entries.push_back(std::move(entry));
    }
    // The entries exist before the first request: a cached answer arrives inside the loop. The
    // extra pending count keeps the list from applying before every request is out.
    for (size_t i = 0; i < m_Entries.size(); ++i) {
        ++m_nPending;
        S_DEFERRED_REQUEST& entry = *m_Entries[i];
        m_pManager->AcquireAsync(type, static_cast<uint32_t>(entry.nId), entry.pListener.get(), quality);
    }
    // Drops the extra count. With two uncached ids the count stands at 3 here and falls to 2, then
    // the two answers bring it to 0. If both were cached, or there are no ids, this call itself
    // applies the list.
    OnAnswered();
}

void CDeferredRequestList::OnAnswered()
{
    if (--m_nPending > 0)
        return;
    m_nPending = 0;
    Apply();
    // Comes after Apply, which reads the entries; their resource references are held until the
    // attachment has been set.
    Reset();
}

void CDeferredRequestList::Cancel()
{
    if (m_Entries.empty())
        return;
    // Each withdrawal answers its listener once more; the raised count keeps that from applying.
    ++m_nPending;
    for (auto& entry : m_Entries)
        if (entry->nWaiting != -1 && m_pManager)
            m_pManager->CancelListener(m_nType, entry->pListener.get());
    Reset();
}

void CDeferredRequestList::Reset()
{
    m_nPending = 0;
    m_Entries.clear();
}

bool CDeferredRequestList::HasPending() const
{
    for (const auto& entry : m_Entries)
        if (entry->nWaiting != -1)
            return true;
    return false;
}

void CDeferredRequestList::Apply()
{
    if (m_Entries.empty()) {
        // An empty texture list applies as such; the model and the single texture need entry 0.
        if (m_nKind == KIND_TEXTURE_LIST)
            m_Owner.SetTexturesDefaultQuality(0, nullptr);
        return;
    }
    switch (m_nKind) {
    case KIND_MODEL:
        // An empty resource means the load brought nothing, so the attachment keeps its present
        // model.
        if (!m_Entries[0]->Resource.IsEmpty())
            m_Owner.SetModelWithCloth(m_Entries[0]->nId);
        break;
    case KIND_TEXTURE:
        if (!m_Entries[0]->Resource.IsEmpty())
            m_Owner.SetTextureDefaultQuality(m_Entries[0]->nId);
        break;
    case KIND_TEXTURE_LIST: {
        std::vector<int32_t> ids;
        ids.reserve(m_Entries.size());
        for (const auto& entry : m_Entries) {
            // One absent texture drops the whole list, because a shorter one would shift the later
            // textures to other positions.
            if (entry->Resource.IsEmpty())
                return;
            ids.push_back(entry->nId);
        }
        m_Owner.SetTexturesDefaultQuality(static_cast<uint32_t>(ids.size()), ids.data());
        break;
    }
    }
}

void CDeferredRequestList::CListener::Done(std::uint32_t id)
{
    // The entry is marked before OnAnswered, which may apply the list and destroy this listener
    // with it; nothing may touch members after that call.
    if (static_cast<int32_t>(id) == m_Entry.nWaiting)
        m_Entry.nWaiting = -1;
    m_List.OnAnswered();
}

void CDeferredRequestList::CListener::Add(const CResourceRef& ref)
{
    m_Entry.Resource = ref;
}

void CDeferredRequestList::CListener::OnFailed(std::uint32_t id, int)
{
    // Marks the entry as answered but leaves the pending count alone, which Done lowers.
    if (static_cast<int32_t>(id) == m_Entry.nWaiting)
        m_Entry.nWaiting = -1;
}

bool CDeferredRequestList::CListener::IsCancelled(std::uint32_t id)
{
    // True for a foreign id and also once this entry has been answered.
    return static_cast<int32_t>(id) != m_Entry.nWaiting;
}
