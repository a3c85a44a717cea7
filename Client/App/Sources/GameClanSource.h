#pragma once
// What the clan controller reads of the game state: the clan manager's clan, members, notice
// information and checks, the own character and the characters an invitation names.
#include "Client/UI/Windows/Clan/ClanControllerSource.h"

class CGameClanSource : public IClanControllerSource {
public:
    bool HasClan() const override;
    int32_t GetRank() const override;
    int32_t GetClanId() const override;
    const wchar_t* GetClanName() const override;
    const wchar_t* GetLastClanName() const override;
    const wchar_t* GetInfoName() const override;
    int32_t GetInfoValue() const override;
    int32_t GetCreationCost() const override;
    int32_t GetOnlineCount() const override;
    int32_t GetPageValueA() const override;
    int32_t GetPageValueB() const override;
    int32_t GetClanMark() const override;
    int32_t GetMemberLimit() const override;
    const wchar_t* GetNoticeText() const override;
    bool HasRight(int32_t right) const override;
    int GetMemberCount() const override;
    bool GetMember(int index, S_CLAN_MEMBER_VIEW& view) const override;
    bool FindMemberByName(const wchar_t* name, S_CLAN_MEMBER_VIEW& view) const override;
    int32_t CheckPromote(int32_t memberId) const override;
    int32_t CheckDemote(int32_t memberId) const override;
    int32_t CheckChangeLeader(int32_t memberId) const override;
    int32_t CheckKick(int32_t memberId) const override;
    int32_t CheckLeave() const override;
    int32_t CheckListRoom() const override;
    int32_t CheckCreate() const override;
    int32_t GetOwnPlayerId() const override;
    const wchar_t* GetOwnName() const override;
    bool FindCharacter(int32_t id, S_CLAN_CHARACTER_VIEW& view) const override;
    bool FindCharacterByName(const wchar_t* name, S_CLAN_CHARACTER_VIEW& view) const override;
    bool GetTargetCharacter(S_CLAN_CHARACTER_VIEW& view) const override;
};

// Installs the source for the clan controller (and removes it again).
void InstallGameClanSource();
void RemoveGameClanSource();
