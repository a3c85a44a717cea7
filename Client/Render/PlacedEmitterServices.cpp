/*
 * Answers which emitters are installed and, for an enabled sound point, looks its effect set up
 * there, squares the set's distance and places either a renewed or a one-time emitter.
 */
#include "Client/Render/PlacedEmitterServices.h"

#include "Client/Base/ServiceSlot.h"

namespace {
IPlacedEmitters s_NoEmitters;
// Takes s_NoEmitters by reference, so that object must stay declared above it.
CServiceSlot<IPlacedEmitters> s_EmitterSlot(s_NoEmitters);
} // namespace

IPlacedEmitters& GetPlacedEmitters()
{
    return s_EmitterSlot.Get();
}

IPlacedEmitters* SetPlacedEmitters(IPlacedEmitters* emitters)
{
    return s_EmitterSlot.Install(emitters);
}

void UpdateSoundEffectPoint(S_SOUND_EFFECT_POINT& point)
{
    if (point.nEnabled == 0)
        return;
    IPlacedEmitters& emitters = GetPlacedEmitters();
    uint32_t distance = 0;
    int32_t continuous = 0;
    if (!emitters.FindEffectSetEntry(static_cast<uint32_t>(point.nEffectSetId), distance, continuous))
        return;
    // Each factor becomes a float before the multiplication, since the product can pass 32 bits:
    // 70000 squared is 4900000000.
    const float distance2 = static_cast<float>(distance) * static_cast<float>(distance);
    if (continuous) {
        emitters.PlaceObjectEmitterLooping(point, kLoopingEmitterTime, distance2);
    } else {
        // A one-shot set fires at most once per point, whatever the placement answered.
        emitters.PlaceObjectEmitterOnce(point, kOneShotEmitterTime, distance2);
        point.nEnabled = 0;
    }
}
