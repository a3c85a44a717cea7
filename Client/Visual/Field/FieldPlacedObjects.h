#pragma once
// The field's side of the object holders' placed objects: geometry entries come from the map's
// object geometry resource, handles from the field task's first id counter, and each handle is a
// dynamic map object built from the map's dynamic placement and model sets, switched between
// states, faded and removed by id. The game set-up installs it for the object actors.
// Beside it, the map-object creator: the objects the field task creates at field load for the
// map's object entries of type 5 (the scenery) are dynamic map objects too, kept until the map
// changes.
#include <cstdint>
#include <vector>

#include "Client/Actor/PlacedObjects.h"
#include "Client/Data/FieldServices.h"

class CMapObjects;

class CFieldPlacedObjects : public IPlacedObjects {
public:
    explicit CFieldPlacedObjects(CMapObjects& objects) : m_Objects(objects) {}

    const uint8_t* FindGeometryEntry(uint16_t index, size_t& size) const override;
    bool HasGeometryResource() const override;
    int32_t NextObjectId() override;
    bool CreatePlacedObject(int32_t handle, int32_t typeId, const float* matrix) override;
    void SetPlacedObjectAlpha(int32_t handle, int32_t percent, int32_t fade) override;
    void SetPlacedObjectState(int32_t handle, int32_t value) override;
    void ReleasePlacedObject(int32_t handle, int32_t fade) override;
    // A live map object under the handle with its engine object built.
    bool HasPlacedModel(int32_t handle) const override;

private:
    CMapObjects& m_Objects;
};

class CFieldMapObjectCreator : public IMapObjectCreator {
public:
    explicit CFieldMapObjectCreator(CMapObjects& objects) : m_Objects(objects) {}

    // The dynamic map object of the type entry under placementKey in the object type table
    // (the map's placement set) with the field's model set, placed by the template's transform;
    // the id, or 0 for a taken id or a missing set or entry.
    std::int32_t CreateMapObject(std::int32_t id, const std::uint8_t* pTemplate, std::uint32_t objectType,
                                 std::uint32_t creationValue, std::uint32_t placementKey) override;
    // Removes every object this creator made.
    void ClearObjects() override;
    // Deletes the map objects whose fade out has ended.
    void RemoveFadedObjects() override;
    const std::vector<std::uint32_t>& GetCreatedIds() const { return m_Created; }

private:
    CMapObjects& m_Objects;
    std::vector<std::uint32_t> m_Created;
};
