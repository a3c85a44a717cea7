#pragma once
// What the target controller reads of the game state: the two target records' actors, the
// inspected player and the last inspection's values; the target selector, the skill-slot
// controller's pending pick and the HUD's target frame.
#include "Client/UI/Windows/Target/TargetSource.h"

class CActor;

class CGameTargetSource : public ITargetSource {
public:
    bool GetTargetActor(int which, S_TARGET_ACTOR& out) override;
    int32_t GetMainRecordId() override;
    int32_t GetMainRecordType() override;
    int32_t GetOwnPlayerId() override;
    void SelectTarget(int32_t id) override;
    void OnTargetChosen(int32_t id) override;
    bool FindInspectedPlayer(S_INSPECTED_PLAYER& out) override;
    bool GetPlayerCharacter(int32_t id, S_INSPECTED_PLAYER& out) override;
    S_INSPECTION_STATE GetInspectionState() override;
    bool GetInspectedItem(int32_t slot, S_INSPECTED_ITEM& out) override;
    void GetInspectedSlotFlags(int32_t& flag0, int32_t& flag1) override;
    void NameHudTarget(int32_t id) override;

private:
    bool Fill(CActor* actor, S_TARGET_ACTOR& out, wchar_t* name);

    wchar_t m_szNames[2][26] = {};
    wchar_t m_szInspectedName[26] = {};
    wchar_t m_szProfile[41] = {};
};

void InstallGameTargetSource();
void RemoveGameTargetSource();
