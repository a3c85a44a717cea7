#pragma once
// The clan records of categories 9 and 136 as they travel: requests (category, id, serial, then
// fields), replies (category, id, serial, status, then the fields when the status is 1) and
// notices (category, id, then fields from offset 2). Integers are big-endian; a name or an id list
// carries its count first (one byte) and an empty one is the single byte 0. Comments give each
// field's offset from the record's first byte; N is a name's count byte plus its bytes.
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// One member of reply 9/20: id +0, value +4, byte value +8, rank +9, status +10, name from +11
// (offsets within the entry).
struct S_CLAN_MEMBER_FIELDS
{
    int32_t id = 0;
    int32_t value = 0;
    uint8_t byteValue = 0;
    uint8_t rank = 0;
    uint8_t status = 0;
    std::string name;
};

// ---- Requests (serial at +2) ----
// 1: value +4, mark byte +8, clan name from +9.
std::vector<uint8_t> WriteClanFoundRequest(uint16_t serial, int32_t value, uint8_t mark, const std::string& clanName);
// 2, 4, 5, 8, 9, 10, 18: the 32-bit value at +4.
std::vector<uint8_t> WriteClanValueRequest(uint8_t id, uint16_t serial, int32_t value);
// 6: the answer byte at +4.
std::vector<uint8_t> WriteClanAnswerRequest(uint16_t serial, uint8_t answer);
// 7, 11, 19, 22: the head alone.
std::vector<uint8_t> WriteClanEmptyRequest(uint8_t id, uint16_t serial);
// 14: the name from +4.
std::vector<uint8_t> WriteClanNameRequest(uint16_t serial, const std::string& name);
// 20 and 21: the id count at +4, the ids from +5.
std::vector<uint8_t> WriteClanIdsRequest(uint8_t id, uint16_t serial, const std::vector<int32_t>& ids);

// ---- Replies (serial +2, status +4, fields from +6 when the status is 1) ----
// 2 to 6, 8 to 11, 14 (and any id cut after its status).
std::vector<uint8_t> WriteClanStatusReply(uint8_t id, uint16_t serial, int16_t status);
// 1: the new clan id at +6.
std::vector<uint8_t> WriteClanFoundReply(uint16_t serial, int16_t status, int32_t clanId);
// 7: clan id +6, mark byte +10.
std::vector<uint8_t> WriteClanJoinReply(uint16_t serial, int16_t status, int32_t clanId, uint8_t mark);
// 18: the clan name from +6.
std::vector<uint8_t> WriteClanNameReply(uint16_t serial, int16_t status, const std::string& clanName);
// 19: value A +6, value B +8, id count +10, ids from +11, then the text only when withText.
std::vector<uint8_t> WriteClanMemberIdsReply(uint16_t serial, int16_t status, int16_t valueA, int16_t valueB,
                                             const std::vector<int32_t>& ids, bool withText = false,
                                             const std::string& text = std::string());
// 20: count +6 (written as given), the entries from +10.
std::vector<uint8_t> WriteClanMemberPageReply(uint16_t serial, int16_t status, int32_t count,
                                              const std::vector<S_CLAN_MEMBER_FIELDS>& members);
// 21: count +6 (written as given), entries from +10 of 10 bytes: id +0, value +4, byte value +8,
// status +9.
std::vector<uint8_t> WriteClanStatusPageReply(uint16_t serial, int16_t status, int32_t count,
                                              const std::vector<S_CLAN_MEMBER_FIELDS>& members);
// 22: changed flag +6, value A +7, value B +9.
std::vector<uint8_t> WriteClanStatusCheckReply(uint16_t serial, int16_t status, uint8_t changed, int16_t valueA,
                                               int16_t valueB);

// ---- Notices (fields from +2) ----
// 2, 4, 10, 11: the 32-bit value at +2.
std::vector<uint8_t> WriteClanValueNotice(uint8_t id, int32_t value);
// 3: the 16-bit code at +2.
std::vector<uint8_t> WriteClanStateNotice(int16_t code);
// 5: inviter name from +2, then the clan name.
std::vector<uint8_t> WriteClanInviteNotice(const std::string& inviter, const std::string& clanName);
// 6: name from +2, then the code byte.
std::vector<uint8_t> WriteClanNameCodeNotice(const std::string& name, uint8_t code);
// 8 and 9: member id +2, rank +6.
std::vector<uint8_t> WriteClanRankNotice(uint8_t id, int32_t memberId, uint8_t rank);
// 12: offer value +2, cost +6.
std::vector<uint8_t> WriteClanOfferNotice(int32_t value, int32_t cost);
// 13: id +2, value +6, byte value +10, name from +11, then the status byte.
std::vector<uint8_t> WriteClanJoinedNotice(const S_CLAN_MEMBER_FIELDS& member);
// 36: the name from +2.
std::vector<uint8_t> WriteClanNameNotice(const std::string& name);

} // namespace tools
