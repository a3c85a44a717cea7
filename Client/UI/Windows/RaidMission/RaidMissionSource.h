#pragma once
// What the raid mission controller (0x5001D) reads of the game state: the raid's mission
// application and the last match result (the category-38 state), the running match (the
// category-30 state) and the own raid. The application implements it over the game state and
// installs it at game set-up; without one there is no application and no match.
#include <cstdint>
#include <string>

struct S_RAID_RESULT_BLOCK
{
    static constexpr int kRows = 20;
    int32_t nKey = 0;
    int32_t anIds[kRows] = {};
    uint16_t nDuration = 0;
    uint16_t anValues[6] = {};
    uint8_t nBonusA = 0;
    uint8_t nBonusB = 0;
    uint8_t nBonusC = 0;
    uint8_t nExtra = 0;
    uint8_t nPenalty = 0;
    uint8_t nGrade = 0;
};

class IRaidMissionSource
{
public:
    virtual ~IRaidMissionSource() = default;

    // The application: state 0 none, 1..4 as the server reports; the applied mission's id.
    virtual int32_t GetApplicationState() const { return 0; }
    virtual uint16_t GetAppliedMission() const { return 0; }
    virtual bool IsChoiceOpen() const { return true; }
    // Side numbers 1..3 (index 0..2).
    virtual int32_t GetSide(int /*index*/) const { return 1; }
    virtual int32_t GetNoticeValue() const { return 0; }
    virtual uint16_t GetNoticeWordA() const { return 0; }
    virtual uint16_t GetNoticeWordB() const { return 0; }
    // The mission list: its length, the mission id of an entry (0 outside the list) and its name
    // (null outside the list).
    virtual int32_t GetMissionCount() const { return 0; }
    virtual uint16_t GetMissionId(int32_t /*index*/) const { return 0; }
    virtual const wchar_t* GetMissionName(int32_t /*index*/) const { return nullptr; }
    virtual void GetResult(S_RAID_RESULT_BLOCK& block) const { block = S_RAID_RESULT_BLOCK(); }
    // The running match: state, mode, remaining and total time in seconds.
    virtual int32_t GetMatchState() const { return 0; }
    virtual int32_t GetMatchMode() const { return 0; }
    virtual float GetRemainingTime() const { return 0.0f; }
    virtual float GetTotalTime() const { return 0.0f; }
    // The own raid: in raid mode and leading a raid party; the name of slot 0 of the own raid
    // party (null without one).
    virtual bool IsRaid() const { return false; }
    virtual bool IsRaidLeader() const { return false; }
    virtual const wchar_t* GetOwnPartyHeadName() const { return nullptr; }
    // The category-38 check before an application: 1 allowed, else 6002 or 6006.
    virtual int32_t CheckApply() const { return 6002; }
    // The row of a result id in the score table 0x6C2134F9: its points (column 0) and name (text
    // column 1); false without the table or the row.
    virtual bool GetScoreRow(int32_t id, int32_t& points, std::wstring& name) const;
    // The grade a grade value reaches: over the rows of the grade table 0x099E176C in order, the
    // key of the last row whose threshold (column 1, unsigned) is not above the value; 0 for none.
    virtual int32_t GetGrade(uint32_t value) const;
    // The category-38 score entries: their count, and entry i's key and kind; false outside.
    virtual int32_t GetScoreEntryCount() const { return 0; }
    virtual bool GetScoreEntry(int32_t /*i*/, int32_t& /*key*/, int32_t& /*kind*/) const { return false; }
    // The game state's 16-bit key of the mission table 0x5A1D3C79 (0 = none).
    virtual uint16_t GetMissionKey() const { return 0; }
    // A message (type, value) for the match controller's message line.
    virtual void QueueMatchMessage(int32_t type, int32_t value);
};

IRaidMissionSource& GetRaidMissionSource();
// Installs the source (null puts the default back); returns what was installed before.
IRaidMissionSource* SetRaidMissionSource(IRaidMissionSource* source);
