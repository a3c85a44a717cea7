/*
 * Connects the skill-slot and target action controllers with the game state, in both directions.
 * The controllers pull what they need through the two source classes, which look up the own
 * player, target, skill book and category-37 state on each call. In the other direction, the
 * player controller and the skill use handling reach the slot controller through
 * PerformSkillAction and CGameSkillUseServices. There may be no own player or no slot controller
 * at a given moment, so both are looked up anew and tested for null. Install and remove set and
 * clear all the links together.
 */
#include "Client/App/Sources/GameSkillSlotSource.h"

#include "Client/App/Services/GameSkillSlotNeighbours.h"
#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/ActorIds.h"
#include "Client/Actor/PlayerController/PlayerController.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/GameState/HudNotice.h"
#include "Client/Net/Handlers/TargetsSkills/SkillUseServices.h"
#include "Client/Net/Messages/Category150.h"
#include "Client/UI/UIManagerLinks.h"
#include "Client/UI/Windows/SkillSlots/SkillSlotController.h"

namespace {

// The cast gives null both when there is no player and when the actor is not a CLocalPlayer, so
// callers need only one null test.
CLocalPlayer* OwnPlayer()
{
    return dynamic_cast<CLocalPlayer*>(g_GameStateTask.GetPlayer());
}

int32_t IdOfHandle(int16_t handle)
{
    // Handles index the actor index table (1 to 4000); others name nobody.
    const uint16_t index = static_cast<uint16_t>(handle);
    // Seen as unsigned, a negative handle lands far above the table: -1 becomes 65535 and is
    // refused, while 4000 is still looked up.
    if (index == 0 || index > 4000)
        return 0;
    // An index without an actor gives 0 as well, so 0 stands for nobody in both cases.
    const CActor* actor = g_GameStateTask.FindActorByIndex(index);
    return actor != nullptr ? actor->GetId() : 0;
}

// The player controller's walk into range ended next to the target: the slot controller sends
// the use it was waiting for.
void PerformSkillAction(int32_t /*actionId*/, int32_t /*level*/, int32_t targetId)
{
    // If there is no slot controller when the walk ends, the arrival is simply dropped. The action
    // id and level are not needed, since the slot controller is given only the target.
    if (CSkillSlotController* slots = FindSkillSlotController())
        slots->OnApproachReached(targetId);
}

// Holds no pointer to the slot controller but finds it on each call, so the object can stay
// registered while the controller comes and goes.
class CGameSkillUseServices : public ISkillUseServices {
public:
    void RefreshCodeBindings() override
    {
        if (CSkillSlotController* slots = FindSkillSlotController())
            slots->RefreshCodeBindings();
    }
};

CCategory37State& Category37()
{
    return g_GameStateTask.GetFeatureStates().m_Category37;
}

// These four are registered by address, so they must live as long as the links that
// InstallGameSkillWindows sets.
CGameSkillSlotSource s_SlotSource;
CGameTargetActionSource s_ActionSource;
CGameSkillUseServices s_UseServices;
CGameSkillSlotNeighbours s_Neighbours;

} // namespace

bool CGameSkillSlotSource::GetOwnActor(S_SKILL_SLOT_ACTOR& out)
{
    const CLocalPlayer* player = OwnPlayer();
    if (player == nullptr)
        return false;
    // The reset comes after the player test: with no player the caller's record keeps its old
    // content, and only the result tells.
    out = S_SKILL_SLOT_ACTOR();
    out.nId = player->GetId();
    out.nStateWord = player->m_nStateWord;
    // The lock value is a float, and anything other than exactly zero counts as locked, so 0.5
    // gives 1.
    out.bControllerLocked = GetUIManagerLinks().GetPlayerLockValue() != 0.0f ? 1 : 0;
    out.bCondition25000 = player->HasConditionIn25000s() ? 1 : 0;
    out.bCondition20000 = player->HasConditionIn20000s() ? 1 : 0;
    out.fRecast = player->m_fSkillDelay;
    out.fCastTime = player->m_fCastTime;
    out.fCastRemaining = player->m_fCastCountdown;
    return true;
}

int32_t CGameSkillSlotSource::GetSetIndex()
{
    const CLocalPlayer* player = OwnPlayer();
    // Page 0 is also the answer without a player, so it does not prove that one exists.
    return player != nullptr ? player->m_nSlotPage : 0;
}

uint32_t CGameSkillSlotSource::GetSetSkillId(int32_t position)
{
    const CLocalPlayer* player = OwnPlayer();
    return player != nullptr ? static_cast<uint32_t>(player->GetSlotSkillId(position)) : 0;
}

uint8_t CGameSkillSlotSource::GetSetSkillLevel(int32_t position)
{
    const CLocalPlayer* player = OwnPlayer();
    return player != nullptr ? player->GetSlotSkillLevel(position) : 0;
}

void CGameSkillSlotSource::GetOwnKinds(int32_t& f, int32_t& g)
{
    // The player's class is its first kind; no second kind is kept for the own player.
    const CLocalPlayer* player = OwnPlayer();
    f = player != nullptr ? player->GetClassCode() : 0;
    g = 0;
}

int32_t CGameSkillSlotSource::GetPointBalance()
{
    const CLocalPlayer* player = OwnPlayer();
    return player != nullptr ? player->m_nPointBalance : 0;
}

int32_t CGameSkillSlotSource::GetCurrentTarget()
{
    return g_GameStateTask.m_CurrentTarget.nId;
}

bool CGameSkillSlotSource::IsHostile(int32_t actorId)
{
    return g_GameStateTask.IsActorHostile(static_cast<uint32_t>(actorId));
}

void CGameSkillSlotSource::SelectTarget(int32_t actorId)
{
    g_GameStateTask.m_TargetSelector.SelectById(actorId);
}

void CGameSkillSlotSource::SetPendingTargetAction(int32_t targetKind, float range)
{
    g_GameStateTask.m_TargetSelector.SetPendingAction(targetKind, range);
}

int32_t CGameSkillSlotSource::GetPlayerState()
{
    return g_PlayerController.GetState();
}

void CGameSkillSlotSource::EndPlayerUseState()
{
    g_PlayerController.CancelState();
}

CSkillBook* CGameSkillSlotSource::GetSkillBook()
{
    // This is the live book and not a copy, so changes made through the pointer are seen by
    // everyone who reads it.
    return &g_GameStateTask.GetSkillBook();
}

bool CGameSkillSlotSource::IsSkillBookReady()
{
    // GetSkillBook gives a pointer even before the slots have arrived, so readiness has to be
    // asked here and not judged by a null pointer.
    return g_GameStateTask.GetSkillBook().IsSlotsReceived() != 0;
}

uint32_t CGameSkillSlotSource::GetBookCounter()
{
    return g_GameStateTask.GetSkillBook().GetServerValue();
}

bool CGameSkillSlotSource::ReadNotice(TaskPayloadWord parameter, S_SKILL_SLOT_NOTICE& out)
{
    // The payload word carries the record's address, so the record must still exist during this
    // call. The values are copied out, and the caller need not keep the record afterwards.
    const auto* notice = reinterpret_cast<const S_NTF_150_74*>(parameter);
    if (notice == nullptr)
        return false;
    // The record's 16-bit words: two actor handles, the value, the count, then ten entries.
    out.nFirstActor = IdOfHandle(notice->values[0]);
    // Handles are turned into ids at the moment of reading; an actor not in the index table by
    // then is reported as 0.
    out.nSecondActor = IdOfHandle(notice->values[1]);
    out.nValue = notice->values[2];
    // Going through uint16_t keeps the count from turning negative: the bits 0xFFFF read as 65535,
    // not -1. It is passed on as received, while anEntries is filled with ten words whatever the
    // count says.
    out.nCount = static_cast<uint16_t>(notice->values[3]);
    // Fourteen words in all make 4 + 9 = 13 the last index the loop reads, which is the array's
    // last element. A record of another length stops the build here.
    static_assert(sizeof(notice->values) / sizeof(notice->values[0]) == 4 + 10, "ten entries follow the count");
    for (int i = 0; i < 10; ++i)
        out.anEntries[i] = notice->values[4 + i];
    return true;
}

void CGameSkillSlotSource::SendNotice(int32_t type, const int32_t* words)
{
    SendNoticeMessage(type, words, true);
}

// ---------------------------------------------------------------- target action

bool CGameTargetActionSource::GetTargetKindKey(int32_t& key)
{
    const CActorKind12* actor = AsActorKind12(g_GameStateTask.FindActor(static_cast<uint32_t>(g_GameStateTask.m_CurrentTarget.nId)));
    // A current target that is not a kind-12 actor ends here too, with key left unwritten.
    if (actor == nullptr)
        return false;
    key = actor->m_nKind12Byte;
    return true;
}

const CSkillBook* CGameTargetActionSource::GetSkillBook()
{
    return &g_GameStateTask.GetSkillBook();
}

bool CGameTargetActionSource::GetKindByte(int32_t index, uint8_t& value)
{
    const CLocalPlayer* player = OwnPlayer();
    // The player has seven such bytes, so index 6 is the last one accepted.
    if (player == nullptr || index < 0 || index > 6)
        return false;
    value = player->m_anBytes7[index];
    return true;
}

// The action's value goes where the start request's first value and the timer id are kept: the
// reply and the notices overwrite both.
void CGameTargetActionSource::SetActionValue(int32_t value)
{
    Category37().m_nFirstRequestValue = value;
    // GetRunningWord reads this field, so after SetActionValue(5) it answers 5 until a reply or
    // notice writes another value.
    Category37().m_nTimerId = value;
}

int32_t CGameTargetActionSource::GetActionState()
{
    return Category37().m_nLastValue;
}

int32_t CGameTargetActionSource::GetRunningWord()
{
    return Category37().m_nTimerId;
}

int32_t CGameTargetActionSource::GetProgressTotal()
{
    return static_cast<int32_t>(Category37().m_nDuration);
}

float CGameTargetActionSource::GetProgress()
{
    return Category37().m_fRemaining;
}

int32_t CGameTargetActionSource::GetProgressCount()
{
    return Category37().m_nThirdValue;
}

int32_t CGameTargetActionSource::CountItem(int32_t itemId)
{
    return g_GameStateTask.GetInventory().CountItem(itemId);
}

void InstallGameSkillWindows()
{
    SetSkillSlotNeighbours(&s_Neighbours);
    SetSkillSlotControllerSource(&s_SlotSource);
    SetTargetActionSource(&s_ActionSource);
    SetSkillUseServices(&s_UseServices);
    // The player controller is hooked up last, when the sources the slot controller reads through
    // are already set.
    g_PlayerController.SetActionPerformer(&PerformSkillAction);
}

void RemoveGameSkillWindows()
{
    // Undoes the install in reverse order, so arrivals stop being forwarded before the sources are
    // taken away. The static objects themselves remain and can be installed again.
    g_PlayerController.SetActionPerformer(nullptr);
    SetSkillUseServices(nullptr);
    SetTargetActionSource(nullptr);
    SetSkillSlotControllerSource(nullptr);
    SetSkillSlotNeighbours(nullptr);
}
