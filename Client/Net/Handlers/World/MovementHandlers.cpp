/*
 * Turns movement records into calls on actors and on the player controller. A category 6 reply
 * finds its actor through the pending request of its serial, a category 133 notice through a
 * 16-bit actor index. From there a notice goes one of three ways: packed into an S_MOVEMENT_NOTICE
 * by ApplyCharacterNotice, handed to g_PlayerController, or applied to the actor directly after a
 * filter such as MovableCharacter or FlaggedMobile. A spline walk begins with reply 6/128, and
 * notices 133/128 and 133/129 then act on the path it installed. Each Handle returns 1 even when
 * no actor was found.
 */
#include "Client/Net/Handlers/World/MovementHandlers.h"

#include <memory>
#include <utility>

#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/ActorIds.h"
#include "Client/Actor/MobileActor/MovementNotices.h"
#include "Client/Actor/MobileActor/SplinePath.h"
#include "Client/Actor/PlayerController/PlayerController.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/Net/PendingRequests.h"

namespace {

constexpr float kNormalRate = 0.5f;
constexpr float kFastRate = 1.3f;

// Takes coordinates as they come, without the factor of 1000 that Relative applies.
S_MILLI_POINT Point(int32_t x, int32_t y, int32_t z)
{
    return {x, y, z};
}

// A character that a record may move: present, a character, its details loaded.
CCharacter* MovableCharacter(CActor* actor)
{
    // Null means no actor, an actor that is not a character, or a character still waiting for its
    // details; callers treat all three alike.
    CCharacter* character = actor ? AsCharacter(actor) : nullptr;
    return character && character->AreDetailsLoaded() ? character : nullptr;
}

// A mobile actor with the character flag (characters and kinds 13 to 15).
CMobileActor* FlaggedMobile(CActor* actor)
{
    // The flag is tested before the cast, so a mobile actor without it is turned away too.
    if (!actor || (actor->m_nFlags & ACTOR_FLAG_CHARACTER) == 0)
        return nullptr;
    return AsActorKinds1To17(actor);
}

S_MILLI_POINT Relative(const CMobileActor& actor, int16_t dx, int16_t dy, int16_t dz)
{
    // Offsets are whole units and positions thousandths: from server x 12000, dx -3 gives 9000.
    // The base is the last server position, not the place where the actor is drawn. A 16-bit
    // offset times 1000 stays within about 32.8 million.
    return {actor.m_ServerPosition.x + dx * 1000, actor.m_ServerPosition.y + dy * 1000,
            actor.m_ServerPosition.z + dz * 1000};
}

// The actor of a 16-bit index (0 above 4000), through the game state's index table.
CActor* ActorAt(const CGameStateTask& gameState, uint32_t index)
{
    return gameState.FindActorByIndex(index);
}

// The character a notice for the own player or a loaded character names; null otherwise.
CCharacter* NoticeCharacter(const CGameStateTask& gameState, uint32_t index)
{
    CActor* actor = ActorAt(gameState, index);
    // The own player passes even before its details are loaded. The null test comes first because
    // without a player an empty index would otherwise compare equal to it.
    if (actor && actor == gameState.GetPlayer())
        return AsCharacter(actor);
    return MovableCharacter(actor);
}

// Turns, reference positions, steps and chases of characters (1, 2, 10 to 14, 22), applied by the
// actors' movement notices. Every record here that gives an actor a destination lets the
// benchmark's fourth run correct it (AdjustLastRunActorTarget).
void ApplyCharacterNotice(CGameStateTask& gameState, int32_t notice, uint32_t index, const int32_t point[3],
                          const int16_t offset[3], uint8_t heading, uint8_t stepDirection, int32_t stepTurn,
                          uint16_t stepLength)
{
    // One structure serves all these notices; fields a notice does not use are passed as zero by
    // its Handle.
    S_MOVEMENT_NOTICE n;
    n.nNotice = notice;
    for (int i = 0; i < 3; ++i) {
        // A null array means the record has no such coordinates, and zeros are sent in their
        // place.
        n.anPoint[i] = point ? point[i] : 0;
        n.anOffset[i] = offset ? offset[i] : 0;
    }
    n.nHeading = heading;
    n.nStepDirection = stepDirection;
    n.nStepTurn = stepTurn;
    n.nStepLength = stepLength;
    // The actor goes on as looked up, without the loaded-details filter the direct handlers use.
    ApplyMovementNotice(ActorAt(gameState, index), gameState.GetLinkedObjectId(), n);
}

// Takes and removes the pending record of a serial: the queried actor id, or false.
bool TakePending(S_HANDLER_CONTEXT& context, uint16_t serial, uint32_t& actorId)
{
    S_PENDING_REQUEST* entry = context.pPending ? context.pPending->Find(serial) : nullptr;
    if (!entry)
        return false;
    // The id is copied before Remove ends the entry. When the function returns false, actorId
    // keeps the caller's value.
    actorId = entry->nValue;
    context.pPending->Remove(serial);
    return true;
}

} // namespace

// The record holds an offset, so the new position depends on the character's current server
// position: at x 5000, dx 2 means 7000.
int CCategory6Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_RES_6_26& r)
{
    uint32_t actorId = 0;
    // TakePending must stay the first operand: the request is then removed even when the status is
    // not 1. With the order turned round, a failed reply would leave its entry in the table.
    if (!TakePending(context, r.serial, actorId) || r.status != 1)
        return 1;
    // The answer to the stale timer's query corrects a character that is still moving.
    if (CCharacter* character = context.pGameState->FindCharacter(actorId))
        character->OnPositionUpdate(Relative(*character, r.dx, r.dy, r.dz), static_cast<int8_t>(r.value1));
    return 1;
}

// Unlike 6/26 this carries a full position, which is set as the server position without being
// added to the old one.
int CCategory6Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_RES_6_48& r)
{
    uint32_t actorId = 0;
    // As in 6/26, the request is taken before the status is looked at.
    if (!TakePending(context, r.serial, actorId) || r.status != 1)
        return 1;
    if (CCharacter* character = context.pGameState->FindCharacter(actorId))
        character->SetServerPosition(Point(r.x, r.y, r.z), static_cast<int8_t>(r.value1));
    return 1;
}

// The start of an actor's spline walk: the five points, the curve parameters, the time already
// walked and the profile flags. The walk replaces any the actor had and runs in mode 17.
int CCategory6Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_RES_6_128& r)
{
    uint32_t actorId = 0;
    // The game state is tested last, so the request is released even when there is no game state
    // to apply the reply to.
    if (!TakePending(context, r.serial, actorId) || r.status != 1 || !context.pGameState)
        return 1;
    CMobileActor* actor = FlaggedMobile(context.pGameState->FindActor(actorId));
    // Each axis has its own count, and all must reach five: with 5, 5 and 4 the walk is not
    // started and an earlier path stays. More than five values are accepted, but the rest are
    // ignored.
    if (!actor || r.x.count < 5 || r.y.count < 5 || r.z.count < 5)
        return 1;
    S_SPLINE_PATH_START start = {};
    // The record stores the values by axis and the path wants them by point, so the two indices
    // change places.
    for (int i = 0; i < 5; ++i) {
        start.anPoints[i][0] = r.x.values[i];
        start.anPoints[i][1] = r.y.values[i];
        start.anPoints[i][2] = r.z.values[i];
    }
    start.anParameters[0] = static_cast<uint16_t>(r.value1);
    start.anParameters[1] = static_cast<uint16_t>(r.value2);
    start.anParameters[2] = static_cast<uint16_t>(r.value3);
    start.anParameters[3] = static_cast<uint16_t>(r.value4);
    // The field named speedTenths is used as the time already walked, in tenths.
    start.nTimeTenths = r.speedTenths;
    start.nFlags = r.curveFlags;
    // The path is initialised before the actor receives it, so the actor never holds one without
    // its points. After the move the local pointer is empty and must not be used.
    auto path = std::make_unique<CSplinePath>(actor);
    path->Init(start);
    actor->SetSplinePath(std::move(path));
    // Set last, once the path that this mode follows is in place.
    actor->m_nMovementMode = 17;
    return 1;
}

// The reply's status plays no part: failed or not, the request is finished. Without a request
// table there is nothing to release.
int CCategory6Handler::DropReply(S_HANDLER_CONTEXT& context, uint16_t serial)
{
    if (context.pPending)
        context.pPending->Remove(serial);
    return 1;
}

// A turn only: there is no point and no offset, and the heading is the one value passed on. The
// cast to 16 bits undoes a sign extension, so an index field of -1 is looked up as 65535 and not
// as 4294967295; the other handlers cast for the same reason.
int CCategory133Handler::Handle(CGameStateTask& gameState, const S_NTF_133_1& r)
{
    ApplyCharacterNotice(gameState, 1, static_cast<uint16_t>(r.actorIndex), nullptr, nullptr, r.heading, 0, 0, 0);
    return 1;
}

// Sends an absolute point and leaves heading and step values at zero.
int CCategory133Handler::Handle(CGameStateTask& gameState, const S_NTF_133_2& r)
{
    const int32_t point[3] = {r.x, r.y, r.z};
    ApplyCharacterNotice(gameState, 2, static_cast<uint16_t>(r.actorIndex), point, nullptr, 0, 0, 0, 0);
    return 1;
}

int CCategory133Handler::Handle(CGameStateTask& gameState, const S_NTF_133_3& r)
{
    const int32_t point[3] = {r.x, r.y, r.z};
    // The controller is called even when NoticeCharacter finds nobody, and then receives null.
    g_PlayerController.OnPlaceNotice(NoticeCharacter(gameState, static_cast<uint16_t>(r.actorIndex)), point,
                                     static_cast<int8_t>(r.value1));
    return 1;
}

// There is no actor index, so this concerns the own player. Only x and z are given; the height is
// not part of the record.
int CCategory133Handler::Handle(CGameStateTask&, const S_NTF_133_4& r)
{
    g_PlayerController.OnForcedMoveNotice(r.x, r.z, r.heading);
    return 1;
}

// No field is read: the arrival of the record is the whole message, as it is for notices 6, 21 and
// 31.
int CCategory133Handler::Handle(CGameStateTask&, const S_NTF_133_5&)
{
    g_PlayerController.OnForcedMovePause();
    return 1;
}

int CCategory133Handler::Handle(CGameStateTask&, const S_NTF_133_6&)
{
    g_PlayerController.OnForcedMoveEnd();
    return 1;
}

int CCategory133Handler::Handle(CGameStateTask& gameState, const S_NTF_133_7& r)
{
    CCharacter* character = NoticeCharacter(gameState, static_cast<uint16_t>(r.actorIndex));
    const int32_t point[3] = {r.x, r.y, r.z};
    g_PlayerController.OnKnockBackNotice(character, point, r.value1);
    // The correction follows the controller's call because it adjusts the destination that call
    // has just set. It takes a reference, hence the null test that the controller's call does
    // without.
    if (character)
        AdjustLastRunActorTarget(*character);
    return 1;
}

int CCategory133Handler::Handle(CGameStateTask& gameState, const S_NTF_133_8& r)
{
    CCharacter* character = NoticeCharacter(gameState, static_cast<uint16_t>(r.actorIndex));
    const int32_t point[3] = {r.x, r.y, r.z};
    // Same order as for the knock-back: first the notice, then the benchmark's correction.
    g_PlayerController.OnDashNotice(character, point);
    if (character)
        AdjustLastRunActorTarget(*character);
    return 1;
}

// Only the low 15 bits of the index field name the actor; bit 15 picks the slower slide.
int CCategory133Handler::Handle(CGameStateTask& gameState, const S_NTF_133_9& r)
{
    CCharacter* character = NoticeCharacter(gameState, r.Index());
    const int32_t point[3] = {r.x, r.y, r.z};
    // A field of 0x8005 names actor 5 with the slower slide, 0x0005 the same actor with the faster
    // one. Index() must be used for the lookup, since the raw field with bit 15 set would lie far
    // above the index range.
    g_PlayerController.OnSlideNotice(character, point, static_cast<int8_t>(r.heading), r.IsFast());
    if (character)
        AdjustLastRunActorTarget(*character);
    return 1;
}

int CCategory133Handler::Handle(CGameStateTask&, const S_NTF_133_31&)
{
    g_PlayerController.OnControlsSuspended();
    return 1;
}

// Counterpart of notice 31: the controls come back together with an absolute point, passed on
// unscaled.
int CCategory133Handler::Handle(CGameStateTask&, const S_NTF_133_32& r)
{
    const int32_t point[3] = {r.x, r.y, r.z};
    g_PlayerController.OnControlsRestored(point);
    return 1;
}

// The offset is handed over unscaled, unlike in Relative, and moveSerial goes with it so that the
// controller can tell which move is corrected. The final 0 selects the normal pace.
int CCategory133Handler::Handle(CGameStateTask&, const S_NTF_133_19& r)
{
    const int16_t offset[3] = {r.dx, r.dy, r.dz};
    g_PlayerController.CorrectLocalPlayer(offset, r.moveSerial, 0);
    return 1;
}

// Differs from notice 19 only in the final 1, the fast pace; a change to one normally belongs in
// both.
int CCategory133Handler::Handle(CGameStateTask&, const S_NTF_133_20& r)
{
    const int16_t offset[3] = {r.dx, r.dy, r.dz};
    g_PlayerController.CorrectLocalPlayer(offset, r.moveSerial, 1);
    return 1;
}

int CCategory133Handler::Handle(CGameStateTask&, const S_NTF_133_21&)
{
    // Nothing is answered here; the reaction to the query is left to the controller.
    g_PlayerController.OnPositionQuery();
    return 1;
}

// The offset on the carrier comes in whole units.
int CCategory133Handler::Handle(CGameStateTask& gameState, const S_NTF_133_23& r)
{
    // Scaled to thousandths as in Relative: 3 becomes 3000. The offset is not added to any
    // position here, as it counts from the carrier.
    const int32_t offset[3] = {r.x * 1000, r.y * 1000, r.z * 1000};
    g_PlayerController.OnBoardNotice(NoticeCharacter(gameState, static_cast<uint16_t>(r.actorIndex)), r.objectValue,
                                     offset, r.heading, r.mode);
    return 1;
}

// The point is absolute and already in the controller's unit, so it is not multiplied as the
// boarding offset is.
int CCategory133Handler::Handle(CGameStateTask& gameState, const S_NTF_133_24& r)
{
    const int32_t point[3] = {r.x, r.y, r.z};
    g_PlayerController.OnLeaveCarrierNotice(NoticeCharacter(gameState, static_cast<uint16_t>(r.actorIndex)), point,
                                            r.value1);
    return 1;
}

int CCategory133Handler::Handle(CGameStateTask&, const S_NTF_133_26& r)
{
    // The record carries two points of the same type. Exchanging them in the call would still
    // compile, so keep the first triple as the server's point and the second as the other.
    const int32_t serverPoint[3] = {r.x1, r.y1, r.z1};
    const int32_t point[3] = {r.x2, r.y2, r.z2};
    g_PlayerController.OnRelocateNotice(r.objectValue, serverPoint, point, r.heading, r.mode);
    return 1;
}

int CCategory133Handler::Handle(CGameStateTask& gameState, const S_NTF_133_27& r)
{
    // The plain lookup is used because the leaping actor is a carrier and need not pass the
    // character filters. The 1 tells this notice from 133/28, which passes 0 with the same fields.
    g_PlayerController.OnLeapNotice(ActorAt(gameState, static_cast<uint16_t>(r.actorIndex)), 1, r.value1, r.value2);
    return 1;
}

int CCategory133Handler::Handle(CGameStateTask& gameState, const S_NTF_133_28& r)
{
    g_PlayerController.OnLeapNotice(ActorAt(gameState, static_cast<uint16_t>(r.actorIndex)), 0, r.value1, r.value2);
    return 1;
}

int CCategory133Handler::Handle(CGameStateTask& gameState, const S_NTF_133_29& r)
{
    // The heading is passed as a signed byte, so 200 arrives as -56. The 1 or 0 before it is the
    // only difference from 133/30.
    g_PlayerController.OnVehicleTurnNotice(ActorAt(gameState, static_cast<uint16_t>(r.actorIndex)), 1,
                                           static_cast<int8_t>(r.heading));
    return 1;
}

int CCategory133Handler::Handle(CGameStateTask& gameState, const S_NTF_133_30& r)
{
    g_PlayerController.OnVehicleTurnNotice(ActorAt(gameState, static_cast<uint16_t>(r.actorIndex)), 0,
                                           static_cast<int8_t>(r.heading));
    return 1;
}

int CCategory133Handler::Handle(CGameStateTask& gameState, const S_NTF_133_10& r)
{
    const int16_t offset[3] = {r.dx, r.dy, r.dz};
    // The record's speed field fills the step length; direction and turn stay zero.
    ApplyCharacterNotice(gameState, 10, static_cast<uint16_t>(r.actorIndex), nullptr, offset, r.heading, 0, 0, r.speed);
    return 1;
}

int CCategory133Handler::Handle(CGameStateTask& gameState, const S_NTF_133_11& r)
{
    const int16_t offset[3] = {r.dx, r.dy, r.dz};
    // Here value1 is the heading and value2 a signed turn: a byte of 255 means -1, not 255.
    ApplyCharacterNotice(gameState, 11, static_cast<uint16_t>(r.actorIndex), nullptr, offset, r.value1, 0,
                         static_cast<int8_t>(r.value2), r.speed);
    return 1;
}

int CCategory133Handler::Handle(CGameStateTask& gameState, const S_NTF_133_12& r)
{
    const int16_t offset[3] = {r.dx, r.dy, r.dz};
    // The plainest of the offset notices: heading only, with step length zero.
    ApplyCharacterNotice(gameState, 12, static_cast<uint16_t>(r.actorIndex), nullptr, offset, r.value1, 0, 0, 0);
    return 1;
}

int CCategory133Handler::Handle(CGameStateTask& gameState, const S_NTF_133_13& r)
{
    const int16_t offset[3] = {r.dx, r.dy, r.dz};
    // Here value2 is the step direction, whereas in notice 11 it is the turn. The argument
    // positions decide this, so check them when editing either call.
    ApplyCharacterNotice(gameState, 13, static_cast<uint16_t>(r.actorIndex), nullptr, offset, r.value1, r.value2, 0,
                         r.speed);
    return 1;
}

int CCategory133Handler::Handle(CGameStateTask& gameState, const S_NTF_133_14& r)
{
    const int16_t offset[3] = {r.dx, r.dy, r.dz};
    // Combines notices 11 and 13: value2 is the direction and value3 the signed turn.
    ApplyCharacterNotice(gameState, 14, static_cast<uint16_t>(r.actorIndex), nullptr, offset, r.value1, r.value2,
                         static_cast<int8_t>(r.value3), r.speed);
    return 1;
}

// Engage toward another actor.
int CCategory133Handler::Handle(CGameStateTask& gameState, const S_NTF_133_15& r)
{
    // MovableCharacter, not NoticeCharacter: here even the own player is skipped until its details
    // are loaded.
    CCharacter* character = MovableCharacter(ActorAt(gameState, static_cast<uint16_t>(r.actorIndex)));
    if (!character)
        return 1;
    // The target is passed as an id taken from its index, so this handler does not need the target
    // actor itself.
    character->StartEngageActor(static_cast<int32_t>(gameState.GetIdFromIndex(r.secondIndex)),
                                static_cast<uint16_t>(r.value1), static_cast<uint16_t>(r.value2), r.value3);
    return 1;
}

// Engage toward a point.
int CCategory133Handler::Handle(CGameStateTask& gameState, const S_NTF_133_16& r)
{
    if (CCharacter* character = MovableCharacter(ActorAt(gameState, static_cast<uint16_t>(r.actorIndex)))) {
        character->StartEngagePoint(Point(r.x, r.y, r.z), static_cast<uint16_t>(r.value1),
                                    static_cast<uint16_t>(r.value2), r.value3);
        // Runs after the engage has started, since it corrects the destination set there.
        AdjustLastRunActorTarget(*character);
    }
    return 1;
}

// The short slide.
int CCategory133Handler::Handle(CGameStateTask& gameState, const S_NTF_133_17& r)
{
    if (CCharacter* character = MovableCharacter(ActorAt(gameState, static_cast<uint16_t>(r.actorIndex)))) {
        // The end point is worked out from the server position before the slide starts; dx 1 lies
        // 1000 beyond the current x.
        character->StartShortSlide(Relative(*character, r.dx, r.dy, r.dz), static_cast<int8_t>(r.value1));
        AdjustLastRunActorTarget(*character);
    }
    return 1;
}

// Has the same form as notice 2; only the notice number tells ApplyMovementNotice the two apart.
int CCategory133Handler::Handle(CGameStateTask& gameState, const S_NTF_133_22& r)
{
    const int32_t point[3] = {r.x, r.y, r.z};
    ApplyCharacterNotice(gameState, 22, static_cast<uint16_t>(r.actorIndex), point, nullptr, 0, 0, 0, 0);
    return 1;
}

// Changes the speed alone and starts no movement. Loaded details are not required, so a speed that
// comes early is kept.
int CCategory133Handler::Handle(CGameStateTask& gameState, const S_NTF_133_25& r)
{
    if (CMobileActor* mobile = FlaggedMobile(ActorAt(gameState, static_cast<uint16_t>(r.actorIndex))))
        mobile->m_nMoveSpeed = static_cast<uint16_t>(r.value1);
    return 1;
}

int CCategory133Handler::Handle(CGameStateTask& gameState, const S_NTF_133_130& r)
{
    CMobileActor* mobile = FlaggedMobile(ActorAt(gameState, static_cast<uint16_t>(r.actorIndex)));
    // The null test has to come first, as FlaggedMobile returns null for a missing or unflagged
    // actor.
    if (!mobile || !mobile->AreDetailsLoaded())
        return 1;
    // Index 0 means no target. A target index without an actor ends the same way, with id 0 below,
    // so the old target does not stay in either case.
    CActor* target = r.targetIndex != 0 ? ActorAt(gameState, r.targetIndex) : nullptr;
    mobile->SetFaceTarget(target ? target->GetId() : 0);
    return 1;
}

namespace {

// A further point of the indexed actor's spline walk; nothing for an actor without one.
void PushActorPathPoint(CGameStateTask& gameState, const S_NTF_133_128& r)
{
    // Only the kind is checked here, not the character flag; having a path is what decides. A
    // point that arrives before reply 6/128 has installed the path is dropped, not stored for
    // later.
    CActor* actor = ActorAt(gameState, static_cast<uint16_t>(r.actorIndex));
    CMobileActor* mobile = actor ? AsActorKinds1To17(actor) : nullptr;
    if (CSplinePath* path = mobile ? mobile->GetSplinePath() : nullptr)
        path->AddPoint(r.x, r.y, r.z, r.shape);
}

// The server lets the indexed actor's walk go on past a segment that starts from rest.
void StopActorPath(CGameStateTask& gameState, const S_NTF_133_129& r)
{
    // Nothing is halted here in spite of the function's name: the path is set running. An actor
    // without a path is left alone.
    CActor* actor = ActorAt(gameState, static_cast<uint16_t>(r.actorIndex));
    CMobileActor* mobile = actor ? AsActorKinds1To17(actor) : nullptr;
    if (CSplinePath* path = mobile ? mobile->GetSplinePath() : nullptr)
        path->SetRunning();
}

} // namespace

int CCategory133Handler::Handle(CGameStateTask& gameState, const S_NTF_133_128& notice)
{
    // The record counts as taken even when the actor has no path and the point was dropped.
    PushActorPathPoint(gameState, notice);
    return 1;
}

int CCategory133Handler::Handle(CGameStateTask& gameState, const S_NTF_133_129& notice)
{
    StopActorPath(gameState, notice);
    return 1;
}
