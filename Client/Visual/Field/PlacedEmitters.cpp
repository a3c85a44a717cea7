/*
 * Keeps sounds and effects alive near the camera by renewal: callers place an emitter repeatedly,
 * and the update pass ends what was not renewed in time or lies out of range. A placement is
 * checked against its effect set, the camera, the time of day and the weather, then refreshes its
 * entry or adds one, pushing out the farthest when the table is full. The tables hold handles, not
 * the effects themselves, so entries leave through helpers that end effect and sound before
 * erasing. The field adapter at the end feeds octree entries into the object table under numbers
 * of its own.
 */
#include "Client/Visual/Field/PlacedEmitters.h"

#include <climits>
#include <cmath>
#include <iterator>

namespace {

// Squared, so ranges compared with it must be squared too: an offset of (3, 4, 0) gives 25, which
// is just within a range of 5. The w components are ignored.
float Distance2(const S_VECTOR4& a, const S_VECTOR4& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

S_VECTOR4 WithW1(const S_VECTOR4& v)
{
    return {v.x, v.y, v.z, 1.0f};
}

// The identity moved to the position.
S_MATRIX44 TranslationTo(const S_VECTOR4& p)
{
    S_MATRIX44 m = {};
    for (int i = 0; i < 4; ++i)
        m.m[i][i] = 1.0f;
    // The translation sits in the fourth row, the layout for row vectors multiplied from the left.
    m.m[3][0] = p.x;
    m.m[3][1] = p.y;
    m.m[3][2] = p.z;
    return m;
}

// The entry of a table with the largest stored distance; end() for an empty table.
template <class Map>
typename Map::iterator Farthest(Map& table)
{
    // The strict comparison keeps the first of equal distances, so a tie goes to the lowest key.
    // Callers search only a full table, which is why they use the result without testing for
    // end().
    auto farthest = table.end();
    for (auto it = table.begin(); it != table.end(); ++it)
        if (farthest == table.end() || it->second.fDistance2 > farthest->second.fDistance2)
            farthest = it;
    return farthest;
}

} // namespace

// Hours are floored first and the rest becomes minutes: 0.78125 is 18.75 hours after 06:00, so the
// hour is (18 + 6) % 24 = 0 and the minute 0.03125 * 1440 = 45, giving 00:45. A fraction of 1
// wraps to 06:00 again.
bool GetTimeOfDayHM(float dayFraction, int32_t& hour, int32_t& minute)
{
    // Written as a negated range test so that NaN fails as well; the outputs stay untouched then.
    if (!(dayFraction >= 0.0f && dayFraction <= 1.0f))
        return false;
    const float hours = std::floor(dayFraction * 24.0f);
    hour = (static_cast<int32_t>(hours) + 6) % 24;
    minute = static_cast<int32_t>((dayFraction - hours / 24.0f) * 1440.0f);
    return true;
}

// Resolved on each call, so a change through SetWorld takes effect with the next request.
IPlacedEmitterWorld& CPlacedEmitters::World() const
{
    return m_pWorld ? *m_pWorld : GetGamePlacedEmitterWorld();
}

bool CPlacedEmitters::IsActive(const S_EFFECT_SET_ENTRY& set)
{
    IPlacedEmitterWorld& world = World();
    S_VECTOR4 eye, target;
    if (!world.GetCamera(eye, target))
        return false;
    // The window counts only when both ends are non-zero; otherwise the set plays at any hour. The
    // time is passed as one number, 18:30 as 1830.
    if (set.nStartTime != 0 && set.nEndTime != 0) {
        int32_t hour = 0, minute = 0;
        // Before the time of day is known a set with a window does not play.
        if (!GetTimeOfDayHM(world.GetDayFraction(), hour, minute))
            return false;
        if (!IsEffectSetTimeActive(set, hour * 100 + minute))
            return false;
    }
    // A set bit silences the set in that weather: kind 3 tests mask value 8. Kinds outside 0..7
    // skip the test, which also keeps the shift in range.
    const int32_t weather = world.GetWeatherKind();
    if (weather >= 0 && weather < 8 && (set.nWeatherMask & (1u << weather)) != 0)
        return false;
    return true;
}

bool CPlacedEmitters::FindEffectSetEntry(uint32_t setId, uint32_t& distance, int32_t& continuous)
{
    const S_EFFECT_SET_ENTRY* set = World().FindEffectSet(setId);
    if (!set)
        return false;
    distance = set->nDistance;
    continuous = set->nContinuous;
    return true;
}

bool CPlacedEmitters::PlaceObjectEmitterOnce(const S_SOUND_EFFECT_POINT& point, float time, float distance2)
{
    // With the option off this reports success, so the caller does not see a refusal. Entries
    // already placed are no longer renewed and run out in the update pass.
    if (!World().IsOptionalEffectsOn())
        return true;
    return PlaceObjectEmitter(point, true, time, distance2);
}

bool CPlacedEmitters::PlaceObjectEmitterLooping(const S_SOUND_EFFECT_POINT& point, float time, float distance2)
{
    if (!World().IsOptionalEffectsOn())
        return true;
    return PlaceObjectEmitter(point, false, time, distance2);
}

// PlaceEffect doubles as the liveness test: a false result means the handle is dead and a new
// effect is needed. If creation fails the handle stays 0, and the next renewal tries again.
void CPlacedEmitters::RenewEffect(S_PLACED_EMITTER& entry, const S_MATRIX44& matrix)
{
    IPlacedEmitterWorld& world = World();
    if (entry.nEffectHandle != 0 && world.PlaceEffect(entry.nEffectHandle, matrix))
        return;
    // The effect ended or was evicted: a lasting emitter starts it again.
    entry.nEffectHandle = 0;
    if (entry.nEffectId == 0)
        return;
    entry.nEffectHandle = world.CreateEffect(entry.nEffectId);
    if (entry.nEffectHandle != 0)
        world.PlaceEffect(entry.nEffectHandle, matrix);
}

bool CPlacedEmitters::PlaceObjectEmitter(const S_SOUND_EFFECT_POINT& point, bool oneShot, float time, float distance2)
{
    IPlacedEmitterWorld& world = World();
    const S_EFFECT_SET_ENTRY* set = world.FindEffectSet(static_cast<uint32_t>(point.nEffectSetId));
    S_VECTOR4 eye, target;
    if (!set || !world.GetCamera(eye, target) || !IsActive(*set))
        return false;
    const float d = Distance2(eye, point.vPosition);

    // A known object is refreshed before the range and table limit are looked at, so a renewal is
    // not turned away by either; the update pass ends it once it is too far. The entry keeps the
    // effect, sound and maximum distance it was created with.
    const auto found = m_Objects.find(point.nObjectId);
    if (found != m_Objects.end()) {
        S_PLACED_EMITTER& entry = found->second;
        entry.vPosition = point.vPosition;
        entry.vPoint = WithW1(point.vPosition);
        entry.fDistance2 = d;
        // A one-shot request moves the entry but does not prolong it.
        if (!oneShot)
            entry.fRemaining = time;
        RenewEffect(entry, point.mWorld);
        if (entry.nSoundId != 0)
            world.PlayObjectSound(entry.nSoundId, point.nObjectId, point.vPosition, *set, time);
        return true;
    }

    // Out of range is not a refusal: nothing starts, yet the result is true.
    if (d > distance2)
        return true;
    if (m_Objects.size() >= kTableLimit) {
        const auto farthest = Farthest(m_Objects);
        // Only a strictly farther entry gives way. With the farthest at 400, a newcomer at 400 is
        // refused and one at 399 replaces it.
        if (!(farthest->second.fDistance2 > d))
            return false;
        RemoveObjectEntry(farthest, true);
    }

    if (oneShot) {
        // The effect and the sound go their own way; nothing is kept.
        if (set->nDefinition != 0) {
            const uint32_t handle = world.CreateEffect(set->nDefinition);
            if (handle != 0)
                world.PlaceEffect(handle, point.mWorld);
        }
        if (set->nSound != 0)
            world.PlaySoundOnce(set->nSound, point.vPosition);
        return true;
    }

    // The sound handle stays null in this table, because object sounds are addressed by sound id
    // and object id.
    S_PLACED_EMITTER entry = {point.vPosition, WithW1(point.vPosition), d, set->nDefinition, 0, 1, set->nSound,
                              nullptr, time, distance2};
    RenewEffect(entry, point.mWorld);
    if (entry.nSoundId != 0)
        world.PlayObjectSound(entry.nSoundId, point.nObjectId, point.vPosition, *set, time);
    m_Objects[point.nObjectId] = entry;
    return true;
}

bool CPlacedEmitters::PlaceAmbientEmitter(const S_AMBIENT_EMITTER_PLACEMENT& placement)
{
    IPlacedEmitterWorld& world = World();
    if (!world.IsOptionalEffectsOn())
        return true;
    const S_EFFECT_SET_ENTRY* set = world.FindEffectSet(placement.nDefinition);
    S_VECTOR4 eye, target;
    if (!set || !world.GetCamera(eye, target) || !IsActive(*set))
        return false;
    const float d = Distance2(target, placement.vPosition);
    // The distances are squared, so the placement's radius d is compared as d x d (against d
    // itself the emitter would reach only sqrt(d)).
    const float maximum = placement.fRadius * placement.fRadius;
    const S_MATRIX44 matrix = TranslationTo(placement.vPosition);

    // Keyed by effect set id, so two placements of the same set share one entry and the later one
    // moves it.
    auto it = m_Ambient.find(placement.nDefinition);
    if (it == m_Ambient.end()) {
        if (d > maximum)
            return true;
        if (m_Ambient.size() >= kTableLimit) {
            const auto farthest = Farthest(m_Ambient);
            if (!(farthest->second.fDistance2 > d))
                return false;
            RemoveAmbientEntry(farthest, true);
        }
        S_PLACED_EMITTER entry = {placement.vPosition, WithW1(placement.vPosition), d, set->nDefinition, 0, 1,
                                  set->nSound, nullptr, placement.fTime, maximum};
        it = m_Ambient.emplace(placement.nDefinition, entry).first;
    } else {
        S_PLACED_EMITTER& entry = it->second;
        entry.vPosition = placement.vPosition;
        entry.vPoint = WithW1(placement.vPosition);
        entry.fDistance2 = d;
        entry.fRemaining = placement.fTime;
    }

    S_PLACED_EMITTER& entry = it->second;
    RenewEffect(entry, matrix);
    // A sound still playing is only moved, since starting it anew would restart it. One that ended
    // or failed to start is tried again at each renewal.
    if (entry.nSoundId != 0) {
        if (entry.pSoundHandle && world.IsSoundPlaying(entry.pSoundHandle))
            world.MoveSound(entry.pSoundHandle, placement.vPosition);
        else
            entry.pSoundHandle = world.Play3DSound(entry.nSoundId, placement.vPosition, set->nMinDistance,
                                                   set->nMaxDistance);
    }
    return true;
}

// The entry is a reference into the map, so the erase has to come last. With fade the effect is
// released to die away, without it the effect is destroyed at once.
void CPlacedEmitters::RemoveObjectEntry(std::map<int32_t, S_PLACED_EMITTER>::iterator it, bool fade)
{
    IPlacedEmitterWorld& world = World();
    const S_PLACED_EMITTER& entry = it->second;
    if (entry.nEffectHandle != 0)
        fade ? world.ReleaseEffect(entry.nEffectHandle) : world.DestroyEffect(entry.nEffectHandle);
    if (entry.nSoundId != 0)
        world.StopObjectSound(entry.nSoundId, it->first);
    m_Objects.erase(it);
}

void CPlacedEmitters::RemoveAmbientEntry(std::map<uint32_t, S_PLACED_EMITTER>::iterator it, bool fade)
{
    IPlacedEmitterWorld& world = World();
    const S_PLACED_EMITTER& entry = it->second;
    if (entry.nEffectHandle != 0)
        fade ? world.ReleaseEffect(entry.nEffectHandle) : world.DestroyEffect(entry.nEffectHandle);
    if (entry.pSoundHandle)
        world.StopSound(entry.pSoundHandle);
    m_Ambient.erase(it);
}

void CPlacedEmitters::UpdatePlacedEmitters(float seconds)
{
    S_VECTOR4 eye, target;
    const bool hasCamera = World().GetCamera(eye, target);
    // Without a camera the entries age but keep their last distance.
    for (auto it = m_Objects.begin(); it != m_Objects.end();) {
        // Removal invalidates the iterator of the erased entry, so the successor is taken first.
        auto next = std::next(it);
        S_PLACED_EMITTER& entry = it->second;
        entry.fRemaining -= seconds;
        // Time is tested before distance, and the else keeps the removed entry from being touched
        // again. With 0.5 seconds left, a frame of 0.6 ends it unless it was renewed before.
        if (entry.fRemaining <= 0.0f) {
            RemoveObjectEntry(it, true);
        } else if (hasCamera) {
            entry.fDistance2 = Distance2(eye, entry.vPoint);
            if (entry.fDistance2 > entry.fMaxDistance2)
                RemoveObjectEntry(it, true);
        }
        it = next;
    }
    for (auto it = m_Ambient.begin(); it != m_Ambient.end();) {
        auto next = std::next(it);
        S_PLACED_EMITTER& entry = it->second;
        entry.fRemaining -= seconds;
        if (entry.fRemaining <= 0.0f) {
            RemoveAmbientEntry(it, true);
        } else if (hasCamera) {
            entry.fDistance2 = Distance2(eye, entry.vPoint);
            if (entry.fDistance2 > entry.fMaxDistance2)
                RemoveAmbientEntry(it, true);
        }
        it = next;
    }
}

// Removes without fading, taking the first entry until each table is empty, so no iterator has to
// outlive an erase.
void CPlacedEmitters::ClearPlacedEmitters()
{
    while (!m_Objects.empty())
        RemoveObjectEntry(m_Objects.begin(), false);
    while (!m_Ambient.empty())
        RemoveAmbientEntry(m_Ambient.begin(), false);
}

// Numbers are tied to the entry's address, so a given entry reaches the same emitter at each call.
// The addresses must stay stable until Clear.
S_SOUND_EFFECT_POINT CPlacedEmitterFieldEffects::PointOf(const S_FIELD_EFFECT_ENTRY& entry)
{
    auto it = m_Ids.find(&entry);
    if (it == m_Ids.end()) {
        // The entry keeps its number while the map holds it; numbers run from far above the
        // map's object ids.
        it = m_Ids.emplace(&entry, m_nNextId).first;
        // Stops at the largest value, as going past it would overflow a signed integer.
        if (m_nNextId < INT32_MAX)
            ++m_nNextId;
    }
    S_SOUND_EFFECT_POINT point;
    point.nObjectId = it->second;
    point.nEffectSetId = static_cast<int32_t>(entry.nEffectSet);
    point.nEnabled = static_cast<int32_t>(entry.nActive);
    point.vPosition = {entry.afPosition[0], entry.afPosition[1], entry.afPosition[2], 1.0f};
    point.mWorld = TranslationTo(point.vPosition);
    return point;
}

bool CPlacedEmitterFieldEffects::FindEffectSetEntry(uint32_t effectSet, uint32_t& range, int32_t& repeat)
{
    return m_Emitters.FindEffectSetEntry(effectSet, range, repeat);
}

void CPlacedEmitterFieldEffects::StartLooping(const S_FIELD_EFFECT_ENTRY& entry, float value, float range2)
{
    m_Emitters.PlaceObjectEmitterLooping(PointOf(entry), value, range2);
}

void CPlacedEmitterFieldEffects::StartOneShot(const S_FIELD_EFFECT_ENTRY& entry, float value, float range2)
{
    m_Emitters.PlaceObjectEmitterOnce(PointOf(entry), value, range2);
}

// Needed when the map's entries are freed, since a new entry at an old address would inherit its
// number. Emitters already placed stay in their table, and because numbering restarts, a new entry
// can meet one still held under the same number; ClearPlacedEmitters is what empties that table.
void CPlacedEmitterFieldEffects::Clear()
{
    m_Ids.clear();
    m_nNextId = kFirstEntryId;
}
