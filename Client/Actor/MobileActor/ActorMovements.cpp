/*
 * Steps the movement of the actors around the own player once per frame and carries the result
 * over to their float positions and models. Fixed-point positions in thousandths are the source;
 * the float ones are derived from them after each step. Carriers are handled apart from
 * characters: they are placed by their path, by the ground under their footprint or by a plain
 * sync, and then place their riders. The frame entry point walks the world's active actors first
 * and then ticks the timers of party members who are not listed in the area.
 */
#include "Client/Actor/MobileActor/ActorMovements.h"

#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/ActorIds.h"
#include "Client/Actor/ActorWorld.h"
#include "Client/Actor/MobileActor/GroundProbe.h"
#include "Client/Actor/MobileActor/Heading.h"
#include "Client/Actor/Models/ActorModel.h"
#include "Client/Actor/PlacedObjects.h"
#include "Client/Data/BuiltInActorTables.h"

#include <algorithm>
#include <cmath>

void UpdateActorMovements(const std::vector<CActor*>& actors, uint32_t ownId, float dt)
{
    for (CActor* actor : actors) {
        if (!actor || static_cast<uint32_t>(actor->GetId()) == ownId)
            continue;
        const uint32_t id = static_cast<uint32_t>(actor->GetId());
        // An unlisted actor is still moved when both top bits of its id are set: 0xC0000005
        // passes, 0x80000005 does not.
        if ((actor->m_nFlags & ACTOR_FLAG_LISTED) == 0 && (id & 0xC0000000u) != 0xC0000000u)
            continue;
        if (!actor->AreDetailsLoaded())
            continue;
        // Carriers are tested first and leave the loop through continue, so they never reach the
        // character steps below.
        if (CActorKind13_15* carrier = AsActorKind13_15(actor)) {
            carrier->UpdateMovement(dt);
            int32_t dx = 0, dz = 0;
            HeadingDirection(carrier->m_nHeading, dx, dz);
            // HeadingDirection gives the direction in thousandths, so 1000 becomes 1.0. This level
            // pose is what the riders get unless the ground alignment replaces it.
            S_VECTOR4 forward = {dx * 0.001f, 0.0f, dz * 0.001f, 0.0f};
            S_VECTOR4 up = {0.0f, 1.0f, 0.0f, 0.0f};
            CActorModel* model = carrier->GetModel();
            if (carrier->GetSplinePath()) {
                // The path has placed the model already; only the float position follows.
                carrier->m_vPosition = {carrier->m_Position.x * 0.001f, carrier->m_Position.y * 0.001f,
                                        carrier->m_Position.z * 0.001f, 1.0f};
            } else if (model) {
                AlignObjectToGround(*carrier, *model);
                up = model->m_vUp;
                forward = model->m_vFacing;
            } else {
                // A carrier without a model still takes its float position from the fixed-point
                // one; otherwise its riders would stay behind.
                carrier->SyncModel();
            }
            // Riders are placed last, once the carrier's position and pose for this frame are
            // final; placed earlier they would trail it by a frame.
            carrier->PlaceRiders(up, forward);
            continue;
        }
        CCharacter* character = AsCharacter(actor);
        if (!character)
            continue;
        character->UpdateMovement(dt);
        // A rider's float position follows its carrier instead.
        if (character->m_nCarrierId == 0)
            character->SyncModel();
    }
}

namespace {

S_VECTOR4 EdgeFrom(const S_VECTOR4& from, const S_VECTOR4& to)
{
    S_VECTOR4 e = {to.x - from.x, to.y - from.y, to.z - from.z, 0.0f};
    const float length = std::sqrt(e.x * e.x + e.y * e.y + e.z * e.z);
    // Two corners at the same spot give a zero edge instead of a division by zero; its cross
    // products are then zero too.
    if (length > 0.0f) {
        e.x /= length;
        e.y /= length;
        e.z /= length;
    }
    return e;
}

S_VECTOR4 CrossOf(const S_VECTOR4& a, const S_VECTOR4& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}

} // namespace

void AlignObjectToGround(CMobileActor& actor, CActorModel& model)
{
    // Footprint corners in thousandths across (x records) and along (z records) the heading, each
    // drawn 5 units in from the object's edge; the kind-13 carrier is narrower and longer at the
    // back.
    const uint32_t id = static_cast<uint32_t>(actor.GetId());
    const int32_t* a = GetProbeOffsetsX(id);
    const int32_t* b = GetProbeOffsetsZ(id);
    // Pulls an offset 5000 thousandths towards the centre on either side: 12000 becomes 7000,
    // -12000 becomes -7000, and 0 stays.
    const auto inward = [](int32_t v) { return v > 0 ? v - 5000 : v < 0 ? v + 5000 : 0; };

    model.m_vFacing = actor.GetForwardVector();
    int32_t hx = 0, hz = 0;
    HeadingDirection(actor.m_nHeading, hx, hz);
    const float dx = hx * 0.001f;
    const float dz = hz * 0.001f;
    const float x = actor.m_Position.x * 0.001f;
    const float y = actor.m_Position.y * 0.001f;
    const float z = actor.m_Position.z * 0.001f;
    S_VECTOR4 corners[4];
    float height = 0.0f;
    for (int i = 0; i < 4; ++i) {
        const float ai = static_cast<float>(inward(a[i]));
        const float bi = static_cast<float>(inward(b[i]));
        // Turns the footprint by the heading and moves it to the actor. With dx = 0 and dz = 1,
        // the offsets a = 7000 and b = 3000 put the corner at x - 7 and z + 3. The probe starts 50
        // units above the actor, and the ground height found then replaces that y.
        corners[i] = {(bi * dx - ai * dz) * 0.001f + x, y + 50.0f, (ai * dx + bi * dz) * 0.001f + z, 1.0f};
        S_COLLISION_HIT hit;
        corners[i].y = ResolveGroundHeight(hit, corners[i], 8, 1, actor.GetId());
        height += corners[i].y;
    }
    height *= 0.25f;
    // All three edges start at corner 2 and split the footprint into two triangles that share edge
    // e1. Their normals are added, so ground that is not flat across the four corners gives a mean
    // tilt.
    const S_VECTOR4 e0 = EdgeFrom(corners[2], corners[0]);
    const S_VECTOR4 e1 = EdgeFrom(corners[2], corners[1]);
    const S_VECTOR4 e3 = EdgeFrom(corners[2], corners[3]);
    // The operand order matters: e1 x e0 and e3 x e1 turn the same way round, so the two normals
    // add up. Swapping one pair would make them cancel on flat ground.
    const S_VECTOR4 c1 = CrossOf(e1, e0);
    const S_VECTOR4 c2 = CrossOf(e3, e1);
    S_VECTOR4 up = {c1.x + c2.x, c1.y + c2.y, c1.z + c2.z, 0.0f};
    const float length = std::sqrt(up.x * up.x + up.y * up.y + up.z * up.z);
    // A footprint without area has no normal, so the carrier then stands upright.
    up = length > 0.0f ? S_VECTOR4{up.x / length, up.y / length, up.z / length, 1.0f} : S_VECTOR4{0.0f, 1.0f, 0.0f, 1.0f};
    model.m_vUp = up;
    model.m_anTiltFlags[0] = model.m_anTiltFlags[1] = 1;
    const S_VECTOR4 place = {x, height, z, 1.0f};
    // Model and actor take the same place, so the riders and the drawn carrier agree on where it
    // is.
    model.m_vPosition = place;
    actor.m_vPosition = place;
    // The carrier's collision block goes with it, so that its deck carries walkers where it is
    // drawn and no wall stays behind where it stood.
    GetPlacedObjects().MoveCollisionObject(actor.GetId(), x, height, z,
                                           -static_cast<float>(actor.m_nHeading) * 3.14159265f / 90.0f);
}

void TickPartyRefreshTimers(const IActorWorld& world, float dt)
{
    // Five groups of five places in a raid; a party holds fewer.
    constexpr int32_t kMaxMembers = 25;
    int32_t ids[kMaxMembers];
    // The reported count is capped as well, so the loop cannot run past the ids array even if the
    // world names more members than fit.
    const int32_t count = std::min(world.GetPartyMemberIds(ids, kMaxMembers), kMaxMembers);
    const uint32_t ownLocation = world.OwnLocation();
    for (int32_t i = 0; i < count; ++i) {
        CActor* actor = ids[i] != 0 ? world.FindWorldActor(ids[i]) : nullptr;
        CCharacter* character = actor ? AsCharacter(actor) : nullptr;
        // The listed flag must be clear here, the opposite of the usual condition in the movement
        // walk.
        if (!character || character->m_nLocationCode != ownLocation || (character->m_nFlags & ACTOR_FLAG_LISTED))
            continue;
        character->TickRefreshTimer(dt);
    }
}

void UpdateActorMovements(float dt)
{
    IActorWorld& world = GetActorWorld();
    // Without a list of active actors the movement is skipped, but the party timers still tick.
    if (const std::vector<CActor*>* actors = world.GetWorldActiveActors())
        UpdateActorMovements(*actors, world.OwnPlayerId(), dt);
    TickPartyRefreshTimers(world, dt);
}
