/*
 * Turns one frame of an actor's state into effects: marks spaced along a slide, and footsteps at
 * the key times of the motion. Update runs the trail first and the footsteps second, each behind
 * its own switch, and both pick their water variant from the ground kind set last. Marks need an
 * earlier StartTrail; footsteps need key times and SetFootstepsOn. Marks go straight to the
 * frame's effect host, while footsteps are sent as task messages.
 */
#include "Client/Actor/Models/ModelBehaviour.h"

#include "Client/Actor/Models/ActorModel.h"
#include "Client/Actor/Models/ModelAttachment.h"
#include "Client/Actor/Models/ModelGeometry.h"
#include "Client/Base/EffectCommandBuilders.h"
#include "Client/Base/TaskMessage.h"
#include "Client/Render/GraphicsTask.h"

#include <cmath>

namespace {
constexpr uint32_t kLinkedPartBit = 0x80000000u;

// Motions during which a footstep plays without its ground sound.
bool IsQuietMotion(int32_t id)
{
    return id == 51 || id == 52 || (id >= 66 && id <= 73);
}

// The hand slots mark a free entry with -1; the component's own mark for none is 0.
bool HasPart(int32_t part)
{
    return part != 0 && part != -1;
}
} // namespace

void CModelBehaviour::SetKeyTimes(const float* times, int32_t count)
{
    // Every slot is rewritten, so a shorter list leaves no key of the motion before it. A count of
    // 20 is cut to 16, and null times clear all slots.
    const int32_t n = count < 0 ? 0 : (count > kKeyTimes ? kKeyTimes : count);
    for (int32_t i = 0; i < kKeyTimes; ++i)
        m_afKeyTimes[i] = (times && i < n) ? times[i] : 0.0f;
}

void CModelBehaviour::StartTrail(float duration)
{
    m_nTrailActive = 1;
    m_nTrailCode = kTrailCode;
    m_nTrailCodeOnWater = kTrailCodeOnWater;
    // A timer at or below 0 makes the next UpdateTrail take the current position as its starting
    // point, so a restart forgets the distance covered so far.
    m_fStepTimer = -1.0f;
    m_fTrailRemaining = duration;
}

void CModelBehaviour::Update(const S_BEHAVIOUR_FRAME& frame, float dt)
{
    if (m_nTrailActive && m_nTrailCode)
        UpdateTrail(frame, dt);
    if (m_nFootstepsOn)
        UpdateFootsteps(frame);
}

void CModelBehaviour::UpdateTrail(const S_BEHAVIOUR_FRAME& frame, float dt)
{
    m_fTrailRemaining -= dt;
    if (m_fTrailRemaining <= 0.0f) {
        m_nTrailActive = 0;
        m_nTrailCode = 0;
        m_fStepTimer = 0.0f;
        return;
    }
    if (m_fStepTimer <= 0.0f) {
        m_vTrailPoint = frame.vPosition;
        m_fStepTimer = 1.0f;
        return;
    }
    // The slide has one second to cover the spacing. At 80 units per second the timer runs out
    // first and no mark is made.
    m_fStepTimer -= dt;
    if (m_fStepTimer <= 0.0f) {
        // Too slow: no mark, the slide is measured again from here.
        m_vTrailPoint = frame.vPosition;
        m_fStepTimer = 1.0f;
        return;
    }
    const float dx = frame.vPosition.x - m_vTrailPoint.x;
    const float dy = frame.vPosition.y - m_vTrailPoint.y;
    const float dz = frame.vPosition.z - m_vTrailPoint.z;
    const float dist = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (dist <= kMarkSpacing)
        return;
    // With 250 units covered, scale is 0.4 and marks is 2: the trail point moves 100 units a pass
    // and stops at 200, so the last 50 count toward the next mark.
    const float scale = kMarkSpacing / dist;
    const int32_t marks = static_cast<int32_t>(dist / kMarkSpacing);
    const int32_t code = m_nOnWater ? m_nTrailCodeOnWater : m_nTrailCode;
    const int32_t category = frame.nOwnPlayer ? 2 : 3;
    for (int32_t i = 0; i < marks; ++i) {
        m_vTrailPoint.x += dx * scale;
        m_vTrailPoint.y += dy * scale;
        m_vTrailPoint.z += dz * scale;
        S_MATRIX44 mark;
        LookAtMatrix(mark, frame.vPosition, m_vTrailPoint);
        // Only the mark takes the water's height. The trail point stays on the path, because the
        // next distance is measured from it.
        if (m_nOnWater)
            mark.m[3][1] = frame.fWaterLevel;
        if (frame.pEffects)
            frame.pEffects->PlaceEffect(code, category, mark);
    }
    m_fStepTimer = 1.0f;
}

void CModelBehaviour::UpdateFootsteps(const S_BEHAVIOUR_FRAME& frame)
{
    const S_HAND_SLOTS* entries = frame.pEntries;
    // The first entry decides for both: without its part there is no footstep, even at a key of
    // the second entry.
    if (!frame.nPlayingA || !entries || !HasPart(entries->anBones[0]))
        return;
    const bool quiet = IsQuietMotion(frame.nMotionId);
    float previous = frame.fPreviousTime;
    float current = frame.fCurrentTime;
    // CMotionPlayer::WrapTime leaves such a negative start. With a length of 2.0, a step from -0.1
    // to 0.1 becomes 1.9 to 2.1, and a key at 1.95 is still found.
    if (previous < 0.0f) {
        // The motion wrapped during this step.
        previous += frame.fMotionLength;
        current += frame.fMotionLength;
    }
    int32_t key = -1;
    for (int32_t i = 0; i < kKeyTimes && key < 0; ++i) {
        const float t = m_afKeyTimes[i];
        // Open at the start and closed at the end, so a key on the border of two steps counts
        // once. Even slots belong to entry 0, odd ones to entry 1.
        if (t != 0.0f && previous < t && t <= current && HasPart(entries->anBones[i % 2]))
            key = i;
    }
    if (key < 0)
        return;
    const int32_t entry = key % 2;
    const S_MATRIX44* part = frame.pParts ? frame.pParts->FindPartMatrix(entries->anBones[entry]) : nullptr;
    if (!part)
        return;
    m_vStepPosition = {part->m[3][0], frame.vPosition.y, part->m[3][2], 1.0f};
    const int32_t firstCode = entries->anThirdWords[entry];
    const int32_t secondCode = entries->anSecondWords[entry];
    if (firstCode != 0 || secondCode != 0) {
        // The orientation travels by address as well, so what it points to must also live until
        // the command is handled.
        S_TASK_MESSAGE step(kTaskEffectCommands, TASK_KIND_DATA, 36, reinterpret_cast<TaskPayloadWord>(&m_vStepPosition),
                            reinterpret_cast<TaskPayloadWord>(frame.pOrientation), firstCode,
                            (m_nOnWater || quiet) ? 0 : secondCode, frame.nActorId);
        SendTaskMessage(step);
    }
    if (m_nOnWater) {
        S_TASK_MESSAGE splash(kTaskEffectCommands, TASK_KIND_DATA, 37, kWaterStepEffect,
                              FloatToPayload(m_vStepPosition.x), FloatToPayload(frame.fWaterLevel),
                              FloatToPayload(m_vStepPosition.z));
        SendTaskMessage(splash);
    }
}

const S_MATRIX44* GetPartMatrix(const CModelAttachment& parts, int32_t index)
{
    // Index 0x80000005 asks the linked parent for node 5. A -1 has bit 31 set too and would ask it
    // for node 0x7FFFFFFF.
    const uint32_t bits = static_cast<uint32_t>(index);
    if (bits & kLinkedPartBit) {
        const CModelAttachment* linked = parts.GetParentLink();
        return linked ? linked->FindNodeMatrix(static_cast<int32_t>(bits & ~kLinkedPartBit)) : nullptr;
    }
    return parts.FindNodeMatrix(index);
}
