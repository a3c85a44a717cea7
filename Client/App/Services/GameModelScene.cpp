/*
 * Gives the UI access to actor models by object id, to read or set their opacity and to draw one
 * actor into a slot.
 */
#include "Client/App/Services/GameModelScene.h"

#include "Client/Actor/ActorTask.h"
#include "Client/Render/Passes/SceneRenderTask.h"

bool CGameModelScene::GetModelAlpha(int32_t objectId, float* pAlpha)
{
    const CActorModel* model = g_ActorTask.FindActorModel(objectId);
    if (!model)
        return false;
    if (pAlpha)
        *pAlpha = model->m_fOpacity;
    return true;
}

void CGameModelScene::SetModelAlpha(int32_t objectId, float alpha)
{
    if (CActorModel* model = g_ActorTask.FindActorModel(objectId)) {
        // Both steps are needed: GetModelAlpha reads the field back, while the call passes the
        // same value to drawing.
        model->m_fOpacity = alpha;
        model->SetDrawAlpha(alpha);
    }
}

void CGameModelScene::RenderSlotObject(int32_t objectId, int32_t slot)
{
    g_SceneRenderTask.DrawActorInSlot(objectId, slot);
}
