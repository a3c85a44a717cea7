/*
 * Builds the friend-list side of one sample run. SampleFriendAt is the one source of the entries:
 * AddSampleFriendList walks all twelve through it and records the ids, the detail pages and the
 * group names, and AddSampleFriendLine later records one notice at each of four chosen lines. The
 * notices find their friends by offsets from the first absent id, so they match the list only
 * while the absent table keeps its order. AddFriendTexts stands apart and fills the text tables
 * without regard to the run.
 */
#include "tools/DataBuilder/Runs/SampleFriends.h"

#include "tools/DataWriters/Messages/FriendMessageWriters.h"
#include "tools/DataWriters/Messages/ReplayStreamWriter.h"

#include <vector>

namespace tools {

namespace {

constexpr int kPageSize = 10;
// Map 5 of the map table, spot 291; map 7 has no row.
constexpr int32_t kHarbourLocation = 5 * (1 << 20) + 291;
// Packed like the harbour, the map number times 2^20 plus the spot: the harbour comes to 5243171
// and this one to 7340072.
constexpr int32_t kUnmappedLocation = 7 * (1 << 20) + 40;
// The nine absent friends take consecutive ids from here to 0x01000088, which stays clear of the
// asker's 0x01000090.
constexpr int32_t kFirstAbsentId = 0x01000080;

struct AbsentFriend {
    const char* name;
    uint8_t group;
    uint8_t online;
};
// The position decides both the id (first absent id plus position) and the place in the list
// (position plus 3). Joran has to start offline and Hilde online, or the notices about them would
// change nothing.
const AbsentFriend kAbsent[9] = {
    {"Hilde", 1, 1}, {"Joran", 2, 0}, {"Katla", 3, 0}, {"Lior", 1, 0},   {"Maren", 2, 1},
    {"Nils", 3, 0},  {"Odile", 0, 0}, {"Pavo", 1, 0},  {"Runhild", 2, 0},
};

const char* const kGroupNames[5] = {"Harbour", "Guild", "Old friends", "Traders", ""};

} // namespace

// Expects i from 0 to 11: the first three entries take their ids from the caller, the others index
// the absent table with i - 3.
SampleFriend SampleFriendAt(int i, uint32_t talker0, uint32_t talker1, uint32_t visitor)
{
    if (i == 0)
        return {static_cast<int32_t>(talker0), "Mira", 0, 1, kHarbourLocation, 12, 1};
    if (i == 1)
        return {static_cast<int32_t>(talker1), "Oskar", 0, 1, kHarbourLocation, 0, 2};
    if (i == 2)
        return {static_cast<int32_t>(visitor), "Wanderer", 1, 1, kUnmappedLocation, 25, 3};
    const AbsentFriend& a = kAbsent[i - 3];
    // An offline friend gets zero for location, level and status. With i = 3, Hilde is online and
    // gets id 0x01000080, level 33 and status 4; with i = 4, Joran gets id 0x01000081 and zeros.
    return {kFirstAbsentId + (i - 3), a.name, a.group, a.online, a.online ? kUnmappedLocation : 0,
            static_cast<uint8_t>(a.online ? 30 + i : 0), static_cast<uint8_t>(a.online ? 4 : 0)};
}

const char* SampleFriendGroupName(int group)
{
    return group >= 0 && group < 5 ? kGroupNames[group] : "";
}

int32_t SampleFriendComingOnline()
{
    return kFirstAbsentId + 1;   // Joran
}

int32_t SampleFriendGoingOffline()
{
    return kFirstAbsentId;   // Hilde
}

int32_t SampleFriendRemoving()
{
    return kFirstAbsentId + 2;   // Katla
}

void AddSampleFriendList(CReplayStreamWriter& w, int run, uint32_t talker0, uint32_t talker1, uint32_t visitor)
{
    if (run != kSampleFriendRun)
        return;
    std::vector<int32_t> ids;
    std::vector<FriendDetail> details;
    for (int i = 0; i < kSampleFriendCount; ++i) {
        const SampleFriend f = SampleFriendAt(i, talker0, talker1, visitor);
        ids.push_back(f.id);
        FriendDetail d;
        d.id = f.id;
        d.online = f.online;
        d.group = f.group;
        d.values.value1 = f.location;
        d.values.value2 = f.status;
        d.values.value3 = f.level;
        d.name = f.name;
        details.push_back(d);
    }
    // These replies answer requests the client makes as the list loads; they are not held back,
    // so they play in this order right after one another.
    w.Received(0, WriteFriendIdListReply(0, 1, ids));
    // Twelve details make two pages: the first takes entries 0 to 9, and for the second the end is
    // capped at 12, leaving entries 10 and 11. Without the cap the range would run past the
    // vector.
    for (size_t at = 0; at < details.size(); at += kPageSize) {
        const size_t end = at + kPageSize < details.size() ? at + kPageSize : details.size();
        w.Received(0, WriteFriendDetailsReply(0, 1, std::vector<FriendDetail>(details.begin() + at, details.begin() + end)));
    }
    // Sent in array order, because the position is the group number SampleFriendGroupName looks
    // up.
    std::vector<std::string> names;
    for (const char* name : kGroupNames)
        names.push_back(name);
    w.Received(0, WriteFriendGroupNamesReply(0, 1, names));
}

void AddSampleFriendLine(CReplayStreamWriter& w, int run, int line)
{
    if (run != kSampleFriendRun)
        return;
    // Separate tests, not an else chain, so notices set to the same line would all be recorded, in
    // this order.
    if (line == kSampleFriendOnlineLine)
        w.Received(0, WriteFriendOnlineNotice(SampleFriendComingOnline(), kHarbourLocation, 18));
    if (line == kSampleFriendOfflineLine)
        w.Received(0, WriteFriendIdNotice(9, SampleFriendGoingOffline()));
    if (line == kSampleFriendAskLine)
        w.Received(0, WriteFriendAskedByNameNotice(kSampleFriendAskerId, kSampleFriendAskerName));
    if (line == kSampleFriendRemovedLine)
        w.Received(0, WriteFriendIdNotice(6, SampleFriendRemoving()));
}

void AddFriendTexts(SampleTexts& table3, SampleTexts& table4, std::vector<TextIndexRecord>& index)
{
    const SampleTexts texts3 = {
        {339, u"Map %d, spot %d"},
        {519, u"-"},
        {536, u"%s, spot %d"},
        {753, u"No name was given."},
        {754, u"Friends"},
        {755, u"The answer could not be sent."},
        {756, u"The friend could not be removed."},
        {757, u"You answered %s."},
        {758, u"%s declined your friend request."},
        {793, u"You asked %s to become your friend."},
        {794, u"%s withdrew the friend request."},
        {795, u"%s is now on your friend list."},
        {796, u"Show offline"},
        {797, u"Whisper"},
        {798, u"Add"},
        {799, u"%s asks to become your friend."},
        {800, u"Group"},
        {801, u"Waiting for %s to answer."},
        {802, u"You asked %s to become your friend."},
        {862, u"Two groups cannot have the same name."},
        {912, u"You cannot add yourself."},
        {1449, u"%s removed you from their friend list."},
        {253, u"Nobody is selected."},
        {790, u"That character cannot become a friend."},
    };
    for (const auto& t : texts3)
        table3.insert(t);
    // Table 4: the refusal by the other client and the result codes the request router answers
    // with, reached through the text index.
    const int32_t firstNumber = 400;
    const struct {
        int32_t code;
        const char16_t* text;
    } codes[] = {
        {1400, u"That cannot be done now."},
        {1402, u"Your friend list is full."},
        {1403, u"A friend request is already under way."},
        {1406, u"No such friend."},
        {1409, u"That character is already your friend."},
        {1411, u"There is no friend request to answer."},
    };
    table4.insert({388, u"%s is not accepting friend requests."});
    // Numbers are handed out in array order, so code 1400 leads to text 400, 1402 to 401 and 1411
    // to 405. Another code added here takes the next number, which must still be free in table 4.
    int32_t number = firstNumber;
    for (const auto& c : codes) {
        table4.insert({number, c.text});
        index.push_back({c.code, number, 1});
        ++number;
    }
}

} // namespace tools
