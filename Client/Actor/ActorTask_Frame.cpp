// The actor task's per-frame pass: camera distances, range and frustum visibility, model
// updates, the motion cue and footsteps, the sorted and capped draw list with its detail flags.
#include "Client/Actor/ActorTask.h"

#include "Client/Actor/ActorCamera.h"
#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/ActorWorld.h"
#include "Client/Base/GameClock.h"
#include "Client/Replay/PacketRecorder.h"

#include <algorithm>
#include <cstring>

void CActorTask::UpdateState()
{
    RunFrame(g_afFrameDelta[0]);
}

// Returns a reference to the shared m_Order, so a rebuild in the middle of a walk would pull the
// vector from under the loop. Code that changes the map sets m_bOrderStale instead, and the next
// call here rebuilds.
const std::vector<CActorModel*>& CActorTask::ModelsInOrder()
{
    if (m_bOrderStale) {
        m_Order.clear();
        m_Order.reserve(m_Models.size());
        for (auto& entry : m_Models)
            m_Order.push_back(entry.second);
        m_bOrderStale = false;
    }
    return m_Order;
}

// Sets m_nVisible afresh for every model each frame; UpdateFrustumVisibility later can only clear
// it.
void CActorTask::UpdateRangeVisibility()
{
    // Camera distances and range visibility: each model's own measurement, so one walk.
    const IActorCamera& camera = GetActorCamera();
    const bool hasCamera = camera.HasCamera();
    const S_VECTOR4 eye = hasCamera ? camera.GetEye() : S_VECTOR4{0.0f, 0.0f, 0.0f, 1.0f};
    const float farDistance = hasCamera ? camera.GetFarDistance() : 0.0f;
    if (!hasCamera) {
        // Without a camera nothing is measured: every model counts as in range.
        for (CActorModel* model : ModelsInOrder()) {
            model->UpdateCameraDistance(&camera);
            model->m_nVisible = 1;
        }
        return;
    }
    // Squares are compared, so a far distance of 1000 becomes a limit of 1000000. A model exactly
    // at the limit still counts as in range.
    const float farSquared = farDistance * farDistance;
    for (CActorModel* model : ModelsInOrder()) {
        const float squared = model->SetCameraDistance(eye, farDistance);
        model->m_nVisible = IsSpecialModelId(model->GetActorId()) || squared <= farSquared ? 1 : 0;
    }
}

// Narrows the range result with a bounding sphere. Models skipped here (already invisible, held
// aside or without model data) keep the flag the range pass gave them.
void CActorTask::UpdateFrustumVisibility()
{
    const IActorCamera& camera = GetActorCamera();
    if (!camera.HasCamera())
        return;
    for (CActorModel* entry : ModelsInOrder()) {
        CActorModel& model = *entry;
        if (!model.m_nVisible || model.GetActorId() == kHeldAsideModelId || !model.HasModelData())
            continue;
        // The radius comes from the first part alone; kind 0 gets half as much again, so an extent
        // of 40 is tested as 60.
        float radius = model.GetFirstPartExtent();
        if (model.GetAppearance()->GetKind() == 0)
            radius *= 1.5f;
        // The sphere sits half the model's height above its position: a height of 180 raises the
        // centre by 90.
        S_VECTOR4 centre = model.m_vPosition;
        centre.y += model.GetHeight(1) * 0.5f;
        model.m_nVisible = camera.TestSphere(radius, centre) != 0 ? 1 : 0;
    }
}

// One walk finds both the nearest kind-3 model in a cue motion within 2000 and the five nearest
// models within 1000. It reads camera distances and not m_nVisible, so models behind the camera
// take part as well.
void CActorTask::UpdateCueAndFootsteps()
{
    CActorModel* cue = nullptr;
    CActorModel* steps[5] = {};
    for (CActorModel* model : ModelsInOrder()) {
        const float distance = model->m_fCameraDistance;
        if (model->GetAppearance()->GetKind() == 3 && distance < 2000.0f) {
            const int32_t group = model->m_anMotionInfo[0];
            const bool cued = group == 16 || group == 39 || group == 320 || group == 321 || group == 325 ||
                              group == 326;
            // The strict comparison lets the lower id win when two distances are equal.
            if (cued && (!cue || distance < cue->m_fCameraDistance))
                cue = model;
        }
        if (distance < 1000.0f) {
            // Empty slots first, then the farthest held one gives way to a nearer model.
            int slot = -1;
            for (int i = 0; i < 5 && slot < 0; ++i)
                if (!steps[i])
                    slot = i;
            // With 100, 300, 900, 400 and 200 held, a model at 500 replaces the one at 900, while
            // a model at 950 is dropped.
            if (slot < 0) {
                int farthest = 0;
                for (int i = 1; i < 5; ++i)
                    if (steps[i]->m_fCameraDistance > steps[farthest]->m_fCameraDistance)
                        farthest = i;
                if (steps[farthest]->m_fCameraDistance > distance)
                    slot = farthest;
            }
            if (slot >= 0)
                steps[slot] = model;
        }
    }
    if (cue)
        cue->UpdateMotionCue();
    for (CActorModel* model : steps)
        if (model)
            model->GetBehaviour().SetFootstepsOn();
}

// Deletes the released models that are due and sorts the rest into listed, held aside or skipped.
// Entries go in by id; SortDrawList orders them afterwards.
void CActorTask::BuildDrawList(CActorModel*& heldAside)
{
    const int32_t own = static_cast<int32_t>(GetActorWorld().OwnPlayerId());
    const bool ownListed = IsOwnPlayerListedAsOther();
    // The walk keeps its order list intact: deleted models only mark it for rebuilding.
    for (CActorModel* model : ModelsInOrder()) {
        const int32_t id = model->GetActorId();
        // A released model stays alive while it is visible and its opacity is above zero, which
        // leaves a fade time to finish.
        if (model->GetLifeState() == MODEL_LIFE_RELEASED && (model->m_fOpacity <= 0.0f || !model->m_nVisible)) {
            // The actor's visual is told before the delete, because it may still hold a pointer to
            // this model.
            if (CActor* actor = FindActorForModel(id)) {
                if (AsCharacter(actor) && actor->m_pVisual)
                    actor->m_pVisual->ClearModel();
            }
            m_Models.erase(id);
            delete model;
            // Until the next ModelsInOrder call m_Order still contains the deleted pointer, so
            // later code must go through that method and not read m_Order itself.
            m_bOrderStale = true;
            continue;
        }
        if (model->GetLifeState() == MODEL_LIFE_NEW && !model->m_nVisible)
            model->SetLifeState(MODEL_LIFE_SHOWN);
        if (own != 0 && id == own) {
            if (ownListed && model->m_nVisible)
                m_DrawList.push_back(model);
            else
                model->SkipUpdate();
        } else if (id == kHeldAsideModelId) {
            // Handed back to RunFrame instead of listed, so it takes no part in the sorting, the
            // cap or the distance-based flags.
            heldAside = model;
        } else if (model->m_nVisible) {
            m_DrawList.push_back(model);
        } else {
            model->SkipUpdate();
        }
    }
}

// Needs the sorted list, since it cuts the tail and the tail must be the farthest models. The own
// player and the two targets survive the cut, so the result can exceed the cap by up to three.
void CActorTask::ApplyDrawCap()
{
    if (m_DrawList.size() <= m_nDrawCap)
        return;
    const int32_t own = static_cast<int32_t>(GetActorWorld().OwnPlayerId());
    // The targets are spared only when the own player is in the list. With a cap of 500, 620
    // models and the own player at index 550, the result is 501 models if both targets are within
    // the cap.
    const bool ownListed = own != 0 && std::any_of(m_DrawList.begin(), m_DrawList.end(),
                                                   [own](const CActorModel* m) { return m->GetActorId() == own; });
    CActorModel* keptOwn = nullptr;
    CActorModel* keptTargets[2] = {};
    const int32_t targets[2] = {GetActorWorld().GetTargetId(0), GetActorWorld().GetTargetId(1)};
    for (size_t i = m_nDrawCap; i < m_DrawList.size(); ++i) {
        CActorModel* model = m_DrawList[i];
        if (ownListed) {
            const int32_t id = model->GetActorId();
            if (id == own) {
                keptOwn = model;
                continue;
            }
            if (targets[0] != 0 && id == targets[0]) {
                keptTargets[0] = model;
                continue;
            }
            if (targets[1] != 0 && id == targets[1]) {
                keptTargets[1] = model;
                continue;
            }
            model->RefreshMarker();
        }
        model->SkipUpdate();
    }
    // The kept models were collected before this cut and are appended behind it, so the list is no
    // longer strictly nearest first at its end.
    m_DrawList.resize(m_nDrawCap);
    for (CActorModel* model : {keptOwn, keptTargets[0], keptTargets[1]})
        if (model)
            m_DrawList.push_back(model);
}

void CActorTask::SortDrawList()
{
    // Distances are square roots: zero or positive, infinite at most. Their bit patterns then
    // order as the values do, so a stable radix sort over (distance bits, list position) gives
    // the order of a stable comparison sort without touching the models again. A negative or
    // NaN distance (which only a broken position gives) takes the comparison sort.
    const size_t n = m_DrawList.size();
    if (n < 2)
        return;
    m_SortEntries.resize(n);
    m_SortSwap.resize(n);
    // All four digit histograms come from one pass, because the totals do not depend on the order
    // of the entries.
    uint32_t counts[4][256] = {};
    bool plain = true;
    for (size_t i = 0; i < n; ++i) {
        uint32_t bits;
        std::memcpy(&bits, &m_DrawList[i]->m_fCameraDistance, sizeof bits);
        if (bits > 0x7F800000u)   // the sign bit or a NaN
            plain = false;
        // Distance 2.0 at position 7 packs to 0x4000000000000007. The passes sort by the upper
        // half; the lower half leads back to the model.
        m_SortEntries[i] = static_cast<uint64_t>(bits) << 32 | static_cast<uint32_t>(i);
        ++counts[0][bits & 0xFF];
        ++counts[1][bits >> 8 & 0xFF];
        ++counts[2][bits >> 16 & 0xFF];
        ++counts[3][bits >> 24];
    }
    if (!plain) {
        std::stable_sort(m_DrawList.begin(), m_DrawList.end(), [](const CActorModel* a, const CActorModel* b) {
            return a->m_fCameraDistance < b->m_fCameraDistance;
        });
        return;
    }
    uint64_t* from = m_SortEntries.data();
    uint64_t* to = m_SortSwap.data();
    // Lowest digit first: each pass is stable, so the order made by the earlier digits survives
    // among equal higher ones.
    for (int digit = 0; digit < 4; ++digit) {
        uint32_t* count = counts[digit];
        const int shift = 32 + 8 * digit;
        // A digit every entry shares leaves the order as it is.
        if (count[(from[0] >> shift) & 0xFF] == n)
            continue;
        // Turns counts into start positions: 3, 0, 2 becomes 0, 3, 3.
        uint32_t start = 0;
        for (int b = 0; b < 256; ++b) {
            const uint32_t c = count[b];
            count[b] = start;
            start += c;
        }
        for (size_t i = 0; i < n; ++i)
            to[count[(from[i] >> shift) & 0xFF]++] = from[i];
        // The sorted entries end up in either buffer depending on how many passes ran, so the
        // result is read through from.
        std::swap(from, to);
    }
    // The list is overwritten in place below, so the old order must be copied first.
    m_SortModels.assign(m_DrawList.begin(), m_DrawList.end());
    for (size_t i = 0; i < n; ++i)
        m_DrawList[i] = m_SortModels[static_cast<uint32_t>(from[i])];
}

// The order matters: distances first, then updates, then the frustum test on the positions the
// updates left, then listing, sorting and capping, and last the transforms for the listed models.
void CActorTask::RunFrame(float dt)
{
    m_Scratch = {m_pScratchBuffer, 0, m_pScratchBuffer ? kActorScratchBytes : 0u};
    UpdateRangeVisibility();
    // Kind-4 models update before the others and even when out of range; the second walk passes
    // over them so that none updates twice.
    for (CActorModel* model : ModelsInOrder())
        if (model->GetAppearance()->GetKind() == 4)
            model->Update(dt);
    for (CActorModel* entry : ModelsInOrder()) {
        CActorModel& model = *entry;
        if (model.GetAppearance()->GetKind() == 4)
            continue;
        if (model.m_nVisible)
            model.Update(dt);
        else
            model.SkipUpdate();
    }
    UpdateCueAndFootsteps();
    m_DrawList.clear();
    m_DrawList.reserve(m_Models.size() + 3);
    UpdateFrustumVisibility();
    CActorModel* heldAside = nullptr;
    BuildDrawList(heldAside);
    SortDrawList();
    ApplyDrawCap();
    for (size_t j = 0; j < m_DrawList.size(); ++j) {
        CActorModel& model = *m_DrawList[j];
        if (IsSpecialModelId(model.GetActorId())) {
            model.SetDetailFlags(0, 1);
            continue;
        }
        // For models close enough, indices 0 to 15 get flags (0, 1), 16 to 40 get (0, 0) and 41
        // onwards get (1, 0). The index is the place after the cap, so appended kept models count
        // as late entries.
        const float distance = model.m_fCameraDistance;
        const int32_t farFlag = distance > kFarDetailDistance || j > 40 ? 1 : 0;
        // The near models draw in the first opaque pass, the others in the later one.
        const int32_t nearFlag = !farFlag && j <= 15 && distance <= kFarDetailDistance * 0.5f ? 1 : 0;
        model.SetDetailFlags(farFlag, nearFlag);
    }
    // Added after the cap and the flag loop, so it comes last in the list and on top of the cap.
    if (heldAside) {
        m_DrawList.push_back(heldAside);
        heldAside->SetDetailFlags(0, 1);
    }
    for (CActorModel* model : m_DrawList)
        model->UpdateTransform(dt, m_Scratch);
}
