// The server's notices about carriers and the own player's place: boarding and leaving a carrier,
// relocation, the carriers' leaps and turns, and the position query. Each moves the named actor
// like any character and, for the own player, also answers the server, changes what the player
// steers and where the camera looks, and restarts the position synchronisation.
#include "Client/Actor/PlayerController/PlayerController.h"

#include "Client/Actor/ActorCamera.h"
#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/ActorIds.h"
#include "Client/Actor/ActorWorld.h"
#include "Client/Actor/MobileActor/GroundProbe.h"
#include "Client/Base/TaskAddresses.h"
#include "Client/Base/TaskMessage.h"
#include "Client/Base/TaskNode.h"
#include "Client/Net/GameClientSocket.h"

namespace {

bool IsOwn(const CActor* actor)
{
    return actor && static_cast<uint32_t>(actor->GetId()) == GetActorWorld().OwnPlayerId();
}

// A mobile actor with the character flag: characters and the carriers of kinds 13 to 15.
CMobileActor* FlaggedMobile(CActor* actor)
{
    if (!actor || (actor->m_nFlags & ACTOR_FLAG_CHARACTER) == 0)
        return nullptr;
    return AsActorKinds1To17(actor);
}

} // namespace

void CPlayerController::RestartSyncAt(const CMobileActor& actor, const int32_t point[3])
{
    uint8_t piece = 8;
    int layers = 1;
    GetGroundLayerAt(point, piece, layers);
    ResetPositionSync(static_cast<int8_t>(piece), static_cast<int8_t>(layers), actor.m_nHeading);
}

void CPlayerController::OnBoardNotice(CActor* actor, int32_t carrierId, const int32_t offset[3], uint8_t heading,
                                      uint8_t mode)
{
    CCharacter* character = actor ? AsCharacter(actor) : nullptr;
    if (!character)
        return;
    character->AttachTo(carrierId, {offset[0], offset[1], offset[2]}, heading, mode);
    if (IsOwn(actor))
        BoardOwnPlayer(*character, carrierId, mode, heading);
}

void CPlayerController::BoardOwnPlayer(CMobileActor& own, int32_t carrierId, uint8_t mode, uint8_t heading)
{
    // No reply comes to 6/49 (nor to 6/34): their serials are not kept as pending.
    if (m_pSocket)
        m_pSocket->Request_6_49(mode, carrierId);
    m_nFacing = heading;
    m_nSteeredId = carrierId;
    m_nCameraFollowsSteered = mode == 2 ? 1 : 0;
    const int32_t fixed[3] = {own.m_Position.x, own.m_Position.y, own.m_Position.z};
    RestartSyncAt(own, fixed);
    if (m_nCameraFollowsSteered) {
        CancelState();
        GetActorCamera().FollowActor(carrierId);
    }
}

void CPlayerController::OnLeaveCarrierNotice(CActor* actor, const int32_t point[3], uint8_t heading)
{
    CCharacter* character = actor ? AsCharacter(actor) : nullptr;
    if (!character)
        return;
    const int32_t formerCarrier = character->m_nCarrierId;
    character->PlaceAt({point[0], point[1], point[2]}, static_cast<int8_t>(heading));
    if (IsOwn(actor)) {
        if (m_pSocket)
            m_pSocket->Request_6_49(0, 0);
        m_nFacing = heading;
        RestartSyncAt(*character, point);
        if (m_nCameraFollowsSteered) {
            m_nCameraFollowsSteered = 0;
            CancelState();
            GetActorCamera().FollowActor(character->GetId());
        }
        m_nSteeredId = 0;
    }
    // The carrier's seat of this rider is free again.
    CMobileActor* carrier = formerCarrier ? FlaggedMobile(GetActorWorld().FindWorldActor(formerCarrier)) : nullptr;
    if (CActorKind13_15* seats = carrier ? AsActorKind13_15(carrier) : nullptr)
        seats->RemoveRider(character->GetId());
}

void CPlayerController::OnRelocateNotice(int32_t carrierId, const int32_t serverPoint[3], const int32_t point[3],
                                         uint8_t heading, uint8_t mode)
{
    if (m_pSocket)
        m_pSocket->Request_6_34();
    if (m_nState == PLAYER_STATE_ACTION) {
        S_TASK_MESSAGE panel(kTaskHudActionPanel, TASK_KIND_DATA, 0x50056, m_nActionId);
        SendTaskMessage(panel);
    }
    const bool attacking = m_nEngaged || m_nState == PLAYER_STATE_ATTACK_FOLLOW;
    Reset();
    CMobileActor* own = FindOwnActor();
    if (!own)
        return;
    if (attacking) {
        SendAttackStop();
        ClearAttackTarget();
    }
    own->SetPositions({serverPoint[0], serverPoint[1], serverPoint[2]}, {point[0], point[1], point[2]},
                      static_cast<int8_t>(heading));
    m_nFacing = heading;
    if (carrierId != 0) {
        // The point is the place on the carrier.
        own->AttachTo(carrierId, {point[0], point[1], point[2]}, heading, mode);
        BoardOwnPlayer(*own, carrierId, mode, heading);
        return;
    }
    RestartSyncAt(*own, point);
    own->SyncModel();
}

void CPlayerController::OnLeapNotice(CActor* actor, int32_t forward, int32_t distance, int32_t height)
{
    CMobileActor* mobile = FlaggedMobile(actor);
    if (!mobile)
        return;
    mobile->StartLeap(forward, distance, height);
    if (CActorKind13_15* carrier = AsActorKind13_15(mobile))
        carrier->RunRiders(forward);
}

void CPlayerController::OnVehicleTurnNotice(CActor* actor, int32_t flag, int8_t heading)
{
    CMobileActor* mobile = FlaggedMobile(actor);
    if (!mobile)
        return;
    mobile->StartTurnInPlace(flag, heading);
    if (CActorKind13_15* carrier = AsActorKind13_15(mobile))
        carrier->RunRidersBySide(flag);
}

void CPlayerController::OnPositionQuery()
{
    if (m_nState == PLAYER_STATE_ATTACK_FOLLOW) {
        EndAttackFollow();
        return;
    }
    if (m_nState == PLAYER_STATE_ACTION) {
        EndActionApproach();
        return;
    }
    // The server takes the place the answer gives as the own player's: the own actor stops there
    // and the route reports start afresh from it.
    RequestStop();
}
