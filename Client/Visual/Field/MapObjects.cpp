/*
 * Builds placed objects from an OPF placement entry and the MPF models its parts name, and keeps
 * the dynamic ones by id. Both the object list and CreateMapObject go through BuildPlacedObject
 * into BuildFromEntry, which fills a record and attaches it to the field node of that id.
 * Object-list records are handed out and come back through ReleasePlacedObject; dynamic ones live
 * in m_Live, may pass to m_Fading on removal, and are freed by RemoveFadedObjects. The drawn list
 * holds raw pointers taken from both maps, so a change to the objects must set m_bObjectsDirty.
 */
#include "Client/Visual/Field/MapObjects.h"

#include <cmath>
#include <cstring>

#include "Client/Base/TaskMessage.h"
#include "Client/Visual/Field/FieldTask.h"

CMapObjects g_MapObjects;

namespace {

// The model record of an MPF part offset, checked against the block: its two header words and
// its texture words lie inside. Null when they do not.
const std::uint8_t* FindModelRecord(std::uint8_t* mpf, std::uint32_t offset, std::uint32_t& textureCount)
{
    // Offset 0 means no model. The texture range is computed in 64 bits, because a count of
    // 0x40000000 times 4 would wrap to 0 in 32 bits and pass the check.
    const std::uint32_t size = GetBlockSize(mpf);
    if (offset == 0 || !BlockRangeFits(offset, 8, size))
        return nullptr;
    textureCount = ReadBlockWord(mpf + offset + 4);
    if (!BlockRangeFits(std::uint64_t(offset) + 8, std::uint64_t(textureCount) * 4, size))
        return nullptr;
    return mpf + offset;
}

// Transforms all eight corners of the entry's box and bounds the results, since a rotated box no
// longer has its extremes at the two stored corners. Bits 0, 1 and 2 of the corner number choose
// high or low for x, y and z: corner 5 is high x, low y, high z.
void RebuildBox(const std::uint8_t* entry, const S_MATRIX44& t, S_OBJECT_RECORD& record)
{
    float lo[3], hi[3];
    OpfEntry::GetVectors(entry, lo, hi);
    float boxMin[3] = {FLT_MAX, FLT_MAX, FLT_MAX};
    float boxMax[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
    for (int corner = 0; corner < 8; ++corner) {
        const float p[3] = {(corner & 1) ? hi[0] : lo[0], (corner & 2) ? hi[1] : lo[1], (corner & 4) ? hi[2] : lo[2]};
        for (int c = 0; c < 3; ++c) {
            const float v = p[0] * t.m[0][c] + p[1] * t.m[1][c] + p[2] * t.m[2][c] + t.m[3][c];
            boxMin[c] = v < boxMin[c] ? v : boxMin[c];
            boxMax[c] = v > boxMax[c] ? v : boxMax[c];
        }
    }
    float d2 = 0.0f;
    for (int c = 0; c < 3; ++c) {
        record.afBoxMin[c] = boxMin[c];
        record.afBoxMax[c] = boxMax[c];
        record.afCentre[c] = (boxMin[c] + boxMax[c]) * 0.5f;
        d2 += (boxMax[c] - boxMin[c]) * (boxMax[c] - boxMin[c]);
    }
    // Radius of the sphere around the box centre: sides 2, 3 and 6 give sqrt(49) * 0.5 = 3.5.
    record.fHalfDiagonal = std::sqrt(d2) * 0.5f;
}

// Deleting a record does not delete its object, so this has to run first. The pointer is cleared
// so that a second call does nothing.
void DestroyObject(S_OBJECT_RECORD& record)
{
    delete record.pObject;
    record.pObject = nullptr;
}

// Zeroing leaves pObject null, which the first DestroyObject relies on. State 1 is the starting
// state, so asking for state 1 on a fresh record rebuilds nothing.
std::unique_ptr<S_OBJECT_RECORD> NewRecord()
{
    auto record = std::make_unique<S_OBJECT_RECORD>();
    std::memset(record.get(), 0, sizeof(S_OBJECT_RECORD));
    record->nState = 1;
    return record;
}

} // namespace

// The game set-up removes every object before the device goes; nothing here reaches for the
// field task, which may already be gone when the program's static objects are destroyed.
CMapObjects::~CMapObjects() = default;

// ---- the object list

void* CMapObjects::BuildPlacedObject(std::uint32_t objectId, std::uint32_t placementKey, std::uint32_t placementSet,
                                     std::uint32_t modelSet, const float transform[16])
{
    // The build result is ignored: the caller gets a record even when the entry or a resource is
    // missing, then with a null pObject. The caller owns it until it returns it through
    // ReleasePlacedObject.
    std::unique_ptr<S_OBJECT_RECORD> record = NewRecord();
    BuildPlacedObject(objectId, placementKey, placementSet, modelSet, transform, *record, true, false);
    return record.release();
}

void CMapObjects::ReleasePlacedObject(std::uint32_t objectId, void* object)
{
    // Without a record there is nothing to free, but the node of that id still loses whatever
    // record it points to.
    auto* record = static_cast<S_OBJECT_RECORD*>(object);
    if (!record) {
        if (CFieldObjectTask* node = FindFieldObjectNode(static_cast<std::int32_t>(objectId)))
            node->m_pAttachedRecord = nullptr;
        return;
    }
    ReleaseObjectRecord(*record);
    delete record;
}

void CMapObjects::ReleaseObjectRecord(S_OBJECT_RECORD& record)
{
    // The node is detached only while it still points to this record. When an id was removed with
    // a fade and created again, the node may already belong to the newer record, which must stay
    // attached.
    CFieldObjectTask* node = FindFieldObjectNode(static_cast<std::int32_t>(record.nObjectId));
    if (node && node->m_pAttachedRecord == &record)
        SetAttachedObject(node, nullptr);
    DestroyObject(record);
}

int CMapObjects::BuildPlacedObject(std::uint32_t objectId, std::uint32_t placementKey, std::uint32_t placementSet,
                                   std::uint32_t modelSet, const float transform[16], S_OBJECT_RECORD& record,
                                   bool rebuildBox, bool dynamic)
{
    // Id, key and transform are stored before any check, so a record whose build fails can still
    // be identified and placed.
    record.nObjectId = objectId;
    record.nPlacementKey = placementKey;
    std::memcpy(record.afTransform, transform, sizeof(record.afTransform));
    if (modelSet == 0 || placementSet == 0)
        return 0;
    std::uint8_t* mpf = GetMpfResource(modelSet);
    std::uint8_t* opf = GetOpfResource(placementSet);
    if (!mpf || !opf)
        return 0;
    const std::uint8_t* entry = FindOpfEntry(opf, placementKey);
    if (!entry)
        return 0;
    BuildFromEntry(mpf, entry, record, rebuildBox, dynamic);
    return 1;
}

void CMapObjects::BuildFromEntry(std::uint8_t* mpf, const std::uint8_t* entry, S_OBJECT_RECORD& record,
                                 bool rebuildBox, bool dynamic)
{
    const std::uint32_t objectId = record.nObjectId;
    S_MATRIX44 t;
    std::memcpy(&t, record.afTransform, sizeof(t));
    // Without a rebuild the box already in the record stands, and the size class below is computed
    // from it.
    if (rebuildBox)
        RebuildBox(entry, t, record);

    // The record may still hold an earlier object, which would leak if the pointer were simply
    // overwritten.
    DestroyObject(record);
    auto* object = new CPlacedObject;
    record.pObject = object;

    const std::uint32_t group = ReadBlockWord(entry + 40);
    const std::uint32_t parts = OpfEntry::GetPartCount(entry);
    // Parts are all or nothing: each needs a model record inside the block and a successful build,
    // and the first failure ends the loop.
    for (std::uint32_t i = 0; i < parts; ++i) {
        const std::uint8_t* part = OpfEntry::GetPart(entry, static_cast<std::int32_t>(i));
        std::uint32_t textureCount = 0;
        const std::uint8_t* model = part ? FindModelRecord(mpf, ReadBlockWord(part), textureCount) : nullptr;
        bool built = false;
        if (model) {
            // Each texture word gives its low 16 bits as a number within the placed-texture group.
            // The model number is the first 16 bits of the model record, and a nonzero group
            // shifts the variant.
            std::vector<std::uint32_t> textures(textureCount);
            for (std::uint32_t k = 0; k < textureCount; ++k)
                textures[k] = kPlacedTextureGroup + (ReadBlockWord(model + 8 + 4 * std::uint64_t(k)) & 0xFFFF);
            std::uint16_t number;
            std::memcpy(&number, model, 2);
            const std::int32_t variant =
                static_cast<std::int32_t>(ReadBlockWord(part + 4)) + (group != 0 ? kGroupVariantShift : 0);
            auto objectPart = std::make_unique<CPlacedObjectPart>();
            bool translucent = false;
            if (BuildObjectPart(kPlacedModelGroup + number, textureCount, textures.data(), variant, *objectPart,
                                &translucent)) {
                objectPart->BuildNodeMatrices();
                objectPart->UpdateWorldTransform(t);
                // One translucent part marks the whole object.
                if (translucent)
                    object->SetTranslucentMaterial();
                object->AddPart(std::move(objectPart));
                built = true;
            }
        }
        // The empty object stays in the record, so a non-null pObject does not mean that there are
        // parts to draw.
        if (!built) {
            // One failed part leaves the object without any.
            object->DestroyParts();
            break;
        }
    }

    // The node must exist by now, or the record stays unattached; CreateMapObject therefore makes
    // the node before it builds.
    if (ReadBlockWord(entry + 28) != kPlacementTypeUnattached)
        if (CFieldObjectTask* node = FindFieldObjectNode(static_cast<std::int32_t>(objectId)))
            SetAttachedObject(node, &record);
    object->SetSource(&record);
    object->SetGroup(group);
    object->SetSizeClass(kSizeClassLarge);
    // Dynamic objects keep the large size class and skip the distance fade. Others are classed by
    // box volume, so a box of 2 by 3 by 4 is classed as 24.
    if (!dynamic) {
        const float volume = (record.afBoxMax[0] - record.afBoxMin[0]) * (record.afBoxMax[1] - record.afBoxMin[1]) *
                             (record.afBoxMax[2] - record.afBoxMin[2]);
        object->SetSizeClass(CPlacedObject::SizeClassOf(volume));
        // With a valid current view the fade target is worked out from the distance and size
        // class, in that order. The value then jumps to the target, so a newly loaded object does
        // not fade in.
        if (g_FieldRenderState.nCurrentView < kFieldViewCount) {
            object->UpdateDistance(GetCurrentFieldView());
            object->UpdateSizeClassFade();
            object->SetFadeValue(object->GetFadeTarget());
        }
    }
}

int CMapObjects::BuildObjectPart(std::uint32_t modelId, std::uint32_t count, const std::uint32_t* textureIds,
                                 std::int32_t variant, CPlacedObjectPart& part, bool* translucent)
{
    return part.Build(modelId, count, textureIds, variant, g_FieldRenderState.nRenderFlagBase, translucent) ? 1 : 0;
}

// ---- dynamic objects

int CMapObjects::CreateMapObject(std::uint32_t objectId, std::uint32_t placementKey, std::uint32_t modelSet,
                                 std::uint32_t placementSet, const float transform[16])
{
    // The entry is looked up before anything is made, so an unknown key returns 0 and leaves no
    // node or record behind.
    std::uint8_t* opf = placementSet != 0 ? GetOpfResource(placementSet) : nullptr;
    const std::uint8_t* entry = opf ? FindOpfEntry(opf, placementKey) : nullptr;
    if (!entry)
        return 0;
    // A known id keeps its record, its node and its auxiliary record: nothing is built for it.
    if (m_Live.count(objectId) == 0) {
        // The node comes first so that the build can attach the record to it. Moving the
        // unique_ptr into the map afterwards keeps the record's address, so the node's pointer
        // stays good.
        CreateFieldObjectNode(static_cast<std::int32_t>(objectId), ReadBlockWord(entry + 28));
        std::unique_ptr<S_OBJECT_RECORD> record = NewRecord();
        // BuildPlacedObject takes the placement set before the model set, the reverse of this
        // method's parameters. Both are plain integers, so a swap would compile unnoticed.
        BuildPlacedObject(objectId, placementKey, placementSet, modelSet, transform, *record, true, true);
        m_Live[objectId] = std::move(record);
        m_bObjectsDirty = true;
    }
    // An auxiliary record is made when the entry's word at +32 is positive as a signed number and
    // the id has none yet. Serial 0 means the numbers have run out; the object then simply goes
    // without.
    if (static_cast<std::int32_t>(ReadBlockWord(entry + 32)) > 0 && m_Aux.count(objectId) == 0) {
        const std::uint32_t serial = NextAuxSerial();
        if (serial != 0) {
            auto aux = std::make_unique<S_AUX_RECORD>();
            std::memset(aux.get(), 0, sizeof(S_AUX_RECORD));
            aux->nSerial = serial;
            aux->nEntryWord = ReadBlockWord(entry + 32);
            aux->nOne = 1;
            float lo[3], hi[3];
            OpfEntry::GetVectors(entry, lo, hi);
            // The extent is the size of the entry's own box before the transform: -1 to 3 gives 4.
            for (int c = 0; c < 3; ++c)
                aux->afExtent[c] = hi[c] - lo[c];
            std::memcpy(aux->afTransform, transform, sizeof(aux->afTransform));
            m_Aux[objectId] = std::move(aux);
        }
    }
    return 1;
}

int CMapObjects::SetMapObjectState(std::uint32_t objectId, std::int32_t state)
{
    // Valid states are 1 to 7. Asking for the current state succeeds without a rebuild.
    S_OBJECT_RECORD* record = FindMapObject(objectId);
    if (!record || state < 1 || state > 7)
        return 0;
    if (record->nState == static_cast<std::uint32_t>(state))
        return 1;
    record->nState = static_cast<std::uint32_t>(state);
    const std::uint32_t placementSet = g_CurrentMapNumbers.nDynamicPlacementSet;
    std::uint8_t* opf = placementSet != 0 ? GetOpfResource(placementSet) : nullptr;
    const std::uint8_t* entry = opf ? FindOpfEntry(opf, record->nPlacementKey) : nullptr;
    if (!entry)
        return 0;
    DestroyObject(*record);
    m_bObjectsDirty = true;
    // Key 0 means the entry has no object for this state: the record stays live with a null
    // pObject and is left out of the drawn list.
    const std::uint32_t key = OpfEntry::GetStateKey(entry, state);
    if (key != 0) {
        float transform[16];
        // The copy is needed because BuildPlacedObject copies the transform back into this same
        // record, and memcpy must not be given overlapping memory.
        std::memcpy(transform, record->afTransform, sizeof(transform));
        BuildPlacedObject(objectId, key, placementSet, g_CurrentMapNumbers.nDynamicModelSet, transform, *record, true,
                          true);
    }
    return 1;
}

int CMapObjects::SetMapObjectAlpha(std::uint32_t objectId, std::int32_t percent, int keepCurrent)
{
    S_OBJECT_RECORD* record = FindMapObject(objectId);
    if (!record || !record->pObject)
        return 0;
    // 40 percent becomes a target of 0.4; values are not clamped here. With keepCurrent the object
    // fades from its present value, without it the change is immediate.
    const float target = static_cast<float>(percent) * 0.01f;
    record->pObject->SetFadeTarget(target);
    if (!keepCurrent)
        record->pObject->SetFadeValue(target);
    return 1;
}

std::uint32_t CMapObjects::GetMapObjectFlag(std::uint32_t objectId) const
{
    const S_OBJECT_RECORD* record = FindMapObject(objectId);
    return record && record->pObject && record->pObject->HasTranslucentMaterial() ? 1u : 0u;
}

void CMapObjects::SetMapObjectPartFlags(std::uint32_t objectId, std::uint32_t bits)
{
    // Reaches live objects only; one that is fading out keeps its bits.
    const S_OBJECT_RECORD* record = FindMapObject(objectId);
    if (!record || !record->pObject)
        return;
    for (std::int32_t i = 0; i < record->pObject->GetPartCount(); ++i)
        record->pObject->GetPart(i)->SetLightBits(bits);
}

// Detaches the node and deletes the object before the record goes. The map slot is left holding
// null, so callers must erase it or clear the map.
void CMapObjects::FreeRecord(std::unique_ptr<S_OBJECT_RECORD>& record)
{
    if (record)
        ReleaseObjectRecord(*record);
    record.reset();
}

void CMapObjects::RemoveMapObject(std::uint32_t objectId, int fade)
{
    auto live = m_Live.find(objectId);
    if (live != m_Live.end()) {
        // The record leaves m_Live at once, so the id can be created again while the old object is
        // still fading.
        std::unique_ptr<S_OBJECT_RECORD> record = std::move(live->second);
        m_Live.erase(live);
        if (record->pObject && fade) {
            record->pObject->SetFadeTarget(0.0f);
            // A record still fading from an earlier removal of the id goes first.
            auto older = m_Fading.find(objectId);
            if (older != m_Fading.end()) {
                // Assigning over the older entry would delete its record but leak the object it
                // holds.
                FreeRecord(older->second);
                m_Fading.erase(older);
            }
            m_Fading[objectId] = std::move(record);
        } else {
            FreeRecord(record);
        }
        m_bObjectsDirty = true;
        // The node is told to go after the record has been dealt with, because freeing a record
        // looks the node up to detach it.
        if (CFieldObjectTask* node = FindFieldObjectNode(static_cast<std::int32_t>(objectId)))
            static_cast<CTaskNode*>(node)->HandleMessage(
                S_TASK_MESSAGE(kTaskClassPlacedObject, static_cast<std::int32_t>(objectId), TASK_KIND_DESTROY, 0));
    }
    // The auxiliary record goes at once, even when the object fades or the id was not live.
    m_Aux.erase(objectId);
}

void CMapObjects::RemoveFadedObjects()
{
    for (auto it = m_Fading.begin(); it != m_Fading.end();) {
        const CPlacedObject* object = it->second->pObject;
        // The comparison is exact, so an object is released only once its fade value equals the
        // target. A record without an object has nothing to wait for.
        if (object == nullptr || object->GetFadeValue() == object->GetFadeTarget()) {
            FreeRecord(it->second);
            it = m_Fading.erase(it);
            m_bObjectsDirty = true;
        } else {
            ++it;
        }
    }
}

void CMapObjects::RemoveAllMapObjects()
{
    // The records are freed one by one before the maps are cleared, since clearing alone would
    // leave their objects and the nodes' pointers behind. The drawn list is emptied here too, as
    // it points at the deleted objects.
    for (auto& entry : m_Live)
        FreeRecord(entry.second);
    for (auto& entry : m_Fading)
        FreeRecord(entry.second);
    m_Live.clear();
    m_Fading.clear();
    m_Aux.clear();
    m_Objects.clear();
    m_bObjectsDirty = true;
}

int CMapObjects::AddMapObject(S_OBJECT_RECORD* record)
{
    // On 1 the map owns the record; on 0, for null or an id already live, it stays with the
    // caller.
    if (!record || m_Live.count(record->nObjectId) != 0)
        return 0;
    if (record->pObject) {
        // An object added this way fades in from 0 to 1.
        record->pObject->SetFadeValue(0.0f);
        record->pObject->SetFadeTarget(1.0f);
    }
    m_Live[record->nObjectId].reset(record);
    m_bObjectsDirty = true;
    return 1;
}

int CMapObjects::AddMapObjectAux(std::uint32_t objectId, S_AUX_RECORD* aux)
{
    // Ownership passes as in AddMapObject: taken on 1, left with the caller on 0.
    if (!aux || m_Aux.count(objectId) != 0)
        return 0;
    m_Aux[objectId].reset(aux);
    return 1;
}

std::uint32_t CMapObjects::NextAuxSerial()
{
    // Stops at the top instead of wrapping, because 0 is the answer for no serial. 0xFFFFFFFF is
    // the last one handed out.
    if (m_nAuxSerial == 0xFFFFFFFFu)
        return 0;
    return ++m_nAuxSerial;
}

// The map keeps ownership; the pointer is good until the object is removed. Fading records are not
// found here.
S_OBJECT_RECORD* CMapObjects::FindMapObject(std::uint32_t objectId) const
{
    auto it = m_Live.find(objectId);
    return it != m_Live.end() ? it->second.get() : nullptr;
}

S_OBJECT_RECORD* CMapObjects::FindFadingObject(std::uint32_t objectId) const
{
    auto it = m_Fading.find(objectId);
    return it != m_Fading.end() ? it->second.get() : nullptr;
}

S_AUX_RECORD* CMapObjects::FindAuxRecord(std::uint32_t objectId) const
{
    auto it = m_Aux.find(objectId);
    return it != m_Aux.end() ? it->second.get() : nullptr;
}

void CMapObjects::CollectObjects()
{
    // The list is rebuilt on demand, live objects before fading ones, leaving out records without
    // an object.
    if (!m_bObjectsDirty)
        return;
    m_Objects.clear();
    for (const RecordMap* map : {&m_Live, &m_Fading})
        for (const auto& entry : *map)
            if (entry.second->pObject)
                m_Objects.push_back(entry.second->pObject);
    m_bObjectsDirty = false;
}

std::uint32_t CMapObjects::GetDrawnObjectCount()
{
    CollectObjects();
    return static_cast<std::uint32_t>(m_Objects.size());
}

CPlacedObject* CMapObjects::GetDrawnObject(std::uint32_t index)
{
    // An index past the end gives null. Adding or removing objects between calls can shift the
    // indices, so a count holds only until the next change.
    CollectObjects();
    return index < m_Objects.size() ? m_Objects[index] : nullptr;
}
