// The shadow-map module's map-object casters: the field's placed objects and the models of its
// object map that reach into the shadow volume, with their records in the field module's box
// tables, and the submission of their solid parts into the caster queue.
#include "Client/Actor/Drawing/ShadowMapModule.h"

#include <algorithm>

#include "Client/Data/FieldScene.h"
#include "Client/Render/Field/FieldRenderModule.h"
#include "Client/Render/Passes/GameShadowMapper.h"

namespace {

constexpr int32_t kShadowStateValue = 17;

// The kinds drawn in the solid queues (base layers); decals and overlays lie on them and cast
// nothing of their own.
bool IsCastingKind(int32_t kind)
{
    return (kind >= 0 && kind <= 5) || (kind >= 18 && kind <= 23);
}

void SetIdentity(S_MATRIX44& m)
{
    m = {};
    m.m[0][0] = m.m[1][1] = m.m[2][2] = m.m[3][3] = 1.0f;
}

} // namespace

bool SubmitModelToShadow(IFieldModel& model, CRenderQueue& queue, int32_t bucket, int32_t itemKind, int32_t& budget)
{
    S_VECTOR4 centre, boxMin, boxMax;
    float radius = 0.0f;
    model.GetBounds(centre, radius, boxMin, boxMax);
    if (!(boxMax.y - boxMin.y > kFlatCasterHeight))
        return false;
    for (uint32_t i = 0; i < model.GetPartCount(); ++i) {
        const S_FIELD_MODEL_PART* part = model.GetPart(i);
        if (!part || !part->pInstance || !IsCastingKind(part->nMaterialKind))
            continue;
        const int32_t groups = static_cast<int32_t>(std::min<uint32_t>(part->nPrimitiveGroups, INT32_MAX));
        if (groups >= budget)
            continue;
        // The part's own list (0 or 1): its group index counts within that list.
        if (queue.Push(part->pInstance, bucket, itemKind, static_cast<int32_t>(part->nPass), kShadowStateValue, 0,
                       nullptr) != 0)
            budget -= groups;
    }
    return true;
}

void CShadowMapModule::AddObjectCaster(IFieldModel& model, CFieldBoxTable& table, uint32_t& next,
                                       std::vector<S_OBJECT_CASTER>& casters)
{
    // Each caster keeps its record: a full table takes no more casters this frame.
    if (next >= table.GetCount())
        return;
    S_FIELD_BOX_RECORD& record = table.GetRecords()[next];
    S_VECTOR4 centre, boxMin, boxMax;
    float radius = 0.0f;
    model.GetBounds(centre, radius, boxMin, boxMax);
    if (!(boxMax.y - boxMin.y > kFlatCasterHeight) || !(boxMax.x >= boxMin.x) || !(boxMax.z >= boxMin.z)) {
        S_MATRIX44* matrix = record.pMatrix;
        record = S_FIELD_BOX_RECORD{};
        record.pMatrix = matrix;
        return;
    }
    const S_VECTOR4 lo = {boxMin.x, boxMin.y, boxMin.z, 1.0f};
    const S_VECTOR4 hi = {boxMax.x, boxMax.y, boxMax.z, 1.0f};
    if (!ShadowBoxesOverlap(lo, hi, m_Volume.vMin, m_Volume.vMax))
        return;
    record.vMin = lo;
    record.vMax = hi;
    if (record.pMatrix)
        SetIdentity(*record.pMatrix);
    ++next;
    // The box is already in world space: the record's identity matrix is not needed to test it.
    casters.push_back({&model, qel2::S_SHADOW_BOX{lo, hi, nullptr}});
}

void CShadowMapModule::CollectObjectCasters(IFieldScene& scene, CFieldRenderModule& field)
{
    field.EnsureBoxTables();
    CFieldBoxTable& objects = field.GetBoxTable(0);
    CFieldBoxTable& models = field.GetBoxTable(1);
    if (objects.GetCount() == 0 && models.GetCount() == 0)
        return;
    // The placed objects of the blocks the field's last cull found; an object listed by two
    // blocks casts once.
    uint32_t next = 0;
    for (uint32_t b = 0; b < scene.GetVisibleBlockCount(); ++b) {
        uint32_t count = 0;
        const S_FIELD_BLOCK_ENTRY* entries = scene.GetVisibleBlockObjects(b, count);
        for (uint32_t k = count; entries && k-- > 0;) {
            IFieldModel* model = scene.ResolveBlockObject(entries[k]);
            if (!model || model->GetPartCount() == 0)
                continue;
            const bool listed = std::any_of(m_ObjectCasters.begin(), m_ObjectCasters.end(),
                                            [model](const S_OBJECT_CASTER& c) { return c.pModel == model; });
            if (!listed)
                AddObjectCaster(*model, objects, next, m_ObjectCasters);
        }
    }
    // The models of the object map (those past the far scenery, which is drawn scaled far away
    // and casts nothing); one a block already listed casts once.
    next = 0;
    for (uint32_t i = scene.GetSceneryCount(); i < scene.GetObjectCount(); ++i) {
        IFieldModel* model = scene.GetObjectModel(i);
        if (!model || model->GetPartCount() == 0)
            continue;
        const bool listed = std::any_of(m_ObjectCasters.begin(), m_ObjectCasters.end(),
                                        [model](const S_OBJECT_CASTER& c) { return c.pModel == model; });
        if (!listed)
            AddObjectCaster(*model, models, next, m_ModelCasters);
    }
    m_nObjectCasters = static_cast<uint32_t>(m_ObjectCasters.size());
    m_nModelCasters = static_cast<uint32_t>(m_ModelCasters.size());
}

void CShadowMapModule::SubmitObjectCasters(const std::vector<S_OBJECT_CASTER>& casters, int32_t& budget, bool open)
{
    for (const S_OBJECT_CASTER& caster : casters) {
        if (budget <= 0)
            return;
        if (!m_pMapper->TestBounds(caster.box))
            continue;
        // Counted when one of its parts went into the queue.
        const int32_t before = budget;
        if (open && SubmitModelToShadow(*caster.pModel, m_Queue, 0, 0, budget) && budget < before)
            ++m_nSubmitted;
    }
}
