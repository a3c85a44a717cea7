/*
 * Shows the markers that point things out to the player: target rings, walk destination, allies,
 * clicks, followed actors, timed spots, the link and the area marker. Rings and area markers are
 * unpooled instances made once by Init and InitAreaMarker, kept as pointers and moved by matrix.
 * The others are created on demand and kept as task handles, which are looked up again before use
 * because the task may have ended the effect. OnCommand starts and stops markers, and the update
 * hooks move them and run their times down.
 */
#include "Client/Visual/Effects/MarkerFamily.h"

#include <algorithm>
#include <cmath>

#include "Client/Base/EffectCommandBuilders.h"
#include "Client/Visual/Effects/EffectCommandTask.h"
#include "Client/Visual/Effects/MarkerWorld.h"

namespace {

struct S_MARKER_LOOK {
    uint32_t nDefinition;
    float afColour[3];
};

// Rows are in marker index order: Init makes m_apMarkers[i] from row i, and ShowAllyMarker takes
// its colour from row MARKER_ALLY_FIRST + slot. A new marker needs its row at the same index.
constexpr S_MARKER_LOOK kMarkerLooks[CMarkerFamily::MARKER_COUNT] = {
    {CMarkerFamily::kRingDefinition, {0.0f, 1.0f, 0.0f}},
    {CMarkerFamily::kRingDefinition, {0.9961f, 0.9255f, 0.3294f}},
    {CMarkerFamily::kRingDefinition, {1.0f, 0.0f, 0.0f}},
    {CMarkerFamily::kRingDefinition, {0.0f, 0.0f, 1.0f}},
    {CMarkerFamily::kDestinationDefinition, {0.0f, 1.0f, 0.0f}},
    {CMarkerFamily::kAllyDefinition, {1.0f, 0.1f, 1.0f}},
    {CMarkerFamily::kAllyDefinition, {1.0f, 0.1f, 0.1f}},
    {CMarkerFamily::kAllyDefinition, {0.1f, 1.0f, 0.1f}},
    {CMarkerFamily::kAllyDefinition, {0.1f, 0.1f, 1.0f}},
    {CMarkerFamily::kAllyDefinition, {0.1f, 1.0f, 1.0f}},
};

// The area marker's colours by index (the fourth value is not applied).
constexpr float kAreaColours[2][4] = {{1.0f, 0.6471f, 0.2510f, 1.0f}, {1.0f, 0.0f, 0.0f, 1.0f}};

constexpr float kNearZero = 0.0011920929f;
// Made instances start in their steady state.
constexpr float kSteadyAdvance = 4.0f;
// Run forward after a recolour restarts the area instances, so they do not begin again from their
// first moment.
constexpr float kAreaAdvance = 5.0f;
// Compared with a height difference, not an angle: how far the ground may lie from the actor's own
// height before it is ignored.
constexpr float kSlopeLimit = 50.0f;
constexpr S_VECTOR4 kUp = {0.0f, 1.0f, 0.0f, 0.0f};

// Sets red, green and blue only, so a fourth value behind the pointer is not read.
void Colour(CEffectInstance& instance, const float* rgb)
{
    instance.SetColorRed(rgb[0]);
    instance.SetColorGreen(rgb[1]);
    instance.SetColorBlue(rgb[2]);
}

// The order of the arguments decides the sign: x axis cross y axis gives +z, and swapped it gives
// -z.
S_VECTOR4 Cross(const S_VECTOR4& a, const S_VECTOR4& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}

S_VECTOR4 Normalised(const S_VECTOR4& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // A zero vector is returned as zero rather than divided by its length.
    if (length <= 0.0f)
        return {0.0f, 0.0f, 0.0f, 0.0f};
    return {v.x / length, v.y / length, v.z / length, 0.0f};
}

// A surface normal near zero counts as straight up.
S_VECTOR4 SurfaceNormal(const S_VECTOR4& n)
{
    // All three components must be tiny: (0.001, 0.001, 0) counts as up, while (0.001, 0.5, 0) is
    // normalised.
    if (std::fabs(n.x) <= kNearZero && std::fabs(n.y) <= kNearZero && std::fabs(n.z) <= kNearZero)
        return kUp;
    return Normalised(n);
}

// The fourth column comes from w alone and v.w is ignored: 0 for an axis row, 1 for the position
// row.
void SetRow(S_MATRIX44& m, int row, const S_VECTOR4& v, float w)
{
    m.m[row][0] = v.x;
    m.m[row][1] = v.y;
    m.m[row][2] = v.z;
    m.m[row][3] = w;
}

S_MATRIX44 Identity()
{
    S_MATRIX44 m;
    MakeScaleMatrix(m, 1.0f, 1.0f, 1.0f);
    return m;
}

S_MATRIX44 Translation(const S_VECTOR4& p)
{
    S_MATRIX44 m = Identity();
    // Matrices here keep the position in row 3, with the axes in rows 0 to 2.
    m.m[3][0] = p.x;
    m.m[3][1] = p.y;
    m.m[3][2] = p.z;
    return m;
}

// Row 2 along the direction, row 0 along up x direction, row 1 their cross, row 3 the position.
S_MATRIX44 MatrixFromDirection(const S_VECTOR4& direction, const S_VECTOR4& up, const S_VECTOR4& position)
{
    const S_VECTOR4 z = Normalised(direction);
    const S_VECTOR4 x = Normalised(Cross(up, z));
    // Needs no normalising, as z and x are already perpendicular unit vectors. Direction (0, 0, 1)
    // with up (0, 1, 0) gives x = (1, 0, 0) and y = (0, 1, 0), so the effect is not turned at all.
    const S_VECTOR4 y = Cross(z, x);
    S_MATRIX44 m;
    SetRow(m, 0, x, 0.0f);
    SetRow(m, 1, y, 0.0f);
    SetRow(m, 2, z, 0.0f);
    SetRow(m, 3, position, 1.0f);
    return m;
}

} // namespace

CEffectCommandTask& CMarkerFamily::Task() const
{
    return m_pTask ? *m_pTask : g_EffectCommandTask;
}

IMarkerWorld& CMarkerFamily::World() const
{
    return m_pWorld ? *m_pWorld : GetGameMarkerWorld();
}

// Returns true for each command of this family even when nothing could be shown, which stops the
// families after it from being asked.
bool CMarkerFamily::OnCommand(const S_TASK_MESSAGE& msg)
{
    const TaskPayloadWord* p = msg.anParam;
    switch (msg.nSubId) {
    case 31:
        if (p[1] != 0)
            AddFollowEffect(static_cast<int32_t>(p[0]));
        else
            RemoveFollowEffect(static_cast<int32_t>(p[0]));
        return true;
    case 36:
        // Words 0 and 1 carry addresses, which must stay valid until this call returns. Either may
        // be null.
        PlayOrientedEffect(reinterpret_cast<const S_VECTOR4*>(p[0]), reinterpret_cast<const float*>(p[1]),
                           static_cast<uint32_t>(p[2]), static_cast<uint32_t>(p[3]), static_cast<int32_t>(p[4]));
        return true;
    case 38:
        AddTimedSpotEffect(PayloadToFloat(p[0]), PayloadToFloat(p[1]), PayloadToFloat(p[2]),
                           static_cast<uint32_t>(p[3]), static_cast<int32_t>(p[4]));
        return true;
    case 40:
        ShowAllyMarker(static_cast<int32_t>(p[0]), static_cast<int32_t>(p[2]));
        return true;
    case 48:
        ShowClickMarker(static_cast<int32_t>(p[0]), PayloadToFloat(p[1]), PayloadToFloat(p[2]), PayloadToFloat(p[3]));
        return true;
    case 58:
        // These words are whole numbers converted by value, so 700 becomes 700.0f, unlike the
        // coordinates of commands 38 and 48, which go through PayloadToFloat. The step through
        // int32_t keeps negative coordinates negative.
        ShowAreaMarker(static_cast<float>(static_cast<int32_t>(p[0])), static_cast<float>(static_cast<int32_t>(p[1])),
                       static_cast<float>(static_cast<int32_t>(p[2])), static_cast<float>(static_cast<int32_t>(p[3])),
                       static_cast<int32_t>(p[4]));
        return true;
    case 59:
        ShowLinkMarker(static_cast<int32_t>(p[0]));
        return true;
    case 60:
        RemoveLinkMarker();
        return true;
    default:
        return false;
    }
}

// ---- hooks

void CMarkerFamily::Init()
{
    // Only forgets the handles; Clear is what destroys the effects behind them.
    m_Follows.clear();
    // The task let every unpooled instance of the last reset go before this.
    CEffectCommandTask& task = Task();
    for (int i = 0; i < MARKER_COUNT; ++i) {
        CEffectInstance* instance = task.CreateEffectById(kMarkerLooks[i].nDefinition);
        m_apMarkers[i] = instance;
        // A marker that could not be made stays null, and each later use of the array checks for
        // that.
        if (!instance)
            continue;
        instance->m_nVisible = 0;
        Colour(*instance, kMarkerLooks[i].afColour);
        instance->Advance(kSteadyAdvance);
    }
    m_TimedSpots.clear();
    for (S_CLICK_SLOT& slot : m_aClicks)
        slot = S_CLICK_SLOT();
    for (S_ALLY_SLOT& slot : m_aAllies)
        slot = S_ALLY_SLOT();
}

void CMarkerFamily::Update(float dt)
{
    UpdateTargetMarkers(dt);
    CEffectCommandTask& task = Task();
    IMarkerWorld& world = World();

    // Once the effect has ended by itself, the handle is left as it is and this block does nothing
    // until the next ShowLinkMarker or RemoveLinkMarker.
    if (m_nLinkHandle != 0 && task.FindEffect(m_nLinkHandle)) {
        S_MARKER_ACTOR actor;
        if (world.FindActor(m_nLinkedActor, actor) && actor.nPlayerCharacter) {
            task.FindEffect(m_nLinkHandle)->SetPosition(actor.vPosition.x, actor.vPosition.y + 100.0f,
                                                        actor.vPosition.z, 1.0f);
        } else {
            RemoveLinkMarker();
        }
    }

    // An entry ends when its effect is gone or its actor has no label point any more. Erasing
    // yields the next entry, so only the other branch steps forward.
    for (auto it = m_Follows.begin(); it != m_Follows.end();) {
        CEffectInstance* instance = task.FindEffect(it->second);
        S_VECTOR4 point;
        if (instance && world.GetLabelPoint(it->first, point)) {
            instance->SetPosition(point.x, point.y + 10.0f, point.z, 1.0f);
            ++it;
        } else {
            task.ReleaseEffect(it->second);
            it = m_Follows.erase(it);
        }
    }

    for (auto it = m_TimedSpots.begin(); it != m_TimedSpots.end();) {
        it->fSeconds -= dt;
        // An expired spot stays listed, and is released again on each update, until the task no
        // longer finds its effect. Until then Clear can still destroy it. With 3 seconds and a dt
        // of 0.5, the first release comes on the sixth update.
        if (it->fSeconds <= 0.0f)
            task.ReleaseEffect(it->nHandle);
        if (!task.FindEffect(it->nHandle))
            it = m_TimedSpots.erase(it);
        else
            ++it;
    }

    for (S_CLICK_SLOT& slot : m_aClicks) {
        if (slot.nKey == 0)
            continue;
        slot.fSeconds -= dt;
        // Unlike a timed spot, the slot is free for another click as soon as its time is up,
        // without waiting for the effect to end.
        if (slot.fSeconds <= 0.0f) {
            task.ReleaseEffect(slot.nHandle);
            slot = S_CLICK_SLOT();
        }
    }
}

// Ends the effects held by handle. The ring instances and the ally slots are left alone, so the
// rings can be used again without another Init.
void CMarkerFamily::Clear()
{
    CEffectCommandTask& task = Task();
    for (const auto& follow : m_Follows)
        task.DestroyEffect(follow.second);
    m_Follows.clear();
    for (const S_TIMED_SPOT& spot : m_TimedSpots)
        task.DestroyEffect(spot.nHandle);
    m_TimedSpots.clear();
    for (S_CLICK_SLOT& slot : m_aClicks) {
        if (slot.nKey != 0)
            task.DestroyEffect(slot.nHandle);
        slot = S_CLICK_SLOT();
    }
    RemoveLinkMarker();
}

void CMarkerFamily::Reset()
{
    Clear();
    // The area instances are not included: ResetAreaMarker ends them.
    DestroyMarkers();
}

void CMarkerFamily::DestroyMarkers()
{
    CEffectCommandTask& task = Task();
    for (CEffectInstance*& marker : m_apMarkers) {
        // The task may already have let the instance go, so the pointer is destroyed only if the
        // task still knows it. The loop variable is a reference, so nulling it clears the array
        // entry.
        if (marker && task.FindUnpooledEffect(marker))
            task.DestroyUnpooledEffect(marker);
        marker = nullptr;
    }
}

// ---- rings under the targets, the destination and the allies

S_MATRIX44 CMarkerFamily::ComputeTargetMarkerMatrix(int which)
{
    // Builds the ring's matrix from the target's measured size and the ground below it. Without a
    // target, its actor or a known size, the result is the identity.
    IMarkerWorld& world = World();
    S_MARKER_TARGET target;
    S_MARKER_ACTOR actor;
    if (!world.GetTarget(which, target) || target.nId == 0 || !world.FindActor(target.nId, actor))
        return Identity();
    const S_MARKER_SIZE size = world.MeasureTarget(target, actor);
    if (!size.nKnown)
        return Identity();
    // Small targets still get a full-size ring: a scale of 0.4 becomes 1, and 2.5 stays.
    const float s = std::max(size.fScale, 1.0f);
    S_VECTOR4 normal = kUp;
    float y = world.GetGroundHeight(size.vPoint, normal);
    // With the actor at height 100, ground at 60 is 40 away and is used with its own normal;
    // ground at 40 is 60 away, so the ring goes to 101 and lies flat.
    if (std::fabs(actor.vPosition.y - y) >= kSlopeLimit) {
        // The ground found belongs to another floor: the ring lies flat just above the feet.
        y = actor.vPosition.y + 1.0f;
        normal = kUp;
    }
    const S_VECTOR4 n = SurfaceNormal(normal);
    // Builds two axes in the ground plane from the world x axis and the normal. On flat ground z
    // is (0, 0, 1) and x is (-1, 0, 0).
    const S_VECTOR4 z = Cross({1.0f, 0.0f, 0.0f, 0.0f}, n);
    const S_VECTOR4 x = Cross(z, n);
    S_MATRIX44 m;
    // Only the two axes in the ground plane are scaled; the normal in row 1 is not, so a large
    // target widens the ring without making it taller.
    SetRow(m, 0, {s * x.x, s * x.y, s * x.z, 0.0f}, 0.0f);
    SetRow(m, 1, n, 0.0f);
    SetRow(m, 2, {s * z.x, s * z.y, s * z.z, 0.0f}, 0.0f);
    SetRow(m, 3, {size.vPoint.x, y, size.vPoint.z, 1.0f}, 1.0f);
    return m;
}

// Places and updates each ring that has something to mark this frame. A ring without a subject
// gets neither a matrix nor an Update.
void CMarkerFamily::UpdateTargetMarkers(float dt)
{
    IMarkerWorld& world = World();
    S_MARKER_TARGET first;
    S_MARKER_TARGET second;
    const bool hasFirst = world.GetTarget(0, first);
    const bool hasSecond = world.GetTarget(1, second);
    S_MARKER_ACTOR actor;
    // When both targets are the same actor, only the second target's ring is placed, so two rings
    // never share one actor. The test on kind and state applies to the first target alone.
    if (hasFirst && first.nId != 0 && !(hasSecond && second.nId == first.nId) && world.FindActor(first.nId, actor) &&
        !(actor.nKind == 3 && actor.nStateWord == 37)) {
        // The flag word is tested before hostility, so a flagged hostile target gets the marked
        // ring, not the hostile one.
        const int ring = first.nFlagWord != 0 ? MARKER_MARKED : actor.nHostile ? MARKER_HOSTILE : MARKER_FRIENDLY;
        if (CEffectInstance* instance = m_apMarkers[ring]) {
            instance->SetWorldMatrix(ComputeTargetMarkerMatrix(0));
            instance->Update(dt);
        }
    }
    if (hasSecond && second.nId != 0 && world.FindActor(second.nId, actor)) {
        if (CEffectInstance* instance = m_apMarkers[MARKER_SECOND]) {
            instance->SetWorldMatrix(ComputeTargetMarkerMatrix(1));
            instance->Update(dt);
        }
    }
    S_VECTOR4 point;
    S_VECTOR4 normal;
    // Same axes as for a target ring, but without scale and without the height check: the point is
    // used as the world gives it.
    if (m_apMarkers[MARKER_DESTINATION] && world.GetWalkDestination(point, normal)) {
        const S_VECTOR4 n = SurfaceNormal(normal);
        const S_VECTOR4 z = Cross({1.0f, 0.0f, 0.0f, 0.0f}, n);
        S_MATRIX44 m;
        SetRow(m, 0, Cross(z, n), 0.0f);
        SetRow(m, 1, n, 0.0f);
        SetRow(m, 2, z, 0.0f);
        SetRow(m, 3, point, 1.0f);
        m_apMarkers[MARKER_DESTINATION]->SetWorldMatrix(m);
        m_apMarkers[MARKER_DESTINATION]->Update(dt);
    }
    for (int i = 0; i < kAllySlots; ++i) {
        CEffectInstance* instance = m_apMarkers[MARKER_ALLY_FIRST + i];
        S_ALLY_SLOT& slot = m_aAllies[i];
        // The time is tested before it is reduced, so the frame that uses it up still shows the
        // marker: with 0.1 left and a dt of 0.25 it is placed once more. The time also runs while
        // the actor cannot be found.
        if (!instance || slot.fSeconds <= 0.0f)
            continue;
        slot.fSeconds -= dt;
        if (world.FindActor(slot.nActorId, actor)) {
            instance->SetWorldMatrix(Translation(actor.vPosition));
            instance->Update(dt);
        }
    }
}

void CMarkerFamily::ShowAllyMarker(int32_t slot, int32_t actorId)
{
    // The slot comes from the sender's message: only the five slots there are.
    if (slot < 0 || slot >= kAllySlots)
        return;
    // Calling again for a busy slot replaces its actor and starts the full time anew.
    m_aAllies[slot].fSeconds = kAllySeconds;
    m_aAllies[slot].nActorId = actorId;
    if (CEffectInstance* instance = m_apMarkers[MARKER_ALLY_FIRST + slot]) {
        instance->Restart();
        // The colour is applied again after the restart instead of being expected to survive it.
        Colour(*instance, kMarkerLooks[MARKER_ALLY_FIRST + slot].afColour);
    }
}

// ---- clicks, follow, timed spots, link and one-shots

void CMarkerFamily::ShowClickMarker(int32_t key, float x, float y, float z)
{
    CEffectCommandTask& task = Task();
    const S_VECTOR4 point = {x, y + 50.0f, z, 1.0f};
    for (S_CLICK_SLOT& slot : m_aClicks) {
        if (slot.nKey == 0 || slot.nKey != key)
            continue;
        // A repeated key moves its living effect and renews the time, so one key does not fill
        // several slots. If the effect has ended, the slot is emptied and the loop below makes a
        // new one.
        if (CEffectInstance* instance = task.FindEffect(slot.nHandle)) {
            slot.fSeconds = kClickSeconds;
            instance->SetWorldMatrix(Translation(point));
            return;
        }
        slot = S_CLICK_SLOT();
    }
    for (S_CLICK_SLOT& slot : m_aClicks) {
        if (slot.nKey != 0)
            continue;
        // Created only once a free slot is found. With all slots taken the click is dropped and no
        // effect is left without an owner.
        const uint32_t handle = task.CreateEffect(kClickDefinition, 0);
        if (CEffectInstance* instance = task.FindEffect(handle))
            instance->SetWorldMatrix(Translation(point));
        slot.nKey = key;
        slot.fSeconds = kClickSeconds;
        slot.nHandle = handle;
        return;
    }
}

void CMarkerFamily::AddFollowEffect(int32_t actorId)
{
    S_VECTOR4 point;
    // An actor already followed keeps its effect, and one without a label point is not followed.
    if (m_Follows.count(actorId) || !World().GetLabelPoint(actorId, point))
        return;
    CEffectCommandTask& task = Task();
    const uint32_t handle = task.CreateEffect(kFollowDefinition, 0);
    if (CEffectInstance* instance = task.FindEffect(handle))
        instance->SetPosition(point.x, point.y + 10.0f, point.z, 1.0f);
    // Stored even when no instance was found; the next Update then drops the entry.
    m_Follows[actorId] = handle;
}

void CMarkerFamily::RemoveFollowEffect(int32_t actorId)
{
    const auto it = m_Follows.find(actorId);
    if (it == m_Follows.end())
        return;
    Task().ReleaseEffect(it->second);
    // Forgotten at once, so Update no longer moves the released effect.
    m_Follows.erase(it);
}

uint32_t CMarkerFamily::GetFollowHandle(int32_t actorId) const
{
    const auto it = m_Follows.find(actorId);
    return it == m_Follows.end() ? 0 : it->second;
}

void CMarkerFamily::AddTimedSpotEffect(float x, float y, float z, uint32_t definitionId, int32_t seconds)
{
    // A time of zero or less makes no effect at all.
    if (seconds <= 0)
        return;
    CEffectCommandTask& task = Task();
    const uint32_t handle = task.CreateEffect(definitionId, 3);
    if (CEffectInstance* instance = task.FindEffect(handle))
        instance->SetPosition(x, y, z, 1.0f);
    m_TimedSpots.push_back({static_cast<float>(seconds), handle});
}

void CMarkerFamily::ShowLinkMarker(int32_t actorId)
{
    // There is one link marker: the old one is released before its handle is overwritten. This
    // happens even when the new actor turns out not to be a player character, so the call then
    // only removes.
    RemoveLinkMarker();
    m_nLinkedActor = actorId;
    S_MARKER_ACTOR actor;
    if (!World().FindActor(actorId, actor) || !actor.nPlayerCharacter)
        return;
    CEffectCommandTask& task = Task();
    m_nLinkHandle = task.CreateEffect(kLinkDefinition, 2);
    if (CEffectInstance* instance = task.FindEffect(m_nLinkHandle))
        instance->SetPosition(actor.vPosition.x, actor.vPosition.y + 100.0f, actor.vPosition.z, 1.0f);
}

void CMarkerFamily::RemoveLinkMarker()
{
    if (m_nLinkHandle != 0)
        Task().ReleaseEffect(m_nLinkHandle);
    // Zero means no marker, so a second call has nothing to release.
    m_nLinkHandle = 0;
}

void CMarkerFamily::PlayOrientedEffect(const S_VECTOR4* position, const float* direction, uint32_t soundId,
                                       uint32_t definitionId, int32_t actorId)
{
    // Without a position neither the effect nor the sound is played.
    if (!position)
        return;
    IMarkerWorld& world = World();
    // Actor 0 never counts as the own player. The result picks effect category 2 instead of 0 and
    // is passed on to the sound.
    const int32_t own = actorId != 0 && actorId == world.OwnPlayerId() ? 1 : 0;
    if (definitionId != 0) {
        CEffectCommandTask& task = Task();
        // The handle is not kept, so Clear does not reach this effect.
        const uint32_t handle = task.CreateEffect(definitionId, own ? 2 : 0);
        if (CEffectInstance* instance = task.FindEffect(handle)) {
            const S_VECTOR4 d = direction ? S_VECTOR4{direction[0], direction[1], direction[2], 0.0f}
                                          : S_VECTOR4{0.0f, 0.0f, 1.0f, 0.0f};
            // The effect is raised by 2, while the sound below uses the position as given.
            const S_VECTOR4 at = {position->x, position->y + 2.0f, position->z, 1.0f};
            instance->SetWorldMatrix(MatrixFromDirection(d, kUp, at));
        }
    }
    if (soundId != 0)
        world.Play3DSound(soundId, *position, own);
}

// ---- the area marker

CMarkerFamily::~CMarkerFamily()
{
    // The hook was registered with this object's address, which must not be called after the
    // object is gone.
    qel2::RemoveParticlePositionHook(this);
}

CEffectInstance* CMarkerFamily::GetAreaInstance(int mode) const
{
    return mode == AREA_LARGE ? m_pLargeArea : mode == AREA_SMALL ? m_pSmallArea : nullptr;
}

void CMarkerFamily::InitAreaMarker()
{
    CEffectCommandTask& task = Task();
    m_pLargeArea = task.CreateEffectById(kLargeAreaDefinition);
    m_pSmallArea = task.CreateEffectById(kSmallAreaDefinition);
    for (CEffectInstance* instance : {m_pLargeArea, m_pSmallArea}) {
        if (instance) {
            instance->m_nVisible = 0;
            // Recolouring happens only when the index changes, so index 0's colour is set here
            // or never shows.
            Colour(*instance, kAreaColours[0]);
            // Its particles lie on the ground (PlaceParticle).
            instance->SetParticlePositionHook(this, 0);
        }
    }
    m_nAreaColour = 0;
    m_nAreaMode = AREA_NONE;
}

void CMarkerFamily::ResetAreaMarker()
{
    // The hook goes before the instances, so that no particle is placed through this object during
    // or after their end.
    qel2::RemoveParticlePositionHook(this);
    CEffectCommandTask& task = Task();
    for (CEffectInstance** instance : {&m_pLargeArea, &m_pSmallArea}) {
        if (*instance && task.FindUnpooledEffect(*instance))
            task.DestroyUnpooledEffect(*instance);
        *instance = nullptr;
    }
    m_nAreaMode = AREA_NONE;
}

void CMarkerFamily::ShowAreaMarker(float x, float y, float z, float radius, int32_t colourIndex)
{
    // Both are required even though one is shown, because a recolour below changes both.
    if (!m_pLargeArea || !m_pSmallArea)
        return;
    S_MATRIX44 m = Identity();
    // The radius stretches x and z only; the height keeps scale 1.
    m.m[0][0] = radius;
    m.m[2][2] = radius;
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    m_vAreaCentre = {x, y, z, 1.0f};
    m_fAreaRadius = radius;
    // A radius of exactly kLargeAreaRadius still uses the small instance.
    if (radius > kLargeAreaRadius) {
        m_pLargeArea->SetWorldMatrix(m);
        m_nAreaMode = AREA_LARGE;
    } else {
        m_pSmallArea->SetWorldMatrix(m);
        m_nAreaMode = AREA_SMALL;
    }
    // Only the two colours of the table exist: another index keeps the current colours.
    if (colourIndex != m_nAreaColour && colourIndex >= 0 && colourIndex < 2) {
        // Both sizes are recoloured together, so a later radius that switches the instance shows
        // the same colour.
        for (CEffectInstance* instance : {m_pLargeArea, m_pSmallArea}) {
            instance->Restart();
            Colour(*instance, kAreaColours[colourIndex]);
            instance->Advance(kAreaAdvance);
        }
        m_nAreaColour = colourIndex;
    }
}

// A shown area lasts for one update: the mode is cleared afterwards, so ShowAreaMarker has to be
// called again before each update to keep it visible. Clearing comes after Update, because
// PlaceAreaParticle reads the mode.
void CMarkerFamily::UpdateAreaMarker(float dt)
{
    if (CEffectInstance* instance = GetAreaInstance(m_nAreaMode))
        instance->Update(dt);
    m_nAreaMode = AREA_NONE;
}

void CMarkerFamily::PlaceParticle(S_VECTOR4& position, uint32_t value)
{
    (void)value;
    position = PlaceAreaParticle(position);
}

S_VECTOR4 CMarkerFamily::PlaceAreaParticle(const S_VECTOR4& particle)
{
    // Scales a particle's distance from the centre to the radius. In large mode a radius of 3000
    // gives 2, moving a particle from 300 to 600 away; in small mode 350 gives 0.5, moving it to
    // 150. With no mode set, the distance stays.
    const float k = m_nAreaMode == AREA_LARGE ? m_fAreaRadius / 1500.0f
                    : m_nAreaMode == AREA_SMALL ? m_fAreaRadius / 700.0f
                                                : 1.0f;
    S_VECTOR4 out = particle;
    out.x = m_vAreaCentre.x + (particle.x - m_vAreaCentre.x) * k;
    out.z = m_vAreaCentre.z + (particle.z - m_vAreaCentre.z) * k;
    IMarkerWorld& world = World();
    if (world.GetFieldGroundKind() == 3) {
        S_VECTOR4 normal;
        // On ground kind 3 the search starts 200 above the particle's own height, so the result
        // depends on that height; the terrain lookup below needs only x and z. Both ways leave the
        // particle 40 above the surface found.
        out.y = world.GetGroundHeight({out.x, particle.y + 200.0f, out.z, 1.0f}, normal) + 40.0f;
    } else {
        out.y = world.GetTerrainHeight(out.x, out.z) + 40.0f;
    }
    return out;
}
