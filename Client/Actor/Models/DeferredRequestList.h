#pragma once
// One list of background resource requests of a deferred attachment: the model, the single
// texture or the texture list. Start asks the resource manager for every id (a cached resource
// answers at once); once every request has been answered the list applies what arrived to its
// attachment and empties. A new start, a cancel and the list's destruction withdraw the
// requests still waiting, so no answer can reach a list that is gone.
#include <cstdint>
#include <memory>
#include <vector>


class CDeferredAttachment;
class CResourceManager;

class CDeferredRequestList {
public:
    enum EKind { KIND_MODEL = 0, KIND_TEXTURE = 1, KIND_TEXTURE_LIST = 2 };
    static constexpr int32_t kNoType = 9;

    CDeferredRequestList(CDeferredAttachment& owner, EKind kind);
    ~CDeferredRequestList();
    CDeferredRequestList(const CDeferredRequestList&) = delete;
    CDeferredRequestList& operator=(const CDeferredRequestList&) = delete;

    void Start(int32_t type, uint32_t count, const int32_t* ids, int32_t quality);
    // Withdraws every request still waiting, then empties the list (nothing is applied).
    void Cancel();
    // Releases every entry's reference and removes the entries.
    void Reset();
    bool HasPending() const;
    int32_t GetPendingCount() const { return m_nPending; }
    size_t GetEntryCount() const { return m_Entries.size(); }

private:
    struct S_DEFERRED_REQUEST;
    class CListener;

    void OnAnswered();
    void Apply();

    CDeferredAttachment& m_Owner;
    EKind m_nKind;
    int32_t m_nType = kNoType;
    int32_t m_nPending = 0;
    CResourceManager* m_pManager = nullptr;
    std::vector<std::unique_ptr<S_DEFERRED_REQUEST>> m_Entries;
};
