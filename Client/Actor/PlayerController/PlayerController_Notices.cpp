// The server's own-player movement notices: each moves the named actor like any character and,
// for the own player, also changes the controls, answers the server and restarts the position
// synchronisation.
#include "Client/Actor/PlayerController/PlayerController.h"

#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/ActorWorld.h"
#include "Client/Actor/LocalPlayer/FrontProbeOffset.h"
#include "Client/Actor/MobileActor/GroundProbe.h"
#include "Client/Actor/Models/ActorModel.h"
#include "Client/Base/TaskAddresses.h"
#include "Client/Base/TaskMessage.h"
#include "Client/Base/TaskNode.h"
#include "Client/Net/GameClientSocket.h"

namespace {

// Ids may be negative as signed numbers, so the comparison is made unsigned. A null actor is not
// the own one.
bool IsOwn(const CActor* actor)
{
    return actor && static_cast<uint32_t>(actor->GetId()) == GetActorWorld().OwnPlayerId();
}

S_MILLI_POINT Point(const int32_t p[3])
{
    return {p[0], p[1], p[2]};
}

} // namespace

// Both positions are in thousandths. m_ServerPosition is the base to which CorrectLocalPlayer adds
// its offsets, so it has to follow each position agreed with the server.
void CPlayerController::SetOwnPositions(int32_t x, int32_t y, int32_t z)
{
    if (CMobileActor* own = FindOwnActor()) {
        own->m_ServerPosition = {x, y, z};
        own->m_StartPosition = {x, y, z};
    }
}

// The facing is stored even when there is no own actor to take the positions.
void CPlayerController::SetOwnPositionsAndFacing(int32_t x, int32_t y, int32_t z, int8_t heading)
{
    m_nFacing = static_cast<uint8_t>(heading);
    SetOwnPositions(x, y, z);
}

// Places the character, snaps it to the ground and puts the model there last, so the model gets
// the snapped height. The own player also stops, answers and restarts its synchronisation.
void CPlayerController::OnPlaceNotice(CActor* actor, const int32_t point[3], int8_t heading)
{
    CCharacter* character = actor ? AsCharacter(actor) : nullptr;
    if (!character)
        return;
    character->PlaceAtQuiet(Point(point), heading);
    SnapActorToGround(*character);
    character->SyncModel();
    if (IsOwn(actor)) {
        if (character->IsMoverInState8())
            character->CancelAction();
        m_nFacing = static_cast<uint8_t>(heading);
        // The stored positions are the server's own numbers, not the height the ground snap found.
        SetOwnPositions(point[0], point[1], point[2]);
        // Clearing the flags keeps a key held before the placement from moving the player on from
        // the new spot.
        m_nInputFlags = 0;
        if (m_pSocket)
            Register(m_pSocket->Request_6_3());
        ResetPositionSync(static_cast<int8_t>(character->m_nGroundLayer), static_cast<int8_t>(character->m_nAllLayers),
                          heading);
    }
    if (CActorModel* model = character->GetModel())
        model->SetPlacement(character->m_vPosition.x, character->m_vPosition.y, character->m_vPosition.z, heading);
}

// Only records the move; StepForcedMove carries it out. CancelState has to come first, because
// ending an action or attack-follow resets m_nApproaching, which is set to 1 below.
void CPlayerController::OnForcedMoveNotice(int32_t x, int32_t z, uint8_t heading)
{
    CancelState();
    m_nForcedPaused = 0;
    m_nForcedArrived = 0;
    m_nForcedActive = 1;
    // Thousandths become units. The height stays 0, since the approach measures only x and z.
    m_vDestination = {static_cast<float>(x) / 1000.0f, 0.0f, static_cast<float>(z) / 1000.0f, 1.0f};
    m_nForcedDirection = heading;
    m_fRangeSquared = 10000.0f;
    m_fRange = 50.0f;
    // Set to 1, this skips the outer range of 100 units: a player 80 units away still walks until
    // it is within 50, instead of counting as arrived at once.
    m_nApproaching = 1;
    m_fInnerRangeSquared = 2500.0f;
}

// Keeps the forced move active, so the keys stay locked while StepSubFrames skips the step. The
// next forced-move notice lifts the pause.
void CPlayerController::OnForcedMovePause()
{
    CancelState();
    m_nForcedActive = 1;
    m_nForcedPaused = 1;
}

// Hands control back to states and keys from the next sub-step on; the player stays where it is.
void CPlayerController::OnForcedMoveEnd()
{
    m_nForcedActive = 0;
}

// Ends whatever state ran when the server moved the own player out of it.
void CPlayerController::EndStateForServerMove()
{
    // m_nApproaching is cleared first so that EndActionApproach sends no stop request; the server
    // has already moved the player.
    if (m_nState == PLAYER_STATE_ACTION) {
        m_nApproaching = 0;
        EndActionApproach();
    } else if (m_nState == PLAYER_STATE_ATTACK_FOLLOW) {
        // Done by hand instead of through EndAttackFollow, which would send an attack stop and a
        // stop request.
        m_nState = PLAYER_STATE_NONE;
        m_nStateTargetId = 0;
        m_nApproaching = 0;
        ClearAttackTarget();
        EndResting();
    } else {
        CancelState();
    }
}

// The knock-back plays for the named character, whoever it is; the rest is for the own player. Its
// state ends before the server is answered, and the synchronisation restarts from the landing
// point.
void CPlayerController::OnKnockBackNotice(CActor* actor, const int32_t point[3], int32_t quiet)
{
    CCharacter* character = actor ? AsCharacter(actor) : nullptr;
    if (!character)
        return;
    character->StartKnockBack(Point(point), 0.5f, 0.5f, quiet);
    if (!IsOwn(actor))
        return;
    EndStateForServerMove();
    if (m_pSocket)
        Register(m_pSocket->Request_6_12());
    character->m_StartPosition = Point(point);
    uint8_t piece = 8;
    int layers = 1;
    // The ground layer is taken at the landing point, because the character is still on its way
    // there.
    GetGroundLayerAt(point, piece, layers);
    ResetPositionSync(static_cast<int8_t>(piece), static_cast<int8_t>(layers), character->m_nHeading);
    m_nInputFlags = 0;
}

void CPlayerController::OnDashNotice(CActor* actor, const int32_t point[3])
{
    CCharacter* character = actor ? AsCharacter(actor) : nullptr;
    if (!character)
        return;
    // The dash's trail stays for half a second.
    character->StartDash(Point(point), 0.5f);
    if (!IsOwn(actor))
        return;
    if (m_pSocket)
        Register(m_pSocket->Request_6_13());
    // An attack-follow or action outlasts the dash; the other states end.
    if (m_nState != PLAYER_STATE_ATTACK_FOLLOW && m_nState != PLAYER_STATE_ACTION)
        CancelState();
    m_nInputFlags = 0;
}

// The own player first settles an end position with the server, then its state ends, and the slide
// starts last for own and other characters alike.
void CPlayerController::OnSlideNotice(CActor* actor, const int32_t point[3], int8_t heading, bool flag)
{
    CCharacter* character = actor ? AsCharacter(actor) : nullptr;
    if (!character)
        return;
    character->CancelAction();
    CActorModel* model = character->GetModel();
    if (IsOwn(actor) && model) {
        const S_VECTOR4 p = {point[0] / 1000.0f, point[1] / 1000.0f, point[2] / 1000.0f, 1.0f};
        const S_VECTOR4 m = model->m_vPosition;
        const float dx = p.x - m.x;
        const float dy = p.y - m.y;
        const float dz = p.z - m.z;
        // The limit is 900 units in three dimensions. Farther away no position is reported or
        // reset, but the state still ends and the slide still starts.
        if (dx * dx + dy * dy + dz * dz < 810000.0f) {
            // Without the flag the player stays where its model stands; with it the player ends at
            // the probe point in front of it, set on the ground, unless a wall stands between.
            S_VECTOR4 end = m;
            if (flag) {
                const CModelAppearance* look = model->GetAppearance();
                S_VECTOR4 offset;
                FrontProbeOffset(offset, look->GetKind(), look->GetModelNumber(), character->m_nHeading);
                end = {m.x + offset.x, m.y + offset.y, m.z + offset.z, 1.0f};
                const uint8_t piece = character->m_nGroundLayer;
                const int layers = character->m_nAllLayers;
                if (IsWalkPathBlocked(m, end, piece, layers)) {
                    end = m;
                } else {
                    // The ground query gets a point 150 units above the probe point. Its answer
                    // replaces that height, so the raise does not reach the end position.
                    end.y += 150.0f;
                    S_COLLISION_HIT hit;
                    end.y = GetGroundHeight(end, piece, layers, hit, nullptr);
                }
            }
            // Back to thousandths, cut toward zero; the same three numbers are stored locally and
            // sent, so both sides hold equal values.
            const int32_t e[3] = {static_cast<int32_t>(end.x * 1000.0f), static_cast<int32_t>(end.y * 1000.0f),
                                  static_cast<int32_t>(end.z * 1000.0f)};
            SetOwnPositionsAndFacing(e[0], e[1], e[2], character->m_nHeading);
            if (m_pSocket)
                Register(m_pSocket->Request_6_14(e[0], e[1], e[2], static_cast<uint8_t>(character->m_nHeading)));
            character->ResetMode();
            uint8_t piece = 8;
            int layers = 1;
            const int32_t fixed[3] = {character->m_Position.x, character->m_Position.y, character->m_Position.z};
            GetGroundLayerAt(fixed, piece, layers);
            ResetPositionSync(static_cast<int8_t>(piece), static_cast<int8_t>(layers), character->m_nHeading);
        }
        EndStateForServerMove();
    }
    character->StartSlide(Point(point), heading, flag ? 1.3f : 0.5f);
}

// Clears the state directly instead of through CancelState, so no stop request goes out. The
// action panel and the attack are therefore ended here by hand.
void CPlayerController::OnControlsSuspended()
{
    m_nControlsSuspended = 1;
    if (CMobileActor* own = FindOwnActor())
        own->CancelAction();
    EndResting();
    if (m_nState == PLAYER_STATE_ACTION) {
        S_TASK_MESSAGE panel(kTaskHudActionPanel, TASK_KIND_DATA, 0x50056, m_nActionId);
        SendTaskMessage(panel);
    }
    // Has to be read before m_nState is reset, or an attack-follow would go unnoticed and the
    // server would get no attack stop.
    const bool attacking = m_nEngaged || m_nState == PLAYER_STATE_ATTACK_FOLLOW;
    m_nState = PLAYER_STATE_NONE;
    if (attacking) {
        SendAttackStop();
        ClearAttackTarget();
    }
}

// The controls come back even without an own actor. Otherwise the player is put at the given point
// and synchronises from there.
void CPlayerController::OnControlsRestored(const int32_t point[3])
{
    m_nControlsSuspended = 0;
    CMobileActor* own = FindOwnActor();
    if (!own)
        return;
    own->m_Position = Point(point);
    own->m_StartPosition = Point(point);
    own->SyncModel();
    // StepOwnPlayer copies the model's position back to the actor, so a model left at the old
    // place would undo the new position.
    if (CActorModel* model = own->GetModel())
        model->m_vPosition = own->m_vPosition;
    ResetPositionSync(static_cast<int8_t>(own->m_nGroundLayer), static_cast<int8_t>(own->m_nAllLayers),
                      own->m_nHeading);
}
