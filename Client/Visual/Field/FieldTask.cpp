#include "Client/Visual/Field/FieldTask.h"

#include <cmath>

#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/ActorIds.h"
#include "Client/Actor/Collision/CollisionManager.h"
#include "Client/Actor/MobileActor/GroundProbe.h"
#include "Client/Actor/Collision/MapCollision.h"
#include "Client/Visual/Cameras/CameraTask.h"
#include "Client/Data/DataTableRegistry.h"
#include "Client/Data/FieldServices.h"
#include "Client/Data/Formats/OgfEntry.h"
#include "Client/Data/ResourceCache.h"
#include "Client/Data/Formats/TerrainGrid.h"
#include "Client/Data/Resources/CurrentTerrain.h"
#include "Client/Data/Resources/TypedResources.h"
#include "Client/3D_Engine/Device/DX9Texture.h"
#include "Client/Render/Field/FieldRenderState.h"
#include "Client/Render/Shaders/ShaderTable.h"
#include "Client/Render/Shaders/WaterShader.h"
#include "Client/Render/ViewFrustum.h"
#include "Client/Sound/ISoundManager.h"
#include "Client/Base/TaskMessage.h"
#include "Client/Visual/Cameras/GameCamera.h"
#include "Client/Visual/Field/MapObjects.h"

S_FIELD_STATE g_FieldState = {0, 0, 0, 0, 0, {0, 0, 0}, 0, -1, -1};
CFieldTask g_FieldTask;

namespace {

constexpr uint32_t kMapKindTable = 0x6B09FF94u;
constexpr uint32_t kWaterAnimationId = 0x0404000Au;
constexpr int32_t kMapObjectPlaced = 10;
constexpr float kPickLength = 10000.0f;
constexpr float kPickSegmentRadius = 20.0f;
constexpr float kVerticalRay = 0.000011920929f;
constexpr float kLoopingEffectValue = 1.0f;
constexpr float kOneShotEffectValue = 60.0f;

CGameCamera* CameraTaskSlot(int32_t slot)
{
    return g_CameraTask.GetCamera(slot);
}

bool GraphicsTaskMapEntry(uint16_t key, S_ZONE_RECORD& entry)
{
    return g_GraphicsTask.FindZoneRecord(key, entry);
}

class CCameraBoxTest : public IFieldBoxTest {
public:
    explicit CCameraBoxTest(const CGameCamera& camera) : m_Camera(camera) {}
    int32_t TestBox(const float boxMin[3], const float boxMax[3]) const override
    {
        return m_Camera.TestBox(boxMin[0], boxMax[0], boxMin[1], boxMax[1], boxMin[2], boxMax[2]);
    }

private:
    const CGameCamera& m_Camera;
};

// The frustum of any camera's current view-projection: the water's mirrored and refracted views
// are made on the slot camera's matrices, and its own planes stay those of the main view.
class CFrustumBoxTest : public IFieldBoxTest {
public:
    explicit CFrustumBoxTest(const qel2::CCamera& camera) : m_Frustum(camera) {}
    int32_t TestBox(const float boxMin[3], const float boxMax[3]) const override
    {
        return m_Frustum.TestBox(S_VECTOR4{boxMin[0], boxMin[1], boxMin[2], 1.0f},
                                 S_VECTOR4{boxMax[0], boxMax[1], boxMax[2], 1.0f});
    }

private:
    CViewFrustum m_Frustum;
};

// The squared distance from a point to a box, summed over the axes on which it lies outside.
float DistanceToBox2(const S_VECTOR4& p, const float boxMin[3], const float boxMax[3])
{
    const float c[3] = {p.x, p.y, p.z};
    float d2 = 0.0f;
    for (int i = 0; i < 3; ++i) {
        float d = 0.0f;
        if (c[i] < boxMin[i])
            d = boxMin[i] - c[i];
        else if (c[i] > boxMax[i])
            d = c[i] - boxMax[i];
        d2 += d * d;
    }
    return d2;
}

S_COLLISION_HIT PickHit()
{
    S_COLLISION_HIT hit = {};
    hit.fT = 1.0f;
    hit.nPiece = kTerrainPiece;
    hit.nMode = 0;
    hit.nFlags = kHitAllPieces;
    return hit;
}

} // namespace

CFieldTask::CFieldTask() : CWorldTask(kTaskField), m_pfnCamera(CameraTaskSlot), m_pfnMapEntry(GraphicsTaskMapEntry) {}

void CFieldTask::SetCameraLookup(CameraLookup lookup)
{
    m_pfnCamera = lookup ? lookup : CameraTaskSlot;
}

void CFieldTask::SetMapEntryLookup(MapEntryLookup lookup)
{
    m_pfnMapEntry = lookup ? lookup : GraphicsTaskMapEntry;
}

CGameCamera* CFieldTask::SlotCamera() const
{
    if (m_nCameraSlot < 0 || m_nCameraSlot >= kFieldNoCameraSlot || m_pfnCamera == nullptr)
        return nullptr;
    return m_pfnCamera(m_nCameraSlot);
}

int CFieldTask::HandleMessage(const S_TASK_MESSAGE& msg)
{
    if (msg.nKind == TASK_KIND_NONE) {
        Start();
        // Map entry 1's further value names the object geometry the placed-object heights use.
        S_ZONE_RECORD entry;
        if (m_pfnMapEntry(1, entry))
            g_FieldState.anDefaults[2] = static_cast<int32_t>(entry.nFurther);
        return 1;
    }
    if (msg.nKind != TASK_KIND_DATA)
        return 1;
    switch (msg.nSubId) {
    case 0:
        m_nCameraSlot = m_nCameraSlot < kFieldNoCameraSlot ? m_nCameraSlot + 1 : 0;
        // Seven cameras: the slot after 6 is 0 again.
        if (m_nCameraSlot >= kFieldNoCameraSlot)
            m_nCameraSlot = 0;
        break;
    case 1: {
        // Only the seven camera slots are taken; 7 (none) and anything else are ignored.
        const TaskPayloadWord slot = msg.anParam[0];
        if (slot >= 0 && slot < kFieldNoCameraSlot)
            m_nCameraSlot = static_cast<int32_t>(slot);
        break;
    }
    case 2:
        ChangeMap(static_cast<uint16_t>(msg.anParam[0]));
        break;
    default:
        break;
    }
    return 1;
}

void CFieldTask::Start()
{
    m_aDrawLists[0].clear();
    m_aDrawLists[1].clear();
    m_pCurrentDraw = &m_aDrawLists[0];
    m_pPreviousDraw = &m_aDrawLists[1];
    m_nCameraSlot = kFieldNoCameraSlot;
    S_TASK_MESSAGE scene(kTaskSceneRender, TASK_KIND_DATA, 0);
    SendTaskMessage(scene);
    HandOutWaterAnimation();
}

void CFieldTask::HandOutWaterAnimation()
{
    // The animated water shaders show the frames of the water animation while the field lives.
    if (!AcquireResource0(kWaterAnimationId, m_WaterAnimation, 0)) {
        m_WaterAnimation.Release();
        return;
    }
    for (int32_t slot : {SHADER_SLOT_WATER_ANIM, SHADER_SLOT_WATER_ANIM_PROJ})
        if (CWaterAnimationState* animation = GetWaterAnimation(g_GraphicsTask.GetShaderTable().GetShader(slot)))
            animation->SetAnimation(m_WaterAnimation.As<qel2::CDX9TexContext>());
}

void CFieldTask::TakeBackWaterAnimation()
{
    for (int32_t slot : {SHADER_SLOT_WATER_ANIM, SHADER_SLOT_WATER_ANIM_PROJ})
        if (CWaterAnimationState* animation = GetWaterAnimation(g_GraphicsTask.GetShaderTable().GetShader(slot)))
            animation->SetAnimation(nullptr);
    m_WaterAnimation.Release();
}

void CFieldTask::ReleaseMapCaches()
{
    g_MapObjects.RemoveAllMapObjects();
    m_TerrainPieces.Clear();
    g_MapDataCache.Clear();
    g_ObjectListCache.Clear();
    g_PlacementCache.Clear();
    GetMapObjectCreator().ClearObjects();
    GetSoundManager().ReleasePositionedSounds();
}

void CFieldTask::OnDestroy()
{
    S_TASK_MESSAGE scene(kTaskSceneRender, TASK_KIND_DATA, 10);
    SendTaskMessage(scene);
    DestroyChildren(1);
    TakeBackWaterAnimation();
    ReleaseMapCaches();
    m_ListA.clear();
    m_ListB.clear();
    m_Visible.clear();
    m_CreatedIds.clear();
}

int32_t CFieldTask::LookUpMapKind(uint16_t key)
{
    const CDataTable* table = g_DataTableRegistry.GetTable(kMapKindTable);
    if (table == nullptr)
        return 1;
    const int32_t k = key;
    const CTableRowRef row = table->FindRow(&k);
    return row.IsValid() ? row.GetInt(0) : 1;
}

void CFieldTask::ChangeMap(uint16_t key)
{
    S_ZONE_RECORD entry;
    if (m_pfnMapEntry(key, entry)) {
        ReleaseMapCaches();
        g_FieldState.nPlacementId = static_cast<int32_t>(entry.nPlacement);
        g_FieldState.nObjectListId = static_cast<int32_t>(entry.nObjectList);
        g_FieldState.nCreationValue = static_cast<int32_t>(entry.nCreationValue);
        g_FieldState.nObjectTypeId = static_cast<int32_t>(entry.nObjectType);
        g_FieldState.nTerrainId = static_cast<int32_t>(entry.nTerrain);
        g_CurrentMapNumbers.nTcfNumber = entry.nTerrain;
        m_ListA.clear();
        m_ListB.clear();
        m_Visible.clear();
        PlaceMapObjects();
        LoadObjectList();
        m_nMapKind = LookUpMapKind(key);
    }
    // A missing entry keeps the loaded map, but zone entry still waits for the completion.
    if (m_Completion.nClassCode != kTaskClassNone)
        PostTaskMessage(m_Completion);
}

int CFieldTask::GetPlacedObjectHeight(CActor& actor, float& height)
{
    const uint32_t id = static_cast<uint32_t>(actor.GetId());
    const uint32_t cls = GetActorIdClass(id);
    const bool carrier = cls >= 324 && cls <= 326;
    const bool object = (id & 0xB0000000u) == 0xA0000000u && !carrier && cls != 336;
    CObjectActor* holder = (object || carrier) ? AsObjectActor(&actor) : nullptr;
    if (!holder)
        return 0;
    uint8_t* block = GetOgfResource(static_cast<uint32_t>(g_FieldState.anDefaults[2]));
    const COgfEntry entry = COgfEntry::Find(block, holder->m_nModelKey);
    float boxMin[3], boxMax[3];
    if (!entry.IsValid() || !entry.GetBoxCorners(boxMin, boxMax))
        return 0;
    height = std::fabs(boxMax[1] - boxMin[1]);
    return 1;
}

void CFieldTask::LoadObjectList()
{
    // The map's object list shares its number with the object list of the field task's entry,
    // its model set with the placement octree and its placement set with the object types; the
    // dynamic objects take theirs from the same sets. Its records are built as it loads, onto
    // the nodes just made.
    g_CurrentMapNumbers.nObjectModelSet = static_cast<uint32_t>(g_FieldState.nPlacementId);
    g_CurrentMapNumbers.nObjectPlacementSet = static_cast<uint32_t>(g_FieldState.nObjectTypeId);
    g_CurrentMapNumbers.nDynamicModelSet = g_CurrentMapNumbers.nObjectModelSet;
    g_CurrentMapNumbers.nDynamicPlacementSet = g_CurrentMapNumbers.nObjectPlacementSet;
    GetOdfResource(static_cast<uint32_t>(g_FieldState.nObjectListId));
}

int32_t CFieldTask::NextObjectIdA()
{
    if (g_FieldState.nNextObjectIdA == -1)
        return 0;
    return ++g_FieldState.nNextObjectIdA;
}

int32_t CFieldTask::NextObjectIdB()
{
    if (g_FieldState.nNextObjectIdB == -1)
        return 0;
    return ++g_FieldState.nNextObjectIdB;
}

int CFieldTask::CreateFieldObject(int32_t id, uint32_t type)
{
    CFieldObjectTask* node = nullptr;
    if (type == 1 || type == 3 || type == 4 || type == kFieldObjectTypeCreated)
        node = new CFieldObjectTask(id);
    else if (type == kFieldObjectTypeExtended)
        node = new CFieldObjectTaskEx(id);
    if (node == nullptr)
        return 0;
    AddChild(node);
    static_cast<CTaskNode*>(node)->HandleMessage(S_TASK_MESSAGE(kTaskClassPlacedObject, id, TASK_KIND_ENABLE, 0));
    return 1;
}

void CFieldTask::PlaceMapObjects()
{
    // The previous map's nodes go first.
    for (int32_t i = GetChildCount() - 1; i >= 0; --i) {
        CTaskNode* child = GetChildAt(i);
        if (child == nullptr)
            continue;
        if (auto* node = dynamic_cast<CFieldObjectTask*>(child))
            node->m_pAttachedRecord = nullptr;
        if (auto* ex = dynamic_cast<CFieldObjectTaskEx*>(child))
            ex->m_pAttached = nullptr;
        child->HandleMessage(S_TASK_MESSAGE(child->GetClassCode(), child->GetId(), TASK_KIND_DESTROY, 0));
    }
    m_CreatedIds.clear();
    if (g_FieldState.nPlacementId == 0 || g_FieldState.nObjectListId == 0)
        return;
    std::uint8_t* placement = GetMotResource(static_cast<uint32_t>(g_FieldState.nPlacementId));
    std::uint8_t* list = GetOlfResource(static_cast<uint32_t>(g_FieldState.nObjectListId));
    std::uint8_t* types = GetOpfResource(static_cast<uint32_t>(g_FieldState.nObjectTypeId));
    if (placement == nullptr || list == nullptr || GetOlfTable(list) == nullptr)
        return;
    // The count bounds the loop only as far as the table holds entries.
    const uint32_t count = GetOlfEntryCount(list);
    g_FieldState.nNextObjectIdA = static_cast<int32_t>(ReadBlockWord(GetOlfTable(list)));
    g_FieldState.nNextObjectIdB = GetFieldIdCounterB(placement);
    // The default template: the identity transform, so that a created object stands where its
    // type entry's model puts it in map space.
    static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    static_assert(sizeof(kIdentity) == kMapObjectTemplateSize, "the template is one transform");
    const std::uint8_t* kTemplate = reinterpret_cast<const std::uint8_t*>(kIdentity);
    IMapObjectCreator& creator = GetMapObjectCreator();
    for (uint32_t i = count; i-- > 0;) {
        uint32_t id = 0, key = 0;
        GetOlfEntry(list, i, id, key);
        const std::uint8_t* entry = types ? FindOpfEntry(types, key) : nullptr;
        if (entry == nullptr)
            continue;
        const uint32_t type = ReadBlockWord(entry + 28);
        if (type == kFieldObjectTypeCreated) {
            const int32_t fresh = NextObjectIdA();
            if (fresh == 0)
                continue;
            const int32_t created = creator.CreateMapObject(fresh, kTemplate, static_cast<uint32_t>(g_FieldState.nObjectTypeId),
                                                            static_cast<uint32_t>(g_FieldState.nCreationValue), key);
            if (created != 0) {
                m_CreatedIds.push_back(created);
                creator.SendCommand(created, kMapObjectPlaced);
            }
        } else {
            CreateFieldObject(static_cast<int32_t>(id), type);
        }
    }
}

void CFieldTask::UpdateState()
{
    std::swap(m_pCurrentDraw, m_pPreviousDraw);
    m_pCurrentDraw->clear();
    GetMapObjectCreator().RemoveFadedObjects();
}

void CFieldTask::Draw()
{
    if (g_FieldState.nPlacementId == 0 || m_nCameraSlot == kFieldNoCameraSlot)
        return;
    m_ListA.clear();
    m_ListB.clear();
    m_Visible.clear();
    CGameCamera* camera = SlotCamera();
    if (camera == nullptr)
        return;
    // The placed objects measure their distance and level of detail from this view.
    S_FIELD_VIEW& view = g_FieldRenderState.aViews[m_nCameraSlot];
    view.fX = camera->vEye.x;
    view.fZ = camera->vEye.z;
    view.fRange = camera->GetGameFar();
    g_FieldRenderState.nCurrentView = m_nCameraSlot;
    CullForCamera(*camera, g_FieldState.nPlacementId, 1);
}

int CFieldTask::CullPlacement(const IFieldBoxTest& test, int32_t placementId)
{
    std::uint8_t* block = GetMotResource(static_cast<uint32_t>(placementId));
    m_ListA.clear();
    m_ListB.clear();
    m_Visible.clear();
    m_pCulledBlock = block;
    std::uint8_t* root = GetMotRoot(block);
    if (root == nullptr)
        return 0;
    CullNode(test, block, root, 0);
    return 1;
}

int CFieldTask::CullForCamera(const CGameCamera& camera, int32_t placementId, int updateEffects)
{
    if (CullPlacement(CCameraBoxTest(camera), placementId) == 0)
        return 0;
    if (updateEffects)
        UpdateNodeEffects(camera.vEye, camera.GetGameFar(), m_pCulledBlock, GetMotRoot(m_pCulledBlock), 0);
    return 1;
}

void CFieldTask::RefreshVisibility(const qel2::CCamera& camera)
{
    if (g_FieldState.nPlacementId == 0 || m_nCameraSlot == kFieldNoCameraSlot)
        return;
    CullPlacement(CFrustumBoxTest(camera), g_FieldState.nPlacementId);
}

void CFieldTask::AddVisible(std::uint8_t* block, const std::uint8_t* node)
{
    uint32_t a = 0, b = 0;
    GetFieldNodeList(block, node, kFieldNodeListA, a);
    GetFieldNodeList(block, node, kFieldNodeListB, b);
    if (a != 0)
        m_ListA.push_back(node);
    if (b != 0)
        m_ListB.push_back(node);
    if (a != 0 || b != 0)
        m_Visible.push_back(node);
}

void CFieldTask::CollectAll(std::uint8_t* block, const std::uint8_t* node, int32_t depth)
{
    if (node == nullptr || depth > kFieldTreeDepthMax)
        return;
    AddVisible(block, node);
    for (int i = 0; i < 8; ++i)
        CollectAll(block, GetMotChild(block, node, i), depth + 1);
}

void CFieldTask::CullNode(const IFieldBoxTest& test, std::uint8_t* block, const std::uint8_t* node, int32_t depth)
{
    if (node == nullptr || depth > kFieldTreeDepthMax)
        return;
    m_pCulledBlock = block;
    float boxMin[3], boxMax[3];
    GetFieldNodeBox(node, boxMin, boxMax);
    const int32_t result = test.TestBox(boxMin, boxMax);
    if (result == 1) {
        CollectAll(block, node, depth);
    } else if (result == 2) {
        AddVisible(block, node);
        for (int i = 7; i >= 0; --i)
            CullNode(test, block, GetMotChild(block, node, i), depth + 1);
    }
}

void CFieldTask::UpdateNodeEffects(const S_VECTOR4& eye, float radius, std::uint8_t* block, const std::uint8_t* node,
                                   int32_t depth)
{
    if (node == nullptr || depth > kFieldTreeDepthMax)
        return;
    float boxMin[3], boxMax[3];
    GetFieldNodeBox(node, boxMin, boxMax);
    if (DistanceToBox2(eye, boxMin, boxMax) > radius * radius)
        return;
    uint32_t count = 0;
    S_FIELD_EFFECT_ENTRY* entries = GetFieldNodeEffects(block, node, count);
    IFieldEffects& effects = GetFieldEffects();
    for (uint32_t i = 0; i < count; ++i) {
        S_FIELD_EFFECT_ENTRY& entry = entries[i];
        if (entry.nActive == 0)
            continue;
        uint32_t range = 0;
        int32_t repeat = 0;
        if (!effects.FindEffectSetEntry(entry.nEffectSet, range, repeat))
            continue;
        // The range is squared here, once; the effect start takes it as it is.
        const float range2 = static_cast<float>(range) * static_cast<float>(range);
        if (repeat) {
            effects.StartLooping(entry, kLoopingEffectValue, range2);
        } else {
            effects.StartOneShot(entry, kOneShotEffectValue, range2);
            entry.nActive = 0;
        }
    }
    for (int i = 7; i >= 0; --i)
        UpdateNodeEffects(eye, radius, block, GetMotChild(block, node, i), depth + 1);
}

const S_FIELD_BLOCK_ENTRY* CFieldTask::GetVisibleBlockObjects(uint32_t index, uint32_t& count) const
{
    count = 0;
    if (index >= m_Visible.size())
        return nullptr;
    return GetFieldNodeList(m_pCulledBlock, m_Visible[index], kFieldNodeListA, count);
}

const S_FIELD_BLOCK_ENTRY* CFieldTask::GetVisibleBlockPieces(uint32_t index, uint32_t& count) const
{
    count = 0;
    if (index >= m_Visible.size())
        return nullptr;
    return GetFieldNodeList(m_pCulledBlock, m_Visible[index], kFieldNodeListB, count);
}

const S_TERRAIN_PIECE* CFieldTask::ResolveTerrainPiece(const S_FIELD_BLOCK_ENTRY& entry) const
{
    return m_TerrainPieces.Resolve(entry.nBlockId, entry.nOffset);
}

uint32_t CFieldTask::GetObjectCount() const
{
    return g_MapObjects.GetDrawnObjectCount();
}

IFieldModel* CFieldTask::GetObjectModel(uint32_t index)
{
    CPlacedObject* object = g_MapObjects.GetDrawnObject(index);
    return object ? &object->GetFieldModel() : nullptr;
}

IFieldModel* CFieldTask::ResolveBlockObject(const S_FIELD_BLOCK_ENTRY& entry)
{
    // Stands for a node whose record has no object (a placement without models): nothing drawn.
    static CPlacedObject s_NoObject;
    CFieldObjectTask* node = FindFieldObjectNode(entry.nBlockId);
    if (node == nullptr)
        return nullptr;
    S_OBJECT_RECORD* record = node->m_pAttachedRecord;
    return record && record->pObject ? &record->pObject->GetFieldModel() : &s_NoObject.GetFieldModel();
}

CFieldObjectTask* FindFieldObjectNode(int32_t id)
{
    return dynamic_cast<CFieldObjectTask*>(g_FieldTask.FindInTree(kTaskClassPlacedObject, id));
}

void SetAttachedObject(CTaskNode* node, S_OBJECT_RECORD* record)
{
    if (auto* object = dynamic_cast<CFieldObjectTask*>(node))
        object->m_pAttachedRecord = record;
}

int CreateFieldObjectNode(int32_t id, uint32_t type)
{
    return g_FieldTask.CreateFieldObject(id, type);
}

int32_t CFieldTask::GetLiveCount(int32_t which) const
{
    return static_cast<int32_t>(which == 0 ? m_ListA.size() : m_ListB.size());
}

int CFieldTask::PickRay(const S_VECTOR4& direction, int32_t& blockId, S_VECTOR4& point, S_VECTOR4& normal)
{
    CGameCamera* camera = SlotCamera();
    if (camera == nullptr)
        return 0;
    const S_VECTOR4 e = camera->vEye;
    const S_VECTOR4 f = {e.x + direction.x * kPickLength, e.y + direction.y * kPickLength,
                         e.z + direction.z * kPickLength, 1.0f};
    if (std::fabs(f.x - e.x) < kVerticalRay && std::fabs(f.z - e.z) < kVerticalRay)
        return 0;
    CMapCollision* set = g_MapCollisionManager.MainSet();
    if (set == nullptr)
        return 0;
    S_COLLISION_HIT step = PickHit();
    const int stepClear = set->QueryStep(e, f, step);
    const float stepT = stepClear ? 2.0f : step.fT;
    S_COLLISION_HIT segment = PickHit();
    const int segmentClear = set->QuerySegment(e, f, kPickSegmentRadius, segment);
    const S_COLLISION_HIT* result = &step;
    if (!segmentClear && segment.fT < stepT)
        result = &segment;
    else if (stepClear)
        return 0;
    blockId = result->nHitBlockId;
    point = result->vPoint;
    normal = result->vDirection;
    Vec3Normalize(normal);
    return 1;
}

int CFieldTask::PickTerrain(const S_VECTOR4& direction, S_VECTOR4& point, S_VECTOR4& normal)
{
    point = {-50000.0f, -50000.0f, -50000.0f, 1.0f};
    normal = {0.0f, 1.0f, 0.0f, 0.0f};
    CGameCamera* camera = SlotCamera();
    if (camera == nullptr || GetTcfResource(g_CurrentMapNumbers.nTcfNumber) == nullptr)
        return 0;
    S_VECTOR4 d = direction;
    Vec3Normalize(d);
    const S_VECTOR4 e = camera->vEye;
    // A ray, not a segment: its far end may lie off the grid.
    const S_TERRAIN_RAY ray = {{e.x, e.y, e.z}, {d.x, d.y, d.z}};
    S_TERRAIN_POINT hit;
    if (!CTerrainGrid(GetTcfResource(g_CurrentMapNumbers.nTcfNumber)).GetCellBlock().IntersectRay(ray, hit))
        return 0;
    point = {hit.x, hit.y, hit.z, 1.0f};
    S_TERRAIN_POINT n;
    GetTerrainHeight(hit.x, hit.z, &n);
    constexpr float kFlat = 0.0011920929f;
    if (std::fabs(n.x) > kFlat || std::fabs(n.y) > kFlat || std::fabs(n.z) > kFlat) {
        normal = {n.x, n.y, n.z, 0.0f};
        Vec3Normalize(normal);
    }
    return 1;
}

void CFieldTask::SetFieldOption(uint8_t option)
{
    if (g_FieldState.nFieldOption != option)
        g_FieldState.nFieldOption = option;
}
