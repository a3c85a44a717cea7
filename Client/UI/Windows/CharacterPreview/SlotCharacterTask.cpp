/*
 * Runs one slot's character as a small state machine. A move message stores the target position
 * and starts a fade-out; UpdateState watches the opacity every frame and sends the next state when
 * a fade has ended. Each state message comes back through HandleMessage to RunStep, which starts
 * that state's effect on the actor. RunStep reads m_nState and not the message, so the state must
 * be set before the message is handled.
 */
#include "Client/UI/Windows/CharacterPreview/SlotCharacterTask.h"

#include "Client/Base/GameClock.h"
#include "Client/UI/Windows/CharacterPreview/CharacterPreviewSource.h"
#include "Client/UI/Windows/CharacterPreview/ScenePlacement.h"

namespace {

constexpr int32_t kIdleMotion = 320;
constexpr int32_t kWalkMotion = 59;

} // namespace

CSlotCharacterTask::CSlotCharacterTask(int32_t slot)
    : CPreviewActorTask(kTaskClassCharacterPreview, kFirstTaskId + slot), m_nSlot(slot)
{
}

S_TASK_ADDRESS CSlotCharacterTask::AddressOf(int32_t slot)
{
    return S_TASK_ADDRESS{kTaskClassCharacterPreview, kFirstTaskId + slot};
}

uint32_t CSlotCharacterTask::GetActorId() const
{
    // A slot outside 0 to 2 gives 0, which the base class treats as having no actor.
    return (m_nSlot >= 0 && m_nSlot <= 2) ? kFirstActorId + static_cast<uint32_t>(m_nSlot) : 0;
}

int32_t CSlotCharacterTask::GetIdleMotion()
{
    return kIdleMotion + GetCharacterPreviewSource().RandomInt(1);
}

int CSlotCharacterTask::HandleMessage(const S_TASK_MESSAGE& msg)
{
    ICharacterPreviewSource& source = GetCharacterPreviewSource();
    switch (msg.nKind) {
    case TASK_KIND_NONE:
        // The base class resets the state to 0, which lets the first move place the actor without
        // a fade.
        CPreviewActorTask::HandleMessage(msg);
        source.SetUpSlotPreview(m_nSlot);
        return 1;
    case TASK_KIND_DESTROY:
        if (GetActorId() != 0)
            source.RemovePreviewActor(GetActorId());
        return 1;
    case TASK_KIND_STATE:
        RunStep();
        return 1;
    case TASK_KIND_DATA:
        // Other data messages go to the base class, which plays the idle motion on sub-id 0 and
        // restarts its timer.
        if (msg.nSubId == SLOT_OP_MOVE)
            Move(static_cast<int32_t>(msg.anParam[0]), msg.anParam[1] != 0);
        else if (msg.nSubId != SLOT_OP_DELETING)
            CPreviewActorTask::HandleMessage(msg);
        return 1;
    default:
        return 1;
    }
}

void CSlotCharacterTask::Move(int32_t position, bool immediate)
{
    // kNoPosition (4) is refused as a target, and a repeated position starts no second fade.
    if (position < 0 || position > 3 || position == m_nPosition)
        return;
    // Stored before any fade: a move that arrives during a fade-out posts nothing more, and the
    // coming fade-in reads the newest position.
    m_nPosition = position;
    if (immediate) {
        SendState(SLOT_STATE_FADING_IN);
        return;
    }
    // The first placement has nothing to fade out, so the actor is put down directly and counts as
    // standing.
    if (m_nState == 0) {
        GetCharacterPreviewSource().PlaceActor(GetActorId(), GetSelectPlace(m_nPosition));
        m_nPrevState = m_nState;
        m_nState = SLOT_STATE_STANDING;
    } else if (m_nState == SLOT_STATE_STANDING) {
        PostTaskMessage(S_TASK_MESSAGE(GetAddress(), TASK_KIND_STATE, SLOT_STATE_FADING_OUT));
    }
}

void CSlotCharacterTask::SendState(int16_t state)
{
    S_TASK_MESSAGE msg(GetAddress(), TASK_KIND_STATE, state);
    SendTaskMessage(msg);
}

void CSlotCharacterTask::RunStep()
{
    ICharacterPreviewSource& source = GetCharacterPreviewSource();
    switch (m_nState) {
    case SLOT_STATE_FADING_OUT:
        source.SetTargetOpacity(GetActorId(), 0.0f);
        break;
    case SLOT_STATE_FADING_IN:
        source.PlaceAndFadeIn(GetActorId(), GetSelectPlace(m_nPosition));
        break;
    case SLOT_STATE_WALKING:
        // A pending idle motion would otherwise break into the walk.
        CancelIdleTimer();
        source.PlayMotion(GetActorId(), kWalkMotion, 8, 0, 1);
        break;
    default:
        break;
    }
}

void CSlotCharacterTask::UpdateState()
{
    ICharacterPreviewSource& source = GetCharacterPreviewSource();
    const float seconds = g_afFrameDelta[0];
    source.UpdateMotionControllers(seconds);
    const uint32_t actor = GetActorId();
    switch (m_nState) {
    case SLOT_STATE_FADING_OUT:
        // The place changes only once the actor is fully transparent, so the jump is not seen.
        if (source.GetOpacity(actor) <= 0.0f)
            SendState(SLOT_STATE_FADING_IN);
        break;
    case SLOT_STATE_FADING_IN:
        if (source.GetOpacity(actor) >= 1.0f)
            SendState(SLOT_STATE_STANDING);
        break;
    case SLOT_STATE_WALKING:
        // Scaled by the frame time to keep the speed independent of the frame rate: a frame of
        // 0.05 moves the actor 10 units.
        source.MoveTowardCamera(actor, kWalkSpeed * seconds);
        break;
    default:
        break;
    }
}
