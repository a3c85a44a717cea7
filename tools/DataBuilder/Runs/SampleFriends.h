#pragma once
// The own player's friend list in the first run: after the world entry the recorded replies load
// it (the ids, then two detail pages, then the group names); during the run one friend comes
// online, another goes offline, a character asks to become a friend by name (the client declines
// by itself, as it shows no game screen) and a friend removes the player.
#include "tools/DataBuilder/UI/SamplePopupTexts.h"
#include "tools/DataWriters/Tables/TextTableWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

class CReplayStreamWriter;

// The run whose server sends them (counted from 0).
constexpr int kSampleFriendRun = 0;
constexpr int kSampleFriendCount = 12;
// The lines (counted from 0) after which each notice comes.
constexpr int kSampleFriendOnlineLine = 2;
constexpr int kSampleFriendOfflineLine = 4;
constexpr int kSampleFriendAskLine = 6;
constexpr int kSampleFriendRemovedLine = 8;

// The friends in list order: the first two talkers, the visitor, then nine absent friends.
struct SampleFriend {
    int32_t id;
    const char* name;
    uint8_t group;
    uint8_t online;
    int32_t location;   // value1
    uint8_t level;      // value3
    uint8_t status;     // value2
};
SampleFriend SampleFriendAt(int i, uint32_t talker0, uint32_t talker1, uint32_t visitor);
// The group names the server keeps ("" for a group without a name).
const char* SampleFriendGroupName(int group);
// The ids of the notices' friends, and the asker's id and name.
int32_t SampleFriendComingOnline();
int32_t SampleFriendGoingOffline();
int32_t SampleFriendRemoving();
constexpr int32_t kSampleFriendAskerId = 0x01000090;
constexpr const char* kSampleFriendAskerName = "Quill";

// The loading replies, after the world entry; nothing in other runs.
void AddSampleFriendList(CReplayStreamWriter& w, int run, uint32_t talker0, uint32_t talker1, uint32_t visitor);
// The notices that come after a line; nothing in other runs.
void AddSampleFriendLine(CReplayStreamWriter& w, int run, int line);

// The friend list's texts: table 3 (messages, the window's captions and the location and level
// texts), table 4 (the refusal by the other client and the result codes) and their index rows.
void AddFriendTexts(SampleTexts& table3, SampleTexts& table4, std::vector<TextIndexRecord>& index);

} // namespace tools
