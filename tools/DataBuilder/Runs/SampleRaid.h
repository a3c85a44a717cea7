#pragma once
// The third run's raid: after the world entry the server sends the whole raid of three groups
// (the own player leading group 0 with the first two talkers, the third talker and a far member
// in group 1, two far members in group 2), the members' gauges every third line, an invitation's
// answer, a member joining group 2, the second talker moving to group 1 and back, a formation for
// the own group that stands for five lines, a member leaving, and the raid's end 3 s before the
// run's.
#include <cstdint>

namespace tools {

class CReplayStreamWriter;

// The run (counted from 0) whose server sends the raid notices.
constexpr int kSampleRaidRun = 2;
// The far members: group 1's second, group 2's two and the one who joins group 2 and leaves.
constexpr int32_t kSampleRaidFarIds[4] = {0x01000070, 0x01000071, 0x01000072, 0x01000073};
constexpr uint32_t kSampleRaidFarLocation = (2u << 20) | 5u;
// The own group's formation (a key of the action group table and of the formation names).
constexpr int32_t kSampleRaidFormation = 1;
// The lines (counted from 0) that carry each change.
constexpr int kSampleRaidJoinLine = 1;
constexpr int kSampleRaidMoveLine = 3;
constexpr int kSampleRaidMoveBackLine = 4;
constexpr int kSampleRaidFormationLine = 6;
constexpr int kSampleRaidLeaveLine = 8;
constexpr int kSampleRaidFormationEndLine = 11;

struct S_SAMPLE_RAID_PEOPLE
{
    uint32_t own;
    const char* ownName;
    uint32_t location;      // the run's location code
    uint32_t talkers[3];
    const char* talkerNames[3];
    uint32_t visitor;
};

// The raid state right after the world entry; nothing in other runs.
void AddSampleRaidOpening(CReplayStreamWriter& w, int run, const S_SAMPLE_RAID_PEOPLE& people);
// The raid notices that come with a talker's line; nothing in other runs.
void AddSampleRaidLine(CReplayStreamWriter& w, int run, int line, const S_SAMPLE_RAID_PEOPLE& people);
// The raid's end, after the given delay in tenths; nothing in other runs.
void AddSampleRaidEnd(CReplayStreamWriter& w, int run, int delayTenths);

} // namespace tools
