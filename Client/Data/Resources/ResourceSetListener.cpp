/*
 * Ends a listener's wait by setting its id to -1 on failure, and calls any other id stale.
 */
#include "Client/Data/Resources/ResourceSetListener.h"

void CResourceSetListener::OnFailed(int32_t id, int32_t /*reason*/)
{
    if (id == m_nPendingId)
        m_nPendingId = -1;
}

int32_t CResourceSetListener::IsStale(int32_t id) const
{
    return id != m_nPendingId ? 1 : 0;
}

void S_RESOURCE_SET_ENTRY::ReleaseResource()
{
    listener.m_Resource.Release();
}
