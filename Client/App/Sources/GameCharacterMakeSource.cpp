/*
 * Supplies the make screens with the actor under the pointer, through one static source that is
 * installed and removed by address.
 */
#include "Client/App/Sources/GameCharacterMakeSource.h"

#include "Client/Render/GraphicsTask.h"
#include "Client/Render/ScreenPicking.h"

namespace {
CGameCharacterMakeSource s_Source;
} // namespace

int32_t CGameCharacterMakeSource::PickActor(int32_t x, int32_t y)
{
    S_PICK_RESULT hit = {};
    g_GraphicsTask.PickAtScreenPoint(x, y, hit, 1u << PICK_ACTORS);
    // Another kind's id is never returned as an actor id; 0 means no actor.
    return hit.nKind == PICK_ACTORS ? hit.nId : 0;
}

void InstallGameCharacterMakeSource()
{
    SetCharacterMakeSource(&s_Source);
}

void RemoveGameCharacterMakeSource()
{
    SetCharacterMakeSource(nullptr);
}
