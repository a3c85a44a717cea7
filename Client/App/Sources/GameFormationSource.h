#pragma once
// The formation controllers' view of the running game: the party manager's raid grid, the own
// character, the last raid notice's subject, the skill book's formation skills, the match word of
// the category-30 state, the UI mode with the skill-slot controller's pending pick and the HUD
// panels the formation window's check boxes follow.
#include "Client/UI/Windows/Formation/FormationSource.h"

class CGameFormationSource : public IFormationSource {
public:
    int32_t GetPartyMode() const override;
    int32_t GetOwnGroupMode() const override;
    int32_t GetOwnPlayerId() const override;
    uint32_t GetOwnLocation() const override;
    int32_t GetOwnClass() const override;
    int32_t GetOwnGroup() const override;
    int32_t GetSlotState(int row, int column) const override;
    bool GetMember(int row, int column, S_FORMATION_MEMBER& member) const override;
    bool FindCharacter(int32_t id, S_FORMATION_MEMBER& member) const override;
    int32_t CountRaidMembers() const override;
    int32_t CountPresentMembers() const override;
    int32_t GetGroupFormation(int row) const override;
    const wchar_t* GetSubject(int32_t& id, int32_t& a, int32_t& b) const override;
    int32_t GetMatchWord() const override;
    int32_t GetUIMode() const override;
    void ApplyPendingSkill(int32_t id) override;
    void SelectTarget(int32_t id) override;
    void SetOptionFlag(int32_t on) override;
    bool GetSkillCooldown(int32_t skillId, float& time, float& length) const override;
    const CSkillRecord* FindOwnSkill(int32_t skillId) const override;
    bool IsHudPanelVisible(int index) const override;
};

// Installs the source for the formation controllers (and removes it again).
void InstallGameFormationSource();
void RemoveGameFormationSource();
