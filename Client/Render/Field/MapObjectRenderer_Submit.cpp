/*
 * Runs one pass of the field and decides for each object and part whether, where and when it is
 * drawn. The world modes cull and fade the objects, queue base parts at once and fill m_Deferred,
 * m_Faded and m_Special; mode 3 then draws the first two lists and mode 7 the third. The lists
 * hold bare pointers into the scene's models, so those models must live until the later passes are
 * done. Only a world pass with modes 1 or 2 empties the lists, so it has to come first in a frame.
 * Far scenery bypasses all this and goes through its own queue.
 */
#include "Client/Render/Field/MapObjectRenderer.h"

#include <algorithm>

#include "Client/3D_Engine/Scene/Camera.h"
#include "Client/Render/ViewFrustum.h"

namespace {

constexpr float kFadeStart = 9900.0f;
constexpr float kFadeEnd = 11000.0f;
constexpr float kSceneryFar = 40000.0f;

// These three groups mirror kMapSubmitTable: base kinds go to queues 0 and 1, decals to 4 and 5,
// overlays to 6 and 7. Kinds 36 to 44 belong to none of them.
bool IsBaseKind(int32_t kind)
{
    return (kind >= 0 && kind <= 5) || (kind >= 18 && kind <= 23);
}

bool IsDecalKind(int32_t kind)
{
    return (kind >= 6 && kind <= 11) || (kind >= 24 && kind <= 29);
}

bool IsOverlayKind(int32_t kind)
{
    return (kind >= 12 && kind <= 17) || (kind >= 30 && kind <= 35);
}

} // namespace

bool CMapObjectRenderer::Draw(int32_t mode, IFieldScene& scene, int32_t cameraSlot, bool update, float frameSeconds)
{
    // Mode and slot are stored first: shader binding, clocks and queue allowance read the mode,
    // and a flush in the middle of submission draws with the stored slot.
    m_nMode = mode;
    m_nCameraSlot = cameraSlot;
    bool ok = BindPassShaders();
    if (ok) {
        if (update)
            UpdateTime(frameSeconds);
        if (mode == MAP_MODE_SCENERY || mode == MAP_MODE_SCENERY_DEPTH) {
            ok = DrawFarScenery(scene, cameraSlot);
        } else if (!BeginMapQueues()) {
            ok = false;
        } else {
            const bool submitted = SubmitObjectsOfMode(scene, cameraSlot, frameSeconds, update);
            // The flush stands left of && so that the queues are drawn and closed even when
            // submission failed.
            ok = FlushMapQueues(cameraSlot) && submitted;
        }
    }
    // The view keeps no shader between passes, so none outlives the shader table.
    for (int32_t slot : {VIEW_SLOT_STD, VIEW_SLOT_STD_T0, VIEW_SLOT_SCENERY, VIEW_SLOT_CWATER, VIEW_SLOT_SWATER,
                         VIEW_SLOT_TRUNK, VIEW_SLOT_LEAF})
        m_Host.SetViewShader(slot, nullptr);
    return ok;
}

bool CMapObjectRenderer::SubmitObjectsOfMode(IFieldScene& scene, int32_t cameraSlot, float frameSeconds, bool update)
{
    if (m_nMode == MAP_MODE_WORLD || m_nMode == MAP_MODE_WORLD_2) {
        m_Deferred.clear();
        m_Faded.clear();
        m_Special.clear();
        // Culling, distances and buckets use the scene's own camera slot, while the flush draws
        // with the slot given to Draw.
        qel2::CCamera* camera = m_Host.GetCamera(scene.GetCameraSlot());
        if (!camera)
            return false;
        // Needed before the first object is submitted, since BucketOf divides by it; mode 3 and
        // mode 7 go on using this value.
        m_fFar = camera->fFar;
        const CViewFrustum frustum(*camera);
        // The first entries of the object map are the far scenery, drawn by its own pass.
        const uint32_t scenery = scene.GetSceneryCount();
        for (uint32_t i = scenery; i < scene.GetObjectCount(); ++i) {
            if (IFieldModel* model = scene.GetObjectModel(i))
                SubmitMapObject(*model, frameSeconds, *camera, frustum, update);
        }
        for (uint32_t i = 0; i < scene.GetSecondObjectCount(); ++i) {
            if (IFieldModel* model = scene.GetSecondObjectModel(i))
                SubmitMapObject(*model, frameSeconds, *camera, frustum, update);
        }
        for (uint32_t i = 0; i < scene.GetSoundEffectPointCount(); ++i) {
            if (S_SOUND_EFFECT_POINT* point = scene.GetSoundEffectPoint(i))
                m_Host.UpdateSoundEffectPoint(*point);
        }
        for (uint32_t b = 0; b < scene.GetVisibleBlockCount(); ++b) {
            uint32_t count = 0;
            const S_FIELD_BLOCK_ENTRY* entries = scene.GetVisibleBlockObjects(b, count);
            // Walks the block from its last entry to its first; a block without an entry array is
            // passed over.
            for (uint32_t k = count; entries && k-- > 0;) {
                IFieldModel* model = scene.ResolveBlockObject(entries[k]);
                if (!model)
                    return false;
                SubmitMapObject(*model, frameSeconds, *camera, frustum, update);
            }
        }
        return true;
    }
    if (m_nMode == MAP_MODE_DEFERRED) {
        for (const S_DEFERRED_PART& deferred : m_Deferred)
            SubmitByKind(deferred.nKind, *deferred.pPart, deferred.nBucket);
        // Split and second shader are off here: SubmitMapObjectParts finds the object translucent
        // again from its state and sends all its parts to the faded queues.
        for (IFieldModel* model : m_Faded)
            SubmitMapObjectParts(*model, false, false);
        return true;
    }
    if (m_nMode == MAP_MODE_WATER) {
        (void)cameraSlot;
        for (IFieldModel* model : m_Special)
            SubmitMapObjectParts(*model, false, false);
    }
    return true;
}

bool CMapObjectRenderer::SubmitMapObject(IFieldModel& model, float seconds, const qel2::CCamera& camera,
                                         const CViewFrustum& frustum, bool update)
{
    S_FIELD_MODEL_STATE& state = model.GetState();
    // Runs before the bounds are read and also for objects that are then culled, so their
    // animation goes on out of view.
    model.Animate(seconds * 0.5f);
    if (update)
        state.bInView = false;

    S_VECTOR4 centre;
    float radius = 0.0f;
    S_VECTOR4 boxMin;
    S_VECTOR4 boxMax;
    model.GetBounds(centre, radius, boxMin, boxMax);
    const int32_t sphere = frustum.TestSphere(centre, radius);
    if (sphere == VIEW_OUTSIDE)
        return false;
    // The box test is only needed when the sphere straddles the frustum; a sphere fully inside
    // settles it.
    if (sphere == VIEW_INTERSECTING && frustum.TestBox(boxMin, boxMax) == VIEW_OUTSIDE)
        return false;

    model.UpdateDistance(camera);
    model.Update(seconds);
    const float d = state.fDistance;
    if (m_Settings.bDistanceFade) {
        if (state.nSizeClass == FIELD_SIZE_FADES) {
            if (d >= kFadeEnd)
                return false;
            if (d > kFadeStart) {
                // Linear in the squared distance, 1 at 9900 and 0 at 11000: at 10500 it is 10.75 /
                // 22.99, about 0.47. Objects of other size classes keep the alpha they have.
                const float fade = (kFadeEnd * kFadeEnd - d * d) / (kFadeEnd * kFadeEnd - kFadeStart * kFadeStart);
                state.fFadeAlpha = fade;
                state.fFadeTarget = fade;
            } else {
                state.fFadeAlpha = 1.0f;
                state.fFadeTarget = 1.0f;
            }
        }
    } else {
        state.fFadeAlpha = 1.0f;
        state.fFadeTarget = 1.0f;
    }
    if (update)
        state.bInView = true;

    const bool translucent = state.fFadeAlpha < 1.0f || state.fFadeTarget < 1.0f || !state.bAllPartsLoaded;
    bool secondShader = false;
    state.fShaderBlend = 1.0f;
    if (!translucent && m_Settings.bSecondShader) {
        const float l = m_Settings.fSecondShaderDistance;
        // Between 0.9 l and l the blend falls from 1 to 0, again by squared distance: with l =
        // 10000, a distance of 9500 gives 9.75 / 19, about 0.51. From l on the second shader takes
        // over.
        if (d >= l)
            secondShader = true;
        else if (d > 0.9f * l)
            state.fShaderBlend = (l * l - d * d) / (l * l - 0.81f * l * l);
    }
    if (m_Settings.bAnimatedParts) {
        const float m = m_Settings.fAnimatedPartDistance;
        // The gap between the two limits keeps an object from flickering: with m = 10000, split
        // clears below 10000, sets beyond about 11402 and keeps its last value in between.
        if (d < m)
            state.bSplit = false;
        else if (d * d > 1.3f * m * m)
            state.bSplit = true;
    }

    if (state.fFadeAlpha == 0.0f)
        return false;
    // Tested before translucency, so a fading object with a special code waits for mode 7 and
    // never enters m_Faded.
    if (state.nSpecialCode != 0) {
        m_Special.push_back(&model);
        return true;
    }
    if (translucent) {
        m_Faded.push_back(&model);
        return true;
    }
    return SubmitMapObjectParts(model, state.bSplit, secondShader);
}

bool CMapObjectRenderer::SubmitMapObjectParts(IFieldModel& model, bool split, bool secondShader)
{
    const S_FIELD_MODEL_STATE& state = model.GetState();
    // Must stay the same test as in SubmitMapObject, or objects listed in m_Faded would be handled
    // here as solid ones.
    const bool translucent = state.fFadeAlpha < 1.0f || state.fFadeTarget < 1.0f || !state.bAllPartsLoaded;
    const uint32_t bucket = BucketOf(model);
    const float glow = model.GetGlowValue();
    bool ok = true;
    for (uint32_t i = model.GetPartCount(); i-- > 0;) {
        S_FIELD_MODEL_PART* part = model.GetPart(i);
        if (!part)
            continue;
        const int32_t kind = part->nMaterialKind;
        if (kind < 0 || kind >= kFieldMaterialKinds) {
            ++m_nSkippedKinds;
            continue;
        }
        // A split object shows its base parts only; decals and overlays are left out.
        if (split && !IsBaseKind(kind))
            continue;
        // The queue takes one colour per part: its alpha rides in w.
        part->vColour = S_VECTOR4{glow, glow, glow, 1.0f};
        if (translucent) {
            part->fAlpha = state.fFadeAlpha;
            part->vColour.w = part->fAlpha;
            // Entries 36, 37 and 38 lead to queues 8, 9 and 10, whose growing depth push keeps
            // decals over the base and overlays over both.
            const int32_t entry = IsBaseKind(kind) ? 36 : IsDecalKind(kind) ? 37 : 38;
            ok = SubmitByKind(entry, *part, bucket) && ok;
            continue;
        }
        part->fAlpha = 1.0f;
        // The object's own alpha touches only decals and overlays; base parts stay solid. A decal
        // of kind 7 at alpha 0.5 is kept as entry 37 for mode 3.
        if (state.fAlpha < 1.0f && (IsDecalKind(kind) || IsOverlayKind(kind))) {
            part->fAlpha = state.fAlpha;
            part->vColour.w = part->fAlpha;
            // The list stores only a pointer, so colour and alpha stay in the part itself and must
            // not change before mode 3 draws it.
            m_Deferred.push_back({part, IsDecalKind(kind) ? 37 : 38, bucket});
            continue;
        }
        if (IsBaseKind(kind)) {
            // Entries 39 and 42 lead to queues 2 and 3, the second-shader queues.
            const int32_t entry = !secondShader ? kind : state.bAlternateSet ? 42 : 39;
            ok = SubmitByKind(entry, *part, bucket) && ok;
        } else {
            // Held back until mode 3, so that decals and overlays come after the base parts of the
            // whole world pass.
            m_Deferred.push_back({part, kind, bucket});
        }
    }
    return ok;
}

bool CMapObjectRenderer::DrawFarScenery(IFieldScene& scene, int32_t cameraSlot)
{
    IMapQueue* queue = GetQueue(kMapExtraQueue);
    if (!queue || !queue->Begin(kMapExtraQueueItems))
        return false;
    qel2::CCamera* camera = m_Host.GetCamera(cameraSlot);
    if (!camera || !m_Host.GetViewShader(VIEW_SLOT_SCENERY)) {
        // Closes the queue on the way out, since the next Begin would refuse an open one.
        queue->End();
        return false;
    }
    const float savedFar = camera->fFar;
    // Changes the shared slot camera itself, so the old far plane has to be put back below. The
    // transforms are set after the update so that they see the longer range.
    camera->fFar = kSceneryFar;
    camera->Update(false, true);
    m_Host.SetSceneryTransforms(*camera);

    const uint32_t scenery = std::min(scene.GetSceneryCount(), scene.GetObjectCount());
    for (uint32_t i = 0; i < scenery; ++i) {
        IFieldModel* model = scene.GetObjectModel(i);
        if (!model)
            continue;
        for (uint32_t p = model->GetPartCount(); p-- > 0;) {
            S_FIELD_MODEL_PART* part = model->GetPart(p);
            // A part that does not fit ends this object; the pass goes on with the next.
            if (!part || !SubmitToMapQueue(kMapExtraQueue, *part, 1, MAP_ITEM_SPLIT))
                break;
        }
    }
    IMapStateSink& states = m_Host.GetStates();
    // Mode 5 draws colour without depth and mode 6 depth without colour. DrawExtraQueue sets only
    // blending and the alpha test, so it leaves these choices alone.
    if (m_nMode == MAP_MODE_SCENERY) {
        states.SetDepthWrite(false);
    } else {
        states.SetDepthWrite(true);
        states.SetColourWrite(false, false);
    }
    queue->End();
    const bool ok = DrawMapQueue(kMapExtraQueue, *camera);
    m_Host.RestoreDefaultStates();
    camera->fFar = savedFar;
    camera->Update(false, true);
    return ok;
}
