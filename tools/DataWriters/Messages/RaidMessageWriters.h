#pragma once
// The raid records of categories 5 and 132 as they travel: requests (category, id, serial, then
// fields), replies (category, id, serial, status, then the fields when the status is 1) and
// notices (category, id, then fields from offset 2). Integers are big-endian; a name carries its
// count first (one byte); a counted array of 32-bit values carries its count first (one byte).
// Comments give each field's offset from the record's first byte; N is a name's count byte plus
// its bytes.
#include "tools/DataWriters/Messages/PartyMessageWriters.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// One member of notice 132/24: position +0, id +1, location +5, level +9, name from +13.
struct S_RAID_MEMBER_FIELDS
{
    uint8_t position = 0;
    int32_t id = 0;
    int32_t location = 0;
    int32_t level = 0;
    std::string name;
};

// ---- Requests (serial at +2) ----
// 1, 2, 11, 13, 23: the head alone.
std::vector<uint8_t> WriteRaidHeadRequest(uint8_t id, uint16_t serial);
// 3, 7, 9, 10, 15, 22: one value at +4.
std::vector<uint8_t> WriteRaidValueRequest(uint8_t id, uint16_t serial, int32_t value);
// 4, 8: the name from +4.
std::vector<uint8_t> WriteRaidNameRequest(uint8_t id, uint16_t serial, const std::string& name);
// 5, 12: id +4, answer +8; 6, 18, 19, 20: member id +4, position +8.
std::vector<uint8_t> WriteRaidIdByteRequest(uint8_t id, uint16_t serial, int32_t actorId, uint8_t value);
// 16, 17: the own position at +4.
std::vector<uint8_t> WriteRaidPositionRequest(uint8_t id, uint16_t serial, uint8_t position);
// 21: member +4, position +8, other member +9, target position +13.
std::vector<uint8_t> WriteRaidMoveRequest(uint16_t serial, int32_t memberId, uint8_t position, int32_t otherId,
                                          uint8_t target);

// ---- Replies (serial +2, status +4, fields from +6) ----
std::vector<uint8_t> WriteRaidStatusReply(uint8_t id, uint16_t serial, int16_t status);
// 3: first position +6, count +7.
std::vector<uint8_t> WriteRaidReserveReply(uint16_t serial, int16_t status, uint8_t first, uint8_t count);
// 4: invited id +6, first position +10, count +11.
std::vector<uint8_t> WriteRaidReserveByNameReply(uint16_t serial, int16_t status, int32_t invitedId, uint8_t first,
                                                 uint8_t count);
// 7, 8: character id +6, name from +10.
std::vector<uint8_t> WriteRaidCharacterReply(uint8_t id, uint16_t serial, int16_t status, int32_t characterId,
                                             const std::string& name);

// ---- Notices (fields from +2) ----
// 1, 2, 23, 25, 42: the head alone.
std::vector<uint8_t> WriteRaidHeadNotice(uint8_t id);
// 3, 9, 10, 22: one value at +2.
std::vector<uint8_t> WriteRaidValueNotice(uint8_t id, int32_t value);
// 4: inviter +2, name from +6.
std::vector<uint8_t> WriteRaidNamedInviteNotice(int32_t inviterId, const std::string& name);
// 5: member +2, code +6, position +7.
std::vector<uint8_t> WriteRaidInviteEndedNotice(int32_t memberId, uint8_t code, uint8_t position);
// 6, 12, 16 to 20, 43: id (or formation key) +2, byte +6.
std::vector<uint8_t> WriteRaidIdByteNotice(uint8_t id, int32_t value, uint8_t byte);
// 7: id +2, name from +6, value 1 at +6+N, value 2 at +10+N.
std::vector<uint8_t> WriteRaidOfferNotice(int32_t actorId, const std::string& name, int32_t value1, int32_t value2);
// 14: value 1 +2, value 2 +6, name from +10.
std::vector<uint8_t> WriteRaidValuesNameNotice(int32_t value1, int32_t value2, const std::string& name);
// 15: first position +2, count +3, party member entries from +7 (count written as given).
std::vector<uint8_t> WriteRaidJoinNotice(uint8_t first, int32_t count, const std::vector<S_PARTY_MEMBER_FIELDS>& members);
// 21: member +2, other +6, position +10, target +11.
std::vector<uint8_t> WriteRaidMoveNotice(int32_t memberId, int32_t otherId, uint8_t position, uint8_t target);
// 24: leader position +2, count +3, entries from +7, then the formation count byte and keys.
std::vector<uint8_t> WriteRaidStateNotice(uint8_t leaderPosition, int32_t count,
                                          const std::vector<S_RAID_MEMBER_FIELDS>& members,
                                          const std::vector<int32_t>& formations);
// 26: id +2, location +6.
std::vector<uint8_t> WriteRaidLocationNotice(int32_t actorId, int32_t location);
// 29: count +2, entries from +6 of 29 bytes: position +0, id +1, level +5, gauge 1 +9, gauge 2
// +13, gauge 1 maximum +17, gauge 2 maximum +21, class +25.
std::vector<uint8_t> WriteRaidStatusNotice(int32_t count, const std::vector<uint8_t>& positions,
                                           const std::vector<S_PARTY_MEMBER_FIELDS>& members);
// 41: a 16-bit value at +2.
std::vector<uint8_t> WriteRaidShortNotice(int16_t value);
// 44: the group at +2.
std::vector<uint8_t> WriteRaidGroupNotice(uint8_t group);

} // namespace tools
