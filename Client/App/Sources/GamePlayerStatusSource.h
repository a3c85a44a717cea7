#pragma once
// What the player-status controller reads of the game state: the own player's record, the player
// controller's state, the category-30 session, the target, the party controller, the skill
// book's kinds of the conditions and the screen image of a rank announcement.
#include "Client/UI/Windows/PlayerStatus/PlayerStatusSource.h"

#include <cstdint>

class CGamePlayerStatusSource : public IPlayerStatusSource, private IUIEffectSkills {
public:
    const S_PLAYER_STATUS* FindOwnPlayer() override;
    int32_t GetGlobalLocationCode() override;
    int32_t GetPlayerControllerState() override;
    int32_t GetCategory30State() override;
    const wchar_t* FindCharacterName(int32_t id) override;
    int32_t GetTargetId() override;
    void SelectTarget(int32_t id) override;
    void ClearTarget() override;
    void NotifyPartyBinding(int32_t bindingId) override;
    // Through the effect command task, as the match's pictures.
    void ShowScreenImage(int32_t imageId) override;
    // The own skill book's kind and icon of a condition's skill.
    const IUIEffectSkills* GetConditionSkills() override;

private:
    bool GetEffectSkill(int32_t skillId, int32_t* pKind, int32_t* pIconCode) const override;

    S_PLAYER_STATUS m_Status;
    wchar_t m_szName[26] = {};
    wchar_t m_szGreeting[41] = {};
};

// Installs the source (and removes it again).
void InstallGamePlayerStatus();
void RemoveGamePlayerStatus();
