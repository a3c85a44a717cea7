/*
 * Writes the third run's raid into the replay stream: the full state once, the changes and gauge
 * lists with the talkers' lines, and the end after the last line. Nothing is remembered between
 * calls, so the status list works out from the line number who is present and where the second
 * talker stands. Within a line the changes go out before the status list, which already shows
 * their outcome.
 */
#include "tools/DataBuilder/Runs/SampleRaid.h"

#include "tools/DataWriters/Messages/RaidMessageWriters.h"
#include "tools/DataWriters/Messages/ReplayStreamWriter.h"

#include <vector>

namespace tools {

namespace {

// Runs parallel to kSampleRaidFarIds: the first three are in the raid from the opening, the fourth
// is the one who joins later.
const char* const kFarNames[4] = {"Halka", "Isolde", "Jorund", "Kettil"};
// The joining member's position: group 2, slot 2.
constexpr uint8_t kJoinPosition = 12;
// The second talker's positions: group 0 slot 2, and group 1 slot 2 while it is away.
constexpr uint8_t kHomePosition = 2;
// A position is the group times 5 plus the slot: 7 is 1 * 5 + 2, and the joining member's 12 is 2
// * 5 + 2.
constexpr uint8_t kAwayPosition = 7;

S_PARTY_MEMBER_FIELDS StatusOf(uint32_t id, uint32_t location, const char* name, int32_t level, int32_t classCode,
                               int line)
{
    S_PARTY_MEMBER_FIELDS m;
    m.id = static_cast<int32_t>(id);
    m.level = level;
    m.location = static_cast<int32_t>(location);
    const int32_t dip = (line * 5 + level) % 25;
    m.gauge1Max = 380 + level * 10;
    m.gauge2Max = 140 + level * 4;
    m.gauge1 = m.gauge1Max - dip * 8;
    m.gauge2 = m.gauge2Max - dip * 2;
    m.classCode = classCode;
    m.name = name;
    return m;
}

} // namespace

void AddSampleRaidOpening(CReplayStreamWriter& w, int run, const S_SAMPLE_RAID_PEOPLE& p)
{
    if (run != kSampleRaidRun)
        return;
    auto entry = [](uint8_t position, uint32_t id, uint32_t location, int32_t level, const char* name) {
        S_RAID_MEMBER_FIELDS e;
        e.position = position;
        e.id = static_cast<int32_t>(id);
        e.location = static_cast<int32_t>(location);
        e.level = level;
        e.name = name;
        return e;
    };
    const uint32_t farLocation = kSampleRaidFarLocation;
    // The levels are repeated in the status lists of AddSampleRaidLine and must match them.
    const std::vector<S_RAID_MEMBER_FIELDS> members = {
        entry(0, p.own, p.location, 24, p.ownName),
        entry(1, p.talkers[0], p.location, 21, p.talkerNames[0]),
        entry(kHomePosition, p.talkers[1], p.location, 19, p.talkerNames[1]),
        entry(5, p.talkers[2], p.location, 22, p.talkerNames[2]),
        entry(6, static_cast<uint32_t>(kSampleRaidFarIds[0]), farLocation, 26, kFarNames[0]),
        entry(10, static_cast<uint32_t>(kSampleRaidFarIds[1]), farLocation, 23, kFarNames[1]),
        entry(11, static_cast<uint32_t>(kSampleRaidFarIds[2]), farLocation, 25, kFarNames[2]),
    };
    w.Received(0, WriteRaidStateNotice(0, static_cast<int32_t>(members.size()), members, {0, 0, 0, 0, 0}));
}

void AddSampleRaidLine(CReplayStreamWriter& w, int run, int line, const S_SAMPLE_RAID_PEOPLE& p)
{
    if (run != kSampleRaidRun)
        return;
    if (line == kSampleRaidJoinLine) {
        // The answer to an invitation the raid leader sent (code 1), then the invited member joins.
        w.Received(0, WriteRaidIdByteNotice(6, static_cast<int32_t>(p.visitor), 1));
        w.Received(0, WriteRaidJoinNotice(kJoinPosition, 1,
                                          {StatusOf(static_cast<uint32_t>(kSampleRaidFarIds[3]), kSampleRaidFarLocation,
                                                    kFarNames[3], 20, 4, line)}));
    }
    if (line == kSampleRaidMoveLine)
        w.Received(0, WriteRaidMoveNotice(static_cast<int32_t>(p.talkers[1]), 0, kHomePosition, kAwayPosition));
    if (line == kSampleRaidMoveBackLine)
        w.Received(0, WriteRaidMoveNotice(static_cast<int32_t>(p.talkers[1]), 0, kAwayPosition, kHomePosition));
    if (line == kSampleRaidFormationLine)
        w.Received(0, WriteRaidIdByteNotice(43, kSampleRaidFormation, 0));
    if (line == kSampleRaidLeaveLine)
        w.Received(0, WriteRaidIdByteNotice(16, kSampleRaidFarIds[3], kJoinPosition));
    if (line == kSampleRaidFormationEndLine)
        w.Received(0, WriteRaidGroupNotice(0));
    if (line % 3 == 0) {
        const uint32_t farLocation = kSampleRaidFarLocation;
        std::vector<uint8_t> positions = {0, 1, line == kSampleRaidMoveLine ? kAwayPosition : kHomePosition, 5, 6, 10,
                                          11};
        std::vector<S_PARTY_MEMBER_FIELDS> members = {
            StatusOf(p.own, p.location, "", 24, 1, line),
            StatusOf(p.talkers[0], p.location, "", 21, 2, line),
            StatusOf(p.talkers[1], p.location, "", 19, 3, line),
            StatusOf(p.talkers[2], p.location, "", 22, 5, line),
            StatusOf(static_cast<uint32_t>(kSampleRaidFarIds[0]), farLocation, "", 26, 6, line),
            StatusOf(static_cast<uint32_t>(kSampleRaidFarIds[1]), farLocation, "", 23, 1, line),
            StatusOf(static_cast<uint32_t>(kSampleRaidFarIds[2]), farLocation, "", 25, 2, line),
        };
        if (line > kSampleRaidJoinLine && line < kSampleRaidLeaveLine) {
            positions.push_back(kJoinPosition);
            members.push_back(StatusOf(static_cast<uint32_t>(kSampleRaidFarIds[3]), farLocation, "", 20, 4, line));
        }
        w.Received(0, WriteRaidStatusNotice(static_cast<int32_t>(members.size()), positions, members));
    }
}

// The caller passes the tenths still missing to the raid's end and then moves its own time on by
// them. In this run that is 295 - 275 = 20, which leaves 30 tenths before the last record at 325.
void AddSampleRaidEnd(CReplayStreamWriter& w, int run, int delayTenths)
{
    if (run != kSampleRaidRun)
        return;
    w.Received(delayTenths, WriteRaidHeadNotice(25));
}

} // namespace tools
