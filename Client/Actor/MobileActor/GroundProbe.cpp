/*
 * Finds the surface under a point and walks actors across the map against its walls. Queries share
 * one hit record: it goes in with a piece and the all-pieces bit, comes back with those of the
 * surface found, and the next query starts from these. SlideMove loads the pair from the actor,
 * SlideSteps carries it from step to step, and SlideMove stores it back even when nothing was
 * probed. The actor keeps its position in int32 thousandths while the probes work in float units,
 * so values are converted on the way in and out. The gate flag here is shared by all callers and
 * acts on a move through a callback set on the collision manager.
 */
#include "Client/Actor/MobileActor/GroundProbe.h"

#include <cmath>
#include <limits>

#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/ActorWorld.h"
#include "Client/Actor/Collision/CollisionManager.h"
#include "Client/Actor/Collision/CollisionMeshFile.h"
#include "Client/Actor/Collision/MapCollision.h"
#include "Client/Data/Resources/CurrentTerrain.h"
#include "Client/Replay/PacketRecorder.h"
#include "Client/Base/TaskMessage.h"

namespace {

constexpr float kSlideStep = 25.0f;
// Taken off the end of each clear sweep and added once to the whole length, so the two cancel at
// the goal.
constexpr float kStepBack = 2.0f;
constexpr float kWalkerRadius = 50.0f;
constexpr float kWallGap = 0.1f;
// Compared with a squared length, so it stands for a move of about 0.0035 units.
constexpr float kTinyLength2 = 0.000011920929f;
constexpr int32_t kHudGateBehindWall = 0x50076;

int s_nGate500Flag = 1;

// A world coordinate in thousandths, truncated and saturated to the int32 range (NaN gives 0).
int32_t ToMilli(float value)
{
    // The product is formed in double and cut toward zero: 1.2345 gives 1234 and -1.2345 gives
    // -1234. The range checks must come before the cast, which is undefined for NaN or values
    // outside int32.
    const double v = std::trunc(static_cast<double>(value) * 1000.0);
    if (!(v == v))
        return 0;
    if (v >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (v <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

S_COLLISION_HIT FreshHit(uint8_t piece, int allLayers, int32_t skipId)
{
    S_COLLISION_HIT hit = {};
    hit.fT = 1.0f;
    hit.nPiece = piece;
    hit.nMode = 1;
    // Only the all-pieces bit is taken over; marks such as kHitRejected start clear, so an earlier
    // query cannot influence the next.
    hit.nFlags = static_cast<uint8_t>(allLayers & kHitAllPieces);
    hit.nSkipBlockId = skipId;
    return hit;
}

// The terrain or the main collision, whichever surface the probe stands on: of the surfaces
// under the probe the higher, else the lower; equal heights go to the collision. result says
// which was chosen: 0 neither, 1 terrain, 2 collision.
float ChooseGround(S_COLLISION_HIT& hit, const S_VECTOR4& probe, S_TERRAIN_POINT* terrainNormal, int& chosen)
{
    S_TERRAIN_POINT normal;
    // The local normal only gives the call somewhere to write when the caller wants none.
    const float terrain = GetTerrainHeight(probe.x, probe.z, terrainNormal ? terrainNormal : &normal);
    const bool bTerrain = terrain != kNoTerrainHeightUnits;
    // An empty or missing set leaves the record untouched, which would read as a surface at the
    // record's cleared height: it counts as no collision surface.
    CMapCollision* pSet = g_MapCollisionManager.MainSet();
    bool bCollision = false;
    if (pSet != nullptr && pSet->BlockCount() > 0) {
        pSet->QueryGround({probe.x, probe.y, probe.z, 0.0f}, hit);
        // The all-pieces bit still set without the rejected mark is read as nothing found; any
        // other combination counts as a surface.
        bCollision = !((hit.nFlags & kHitAllPieces) && !(hit.nFlags & kHitRejected));
    }
    const float collision = hit.fHeight;
    bool bTakeTerrain;
    if (!bTerrain && !bCollision) {
        hit.nPiece = kTerrainPiece;
        hit.nFlags &= static_cast<uint8_t>(~kHitAllPieces);
        chosen = 0;
        return 0.0f;
    } else if (!bCollision) {
        bTakeTerrain = true;
    } else if (!bTerrain || terrain == collision) {
        bTakeTerrain = false;
    } else {
        // With the probe at 100, terrain 80 and collision 95 give 95; terrain 120 and collision 90
        // give 90, the only one under it; terrain 110 and collision 130 give 110, the nearer of
        // two above.
        const bool bTerrainUnder = terrain <= probe.y;
        const bool bCollisionUnder = collision <= probe.y;
        if (bTerrainUnder && bCollisionUnder)
            bTakeTerrain = terrain > collision;
        else if (!bTerrainUnder && !bCollisionUnder)
            bTakeTerrain = terrain < collision;
        else
            bTakeTerrain = bTerrainUnder;
    }
    // The collision query has already written the record, so its piece and bit are replaced.
    // hit.fHeight is not: after a terrain choice only the returned height is right.
    if (bTakeTerrain) {
        hit.nPiece = kTerrainPiece;
        hit.nFlags &= static_cast<uint8_t>(~kHitAllPieces);
        chosen = 1;
        return terrain;
    }
    chosen = 2;
    return collision;
}

bool HasWallNormal(const S_COLLISION_HIT& hit, S_VECTOR4& n)
{
    // The height part is dropped so that pushing off or sliding along a wall never moves the point
    // up or down. A purely vertical direction gives false and leaves n unset.
    const float x = hit.vDirection.x, z = hit.vDirection.z;
    if (x == 0.0f && z == 0.0f)
        return false;
    n = {x, 0.0f, z, 0.0f};
    Vec3Normalize(n);
    return true;
}

// The gate surfaces of the ground just chosen begin, repeat or end on the actor.
void HandGroundToActor(CMobileActor& actor, const S_COLLISION_HIT& hit)
{
    actor.ApplyTouchList(hit, 1);
}

// The area bytes of the terrain cell under the actor, when the field has one there.
void HandCellToActor(CMobileActor& actor)
{
    uint8_t bytes[4];
    if (GetCurrentTerrainAreaBytes(actor.m_Position.x, actor.m_Position.z, bytes))
        actor.ApplyAreaCodes(bytes, 1);
}

} // namespace

void ReapplyTerrainCell(CMobileActor& actor)
{
    HandCellToActor(actor);
}

int CanPassGate500()
{
    return s_nGate500Flag;
}

void AllowGate500()
{
    s_nGate500Flag = 1;
}

void SetGate500Flag(int flag)
{
    s_nGate500Flag = flag;
}

void Vec3Normalize(S_VECTOR4& v)
{
    const float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // Written as a negated test so that a NaN length also leaves the vector as it was; w is not
    // touched.
    if (!(len > 0.0f))
        return;
    v.x /= len;
    v.y /= len;
    v.z /= len;
}

float GetGroundHeight(const S_VECTOR4& probe, uint8_t piece, int allLayers, S_COLLISION_HIT& hit, S_VECTOR4* normal)
{
    hit = FreshHit(piece, allLayers, 0);
    S_TERRAIN_POINT terrainNormal = {0.0f, 1.0f, 0.0f};
    int chosen = 0;
    const float height = ChooseGround(hit, probe, &terrainNormal, chosen);
    // The normal is that of the surface that gave the height: at equal heights the collision
    // surface wins, and the terrain's normal would not belong to it.
    if (normal != nullptr) {
        // When neither surface was found the caller's normal keeps its old value, so a caller that
        // reads it must set it beforehand.
        if (chosen == 1)
            *normal = {terrainNormal.x, terrainNormal.y, terrainNormal.z, 0.0f};
        else if (chosen == 2)
            *normal = hit.vSurfaceNormal;
    }
    return height;
}

float ResolveGroundHeight(S_COLLISION_HIT& hit, const S_VECTOR4& probe, uint8_t piece, int allLayers, int32_t skipId)
{
    hit = FreshHit(piece, allLayers, skipId);
    int chosen = 0;
    return ChooseGround(hit, probe, nullptr, chosen);
}

void GetGroundLayerAt(const int32_t position[3], uint8_t& piece, int& allLayers)
{
    // The rise lets surfaces up to a step height above the feet count as under the probe: with
    // feet at 0 the probe is at 49.5, and a collision ledge at 40 wins over terrain at 0.
    const S_VECTOR4 p = {position[0] / 1000.0f, position[1] / 1000.0f + kGroundProbeRise, position[2] / 1000.0f, 1.0f};
    S_COLLISION_HIT hit;
    ResolveGroundHeight(hit, p, kTerrainPiece, 1, 0);
    piece = hit.nPiece;
    allLayers = hit.nFlags & kHitAllPieces;
}

void SnapActorToGround(CMobileActor& actor)
{
    S_VECTOR4 p = {actor.m_Position.x / 1000.0f, actor.m_Position.y / 1000.0f + kGroundProbeRise,
                   actor.m_Position.z / 1000.0f, 1.0f};
    S_COLLISION_HIT hit;
    // p.y goes in as the raised probe height and comes out as the ground height.
    p.y = GetGroundHeight(p, 0, 1, hit, nullptr);
    actor.m_nGroundLayer = hit.nPiece;
    actor.m_nAllLayers = hit.nFlags & kHitAllPieces;
    // The integer and float positions are written together so they agree, and before
    // HandCellToActor, which reads m_Position.
    actor.m_Position = {ToMilli(p.x), ToMilli(p.y), ToMilli(p.z)};
    actor.m_vPosition = {p.x, p.y, p.z, actor.m_vPosition.w};
    HandCellToActor(actor);
    // Asks again from the ground height itself with the chosen piece, to refill the record whose
    // touches go to the actor. The new height is dropped, and the layer stored above stays that of
    // the first query.
    if (!(hit.nFlags & kHitAllPieces))
        GetGroundHeight(p, hit.nPiece, 0, hit, nullptr);
    HandGroundToActor(actor, hit);
}

int IsWalkPathBlocked(const S_VECTOR4& from, const S_VECTOR4& to, uint8_t piece, int allLayers)
{
    CMapCollision* pSet = g_MapCollisionManager.MainSet();
    if (pSet == nullptr)
        return 0;
    const S_VECTOR4 a = {from.x, from.y + kGroundProbeRise, from.z, from.w};
    const S_VECTOR4 b = {to.x, to.y + kGroundProbeRise, to.z, to.w};
    S_COLLISION_HIT hit = FreshHit(piece, allLayers, 0);
    // Both queries return 0 when something is in the way. The path is free only if the disc sweep
    // and then the step query between the raised points are clear.
    if (pSet->QuerySweep(a, b, kWalkerRadius, hit) == 0)
        return 1;
    // The sweep wrote into the record, so the second query needs a new one.
    hit = FreshHit(piece, allLayers, 0);
    return pSet->QueryStep(a, b, hit) == 0 ? 1 : 0;
}

int32_t OwnPlayerGateCallback(const S_COLLISION_TRIANGLE* pTriangle)
{
    // 1 stops the mover at the triangle and 0 lets it through, so other surfaces never stop it
    // here.
    if (pTriangle == nullptr || pTriangle->nSurfaceId != kGate500Surface)
        return 0;
    IActorWorld& world = GetActorWorld();
    const uint32_t own = world.OwnPlayerId();
    // Without an own player in the world the gate stays shut, whatever the flag says.
    if (own == 0 || world.FindWorldActor(static_cast<int32_t>(own)) == nullptr)
        return 1;
    return CanPassGate500() == 0 ? 1 : 0;
}

void CheckGateBehindWall(const S_COLLISION_HIT& hit, float distance, const CMobileActor& actor)
{
    if (CanPassGate500() != 0)
        return;
    CMapCollision* pSet = g_MapCollisionManager.MainSet();
    if (pSet == nullptr)
        return;
    // The wall direction points toward the walker, so going against it lands behind the wall. With
    // distance 50, a contact at x 100 and direction x 1, the probe is at x 45.
    const float back = distance + 5.0f;
    const S_VECTOR4 probe = {hit.vPoint.x - back * hit.vDirection.x, hit.vPoint.y, hit.vPoint.z - back * hit.vDirection.z,
                             1.0f};
    S_COLLISION_HIT behind = FreshHit(actor.m_nGroundLayer, actor.m_nAllLayers, 0);
    // The callback is lifted for this one ground query and then set again, because the rest of the
    // own player's move still runs under it. Calling this outside such a move would leave the
    // callback installed.
    g_MapCollisionManager.ResetGateCallback();
    pSet->QueryGround(probe, behind);
    g_MapCollisionManager.SetGateCallback(OwnPlayerGateCallback);
    for (int32_t i = 0; i < behind.touch.nCount && i < kCollisionTouchMax; ++i) {
        if (behind.touch.anSurfaceIds[i] == kGate500Surface) {
            S_TASK_MESSAGE msg(kTaskHudRoot, TASK_KIND_DATA, kHudGateBehindWall);
            SendTaskMessage(msg);
            return;
        }
    }
}

int32_t SlideSteps(S_VECTOR4& out, S_COLLISION_HIT& hit, const S_VECTOR4& from, const S_VECTOR4& to, int& changed,
                   int slide, CMobileActor* pOwn, int32_t stopAt)
{
    const float dx = to.x - from.x, dz = to.z - from.z;
    const float d2 = dx * dx + dz * dz;
    // Only x and z count, so a purely vertical move ends here too. It takes the goal's height
    // unprobed and leaves the hit record alone.
    if (d2 > -kTinyLength2 && d2 < kTinyLength2) {
        out = to;
        changed = 0;
        return 0;
    }
    CMapCollision* pSet = g_MapCollisionManager.MainSet();
    const float length = std::sqrt(d2);
    const float ux = dx / length, uz = dz / length;
    // A length of 60 starts at 62: two sweeps of 25 gain 23 each and leave 16, and the last sweep
    // of 16 gains 14, which makes 60.
    float remaining = length + kStepBack;
    uint8_t piece = hit.nPiece;
    int allLayers = hit.nFlags & kHitAllPieces;
    S_VECTOR4 s = from;
    S_VECTOR4 b = from;
    int32_t result = 0;
    while (remaining > kStepBack) {
        const S_VECTOR4 a = {s.x, s.y + kGroundProbeRise, s.z, 1.0f};
        const float k = remaining < kSlideStep ? remaining : kSlideStep;
        b = {a.x + ux * k, a.y, a.z + uz * k, 1.0f};
        hit = FreshHit(piece, allLayers, 0);
        // After the benchmark the replayed streams walk through walls.
        const bool bIgnoreWalls = IsPacketPlaying() && IsBenchmarkFinished();
        // QuerySweep returns 0 when a wall stops the disc. Without a main set there are no walls,
        // and the actor just follows the ground.
        const bool bClear = pSet == nullptr || bIgnoreWalls || pSet->QuerySweep(a, b, kWalkerRadius, hit) != 0;
        if (bClear) {
            b.x -= ux * kStepBack;
            b.z -= uz * kStepBack;
            // b.y still carries the probe rise here, so b serves as the probe and then receives
            // the ground height for the next step.
            b.y = ResolveGroundHeight(hit, b, piece, allLayers, 0);
            changed = 1;
            remaining -= kSlideStep - kStepBack;
            // The next sweep runs on the layer just found, so an actor stepping from the terrain
            // onto a collision piece continues on that piece.
            piece = hit.nPiece;
            allLayers = hit.nFlags & kHitAllPieces;
            s = b;
            continue;
        }
        // A wall stopped the disc: stand 0.1 off it.
        if (pOwn != nullptr)
            CheckGateBehindWall(hit, kWalkerRadius, *pOwn);
        // Kept now, because hit is overwritten below before the function returns.
        result = hit.nHitBlockId;
        S_VECTOR4 n;
        const bool bNormal = HasWallNormal(hit, n);
        if (bNormal)
            b = {hit.vPoint.x + n.x * kWallGap, hit.vPoint.y, hit.vPoint.z + n.z * kWallGap, 1.0f};
        else
            b = a;
        S_COLLISION_HIT ground;
        // The test for 0 keeps a stopAt of 0 from matching a wall without a block id. The contact
        // ends the move before any sliding.
        if (result != 0 && result == stopAt) {
            b.y = ResolveGroundHeight(ground, b, piece, allLayers, 0);
            hit = ground;
            break;
        }
        if (slide && bNormal) {
            // The rest of the move along the wall, walked again from the move's start, once.
            const float rx = to.x - b.x, rz = to.z - b.z;
            // p cancels the part of the remaining move that runs into the wall: with n (1, 0) and
            // a rest of (-30, 40), p is 30 and the slid rest is (0, 40).
            const float p = -n.x * rx + -n.z * rz;
            b.y = ResolveGroundHeight(ground, b, piece, allLayers, 0);
            const S_VECTOR4 slid = {b.x + rx + n.x * p, b.y, b.z + rz + n.z * p, 1.0f};
            hit = FreshHit(piece, allLayers, 0);
            // Passing 0 for slide ends the recursion after one level. The result is that of the
            // second walk, so a block met only by the first is not reported.
            return SlideSteps(out, hit, from, slid, changed, 0, pOwn, stopAt);
        }
        // Reached with sliding off, or when the wall gave no horizontal normal and b is the start
        // of this step.
        b.y = ResolveGroundHeight(ground, b, piece, allLayers, 0);
        hit = ground;
        if (!slide)
            changed = 1;
        break;
    }
    out = {b.x, b.y, b.z, 1.0f};
    return result;
}

int32_t SlideMove(S_VECTOR4& out, CMobileActor& actor, const S_VECTOR4& from, const S_VECTOR4& to, int slide,
                  int32_t stopAt)
{
    // Uses the cell at the actor's position before the move. The new point only goes to out;
    // storing it in the actor is left to the caller.
    HandCellToActor(actor);
    S_COLLISION_HIT hit = FreshHit(actor.m_nGroundLayer, actor.m_nAllLayers, 0);
    const uint32_t own = GetActorWorld().OwnPlayerId();
    const bool bOwn = own != 0 && static_cast<uint32_t>(actor.GetId()) == own;
    // The callback belongs to the shared manager, so it is set only around the own player's move
    // and reset straight after, or other actors would be held by the gate too.
    if (bOwn)
        g_MapCollisionManager.SetGateCallback(OwnPlayerGateCallback);
    int changed = 0;
    const int32_t result = SlideSteps(out, hit, from, to, changed, slide, bOwn ? &actor : nullptr, stopAt);
    if (bOwn)
        g_MapCollisionManager.ResetGateCallback();
    actor.m_nGroundLayer = hit.nPiece;
    actor.m_nAllLayers = hit.nFlags & kHitAllPieces;
    // The touch list is handed over only if the ground was probed anew; otherwise the record holds
    // no new ground.
    if (changed)
        HandGroundToActor(actor, hit);
    return result;
}

int32_t MoveRaisedStep(int32_t point[3], CMobileActor& actor, const int32_t from[3], int32_t rise, int8_t direction)
{
    // point comes in with the wanted x and z; its y is ignored and replaced by the start height
    // plus the rise.
    point[1] = static_cast<int32_t>(static_cast<int64_t>(from[1]) + rise);
    CMapCollision* pSet = g_MapCollisionManager.MainSet();
    if (pSet == nullptr)
        return 0;
    const float y = point[1] / 1000.0f + kGroundProbeRise;
    const S_VECTOR4 a = {from[0] / 1000.0f, y, from[2] / 1000.0f, 1.0f};
    const S_VECTOR4 target = {point[0] / 1000.0f, y, point[2] / 1000.0f, 1.0f};
    S_COLLISION_HIT hit = FreshHit(actor.m_nGroundLayer, actor.m_nAllLayers, 0);
    if (pSet->QueryStep(a, target, hit) != 0)
        return 0;
    S_VECTOR4 n;
    // With no wall direction to slide along, the whole step is undone, the rise included.
    if (!HasWallNormal(hit, n)) {
        point[0] = from[0];
        point[1] = from[1];
        point[2] = from[2];
        return 1;
    }
    // Back off the wall along the heading and down, then slide the target along the wall.
    int32_t hx = 0, hz = 0;
    HeadingDirection(direction, hx, hz);
    // The heading vector is in thousandths, so this backs off 25 units: heading 0 gives hz 1000
    // and takes 25 from z.
    const S_VECTOR4 backed = {hit.vPoint.x - kSlideStep * hx / 1000.0f, hit.vPoint.y - kSlideStep,
                              hit.vPoint.z - kSlideStep * hz / 1000.0f, 1.0f};
    const float rx = target.x - backed.x, rz = target.z - backed.z;
    const float p = -n.x * rx + -n.z * rz;
    const S_VECTOR4 slid = {backed.x + rx + n.x * p, backed.y, backed.z + rz + n.z * p, 1.0f};
    hit = FreshHit(actor.m_nGroundLayer, actor.m_nAllLayers, 0);
    // If the slide is blocked as well, the actor stays at the backed-off point.
    const S_VECTOR4& result = pSet->QueryStep(backed, slid, hit) != 0 ? slid : backed;
    // x and z only: y stays the raised step, as the result's height is the probe's, raised above
    // the ground, and would lift the actor.
    point[0] = ToMilli(result.x);
    point[2] = ToMilli(result.z);
    return 1;
}
