#pragma once
// The placed map objects of the loaded field: the objects of the map's object list, built when
// its block loads and destroyed when it is released (the typed resources call this builder),
// and the dynamic objects that actors create, switch between states, fade and remove one by one
// at run time, kept by object id with the records that fade out after their removal and the
// auxiliary records some placements carry.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "Client/Data/Resources/TypedResources.h"
#include "Client/Visual/Field/PlacedObject.h"

// The auxiliary record of a dynamic object whose placement asks for one.
struct S_AUX_RECORD {
    std::uint32_t nSerial;          // 0   from the running serial counter
    std::uint32_t nEntryWord;       // 4   the placement entry's word at +32
    std::uint32_t nOne;             // 8   1
    float afExtent[3];              // 12  the entry box's size along x, y and z
    std::uint32_t nFurther;         // 24  0
    float afTransform[16];          // 28
};
static_assert(sizeof(S_AUX_RECORD) == 92, "an auxiliary record is 92 bytes");

// Placement entries of this type hang on no field node.
constexpr std::uint32_t kPlacementTypeUnattached = 7;
// Variant codes of an entry with a group word are moved up by this much.
constexpr std::int32_t kGroupVariantShift = 18;

class CMapObjects : public IPlacedObjectBuilder {
public:
    CMapObjects() = default;
    virtual ~CMapObjects();
    CMapObjects(const CMapObjects&) = delete;
    CMapObjects& operator=(const CMapObjects&) = delete;

    // ---- the object list's records (the typed resources' builder)
    // A record of the list with its object built (box rebuilt, size class and distance taken);
    // the record is returned even when nothing could be built for it.
    void* BuildPlacedObject(std::uint32_t objectId, std::uint32_t placementKey, std::uint32_t placementSet,
                            std::uint32_t modelSet, const float transform[16]) override;
    // Detaches the record from its node and destroys it with its object.
    void ReleasePlacedObject(std::uint32_t objectId, void* object) override;

    // Builds or rebuilds the record's object: 1, or 0 when a set or the entry is missing.
    static int BuildPlacedObject(std::uint32_t objectId, std::uint32_t placementKey, std::uint32_t placementSet,
                                 std::uint32_t modelSet, const float transform[16], S_OBJECT_RECORD& record,
                                 bool rebuildBox, bool dynamic);
    // The same from a loaded model-set block and a placement entry (the record's id, key and
    // transform already stored).
    static void BuildFromEntry(std::uint8_t* mpf, const std::uint8_t* entry, S_OBJECT_RECORD& record, bool rebuildBox,
                               bool dynamic);
    // Sets one part up: 1, or 0 when its model or textures are not loaded.
    static int BuildObjectPart(std::uint32_t modelId, std::uint32_t count, const std::uint32_t* textureIds,
                               std::int32_t variant, CPlacedObjectPart& part, bool* translucent);
    // Detaches a record from its field node and destroys its object.
    static void ReleaseObjectRecord(S_OBJECT_RECORD& record);

    // ---- dynamic objects
    // 1 once the entry was found (a known id builds nothing again), 0 without the placement set
    // or the entry.
    int CreateMapObject(std::uint32_t objectId, std::uint32_t placementKey, std::uint32_t modelSet,
                        std::uint32_t placementSet, const float transform[16]);
    int SetMapObjectState(std::uint32_t objectId, std::int32_t state);
    int SetMapObjectAlpha(std::uint32_t objectId, std::int32_t percent, int keepCurrent);
    // 1 when the object's parts use material code 13 or 14; 0 otherwise and for an unknown id.
    std::uint32_t GetMapObjectFlag(std::uint32_t objectId) const;
    void SetMapObjectPartFlags(std::uint32_t objectId, std::uint32_t bits);
    void RemoveMapObject(std::uint32_t objectId, int fade);
    // Deletes the removed objects whose fade out has ended (fade value at its target). Only
    // removed objects go: a live object whose fade in has ended keeps its place.
    void RemoveFadedObjects();
    void RemoveAllMapObjects();
    // Enters a record (taken over on success) that fades in; 0 when the id is taken.
    int AddMapObject(S_OBJECT_RECORD* record);
    // Enters an auxiliary record (taken over on success); 0 when the id is taken.
    int AddMapObjectAux(std::uint32_t objectId, S_AUX_RECORD* aux);
    // The next serial of the running counter, or 0 while it stands at -1.
    std::uint32_t NextAuxSerial();
    void SetAuxSerialCounter(std::uint32_t value) { m_nAuxSerial = value; }

    S_OBJECT_RECORD* FindMapObject(std::uint32_t objectId) const;
    S_OBJECT_RECORD* FindFadingObject(std::uint32_t objectId) const;
    S_AUX_RECORD* FindAuxRecord(std::uint32_t objectId) const;
    std::size_t GetFadingCount() const { return m_Fading.size(); }
    std::size_t GetAuxCount() const { return m_Aux.size(); }

    // The built objects of the live records in id order, then those fading out.
    std::uint32_t GetDrawnObjectCount();
    CPlacedObject* GetDrawnObject(std::uint32_t index);

private:
    using RecordMap = std::map<std::uint32_t, std::unique_ptr<S_OBJECT_RECORD>>;
    static void FreeRecord(std::unique_ptr<S_OBJECT_RECORD>& record);
    void CollectObjects();

    RecordMap m_Live;
    RecordMap m_Fading;
    std::map<std::uint32_t, std::unique_ptr<S_AUX_RECORD>> m_Aux;
    std::uint32_t m_nAuxSerial = 0;
    std::vector<CPlacedObject*> m_Objects;
    bool m_bObjectsDirty = true;
};

extern CMapObjects g_MapObjects;
