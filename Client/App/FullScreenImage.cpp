/*
 * Resolves an image id to its table record and texture, then passes both to the effect command
 * task.
 */
#include "Client/App/FullScreenImage.h"

#include "Client/Data/Resources/ResourceRef.h"
#include "Client/UI/Draw/UIImageTable.h"
#include "Client/Visual/Effects/EffectCommandTask.h"

bool ShowFullScreenUIImage(int32_t imageId)
{
    const S_UI_IMAGE& image = g_UIImageTable.GetImage(imageId);
    // Tested before the cast below, which would turn -1 into 4294967295.
    if (image.nTextureId < 0)
        return false;
    CResourceRef texture;
    if (!AcquireResource0(static_cast<uint32_t>(image.nTextureId), texture, 0))
        return false;
    g_EffectCommandTask.ShowScreenImage(texture, 0.5f, 0.4f, image.nWidth, image.nHeight, 2.0f, 2.0f);
    return true;
}
