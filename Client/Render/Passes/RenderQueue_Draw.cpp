// Drawing a render queue's ranges into a queue view: shaders switch where an entry's slot
// changes, each draw item's lights, material colour, fog, light mode and cull mode are sent
// only when they differ, and the part drawer draws each entry.
#include "Client/Render/Passes/RenderQueue.h"

#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/3D_Engine/Scene/ModelInstance.h"
#include "Client/3D_Engine/Scene/SceneContext.h"
#include "Client/3D_Engine/Shaders/Shader.h"
#include "Client/3D_Engine/Shaders/ShaderStateManager.h"
#include "Client/Render/Passes/QueueDrawView.h"

namespace {

constexpr uint32_t kCompareLessEqual = 3;
constexpr uint32_t kCompareGreater = 4;
constexpr uint32_t kAlphaReference = 100;
// Shader flag: every entry runs all passes before the next entry.
constexpr uint32_t kShaderPassesPerEntry = 0x1;

qel2::CShader* ShaderOf(const CQueueDrawView& view, const S_QUEUE_ENTRY& entry)
{
    return entry.pItem && entry.pGroup ? view.ShaderFor(entry.pItem->nKeyOffset, entry.pGroup->nPass) : nullptr;
}

// A kind-1 context's lights go on top of the current ones as the manager's extra lights.
void AddContextLights(CQueueDrawView& view, const qel2::CSceneContext* context)
{
    qel2::CShaderStateManager* m = view.GetStateManager();
    if (!m)
        return;
    const uint32_t count = context->GetCountWord();
    m->SetExtraDirLights(qel2::LightCountOf(count, qel2::LIGHT_DIRECTIONAL), context->GetRecords(qel2::LIGHT_DIRECTIONAL));
    m->SetExtraPointLights(qel2::LightCountOf(count, qel2::LIGHT_POINT), context->GetRecords(qel2::LIGHT_POINT));
    m->SetExtraSpotLights(qel2::LightCountOf(count, qel2::LIGHT_SPOT), context->GetRecords(qel2::LIGHT_SPOT));
    m->SetExtraHemiLights(qel2::LightCountOf(count, qel2::LIGHT_HEMISPHERE), context->GetRecords(qel2::LIGHT_HEMISPHERE));
}

void RemoveContextLights(CQueueDrawView& view)
{
    qel2::CShaderStateManager* m = view.GetStateManager();
    if (!m)
        return;
    m->SetExtraDirLights(0, nullptr);
    m->SetExtraPointLights(0, nullptr);
    m->SetExtraSpotLights(0, nullptr);
    m->SetExtraHemiLights(0, nullptr);
}

void SwitchContextLights(CQueueDrawView& view, const qel2::CSceneContext* to, const qel2::CSceneContext* from)
{
    to->SwitchLights(&view.GetLightScratch(), view.GetStateManager(), from);
}

void ApplyContext(CQueueDrawView& view, qel2::CSceneContext* context)
{
    qel2::CSceneContext* current = view.GetCurrentContext();
    qel2::CSceneContext* fallback = view.GetDefaultContext();
    if (!context || context == current)
        return;
    if (context->GetKind() != 1) {
        // Replace: an added context is taken back to the default first.
        if (current && current->GetKind() == 1) {
            RemoveContextLights(view);
            current = fallback;
        }
        if (context != current)
            SwitchContextLights(view, context, current);
    } else {
        // Add to the default lights: a replacing context gives way to the default first.
        if (current && current->GetKind() != 1 && current != fallback && fallback)
            SwitchContextLights(view, fallback, current);
        else if (current && current->GetKind() == 1)
            RemoveContextLights(view);
        AddContextLights(view, context);
    }
    view.SetCurrentContext(context);
    view.CountContextSwitch();
}

void DrawRun(CQueueDrawView& view, const S_QUEUE_ENTRY* first, int32_t count, S_QUEUE_DRAW_STATE* state,
             qel2::CShader* shader)
{
    for (int32_t i = 0; i < count; ++i) {
        if (!first[i].pItem)
            continue;
        ApplyItemState(view, first[i], *state);
        DrawQueueEntry(first[i], state, view.GetDevice(), shader);
    }
}

}  // namespace

void ApplyItemState(CQueueDrawView& view, const S_QUEUE_ENTRY& entry, const S_QUEUE_DRAW_STATE& state)
{
    const S_QUEUE_DRAW_ITEM* item = entry.pItem;
    if (!item)
        return;
    if (!view.AreLightsFixed()) {
        qel2::CSceneContext* own = item->pModel ? item->pModel->GetDrawInputs().pContext : nullptr;
        ApplyContext(view, own ? own : view.GetDefaultContext());
    }
    static const float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    view.SetMaterialColour(item->pColour ? item->pColour : kWhite);
    view.SetFogFlag(!(item->nState & kQueueNoFog) && view.GetFogSwitch());
    view.SetLightMode(item->nState & kQueueLightModeMask);
    const bool noCull = (state.nPassKind == 0 && (item->nState & kQueueNoCullOpaque)) ||
                        (state.nPassKind == 1 && (item->nState & kQueueNoCullAlpha));
    if (qel2::CDX9GraphicsDevice* device = view.GetDevice())
        device->SetCullMode(noCull ? uint32_t(D3DCULL_NONE) : view.GetDefaultCull());
}

void DrawQueueEntry(const S_QUEUE_ENTRY& entry, S_QUEUE_DRAW_STATE* state, qel2::CDX9GraphicsDevice* device,
                    qel2::CShader* shader)
{
    if (!entry.pItem || !entry.pGroup || !entry.pItem->pModel)
        return;
    state->part.pGroup = entry.pGroup;
    state->part.pModel = entry.pItem->pModel;
    state->part.pItem = entry.pItem;
    switch (entry.pGroup->nWord4) {
    case 0:
    case 2:
        entry.pItem->pModel->PrepareGroup(shader, entry.pGroup);
        CModelPartDrawer::DrawModelPart(&state->part, device, shader);
        break;
    case 1:
        entry.pItem->pModel->PrepareGroupAlpha(shader, entry.pGroup);
        CModelPartDrawer::DrawModelPartAlpha(&state->part, device, shader);
        break;
    default:
        break;
    }
}

void DrawQueueRange(CQueueDrawView& view, int32_t count, const S_QUEUE_ENTRY* first, S_QUEUE_DRAW_STATE* state)
{
    qel2::CDX9GraphicsDevice* device = view.GetDevice();
    if (!device || !first || count <= 0)
        return;
    view.SetDefaultCull(device->GetStates().nCullMode);
    // The shader state's material colour, light mode and fog flag are shared by every view (and
    // the terrain sets them too): what this view sent in an earlier range may have been replaced
    // since, so the range sends its first item's state again.
    view.ResetItemState();
    int32_t r = 0;
    while (r < count) {
        if (!first[r].pItem) {
            ++r;
            continue;
        }
        qel2::CShader* shader = ShaderOf(view, first[r]);
        ResetPartDrawCache(&state->part);
        // The entries of a shader that is missing or refuses to begin are passed over.
        auto skipWhile = [&](qel2::CShader* which) {
            while (r < count && (!first[r].pItem || ShaderOf(view, first[r]) == which))
                ++r;
        };
        if (!shader) {
            skipWhile(nullptr);
            continue;
        }
        if (shader != view.GetCurrentShader()) {
            view.EndCurrentShader();
            if (!shader->Begin()) {
                skipWhile(shader);
                continue;
            }
            view.SetCurrentShader(shader);
        }
        if (shader->GetFlags() & kShaderPassesPerEntry) {
            while (r < count) {
                if (!first[r].pItem) {
                    ++r;
                    continue;
                }
                if (ShaderOf(view, first[r]) != shader)
                    break;
                ApplyItemState(view, first[r], *state);
                const uint32_t passes = shader->GetPassCount();
                for (uint32_t i = 0; i < passes; ++i) {
                    if (!shader->SetPass(static_cast<int32_t>(i)))
                        continue;
                    state->nPassWord = 0;
                    DrawQueueEntry(first[r], state, device, shader);
                    shader->ResetPass();
                }
                ++r;
            }
            continue;
        }
        // Pass-major: the run of this shader's entries once per pass. A shader without passes
        // draws nothing; the range moves past its run either way.
        int32_t end = r;
        while (end < count && (!first[end].pItem || ShaderOf(view, first[end]) == shader))
            ++end;
        const uint32_t passes = shader->GetPassCount();
        if (passes > 0 && shader->SetPass(0)) {
            DrawRun(view, first + r, end - r, state, shader);
            shader->ResetPass();
            for (uint32_t i = 1; i < passes; ++i) {
                if (!shader->SetPass(static_cast<int32_t>(i)))
                    continue;
                // Uploads of the previous pass do not carry over.
                ResetPartDrawCache(&state->part);
                DrawRun(view, first + r, end - r, state, shader);
                shader->ResetPass();
            }
        }
        r = end;
    }
    device->SetCullMode(view.GetDefaultCull());
}

void CRenderQueue::Draw(CQueueDrawView& view)
{
    qel2::CDX9GraphicsDevice* device = view.GetDevice();
    if (!device || !m_pEntries)
        return;
    S_QUEUE_DRAW_STATE state = {};
    const int32_t opaque = OpaqueDrawCount();
    if (opaque > 0) {
        device->SetZFunc(kCompareLessEqual);
        device->SetAlphaTestEnable(false);
        device->SetAlphaBlendEnable(0, false);
        device->SetZEnable(true);
        state.nPassKind = 0;
        DrawQueueRange(view, opaque, OpaqueDrawFirst(), &state);
    }
    const int32_t alpha = AlphaDrawCount();
    if (alpha > 0) {
        device->SetAlphaTestEnable(true);
        device->SetAlphaBlendEnable(0, true);
        device->SetAlphaFunc(kCompareGreater, kAlphaReference);
        state.nPassKind = 1;
        DrawQueueRange(view, alpha, AlphaDrawFirst(), &state);
    }
}

void CShadowQueue::Draw(CQueueDrawView& view)
{
    qel2::CDX9GraphicsDevice* device = view.GetDevice();
    if (!device || !m_pEntries)
        return;
    // Both ranges keep the opaque cull rule: casters are culled whatever their alpha flags.
    S_QUEUE_DRAW_STATE state = {};
    state.nPassKind = 0;
    const int32_t opaque = OpaqueDrawCount();
    if (opaque > 0) {
        device->SetAlphaTestEnable(false);
        device->SetAlphaBlendEnable(0, false);
        device->SetZEnable(true);
        device->SetZFunc(kCompareLessEqual);
        DrawQueueRange(view, opaque, OpaqueDrawFirst(), &state);
    }
    const int32_t alpha = AlphaDrawCount();
    if (alpha > 0) {
        device->SetAlphaTestEnable(true);
        device->SetAlphaBlendEnable(0, true);
        device->SetAlphaFunc(kCompareGreater, kAlphaReference);
        DrawQueueRange(view, alpha, AlphaDrawFirst(), &state);
    }
}
