#include "Client/Visual/Field/FieldPlacedObjects.h"

#include "Client/Data/Formats/OgfEntry.h"
#include "Client/Data/Resources/TypedResources.h"
#include "Client/Visual/Field/FieldTask.h"
#include "Client/Visual/Field/MapObjects.h"

#include <cstring>

const uint8_t* CFieldPlacedObjects::FindGeometryEntry(uint16_t index, size_t& size) const
{
    uint8_t* block = GetOgfResource(static_cast<uint32_t>(g_FieldState.anDefaults[2]));
    const COgfEntry entry = COgfEntry::Find(block, index);
    size = entry.GetSize();
    return entry.GetBytes();
}

bool CFieldPlacedObjects::HasGeometryResource() const
{
    return GetOgfResource(static_cast<uint32_t>(g_FieldState.anDefaults[2])) != nullptr;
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

bool CFieldPlacedObjects::HasPlacedModel(int32_t handle) const
{
    const S_OBJECT_RECORD* record = m_Objects.FindMapObject(static_cast<uint32_t>(handle));
    return record != nullptr && record->pObject != nullptr;
}

std::int32_t CFieldMapObjectCreator::CreateMapObject(std::int32_t id, const std::uint8_t* pTemplate,
                                                     std::uint32_t objectType, std::uint32_t creationValue,
                                                     std::uint32_t placementKey)
{
    // The creation value names the object to the server side; the field's own objects do not
    // use it.
    (void)creationValue;
    if (id == 0 || pTemplate == nullptr)
        return 0;
    const std::uint32_t handle = static_cast<std::uint32_t>(id);
    if (m_Objects.FindMapObject(handle) != nullptr)
        return 0;
    float transform[16];
    std::memcpy(transform, pTemplate, sizeof(transform));
    // The map's model set is the one of its placement octree (the object list is read after the
    // objects are placed, so the current map numbers may still name the previous map).
    const std::uint32_t modelSet = static_cast<std::uint32_t>(g_FieldState.nPlacementId);
    if (m_Objects.CreateMapObject(handle, placementKey, modelSet, objectType, transform) == 0)
        return 0;
    m_Created.push_back(handle);
    return id;
}

void CFieldMapObjectCreator::ClearObjects()
{
    for (std::uint32_t id : m_Created)
        m_Objects.RemoveMapObject(id, 0);
    m_Created.clear();
}

void CFieldMapObjectCreator::RemoveFadedObjects()
{
    m_Objects.RemoveFadedObjects();
}
