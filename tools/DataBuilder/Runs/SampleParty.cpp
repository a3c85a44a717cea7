/*
 * Writes the second run's party notices into the replay stream. The opening sends the whole member
 * list once, and the line function, called for each talker's line, sends the change that falls on
 * that line and then, on even lines, a status list. No membership is stored between calls: each
 * list is built afresh from the line number, so the line constants alone keep the changes and the
 * lists in agreement.
 */
#include "tools/DataBuilder/Runs/SampleParty.h"

#include "tools/DataWriters/Messages/PartyMessageWriters.h"
#include "tools/DataWriters/Messages/ReplayStreamWriter.h"

#include <vector>

namespace tools {

namespace {

S_PARTY_MEMBER_FIELDS MemberOf(uint32_t id, uint32_t location, const char* name, int32_t level, int32_t classCode,
                               int line)
{
    S_PARTY_MEMBER_FIELDS m;
    m.id = static_cast<int32_t>(id);
    m.level = level;
    m.location = static_cast<int32_t>(location);
    // The gauges go down and up again through the run.
    const int32_t dip = (line * 7 + level) % 30;
    m.gauge1Max = 400 + level * 10;
    m.gauge2Max = 150 + level * 4;
    m.gauge1 = m.gauge1Max - dip * 9;
    m.gauge2 = m.gauge2Max - dip * 3;
    m.classCode = classCode;
    m.name = name;
    return m;
}

// The members as the list names them, with their levels and classes (1 to 6).
std::vector<S_PARTY_MEMBER_FIELDS> Members(const S_SAMPLE_PARTY_PEOPLE& p, int line, bool withThird, bool withSecond)
{
    std::vector<S_PARTY_MEMBER_FIELDS> members;
    members.push_back(MemberOf(p.own, p.location, p.ownName, 24, 1, line));
    members.push_back(MemberOf(p.talkers[0], p.location, p.talkerNames[0], 21, 2, line));
    if (withSecond)
        members.push_back(MemberOf(p.talkers[1], p.location, p.talkerNames[1], 19, 3, line));
    if (withThird)
        members.push_back(MemberOf(p.talkers[2], p.location, p.talkerNames[2], 22, 5, line));
    members.push_back(MemberOf(static_cast<uint32_t>(kSampleFarMemberId), kSampleFarMemberLocation, "Wendeline", 27,
                               6, line));
    return members;
}

} // namespace

void AddSamplePartyOpening(CReplayStreamWriter& w, int run, const S_SAMPLE_PARTY_PEOPLE& people)
{
    if (run != kSamplePartyRun)
        return;
    const std::vector<S_PARTY_MEMBER_FIELDS> members = Members(people, 0, false, true);
    w.Received(0, WritePartyListNotice(static_cast<int32_t>(members.size()), members));
}

void AddSamplePartyLine(CReplayStreamWriter& w, int run, int line, const S_SAMPLE_PARTY_PEOPLE& people)
{
    if (run != kSamplePartyRun)
        return;
    if (line == kSamplePartyInviteLine)
        w.Received(0, WritePartyIdNotice(1, static_cast<int32_t>(people.visitor)));
    // The level 22 and class 5 repeat the third talker's values in Members; change both together,
    // or the next status list contradicts this notice.
    if (line == kSamplePartyJoinLine)
        w.Received(0, WritePartyJoinNotice(3, MemberOf(people.talkers[2], people.location, people.talkerNames[2], 22, 5,
                                                       line)));
    if (line == kSamplePartyMoveLine)
        w.Received(0, WritePartyLocationNotice(kSampleFarMemberId, static_cast<int32_t>(kSampleFarMemberMovedLocation)));
    if (line == kSamplePartyLeaderLine)
        w.Received(0, WritePartyIdNotice(9, static_cast<int32_t>(people.talkers[0])));
    if (line == kSamplePartyLeaveLine)
        w.Received(0, WritePartyIdNotice(8, static_cast<int32_t>(people.talkers[1])));
    if (line % 2 == 0) {
        const std::vector<S_PARTY_MEMBER_FIELDS> members =
            Members(people, line, line > kSamplePartyJoinLine, line < kSamplePartyLeaveLine);
        w.Received(0, WritePartyStatusNotice(static_cast<int32_t>(members.size()), members));
    }
}

} // namespace tools
