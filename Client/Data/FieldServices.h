#pragma once
// What the field task asks of neighbours that are built elsewhere: the map-object creator (the
// placed objects of type 5 and the map-object table) and the world effects that a map's octree
// starts near the camera. The map-object and effect code implement them and the game set-up
// installs them; with nothing installed no object is created and no effect starts.
#include <cstdint>

#include "Client/Data/Formats/FieldTree.h"

// Size of the default template handed to the map-object creator.
constexpr std::uint32_t kMapObjectTemplateSize = 64;

class IMapObjectCreator {
public:
    virtual ~IMapObjectCreator() = default;

    // Creates an object with a fresh id from the template (a 4 x 4 row-major float transform),
    // the entry of the map's object type table under placementKey and the creation value; the
    // id of the created object, or 0 when nothing was created.
    virtual std::int32_t CreateMapObject(std::int32_t id, const std::uint8_t* pTemplate, std::uint32_t objectType,
                                         std::uint32_t creationValue, std::uint32_t placementKey);
    // Hands a created object a command (10: placed on the map).
    virtual void SendCommand(std::int32_t id, std::int32_t command) { (void)id; (void)command; }
    // Clears the map-object table (every created object goes).
    virtual void ClearObjects() {}
    // Destroys and removes the objects whose model has finished fading out.
    virtual void RemoveFadedObjects() {}
};

class IFieldEffects {
public:
    virtual ~IFieldEffects() = default;

    // The range (units) and repeat flag of an effect set; false when the set is unknown (and
    // always with nothing installed).
    virtual bool FindEffectSetEntry(std::uint32_t effectSet, std::uint32_t& range, std::int32_t& repeat);
    // Starts (or restarts) a looping or a one-shot world effect at the entry with the squared range.
    virtual void StartLooping(const S_FIELD_EFFECT_ENTRY& entry, float value, float range2)
    {
        (void)entry, (void)value, (void)range2;
    }
    virtual void StartOneShot(const S_FIELD_EFFECT_ENTRY& entry, float value, float range2)
    {
        (void)entry, (void)value, (void)range2;
    }
};

// The installed services; never null (the defaults above when none is installed).
IMapObjectCreator& GetMapObjectCreator();
IMapObjectCreator* SetMapObjectCreator(IMapObjectCreator* pCreator);
IFieldEffects& GetFieldEffects();
IFieldEffects* SetFieldEffects(IFieldEffects* pEffects);
