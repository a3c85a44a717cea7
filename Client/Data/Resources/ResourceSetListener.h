#pragma once
// The listener a model resource set keeps for each resource it asks for: the id it waits for
// and the reference it receives. The resource manager asks it whether it still wants an id and
// tells it when an acquire fails.
#include "Client/Data/Resources/ResourceRef.h"

#include <cstdint>

class CResourceSet;

class CResourceSetListener {
public:
    // Reasons 2 (cancelled), 3 (the load failed) and 4 (no load could be set up) are not told
    // apart: a failure for the id waited for ends the wait.
    void OnFailed(int32_t id, int32_t reason);
    // Nonzero when the listener no longer wants this id (it waits for another one, or for none).
    int32_t IsStale(int32_t id) const;

    CResourceSet* m_pOwner = nullptr;
    int32_t m_nPendingId = -1;
    CResourceRef m_Resource;
};

// One requested resource of a set: its id and its listener.
struct S_RESOURCE_SET_ENTRY {
    int32_t nResourceId = 0;
    CResourceSetListener listener;

    // The entry's destruction: its reference is released and cleared.
    void ReleaseResource();
};
