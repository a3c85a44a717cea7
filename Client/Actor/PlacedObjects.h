#pragma once
// What the object holders need of the map's placed objects and of the map collision's object
// registrations: the geometry entry of an object, placed-object handles and their creation,
// alpha, state, release and whether a model stands behind a handle. The field side implements
// it and the game set-up installs it; tests install their own. With nothing installed there are
// no geometry entries, so object actors place nothing; collision registrations go to the map
// collision manager either way.
#include <cstddef>
#include <cstdint>

class IPlacedObjects {
public:
    virtual ~IPlacedObjects() = default;

    // The bytes of the geometry entry with this index in the current field's object geometry
    // resource, with the bytes available from its start to the resource's end; null when any
    // of them is missing.
    virtual const uint8_t* FindGeometryEntry(uint16_t /*index*/, size_t& size) const
    {
        size = 0;
        return nullptr;
    }
    // Whether the current field has its object geometry resource.
    virtual bool HasGeometryResource() const { return false; }
    // A fresh placed-object handle; 0 when none is left.
    virtual int32_t NextObjectId() { return 0; }
    // Places an object type entry with a world matrix (16 floats, rows in order); false when
    // it failed.
    virtual bool CreatePlacedObject(int32_t /*handle*/, int32_t /*typeId*/, const float* /*matrix*/) { return false; }
    virtual void SetPlacedObjectAlpha(int32_t /*handle*/, int32_t /*percent*/, int32_t /*fade*/) {}
    virtual void SetPlacedObjectState(int32_t /*handle*/, int32_t /*value*/) {}
    virtual void ReleasePlacedObject(int32_t /*handle*/, int32_t /*fade*/) {}
    // Whether the handle's placed object stands with a model of the engine: a state that places
    // none, or a missing model set, leaves it without one. A model faded to alpha 0 still counts.
    virtual bool HasPlacedModel(int32_t /*handle*/) const { return false; }
    // Map collision object registrations; false when refused. An object holder's shape is an
    // entry of the placed-object collision files and registers once per id; an object model's
    // shape is an entry of the object collision files and replaces the id's earlier block.
    virtual bool AddCollisionObject(int32_t id, int32_t shape, float angle, float x, float y, float z);
    virtual bool AddModelCollisionObject(int32_t id, int32_t shape, float angle, float x, float y, float z);
    virtual bool RemoveCollisionObject(int32_t id);
    // Moves and turns the id's registered block (a carrier walking a path); nothing without one.
    virtual void MoveCollisionObject(int32_t id, float x, float y, float z, float angle);
};

IPlacedObjects& GetPlacedObjects();
IPlacedObjects* SetPlacedObjects(IPlacedObjects* pObjects);
