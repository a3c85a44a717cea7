/*
 * Sets up the queues and the scene context of the map-object renderer, binds the shaders of the
 * current pass and draws the filled queues in a fixed order. A world, deferred or water pass
 * begins the eleven queues, submits parts through SubmitByKind and SubmitToMapQueue, and ends in
 * FlushMapQueues; a full queue makes the submission flush and begin again midway. A queue has to
 * be ended before it is drawn and begun before it takes parts. m_nMode, m_nCameraSlot, m_nSkip and
 * m_fFar carry the pass's settings between the methods, so they are set before the steps that read
 * them.
 */
#include "Client/Render/Field/MapObjectRenderer.h"

#include <algorithm>

#include "Client/3D_Engine/Scene/Camera.h"

namespace {

// Shader-table slots each variant binds per mode.
struct S_PASS_SHADER_SLOTS {
    int32_t nStd, nTrunk, nLeaf, nStdT0; // modes 1-3
    int32_t nScenery;                    // modes 5, 6
    int32_t nCWater, nSWater;            // mode 7
};
// Indexed by EFieldVariant, so the rows must keep the order of its values.
constexpr S_PASS_SHADER_SLOTS kShaderSlots[3] = {
    {13, 24, 26, 15, 17, 19, 21}, // shader model 2
    {14, 25, 27, 16, 18, 23, 23}, // fixed function: one water shader in both slots
    {13, 24, 26, 15, 17, 19, 21}, // shader model 3
};

constexpr int32_t kWorldAllowance = 2500;
constexpr int32_t kWaterAllowance = 20;

} // namespace

CMapObjectRenderer::CMapObjectRenderer(EFieldVariant variant, IMapRenderHost& host) : m_nVariant(variant), m_Host(host) {}

CMapObjectRenderer::~CMapObjectRenderer()
{
    Release();
}

bool CMapObjectRenderer::Init()
{
    m_nMode = MAP_MODE_WORLD;
    m_bHasContext = m_Host.AcquireSceneContext();
    // A failed Init leaves what it has already acquired in place; Release, which the destructor
    // also calls, gives it back.
    if (!m_bHasContext)
        return false;
    for (int i = 0; i < kMapQueueSlots; ++i) {
        const int32_t items = i == kMapExtraQueue ? kMapExtraQueueItems : kMapQueueItems;
        m_apQueues[i] = m_Host.CreateQueue(i, kMapQueueBuckets, kMapQueueEntries, items);
        if (!m_apQueues[i])
            return false;
    }
    return true;
}

void CMapObjectRenderer::Release()
{
    // The queues go before the scene context they are drawn with. Pointers and flag are cleared,
    // so a second Release does nothing to the host.
    for (std::unique_ptr<IMapQueue>& queue : m_apQueues) {
        if (queue)
            queue->Release();
        queue.reset();
    }
    if (m_bHasContext)
        m_Host.ReleaseSceneContext();
    m_bHasContext = false;
    m_Deferred.clear();
    m_Faded.clear();
    m_Special.clear();
}

bool CMapObjectRenderer::BindPassShaders()
{
    const S_PASS_SHADER_SLOTS& slots = kShaderSlots[m_nVariant];
    switch (m_nMode) {
    case MAP_MODE_WORLD:
    case MAP_MODE_WORLD_2:
    case MAP_MODE_DEFERRED: {
        qel2::CShader* std = m_Host.GetTableShader(slots.nStd);
        qel2::CShader* trunk = m_Host.GetTableShader(slots.nTrunk);
        qel2::CShader* leaf = m_Host.GetTableShader(slots.nLeaf);
        qel2::CShader* stdT0 = m_Host.GetTableShader(slots.nStdT0);
        // All lookups come before the first SetViewShader, so a missing shader leaves the view's
        // slots untouched.
        if (!std || !trunk || !leaf || !stdT0)
            return false;
        m_Host.SetViewShader(VIEW_SLOT_STD, std);
        m_Host.SetViewShader(VIEW_SLOT_TRUNK, trunk);
        m_Host.SetViewShader(VIEW_SLOT_LEAF, leaf);
        m_Host.SetViewShader(VIEW_SLOT_STD_T0, stdT0);
        return true;
    }
    case MAP_MODE_SCENERY:
    case MAP_MODE_SCENERY_DEPTH: {
        qel2::CShader* scenery = m_Host.GetTableShader(slots.nScenery);
        if (!scenery)
            return false;
        m_Host.SetViewShader(VIEW_SLOT_SCENERY, scenery);
        return true;
    }
    case MAP_MODE_WATER: {
        qel2::CShader* cwater = m_Host.GetTableShader(slots.nCWater);
        qel2::CShader* swater = m_Host.GetTableShader(slots.nSWater);
        if (!cwater || !swater)
            return false;
        m_Host.SetViewShader(VIEW_SLOT_CWATER, cwater);
        m_Host.SetViewShader(VIEW_SLOT_SWATER, swater);
        m_Host.BindWaterTargets(cwater, swater);
        return true;
    }
    default:
        return true;
    }
}

void CMapObjectRenderer::UpdateTime(float seconds)
{
    // A pause of 0.2 s advances the clocks by 0.05 only, and a zero step still advances them by
    // 1/120. Modes 2 and 3 advance nothing.
    const float step = std::min(std::max(seconds, 1.0f / 120.0f), 0.05f);
    if (m_nMode == MAP_MODE_WORLD)
        m_Host.AdvanceShaderTime(step);
    else if (m_nMode == MAP_MODE_WATER && m_nVariant != FIELD_VARIANT_FIXED)
        m_Host.AdvanceWaterClocks(step);
}

bool CMapObjectRenderer::BeginMapQueues()
{
    int32_t allowance = 0;
    if (m_nMode >= MAP_MODE_WORLD && m_nMode <= MAP_MODE_DEFERRED)
        allowance = kWorldAllowance;
    else if (m_nMode == MAP_MODE_WATER)
        allowance = kWaterAllowance;
    else
        return true;
    // Stops short of kMapExtraQueue, which DrawFarScenery begins itself. Begin refuses a queue
    // that is still open, so a flush has to come between two calls.
    for (int i = 0; i < kMapQueueCount; ++i) {
        if (m_apQueues[i] && !m_apQueues[i]->Begin(allowance))
            return false;
    }
    return true;
}

bool CMapObjectRenderer::DrawMapQueue(int index, const qel2::CCamera& camera)
{
    IMapQueue* queue = GetQueue(index);
    if (!queue || queue->GetUsedEntries() == 0)
        return true;
    if (!m_bHasContext || !m_Host.BeginView(camera))
        return false;
    DrawMapQueueStates(index, *queue, m_Host.GetStates(), m_nSkip);
    m_Host.EndView();
    return true;
}

bool CMapObjectRenderer::DrawQueueDepthPushed(int index, const qel2::CCamera& camera, float push)
{
    bool ok;
    if (push == 0.0f) {
        ok = DrawMapQueue(index, camera);
    } else {
        // A copy with both planes moved out: decals win the depth test against their base.
        qel2::CCamera pushed(camera);
        pushed.fNear += push;
        pushed.fFar += push;
        pushed.Update(false, true);
        ok = DrawMapQueue(index, pushed);
    }
    // The queue draws leave culling, depth and colour writes changed, so the defaults return after
    // each queue, even after a failed draw.
    m_Host.RestoreDefaultStates();
    return ok;
}

bool CMapObjectRenderer::FlushMapQueues(int32_t cameraSlot)
{
    m_nSkip = 0;
    // Ending comes before the camera check, so the queues are closed for the next Begin even when
    // nothing can be drawn.
    for (int i = 0; i < kMapQueueCount; ++i) {
        if (m_apQueues[i] && m_apQueues[i]->IsOpen())
            m_apQueues[i]->End();
    }
    qel2::CCamera* camera = m_Host.GetCamera(cameraSlot);
    if (!camera || !m_bHasContext)
        return false;
    // One millionth of the depth range: a range of 40000 gives 0.04 for queues 4, 5 and 9 and 0.08
    // for 6, 7 and 10, which must also win against the decals.
    const float d = (camera->fFar - camera->fNear) * 1e-6f;
    auto pushOf = [d](int index) {
        switch (index) {
        case 4: case 5: case 9: return d;
        case 6: case 7: case 10: return 2.0f * d;
        default: return 0.0f;
        }
    };
    bool ok = true;
    m_nSkip = kMapSkipAlpha;
    // Queues 4 to 7 ignore the skip mask and draw both their ranges in this sweep; queues 0 to 3
    // keep their alpha ranges for the next. The draw stands left of && so that one failure does
    // not stop the rest.
    for (int index : {0, 1, 2, 3, 4, 5, 6, 7})
        ok = DrawQueueDepthPushed(index, *camera, pushOf(index)) && ok;
    m_nSkip = kMapSkipOpaque;
    for (int index : {3, 2, 1, 0})
        ok = DrawQueueDepthPushed(index, *camera, pushOf(index)) && ok;
    m_nSkip = 0;
    for (int index : {8, 9, 10})
        ok = DrawQueueDepthPushed(index, *camera, pushOf(index)) && ok;
    return ok;
}

bool CMapObjectRenderer::SubmitToMapQueue(int queueIndex, S_FIELD_MODEL_PART& part, uint32_t bucket, int32_t itemKind)
{
    IMapQueue* queue = GetQueue(queueIndex);
    if (!queue)
        return true;
    // One entry per primitive group, capped at the queue's full size; a part without an instance
    // needs none. With 8000 of 8192 entries used, a part of 300 groups forces a flush.
    const int32_t needed = part.pInstance ? static_cast<int32_t>(std::min<uint32_t>(part.nPrimitiveGroups, kMapQueueEntries)) : 0;
    if (queue->GetEntryCapacity() - queue->GetUsedEntries() < needed) {
        // The flush and restart below cover only the eleven map queues, so they could not make
        // room in the far-scenery queue.
        if (m_nMode == MAP_MODE_SCENERY || m_nMode == MAP_MODE_SCENERY_DEPTH)
            return false;
        // Draw what is queued so far and start again.
        if (!FlushMapQueues(m_nCameraSlot) || !BeginMapQueues())
            return false;
        if (queue->GetEntryCapacity() - queue->GetUsedEntries() < needed)
            return false;
    }
    // The result is not passed on: a part dropped because the item allowance is used up still
    // counts as submitted.
    queue->Push(part, bucket, itemKind, kMapStateValue);
    return true;
}

bool CMapObjectRenderer::SubmitByKind(int32_t kind, S_FIELD_MODEL_PART& part, uint32_t bucket)
{
    if (kind < 0 || kind >= kFieldMaterialKinds) {
        ++m_nSkippedKinds;
        return true;
    }
    const S_MAP_SUBMIT_ENTRY& entry = kMapSubmitTable[kind];
    return SubmitToMapQueue(entry.nQueue, part, bucket, entry.nItemKind);
}

uint32_t CMapObjectRenderer::BucketOf(const IFieldModel& model) const
{
    const float distance = const_cast<IFieldModel&>(model).GetState().fDistance;
    // The negated tests also catch NaN, which would otherwise reach the integer conversion; such
    // distances go to the last bucket.
    if (!(m_fFar > 0.0f) || !(distance >= 0.0f))
        return kMapQueueBuckets - 1;
    // With a far plane of 40000, a distance of 10000 falls into bucket 256; from about 39961 on
    // everything shares bucket 1023.
    const float level = distance / m_fFar * static_cast<float>(kMapQueueBuckets);
    return level >= static_cast<float>(kMapQueueBuckets - 1) ? kMapQueueBuckets - 1 : static_cast<uint32_t>(level);
}
