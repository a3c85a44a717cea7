#pragma once
// The friend-list records of categories 13 and 140 as they travel: requests (category, id,
// serial, then fields), replies (category, id, serial, status, then the fields when the status is
// 1) and notices (category, id, then fields from offset 2). Integers are big-endian; texts and id
// arrays carry their count first (one byte below 253); an empty text is the single byte 0.
// Comments give each field's offset from the record's first byte.
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// A friend's values when online: value1 (int32), value3 and value2 (bytes, in that order on the
// wire of replies 12 and 13).
struct FriendValues {
    int32_t value1 = 0;
    uint8_t value2 = 0;
    uint8_t value3 = 0;
};

struct FriendDetail {
    int32_t id = 0;
    uint8_t online = 0;
    uint8_t group = 0;
    FriendValues values;   // on the wire only when online is 1
    std::string name;
};

struct FriendStatus {
    int32_t id = 0;
    uint8_t online = 0;
    FriendValues values;   // on the wire only when online is 1
};

// ---- Category 13 requests (serial at +2, fields from +4)
// 1: actor id +4. 6: friend id +4.
std::vector<uint8_t> WriteFriendIdRequest(uint8_t id, uint16_t serial, int32_t value);
// 2: the name from +4.
std::vector<uint8_t> WriteFriendNameRequest(uint16_t serial, const std::string& name);
// 3, 5, 11, 14: the head alone.
std::vector<uint8_t> WriteFriendEmptyRequest(uint8_t id, uint16_t serial);
// 4: the answer byte +4.
std::vector<uint8_t> WriteFriendAnswerRequest(uint16_t serial, uint8_t answer);
// 7: group +4, friend id +5.
std::vector<uint8_t> WriteFriendMoveRequest(uint16_t serial, uint8_t group, int32_t friendId);
// 8: count +4 (int32), then {group byte, name} per rename.
std::vector<uint8_t> WriteFriendRenameRequest(uint16_t serial, const std::vector<std::pair<uint8_t, std::string>>& renames);
// 12 and 13: the id array from +4 (count byte, then int32 each).
std::vector<uint8_t> WriteFriendIdsRequest(uint8_t id, uint16_t serial, const std::vector<int32_t>& ids);

// ---- Category 13 replies (serial +2, status +4, fields from +6)
// 1, 3, 4, 6, 7, 8 (or any reply cut after its status).
std::vector<uint8_t> WriteFriendStatusReply(uint8_t id, uint16_t serial, int16_t status);
// 2: the friend id +6.
std::vector<uint8_t> WriteFriendAddByNameReply(uint16_t serial, int16_t status, int32_t friendId);
// 5: online +6; when 1: value1 +7, value2 +11, value3 +12.
std::vector<uint8_t> WriteFriendAcceptReply(uint16_t serial, int16_t status, uint8_t online, const FriendValues& v);
// 11: the id array from +6.
std::vector<uint8_t> WriteFriendIdListReply(uint16_t serial, int16_t status, const std::vector<int32_t>& ids);
// 12: count +6 (int32), then per entry id, online, group, [value1, value3, value2], name.
std::vector<uint8_t> WriteFriendDetailsReply(uint16_t serial, int16_t status, const std::vector<FriendDetail>& entries);
// 13: count +6 (int32), then per entry id, online, [value1, value3, value2].
std::vector<uint8_t> WriteFriendStatusPageReply(uint16_t serial, int16_t status, const std::vector<FriendStatus>& entries);
// 14: count +6 (int32), then the names.
std::vector<uint8_t> WriteFriendGroupNamesReply(uint16_t serial, int16_t status, const std::vector<std::string>& names);

// ---- Category 140 notices (fields from +2)
// 1, 6, 9: an id at +2.
std::vector<uint8_t> WriteFriendIdNotice(uint8_t id, int32_t value);
// 2: inviter id +2, name from +6.
std::vector<uint8_t> WriteFriendAskedByNameNotice(int32_t inviterId, const std::string& name);
// 3: the head alone.
std::vector<uint8_t> WriteFriendAskWithdrawnNotice();
// 4: the answer byte +2.
std::vector<uint8_t> WriteFriendAskAnsweredNotice(uint8_t answer);
// 5: value1 +2, value2 +6, value3 +7, online +8.
std::vector<uint8_t> WriteFriendAskAcceptedNotice(const FriendValues& v, uint8_t online);
// 10: friend id +2, value1 +6, value3 +10.
std::vector<uint8_t> WriteFriendOnlineNotice(int32_t friendId, int32_t value1, uint8_t value3);

} // namespace tools
