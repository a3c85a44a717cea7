#pragma once
// The fourth run's clan: the own player leads "Harbourwatch" (clan 7) from the world entry on.
// Right after the entry the recorded replies load the member list (eight ids: the three talkers
// and five absent members, one details page, then a status check that finds changes and one
// status page). Through the run a visitor joins, the second talker is raised to rank 2, a notice
// names a member with a code, another names a member alone, and an absent member leaves. An
// invitation into another clan arrives while the client shows no message window and is declined
// by the client itself.
#include "tools/DataBuilder/UI/SamplePopupTexts.h"
#include "tools/DataWriters/Tables/TextTableWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

class CReplayStreamWriter;
struct OwnPlayerInfo;

// The run (counted from 0) whose server sends the clan records.
constexpr int kSampleClanRun = 3;
constexpr int32_t kSampleClanId = 7;
constexpr const char* kSampleClanName = "Harbourwatch";
constexpr int kSampleClanMemberCount = 8;
// The lines (counted from 0) after which each notice comes.
constexpr int kSampleClanInviteLine = 1;
constexpr int kSampleClanJoinLine = 2;
constexpr int kSampleClanPromoteLine = 3;
constexpr int kSampleClanCodeLine = 5;
constexpr int kSampleClanNameLine = 7;
constexpr int kSampleClanLeaveLine = 9;

struct S_SAMPLE_CLAN_PEOPLE
{
    uint32_t talkers[3];
    const char* talkerNames[3];
    uint32_t visitor;
};

// The member ids in list order: the three talkers, then the five absent members.
std::vector<int32_t> SampleClanMemberIds(const S_SAMPLE_CLAN_PEOPLE& people);
// The absent member who leaves during the run, the visitor's name as it joins, and the names the
// two name notices carry.
int32_t SampleClanLeavingMember();
const char* SampleClanVisitorName();
const char* SampleClanCodeName();
const char* SampleClanNoticeName();

// The own player's clan in its full information: id, name, mark and rank 1 in the clan run.
void SetSampleOwnClan(OwnPlayerInfo& info, int run);
// The member list's replies right after the world entry; nothing in other runs.
void AddSampleClanOpening(CReplayStreamWriter& w, int run, const S_SAMPLE_CLAN_PEOPLE& people);
// The clan notices that come with a talker's line; nothing in other runs.
void AddSampleClanLine(CReplayStreamWriter& w, int run, int line, const S_SAMPLE_CLAN_PEOPLE& people);
// The clan's texts of tables 3 and 4 and its result codes in the index; ids already there are kept.
void AddClanTexts(SampleTexts& table3, SampleTexts& table4, std::vector<TextIndexRecord>& index);

} // namespace tools
