#pragma once
// The field's side of the object holders' placed objects: geometry entries come from the map's
// object geometry resource, handles from the field task's first id counter, and each handle is a
// dynamic map object built from the map's dynamic placement and model sets, switched between
// states, faded and removed by id. The game set-up installs it for the object actors.
#include "Client/Actor/PlacedObjects.h"

class CMapObjects;

class CFieldPlacedObjects : public IPlacedObjects {
public:
    explicit CFieldPlacedObjects(CMapObjects& objects) : m_Objects(objects) {}

    const uint8_t* FindGeometryEntry(uint16_t index, size_t& size) const override;
    int32_t NextObjectId() override;
    bool CreatePlacedObject(int32_t handle, int32_t typeId, const float* matrix) override;
    void SetPlacedObjectAlpha(int32_t handle, int32_t percent, int32_t fade) override;
    void SetPlacedObjectState(int32_t handle, int32_t value) override;
    void ReleasePlacedObject(int32_t handle, int32_t fade) override;

private:
    CMapObjects& m_Objects;
};
