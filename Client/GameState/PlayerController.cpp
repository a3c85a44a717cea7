/*
 * Applies incoming movement records and the replies to position requests to the actors they name.
 * A record carries an actor index: the numbered steps are packed into one S_MOVEMENT_NOTICE and
 * handed to ApplyMovementNotice, while the others find the actor themselves and call its movement
 * methods directly. Records for an actor that is absent, of the wrong kind or not yet loaded are
 * dropped without a report on the direct path. Replies carry a serial instead, which leads through
 * the pending requests to the actor id stored when the request was made.
 */
#include "Client/GameState/PlayerController.h"

#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/ActorIds.h"
#include "Client/Actor/MovementNotices.h"
#include "Client/Net/PendingRequests.h"
#include "Client/GameState/GameStateTask.h"

namespace {

constexpr float kNormalRate = 0.5f;
constexpr float kFastRate = 1.3f;

S_MILLI_POINT Point(int32_t x, int32_t y, int32_t z)
{
    return {x, y, z};
}

// A character that a record may move: present, a character, its details loaded.
CCharacter* MovableCharacter(CActor* actor)
{
    // The movement calls need loaded details, so a character without them is treated like a
    // missing one.
    CCharacter* character = actor ? AsCharacter(actor) : nullptr;
    return character && character->AreDetailsLoaded() ? character : nullptr;
}

// A mobile actor with the character flag (characters and kinds 13 to 15).
CMobileActor* FlaggedMobile(CActor* actor)
{
    if (!actor || (actor->m_nFlags & ACTOR_FLAG_CHARACTER) == 0)
        return nullptr;
    return AsActorKinds1To17(actor);
}

// Offsets come in whole units and positions in thousandths: a dx of -3 moves x by -3000. The base
// is the server position, not wherever the character is currently drawn. The product of a 16-bit
// offset and 1000 fits an int.
S_MILLI_POINT Relative(const CMobileActor& actor, int16_t dx, int16_t dy, int16_t dz)
{
    return {actor.m_ServerPosition.x + dx * 1000, actor.m_ServerPosition.y + dy * 1000,
            actor.m_ServerPosition.z + dz * 1000};
}

} // namespace

CActor* CPlayerController::FindActorByIndex(uint32_t index) const
{
    return m_GameState.FindActorByIndex(index);
}

CPendingRequests* CPlayerController::Pending() const
{
    return m_GameState.GetPendingRequests();
}

// Common path of the numbered steps. A null point or offset is filled with zeros, so each caller
// passes just what its record has, and the notice number tells ApplyMovementNotice which kind it
// is.
void CPlayerController::ApplyCharacterNotice(int32_t notice, uint32_t index, const int32_t point[3],
                                             const int16_t offset[3], uint8_t heading, uint8_t stepDirection,
                                             int32_t stepTurn, uint16_t stepLength)
{
    S_MOVEMENT_NOTICE n;
    n.nNotice = notice;
    for (int i = 0; i < 3; ++i) {
        n.anPoint[i] = point ? point[i] : 0;
        n.anOffset[i] = offset ? offset[i] : 0;
    }
    n.nHeading = heading;
    n.nStepDirection = stepDirection;
    n.nStepTurn = stepTurn;
    n.nStepLength = stepLength;
    ApplyMovementNotice(FindActorByIndex(index), m_nLinkedObjectId, n);
}

void CPlayerController::TurnActor(const S_NTF_133_1& r)
{
    // The cast keeps the index unsigned when it is widened to 32 bits: the bits 0x8001 give 32769
    // and not a huge number from sign extension. The same holds for the casts in the methods
    // below.
    ApplyCharacterNotice(1, static_cast<uint16_t>(r.actorIndex), nullptr, nullptr, r.heading, 0, 0, 0);
}

void CPlayerController::SetActorReference(const S_NTF_133_2& r)
{
    const int32_t point[3] = {r.x, r.y, r.z};
    ApplyCharacterNotice(2, static_cast<uint16_t>(r.actorIndex), point, nullptr, 0, 0, 0, 0);
}

void CPlayerController::ApplyStep10(const S_NTF_133_10& r)
{
    const int16_t offset[3] = {r.dx, r.dy, r.dz};
    ApplyCharacterNotice(10, static_cast<uint16_t>(r.actorIndex), nullptr, offset, r.heading, 0, 0, r.speed);
}

void CPlayerController::ApplyStep11(const S_NTF_133_11& r)
{
    const int16_t offset[3] = {r.dx, r.dy, r.dz};
    // value2 is a signed turn, so the byte 0xFF is passed on as -1.
    ApplyCharacterNotice(11, static_cast<uint16_t>(r.actorIndex), nullptr, offset, r.value1, 0,
                         static_cast<int8_t>(r.value2), r.speed);
}

void CPlayerController::ApplyStep12(const S_NTF_133_12& r)
{
    const int16_t offset[3] = {r.dx, r.dy, r.dz};
    // This record has no speed, so the step length is 0.
    ApplyCharacterNotice(12, static_cast<uint16_t>(r.actorIndex), nullptr, offset, r.value1, 0, 0, 0);
}

void CPlayerController::ApplyStep13(const S_NTF_133_13& r)
{
    const int16_t offset[3] = {r.dx, r.dy, r.dz};
    ApplyCharacterNotice(13, static_cast<uint16_t>(r.actorIndex), nullptr, offset, r.value1, r.value2, 0, r.speed);
}

void CPlayerController::ApplyStep14(const S_NTF_133_14& r)
{
    const int16_t offset[3] = {r.dx, r.dy, r.dz};
    // Combines the extras of steps 11 and 13: value2 is the unsigned step direction and value3 the
    // signed turn.
    ApplyCharacterNotice(14, static_cast<uint16_t>(r.actorIndex), nullptr, offset, r.value1, r.value2,
                         static_cast<int8_t>(r.value3), r.speed);
}

void CPlayerController::SetActorPosition(const S_NTF_133_22& r)
{
    const int32_t point[3] = {r.x, r.y, r.z};
    ApplyCharacterNotice(22, static_cast<uint16_t>(r.actorIndex), point, nullptr, 0, 0, 0, 0);
}

void CPlayerController::PlaceActor(const S_NTF_133_3& r)
{
    CCharacter* character = MovableCharacter(FindActorByIndex(static_cast<uint16_t>(r.actorIndex)));
    if (!character)
        return;
    // The order matters: the position is set first, then fitted to the ground, and the model is
    // synchronized last so that it takes up the final result.
    character->PlaceAtQuiet(Point(r.x, r.y, r.z), static_cast<int8_t>(r.value1));
    character->SnapToGround();
    character->SyncModel();
}

void CPlayerController::MoveActorTo(const S_NTF_133_7& r)
{
    if (CCharacter* character = MovableCharacter(FindActorByIndex(static_cast<uint16_t>(r.actorIndex))))
        character->StartKnockBack(Point(r.x, r.y, r.z), kNormalRate, kNormalRate, r.value1);
}

void CPlayerController::SlideActorTo(const S_NTF_133_8& r)
{
    if (CCharacter* character = MovableCharacter(FindActorByIndex(static_cast<uint16_t>(r.actorIndex))))
        character->StartDash(Point(r.x, r.y, r.z), 0);
}

// Only the low 15 bits of the index field name the actor; bit 15 picks the faster rate.
void CPlayerController::RunActorTo(const S_NTF_133_9& r)
{
    CCharacter* character = MovableCharacter(FindActorByIndex(r.Index()));
    if (!character)
        return;
    // A running action is ended before the slide starts. The rate is then 1.3 if bit 15 of the
    // index field is set and 0.5 otherwise.
    character->CancelAction();
    character->StartSlide(Point(r.x, r.y, r.z), static_cast<int8_t>(r.heading), r.IsFast() ? kFastRate : kNormalRate);
}

void CPlayerController::SetActorRate(const S_NTF_133_25& r)
{
    // Works without loaded details and also reaches the flagged kinds that are not characters,
    // because it only stores a value.
    if (CMobileActor* mobile = FlaggedMobile(FindActorByIndex(static_cast<uint16_t>(r.actorIndex))))
        mobile->m_nMoveSpeed = static_cast<uint16_t>(r.value1);
}

void CPlayerController::SetActorFollowTarget(const S_NTF_133_130& r)
{
    CMobileActor* mobile = FlaggedMobile(FindActorByIndex(static_cast<uint16_t>(r.actorIndex)));
    if (!mobile || !mobile->AreDetailsLoaded())
        return;
    // Index 0 means no target. An index that finds no actor is treated the same way, and id 0 then
    // clears the facing.
    CActor* target = r.targetIndex != 0 ? FindActorByIndex(r.targetIndex) : nullptr;
    mobile->SetFaceTarget(target ? target->GetId() : 0);
}

void CPlayerController::ApplyActorTowardActor(const S_NTF_133_15& r)
{
    CCharacter* character = MovableCharacter(FindActorByIndex(static_cast<uint16_t>(r.actorIndex)));
    if (!character)
        return;
    // The second actor is passed as an id worked out from its index, so it is not looked up here.
    character->StartEngageActor(static_cast<int32_t>(m_GameState.GetIdFromIndex(r.secondIndex)),
                                static_cast<uint16_t>(r.value1), static_cast<uint16_t>(r.value2), r.value3);
}

void CPlayerController::ApplyActorMove16(const S_NTF_133_16& r)
{
    if (CCharacter* character = MovableCharacter(FindActorByIndex(static_cast<uint16_t>(r.actorIndex))))
        character->StartEngagePoint(Point(r.x, r.y, r.z), static_cast<uint16_t>(r.value1),
                                    static_cast<uint16_t>(r.value2), r.value3);
}

void CPlayerController::ApplyActorStep17(const S_NTF_133_17& r)
{
    if (CCharacter* character = MovableCharacter(FindActorByIndex(static_cast<uint16_t>(r.actorIndex))))
        character->StartShortSlide(Relative(*character, r.dx, r.dy, r.dz), static_cast<int8_t>(r.value1));
}

// Takes a request out of the table, so a serial is answered once and a repeated reply finds
// nothing. False means an unknown serial or no table, and actorId is then left unchanged.
bool CPlayerController::TakePending(uint16_t serial, uint32_t& actorId)
{
    CPendingRequests* pending = Pending();
    S_PENDING_REQUEST* entry = pending ? pending->Find(serial) : nullptr;
    if (!entry)
        return false;
    // Read before the removal, after which the entry must no longer be used.
    actorId = entry->nValue;
    pending->Remove(serial);
    return true;
}

void CPlayerController::DropMoveReply(uint16_t serial)
{
    if (CPendingRequests* pending = Pending())
        pending->Remove(serial);
}

void CPlayerController::ApplyRelativePositionReply(const S_RES_6_26& r)
{
    uint32_t actorId = 0;
    // TakePending stands first so that the request is released even when the status reports a
    // failure. Only status 1 moves the character, which may have gone since the request was sent.
    if (!TakePending(r.serial, actorId) || r.status != 1)
        return;
    if (CCharacter* character = m_GameState.FindCharacter(actorId))
        character->SetServerPosition(Relative(*character, r.dx, r.dy, r.dz), static_cast<int8_t>(r.value1));
}

void CPlayerController::ApplyAbsolutePositionReply(const S_RES_6_48& r)
{
    uint32_t actorId = 0;
    if (!TakePending(r.serial, actorId) || r.status != 1)
        return;
    if (CCharacter* character = m_GameState.FindCharacter(actorId))
        character->SetServerPosition(Point(r.x, r.y, r.z), static_cast<int8_t>(r.value1));
}

// The path follower comes with the player control: the reply releases its request.
void CPlayerController::ApplyPathReply(const S_RES_6_128& r)
{
    uint32_t actorId = 0;
    // The result and the id are ignored on purpose: releasing the request is the whole effect.
    TakePending(r.serial, actorId);
}
