/*
 * Draws the visible actors pass by pass through render queues. Init has to set up the queues and
 * the scene context first; pass 0 then fills m_Collected, which the later passes read, so it has
 * to come first in a frame. A drawing pass binds its shaders, lets the models submit their parts
 * into a queue, and has FlushQueue end that queue and draw it with the states DrawQueueStates
 * picks by queue index. DrawActorInSlot goes around the collected list and uses queue 1 for its
 * one actor.
 */
#include "Client/Actor/Drawing/ActorRenderModule.h"

#include "Client/Actor/Models/ActorModel.h"
#include "Client/Actor/ActorTask.h"

namespace {

struct S_QUEUE_SIZES {
    int32_t nBuckets;
    int32_t nEntries;
    int32_t nItems;
};

// Queues 0 (pass 1), 1 (the single actor), 2 (pass 8), 3 (pass 3), 4 (pass 4) and 5, which
// is set up but drawn by no pass.
constexpr S_QUEUE_SIZES kQueueSizes[kActorQueueCount] = {
    {1024, 8192, 10000}, {1024, 100, 20}, {1024, 8192, 10000}, {1024, 8192, 30}, {2, 8192, 100}, {2, 8192, 100},
};

// Shader-table slots of the three view shader groups (view slots 0-4, 7-11 and 17-21) by
// variant, and the skin row mode each variant uses.
struct S_VARIANT_SHADERS {
    // Shader-table slots in the order of kGroupViewSlots.
    int32_t anGroups[3];
    int32_t nSkinRowMode;
};
// Indexed by m_nVariant, so the row order has to match the values of EActorModuleVariant.
constexpr S_VARIANT_SHADERS kVariantShaders[3] = {
    {{29, 32, 48}, 0}, // shader model 2
    {{30, 33, 49}, 1}, // fixed function
    {{28, 31, 48}, 0}, // shader model 3
};
// First view slot of each group; BindGroup fills kGroupSize slots from there, so 7 covers 7 to 11.
constexpr int32_t kGroupViewSlots[3] = {0, 7, 17};
constexpr int32_t kGroupSize = 5;
// Pass 4 (tint flashes): one shader for view slots 0-4 and 17-21, another for 7-11.
constexpr int32_t kTintShader = 34;
constexpr int32_t kTintShaderC = 35;

// Alpha from which a texel counts as solid in queues 0, 1 and 2.
constexpr uint32_t kSolidAlphaReference = 200;

} // namespace

CGameActorRenderModule::~CGameActorRenderModule()
{
    Release();
}

// The shader is looked up before a view slot is written, so a missing one leaves the group's slots
// as they were.
bool CGameActorRenderModule::BindGroup(int32_t firstViewSlot, int32_t tableSlot)
{
    qel2::CShader* shader = m_Host.GetTableShader(tableSlot);
    if (!shader)
        return false;
    for (int32_t i = 0; i < kGroupSize; ++i)
        m_Host.SetViewShader(firstViewSlot + i, shader);
    return true;
}

// Groups are bound one after another, so a false result can leave the earlier ones already
// switched to this pass.
bool CGameActorRenderModule::BindActorShaders(int32_t pass)
{
    switch (pass) {
    case 1: case 2: case 3: case 8: {
        const S_VARIANT_SHADERS& v = kVariantShaders[m_nVariant];
        if (!BindGroup(kGroupViewSlots[0], v.anGroups[0]) || !BindGroup(kGroupViewSlots[1], v.anGroups[1]))
            return false;
        m_Host.SetSkinRowMode(v.nSkinRowMode);
        return BindGroup(kGroupViewSlots[2], v.anGroups[2]);
    }
    case 4:
        return BindGroup(kGroupViewSlots[0], kTintShader) && BindGroup(kGroupViewSlots[2], kTintShader) &&
               BindGroup(kGroupViewSlots[1], kTintShaderC);
    default:
        return true;
    }
}

bool CGameActorRenderModule::Init()
{
    bool ok = true;
    for (int i = 0; i < kActorQueueCount; ++i) {
        const S_QUEUE_SIZES& s = kQueueSizes[i];
        // A queue that already has a capacity is skipped, so Init can be repeated after a partial
        // failure. The old result stands last in the condition so that one failed queue does not
        // keep the others from being set up.
        if (m_aQueues[i].GetEntryCapacity() == 0)
            ok = m_Host.InitQueue(m_aQueues[i], s.nBuckets, s.nEntries, s.nItems) && ok;
    }
    if (!m_bHasContext)
        m_bHasContext = m_Host.AcquireSceneContext();
    // Collect stops at the same count, so filling the list does not reallocate it.
    m_Collected.reserve(kMaxCollectedActors);
    return ok && m_bHasContext;
}

// Can run twice, as when the destructor follows an explicit call: m_bHasContext lets the scene
// context be given back once only.
void CGameActorRenderModule::Release()
{
    for (CRenderQueue& queue : m_aQueues) {
        if (queue.IsOpen())
            queue.End();
        queue.Release();
    }
    if (m_bHasContext)
        m_Host.ReleaseSceneContext();
    m_bHasContext = false;
    m_Collected.clear();
}

bool CGameActorRenderModule::Draw(int32_t pass, int32_t cameraSlot)
{
    if (!BindActorShaders(pass) || !m_bHasContext || !m_Host.HasSceneContext())
        return false;
    switch (pass) {
    case 0: Collect(); break;
    case 1: DrawCollected(1, 0, cameraSlot, false, true); break;
    case 8: DrawCollected(8, 2, cameraSlot, false, true); break;
    case 3: DrawFading(cameraSlot); break;
    case 4:
        DrawCollected(4, 4, cameraSlot, true, false);
        m_Host.ResetDepthBias();
        break;
    default: break;
    }
    return true;
}

// Stores plain pointers in the order of the host's list, so the models have to outlive the passes
// that read them. Null and fully faded models do not count towards the limit.
void CGameActorRenderModule::Collect()
{
    m_Collected.clear();
    for (CActorModel* model : m_Host.GetVisibleModels()) {
        if (static_cast<int32_t>(m_Collected.size()) >= kMaxCollectedActors)
            break;
        if (model && model->m_fOpacity > 0.0f)
            m_Collected.push_back({model, model->m_fCameraDistance});
    }
}

void CGameActorRenderModule::DrawCollected(int32_t pass, int queueIndex, int32_t cameraSlot, bool lastToFirst,
                                           bool lightOverride)
{
    CRenderQueue& queue = m_aQueues[queueIndex];
    if (!queue.Begin(-1, -1))
        return;
    // Submitted once, ahead of the actors, so a flush in mid-pass takes the effect models along
    // and they are not queued again.
    if (pass == 1)
        m_Host.SubmitEffectModels(pass, queue);
    const int32_t full = queue.GetEntryCapacity();
    int32_t budget = full;
    const int32_t n = static_cast<int32_t>(m_Collected.size());
    for (int32_t k = 0; k < n; ++k) {
        // Backwards for pass 4: with three models, k = 0 picks index 2.
        CActorModel& model = *m_Collected[lastToFirst ? n - 1 - k : k].pModel;
        if (IsSpecialModelId(model.GetActorId()))
            continue;
        m_Host.ApplyModelLightPreset(model);
        if (model.Draw(pass, budget, queue))
            continue;
        // The model does not fit what is left: what is queued is drawn now and the model goes
        // into the emptied queue. One that does not fit an empty queue either is left out of
        // this pass, so that the pass ends.
        if (budget < full) {
            // FlushQueue ends the queue, so it has to be begun again before the model gets its
            // second try with the full budget.
            FlushQueue(queueIndex, cameraSlot, lightOverride);
            if (!queue.Begin(-1, -1))
                return;
            budget = full;
            if (model.Draw(pass, budget, queue))
                continue;
        }
        ++m_nSkipped;
    }
    FlushQueue(queueIndex, cameraSlot, lightOverride);
}

// Runs a whole queue cycle per model because DrawQueueStates reads m_nAlphaReference only when the
// queue is drawn, and one drawing can use just one such value.
void CGameActorRenderModule::DrawFading(int32_t cameraSlot)
{
    CRenderQueue& queue = m_aQueues[3];
    for (int32_t k = static_cast<int32_t>(m_Collected.size()) - 1; k >= 0; --k) {
        CActorModel& model = *m_Collected[k].pModel;
        if (IsSpecialModelId(model.GetActorId()))
            continue;
        if (!queue.Begin(-1, -1))
            return;
        // The solid threshold shrinks with the opacity: 0.5 gives 100, and 1.0 gives 200, the same
        // as kSolidAlphaReference.
        m_nAlphaReference = static_cast<int32_t>(model.m_fOpacity * 200.0f);
        m_Host.ApplyModelLightPreset(model);
        int32_t budget = queue.GetEntryCapacity();
        if (!model.Draw(3, budget, queue))
            ++m_nSkipped;
        m_Host.SubmitEffectModels(3, queue);
        FlushQueue(3, cameraSlot, true);
    }
}

// The queue is ended even when there is no camera or nothing to draw, so the caller can begin it
// again. The light override is switched off again whether or not the view could begin.
void CGameActorRenderModule::FlushQueue(int queueIndex, int32_t cameraSlot, bool lightOverride)
{
    CRenderQueue& queue = m_aQueues[queueIndex];
    queue.End();
    qel2::CCamera* camera = m_Host.GetCamera(cameraSlot);
    if (!camera || queue.GetOpaqueTotal() + queue.GetAlphaTotal() == 0)
        return;
    if (lightOverride)
        m_Host.SetLightOverride(true);
    if (m_Host.BeginView(*camera)) {
        DrawQueueStates(queueIndex);
        m_Host.EndView();
    }
    if (lightOverride)
        m_Host.SetLightOverride(false);
}

void CGameActorRenderModule::DrawQueueStates(int queueIndex)
{
    IMapStateSink& s = m_Host.GetStates();
    CRenderQueue& queue = m_aQueues[queueIndex];
    s.SetDepthWrite(true);
    s.SetDepthFunc(kCmpLessEqual);
    switch (queueIndex) {
    case 0: case 1:
        // The solid texels with depth writes, then the soft edges over them without.
        s.SetAlphaTest(false);
        s.SetBlending(false);
        m_Host.DrawRange(queue, false);
        s.SetAlphaTest(true);
        s.SetBlending(true);
        // The alpha range is drawn twice, split at the reference: a texel of alpha 200 passes here
        // and writes depth, one of 199 passes only the second test and is blended without writing
        // depth.
        s.SetAlphaFunc(kCmpGreaterEqual, kSolidAlphaReference);
        m_Host.DrawRange(queue, true);
        s.SetDepthWrite(false);
        s.SetAlphaFunc(kCmpLess, kSolidAlphaReference);
        m_Host.DrawRange(queue, true);
        break;
    case 2:
        // The alpha test covers the opaque range too, and nothing blends: a texel below the
        // reference is dropped whole.
        s.SetAlphaTest(true);
        s.SetBlending(false);
        s.SetAlphaFunc(kCmpGreaterEqual, kSolidAlphaReference);
        m_Host.DrawRange(queue, false);
        m_Host.DrawRange(queue, true);
        break;
    case 3:
        // Depth first, so that only the front surfaces of a translucent model blend.
        s.SetColourWrite(false, false);
        s.SetAlphaTest(false);
        s.SetBlending(false);
        m_Host.DrawRange(queue, false);
        s.SetAlphaTest(true);
        s.SetBlending(true);
        // Texels below the model's own reference leave no depth, so surfaces behind them can still
        // blend. A negative reference becomes 0, since the unsigned cast would turn it into a huge
        // value.
        s.SetAlphaFunc(kCmpGreaterEqual, static_cast<uint32_t>(m_nAlphaReference < 0 ? 0 : m_nAlphaReference));
        m_Host.DrawRange(queue, true);
        s.SetBlending(true);
        // The depth of the front surfaces is complete now. The less-or-equal test set at the top
        // lets those same surfaces pass again, this time with colour.
        s.SetDepthWrite(false);
        s.SetColourWrite(true, true);
        s.SetAlphaTest(false);
        m_Host.DrawRange(queue, false);
        s.SetAlphaTest(true);
        s.SetAlphaFunc(kCmpGreater, 0);
        m_Host.DrawRange(queue, true);
        break;
    case 4:
        // The flashes blend over what is there and leave the depth buffer alone.
        s.SetDepthWrite(false);
        s.SetAlphaTest(true);
        s.SetAlphaFunc(kCmpGreater, 1);
        s.SetBlending(true);
        m_Host.DrawRange(queue, false);
        m_Host.DrawRange(queue, true);
        break;
    default:
        break;
    }
    // The later passes expect depth writes on.
    s.SetDepthWrite(true);
}

// Uses the shaders of pass 1 but finds the model by id, so the actor need not be in the collected
// list. The queue is filled and ended before the view begins, as FlushQueue does it for the
// passes.
int CGameActorRenderModule::DrawActorInSlot(int32_t actorId, int32_t cameraSlot)
{
    if (actorId < 0 || cameraSlot < 0 || cameraSlot > 6 || !m_Host.HasDevice())
        return 0;
    CActorModel* model = m_Host.FindModel(actorId);
    if (!model || !BindActorShaders(1) || !m_bHasContext || !m_Host.HasSceneContext())
        return 0;
    qel2::CCamera* camera = m_Host.GetCamera(cameraSlot);
    if (!camera)
        return 0;
    m_Host.SetSlotTarget(cameraSlot, actorId);
    CRenderQueue& queue = m_aQueues[1];
    if (!queue.Begin(-1, -1))
        return 0;
    int32_t budget = queue.GetEntryCapacity();
    m_Host.ApplyModelLightPreset(*model);
    const int32_t fits = model->Draw(1, budget, queue);
    queue.End();
    if (!fits)
        ++m_nSkipped;
    m_Host.SetLightOverride(true);
    const bool drawn = m_Host.BeginView(*camera);
    if (drawn) {
        m_Host.SelectShadowVariant(false);
        DrawQueueStates(1);
        m_Host.RestoreDefaultStates();
        // Asks the host which variant it wants now instead of assuming that shadows were on
        // before.
        m_Host.SelectShadowVariant(m_Host.WantsShadowVariant());
        m_Host.EndView();
    }
    m_Host.SetLightOverride(false);
    return drawn ? 1 : 0;
}
