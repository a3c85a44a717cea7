// The character and object-actor forms of the action controller.
#include "Client/Actor/MobileActor/ActionController.h"

#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/ActorIds.h"
#include "Client/Actor/Models/ActorModel.h"

int32_t CCharacterActionController::Play(int32_t group, int32_t id, int32_t mode, int32_t flags)
{
    // While the revive fade runs, a request for any group but 49 returns 1 without being queued,
    // so the caller cannot tell it from an accepted one.
    const CCharacter* character = GetCharacterOwner();
    if (!character)
        return 0;
    if (m_nState & kReviving) {
        // The death motion ends the fade; anything else waits for it to finish.
        if (group != 49)
            return 1;
        EndFade();
        return PlayCore(group, id, mode, flags);
    }
    // Bits 8 and 9 of the state word must read exactly 1 for this refusal; a further group 49
    // request is turned away by it too.
    if ((character->m_nStateWord & 0x300u) == 0x100u && GetGroup(3) == 49)
        return 0;
    // A new request ends the idle variants. Both flags go together, so kVariantPlaying does not
    // outlive kIdleVariants.
    if (m_nState & kIdleVariants)
        m_nState &= ~(kIdleVariants | kVariantPlaying);
    return PlayCore(group, id, mode, flags);
}

int32_t CCharacterActionController::PlayMove(int32_t group)
{
    // The variants fold into their base group first, because the carrier step below tests only
    // base groups: 61 becomes 59 and then 55 while riding, 58 becomes 56 and then 54.
    switch (group) {
    case 57:
    case 58: group = 56; break;
    case 60:
    case 61: group = 59; break;
    case 67:
    case 68: group = 66; break;
    case 70:
    case 71: group = 69; break;
    default: break;
    }
    if (IsRidingCarrier()) {
        if (group == 59)
            group = 55;
        else if (group == 56)
            group = 54;
    }
    return Play(group, 8, 2, 0);
}

void CCharacterActionController::PlayIdle()
{
    const int32_t ref = ReferenceNode();
    const int32_t group = ref != kNoNode ? GetGroup(0) : 0;
    const int32_t id = ref != kNoNode ? GetId(0) : 0;
    const int32_t mode = ref != kNoNode ? GetMode(0) : 2;
    if (ref == kNoNode || group == 0 || id == 0 || mode == 2) {
        Rest(2, 0);
        return;
    }
    // Id 8 is what PlayMove requests, so a move gives way to the rest of its own mode.
    if (id == 8) {
        Rest(mode, 0);
        return;
    }
    if ((m_nState & kBehindOneShot) && GetId(3) == 8)
        Rest(mode, 0);
}

void CCharacterActionController::ResolveDefaults(int32_t& group, int32_t& id, int32_t& mode) const
{
    CActionController::ResolveDefaults(group, id, mode);
    const CCharacter* character = GetCharacterOwner();
    if (!character)
        return;
    // Only values the base class left at 0, 0 and 2 are filled in. A state word of 0x1B05 gives
    // group 5 from the low byte, id 6 from bits 10 to 12, and mode 1 because bits 8 and 9 are both
    // set.
    const uint32_t w = character->m_nStateWord;
    if (group == 0)
        group = static_cast<int32_t>(w & 0xFFu);
    if (id == 0)
        id = static_cast<int32_t>((w >> 10) & 7u);
    if (mode == 2)
        mode = (w & 0x300u) == 0x300u ? 1 : 0;
}

void CCharacterActionController::UpdateStance()
{
    const CCharacter* character = GetCharacterOwner();
    if (!character || m_nHead == kNoNode)
        return;
    const int32_t posture = character->GetPosture();
    const int32_t resting = posture == 3 ? 1 : 0;
    // The posture change is requested only when the queue holds a single entry. With more queued
    // it is just marked stale, and since Update calls this again, the request goes out once the
    // queue has shrunk.
    if (resting == GetMode(0) || posture == 1)
        m_nState &= ~kStanceStale;
    else if (m_nHead == m_nTail)
        Play(0, 0, resting, 0);
    else
        m_nState |= kStanceStale;
    // Group 42 turns into 44 on a carrier, and 44 goes back to a rest once the character has left
    // it.
    const bool riding = IsRidingCarrier();
    if (riding && GetGroup(3) == 42)
        Play(44, 6, 2, 1);
    else if (!riding && GetGroup(3) == 44)
        Rest(2, 0);
}

void CCharacterActionController::Update(float dt)
{
    if (m_nState & kReviving) {
        UpdateFade(dt);
    } else {
        if (m_nState & kIdleVariants)
            UpdateIdleVariants(dt);
        UpdateStance();
    }
    CActorModel* model = GetModel();
    if (m_nHead != kNoNode && model && GetCharacterOwner()) {
        const int32_t* info = model->m_anMotionInfo;
        // The head is handed to the model again when its motion info has no group, no id or a mode
        // above 1; the head's pool index goes along with the motion.
        if (info[0] == 0 || info[1] == 0 || info[2] > 1)
            model->PlayActionMotion(GetGroup(1), GetId(1), GetMode(1), m_nHead);
    }
    RetryPending();
}

int32_t CObjectActionController::GetObjectState() const
{
    // The -1 for a missing owner or another actor kind makes PlayIdle do nothing.
    const CActorKind13_15* object = m_pOwner ? AsActorKind13_15(m_pOwner) : nullptr;
    return object ? object->m_nObjectState : -1;
}

int32_t CObjectActionController::PlayMove(int32_t group)
{
    if (group == 64 || group == 65) {
        const int32_t state = GetObjectState();
        if (state == 2)
            return 1;
        Play(group, 8, state == 3 ? 1 : 0, 0);
    }
    return Play(group, 8, 2, 0);
}

void CObjectActionController::PlayIdle()
{
    if (GetObjectState() < 0)
        return;
    const int32_t ref = ReferenceNode();
    const int32_t group = ref != kNoNode ? GetGroup(0) : 0;
    const int32_t id = ref != kNoNode ? GetId(0) : 0;
    const CActorModel* model = GetModel();
    // Without a model this stays -1, so neither turning branch below is taken and groups 64 and 65
    // queue nothing.
    const int32_t playing = model ? model->m_anMotionInfo[2] : -1;
    if ((group == 64 || group == 65) && playing == 0) {
        Play(42, 6, 1, 0);
        return;
    }
    if ((group == 64 || group == 65) && playing == 1) {
        Play(24, 9, 1, 0);
        return;
    }
    // An empty queue also gets here as group 0 and id 0, so it starts the same idle.
    if (group == 354 || group == 69 || group == 66 || (group == 0 && id == 0))
        Play(42, 6, 1, 0);
}

void CObjectActionController::ResolveDefaults(int32_t& group, int32_t& id, int32_t& mode) const
{
    CActionController::ResolveDefaults(group, id, mode);
    if (mode != 2)
        return;
    // Groups 64 and 65 take mode 1 only in object state 3; other groups get mode 1 whatever the
    // state.
    if (group == 64 || group == 65)
        mode = GetObjectState() == 3 ? 1 : 0;
    else
        mode = 1;
}
