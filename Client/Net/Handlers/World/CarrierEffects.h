#pragma once
// What the seated objects' replies and notices send beyond the state: the effect commands of
// their phases, sent at once, and the timed set-off of a kind-13 object.
#include <cstdint>

class CActorKind13_15;

constexpr int32_t kCarrierEffectPhase2 = 56;
constexpr int32_t kCarrierEffectPhase4 = 53;
constexpr int32_t kCarrierEffectHit = 54;

// Effect command (sub-id, object id), the other payload words 0.
void SendCarrierEffect(int32_t subId, int32_t objectId);
// The object's phase 2 with the value, and its effect.
void EnterCarrierPhase2(CActorKind13_15& object, int32_t value);
// Phase 4 with the value; with kind14Effect, effect 53 for an object of kind 14.
void EnterCarrierPhase4(CActorKind13_15& object, int32_t value, bool kind14Effect);
// A kind-13 object sets off to the point (thousandths, divided toward zero into whole units) and
// arrives after t milliseconds; other kinds do nothing.
void ScheduleCarrierSetOff(const CActorKind13_15& object, int32_t x, int32_t y, int32_t z, int32_t t);
