#pragma once
// The second run's party: after the world entry the server forms a party of the own player (its
// leader), the first two talkers and a member far away on another map; through the run it sends
// the members' gauges every other line, adds the third talker, moves the far member, makes the
// first talker leader and lets the second talker leave. The visitor's invitation, which arrives
// while the client has no message window, is declined by the client itself.
#include <cstdint>

namespace tools {

class CReplayStreamWriter;

// The run (counted from 0) whose server sends the party notices.
constexpr int kSamplePartyRun = 1;
// The member who stays on another map: its id and location code (map 2).
constexpr int32_t kSampleFarMemberId = 0x01000060;
constexpr uint32_t kSampleFarMemberLocation = (2u << 20) | 3u;
// Where the far member goes in the middle of the run (map 3).
constexpr uint32_t kSampleFarMemberMovedLocation = (3u << 20) | 1u;
// The lines (counted from 0) that carry each change.
constexpr int kSamplePartyInviteLine = 1;
constexpr int kSamplePartyJoinLine = 3;
constexpr int kSamplePartyMoveLine = 4;
constexpr int kSamplePartyLeaderLine = 5;
constexpr int kSamplePartyLeaveLine = 11;

struct S_SAMPLE_PARTY_PEOPLE
{
    uint32_t own;
    const char* ownName;
    uint32_t location;      // the run's location code
    uint32_t talkers[3];
    const char* talkerNames[3];
    uint32_t visitor;
};

// The party list right after the world entry; nothing in other runs.
void AddSamplePartyOpening(CReplayStreamWriter& w, int run, const S_SAMPLE_PARTY_PEOPLE& people);
// The party notices that come with a talker's line; nothing in other runs.
void AddSamplePartyLine(CReplayStreamWriter& w, int run, int line, const S_SAMPLE_PARTY_PEOPLE& people);

} // namespace tools
