// CLocalPlayer: the own player's death, its rest and its placement on entering a world.
#include "Client/Actor/ActorClasses.h"

#include <algorithm>
#include <iterator>

#include "Client/Actor/ActorVisual.h"
#include "Client/Actor/ActorWorld.h"
#include "Client/Actor/LocalPlayer/OwnPlayerWindows.h"
#include "Client/Actor/PlayerController/PlayerController.h"
#include "Client/Actor/PlayerController/TargetRecord.h"
#include "Client/Base/EventBus.h"
#include "Client/Base/EventIds.h"

namespace {

// The rest music: on with the location code while resting, off otherwise.
constexpr int32_t kRestMusicEffect = 69;
constexpr int32_t kJingleEffect = 70;
constexpr int32_t kDeathJingle = 54;
constexpr int32_t kRestingPosture = 3;

} // namespace

void CLocalPlayer::Die(CActor* killer)
{
    CCharacter::Die(killer);
    std::fill(std::begin(m_anTargetIds), std::end(m_anTargetIds), 0);
    g_PlayerController.CancelState();
    if (S_TARGET* current = GetActorWorld().EditTargetRecord(0))
        current->nEngaged = 0;
    SendEffectCommand(kRestMusicEffect, 0, 0);
    SendEffectCommand(kJingleEffect, kDeathJingle);
    g_EventBus.Fire(kEventOwnPlayerDied, 0);
    GetActorWorld().ResetMatchArea();
    GetOwnPlayerWindows().OnOwnPlayerDied();
}

void CLocalPlayer::SetResting(int32_t resting, int32_t fromServer)
{
    const bool wasResting = GetPosture() == kRestingPosture;
    CCharacter::SetResting(resting, fromServer);
    const bool nowResting = GetPosture() == kRestingPosture;
    SendEffectCommand(kRestMusicEffect, nowResting ? 1 : 0, static_cast<intptr_t>(m_nLocationCode));
    if (!wasResting && nowResting)
        g_EventBus.Fire(kEventOwnRestBegan, 0);
}

void CLocalPlayer::ApplyPlacement(uint32_t location, const S_MILLI_POINT& point, int8_t heading)
{
    m_nChanged = 1;
    m_nLocationCode = location;
    SetPositions(point, point, heading);
    // The key movement starts from the new place and facing, not from the last world's.
    g_PlayerController.SetOwnPositionsAndFacing(point.x, point.y, point.z, heading);
    m_nMovementMode = 4;
    SyncModel();
}
