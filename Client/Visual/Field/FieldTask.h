#pragma once
// The field task (4, 3) under the graphics task: which map is loaded, a node (5, id) per placed
// map object, the octree nodes the camera of its slot sees (lists A and B, the field module's
// visible blocks), the world effects near the eye, and the picks along a ray from the camera.
#include <cstdint>
#include <vector>

#include "Client/Data/FieldScene.h"
#include "Client/Data/Formats/FieldTree.h"
#include "Client/Data/Resources/ResourceRef.h"
#include "Client/Render/GraphicsTask.h"
#include "Client/Visual/Field/FieldTerrainPieces.h"

class CActor;
class CGameCamera;
struct S_OBJECT_RECORD;

// No camera slot.
constexpr int32_t kFieldNoCameraSlot = 7;
// The map kind whose world rendering is special.
constexpr int32_t kFieldSpecialMapKind = 3;
// Walks of the placement octree stop below this depth (the loader refuses deeper trees).
constexpr int32_t kFieldTreeDepthMax = 64;

// The program-wide values of the loaded map.
struct S_FIELD_STATE {
    int32_t nPlacementId;     // MOT10001 placement octree; 0 = no map
    int32_t nObjectListId;    // OLF10001 object list
    int32_t nCreationValue;   // handed to the map-object creator
    int32_t nObjectTypeId;    // OPF10001 object type table
    int32_t nTerrainId;       // TCF10001 terrain grid
    int32_t anDefaults[3];    // map entry 1's two values and its object geometry (OGF10001) id
    uint8_t nFieldOption;
    int32_t nNextObjectIdA;   // -1: exhausted
    int32_t nNextObjectIdB;   // -1: exhausted
};
extern S_FIELD_STATE g_FieldState;

// A placed map object's node (class code 5, id = the object's id); other parts fill it.
class CFieldObjectTask : public CStateTask {
public:
    explicit CFieldObjectTask(int32_t id) : CStateTask(kTaskClassPlacedObject, id) {}
    void UpdateState() override {}
    int HandleMessage(const S_TASK_MESSAGE&) override { return 1; }
    virtual bool IsExtended() const { return false; }

    int16_t m_anWords[2] = {0, 0};
    int32_t m_nValueA = 0;
    int32_t m_nValueB = 0;
    float m_fScale = 1.0f;
    int32_t m_nValueC = 0;
    // The object record whose placed object stands for this node; null when none is attached.
    S_OBJECT_RECORD* m_pAttachedRecord = nullptr;
};

// The extended node of type-2 objects.
class CFieldObjectTaskEx : public CFieldObjectTask {
public:
    using CFieldObjectTask::CFieldObjectTask;
    bool IsExtended() const override { return true; }

    int32_t m_nEnabled = 1;
    int32_t m_anValues[2] = {0, 0};
    int32_t m_anRecord[4] = {0, 0, 0, 0};
    float m_afScale[3] = {1.0f, 1.0f, 1.0f};
    void* m_pAttached = nullptr;
    int32_t m_anTail[2] = {0, 0};
};

// What a cull tests a node's box with: 0 outside, 1 inside, 2 intersecting.
class IFieldBoxTest {
public:
    virtual ~IFieldBoxTest() = default;
    virtual int32_t TestBox(const float boxMin[3], const float boxMax[3]) const = 0;
};

class CFieldTask : public CWorldTask, public IFieldScene {
public:
    using CameraLookup = CGameCamera* (*)(int32_t slot);
    // The map entry (a zone record) of a key; false when there is none.
    using MapEntryLookup = bool (*)(uint16_t key, S_ZONE_RECORD& entry);

    CFieldTask();

    void OnDestroy() override;
    void Draw() override;
    void UpdateState() override;
    int HandleMessage(const S_TASK_MESSAGE& msg) override;

    void Start();
    // Loads the map of the zone key's entry; a missing entry keeps the map (the completion is
    // posted all the same so that zone entry finishes).
    void ChangeMap(uint16_t key);
    void PlaceMapObjects();
    // Makes the map's object list current and loads it, which builds its placed objects.
    void LoadObjectList();
    // A node for the object: the plain node for types 1, 3, 4 and 5, the extended one for type
    // 2; 1 when one was made.
    int CreateFieldObject(int32_t id, uint32_t type);
    int32_t NextObjectIdA();
    int32_t NextObjectIdB();

    // Culls the placement octree for a camera into lists A and B (emptied first); with update
    // effects also starts the world effects near the camera's eye.
    int CullForCamera(const CGameCamera& camera, int32_t placementId, int updateEffects);
    // The same cull for another camera (the water's mirrored or refracted view of the slot
    // camera), against the planes of its current view-projection; the world effects are left
    // to the main view. Nothing without a map or a camera slot, as for the draw walk.
    void RefreshVisibility(const qel2::CCamera& camera) override;
    void CullNode(const IFieldBoxTest& test, std::uint8_t* block, const std::uint8_t* node, int32_t depth);
    void CollectAll(std::uint8_t* block, const std::uint8_t* node, int32_t depth);
    // Starts the effect entries of the nodes within radius of the eye (radius squared once).
    void UpdateNodeEffects(const S_VECTOR4& eye, float radius, std::uint8_t* block, const std::uint8_t* node,
                           int32_t depth);

    // The nearer of the step and segment hits along the ray from the slot camera's eye; 1 with
    // the hit block id, point and normal, 0 when nothing is hit or the ray is vertical.
    int PickRay(const S_VECTOR4& direction, int32_t& blockId, S_VECTOR4& point, S_VECTOR4& normal);
    // Where the ray from the slot camera's eye meets the terrain; 1 on a hit.
    int PickTerrain(const S_VECTOR4& direction, S_VECTOR4& point, S_VECTOR4& normal);
    // The height of a placed object's or carrier's bounding box in the map's object geometry; 0
    // when the actor is neither or its geometry entry is missing.
    static int GetPlacedObjectHeight(CActor& actor, float& height);

    // Null puts the defaults back: the camera task's slots and the graphics task's zone table.
    void SetCameraLookup(CameraLookup lookup);
    void SetMapEntryLookup(MapEntryLookup lookup);
    void SetFieldOption(uint8_t option);
    // The map kind of a zone key from the map table; 1 when it has no row.
    static int32_t LookUpMapKind(uint16_t key);

    // The field module's view of the map. The field is drawn while the task's draw flag is on.
    bool IsVisible() const override { return HasFlags(TASK_FLAG_DRAW); }
    int32_t GetCameraSlot() const override { return m_nCameraSlot; }
    int32_t GetMapKind() const override { return m_nMapKind; }
    uint32_t GetVisibleBlockCount() const override { return static_cast<uint32_t>(m_Visible.size()); }
    const S_FIELD_BLOCK_ENTRY* GetVisibleBlockObjects(uint32_t index, uint32_t& count) const override;
    const S_FIELD_BLOCK_ENTRY* GetVisibleBlockPieces(uint32_t index, uint32_t& count) const override;
    int32_t GetLiveCount(int32_t which) const override;
    // A list-B pair names a terrain piece: the block id is the TDF10001 number, the offset the
    // index of the mesh in its table.
    const S_TERRAIN_PIECE* ResolveTerrainPiece(const S_FIELD_BLOCK_ENTRY& entry) const override;
    // The objects created at field load are the far scenery.
    uint32_t GetSceneryCount() const override { return static_cast<uint32_t>(m_CreatedIds.size()); }
    // The field's object map: the dynamic placed objects in id order, then those fading out.
    uint32_t GetObjectCount() const override;
    IFieldModel* GetObjectModel(uint32_t index) override;
    // A list-A pair names a placed object by its node's id (the block id): the object of the
    // record attached to the node (an empty model while the record has none); null without a node.
    IFieldModel* ResolveBlockObject(const S_FIELD_BLOCK_ENTRY& entry) override;

    const std::vector<const std::uint8_t*>& ListA() const { return m_ListA; }
    const std::vector<const std::uint8_t*>& ListB() const { return m_ListB; }
    const std::vector<int32_t>& CreatedIds() const { return m_CreatedIds; }
    bool IsSpecialMap() const { return m_nMapKind != kFieldSpecialMapKind; }

    // The ground kind word beside the map kind: 3 when the field's ground comes from its collision
    // meshes instead of the terrain grid. Neither a map entry nor a message sets it, so it keeps
    // its initial 0 and every field's ground is its terrain.
    int32_t m_nGroundKind = 0;

private:
    CGameCamera* SlotCamera() const;
    void ReleaseMapCaches();
    void HandOutWaterAnimation();
    void TakeBackWaterAnimation();
    void AddVisible(std::uint8_t* block, const std::uint8_t* node);
    // Empties lists A and B and the visible blocks, then fills them with the placement's nodes
    // that pass the test; 0 when the placement has no octree.
    int CullPlacement(const IFieldBoxTest& test, int32_t placementId);

    int32_t m_nMapKind = 1;
    int32_t m_nCameraSlot = kFieldNoCameraSlot;
    std::vector<const std::uint8_t*> m_ListA;
    std::vector<const std::uint8_t*> m_ListB;
    std::vector<const std::uint8_t*> m_Visible;
    std::uint8_t* m_pCulledBlock = nullptr;
    std::vector<const void*> m_aDrawLists[2];
    std::vector<const void*>* m_pCurrentDraw = &m_aDrawLists[0];
    std::vector<const void*>* m_pPreviousDraw = &m_aDrawLists[1];
    std::vector<int32_t> m_CreatedIds;
    mutable CFieldTerrainPieces m_TerrainPieces;
    // The water animation the animated water shaders show while the field lives.
    CResourceRef m_WaterAnimation;
    CameraLookup m_pfnCamera = nullptr;
    MapEntryLookup m_pfnMapEntry = nullptr;
};

extern CFieldTask g_FieldTask;

// The field node (5, id) under the field task, or null.
CFieldObjectTask* FindFieldObjectNode(int32_t id);
// Stores the object record in a field node (null detaches); nothing for null or another node.
void SetAttachedObject(CTaskNode* node, S_OBJECT_RECORD* record);
// A field node for a placement type (the plain one for 1, 3, 4, 5, the extended one for 2); 1
// when one was made.
int CreateFieldObjectNode(int32_t id, uint32_t type);
