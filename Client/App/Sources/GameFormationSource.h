#pragma once
// The formation controllers' view of the running game: the party manager's raid grid, the own
// character, the last raid notice's subject and the skill book's formation skills.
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
    void SelectTarget(int32_t id) override;
    void SetOptionFlag(int32_t on) override;
    bool GetSkillCooldown(int32_t skillId, float& time, float& length) const override;
    const CSkillRecord* FindOwnSkill(int32_t skillId) const override;
    bool IsHudPanelVisible(int index) const override;
};

// Installs the source for the formation controllers (and removes it again).
void InstallGameFormationSource();
void RemoveGameFormationSource();
