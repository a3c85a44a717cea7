#pragma once
// What the formation controller (0x50010) and the formation skill controller (0x50006) read of
// the game state and ask of it: the party manager's raid grid, the own character, the subject of
// the last raid notice, the current target and the formation skills of the skill book. The
// application implements it over the game state and installs it at game set-up; without one the
// answers are "nothing there".
#include <cstdint>

class CSkillRecord;

// A member of the raid grid as the formation window shows it.
struct S_FORMATION_MEMBER
{
    int32_t nId = 0;
    int32_t nKind = 0;
    const wchar_t* pName = nullptr;
    int32_t nRank = 0;
    uint32_t nLocation = 0;
    int32_t nGauge1 = 0;
    int32_t nGauge1Max = 0;
    int32_t nGauge2 = 0;
    int32_t nGauge2Max = 0;
    int32_t nMark = 0;
    // The member's condition list holds entries of the first or the second kind.
    bool bConditionsA = false;
    bool bConditionsB = false;
};

class IFormationSource
{
public:
    virtual ~IFormationSource() = default;

    // The party manager's mode: 1 party, 2 raid, anything else no group.
    virtual int32_t GetPartyMode() const { return 0; }
    // The own character's group mode: 0 none, 1 raid, 2 party, -1 without an own character.
    virtual int32_t GetOwnGroupMode() const { return -1; }
    virtual int32_t GetOwnPlayerId() const { return 0; }
    virtual uint32_t GetOwnLocation() const { return 0; }
    // The own character's class 1..6 (0 without one).
    virtual int32_t GetOwnClass() const { return 0; }
    // The raid row the own character stands in, -1 outside the grid.
    virtual int32_t GetOwnGroup() const { return -1; }
    // Slot state of a grid cell: 0 empty, 1 member, 2 occupied otherwise, 3/4 reserved block.
    virtual int32_t GetSlotState(int /*row*/, int /*column*/) const { return 0; }
    // The member character standing in a cell.
    virtual bool GetMember(int /*row*/, int /*column*/, S_FORMATION_MEMBER& /*member*/) const { return false; }
    // The character of an id anywhere in the actor map.
    virtual bool FindCharacter(int32_t /*id*/, S_FORMATION_MEMBER& /*member*/) const { return false; }
    // Members counted in the raid and members present in the own party.
    virtual int32_t CountRaidMembers() const { return 0; }
    virtual int32_t CountPresentMembers() const { return 0; }
    // Formation type of a group (0 none).
    virtual int32_t GetGroupFormation(int /*row*/) const { return 0; }
    // The subject of the last raid notice: its name, id and values A and B (the formation events
    // carry the formation type in A and the group in B).
    virtual const wchar_t* GetSubject(int32_t& id, int32_t& a, int32_t& b) const
    {
        id = 0;
        a = 0;
        b = 0;
        return L"";
    }
    // The match state word the formation panel's buttons depend on (0 blocks them).
    virtual int32_t GetMatchWord() const { return 1; }
    // The UI mode of the skill slots (1 while a skill waits for its target).
    virtual int32_t GetUIMode() const { return 0; }
    // A click on a member: the pending skill is used on it (UI mode 1) or it becomes the target.
    virtual void ApplyPendingSkill(int32_t /*id*/) {}
    virtual void SelectTarget(int32_t /*id*/) {}
    // The party manager's option flag (invitations of a raid are refused while it is set).
    virtual void SetOptionFlag(int32_t /*on*/) {}
    // A formation skill in the skill book: its cooldown time and length; false when it is not
    // there.
    virtual bool GetSkillCooldown(int32_t /*skillId*/, float& time, float& length) const
    {
        time = 0.0f;
        length = 0.0f;
        return false;
    }
    // A skill of the own skill book, null when it is not there.
    virtual const CSkillRecord* FindOwnSkill(int32_t /*skillId*/) const { return nullptr; }
    // Whether HUD panel (9, 0x30067 + index) is visible.
    virtual bool IsHudPanelVisible(int /*index*/) const { return false; }
};

IFormationSource& GetFormationSource();
// Installs the source (null puts the default back); returns what was installed before.
IFormationSource* SetFormationSource(IFormationSource* source);
