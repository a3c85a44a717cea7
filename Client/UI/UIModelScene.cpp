/*
 * Keeps a replaceable scene behind a plain pointer: while it is null, the getter hands out a
 * static default that reports no model and draws nothing.
 */
#include "Client/UI/UIModelScene.h"

namespace {
IUIModelScene g_DefaultModelScene;
IUIModelScene* g_pModelScene = nullptr;
} // namespace

bool IUIModelScene::GetModelAlpha(int32_t /*objectId*/, float* /*pAlpha*/)
{
    return false;
}

void IUIModelScene::RenderSlotObject(int32_t /*objectId*/, int32_t /*slot*/) {}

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
