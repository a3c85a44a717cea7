#pragma once
// The raid mission controller's view of the running game: the category-38 state (the raid's
// mission application, its mission list and the last match result), the category-30 match and
// the own raid in the party manager.
#include "Client/UI/Windows/RaidMission/RaidMissionSource.h"

class CGameRaidMissionSource : public IRaidMissionSource {
public:
    int32_t GetApplicationState() const override;
    uint16_t GetAppliedMission() const override;
    bool IsChoiceOpen() const override;
    int32_t GetSide(int index) const override;
    int32_t GetNoticeValue() const override;
    uint16_t GetNoticeWordA() const override;
    uint16_t GetNoticeWordB() const override;
    int32_t GetMissionCount() const override;
    uint16_t GetMissionId(int32_t index) const override;
    const wchar_t* GetMissionName(int32_t index) const override;
    void GetResult(S_RAID_RESULT_BLOCK& block) const override;
    int32_t GetMatchState() const override;
    int32_t GetMatchMode() const override;
    float GetRemainingTime() const override;
    float GetTotalTime() const override;
    bool IsRaid() const override;
    bool IsRaidLeader() const override;
    const wchar_t* GetOwnPartyHeadName() const override;
    int32_t CheckApply() const override;
    int32_t GetScoreEntryCount() const override;
    bool GetScoreEntry(int32_t i, int32_t& key, int32_t& kind) const override;
    uint16_t GetMissionKey() const override;
};

// Installs the source for the raid mission controller (and removes it again).
void InstallGameRaidMissionSource();
void RemoveGameRaidMissionSource();
