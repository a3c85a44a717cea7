/*
 * Packs effect arguments into task messages. The builders that can refuse check their arguments
 * before they write to out, so a refused call leaves the caller's message as it was. Commands 37
 * and 66 share one position helper, and 34 and 35 share one six-word helper. Floats cross the
 * integer payload as bit patterns. Command 35 also stores its point in the launch point table, and
 * command 45 is sent directly instead of being handed back.
 */
#include "Client/Base/EffectCommandBuilders.h"

#include "Client/Base/LaunchPointTable.h"

#include <cstring>

namespace {

S_TASK_MESSAGE EffectMessage(int32_t subId)
{
    return S_TASK_MESSAGE(kTaskEffectCommands, TASK_KIND_DATA, subId);
}

bool MakePositionCommand(int32_t subId, int32_t x, int32_t y, int32_t z, int32_t effect, S_TASK_MESSAGE& out)
{
    if (effect == 0)
        return false;
    // Signed thousandths: a position west or below the origin stays negative.
    out = EffectMessage(subId);
    out.anParam[0] = effect;
    // An x of -1500 becomes about -1.5, then its bit pattern. Converting the value to an integer
    // instead would lose the fraction.
    out.anParam[1] = FloatToPayload(static_cast<float>(x) * 0.001f);
    out.anParam[2] = FloatToPayload(static_cast<float>(y) * 0.001f);
    out.anParam[3] = FloatToPayload(static_cast<float>(z) * 0.001f);
    return true;
}

bool MakeSixWordCommand(int32_t subId, const int32_t (&w)[6], float time, S_TASK_MESSAGE& out)
{
    // The third and fifth words are mandatory; MakeEffectCommand35 places its head and point set
    // there.
    if (w[2] == 0 || w[4] == 0)
        return false;
    out = EffectMessage(subId);
    for (int i = 0; i < 6; ++i)
        out.anParam[i] = w[i];
    out.anParam[6] = FloatToPayload(time);
    return true;
}

} // namespace

TaskPayloadWord FloatToPayload(float value)
{
    uint32_t bits = 0;
    // Copies the bits without converting the value: 1.0f becomes 0x3F800000.
    std::memcpy(&bits, &value, sizeof bits);
    return static_cast<TaskPayloadWord>(bits);
}

float PayloadToFloat(TaskPayloadWord word)
{
    // Keeps the low 32 bits, which hold the whole pattern even if the payload word is wider.
    const uint32_t bits = static_cast<uint32_t>(word);
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

bool MakeEffectCommand33(int32_t actor, int32_t effect, int32_t mode, float duration, float start, float end,
                         S_TASK_MESSAGE& out)
{
    if (effect == 0 || mode == 0)
        return false;
    if (mode == 7) {
        // Written as a negation so that a NaN in either time is refused as well.
        if (!(start < end))
            return false;
        // Start 2.0 and end 5.0 give 2.5; start 2.0 and end 2.3 would give -0.2 and are raised to
        // 0.01. The duration passed in is ignored in this mode.
        duration = end - start - 0.5f;
        if (duration < 0.01f)
            duration = 0.01f;
    }
    out = EffectMessage(33);
    out.anParam[0] = actor;
    out.anParam[1] = effect;
    out.anParam[2] = mode;
    out.anParam[3] = FloatToPayload(duration);
    return true;
}

bool MakeEffectCommand37(int32_t x, int32_t y, int32_t z, int32_t effect, S_TASK_MESSAGE& out)
{
    return MakePositionCommand(37, x, y, z, effect, out);
}

bool MakeEffectCommand66(int32_t x, int32_t y, int32_t z, int32_t effect, S_TASK_MESSAGE& out)
{
    return MakePositionCommand(66, x, y, z, effect, out);
}

bool MakeEffectCommand32(int32_t actor, int32_t effect, int32_t target, int32_t a, int32_t b, float time,
                         S_TASK_MESSAGE& out)
{
    // A nonzero a requires a nonzero b; with a at 0, any b is accepted.
    if (target == 0 || (a != 0 && b == 0))
        return false;
    out = EffectMessage(32);
    out.anParam[0] = actor;
    out.anParam[1] = effect;
    out.anParam[2] = target;
    out.anParam[3] = a;
    out.anParam[4] = b;
    out.anParam[5] = FloatToPayload(time);
    return true;
}

bool MakeEffectCommand34(const int32_t (&words)[6], float time, S_TASK_MESSAGE& out)
{
    return MakeSixWordCommand(34, words, time, out);
}

bool MakeEffectCommand35(int32_t source, const int32_t (&point)[3], const int32_t (&effect)[3], uint32_t deliveries,
                         float time, S_TASK_MESSAGE& out)
{
    // Checked before Store so that a refused command leaves no point in the table. These are the
    // same two values that MakeSixWordCommand tests, so it can't refuse afterwards.
    if (effect[0] == 0 || effect[2] == 0)
        return false;
    const uint32_t handle = GetLaunchPointTable().Store(point[0], point[1], point[2], deliveries);
    const int32_t words[6] = {source, static_cast<int32_t>(handle), effect[0], effect[1], effect[2], 0};
    return MakeSixWordCommand(35, words, time, out);
}

bool MakeEffectCommand63(int32_t actor, int32_t effect, int32_t value, S_TASK_MESSAGE& out)
{
    if (effect == 0)
        return false;
    out = EffectMessage(63);
    // The effect comes before the actor here, the reverse of commands 32 and 33.
    out.anParam[0] = effect;
    out.anParam[1] = actor;
    out.anParam[2] = value;
    return true;
}

bool MakeEffectCommand64(int32_t actor, int32_t effect, S_TASK_MESSAGE& out)
{
    if (effect == 0)
        return false;
    out = EffectMessage(64);
    out.anParam[0] = effect;
    out.anParam[1] = actor;
    return true;
}

bool MakeEffectCommand65(int32_t actor, int32_t kind, S_TASK_MESSAGE& out)
{
    if (kind < 1 || kind > 27)
        return false;
    out = EffectMessage(65);
    out.anParam[0] = kind;
    out.anParam[1] = actor;
    return true;
}

void MakeMotionCommand5(int32_t actor, int32_t motion, int32_t argument, S_TASK_MESSAGE& out)
{
    out = S_TASK_MESSAGE(kTaskActors, TASK_KIND_DATA, 5, actor, motion, argument);
}

int SendEffectCommand45(const S_EFFECT_COMMAND45& values)
{
    S_TASK_MESSAGE msg = EffectMessage(45);
    msg.anParam[0] = reinterpret_cast<TaskPayloadWord>(&values);
    // The message holds only the address of the caller's block, so it must be sent, not posted: a
    // queued copy could outlive the block.
    return SendTaskMessage(msg);
}
