#pragma once
// What the clan controller reads of the game state: the own clan (membership, rank, names, the
// latest notice's name and value, the creation cost), its member list, the clan manager's checks,
// and the characters an invitation names. The application implements it over the game state and
// installs it at game set-up; without one the answers are "nothing there" (no clan, no members,
// every check refused with the no-clan text). The clan windows read the same source.
#include <cstdint>

// A member of the own clan as the controller shows it.
struct S_CLAN_MEMBER_VIEW
{
    int32_t nId = 0;
    const wchar_t* pName = nullptr;
    int32_t nRank = 0;       // 1 the clan's head, 2, 3
    int32_t nStatus = 0;     // 2 online
    int32_t nValue = 0;
    int32_t nByteValue = 0;
};

// A character an invitation may name.
struct S_CLAN_CHARACTER_VIEW
{
    int32_t nId = 0;
    int32_t nKind = 0;
    const wchar_t* pName = nullptr;
};

class IClanControllerSource
{
public:
    // The text id every check answers while no clan is there.
    static constexpr int32_t kNoClan = 1020;

    virtual ~IClanControllerSource() = default;

    virtual bool HasClan() const { return false; }
    // 1 the clan's head, 2, 3; 0 without a clan.
    virtual int32_t GetRank() const { return 0; }
    virtual int32_t GetClanId() const { return 0; }
    virtual const wchar_t* GetClanName() const { return L""; }
    // The own clan's name kept when the clan ended.
    virtual const wchar_t* GetLastClanName() const { return L""; }
    // The member or inviter the latest clan notice was about, and its rank or state value.
    virtual const wchar_t* GetInfoName() const { return L""; }
    virtual int32_t GetInfoValue() const { return 0; }
    virtual int32_t GetCreationCost() const { return 0; }
    virtual int32_t GetOnlineCount() const { return 0; }
    virtual int32_t GetPageValueA() const { return 0; }
    virtual int32_t GetPageValueB() const { return 0; }
    // The clan's emblem byte: the key of its row in the emblem texts' table.
    virtual int32_t GetClanMark() const { return 0; }
    // How many members the clan may have.
    virtual int32_t GetMemberLimit() const { return 0; }
    // The clan name the latest invitation named (beside its inviter, the info name).
    virtual const wchar_t* GetNoticeText() const { return L""; }
    // Whether the own rank holds the clan right.
    virtual bool HasRight(int32_t /*right*/) const { return false; }

    virtual int GetMemberCount() const { return 0; }
    virtual bool GetMember(int /*index*/, S_CLAN_MEMBER_VIEW& /*view*/) const { return false; }
    // The first member whose name agrees with the text in its first 8 units.
    virtual bool FindMemberByName(const wchar_t* /*name*/, S_CLAN_MEMBER_VIEW& /*view*/) const { return false; }

    // The clan manager's checks: 1 when allowed, else the id of the refusal text.
    virtual int32_t CheckPromote(int32_t /*memberId*/) const { return kNoClan; }
    virtual int32_t CheckDemote(int32_t /*memberId*/) const { return kNoClan; }
    virtual int32_t CheckChangeLeader(int32_t /*memberId*/) const { return kNoClan; }
    virtual int32_t CheckKick(int32_t /*memberId*/) const { return kNoClan; }
    virtual int32_t CheckLeave() const { return kNoClan; }
    virtual int32_t CheckListRoom() const { return kNoClan; }
    virtual int32_t CheckCreate() const { return 1; }

    virtual int32_t GetOwnPlayerId() const { return 0; }
    virtual const wchar_t* GetOwnName() const { return L""; }
    // The character of an id (the replay's recorded player id stands for the own player).
    virtual bool FindCharacter(int32_t /*id*/, S_CLAN_CHARACTER_VIEW& /*view*/) const { return false; }
    // A character of exactly that name among the known actors.
    virtual bool FindCharacterByName(const wchar_t* /*name*/, S_CLAN_CHARACTER_VIEW& /*view*/) const { return false; }
    // The character of the first selected target.
    virtual bool GetTargetCharacter(S_CLAN_CHARACTER_VIEW& /*view*/) const { return false; }
};

IClanControllerSource& GetClanControllerSource();
// Installs the source (null puts the default back); returns what was installed before.
IClanControllerSource* SetClanControllerSource(IClanControllerSource* source);
