#pragma once
// What the party controller reads of the game state and asks of its neighbours: the party
// manager's mode and slots, the own character's group mode, member characters, the subject of the
// last party notice and the current target. The application implements it over the game state
// and installs it at game set-up; without one the answers are "nothing there". The raid
// variants of the commands go to the formation controller (the defaults hand them to it), and a
// changed group goes to the field map controller, which tells the map panel when there is one and
// asks for the group's marker board.
#include <cstdint>

// A character as the party controller shows it.
struct S_PARTY_CHARACTER_VIEW
{
    int32_t nId = 0;
    int32_t nKind = 0;
    const wchar_t* pName = nullptr;
    int32_t nLevel = 0;
    uint32_t nLocation = 0;
    int32_t nGauge1 = 0;
    int32_t nGauge1Max = 0;
    int32_t nGauge2 = 0;
    int32_t nGauge2Max = 0;
    int32_t nClass = 0;
    bool bDetailsLoaded = false;
};

class IPartyControllerSource
{
public:
    virtual ~IPartyControllerSource() = default;

    // The party manager's mode: 1 party, 2 raid, anything else no group.
    virtual int32_t GetPartyMode() const { return 0; }
    // The own character's group mode: 0 none, 1 raid, 2 party, -1 without an own character.
    virtual int32_t GetOwnGroupMode() const { return -1; }
    virtual int32_t GetOwnPlayerId() const { return 0; }
    virtual uint32_t GetOwnLocation() const { return 0; }
    // Own-party slot 0..4 and the number of present members.
    virtual int32_t GetPartySlotId(int /*slot*/) const { return 0; }
    virtual int CountPartyMembers() const { return 0; }
    // The own player's place in the raid grid: row = its raid party, column = its slot; false
    // (-1, -1) when it stands in no place.
    virtual bool GetOwnRaidPosition(int& row, int& column) const
    {
        row = -1;
        column = -1;
        return false;
    }
    // The id (0 empty) and state (1 member) of raid grid place (row, column).
    virtual int32_t GetRaidSlotId(int /*row*/, int /*column*/) const { return 0; }
    virtual int32_t GetRaidSlotState(int /*row*/, int /*column*/) const { return 0; }
    // In a raid: the own player holds place 0 of the raid's leader row.
    virtual bool IsPlayerRaidPartyLeader() const { return false; }
    // The character of an id (the replay's recorded player id stands for the own player).
    virtual bool FindCharacter(int32_t /*id*/, S_PARTY_CHARACTER_VIEW& /*view*/) const { return false; }
    // The skill of entry `index` of the character's condition list; 0 when it has no such entry.
    virtual int32_t GetConditionSkill(int32_t /*id*/, int32_t /*index*/) const { return 0; }
    // A character of exactly that name in the actor map.
    virtual bool FindCharacterByName(const wchar_t* /*name*/, S_PARTY_CHARACTER_VIEW& /*view*/) const { return false; }
    // The current target as a character.
    virtual bool GetTargetCharacter(S_PARTY_CHARACTER_VIEW& /*view*/) const { return false; }
    // The subject of the last party notice: its name, id and reason code (value A).
    virtual const wchar_t* GetSubject(int32_t& id, int32_t& code) const
    {
        id = 0;
        code = 0;
        return L"";
    }
    // Column 0 of the map table's row for a map number (at most units - 1 units, terminated);
    // false without a row.
    virtual bool GetMapName(uint32_t /*map*/, wchar_t* /*name*/, int /*units*/) const { return false; }
    // A click on a member frame: the character becomes the current target.
    virtual void SelectTarget(int32_t /*id*/) {}

    // The formation controller's raid variants.
    virtual void RaidInviteCharacter(int32_t id);
    virtual void RaidInviteByName(const wchar_t* name);
    virtual void RaidLeaveOwnParty();
    virtual void RaidLeave();
    virtual void RaidRemoveParty(const wchar_t* name);
    virtual void RaidCancelInvitationByName(const wchar_t* name);
    virtual void RaidKickByName(const wchar_t* name);
    virtual void RaidChangeLeaderByName(const wchar_t* name);
    virtual void RaidShowNoTargetError();
    // The map panel's and the field map's answers to a changed group.
    virtual void OnGroupChanged();
    virtual void RequestBoard();
};

IPartyControllerSource& GetPartyControllerSource();
// Installs the source (null puts the default back); returns what was installed before.
IPartyControllerSource* SetPartyControllerSource(IPartyControllerSource* source);
