#include "Client/UI/UIModelScene.h"

#include "Shared/StandIn.h"

namespace {
IUIModelScene g_DefaultModelScene;
IUIModelScene* g_pModelScene = nullptr;
} // namespace

bool IUIModelScene::GetModelAlpha(int32_t /*objectId*/, float* /*pAlpha*/)
{
    CALYXO_STAND_IN("model viewport: actor models expose no opacity yet, every model counts as missing");
    return false;
}

void IUIModelScene::RenderSlotObject(int32_t /*objectId*/, int32_t /*slot*/)
{
    CALYXO_STAND_IN("model viewport: the scene renderer draws no single object with a slot camera yet");
}

IUIModelScene& GetUIModelScene()
{
    return g_pModelScene != nullptr ? *g_pModelScene : g_DefaultModelScene;
}

IUIModelScene* SetUIModelScene(IUIModelScene* pScene)
{
    IUIModelScene* previous = g_pModelScene;
    g_pModelScene = pScene;
    return previous;
}
