#pragma once
// The builders of effect-command task messages: each fills a kind-3 message to the
// effect-command task (4, 5) with its command number as sub-id and its payload words in order,
// and answers false, leaving no usable message, when its arguments make no command.
#include <cstdint>

#include "Client/Base/TaskMessage.h"

// A float travels in a payload word as its 32-bit pattern, as on the 32-bit build.
TaskPayloadWord FloatToPayload(float value);
float PayloadToFloat(TaskPayloadWord word);

// Effect, mode, duration; mode 7 takes end - start - 0.5 (at least 0.01) as the duration and
// needs start < end. Start and end are seconds (the skill notices give fractions of them).
bool MakeEffectCommand33(int32_t actor, int32_t effect, int32_t mode, float duration, float start, float end,
                         S_TASK_MESSAGE& out);
// Positions are signed thousandths of a unit.
bool MakeEffectCommand37(int32_t x, int32_t y, int32_t z, int32_t effect, S_TASK_MESSAGE& out);
bool MakeEffectCommand66(int32_t x, int32_t y, int32_t z, int32_t effect, S_TASK_MESSAGE& out);
bool MakeEffectCommand32(int32_t actor, int32_t effect, int32_t target, int32_t a, int32_t b, float time,
                         S_TASK_MESSAGE& out);
bool MakeEffectCommand34(const int32_t (&words)[6], float time, S_TASK_MESSAGE& out);
// A projectile from the source actor to a point (thousandths of a unit): the point is stored in
// the effect point table for that many deliveries of the message, and p1 carries its handle.
// Effect values: head definition, body number, point set; no command without a head or a point
// set.
bool MakeEffectCommand35(int32_t source, const int32_t (&point)[3], const int32_t (&effect)[3], uint32_t deliveries,
                         float time, S_TASK_MESSAGE& out);
bool MakeEffectCommand63(int32_t actor, int32_t effect, int32_t value, S_TASK_MESSAGE& out);
bool MakeEffectCommand64(int32_t actor, int32_t effect, S_TASK_MESSAGE& out);
// Kinds 1 to 27 only.
bool MakeEffectCommand65(int32_t actor, int32_t kind, S_TASK_MESSAGE& out);
// A motion command to the actor task (4, 4): actor, motion, argument.
void MakeMotionCommand5(int32_t actor, int32_t motion, int32_t argument, S_TASK_MESSAGE& out);

// The block command 45 points at; it lives while the message is handled.
struct S_EFFECT_COMMAND45 {
    int32_t anValues[6];
    float fValue;
    int32_t nLast;
};
// Sends command 45 at once with the address of the block; returns the handler's result.
int SendEffectCommand45(const S_EFFECT_COMMAND45& values);
