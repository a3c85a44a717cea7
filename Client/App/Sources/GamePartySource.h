#pragma once
// What the party controller reads of the game state: the party manager's mode, slots and notice
// subject, the own character's group mode, characters by id or name and the current target.
#include "Client/UI/Windows/Party/PartyControllerSource.h"

class CGamePartySource : public IPartyControllerSource {
public:
    int32_t GetPartyMode() const override;
    int32_t GetOwnGroupMode() const override;
    int32_t GetOwnPlayerId() const override;
    uint32_t GetOwnLocation() const override;
    int32_t GetPartySlotId(int slot) const override;
    int CountPartyMembers() const override;
    bool GetOwnRaidPosition(int& row, int& column) const override;
    int32_t GetRaidSlotId(int row, int column) const override;
    int32_t GetRaidSlotState(int row, int column) const override;
    bool IsPlayerRaidPartyLeader() const override;
    bool FindCharacter(int32_t id, S_PARTY_CHARACTER_VIEW& view) const override;
    int32_t GetConditionSkill(int32_t id, int32_t index) const override;
    bool FindCharacterByName(const wchar_t* name, S_PARTY_CHARACTER_VIEW& view) const override;
    bool GetTargetCharacter(S_PARTY_CHARACTER_VIEW& view) const override;
    const wchar_t* GetSubject(int32_t& id, int32_t& code) const override;
    bool GetMapName(uint32_t map, wchar_t* name, int units) const override;
    void SelectTarget(int32_t id) override;
};

// Installs the source for the party controller (and removes it again).
void InstallGamePartySource();
void RemoveGamePartySource();
