#include "Client/Visual/FieldPlacedObjects.h"

#include "Client/Data/OgfEntry.h"
#include "Client/Data/TypedResources.h"
#include "Client/Visual/FieldTask.h"
#include "Client/Visual/MapObjects.h"

const uint8_t* CFieldPlacedObjects::FindGeometryEntry(uint16_t index, size_t& size) const
{
    uint8_t* block = GetOgfResource(static_cast<uint32_t>(g_FieldState.anDefaults[2]));
    const COgfEntry entry = COgfEntry::Find(block, index);
    size = entry.GetSize();
    return entry.GetBytes();
}

int32_t CFieldPlacedObjects::NextObjectId()
{
    return g_FieldTask.NextObjectIdA();
}

bool CFieldPlacedObjects::CreatePlacedObject(int32_t handle, int32_t typeId, const float* matrix)
{
    if (handle == 0 || matrix == nullptr)
        return false;
    // A handle already in use is refused: the holder would otherwise share another's object.
    const uint32_t id = static_cast<uint32_t>(handle);
    if (m_Objects.FindMapObject(id) != nullptr)
        return false;
    // The object holders' type entries are entries of the map's dynamic placement set, the one
    // state changes read again.
    return m_Objects.CreateMapObject(id, static_cast<uint32_t>(typeId), g_CurrentMapNumbers.nDynamicModelSet,
                                     g_CurrentMapNumbers.nDynamicPlacementSet, matrix) != 0;
}

void CFieldPlacedObjects::SetPlacedObjectAlpha(int32_t handle, int32_t percent, int32_t fade)
{
    // Fading keeps the current value and moves only the target.
    m_Objects.SetMapObjectAlpha(static_cast<uint32_t>(handle), percent, fade);
}

void CFieldPlacedObjects::SetPlacedObjectState(int32_t handle, int32_t value)
{
    m_Objects.SetMapObjectState(static_cast<uint32_t>(handle), value);
}

void CFieldPlacedObjects::ReleasePlacedObject(int32_t handle, int32_t fade)
{
    m_Objects.RemoveMapObject(static_cast<uint32_t>(handle), fade);
}
