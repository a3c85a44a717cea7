/*
 * Turns launch commands into shots and moves them frame by frame until they fade out. A launch
 * first works out the body files and the start point, then gets an aim point, and only then takes
 * a driver, a record, a body and a head, so an early refusal has nothing to undo. The caller fills
 * in flight time and destination before StartShot hands the record to the set and arms the
 * driver's callback. From then on the callback finds the family and the record through links
 * stored in the driver, and Step runs the phases. The set is the authority on which records are
 * alive: the callback and End both consult it before they touch a record.
 */
#include "Client/Visual/Effects/ProjectileFamily.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "Client/Actor/Models/EffectModel.h"
#include "Client/Base/EffectCommandBuilders.h"
#include "Client/Base/LaunchPointTable.h"
#include "Client/Base/TaskAddresses.h"
#include "Client/Visual/Effects/AttachmentPointMap.h"
#include "Client/Visual/Effects/EffectActors.h"
#include "Client/Visual/Effects/EffectCommandTask.h"
#include "Client/Visual/Effects/ProjectileWorld.h"

namespace {

constexpr float kPi = 3.14159265f;
// The flight time grows with the square of the distance and is then held between the two limits
// below. A distance of 1500 gives 2250000 / 9000000 = 0.25 s; 3000 and beyond give the full 1 s,
// and anything under about 671 gives 0.05 s.
constexpr float kSecondsPerSquaredDistance = 1.0f / 9000000.0f;
constexpr float kShortestFlight = 0.05f;
constexpr float kLongestFlight = 1.0f;
constexpr int32_t kSceneEventFlightTime = 1;

// What a type-0 record of the lists holds for a projectile: its own words keep the timer (a
// float's bits) and the phase; the family and the record follow in the type's bytes.
struct S_DRIVER_LINKS {
    CProjectileFamily* pFamily;
    S_PROJECTILE* pProjectile;
};
// The links are copied into a fixed byte area of the record, so a larger struct would write past
// its end. Adding a field here must keep this true.
static_assert(sizeof(S_DRIVER_LINKS) <= kEffectObjTypeBytes, "the links fit a type-0 record");

// The driver must be a type-0 record, because the cast assumes the handler layout. Copying the
// bytes out avoids relying on the alignment or type of the raw area.
S_DRIVER_LINKS ReadLinks(const S_EFFECT_OBJ* driver)
{
    S_DRIVER_LINKS links;
    std::memcpy(&links, static_cast<const S_EFFECT_HANDLER_OBJ*>(driver)->abTypeData, sizeof links);
    return links;
}

void WriteLinks(S_EFFECT_OBJ* driver, const S_DRIVER_LINKS& links)
{
    std::memcpy(static_cast<S_EFFECT_HANDLER_OBJ*>(driver)->abTypeData, &links, sizeof links);
}

void SetTimer(S_EFFECT_OBJ* driver, float timer)
{
    // The float's bit pattern is stored in the integer word, not a rounded value; GetTimer
    // reverses exactly this conversion.
    driver->anWords[0] = static_cast<int32_t>(static_cast<uint32_t>(FloatToPayload(timer)));
}

S_VECTOR4 Sub(const S_VECTOR4& a, const S_VECTOR4& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z, 0.0f};
}

// The unit vector from a to b, or the fallback when the two are equal.
S_VECTOR4 DirectionBetween(const S_VECTOR4& from, const S_VECTOR4& to, const S_VECTOR4& fallback)
{
    const S_VECTOR4 d = Sub(to, from);
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // Only an exact zero length is caught, which is what would divide by zero. The fallback keeps
    // the direction unit length when a shot has not moved, as on its first frame.
    if (length == 0.0f)
        return fallback;
    return {d.x / length, d.y / length, d.z / length, 0.0f};
}

// Characters and the kinds whose effects follow their model are homed at.
bool IsFollowedTarget(const S_EFFECT_ACTOR& target)
{
    const uint32_t id = static_cast<uint32_t>(target.nId);
    // The mask tests bits 31, 29 and 28 and ignores bit 30, so negative ids starting with hex 8 or
    // C count as characters, while those starting with 9, A or B do not. Other ids are followed
    // only if their kind is one of the three below.
    const bool characterId = target.nId >= 0 || (id & 0xB0000000u) == 0x80000000u;
    return characterId || target.nKind == 3 || target.nKind == 13 || target.nKind == 14;
}

// An offset turned by the actor's heading (a signed byte of 2-degree units) and moved to a point.
S_VECTOR4 TurnedOffsetAt(const S_ATTACH_POINT& offset, int8_t heading, const S_VECTOR4& at)
{
    // One heading unit is 2 degrees, hence pi / 90. A heading of 45 gives an angle of -90 degrees,
    // so s = -1 and c = 0, and an offset of (1, 0, 0) lands at z + 1 from the point.
    const float angle = -static_cast<float>(heading) * kPi / 90.0f;
    const float s = std::sin(angle);
    const float c = std::cos(angle);
    return {offset.fX * c + offset.fZ * s + at.x, offset.fY + at.y, -offset.fX * s + offset.fZ * c + at.z, 1.0f};
}

} // namespace

CProjectileFamily::~CProjectileFamily()
{
    // The records are the family's own; drivers and bodies are left to their owners' teardown.
    for (S_PROJECTILE* projectile : m_Projectiles)
        delete projectile;
}

// This and the three accessors below choose between the injected object and the program's own at
// the moment of each call. Changing the task while shots are alive would make their head handles
// and drivers be looked up in a different task's lists.
CEffectCommandTask& CProjectileFamily::Task() const
{
    return m_pTask ? *m_pTask : g_EffectCommandTask;
}

IEffectActors& CProjectileFamily::Actors() const
{
    return m_pActors ? *m_pActors : GetGameEffectActors();
}

IProjectileWorld& CProjectileFamily::World() const
{
    return m_pWorld ? *m_pWorld : GetGameProjectileWorld();
}

CLaunchPointTable& CProjectileFamily::PointTable() const
{
    return m_pPointTable ? *m_pPointTable : GetLaunchPointTable();
}

int32_t CProjectileFamily::GetPhase(const S_EFFECT_OBJ* driver)
{
    return driver->anWords[1];
}

float CProjectileFamily::GetTimer(const S_EFFECT_OBJ* driver)
{
    return PayloadToFloat(static_cast<TaskPayloadWord>(static_cast<uint32_t>(driver->anWords[0])));
}

CEffectModel* CProjectileFamily::FindBody(const S_PROJECTILE& projectile)
{
    // The key is resolved afresh on each use, so callers must handle null even for a shot that was
    // created with a body.
    return projectile.nBodyKey != 0 ? g_EffectModelRegistry.Find(projectile.nBodyKey) : nullptr;
}

int32_t CProjectileFamily::ActorIdOf(int32_t id)
{
    S_EFFECT_ACTOR actor;
    // An id that no actor answers to is passed through unchanged, so the result can still be
    // compared with the player's id.
    return Actors().FindActor(id, actor) ? actor.nId : id;
}

int32_t CProjectileFamily::CategoryOf(int32_t a, int32_t b)
{
    const int32_t own = Actors().OwnPlayerId();
    // The test for 0 matters because a launch at a fixed point passes 0 as its second id; with no
    // own player that 0 would otherwise match and give category 2.
    return own != 0 && (a == own || b == own) ? 2 : 3;
}

// Returns true for a recognised command even when nothing was launched, since the result says
// whether the command belongs here, not whether a shot exists.
bool CProjectileFamily::OnCommand(const S_TASK_MESSAGE& msg)
{
    const TaskPayloadWord* p = msg.anParam;
    const int32_t shooter = static_cast<int32_t>(p[0]);
    S_PROJECTILE_LAUNCH launch;
    launch.fArcFactor = kArcFactor;
    switch (msg.nSubId) {
    case 29:
    case 30: {
        launch.nHeadDefinition = kBoltHead;
        launch.nBodyNumber = kBoltBody;
        launch.nPointSet = kBoltPointSet;
        launch.nTimeFromDistance = 1;
        // A zero in p[4] makes the bolt land on the ground near the target; any other value lets
        // it go to the target itself.
        launch.nScatter = p[4] == 0 ? 1 : 0;
        float seconds = PayloadToFloat(p[5]);
        LaunchProjectileAtActor(shooter, static_cast<int32_t>(p[1]), launch, seconds);
        // The launch may have replaced the seconds with the time computed from distance, so the
        // report has to come after it. It is sent whether or not a shot was made; if the launch
        // stopped before computing a time, it carries the value from p[5].
        if (msg.nSubId == 30) {
            S_TASK_MESSAGE report(kTaskSceneEvents, TASK_KIND_DATA, kSceneEventFlightTime, p[3],
                                  FloatToPayload(seconds));
            World().Send(report);
        }
        return true;
    }
    case 34:
    case 35: {
        launch.nHeadDefinition = static_cast<int32_t>(p[2]);
        launch.nBodyNumber = static_cast<int32_t>(p[3]);
        launch.nPointSet = static_cast<int32_t>(p[4]);
        // These commands leave the time-from-distance flag at 0, so the seconds given here are
        // used as they are.
        float seconds = PayloadToFloat(p[6]);
        if (msg.nSubId == 34) {
            LaunchProjectileAtActor(shooter, static_cast<int32_t>(p[1]), launch, seconds);
            return true;
        }
        // The point travels in the table by value; a handle that is used up, stale or made up
        // names nothing and launches nothing.
        int32_t point[3];
        // The table holds whole thousandths, so a stored 1500 becomes the coordinate 1.5.
        if (PointTable().Take(static_cast<uint32_t>(p[1]), point))
            LaunchProjectileAtPoint(shooter, static_cast<float>(point[0]) * 0.001f,
                                    static_cast<float>(point[1]) * 0.001f, static_cast<float>(point[2]) * 0.001f,
                                    launch, seconds);
        return true;
    }
    default:
        return false;
    }
}

// Creates nothing, so a caller can leave on false without cleaning up. The start point is taken
// from the shooter's model as it stands at launch and does not follow the shooter afterwards.
bool CProjectileFamily::PrepareShot(int32_t shooterId, const S_PROJECTILE_LAUNCH& launch, int32_t& bodyModel,
                                    int32_t& bodyTexture, S_VECTOR4& start)
{
    S_EFFECT_ACTOR_MODEL shooterModel;
    if (!Actors().FindModel(shooterId, shooterModel))
        return false;
    bodyModel = 0;
    bodyTexture = 0;
    // The own-weapon flag takes precedence: with it set, the launch's body number is not looked
    // at.
    if (launch.nOwnWeapon) {
        World().GetTrail(shooterId, bodyModel, bodyTexture);
    } else if (launch.nBodyNumber != 0) {
        // Body number 0 means no body: the files of number 0 are not a body any shot names.
        bodyModel = static_cast<int32_t>(kBodyModelFiles + (static_cast<uint32_t>(launch.nBodyNumber) & 0xFFFFu));
        // Only the low 16 bits of the number are added, so it cannot disturb the upper half of the
        // file id. Body 1 gives 0x05030001 for the model and 0x05040001 for the texture.
        bodyTexture = static_cast<int32_t>(kBodyTextureFiles + (static_cast<uint32_t>(launch.nBodyNumber) & 0xFFFFu));
    }
    // A body needs both its files, so one of them alone counts as no body; the shot then goes on
    // only if it has a head.
    if (launch.nHeadDefinition == 0 && (bodyModel == 0 || bodyTexture == 0))
        return false;
    const CAttachmentPointMap::PointList& points = m_pPoints->GetPoints(shooterId, launch.nPointSet);
    if (points.empty())
        return false;
    start = m_pPoints->GetAttachmentPointPosition(*points.front(), shooterModel);
    start.w = 1.0f;
    return true;
}

// On success the record is not yet in the set and its driver has no callback, so the caller must
// finish with StartShot. On failure everything taken so far is given back before null is returned.
S_PROJECTILE* CProjectileFamily::CreateShot(const S_PROJECTILE_LAUNCH& launch, int32_t bodyModel,
                                            int32_t bodyTexture, int32_t category, const S_VECTOR4& start,
                                            const S_VECTOR4& aim)
{
    CEffectList& lists = Task().GetEffectList();
    S_EFFECT_OBJ* driver = lists.GetEffectObj(0);
    if (!driver)
        return nullptr;
    // The record is cleared before anything can fail, so no earlier callback or links remain in it
    // while the shot is being built.
    driver->pfnUpdate = nullptr;
    WriteLinks(driver, {nullptr, nullptr});
    S_PROJECTILE* projectile = new (std::nothrow) S_PROJECTILE;
    if (!projectile) {
        lists.ReleaseEffectObj(driver, 0);
        return nullptr;
    }
    CEffectModel* body = nullptr;
    if (bodyModel != 0 && bodyTexture != 0)
        body = CreateEffectModel(bodyModel, bodyTexture);
    if (body) {
        body->m_fOpacity = 1.0f;
        body->m_fTargetOpacity = 1.0f;
        // The centre is the midpoint of the two bounds in x: bounds of -10 and 30 give 10.
        body->m_fCentreX = (body->m_aBounds[0].x + body->m_aBounds[1].x) * 0.5f;
        projectile->nBodyKey = body->m_nKey;
    }
    if (launch.nHeadDefinition != 0) {
        const uint32_t head = Task().CreateEffect(static_cast<uint32_t>(launch.nHeadDefinition), category);
        // The handle is kept only if it resolves to an instance, so a nonzero nHead means the head
        // existed at launch.
        projectile->nHead = Task().FindEffect(head) ? head : 0;
    }
    // A failed body or a failed head is tolerated while the other exists; only the loss of both
    // cancels the shot.
    if (!body && projectile->nHead == 0) {
        delete projectile;
        lists.ReleaseEffectObj(driver, 0);
        return nullptr;
    }
    projectile->pDriver = driver;
    const S_VECTOR4 d = Sub(aim, start);
    const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // The height is fixed here and is not recomputed if a homing target moves. With a factor of
    // 0.05 and a distance of 2000 it is 100, which lifts the middle of the path by 50.
    projectile->fArcHeight = launch.fArcFactor * distance;
    projectile->vStart = start;
    projectile->vPosition = start;
    projectile->vDirection = DirectionBetween(start, aim, {1.0f, 0.0f, 0.0f, 0.0f});
    // Body and head are put at the start point now, so they are already in place before the first
    // update.
    PlaceProjectile(*projectile, start, projectile->vDirection);
    return projectile;
}

// Flight time and destination must be set before this call, because the next update reads them.
// The set owns the record from here on, and End is what frees it.
void CProjectileFamily::StartShot(S_PROJECTILE* projectile)
{
    S_EFFECT_OBJ* driver = projectile->pDriver;
    SetTimer(driver, 0.0f);
    driver->anWords[1] = 0;
    WriteLinks(driver, {this, projectile});
    driver->pfnUpdate = &CProjectileFamily::UpdateProjectile;
    m_Projectiles.insert(projectile);
}

void CProjectileFamily::ScatterOnGround(S_VECTOR4& point)
{
    IProjectileWorld& world = World();
    // A random value of 0 shifts the point by -50, 5000 leaves it and 10000 shifts it by +50. Both
    // x and z must be moved before the height is asked for, or y would belong to the old spot.
    point.x += static_cast<float>(world.RandomScatter()) / 100.0f - 50.0f;
    point.z += static_cast<float>(world.RandomScatter()) / 100.0f - 50.0f;
    point.y = world.GetGroundHeight(point.x, point.y, point.z);
}

// The time is written back before the target's points are checked and the shot is created, so
// flightTime can have changed even when this returns false.
bool CProjectileFamily::LaunchProjectileAtActor(int32_t shooterId, int32_t targetId,
                                                const S_PROJECTILE_LAUNCH& launch, float& flightTime)
{
    S_EFFECT_ACTOR target;
    if (!Actors().FindActor(targetId, target))
        return false;
    int32_t bodyModel = 0, bodyTexture = 0;
    S_VECTOR4 start;
    if (!PrepareShot(shooterId, launch, bodyModel, bodyTexture, start))
        return false;
    S_VECTOR4 aim;
    if (!World().GetAimPoint(shooterId, target.nId, aim))
        return false;
    aim.w = 1.0f;
    if (launch.nTimeFromDistance) {
        const S_VECTOR4 d = Sub(aim, start);
        const float squared = d.x * d.x + d.y * d.y + d.z * d.z;
        flightTime = std::min(std::max(squared * kSecondsPerSquaredDistance, kShortestFlight), kLongestFlight);
    }
    const CAttachmentPointMap::PointList& targetPoints = m_pPoints->GetPoints(target.nId, kTargetPointSet);
    if (targetPoints.empty())
        return false;
    // The first point of the set is copied, as its bone and offset are needed after the shot has
    // been created.
    const S_ATTACH_POINT q = *targetPoints.front();

    S_PROJECTILE* projectile =
        CreateShot(launch, bodyModel, bodyTexture, CategoryOf(ActorIdOf(shooterId), target.nId), start, aim);
    if (!projectile)
        return false;
    projectile->fFlightTime = flightTime;
    const bool followed = IsFollowedTarget(target);
    // A scattered shot leaves nTargetId at 0, so it flies to a fixed spot even when the target is
    // a character that would otherwise be followed.
    if (launch.nScatter) {
        projectile->vDestination = followed ? aim : TurnedOffsetAt(q, target.nHeading, aim);
        ScatterOnGround(projectile->vDestination);
    } else if (followed) {
        projectile->nTargetId = target.nId;
        projectile->nTargetBone = q.nBone;
        // For a homing shot this is an offset on the bone, not a world position;
        // ResolveDestination turns it into one each frame.
        projectile->vDestination = {q.fX, q.fY, q.fZ, 1.0f};
    } else {
        projectile->vDestination = TurnedOffsetAt(q, target.nHeading, aim);
    }
    StartShot(projectile);
    return true;
}

bool CProjectileFamily::LaunchProjectileAtPoint(int32_t shooterId, float x, float y, float z,
                                                const S_PROJECTILE_LAUNCH& launch, float& flightTime)
{
    int32_t bodyModel = 0, bodyTexture = 0;
    S_VECTOR4 start;
    if (!PrepareShot(shooterId, launch, bodyModel, bodyTexture, start))
        return false;
    const S_VECTOR4 aim = {x, y, z, 1.0f};
    if (launch.nTimeFromDistance) {
        const S_VECTOR4 d = Sub(aim, start);
        const float squared = d.x * d.x + d.y * d.y + d.z * d.z;
        flightTime = std::min(std::max(squared * kSecondsPerSquaredDistance, kShortestFlight), kLongestFlight);
    }
    // There is no target actor, so 0 is passed and only the shooter can make the category 2.
    S_PROJECTILE* projectile = CreateShot(launch, bodyModel, bodyTexture, CategoryOf(ActorIdOf(shooterId), 0), start, aim);
    if (!projectile)
        return false;
    projectile->fFlightTime = flightTime;
    projectile->vDestination = aim;
    if (launch.nScatter)
        ScatterOnGround(projectile->vDestination);
    StartShot(projectile);
    return true;
}

// The path is a straight line plus a parabola in y that is zero at both ends. With an arc height
// of 100 the lift is 37.5 at t = 0.25 and 50 at t = 0.5. Since the direction comes from the last
// position actually shown, it also turns with a destination that moves.
void CProjectileFamily::ArcPosition(const S_VECTOR4& start, const S_VECTOR4& destination, float arcHeight, float t,
                                    const S_VECTOR4& previousPosition, const S_VECTOR4& previousDirection,
                                    S_VECTOR4& position, S_VECTOR4& direction)
{
    position.x = start.x + t * (destination.x - start.x);
    position.y = start.y + t * (destination.y - start.y) + 2.0f * arcHeight * t * (1.0f - t);
    position.z = start.z + t * (destination.z - start.z);
    position.w = start.w;
    direction = DirectionBetween(previousPosition, position, previousDirection);
}

void CProjectileFamily::PlaceProjectile(S_PROJECTILE& projectile, const S_VECTOR4& position,
                                        const S_VECTOR4& direction)
{
    CEffectCommandTask& task = Task();
    CEffectInstance* head = projectile.nHead != 0 ? task.FindEffect(projectile.nHead) : nullptr;
    // The body takes precedence: while it exists the head is attached to it and gets no matrix of
    // its own. If the body is no longer found, a remaining head is placed directly instead.
    if (CEffectModel* body = FindBody(projectile)) {
        body->m_vPosition = position;
        body->m_vDirection = direction;
        if (head)
            head->AttachToEffectModel(task.GetAttachments(), body->m_nKey, 0);
    } else if (head) {
        head->SetWorldMatrix(MatrixFromDirectionUp(position, direction));
    }
}

// The offset is applied to the target's current model each time, which is what makes the shot
// follow a moving bone. It is meant for records with a target id.
bool CProjectileFamily::ResolveDestination(const S_PROJECTILE& projectile, S_VECTOR4& out)
{
    S_EFFECT_ACTOR_MODEL model;
    if (!Actors().FindModel(projectile.nTargetId, model))
        return false;
    const S_ATTACH_POINT offset = {projectile.nTargetBone, projectile.vDestination.x, projectile.vDestination.y,
                                   projectile.vDestination.z};
    out = m_pPoints->GetAttachmentPointPosition(offset, model);
    out.w = 1.0f;
    return true;
}

void CProjectileFamily::UpdateProjectile(S_EFFECT_OBJ* driver, float dt)
{
    const S_DRIVER_LINKS links = ReadLinks(driver);
    if (!links.pFamily)
        return;
    CProjectileFamily& family = *links.pFamily;
    // The pointer is only compared with the set's entries here, so a record that has already been
    // freed is never read.
    if (!links.pProjectile || !family.m_Projectiles.count(links.pProjectile)) {
        // A driver without a live record goes back to its free list.
        driver->pfnUpdate = nullptr;
        WriteLinks(driver, {nullptr, nullptr});
        family.Task().GetEffectList().ReleaseEffectObj(driver, 0);
        return;
    }
    family.Step(driver, *links.pProjectile, dt);
}

// Runs one phase per call. End frees the projectile, so each path that calls it must return
// without using the reference again.
void CProjectileFamily::Step(S_EFFECT_OBJ* driver, S_PROJECTILE& projectile, float dt)
{
    S_VECTOR4 destination = projectile.vDestination;
    if (projectile.nTargetId != 0 && !ResolveDestination(projectile, destination)) {
        // The target is gone: the shot vanishes at once, without the fade.
        End(&projectile);
        return;
    }
    float timer = GetTimer(driver);
    switch (GetPhase(driver)) {
    case 0: {
        // The position uses the timer from before this frame's step, so the first update draws the
        // start point. A flight time of 0 keeps t at 0 instead of dividing by it, and the shot
        // moves on as soon as dt is above 0.
        const float t = projectile.fFlightTime != 0.0f ? timer / projectile.fFlightTime : 0.0f;
        S_VECTOR4 position, direction;
        ArcPosition(projectile.vStart, destination, projectile.fArcHeight, t, projectile.vPosition,
                    projectile.vDirection, position, direction);
        PlaceProjectile(projectile, position, direction);
        projectile.vPosition = position;
        projectile.vDirection = direction;
        timer += dt;
        // An overshoot is not drawn; the next frame places the shot exactly at the destination, so
        // t stays within 0..1. With a flight of 0.05 s and steps of 0.02 s, t is 0, 0.4 and 0.8,
        // and then the arrival phase follows. The timer is set to 1 for the fade.
        if (timer > projectile.fFlightTime) {
            driver->anWords[1] = 1;
            timer = 1.0f;
        }
        SetTimer(driver, timer);
        break;
    }
    case 1: {
        const S_VECTOR4 direction = DirectionBetween(projectile.vPosition, destination, projectile.vDirection);
        PlaceProjectile(projectile, destination, direction);
        projectile.vPosition = destination;
        projectile.vDirection = direction;
        driver->anWords[1] = 2;
        // The head ends on arrival and only the body fades. Clearing the handle keeps later
        // placements and End from using it again.
        Task().DestroyEffect(projectile.nHead);
        projectile.nHead = 0;
        break;
    }
    default: {
        // The timer counts down from 1 and doubles as the opacity, so 0.25 s before the end the
        // body is at 0.25. A shot without a body also waits out this second before its record is
        // freed.
        timer -= dt;
        if (timer < 0.0f) {
            End(&projectile);
            return;
        }
        SetTimer(driver, timer);
        if (projectile.nTargetId != 0) {
            // A body that struck a character sticks to it while it fades.
            PlaceProjectile(projectile, destination, projectile.vDirection);
            projectile.vPosition = destination;
        }
        if (CEffectModel* body = FindBody(projectile)) {
            body->m_fOpacity = timer;
            body->m_fTargetOpacity = timer;
        }
        break;
    }
    }
}

void CProjectileFamily::End(S_PROJECTILE* projectile)
{
    // A record ended once already is not the family's any more.
    if (!m_Projectiles.erase(projectile))
        return;
    if (CEffectModel* body = FindBody(*projectile))
        DestroyEffectModel(body);
    Task().DestroyEffect(projectile->nHead);
    // The driver is returned only while it still drives this record: after the lists were reset
    // it is already free (and cleared).
    S_EFFECT_OBJ* driver = projectile->pDriver;
    // A driver that has since been given to another shot holds that shot's links, so it fails this
    // test and keeps running.
    if (driver && ReadLinks(driver).pProjectile == projectile && driver->pfnUpdate == &UpdateProjectile) {
        driver->pfnUpdate = nullptr;
        WriteLinks(driver, {nullptr, nullptr});
        Task().GetEffectList().ReleaseEffectObj(driver, 0);
    }
    delete projectile;
}

void CProjectileFamily::Clear()
{
    // End erases from the set, which would invalidate an iterator walking it, so the loop runs
    // over a copy of the pointers.
    const std::vector<S_PROJECTILE*> live(m_Projectiles.begin(), m_Projectiles.end());
    for (S_PROJECTILE* projectile : live)
        End(projectile);
}
