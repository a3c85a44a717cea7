#pragma once
// What the skill-slot and target action controllers read of the game state: the own player
// (slot set, timers, blocks, kinds), the current target and the target selector, the player
// controller, the skill book and notice 150/74's record; and the hooks that reach the slot
// controller from the player controller and the skill use handling.
#include "Client/UI/Windows/SkillSlots/SkillSlotSource.h"
#include "Client/UI/Windows/TargetAction/TargetActionSource.h"

class CGameSkillSlotSource : public ISkillSlotControllerSource {
public:
    bool GetOwnActor(S_SKILL_SLOT_ACTOR& out) override;
    int32_t GetSetIndex() override;
    uint32_t GetSetSkillId(int32_t position) override;
    uint8_t GetSetSkillLevel(int32_t position) override;
    void GetOwnKinds(int32_t& f, int32_t& g) override;
    int32_t GetPointBalance() override;
    int32_t GetCurrentTarget() override;
    bool IsHostile(int32_t actorId) override;
    void SelectTarget(int32_t actorId) override;
    void SetPendingTargetAction(int32_t targetKind, float range) override;
    int32_t GetPlayerState() override;
    void EndPlayerUseState() override;
    CSkillBook* GetSkillBook() override;
    bool IsSkillBookReady() override;
    uint32_t GetBookCounter() override;
    bool ReadNotice(TaskPayloadWord parameter, S_SKILL_SLOT_NOTICE& out) override;
    void SendNotice(int32_t type, const int32_t* words) override;
};

class CGameTargetActionSource : public ITargetActionSource {
public:
    bool GetTargetKindKey(int32_t& key) override;
    const CSkillBook* GetSkillBook() override;
    bool GetKindByte(int32_t index, uint8_t& value) override;
    void SetActionValue(int32_t value) override;
    int32_t GetActionState() override;
    int32_t GetRunningWord() override;
    int32_t GetProgressTotal() override;
    float GetProgress() override;
    int32_t GetProgressCount() override;
    int32_t CountItem(int32_t itemId) override;
};

// Installs both sources and the hooks (and removes them again).
void InstallGameSkillWindows();
void RemoveGameSkillWindows();
